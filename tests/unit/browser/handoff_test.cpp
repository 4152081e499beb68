/*
 * Checks the sign-in handoff helpers: unpadded base64url encoding, and the challenge as the
 * base64url of the SHA-256 of the verifier's characters. It also checks that each call makes a
 * fresh set of keys and that the connect URL is built correctly from a base address, port, state
 * and challenge.
 */
#include "browser/handoff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zevra {
namespace {

// True only when every character is a letter, digit, '-' or '_', which is the base64url alphabet.
// An empty string counts as safe.
bool is_url_safe(const std::string& text) {
    return text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                  "0123456789-_") == std::string::npos;
}

// Turns a string's characters into the byte vector that base64url takes.
std::vector<unsigned char> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64url, UsesTheUrlSafeAlphabetWithoutPadding) {
    struct Case {
        std::vector<unsigned char> bytes;
        std::string text;
    };
    // One, two and three input bytes give two, three and four characters with no '=' padding. The
    // 0xfb and 0xff cases reach '-' and '_', the two characters that differ from plain base64. For
    // example, 0xfb 0xff splits into the 6-bit groups 62, 63 and 60.
    const std::vector<Case> cases = {
        {{}, ""},
        {bytes_of("f"), "Zg"},
        {bytes_of("fo"), "Zm8"},
        {bytes_of("foo"), "Zm9v"},
        {bytes_of("foob"), "Zm9vYg"},
        {{0xfb, 0xff}, "-_8"},
        {{0xff, 0xff, 0xfe}, "___-"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(base64url(bytes), text);
}

TEST(Base64url, ChallengeIsTheS256OfTheVerifiersCharacters) {
    // RFC 7636, appendix B.
    EXPECT_EQ(pkce_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(HandoffKeys, AreFreshUrlSafeAndOfTheirLengths) {
    const HandoffKeys first = make_handoff_keys();
    const HandoffKeys second = make_handoff_keys();
    for (const HandoffKeys& keys : {first, second}) {
        // 43 and 22 are the unpadded base64url lengths of 32 and 16 bytes. For 32 bytes, 256 bits
        // over 6 bits per character rounds up to 43, which is also the length of a SHA-256
        // digest's encoding.
        EXPECT_EQ(keys.verifier.size(), 43u);
        EXPECT_EQ(keys.challenge.size(), 43u);
        EXPECT_EQ(keys.state.size(), 22u);
        EXPECT_TRUE(is_url_safe(keys.verifier) && is_url_safe(keys.challenge) &&
                    is_url_safe(keys.state))
            << keys.verifier << " " << keys.challenge << " " << keys.state;
        // The stored challenge must match a fresh computation from the stored verifier.
        EXPECT_EQ(keys.challenge, pkce_challenge(keys.verifier));
    }
    // Two calls in a row must differ in verifier and state, a coarse check that the keys are not
    // fixed.
    EXPECT_NE(first.verifier, second.verifier);
    EXPECT_NE(first.state, second.state);
}

TEST(ConnectUrl, HasOneSlashBeforeTheConnectPage) {
    const std::string expected =
        "https://zevra.example/app/connect?client=mac&port=50123&state=St_a-te&challenge=Ch-al_l";
    // Bases with none, one or several trailing slashes must all give exactly one slash before the
    // connect path.
    for (const char* base : {"https://zevra.example", "https://zevra.example/",
                             "https://zevra.example///"}) {
        EXPECT_EQ(connect_url(base, 50123, "St_a-te", "Ch-al_l"), expected) << base;
    }
}

}  // namespace
}  // namespace zevra
