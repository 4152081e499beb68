#pragma once
// The real platform on Linux, built in one place.

#include "platform/linux/autostart_login_item.h"
#include "platform/linux/gtk_shell.h"
#include "platform/linux/pending_platform.h"
#include "platform/linux/xdg_url_opener.h"
#include "platform/platform.h"

namespace zevra {

struct LinuxPlatform {
    LinuxPlatform(const ShellConfig& config, bool automation);

    Platform platform();

    GtkShell shell;
    PendingMenuBar menu_bar;
    AutostartLoginItem login_item;
    XdgUrlOpener opener;
    PendingKeychain keychain;
    PendingNotifications notifications;
};

}  // namespace zevra
