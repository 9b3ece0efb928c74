# Included by the scripts of the tests that run Windows programs under Wine
# (cmake -P): the variables SOURCE_DIR, CROSS_DIR, MINGW_CXX, WINE and
# NATIVE_RESOURCE_DIR (the native build's drawn resources, which the AAX
# module embeds) are set.
# Brings the cross build in CROSS_DIR up to date and prepares Wine. A missing
# tool fails: these checks must not pass unseen.
if(NOT MINGW_CXX)
  message(FATAL_ERROR "x86_64-w64-mingw32-g++ not found (Debian package g++-mingw-w64-x86-64)")
endif()
if(NOT WINE)
  message(FATAL_ERROR "wine64 not found (Debian package wine64)")
endif()

# run(<what> <command...>): runs the command, fails with its output; its
# standard output is left in `out`.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run("cross configure" ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${CROSS_DIR}
    -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
    -DCMAKE_BUILD_TYPE=Release -DUMBERGROVE_WERROR=ON
    -DUMBERGROVE_NATIVE_RESOURCE_DIR=${NATIVE_RESOURCE_DIR})
run("cross build" ${CMAKE_COMMAND} --build ${CROSS_DIR} -j 4)

# One prefix per build directory; no display, no Mono or Gecko installation.
set(ENV{WINEPREFIX} ${CROSS_DIR}/wineprefix)
set(ENV{WINEDEBUG} -all)
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
unset(ENV{DISPLAY})

# windows_path(<var> <path>): the path as a Windows program under Wine sees it.
function(windows_path var path)
  string(REPLACE "/" "\\" p "${path}")
  set(${var} "Z:${p}" PARENT_SCOPE)
endfunction()
