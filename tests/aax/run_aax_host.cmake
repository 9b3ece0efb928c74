# cmake -DSOURCE_DIR=<repo> -DCROSS_DIR=<dir> -DNATIVE_DIR=<build> -DMINGW_CXX=<g++> -DWINE=<wine64>
#       -DNATIVE_RESOURCE_DIR=<dir> -DREFERENCE=<vst3_reference> -DEDITOR_REFERENCE=<editor_reference>
#       -DXVFB_RUN=<xvfb-run> -P run_aax_host.cmake
#
# Cross-builds the AAX module and the Windows test hosts, places the module's
# bundle beside the native build's VST3 bundle and runs the hosts under Wine,
# the one that opens the editor on a virtual X display of its own.
include(${SOURCE_DIR}/cmake/WindowsCrossBuild.cmake)

set(bundle ${NATIVE_DIR}/Umbergrove.aaxplugin)
file(REMOVE_RECURSE ${bundle})
file(COPY ${CROSS_DIR}/Umbergrove.aaxplugin DESTINATION ${NATIVE_DIR})
windows_path(module ${bundle}/Contents/x64/Umbergrove.aaxplugin)
set(ENV{UMBERGROVE_AAX_MODULE} "${module}")
set(out_dir ${CROSS_DIR}/aax-output)
file(REMOVE_RECURSE ${out_dir})
file(MAKE_DIRECTORY ${out_dir})
windows_path(windows_out_dir ${out_dir})
set(ENV{UMBERGROVE_AAX_OUT_DIR} "${windows_out_dir}")

if(NOT XVFB_RUN)
  message(FATAL_ERROR "xvfb-run not found (Debian package xvfb): Wine needs a display for the editor")
endif()
execute_process(COMMAND ${XVFB_RUN} --auto-servernum --server-args=-screen\ 0\ 1024x768x24
                        ${WINE} ${CROSS_DIR}/tests/aax/aax_module_test.exe RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the Windows test host failed (${rc})")
endif()

# The editor's GDI+ drawing and its window.
execute_process(COMMAND ${XVFB_RUN} --auto-servernum --server-args=-screen\ 0\ 1024x768x24
                        ${WINE} ${CROSS_DIR}/tests/aax/gdiplus_drawing_test.exe RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the GDI+ drawing test failed (${rc})")
endif()

# The same signal through the Linux VST3 bundle gives the same output.
execute_process(COMMAND ${REFERENCE} ${NATIVE_DIR}/Umbergrove.vst3 ${out_dir} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the AAX module's output differs from the VST3 bundle's (${rc})")
endif()

# The editor's picture matches the Linux offscreen render of the same state.
execute_process(COMMAND ${EDITOR_REFERENCE} ${NATIVE_RESOURCE_DIR} ${out_dir}/editor-aax.png
                        ${out_dir}/editor-linux.png RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the AAX editor's picture differs from the Linux one (${rc})")
endif()
