#pragma once

#include "util/result.h"

namespace zevra {

struct App;

// Builds the menu-bar icon with its menu and hands the app its TrayState; the
// failure names what could not be made.
Result<void> build_tray(App& app);

}  // namespace zevra
