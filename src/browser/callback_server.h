#pragma once
// The loopback listener of the browser sign-in: waits for the web site to
// send the browser tab back to /callback on 127.0.0.1 with the sign-in's
// state and a one-time code (or an error when the user declined).

#include <chrono>
#include <string>
#include <variant>

#include "browser/loopback_socket.h"
#include "state/flow_slot.h"

namespace zevra {

struct CallbackOutcome {
    // A callback with the right state and a usable code; the browser tab
    // waits on `connection` for the caller's answer page.
    struct Code {
        std::string code;
        UniqueFd connection;
    };
    // A callback with the right state and an `error`: declined on the web site.
    struct Refused {
        UniqueFd connection;
    };
    // No usable callback before the wait limit.
    struct TimedOut {};
    // The cancel flag was set, or the listener could not be made non-blocking.
    struct Cancelled {};

    std::variant<Code, Refused, TimedOut, Cancelled> value;
};

// How long the listener waits. One connection holds it for at most `head`,
// however slowly it sends, so a cancel and the end of the wait are seen within
// that time.
struct CallbackLimits {
    std::chrono::steady_clock::duration wait = std::chrono::seconds(180);
    std::chrono::steady_clock::duration head = std::chrono::seconds(3);
};

// Waits on `listener` (and closes it before returning) until a good callback
// arrives, `cancel` is set or `limits.wait` has passed on the monotonic clock.
// Every other request is answered at once (404, or the 400 page for a
// callback that did not come from this sign-in) and the wait goes on.
CallbackOutcome callback_server(UniqueFd listener, std::string expected_state, CancelFlag cancel,
                                const CallbackLimits& limits = {});

}  // namespace zevra
