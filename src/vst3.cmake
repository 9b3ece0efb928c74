# The VST3 deliverable: build/Umbergrove.vst3/Contents/<arch>-linux/Umbergrove.so
# exporting only GetPluginFactory, ModuleEntry and ModuleExit.
set(UMBERGROVE_VST3_BUNDLE ${CMAKE_BINARY_DIR}/Umbergrove.vst3)
set(UMBERGROVE_VST3_ARCH_DIR ${UMBERGROVE_VST3_BUNDLE}/Contents/${CMAKE_SYSTEM_PROCESSOR}-linux)

add_library(umbergrove_vst3 MODULE ${CMAKE_CURRENT_LIST_DIR}/UmbergroveVST3Entry.cpp)
umbergrove_plugin_sources(umbergrove_vst3)
target_compile_definitions(umbergrove_vst3 PRIVATE VST3_API)
target_link_libraries(umbergrove_vst3 PRIVATE iplug_vst3 iplug_vst3_module)
set_target_properties(umbergrove_vst3 PROPERTIES
  PREFIX ""
  OUTPUT_NAME Umbergrove
  LIBRARY_OUTPUT_DIRECTORY ${UMBERGROVE_VST3_ARCH_DIR}
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/vst3.exports)
# Static libraries' symbols stay inside; the version script names the exports.
target_link_options(umbergrove_vst3 PRIVATE
  -Wl,--exclude-libs,ALL
  -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/vst3.exports
  -Wl,--no-undefined)
add_custom_command(TARGET umbergrove_vst3 POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${UMBERGROVE_VST3_BUNDLE}/Contents/Resources)
