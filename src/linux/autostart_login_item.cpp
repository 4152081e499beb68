/*
 * Manages the Linux login item as an autostart desktop entry in the user's config folder. Enabling
 * writes an entry that runs the app's own path with --hidden, and disabling deletes it. The item
 * counts as enabled exactly when the file exists.
 */
#include "linux/autostart_login_item.h"

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "lib/config.h"
#include "util/os_error.h"

namespace zevra {
namespace {

// One Exec argument: inside double quotes, '"', '`', '$' and '\' take a
// backslash; then, as for every string value of the file, '\' is doubled,
// and '%' is doubled because it starts a field code.
std::string exec_argument(const std::string& argument) {
    // For example, the path a"b% is written as "a\\"b%%": the quote takes a backslash, then that
    // backslash is doubled and the percent sign is doubled.
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\') value += '\\';
        if (c == '%') value += '%';
        value += c;
    }
    return value;
}

}  // namespace

std::filesystem::path AutostartLoginItem::default_entry_file() {
    return std::filesystem::path(g_get_user_config_dir()) / "autostart" /
           (std::string(bundle_id) + ".desktop");
}

Result<std::string> autostart_entry_text(const std::filesystem::path& binary) {
    const std::string path = binary.string();
    // A newline would end the Exec line early, the file must be UTF-8, and an empty path would
    // leave nothing to run.
    if (path.empty() || path.find_first_of("\n\r") != std::string::npos ||
        !g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr)) {
        return fail("The app's own path cannot be written into a login item.");
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Zevra\n"
           "Exec=" + exec_argument(path) + " --hidden\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

Result<void> AutostartLoginItem::set_enabled(bool on) {
    std::error_code error;
    if (!on) {
        // Removing an entry that is already gone reports no error, so switching off twice
        // succeeds.
        std::filesystem::remove(entry_file_, error);
        if (error) return fail(os_error_text(error));
        return {};
    }
    const auto text = autostart_entry_text(binary_);
    if (!text) return fail(text.error());
    std::filesystem::create_directories(entry_file_.parent_path(), error);
    if (error) return fail(os_error_text(error));

    // Written beside the entry and renamed over it, so the desktop never
    // reads half an entry.
    const auto temporary = std::filesystem::path(entry_file_).replace_extension("tmp");
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) return fail(os_error_text(errno));
    file << *text;
    // Closing flushes the text, so a failed write shows in the stream state only after the close.
    file.close();
    if (!file) {
        std::filesystem::remove(temporary, error);
        return fail("The login item could not be written.");
    }
    std::filesystem::rename(temporary, entry_file_, error);
    if (error) return fail(os_error_text(error));
    return {};
}

Result<bool> AutostartLoginItem::is_enabled() {
    std::error_code error;
    // Only presence counts, so an entry with other contents, or one switched off by its own keys,
    // still reads as enabled.
    const bool exists = std::filesystem::exists(entry_file_, error);
    if (error) return fail(os_error_text(error));
    return exists;
}

}  // namespace zevra
