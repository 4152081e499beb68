# The demo's fake service program as the start command runs it: on a taken
# port it ends and names the port.
add_test(NAME demo_service_taken_port
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/integration/demo_service_port.sh
          $<TARGET_FILE:zevra-fake-service>)
set_tests_properties(demo_service_taken_port PROPERTIES TIMEOUT 30)
