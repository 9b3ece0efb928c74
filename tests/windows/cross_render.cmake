# cmake -DSOURCE_DIR=<repo> -DCROSS_DIR=<dir> -DMINGW_CXX=<g++> -DWINE=<wine64>
#       -DNATIVE_PROBE=<render_probe> -P cross_render.cmake
#
# Cross-builds the core, the engine, the shifter, the FFT and the probes for
# 64-bit Windows with warnings as errors, checks the packaged probe module's
# exports, runs render_probe under Wine and compares its measurements with the
# native build's. A missing tool fails: this check must not pass unseen.
include(${SOURCE_DIR}/cmake/WindowsCrossBuild.cmake)

# Exactly the named exports, in the AAX layout.
string(REGEX REPLACE "g\\+\\+$" "objdump" objdump ${MINGW_CXX})
set(module ${CROSS_DIR}/tests/windows/ExportProbe.aaxplugin/Contents/x64/ExportProbe.aaxplugin)
if(NOT EXISTS ${module})
  message(FATAL_ERROR "packaged module missing: ${module}")
endif()
run("objdump" ${objdump} -p ${module})
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]+\\[[ 0-9]+\\][^\n]*\n)*)" table "${out}")
string(REGEX MATCHALL "\\] [A-Za-z_0-9]+" names "${CMAKE_MATCH_1}")
list(TRANSFORM names REPLACE "\\] " "")
list(SORT names)
if(NOT names STREQUAL "ProbeEntry;ProbeExit")
  message(FATAL_ERROR "ExportProbe exports '${names}', expected exactly ProbeEntry;ProbeExit")
endif()
# The export directory carries the module's file name, as hosts show it.
if(NOT out MATCHES "\nName[ \t]+[0-9a-f]+ ExportProbe\\.aaxplugin\n")
  message(FATAL_ERROR "ExportProbe's export directory does not name ExportProbe.aaxplugin")
endif()

# The same measurements under Wine as on this machine.
run("render_probe under Wine" ${WINE} ${CROSS_DIR}/tests/windows/render_probe.exe)
string(REPLACE "\r" "" windows "${out}")
run("native render_probe" ${NATIVE_PROBE})
set(native "${out}")
message(STATUS "native:\n${native}windows:\n${windows}")

string(REGEX MATCHALL "[^\n]+" native_lines "${native}")
string(REGEX MATCHALL "[^\n]+" windows_lines "${windows}")
list(LENGTH native_lines n)
list(LENGTH windows_lines nw)
if(NOT n EQUAL nw OR n EQUAL 0)
  message(FATAL_ERROR "native and Windows probes measured different rates")
endif()
math(EXPR last "${n} - 1")
foreach(i RANGE ${last})
  list(GET native_lines ${i} a)
  list(GET windows_lines ${i} b)
  separate_arguments(a)
  separate_arguments(b)
  # Rate, reported latency and measured delay are whole numbers: equal.
  foreach(k 0 1 2)
    list(GET a ${k} x)
    list(GET b ${k} y)
    if(NOT x EQUAL y)
      message(FATAL_ERROR "Windows differs from native: '${b}' vs '${a}'")
    endif()
  endforeach()
  # The sub-bass level may differ in the last bits of the maths library only.
  list(GET a 3 x)
  list(GET b 3 y)
  math(EXPR diff "${x} - (${y})")
  if(diff GREATER 5 OR diff LESS -5)
    message(FATAL_ERROR "sub-bass level differs: Windows ${y} cB, native ${x} cB")
  endif()
endforeach()
