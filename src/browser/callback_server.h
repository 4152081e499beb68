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

inline constexpr std::chrono::seconds callback_wait_limit{180};

// Waits on `listener` (and closes it before returning) until a good callback
// arrives, `cancel` is set or `wait_limit` has passed on the monotonic clock.
// Every other request is answered at once (404, or the 400 page for a
// callback that did not come from this sign-in) and the wait goes on.
CallbackOutcome callback_server(UniqueFd listener, std::string expected_state, CancelFlag cancel,
                                std::chrono::steady_clock::duration wait_limit =
                                    callback_wait_limit);

}  // namespace zevra
