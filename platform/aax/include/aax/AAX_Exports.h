#pragma once
// The seven ACF entry points of an AAX module, and the registration behind
// ACFRegisterPlugin.

#include "AAX.h"
#include "ACFBase.h"

#if defined(_WIN32)
#define ACF_EXPORT extern "C" __declspec(dllexport)
#else
#define ACF_EXPORT extern "C" __attribute__((visibility("default")))
#endif

ACF_EXPORT ACFRESULT ACFCALL ACFRegisterPlugin(IACFUnknown* pUnkHost,
                                               IACFPluginDefinition** ppPluginDefinition);
ACF_EXPORT ACFRESULT ACFCALL ACFRegisterComponent(IACFUnknown* pUnkHost, acfUInt32 index,
                                                  IACFComponentDefinition** ppComponentDefinition);
ACF_EXPORT ACFRESULT ACFCALL ACFGetClassFactory(IACFUnknown* pUnkHost, const acfCLSID& clsid,
                                                const acfIID& iid, void** ppOut);
ACF_EXPORT ACFRESULT ACFCALL ACFCanUnloadNow(IACFUnknown* pUnkHost);
ACF_EXPORT ACFRESULT ACFCALL ACFStartup(IACFUnknown* pUnkHost);
ACF_EXPORT ACFRESULT ACFCALL ACFShutdown(IACFUnknown* pUnkHost);
ACF_EXPORT ACFRESULT ACFCALL ACFGetSDKVersion(acfUInt64* oSDKVersion);

// Builds a collection on the host's objects, asks GetEffectDescriptions for the
// description and hands the host its plug-in definition. A failure is traced
// to the host and returned.
AAX_Result AAXRegisterPlugin(IACFUnknown* pUnkHost, IACFPluginDefinition** ppPluginDefinition);

// Objects the module has handed out and not yet had back: while any live,
// ACFCanUnloadNow says no.
void AAX_ModuleObjectCreated();
void AAX_ModuleObjectDestroyed();
