# The real window under Xvfb on a private D-Bus session, with a keyring and a
# home of its own: the app reaches for the Secret Service at start-up, and
# never the user's.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(XVFB_RUN xvfb-run REQUIRED)
find_program(DBUS_RUN_SESSION dbus-run-session REQUIRED)
find_program(WEBKIT_WEBDRIVER WebKitWebDriver REQUIRED)

add_executable(zevra_fake_tray_watcher ${CMAKE_CURRENT_SOURCE_DIR}/integration/tray/fake_tray_watcher.cpp)
target_link_libraries(zevra_fake_tray_watcher PRIVATE PkgConfig::GIO)

# Each window test runs twice: on a bare session bus, where the tray library
# falls back to an old-style status icon, and beside a tray watcher, as on a
# desktop whose panel shows the tray.
function(add_window_test name)
  set(session ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" ${DBUS_RUN_SESSION} --)
  set(private_home ${CMAKE_CURRENT_SOURCE_DIR}/integration/with_keyring.sh)
  add_test(NAME ${name} COMMAND ${session} ${private_home} ${ARGN})
  add_test(NAME ${name}.tray_watcher
    COMMAND ${session} ${CMAKE_CURRENT_SOURCE_DIR}/integration/with_tray_watcher.sh
            $<TARGET_FILE:zevra_fake_tray_watcher> ${private_home} ${ARGN})
  set_tests_properties(${name} ${name}.tray_watcher PROPERTIES TIMEOUT 240 LABELS "integration;window")
endfunction()

add_window_test(window_e2e
  ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/integration/window_e2e.py
  --app $<TARGET_FILE:zevra> --driver ${WEBKIT_WEBDRIVER}
  --fake-service $<TARGET_FILE:zevra-fake-service>)

add_window_test(window_lifecycle
  ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/integration/window_lifecycle.py
  --app $<TARGET_FILE:zevra>)

# The desktop's light/dark and reduced-motion settings, served by a stand-in
# for the Settings portal on the private bus, followed by the running page.
add_executable(zevra_fake_settings_portal
  ${CMAKE_CURRENT_SOURCE_DIR}/integration/settings_portal/fake_settings_portal.cpp)
target_link_libraries(zevra_fake_settings_portal PRIVATE PkgConfig::GIO)
add_window_test(desktop_appearance
  ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/integration/desktop_appearance.py
  --app $<TARGET_FILE:zevra> --driver ${WEBKIT_WEBDRIVER}
  --portal $<TARGET_FILE:zevra_fake_settings_portal>)
