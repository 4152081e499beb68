#pragma once
// One notification as the app hands it to the module.

#include <string>

namespace zevra::native {

struct NotificationRequest {
    std::string id;
    std::string title;
    std::string body;  // empty: none
    std::string url;   // empty: none

    bool operator==(const NotificationRequest&) const = default;
};

}  // namespace zevra::native
