/*
 * Reads ZEVRA_FOCUS_ environment settings and builds the helper's var folder from them, placing it
 * under ZEVRA_FOCUS_ROOT when that is set.
 */
#include "helper/knock/helper_dir.h"

#include <cstdlib>

#include "util/unicode.h"

namespace zevra {
namespace {

constexpr const char* default_var_dir = "/usr/local/var/zevra-focus";

}  // namespace

std::optional<std::string> focus_env(std::string_view name) {
    const std::string variable = "ZEVRA_FOCUS_" + std::string(name);
    const char* value = std::getenv(variable.c_str());
    if (!value || !*value || !is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
}

std::filesystem::path helper_var_dir() {
    const std::string var_dir = focus_env("VAR_DIR").value_or(default_var_dir);
    const auto root = focus_env("ROOT");
    if (!root) return var_dir;
    // Leading slashes are dropped so the `/` join appends rather than replacing the root: root /r
    // with /usr/local/var/zevra-focus gives /r/usr/local/var/zevra-focus.
    const auto relative = var_dir.find_first_not_of('/');
    return std::filesystem::path(*root) /
           (relative == std::string::npos ? std::string() : var_dir.substr(relative));
}

}  // namespace zevra
