# The shell finds the app's resources in the source tree when it runs from the
# build tree.
target_compile_definitions(zevra_platform PRIVATE ZEVRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
