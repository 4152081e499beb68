# Makes DESTINATION the build folder's copy of the app's resources: the
# folder SOURCE (the helper's scripts) when it exists, else nothing in its
# place. Run at build time: cmake -DSOURCE=... -DDESTINATION=... -P this file.
file(REMOVE_RECURSE ${DESTINATION})
file(MAKE_DIRECTORY ${DESTINATION})
if(IS_DIRECTORY ${SOURCE})
  file(COPY ${SOURCE} DESTINATION ${DESTINATION} USE_SOURCE_PERMISSIONS)
endif()
# Scripts from here run as root only when share/ and everything in it can be
# written by their owner alone, so a umask that lets the group write (0002)
# must not leave the copy unusable.
get_filename_component(SHARE ${DESTINATION} DIRECTORY)
execute_process(COMMAND chmod -R go-w ${SHARE} COMMAND_ERROR_IS_FATAL ANY)
