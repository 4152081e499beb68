# Builds the menu-bar icon (icons/tray.png) into zevra_core as a byte array
# behind tray_icon_png() (src/tray/tray_icon.h).
set(ZEVRA_TRAY_ICON ${PROJECT_SOURCE_DIR}/icons/tray.png)
set(ZEVRA_TRAY_ICON_SOURCE ${PROJECT_BINARY_DIR}/generated/tray_icon.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZEVRA_TRAY_ICON})

file(READ ${ZEVRA_TRAY_ICON} tray_icon_hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," tray_icon_bytes "${tray_icon_hex}")
file(CONFIGURE OUTPUT ${ZEVRA_TRAY_ICON_SOURCE} CONTENT [=[
// Generated from icons/tray.png by cmake/tray_icon.cmake.
#include "tray/tray_icon.h"

namespace zevra {
namespace {
constexpr unsigned char tray_png[] = {@tray_icon_bytes@};
}  // namespace

std::span<const unsigned char> tray_icon_png() { return tray_png; }

}  // namespace zevra
]=] @ONLY)
target_sources(zevra_core PRIVATE ${ZEVRA_TRAY_ICON_SOURCE})
