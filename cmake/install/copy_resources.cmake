# Makes DESTINATION the build folder's copy of the app's resources: the
# folder SOURCE (the helper's scripts) when it exists, else nothing in its
# place. Run at build time: cmake -DSOURCE=... -DDESTINATION=... -P this file.
file(REMOVE_RECURSE ${DESTINATION})
file(MAKE_DIRECTORY ${DESTINATION})
if(IS_DIRECTORY ${SOURCE})
  file(COPY ${SOURCE} DESTINATION ${DESTINATION} USE_SOURCE_PERMISSIONS)
endif()
