#pragma once
// Launch at login: one item that starts the app with "--hidden".

#include "util/result.h"

namespace zevra {

class LoginItem {
public:
    virtual ~LoginItem() = default;
    virtual Result<void> set_enabled(bool on) = 0;
    virtual Result<bool> is_enabled() = 0;
};

}  // namespace zevra
