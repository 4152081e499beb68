// Stand-in for the menu bar's refresh until the real one lands.
#include "tray/refresh_tray.h"

namespace zevra {

void refresh_tray(App&) {}

}  // namespace zevra
