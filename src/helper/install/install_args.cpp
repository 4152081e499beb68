#include "helper/install/install_args.h"

#include <unistd.h>

#include <cstdlib>

#include "util/unicode.h"

namespace zevra {
namespace {

constexpr std::size_t longest_server = 512;
constexpr std::size_t longest_token = 512;

// The optional browsers in their order, with the programs that tell each is
// installed (a browser may be found under either of two names).
constexpr std::pair<std::string_view, std::string_view> optional_browser_programs[] = {
    {"chrome-beta", "google-chrome-beta"},
    {"chromium", "chromium"},
    {"chromium", "chromium-browser"},
    {"edge", "microsoft-edge"},
    {"edge", "microsoft-edge-stable"},
    {"brave", "brave-browser"},
};

bool is_ascii_letter_or_digit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether an executable file of that name lies in a folder of PATH.
bool program_on_path(std::string_view name) {
    const char* search_path = std::getenv("PATH");
    if (!search_path) return false;
    std::string_view folders(search_path);
    while (!folders.empty()) {
        const auto colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
        if (folder.empty()) continue;  // the working folder is not where browsers live
        const auto candidate = std::filesystem::path(folder) / name;
        std::error_code unreadable;
        if (std::filesystem::is_regular_file(candidate, unreadable) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string helper_server_text(std::string_view api_base) {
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

std::vector<std::string> installed_browsers() {
    std::vector<std::string> browsers{"chrome"};
    for (const auto& [id, program] : optional_browser_programs) {
        if (browsers.back() != id && program_on_path(program)) browsers.emplace_back(id);
    }
    return browsers;
}

std::vector<std::string> install_args(std::string_view api_base,
                                      const std::filesystem::path& token_file,
                                      const std::vector<std::string>& browsers) {
    std::vector<std::string> words{"--api-url", helper_server_text(api_base), "--token-file",
                                   with_invalid_utf8_replaced(token_file.native())};
    for (const auto& browser : browsers) {
        words.emplace_back("--browser");
        words.push_back(browser);
    }
    return words;
}

}  // namespace zevra
