#include "IPlugVST3Module.h"

#include "wdlmutex.h"

#if !defined(__linux__)
#error "VST3 module entry: no entry points for this platform"
#endif

namespace {
WDL_Mutex& ModuleMutex() {
  static WDL_Mutex sMutex;
  return sMutex;
}
int gModuleRefs = 0;
} // namespace

VST3_MODULE_EXPORT bool ModuleEntry(void*) {
  WDL_MutexLock lock(&ModuleMutex());
  if (++gModuleRefs == 1 && !InitModule()) {
    gModuleRefs = 0;
    return false;
  }
  return true;
}

VST3_MODULE_EXPORT bool ModuleExit() {
  WDL_MutexLock lock(&ModuleMutex());
  // An exit without an entry is a host's fault: nothing to undo.
  if (gModuleRefs == 0)
    return false;
  if (--gModuleRefs == 0)
    DeinitModule();
  return true;
}
