# cmake -DSYSTEM=<name> -DPROCESSOR=<cpu> -DFORMAT=<format> -P unknown_platform.cmake
# Packages a module for a platform the packaging function does not know; it
# must stop with its message instead of laying out a bundle.
set(CMAKE_SYSTEM_NAME ${SYSTEM})
set(CMAKE_SYSTEM_PROCESSOR ${PROCESSOR})
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/UmbergrovePackaging.cmake)
umbergrove_package_module(probe FORMAT ${FORMAT} BUNDLE /nonexistent/Probe.bundle EXPORTS ProbeEntry)
message(STATUS "packaged without complaint")
