/*
 * Builds the words given to the install script: the server text derived from the API base, checks
 * on server and token text, and the argument list.
 */
#include "helper/install/install_args.h"

#include "util/unicode.h"

namespace zevra {
namespace {

constexpr std::size_t longest_server = 512;
constexpr std::size_t longest_token = 512;

bool is_ascii_letter_or_digit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string helper_server_text(std::string_view api_base) {
    // Trailing '/'s are cut: "ab//" gives "ab/api/focus/". An empty or all-'/' base gives npos, so
    // only "/api/focus/" is left.
    const auto last_kept = api_base.find_last_not_of('/');
    const std::string_view base =
        last_kept == std::string_view::npos ? std::string_view() : api_base.substr(0, last_kept + 1);
    return std::string(base) + "/api/focus/";
}

bool is_fit_server(std::string_view server) {
    if (!server.starts_with("https://") && !server.starts_with("http://")) return false;
    if (server.size() > longest_server) return false;
    constexpr std::string_view shell_special = "'\"\\`$;&|<>(){}";
    for (const char c : server) {
        // Below 33 rules out space and control bytes, above 126 rules out DEL. Bytes from 128 up
        // are refused as well, since they are negative when char is signed.
        if (c < 33 || c > 126 || shell_special.find(c) != std::string_view::npos) return false;
    }
    return true;
}

bool is_fit_token(std::string_view token) {
    if (token.empty() || token.size() > longest_token) return false;
    constexpr std::string_view also_allowed = "._~+/=-";
    for (const char c : token) {
        if (!is_ascii_letter_or_digit(c) && also_allowed.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> install_args(std::string_view api_base,
                                      const std::filesystem::path& token_file,
                                      const std::vector<std::string>& browsers) {
    std::vector<std::string> words{"--api-url", helper_server_text(api_base), "--token-file",
                                   replace_invalid_utf8(token_file.native())};
    // Each browser becomes its own "--browser" pair, in the given order, after the fixed words.
    for (const auto& browser : browsers) {
        words.emplace_back("--browser");
        words.push_back(browser);
    }
    return words;
}

}  // namespace zevra
