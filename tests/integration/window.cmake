# The real window in the window tests' session (tests/CMakeLists.txt).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(WEBKIT_WEBDRIVER WebKitWebDriver REQUIRED)

set(ZEVRA_WINDOW_SCRIPT ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_SOURCE_DIR}/integration)

add_executable(zevra_fake_tray_watcher ${CMAKE_CURRENT_SOURCE_DIR}/integration/tray/fake_tray_watcher.cpp)
target_link_libraries(zevra_fake_tray_watcher PRIVATE PkgConfig::GIO)

# Runs a window test twice: on a bare session bus, where the tray library falls
# back to an old-style status icon, and beside a tray watcher, as on a desktop
# whose panel shows the tray (in a folder of its own, for the pictures it
# leaves).
set(ZEVRA_BESIDE_A_TRAY_WATCHER ${CMAKE_CURRENT_SOURCE_DIR}/integration/with_tray_watcher.sh
    $<TARGET_FILE:zevra_fake_tray_watcher>)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tray_watcher)
function(add_window_test name script)
  add_test(NAME ${name} COMMAND ${ZEVRA_WINDOW_SESSION} ${ZEVRA_WINDOW_SCRIPT}/${script} ${ARGN})
  add_test(NAME ${name}.tray_watcher
    COMMAND ${ZEVRA_WINDOW_SESSION} ${ZEVRA_BESIDE_A_TRAY_WATCHER}
            ${ZEVRA_WINDOW_SCRIPT}/${script} ${ARGN}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tray_watcher)
  set_tests_properties(${name} ${name}.tray_watcher PROPERTIES TIMEOUT 240 LABELS "integration;window")
endfunction()

add_window_test(window_e2e window_e2e.py
  --app $<TARGET_FILE:zevra> --driver ${WEBKIT_WEBDRIVER}
  --fake-service $<TARGET_FILE:zevra-fake-service>)

add_window_test(window_lifecycle window_lifecycle.py --app $<TARGET_FILE:zevra>)

# The start command run again while its demo runs, and on a port another
# program holds.
add_test(NAME start_twice
  COMMAND ${ZEVRA_WINDOW_SESSION} ${ZEVRA_WINDOW_SCRIPT}/start_twice.py
          --source ${CMAKE_SOURCE_DIR} --app $<TARGET_FILE:zevra>
          --fake-service $<TARGET_FILE:zevra-fake-service>)
set_tests_properties(start_twice PROPERTIES TIMEOUT 240 LABELS "integration;window")

# The caret of the focused field against the desktop's blink settings.
add_test(NAME window_caret
  COMMAND ${ZEVRA_WINDOW_SESSION} ${ZEVRA_WINDOW_SCRIPT}/window_caret.py
          --app $<TARGET_FILE:zevra> --driver ${WEBKIT_WEBDRIVER}
          --fake-service $<TARGET_FILE:zevra-fake-service>)
set_tests_properties(window_caret PROPERTIES TIMEOUT 180 LABELS "integration;window")

# The helper watcher of the running app against hostile status files.
add_test(NAME helper_status_files
  COMMAND ${ZEVRA_WINDOW_SESSION} ${ZEVRA_WINDOW_SCRIPT}/helper_status_files.py
          --app $<TARGET_FILE:zevra> --driver ${WEBKIT_WEBDRIVER})
set_tests_properties(helper_status_files PROPERTIES TIMEOUT 180 LABELS "integration;window")
# The helper's command line selected with the mouse and copied, from an
# installed layout that offers the helper.
add_test(NAME window_selection
  COMMAND ${ZEVRA_WINDOW_SESSION} ${ZEVRA_WINDOW_SCRIPT}/window_selection.py
          --app $<TARGET_FILE:zevra> --driver ${WEBKIT_WEBDRIVER}
          --fake-service $<TARGET_FILE:zevra-fake-service>)
# A session under a throwaway home leaves no web data beside the app's own.
add_test(NAME window_web_data
  COMMAND ${ZEVRA_WINDOW_SESSION} ${ZEVRA_WINDOW_SCRIPT}/window_web_data.py
          --app $<TARGET_FILE:zevra> --driver ${WEBKIT_WEBDRIVER}
          --fake-service $<TARGET_FILE:zevra-fake-service>)
set_tests_properties(window_selection window_web_data PROPERTIES TIMEOUT 180
                     LABELS "integration;window")

# The desktop's light/dark and reduced-motion settings, served by a stand-in
# for the Settings portal on the private bus, followed by the running page.
add_executable(zevra_fake_settings_portal
  ${CMAKE_CURRENT_SOURCE_DIR}/integration/settings_portal/fake_settings_portal.cpp)
target_link_libraries(zevra_fake_settings_portal PRIVATE PkgConfig::GIO)
add_window_test(desktop_appearance desktop_appearance.py
  --app $<TARGET_FILE:zevra> --driver ${WEBKIT_WEBDRIVER}
  --portal $<TARGET_FILE:zevra_fake_settings_portal>)

# The screens walked through as a user does, with the desktop in light and in
# dark; the pictures stay in tests/screens of the build folder.
foreach(scheme light dark)
  add_test(NAME window_screens_${scheme}
    COMMAND ${ZEVRA_WINDOW_SESSION} ${ZEVRA_WINDOW_SCRIPT}/window_screens.py
            --app $<TARGET_FILE:zevra> --driver ${WEBKIT_WEBDRIVER}
            --fake-service $<TARGET_FILE:zevra-fake-service>
            --portal $<TARGET_FILE:zevra_fake_settings_portal>
            --scheme ${scheme} --pictures ${CMAKE_CURRENT_BINARY_DIR}/screens)
  set_tests_properties(window_screens_${scheme} PROPERTIES TIMEOUT 180 LABELS "integration;window")
endforeach()

# The app killed while the helper's install script runs leaves the token file
# behind; the next start removes it.
add_test(NAME helper_token
  COMMAND ${ZEVRA_WINDOW_SESSION} ${ZEVRA_WINDOW_SCRIPT}/helper_token.py
          --app $<TARGET_FILE:zevra> --driver ${WEBKIT_WEBDRIVER}
          --fake-service $<TARGET_FILE:zevra-fake-service>)
set_tests_properties(helper_token PROPERTIES TIMEOUT 180 LABELS "integration;window")

# The install line names the checked script and the written token file, with
# a data folder not named in UTF-8 and with relative folders.
add_test(NAME root_command_line
  COMMAND ${ZEVRA_WINDOW_SESSION} ${ZEVRA_WINDOW_SCRIPT}/root_command_line.py
          --app $<TARGET_FILE:zevra> --driver ${WEBKIT_WEBDRIVER}
          --fake-service $<TARGET_FILE:zevra-fake-service>)
set_tests_properties(root_command_line PROPERTIES TIMEOUT 180 LABELS "integration;window")

# Quitting while a task runs: the tray item leaves the panel before the app
# waits for the task. Only beside a tray watcher, whose registration names the
# app's item on the bus.
add_test(NAME window_quit
  COMMAND ${ZEVRA_WINDOW_SESSION} ${ZEVRA_BESIDE_A_TRAY_WATCHER}
          ${ZEVRA_WINDOW_SCRIPT}/window_quit.py --app $<TARGET_FILE:zevra> --driver ${WEBKIT_WEBDRIVER})
set_tests_properties(window_quit PROPERTIES TIMEOUT 180 LABELS "integration;window")
