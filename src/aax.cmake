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
