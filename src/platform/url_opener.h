#pragma once
// Hands a URL to the desktop's opener without waiting for it.

#include <string>

namespace zevra {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Starts the opener with the URL as its only argument; failures are ignored.
    virtual void open(const std::string& url) = 0;
};

}  // namespace zevra
