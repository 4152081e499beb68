# The local stand-in service: a library for tests and a small program for
# trying the app by hand. It checks the browser hand-off's proof key with the
# app's own S256 digest.
add_library(zevra_fake_service STATIC
  ${CMAKE_SOURCE_DIR}/tools/fake_service/fake_service.cpp
  ${CMAKE_SOURCE_DIR}/tools/fake_service/demo_answers.cpp
  ${CMAKE_SOURCE_DIR}/tools/fake_service/handoff_site.cpp
  ${CMAKE_SOURCE_DIR}/tools/fake_service/site_pages.cpp)
target_include_directories(zevra_fake_service PUBLIC ${CMAKE_SOURCE_DIR}/tools/fake_service)
target_link_libraries(zevra_fake_service PUBLIC
  Threads::Threads nlohmann_json::nlohmann_json zevra_core)

add_executable(zevra-fake-service ${CMAKE_SOURCE_DIR}/tools/fake_service/main.cpp)
target_link_libraries(zevra-fake-service PRIVATE zevra_fake_service)
