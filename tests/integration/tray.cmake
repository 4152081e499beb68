# The menu bar: the time texts' stand-in while they are missing, and the real
# indicator under Xvfb on a private D-Bus session.
if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/state/time_text.cpp)
  target_sources(zevra_core PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/stand_in/time_text.cpp)
endif()
