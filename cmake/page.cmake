# The embedded page: ui/ is built with npm into ui/dist, then embed_assets
# turns every file into a brotli stream inside a generated C++ source that
# becomes part of the platform layer.

add_executable(zevra_embed_assets tools/embed_assets/embed_assets.cpp)
target_link_libraries(zevra_embed_assets PRIVATE PkgConfig::BROTLI OpenSSL::Crypto)

set(ZEVRA_UI_DIR ${CMAKE_SOURCE_DIR}/ui)
# npm runs with the project's own Node.js first on PATH: scripts/setup.sh puts
# one into .node/ when the machine's is missing or too old for the page's
# toolchain (without it, PATH is the machine's).
set(ZEVRA_WITH_PAGE_NODE ${CMAKE_COMMAND} -E env
  --modify PATH=path_list_prepend:${CMAKE_SOURCE_DIR}/.node/bin)
set(ZEVRA_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
file(MAKE_DIRECTORY ${ZEVRA_PAGE_DIR})
# The page's own sources: its top-level files and src/ and public/, never
# node_modules/ or the dist/ it builds.
file(GLOB ZEVRA_UI_TOP_INPUTS CONFIGURE_DEPENDS
  ${ZEVRA_UI_DIR}/*.html ${ZEVRA_UI_DIR}/*.js ${ZEVRA_UI_DIR}/*.mjs ${ZEVRA_UI_DIR}/*.ts
  ${ZEVRA_UI_DIR}/*.json)
file(GLOB_RECURSE ZEVRA_UI_TREE_INPUTS CONFIGURE_DEPENDS
  ${ZEVRA_UI_DIR}/src/* ${ZEVRA_UI_DIR}/public/*)
# The page shows the host of the service's built-in address, read from the
# native side's config header at build time.
set(ZEVRA_UI_INPUTS ${ZEVRA_UI_TOP_INPUTS} ${ZEVRA_UI_TREE_INPUTS} ${CMAKE_SOURCE_DIR}/src/lib/config.h)

add_custom_command(
  OUTPUT ${ZEVRA_PAGE_DIR}/dist.stamp
  COMMAND ${ZEVRA_WITH_PAGE_NODE}
          ${CMAKE_COMMAND} -DUI_DIR=${ZEVRA_UI_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/scripts/build_page.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${ZEVRA_PAGE_DIR}/dist.stamp
  DEPENDS ${ZEVRA_UI_INPUTS}
  COMMENT "Building the page"
  VERBATIM)

add_custom_command(
  OUTPUT ${ZEVRA_PAGE_DIR}/embedded_page.cpp
  COMMAND zevra_embed_assets ${ZEVRA_UI_DIR}/dist ${CMAKE_SOURCE_DIR}/src/lib/page_bridge.js
          ${ZEVRA_PAGE_DIR}/embedded_page.cpp
  DEPENDS zevra_embed_assets ${ZEVRA_PAGE_DIR}/dist.stamp ${CMAKE_SOURCE_DIR}/src/lib/page_bridge.js
  COMMENT "Embedding the page"
  VERBATIM)

target_sources(zevra_platform PRIVATE ${ZEVRA_PAGE_DIR}/embedded_page.cpp)
