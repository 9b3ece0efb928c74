#pragma once
// The VST3 module's entry and exit, which the host calls around its use of the
// plug-in factory. On Linux they are the exported ModuleEntry and ModuleExit;
// hosts may enter more than once, so only the first entry runs InitModule and
// only the last exit runs DeinitModule. The count is module-wide, under a
// module-wide lock.
//
// The plug-in defines the two hooks and GetPluginFactory (exported with
// VST3_MODULE_EXPORT). The entry points are compiled into the module itself:
// exports from a static library would stay hidden.

#if defined(_WIN32)
#define VST3_MODULE_EXPORT extern "C" __declspec(dllexport)
#else
#define VST3_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// False refuses the module: the entry fails.
bool InitModule();
// Its result is ignored.
bool DeinitModule();
