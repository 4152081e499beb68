# Tests of the Linux platform pieces that need no display.
file(GLOB ZEVRA_PLATFORM_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/platform/*.cpp)
add_executable(zevra_linux_platform_tests ${ZEVRA_PLATFORM_TESTS})
target_link_libraries(zevra_linux_platform_tests PRIVATE zevra_platform zevra_test_support GTest::gtest_main)
gtest_discover_tests(zevra_linux_platform_tests DISCOVERY_TIMEOUT 60)
