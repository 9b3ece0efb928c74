# The VST3 deliverable: build/Umbergrove.vst3 with the module in the platform's
# folder, exporting only the factory and the module entry and exit.
add_library(umbergrove_vst3 MODULE ${CMAKE_CURRENT_LIST_DIR}/UmbergroveVST3Entry.cpp)
umbergrove_plugin_sources(umbergrove_vst3)
target_compile_definitions(umbergrove_vst3 PRIVATE VST3_API)
target_link_libraries(umbergrove_vst3 PRIVATE iplug_vst3 iplug_vst3_module)
umbergrove_package_module(umbergrove_vst3
  FORMAT VST3
  BUNDLE ${CMAKE_BINARY_DIR}/Umbergrove.vst3
  EXPORTS GetPluginFactory ModuleEntry ModuleExit)
# The editor's bitmaps, font and licence.
umbergrove_bundle_resources(umbergrove_vst3 ${CMAKE_BINARY_DIR}/Umbergrove.vst3/Contents/Resources)
# Cairo keeps the editor's font faces in process-wide caches with a release
# callback in this module: a host's dlclose must not unmap it under them.
target_link_options(umbergrove_vst3 PRIVATE -Wl,-z,nodelete)
