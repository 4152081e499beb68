#pragma once
// The complete sign-out: the service logout (unless the helper still follows
// this account), the Keychain item, the waiting reminder notifications, and
// the account's fields in AppState and settings.json.

#include <string>

namespace zevra {

struct App;
struct AppData;
class KeychainBackend;
class NotificationModule;

// Whether the installed helper keeps following the signed-in account, so that
// signing out must leave its sign-in on the service alone: the helper is up
// (running or in need of repair) and was installed for exactly this email.
// Callers hold the AppState lock.
bool helper_keeps_account(const AppData& data);

// The `sign_out` command. It has no failure of its own: whatever the service,
// the Keychain or the notification centre answer, the account is cleared and
// the view published.
void sign_out(App& app);

// Removes the Keychain item of `account` (the API base URL) and withdraws the
// reminder notifications still waiting to be shown; other notifications stay.
void sign_out_cleanup_task(KeychainBackend& keychain, NotificationModule& notifications,
                           std::string account);

}  // namespace zevra
