# The native notification module against a real session bus: the test binary
# runs under its own dbus-run-session with a small test notification server.
# The bus starts no services, so the machine's own notification servers stay
# out of it (its first test runs with no server at all).

add_executable(zevra_notifications_tests
  ${CMAKE_CURRENT_LIST_DIR}/notifications_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pending_store_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reminder_handover_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sign_out_withdrawal_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notify_server/test_notification_server.cpp)
target_include_directories(zevra_notifications_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zevra_notifications_tests PRIVATE
  zevra_native zevra_core zevra_fake_service zevra_test_support PkgConfig::GIO nlohmann_json::nlohmann_json GTest::gtest GTest::gtest_main)
add_test(NAME native_notifications
  COMMAND ${DBUS_RUN_SESSION} --config-file=${CMAKE_CURRENT_LIST_DIR}/bare_session.conf --
          $<TARGET_FILE:zevra_notifications_tests> --gtest_filter=-ReminderHandOver.*)
set_tests_properties(native_notifications PROPERTIES TIMEOUT 120)
# The account sync loop's reminder hand-over against a slow notification
# server, on a bus of its own.
add_test(NAME reminder_handover
  COMMAND ${DBUS_RUN_SESSION} --config-file=${CMAKE_CURRENT_LIST_DIR}/bare_session.conf --
          $<TARGET_FILE:zevra_notifications_tests>
    --gtest_filter=ReminderHandOver.*)
set_tests_properties(reminder_handover PROPERTIES TIMEOUT 120)
