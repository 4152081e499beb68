#pragma once
// The app's fixed identity.

#include <string_view>

namespace zevra {

// Reverse-DNS identifier: names the app to the desktop, its data folder and
// its Keychain item's service.
inline constexpr const char* bundle_id = "app.zevra.desktop";

// The service's built-in address, the fallback of both base URLs.
inline constexpr const char* default_base_url = "https://zevra.example";

// The domain name of the service's web site, as texts name it to the user.
constexpr std::string_view service_site_domain() {
    return std::string_view(default_base_url).substr(std::string_view("https://").size());
}

}  // namespace zevra
