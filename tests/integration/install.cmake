# The installed layout: cmake --install into a throwaway prefix, then the
# installed app in the window tests' session (tests/CMakeLists.txt).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(WEBKIT_WEBDRIVER WebKitWebDriver REQUIRED)
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)

add_test(NAME install_layout
  COMMAND ${ZEVRA_WINDOW_SESSION}
          ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/integration/install_layout.py
          --build ${CMAKE_BINARY_DIR} --driver ${WEBKIT_WEBDRIVER})
set_tests_properties(install_layout PROPERTIES TIMEOUT 180 LABELS "integration;window")

# Where a binary outside the installed layout finds its resources: beside
# itself or where ZEVRA_RESOURCE_DIR says, never in the source folder. Needs
# bwrap for a private mount namespace.
find_program(BWRAP bwrap REQUIRED)
add_test(NAME resource_dir
  COMMAND ${ZEVRA_WINDOW_SESSION}
          ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/integration/resource_dir.py
          --app $<TARGET_FILE:zevra> --source ${CMAKE_SOURCE_DIR} --driver ${WEBKIT_WEBDRIVER})
set_tests_properties(resource_dir PROPERTIES TIMEOUT 180 LABELS "integration;window")

# The installed app's notification as a real notification server shows it:
# dunst, which takes icons as files only, on a bus that starts no server of
# its own, under Xvfb (it leaves its picture in notification.png).
find_program(DUNST dunst REQUIRED)
add_test(NAME installed_notification
  COMMAND ${ZEVRA_WINDOW_SESSION}
          ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/integration/installed_notification.py
          --build ${CMAKE_BINARY_DIR} --driver ${WEBKIT_WEBDRIVER} --dunst ${DUNST})
set_tests_properties(installed_notification PROPERTIES TIMEOUT 180 LABELS "integration;window")

# Scripts that run as root only from folders nobody else can write: a copy of
# the binary beside a share/zevra planted by another user, writable by others
# or reached through a link offers no installer; a safe one does.
add_test(NAME planted_resources
  COMMAND ${ZEVRA_WINDOW_SESSION}
          ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/integration/planted_resources.py
          --app $<TARGET_FILE:zevra> --driver ${WEBKIT_WEBDRIVER})
set_tests_properties(planted_resources PROPERTIES TIMEOUT 180 LABELS "integration;window")
