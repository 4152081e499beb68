/*
 * Turns the environment, the stored settings and the arguments into start-up choices. Environment
 * values must pass a UTF-8 check, and base addresses go through base_url.
 */
#include "lib/startup_config.h"

#include <algorithm>
#include <cstdlib>

#include "lib/config.h"
#include "util/unicode.h"

namespace zevra {
namespace {

std::optional<std::string> env_text(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
}

}  // namespace

std::optional<std::string> env_nonempty(const char* name) {
    const auto value = env_text(name);
    if (!value) return std::nullopt;
    const std::string_view trimmed = trim_white_space(*value);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

std::string base_url(const std::optional<std::string>& value) {
    const bool usable = value && ((value->size() >= 8 && value->starts_with("https://")) ||
                                  (value->size() >= 7 && value->starts_with("http://")));
    std::string url = usable ? *value : std::string(default_base_url);
    while (url.ends_with('/')) url.pop_back();
    return url;
}

std::filesystem::path choose_data_dir(const std::filesystem::path& app_data_dir) {
    const auto value = env_text("ZEVRA_DESKTOP_DIR");
    // Unlike env_nonempty this does no trimming, so a value made of spaces is used as a folder
    // name.
    if (value && !value->empty()) return *value;
    return app_data_dir;
}

bool started_hidden(std::span<const std::string> args) {
    return std::ranges::find(args, "--hidden") != args.end();
}

std::string choose_base(const char* variable, const std::optional<std::string>& stored) {
    auto chosen = env_nonempty(variable);
    // The variable wins even over a valid stored value. When the winner lacks an http scheme, the
    // default is used rather than the other candidate.
    return base_url(chosen ? chosen : stored);
}

}  // namespace zevra
