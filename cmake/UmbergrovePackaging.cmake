# umbergrove_package_module(<target> FORMAT VST3|AAX BUNDLE <dir> EXPORTS <symbol>...)
#
# Makes the MODULE library <target> the binary of the plug-in bundle <dir>
# (e.g. ${CMAKE_BINARY_DIR}/Umbergrove.vst3) for the platform being built, and
# lets it export exactly the C symbols named, nothing of the static libraries
# linked into it:
#
#   VST3 on Linux:   <dir>/Contents/<arch>-linux/<name>.so   version script, hidden visibility
#   VST3 on Windows: <dir>/Contents/<arch>-win/<name>.vst3   module-definition (.def) file
#   AAX on Windows:  <dir>/Contents/x64/<name>.aaxplugin     module-definition (.def) file
#
# <name> is the bundle's name without its extension. Any other platform or
# format stops the configuration: a module with an unknown layout or an empty
# export table would only fail inside a host.
function(umbergrove_package_module target)
  cmake_parse_arguments(P "" "FORMAT;BUNDLE" "EXPORTS" ${ARGN})
  if(NOT P_FORMAT OR NOT P_BUNDLE OR NOT P_EXPORTS)
    message(FATAL_ERROR "umbergrove_package_module(${target}): FORMAT, BUNDLE and EXPORTS are required")
  endif()
  get_filename_component(name ${P_BUNDLE} NAME_WE)

  set(arch ${CMAKE_SYSTEM_PROCESSOR})
  if(arch MATCHES "^(x86_64|AMD64|amd64)$")
    set(arch x86_64)
  endif()

  if(P_FORMAT STREQUAL "VST3" AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(binary_dir ${P_BUNDLE}/Contents/${arch}-linux)
    set(suffix .so)
  elseif(P_FORMAT STREQUAL "VST3" AND CMAKE_SYSTEM_NAME STREQUAL "Windows" AND arch STREQUAL "x86_64")
    set(binary_dir ${P_BUNDLE}/Contents/${arch}-win)
    set(suffix .vst3)
  elseif(P_FORMAT STREQUAL "AAX" AND CMAKE_SYSTEM_NAME STREQUAL "Windows" AND arch STREQUAL "x86_64")
    set(binary_dir ${P_BUNDLE}/Contents/x64)
    set(suffix .aaxplugin)
  else()
    message(FATAL_ERROR
      "umbergrove_package_module(${target}): no ${P_FORMAT} packaging for ${CMAKE_SYSTEM_NAME} on ${CMAKE_SYSTEM_PROCESSOR}")
  endif()

  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    SUFFIX ${suffix}
    LIBRARY_OUTPUT_DIRECTORY ${binary_dir}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

  if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    # Listing the exports turns off the linker's export of every global symbol.
    set(def_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
    list(JOIN P_EXPORTS "\n  " lines)
    file(CONFIGURE OUTPUT ${def_file} CONTENT "LIBRARY ${name}${suffix}\nEXPORTS\n  ${lines}\n" @ONLY)
    target_sources(${target} PRIVATE ${def_file})
  else()
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
    list(JOIN P_EXPORTS ";\n    " lines)
    file(CONFIGURE OUTPUT ${script} CONTENT "{\n  global:\n    ${lines};\n  local:\n    *;\n};\n" @ONLY)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
    # Static libraries' symbols stay inside; the version script names the exports.
    target_link_options(${target} PRIVATE
      -Wl,--exclude-libs,ALL
      -Wl,--version-script=${script}
      -Wl,--no-undefined)
  endif()

  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${P_BUNDLE}/Contents/Resources)
endfunction()
