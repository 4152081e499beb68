#pragma once
// The values of one browser hand-off: a one-time proof key (the verifier),
// its SHA-256 digest (the challenge) that the web site sees instead, a random
// state that the callback must carry back, and the connect URL. All texts are
// base64url without padding.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zevra {

// RFC 4648 section 5: the URL-safe alphabet ('-' and '_'), no '='.
std::string base64url(std::span<const unsigned char> bytes);

// base64url of the SHA-256 digest of the verifier's characters (RFC 7636, S256).
std::string pkce_challenge(std::string_view verifier);

// Fresh for every sign-in; lives only as long as that sign-in.
struct HandoffKeys {
    std::string verifier;   // 32 random bytes, 43 characters
    std::string challenge;  // 43 characters
    std::string state;      // 16 random bytes, 22 characters
};

HandoffKeys make_handoff_keys();

// The web site's connect page for a listener on 127.0.0.1:`port`; trailing
// slashes of the web base are dropped. The state and the challenge are
// base64url, so they need no escaping.
std::string connect_url(std::string_view web_base, std::uint16_t port, std::string_view state,
                        std::string_view challenge);

}  // namespace zevra
