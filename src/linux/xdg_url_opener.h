#pragma once
// Opens URLs with the desktop's xdg-open.

#include "platform/url_opener.h"

namespace zevra {

class XdgUrlOpener : public UrlOpener {
public:
    // Starts xdg-open without waiting, without the variables the app set
    // for itself; the child is reaped by GLib, and a failure to start it is
    // ignored.
    void open(const std::string& url) override;
};

}  // namespace zevra
