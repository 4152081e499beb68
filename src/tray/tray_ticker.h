#pragma once

namespace zevra {

struct App;

// One tick of the menu-bar clock: refreshes the menu bar when a focus session
// is stored. Callers must not hold the AppState lock.
void tray_tick(App& app);

// Ticks once a second, counted from the end of the previous tick; never ends.
void tray_ticker(App& app);

}  // namespace zevra
