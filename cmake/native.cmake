# The native notification module: a C interface over the session bus's
# notification server, linked into the Linux platform layer. It keeps its
# scheduled requests with the core's file helpers (read_whole_file,
# write_atomic).
add_library(zevra_native STATIC
  ${CMAKE_SOURCE_DIR}/native/zevra_native.cpp
  ${CMAKE_SOURCE_DIR}/native/notify_module.cpp
  ${CMAKE_SOURCE_DIR}/native/notification_center.cpp
  ${CMAKE_SOURCE_DIR}/native/pending_store.cpp
  ${CMAKE_SOURCE_DIR}/native/link_opener.cpp)
target_include_directories(zevra_native PUBLIC ${CMAKE_SOURCE_DIR}/native)
target_link_libraries(zevra_native PRIVATE zevra_core PkgConfig::GIO nlohmann_json::nlohmann_json Threads::Threads)
target_link_libraries(zevra_platform PUBLIC zevra_native)
