# The Keychain item against a real Secret Service: gnome-keyring in a private
# D-Bus session with a throwaway home.
add_executable(zevra_secret_keychain_tests ${CMAKE_CURRENT_SOURCE_DIR}/integration/secret_keychain_test.cpp)
target_link_libraries(zevra_secret_keychain_tests PRIVATE zevra_platform zevra_test_support GTest::gtest_main)
add_test(NAME secret_keychain
  COMMAND ${DBUS_RUN_SESSION} -- ${CMAKE_CURRENT_SOURCE_DIR}/integration/with_keyring.sh
          $<TARGET_FILE:zevra_secret_keychain_tests>)
set_tests_properties(secret_keychain PROPERTIES TIMEOUT 60)
