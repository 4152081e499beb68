/*
 * Chooses the browser ids for the install script. chrome is always given. Each optional browser is
 * added when one of its programs is an executable regular file in a folder of the search path,
 * which is split on ':' here.
 */
#include "helper/install/installed_browsers.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace zevra {
namespace {

struct OptionalBrowser {
    std::string_view id;
    std::array<std::string_view, 2> programs;  // either one counts; "" is no program
};

constexpr std::array<OptionalBrowser, 4> optional_browsers{{
    {"chrome-beta", {"google-chrome-beta", ""}},
    {"chromium", {"chromium", "chromium-browser"}},
    {"edge", {"microsoft-edge", "microsoft-edge-stable"}},
    {"brave", {"brave-browser", ""}},
}};

}  // namespace

bool program_on_path(std::string_view program, std::string_view search_path) {
    // The test uses <=, so a trailing ':' or an empty path still yields a last, empty folder,
    // searched as ".". For example, "/a::/b" tries "/a", "." and "/b".
    for (std::size_t start = 0; start <= search_path.size();) {
        const std::size_t end = std::min(search_path.find(':', start), search_path.size());
        const std::string_view folder = search_path.substr(start, end - start);
        const std::filesystem::path candidate =
            std::filesystem::path(folder.empty() ? "." : std::string(folder)) / std::string(program);
        std::error_code unreadable;
        // is_regular_file follows links, so a link to an executable also counts.
        if (std::filesystem::is_regular_file(candidate, unreadable) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

std::vector<std::string> installed_browsers(std::string_view search_path) {
    std::vector<std::string> ids{"chrome"};
    for (const OptionalBrowser& browser : optional_browsers) {
        for (std::string_view program : browser.programs) {
            if (!program.empty() && program_on_path(program, search_path)) {
                ids.emplace_back(browser.id);
                // One id per browser, even when both of its programs are present.
                break;
            }
        }
    }
    return ids;
}

std::vector<std::string> installed_browsers() {
    // An unset PATH is treated as empty, which searches only the working directory.
    const char* path = std::getenv("PATH");
    return installed_browsers(path ? path : "");
}

}  // namespace zevra
