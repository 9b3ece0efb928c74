# The AAX deliverable: Umbergrove.aaxplugin/Contents/x64/Umbergrove.aaxplugin,
# a 64-bit Windows DLL exporting only the seven ACF entry points.
enable_language(RC)
add_library(umbergrove_aax MODULE
  ${CMAKE_CURRENT_LIST_DIR}/UmbergroveAAX.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UmbergroveAAX.rc)
umbergrove_plugin_sources(umbergrove_aax)
target_link_libraries(umbergrove_aax PRIVATE iplug_aax aax_exports)
umbergrove_package_module(umbergrove_aax
  FORMAT AAX
  BUNDLE ${CMAKE_BINARY_DIR}/Umbergrove.aaxplugin
  EXPORTS ACFCanUnloadNow ACFGetClassFactory ACFGetSDKVersion ACFRegisterComponent ACFRegisterPlugin
          ACFShutdown ACFStartup)

# The editor's nine images and its font go into the module as RCDATA
# resources named by their file names, where the editor finds them through
# the module handle.
set(aax_resources
  Background@2x.png BypassBtn@2x.png SmallBtn@2x.png ModeBtn@2x.png PolBtn@2x.png
  Slider@2x.png SliderBkg@2x.png TrimKnob@2x.png SmallKnob@2x.png Poppins-Medium.ttf)
set(aax_resource_rc ${CMAKE_CURRENT_BINARY_DIR}/UmbergroveResources.rc)
set(aax_resource_files)
set(rc_text "// Generated: the editor's resources.\n")
foreach(name ${aax_resources})
  set(file ${UMBERGROVE_RESOURCE_DIR}/${name})
  list(APPEND aax_resource_files ${file})
  # A LANGUAGE line between entries keeps windres from joining the quoted
  # file name with the next resource's name.
  string(APPEND rc_text "LANGUAGE 0, 0\n\"${name}\" RCDATA \"${file}\"\n")
endforeach()
if(NOT UMBERGROVE_RESOURCE_DIR)
  message(FATAL_ERROR "The AAX module embeds the editor's resources: configure with "
                      "-DUMBERGROVE_NATIVE_RESOURCE_DIR=<native build>/resources")
endif()
file(GENERATE OUTPUT ${aax_resource_rc} CONTENT "${rc_text}")
target_sources(umbergrove_aax PRIVATE ${aax_resource_rc})
set_source_files_properties(${aax_resource_rc} PROPERTIES OBJECT_DEPENDS "${aax_resource_files}")
# The editor, drawn with GDI+.
target_sources(umbergrove_aax PRIVATE ${CMAKE_CURRENT_LIST_DIR}/EditorLayout.cpp ${CMAKE_CURRENT_LIST_DIR}/controls.cpp)
target_compile_definitions(umbergrove_aax PRIVATE UMBERGROVE_EDITOR=1)
target_link_libraries(umbergrove_aax PRIVATE igraphics_win audiofft)
