#pragma once

namespace zevra {

struct App;

// Recomputes the menu-bar title and the two status lines from AppState and
// sends only the texts that changed. Callers must not hold the AppState lock.
void refresh_tray(App& app);

}  // namespace zevra
