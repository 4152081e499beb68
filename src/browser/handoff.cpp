/*
 * Makes the values of one browser hand-off. Random bytes become the verifier and the state through
 * base64url. The verifier's SHA-256 digest becomes the challenge, and connect_url places the port,
 * state and challenge in the web site's connect address. make_handoff_keys derives the challenge
 * from the verifier it has just made, so the two always belong together.
 */
#include "browser/handoff.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "browser/random_bytes.h"

namespace zevra {

std::string base64url(std::span<const unsigned char> bytes) {
    // EVP_EncodeBlock writes four characters for every three bytes, with padding, plus a
    // terminating NUL. For 32 bytes that is 4 * 11 + 1 = 45.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                        static_cast<int>(bytes.size()));
    // length leaves out the NUL. For 32 bytes it is 44, and the single '=' is then popped, leaving
    // 43.
    text.resize(static_cast<std::size_t>(length));
    while (!text.empty() && text.back() == '=') text.pop_back();
    std::ranges::replace(text, '+', '-');
    std::ranges::replace(text, '/', '_');
    return text;
}

std::string pkce_challenge(std::string_view verifier) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(verifier.data(), verifier.size(), digest.data(), &length, EVP_sha256(),
                   nullptr) != 1) {
        std::abort();  // a crypto library that cannot hash is a broken installation
    }
    // SHA-256 gives length 32, so the challenge has 43 characters.
    return base64url(std::span(digest.data(), length));
}

HandoffKeys make_handoff_keys() {
    HandoffKeys keys;
    keys.verifier = base64url(random_bytes(32));
    keys.challenge = pkce_challenge(keys.verifier);
    keys.state = base64url(random_bytes(16));
    return keys;
}

std::string connect_url(std::string_view web_base, std::uint16_t port, std::string_view state,
                        std::string_view challenge) {
    while (web_base.ends_with('/')) web_base.remove_suffix(1);
    std::string url(web_base);
    url += "/app/connect?client=mac&port=";
    url += std::to_string(port);
    url += "&state=";
    url += state;
    url += "&challenge=";
    url += challenge;
    return url;
}

}  // namespace zevra
