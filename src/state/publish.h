#pragma once

namespace zevra {

struct App;

// Rebuilds the view, emits `state` when it changed, and refreshes the menu bar
// in every case. Callers must not hold the AppState lock.
void publish_state(App& app);

}  // namespace zevra
