#pragma once

#include <span>
#include <string>

#include "util/result.h"

namespace zevra {

struct App;

// The start-up hook, run once on the main thread when the event loop starts:
// decides the configuration, builds AppState, the menu bar and the background
// tasks. A failure ends the process.
Result<void> setup(App& app, std::span<const std::string> args);

}  // namespace zevra
