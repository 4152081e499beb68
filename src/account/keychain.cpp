/*
 * Stores, reads and deletes the sign-in token through a KeychainBackend, always under the service
 * and account pair built by keychain_item_query. Refusals other than a missing item leave a line
 * on standard error through report. The task forms turn any exception from the backend into the
 * plain failure outcome: an error message, no token, or nothing.
 */
#include "account/keychain.h"

#include <cstdio>

#include "lib/config.h"
#include "util/unicode.h"

namespace zevra {
namespace {

void report(const char* what, std::int32_t status) {
    std::fprintf(stderr, "zevra: keychain %s refused (%d)\n", what, static_cast<int>(status));
}

}  // namespace

KeychainItemQuery keychain_item_query(const std::string& account) { return {bundle_id, account}; }

Result<void> keychain_store(KeychainBackend& keychain, const std::string& account,
                            const std::string& token) {
    const auto item = keychain_item_query(account);
    std::int32_t status = keychain.add(item.service, item.account, token);
    // An existing item makes add answer keychain_duplicate_item; its data is then replaced with
    // update, so storing twice for one account keeps a single item.
    if (status == keychain_duplicate_item) {
        status = keychain.update(item.service, item.account, token);
    }
    if (status != keychain_ok) {
        return fail("The Keychain refused to store the sign-in (" + std::to_string(status) + ").");
    }
    return {};
}

std::optional<std::string> keychain_read(KeychainBackend& keychain, const std::string& account) {
    const auto item = keychain_item_query(account);
    std::optional<std::string> data;
    const std::int32_t status = keychain.copy(item.service, item.account, data);
    if (status != keychain_ok) {
        // A missing item is the ordinary signed-out case and leaves no line on standard error.
        if (status != keychain_item_not_found) report("read", status);
        return std::nullopt;
    }
    // A success status that brings no data is logged as a parameter error and read as no token.
    if (!data) {
        report("read", keychain_param_error);
        return std::nullopt;
    }
    // An empty token, or bytes that are not valid UTF-8, read as no token without any line on
    // standard error.
    if (data->empty() || !is_valid_utf8(*data)) return std::nullopt;
    return data;
}

void keychain_delete(KeychainBackend& keychain, const std::string& account) {
    const auto item = keychain_item_query(account);
    const std::int32_t status = keychain.remove(item.service, item.account);
    if (status != keychain_ok && status != keychain_item_not_found) report("delete", status);
}

Result<void> keychain_store_task(KeychainBackend& keychain, std::string account,
                                 std::string token) {
    try {
        return keychain_store(keychain, account, token);
    } catch (...) {
        return fail("Could not reach the Keychain.");
    }
}

std::optional<std::string> keychain_read_task(KeychainBackend& keychain, std::string account) {
    try {
        return keychain_read(keychain, account);
    } catch (...) {
        return std::nullopt;
    }
}

void keychain_delete_task(KeychainBackend& keychain, std::string account) {
    try {
        keychain_delete(keychain, account);
    } catch (...) {
        // The sign-out goes on whatever happened to the item.
    }
}

}  // namespace zevra
