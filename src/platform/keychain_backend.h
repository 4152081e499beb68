#pragma once
// The secret store holding one item per (service, account), answering with the
// Security framework's status numbers: 0 success, -25299 duplicate item,
// -25300 item not found, other negative numbers for refusals.

#include <cstdint>
#include <optional>
#include <string>

namespace zevra {

inline constexpr std::int32_t keychain_ok = 0;
inline constexpr std::int32_t keychain_duplicate_item = -25299;
inline constexpr std::int32_t keychain_item_not_found = -25300;
inline constexpr std::int32_t keychain_param_error = -50;

class KeychainBackend {
public:
    virtual ~KeychainBackend() = default;
    virtual std::int32_t add(const std::string& service, const std::string& account,
                             const std::string& data) = 0;
    virtual std::int32_t update(const std::string& service, const std::string& account,
                                const std::string& data) = 0;
    // On 0, `data` holds the item's bytes, or nothing when no data came back.
    virtual std::int32_t copy(const std::string& service, const std::string& account,
                              std::optional<std::string>& data) = 0;
    virtual std::int32_t remove(const std::string& service, const std::string& account) = 0;
};

}  // namespace zevra
