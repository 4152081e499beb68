/*
 * Wires the Linux implementations into one Platform around a single appearance reader.
 */
#include "linux/linux_platform.h"

#include "linux/xdg_paths.h"

namespace zevra {

// `appearance` is declared first, so it exists before the shell and menu bar that keep references
// to it.
LinuxPlatform::LinuxPlatform(const ShellConfig& config, bool automation)
    : shell(config, automation, appearance),
      menu_bar(appearance),
      login_item(AutostartLoginItem::default_entry_file(), own_binary_path()) {}

Platform LinuxPlatform::platform() {
    return Platform{shell, menu_bar, login_item, opener, keychain, notifications};
}

}  // namespace zevra
