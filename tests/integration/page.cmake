# The page's unit tests (Vitest under jsdom), with the Node.js the page is
# built with; scripts/setup.sh installs ui/node_modules from
# ui/package-lock.json.
add_test(NAME page_unit COMMAND ${ZEVRA_WITH_PAGE_NODE} npm test
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui)
