#pragma once
// Password sign-in, and the one place where any sign-in takes effect.

#include <string>

#include "api/records.h"
#include "util/result.h"

namespace zevra {

struct App;

// The `sign_in` command: trims and lower-cases the email, asks the service
// for a credential and completes the sign-in with it. Nothing in AppState
// changes unless the sign-in completes.
Result<void> sign_in(App& app, const std::string& email, const std::string& password);

// Stores the token in the Keychain first; only when that worked puts the
// account into AppState and settings.json, publishes the view and wakes the
// account sync loop and the helper watcher. `fallback_email` stands in for an
// empty email in the service's user record.
Result<void> complete_sign_in(App& app, const std::string& api_base, const Credential& credential,
                              const std::string& fallback_email);

}  // namespace zevra
