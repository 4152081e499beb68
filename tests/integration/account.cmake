# The account tests talk to the local fake service on 127.0.0.1.
target_link_libraries(zevra_unit_tests PRIVATE zevra_fake_service)

# Stand-ins for routines other branches are still writing, each linked only
# while no source under src/ defines the real one (see tests/standins/README.md).
file(GLOB_RECURSE zevra_sources ${CMAKE_SOURCE_DIR}/src/*.cpp)
foreach(standin IN ITEMS "save_settings:settings_standin"
                         "parse_timestamp:time_text_standin"
                         "refresh_tray:refresh_tray_standin")
  string(REPLACE ":" ";" standin "${standin}")
  list(GET standin 0 routine)
  list(GET standin 1 file)
  set(defined FALSE)
  foreach(source IN LISTS zevra_sources)
    file(STRINGS ${source} definitions REGEX "^[^ /].*[ :]${routine}\\(")
    if(definitions)
      set(defined TRUE)
    endif()
  endforeach()
  if(NOT defined)
    target_sources(zevra_unit_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/standins/${file}.cpp)
  endif()
endforeach()
