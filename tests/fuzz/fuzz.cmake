# libFuzzer targets for every reader of outside input, built with clang in the
# sanitizer build. CTest runs each target once over its seed corpus as a
# regression test; fuzzing for longer is done by hand (see the README).
file(GLOB ZEVRA_FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_fuzz.cpp)
foreach(source IN LISTS ZEVRA_FUZZ_TARGETS)
  get_filename_component(name ${source} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" area ${name})
  add_executable(fuzz_${area} ${source})
  target_link_libraries(fuzz_${area} PRIVATE zevra_core zevra_native)
  target_link_options(fuzz_${area} PRIVATE -fsanitize=fuzzer)
  target_compile_options(fuzz_${area} PRIVATE -fsanitize=fuzzer)
  file(GLOB seeds CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/corpus/${area}/*)
  add_test(NAME fuzz.${area} COMMAND fuzz_${area} ${seeds})
  set_tests_properties(fuzz.${area} PROPERTIES LABELS fuzz)
endforeach()
