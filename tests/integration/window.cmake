# The real window under Xvfb on a private D-Bus session.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(XVFB_RUN xvfb-run REQUIRED)
find_program(DBUS_RUN_SESSION dbus-run-session REQUIRED)
find_program(WEBKIT_WEBDRIVER WebKitWebDriver REQUIRED)

# With a keyring of its own, so the sign-in reaches a real Secret Service.
add_test(NAME window_e2e
  COMMAND ${XVFB_RUN} -a ${DBUS_RUN_SESSION} -- ${CMAKE_CURRENT_SOURCE_DIR}/integration/with_keyring.sh
          ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_SOURCE_DIR}/integration/window_e2e.py
          --app $<TARGET_FILE:zevra> --driver ${WEBKIT_WEBDRIVER}
          --fake-service $<TARGET_FILE:zevra-fake-service>)
set_tests_properties(window_e2e PROPERTIES TIMEOUT 120 LABELS "integration;window")

# The app reaches for the Secret Service at start-up: a keyring of its own
# here too, never the user's.
add_test(NAME window_lifecycle
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" ${DBUS_RUN_SESSION} --
          ${CMAKE_CURRENT_SOURCE_DIR}/integration/with_keyring.sh ${Python3_EXECUTABLE}
          ${CMAKE_CURRENT_SOURCE_DIR}/integration/window_lifecycle.py --app $<TARGET_FILE:zevra>)
set_tests_properties(window_lifecycle PROPERTIES TIMEOUT 120 LABELS "integration;window")

# The desktop's light/dark and reduced-motion settings, served by a stand-in
# for the Settings portal on the private bus, followed by the running page.
add_executable(zevra_fake_settings_portal
  ${CMAKE_CURRENT_SOURCE_DIR}/integration/settings_portal/fake_settings_portal.cpp)
target_link_libraries(zevra_fake_settings_portal PRIVATE PkgConfig::GIO)
add_test(NAME desktop_appearance
  COMMAND ${XVFB_RUN} -a ${DBUS_RUN_SESSION} -- ${CMAKE_CURRENT_SOURCE_DIR}/integration/with_keyring.sh
          ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_SOURCE_DIR}/integration/desktop_appearance.py
          --app $<TARGET_FILE:zevra> --driver ${WEBKIT_WEBDRIVER}
          --portal $<TARGET_FILE:zevra_fake_settings_portal>)
set_tests_properties(desktop_appearance PROPERTIES TIMEOUT 180 LABELS "integration;window")

# The screens walked through as a user does, with the desktop in light and in
# dark, each with a keyring of its own; the pictures stay in tests/screens of
# the build folder.
foreach(scheme light dark)
  add_test(NAME window_screens_${scheme}
    COMMAND ${XVFB_RUN} -a ${DBUS_RUN_SESSION} -- ${CMAKE_CURRENT_SOURCE_DIR}/integration/with_keyring.sh
            ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_SOURCE_DIR}/integration/window_screens.py
            --app $<TARGET_FILE:zevra> --driver ${WEBKIT_WEBDRIVER}
            --fake-service $<TARGET_FILE:zevra-fake-service>
            --portal $<TARGET_FILE:zevra_fake_settings_portal>
            --scheme ${scheme} --pictures ${CMAKE_CURRENT_BINARY_DIR}/screens)
  set_tests_properties(window_screens_${scheme} PROPERTIES TIMEOUT 120 LABELS "integration;window")
endforeach()
