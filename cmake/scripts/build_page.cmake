# Builds the page in UI_DIR into UI_DIR/dist: installs its packages when
# node_modules is missing, then runs its build script. Run with cmake -P.
find_program(NPM npm REQUIRED)
if(NOT EXISTS "${UI_DIR}/node_modules")
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund
    WORKING_DIRECTORY "${UI_DIR}" COMMAND_ERROR_IS_FATAL ANY)
endif()
file(REMOVE_RECURSE "${UI_DIR}/dist")
execute_process(COMMAND ${NPM} run build
  WORKING_DIRECTORY "${UI_DIR}" COMMAND_ERROR_IS_FATAL ANY)
if(NOT EXISTS "${UI_DIR}/dist/index.html")
  message(FATAL_ERROR "the page build left no dist/index.html")
endif()
