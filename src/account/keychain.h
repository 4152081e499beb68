#pragma once
// The one Keychain item that keeps the sign-in token between runs: service =
// the bundle identifier, account = the API base URL, data = the token's bytes.

#include <optional>
#include <string>

#include "platform/keychain_backend.h"
#include "util/result.h"

namespace zevra {

struct KeychainItemQuery {
    std::string service;
    std::string account;
};

KeychainItemQuery keychain_item_query(const std::string& account);

// Stores the token, replacing the item's data when the item already exists.
Result<void> keychain_store(KeychainBackend& keychain, const std::string& account,
                            const std::string& token);

// The stored token; every problem reads as no token (a refusal also leaves a
// line on standard error).
std::optional<std::string> keychain_read(KeychainBackend& keychain, const std::string& account);

// Removes the item; a refusal only leaves a line on standard error.
void keychain_delete(KeychainBackend& keychain, const std::string& account);

// The blocking-task forms: each runs its operation on the calling worker
// thread with its own copies of the arguments, and settles what happens when
// the operation itself fails (throws).

// A failing operation gives "Could not reach the Keychain.".
Result<void> keychain_store_task(KeychainBackend& keychain, std::string account, std::string token);

// A failing operation counts as no token.
std::optional<std::string> keychain_read_task(KeychainBackend& keychain, std::string account);

// A failing operation is ignored.
void keychain_delete_task(KeychainBackend& keychain, std::string account);

}  // namespace zevra
