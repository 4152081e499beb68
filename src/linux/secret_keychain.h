#pragma once
// The Keychain item on Linux: one Secret Service item per (service, account),
// reached through libsecret, answering with the Security framework's status
// numbers so the core's Keychain rules stand unchanged.

#include "platform/keychain_backend.h"

namespace zevra {

class SecretKeychain : public KeychainBackend {
public:
    std::int32_t add(const std::string& service, const std::string& account,
                     const std::string& data) override;
    std::int32_t update(const std::string& service, const std::string& account,
                        const std::string& data) override;
    std::int32_t copy(const std::string& service, const std::string& account,
                      std::optional<std::string>& data) override;
    std::int32_t remove(const std::string& service, const std::string& account) override;
};

}  // namespace zevra
