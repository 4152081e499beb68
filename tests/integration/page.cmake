# The page's unit tests (Vitest under jsdom); scripts/setup.sh installs
# ui/node_modules from ui/package-lock.json.
add_test(NAME page_unit COMMAND npm test WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui)
