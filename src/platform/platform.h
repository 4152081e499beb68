#pragma once
// The platform the core runs on, handed to it as one bundle of interfaces.

#include "platform/keychain_backend.h"
#include "platform/login_item.h"
#include "platform/menu_bar.h"
#include "platform/notification_module.h"
#include "platform/shell.h"
#include "platform/url_opener.h"

namespace zevra {

struct Platform {
    Shell& shell;
    MenuBar& menu_bar;
    LoginItem& login_item;
    UrlOpener& opener;
    KeychainBackend& keychain;
    NotificationModule& notifications;
};

}  // namespace zevra
