#pragma once
// The login item as an XDG autostart entry:
// $XDG_CONFIG_HOME/autostart/<bundle id>.desktop starting the app with --hidden.

#include <filesystem>
#include <string>

#include "platform/login_item.h"

namespace zevra {

class AutostartLoginItem : public LoginItem {
public:
    AutostartLoginItem(std::filesystem::path entry_file, std::filesystem::path binary)
        : entry_file_(std::move(entry_file)), binary_(std::move(binary)) {}

    // The entry file of this user's desktop session.
    static std::filesystem::path default_entry_file();

    Result<void> set_enabled(bool on) override;
    Result<bool> is_enabled() override;

private:
    std::filesystem::path entry_file_;
    std::filesystem::path binary_;
};

// The entry's text: the binary quoted as the desktop-entry format asks, then --hidden.
// Fails for a binary path that no Exec line can hold.
Result<std::string> autostart_entry_text(const std::filesystem::path& binary);

}  // namespace zevra
