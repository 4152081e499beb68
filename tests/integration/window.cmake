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

add_test(NAME window_lifecycle
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" ${DBUS_RUN_SESSION} -- ${Python3_EXECUTABLE}
          ${CMAKE_CURRENT_SOURCE_DIR}/integration/window_lifecycle.py --app $<TARGET_FILE:zevra>)
set_tests_properties(window_lifecycle PROPERTIES TIMEOUT 120 LABELS "integration;window")

# The screens walked through as a user does, in each colour scheme, each with a
# keyring of its own; the pictures stay in the build folder's tests/screens.
foreach(scheme light dark)
  add_test(NAME window_screens_${scheme}
    COMMAND ${XVFB_RUN} -a ${DBUS_RUN_SESSION} -- ${CMAKE_CURRENT_SOURCE_DIR}/integration/with_keyring.sh
            ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_SOURCE_DIR}/integration/window_screens.py
            --app $<TARGET_FILE:zevra> --driver ${WEBKIT_WEBDRIVER}
            --fake-service $<TARGET_FILE:zevra-fake-service>
            --scheme ${scheme} --pictures ${CMAKE_CURRENT_BINARY_DIR}/screens)
  set_tests_properties(window_screens_${scheme} PROPERTIES TIMEOUT 120 LABELS "integration;window")
endforeach()
