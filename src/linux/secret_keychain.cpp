/*
 * Stores, reads and removes one secret per (service, account) pair in the desktop's Secret Service
 * through libsecret's blocking calls, and turns each outcome into the Security framework status
 * numbers. Items are found by a schema named after the bundle id plus the service and account
 * attributes. add and update both look the item up before storing, so add refuses an existing item
 * and update refuses a missing one. A GError from any call is mapped to either "refused" or "not
 * available".
 */
#include "linux/secret_keychain.h"

#include <libsecret/secret.h>

#include <memory>
#include <string>

#include "lib/config.h"

namespace zevra {
namespace {

// Status numbers of the Security framework for the refusals.
constexpr std::int32_t not_available = -25291;  // errSecNotAvailable
constexpr std::int32_t auth_failed = -25293;    // errSecAuthFailed

const SecretSchema* token_schema() {
    // The name is a function-local static so the c_str pointer kept in the schema stays valid for
    // the whole run; both are built once, on the first call.
    static const std::string name = std::string(bundle_id) + ".SignIn";
    // Two string attributes identify an item, and the nullptr entry ends the list. With no flags
    // set, lookups also match on the schema name.
    static const SecretSchema schema = {
        name.c_str(),
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

// These deleters let unique_ptr free a GError or drop a SecretValue reference; unique_ptr never
// calls them with null.
struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
struct ValueDeleter {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;
using ValuePtr = std::unique_ptr<SecretValue, ValueDeleter>;

// A locked collection or a dismissed unlock prompt is a refused
// authorisation; everything else (no Secret Service on the bus, a broken
// connection) means the store is not available.
std::int32_t status_of(const GError* error) {
    const bool locked = error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED;
    const bool dismissed = error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED;
    return locked || dismissed ? auth_failed : not_available;
}

// The item's value: status 0 with the value, -25300 without an item.
std::int32_t lookup(const std::string& service, const std::string& account, ValuePtr& value) {
    GError* raw_error = nullptr;
    // The old value is released and replaced by the lookup's result, which is null both on error
    // and when nothing matched.
    value.reset(secret_password_lookup_binary_sync(token_schema(), nullptr, &raw_error, "service",
                                                   service.c_str(), "account", account.c_str(),
                                                   nullptr));
    const ErrorPtr error(raw_error);
    if (error) return status_of(error.get());
    return value ? keychain_ok : keychain_item_not_found;
}

std::int32_t store(const std::string& service, const std::string& account,
                   const std::string& data) {
    const ValuePtr value(
        secret_value_new(data.data(), static_cast<gssize>(data.size()), "text/plain"));
    const std::string label = "Zevra sign-in (" + account + ")";
    GError* raw_error = nullptr;
    secret_password_store_binary_sync(token_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                      value.get(), nullptr, &raw_error, "service", service.c_str(),
                                      "account", account.c_str(), nullptr);
    const ErrorPtr error(raw_error);
    return error ? status_of(error.get()) : keychain_ok;
}

}  // namespace

std::int32_t SecretKeychain::add(const std::string& service, const std::string& account,
                                 const std::string& data) {
    ValuePtr existing;
    const std::int32_t found = lookup(service, account, existing);
    // An existing item makes add fail with -25299 rather than overwrite it. Only a clean "not
    // found" goes on to store; refusals from the lookup pass through unchanged.
    if (found == keychain_ok) return keychain_duplicate_item;
    if (found != keychain_item_not_found) return found;
    return store(service, account, data);
}

std::int32_t SecretKeychain::update(const std::string& service, const std::string& account,
                                    const std::string& data) {
    ValuePtr existing;
    const std::int32_t found = lookup(service, account, existing);
    // Any status but 0 (not found, locked, unavailable) is returned as it is, so update never
    // creates an item.
    if (found != keychain_ok) return found;
    // Storing under the same attributes replaces the item's secret.
    return store(service, account, data);
}

std::int32_t SecretKeychain::copy(const std::string& service, const std::string& account,
                                  std::optional<std::string>& data) {
    ValuePtr value;
    const std::int32_t status = lookup(service, account, value);
    // data is written only on success; on any other status the caller's optional keeps what it
    // held.
    if (status == keychain_ok) {
        gsize length = 0;
        const gchar* bytes = secret_value_get(value.get(), &length);
        data = std::string(bytes, length);
    }
    return status;
}

std::int32_t SecretKeychain::remove(const std::string& service, const std::string& account) {
    GError* raw_error = nullptr;
    const gboolean removed =
        secret_password_clear_sync(token_schema(), nullptr, &raw_error, "service", service.c_str(),
                                   "account", account.c_str(), nullptr);
    const ErrorPtr error(raw_error);
    if (error) return status_of(error.get());
    // Without an error, FALSE means no item matched, which is reported as -25300, like a failed
    // lookup.
    return removed ? keychain_ok : keychain_item_not_found;
}

}  // namespace zevra
