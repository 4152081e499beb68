# Installed like a desktop app (cmake --install build --strip --prefix ~/.local):
#   bin/zevra                                   the app
#   share/zevra/                                its resources (the helper scripts)
#   share/applications/<bundle id>.desktop      its entry in the application list
#   share/icons/hicolor/<n>x<n>/apps/<bundle id>.png   the app mark
# The app finds share/zevra beside its bin/ folder (src/linux/xdg_paths.cpp).
# A binary anywhere else (the build folder's) looks in the share/zevra folder
# beside it, so the build keeps its own copy of the resources there.
# The bundle id, from the one place the app keeps it.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/lib/config.h ZEVRA_BUNDLE_ID_LINE
     REGEX "bundle_id = \"[^\"]+\"")
string(REGEX REPLACE ".*bundle_id = \"([^\"]+)\".*" "\\1" ZEVRA_BUNDLE_ID "${ZEVRA_BUNDLE_ID_LINE}")
set(ZEVRA_ICON_SIZES 16 24 32 48 64 128 256)

# The icons: the window icon's drawing at each size, made at build time.
add_executable(zevra_draw_app_icons ${CMAKE_SOURCE_DIR}/tools/app_icons/draw_app_icons.cpp
                                    ${CMAKE_SOURCE_DIR}/src/linux/window_icon.cpp)
target_include_directories(zevra_draw_app_icons PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(zevra_draw_app_icons PRIVATE PkgConfig::GTK)
set(ZEVRA_ICON_DIR ${CMAKE_BINARY_DIR}/app_icons)
set(ZEVRA_ICON_FILES)
foreach(size IN LISTS ZEVRA_ICON_SIZES)
  list(APPEND ZEVRA_ICON_FILES ${ZEVRA_ICON_DIR}/${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${ZEVRA_ICON_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEVRA_ICON_DIR}
  COMMAND zevra_draw_app_icons ${ZEVRA_ICON_DIR} ${ZEVRA_ICON_SIZES}
  DEPENDS zevra_draw_app_icons
  COMMENT "Drawing the app icons"
  VERBATIM)
add_custom_target(zevra_app_icons DEPENDS ${ZEVRA_ICON_FILES})
# Built with the app, so building the app is enough to install it.
add_dependencies(zevra zevra_app_icons)

# The resources: the helper's scripts when the source tree has a helper/
# folder (the helper itself is not part of this project).
set(ZEVRA_HELPER_SCRIPTS ${CMAKE_SOURCE_DIR}/helper)

# The build folder's copy, made afresh at every build of the app.
add_custom_target(zevra_build_resources
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${ZEVRA_HELPER_SCRIPTS}
          -DDESTINATION=$<TARGET_FILE_DIR:zevra>/share/zevra
          -P ${CMAKE_CURRENT_LIST_DIR}/copy_resources.cmake
  VERBATIM)
add_dependencies(zevra zevra_build_resources)

# Folders the install makes can be written by their owner alone, whatever the
# umask: the app runs the helper scripts as root only from such folders.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS zevra RUNTIME DESTINATION bin)
install(DIRECTORY DESTINATION share/zevra)
install(DIRECTORY ${ZEVRA_HELPER_SCRIPTS} DESTINATION share/zevra
        USE_SOURCE_PERMISSIONS OPTIONAL)
# The scripts keep their other permission bits, not a group or other write bit
# a umask of 0002 gave the source files.
install(CODE [[
  execute_process(COMMAND chmod -R go-w "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/zevra"
                  COMMAND_ERROR_IS_FATAL ANY)
]])
foreach(size IN LISTS ZEVRA_ICON_SIZES)
  install(FILES ${ZEVRA_ICON_DIR}/${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME ${ZEVRA_BUNDLE_ID}.png)
endforeach()

# The desktop entry names the installed binary by its full path, so the app
# starts from the application list whether or not bin/ is on the PATH. The
# prefix is known only when installing.
install(CODE "set(ZEVRA_DESKTOP_TEMPLATE \"${CMAKE_CURRENT_LIST_DIR}/zevra.desktop.in\")
set(ZEVRA_BUNDLE_ID \"${ZEVRA_BUNDLE_ID}\")")
install(CODE [[
  set(binary "${CMAKE_INSTALL_PREFIX}/bin/zevra")
  if(binary MATCHES "[\"`$\\%\n\r]")
    message(FATAL_ERROR "The install prefix cannot be written into a desktop entry: ${binary}")
  endif()
  set(entry_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications")
  configure_file(${ZEVRA_DESKTOP_TEMPLATE} "${entry_dir}/${ZEVRA_BUNDLE_ID}.desktop" @ONLY)
  message(STATUS "Installing: ${entry_dir}/${ZEVRA_BUNDLE_ID}.desktop")
]])
