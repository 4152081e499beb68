#pragma once
// The app's fixed identity.

namespace zevra {

// Reverse-DNS identifier: names the app to the desktop, its data folder and
// its Keychain item's service.
inline constexpr const char* bundle_id = "app.zevra.desktop";

// The service's built-in address, the fallback of both base URLs.
inline constexpr const char* default_base_url = "https://zevra.example";

}  // namespace zevra
