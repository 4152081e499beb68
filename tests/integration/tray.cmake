# The real menu-bar indicator under Xvfb on a private D-Bus session, with the
# stand-in Settings portal (tests/integration/window.cmake) telling it the
# desktop's colour scheme.

add_executable(zevra_tray_tests ${CMAKE_CURRENT_SOURCE_DIR}/integration/tray/indicator_menu_bar_test.cpp)
target_link_libraries(zevra_tray_tests PRIVATE zevra_platform zevra_test_support GTest::gtest)
add_test(NAME tray.indicator
         COMMAND ${ZEVRA_XVFB_RUN} ${DBUS_RUN_SESSION} -- $<TARGET_FILE:zevra_tray_tests>
                 --portal $<TARGET_FILE:zevra_fake_settings_portal>)
set_tests_properties(tray.indicator PROPERTIES TIMEOUT 180)
