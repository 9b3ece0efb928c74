# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64,
# default win32 thread model):
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(UMBERGROVE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${UMBERGROVE_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${UMBERGROVE_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${UMBERGROVE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${UMBERGROVE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ run times go into each binary: a module or program must not
# depend on MinGW DLLs that a Windows machine does not have.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
endforeach()

# Windows programs of the build run under Wine on this machine. Debian keeps
# the 64-bit loader off PATH.
find_program(UMBERGROVE_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine NO_CMAKE_FIND_ROOT_PATH)
if(UMBERGROVE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${UMBERGROVE_WINE})
endif()
