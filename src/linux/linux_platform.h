#pragma once
// The real platform on Linux, built in one place.

#include "linux/autostart_login_item.h"
#include "linux/gtk_shell.h"
#include "linux/indicator_menu_bar.h"
#include "linux/native_notifications.h"
#include "linux/secret_keychain.h"
#include "linux/xdg_url_opener.h"
#include "platform/platform.h"

namespace zevra {

struct LinuxPlatform {
    LinuxPlatform(const ShellConfig& config, bool automation);

    Platform platform();

    DesktopAppearance appearance;  // the window and the tray follow the one reader
    GtkShell shell;
    IndicatorMenuBar menu_bar;
    AutostartLoginItem login_item;
    XdgUrlOpener opener;
    SecretKeychain keychain;
    NativeNotifications notifications;
};

}  // namespace zevra
