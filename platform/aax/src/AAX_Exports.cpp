// The module's ACF entry points. Registration builds a collection on the host's
// objects and asks the plug-in for its description; everything else the host
// reaches through the factory procedures that the description registers.

#include <atomic>
#include <cstdio>
#include <exception>

#include "AAX_VDescription.h"
#include "aax/AAX_CHostServices.h"
#include "aax/AAX_Exports.h"

namespace {
// The number of objects the module has made and not yet destroyed; ACFCanUnloadNow returns this
// count.
std::atomic<int> gLiveObjects{0};
} // namespace

// Each creation has to be matched by exactly one destruction, or the count never returns to zero.
void AAX_ModuleObjectCreated() { ++gLiveObjects; }
void AAX_ModuleObjectDestroyed() { --gLiveObjects; }

// Host services are set first so traces raised while the plug-in describes itself reach the host;
// the plug-in definition is then queried from the host's collection once the description has
// succeeded.
AAX_Result AAXRegisterPlugin(IACFUnknown* pUnkHost, IACFPluginDefinition** ppPluginDefinition) {
  if (!ppPluginDefinition)
    return AAX_ERROR_NULL_ARGUMENT;
  *ppPluginDefinition = nullptr;
  AAX_CHostServices::Set(pUnkHost);

  // A stack object: when registration returns, its wrappers and the host references they hold are
  // released.
  AAX_VCollection collection(pUnkHost);
  AAX_Result result = AAX_SUCCESS;
  try {
    // Null when the host gave no component factory or could not make a collection; the plug-in is
    // then never asked for its description.
    if (!collection.GetIACFCollection())
      result = AAX_ERROR_NULL_OBJECT;
    else
      result = GetEffectDescriptions(&collection);
  } catch (...) {
    // An exception from the plug-in's description becomes this code instead of reaching the host.
    result = AAX_ERROR_UNKNOWN_EXCEPTION;
  }

  if (result == AAX_SUCCESS) {
    void* definition = nullptr;
    if (ACF_FAILED(collection.GetIACFCollection()->QueryInterface(IID_IACFPluginDefinition, &definition)) ||
        !definition)
      result = AAX_ERROR_NULL_OBJECT;
    else
      *ppPluginDefinition = static_cast<IACFPluginDefinition*>(definition);
  }

  // Every result other than success is traced at critical priority with its name; snprintf cuts
  // the message to fit the 160-byte buffer.
  if (result != AAX_SUCCESS) {
    char message[160];
    std::snprintf(
        message, sizeof message, "AAXRegisterPlugin exception caught: %s", AAX_ResultToString(result));
    AAX_CHostServices::Trace(AAX_eTracePriorityHost_Critical, message);
  }
  return result;
}

// The exports never let an exception reach the host.
#define AAX_EXPORT_BODY(body)                                                                                \
  try {                                                                                                      \
    body                                                                                                     \
  } catch (...) {                                                                                            \
    return ACF_E_UNEXPECTED;                                                                                 \
  }

ACF_EXPORT ACFRESULT ACFCALL ACFRegisterPlugin(IACFUnknown* pUnkHost,
                                               IACFPluginDefinition** ppPluginDefinition) {
  AAX_EXPORT_BODY(return AAXRegisterPlugin(pUnkHost, ppPluginDefinition);)
}

ACF_EXPORT ACFRESULT ACFCALL ACFRegisterComponent(IACFUnknown*, acfUInt32, IACFComponentDefinition** ppOut) {
  // No components are registered here: the output is set to null and success is returned.
  AAX_EXPORT_BODY(if (ppOut)* ppOut = nullptr; return AAX_SUCCESS;)
}

ACF_EXPORT ACFRESULT ACFCALL ACFGetClassFactory(IACFUnknown*, const acfCLSID&, const acfIID&, void** ppOut) {
  AAX_EXPORT_BODY(if (ppOut)* ppOut = nullptr; return AAX_ERROR_UNIMPLEMENTED;)
}

// The live-object count is returned as the result: zero equals ACF_OK, and any live objects give a
// positive value.
ACF_EXPORT ACFRESULT ACFCALL ACFCanUnloadNow(IACFUnknown*) { AAX_EXPORT_BODY(return gLiveObjects.load();) }

ACF_EXPORT ACFRESULT ACFCALL ACFStartup(IACFUnknown* pUnkHost) {
  // Startup stores the host's services; shutdown clears them and releases the reference.
  AAX_EXPORT_BODY(AAX_CHostServices::Set(pUnkHost); return ACF_OK;)
}

ACF_EXPORT ACFRESULT ACFCALL ACFShutdown(IACFUnknown*) {
  AAX_EXPORT_BODY(AAX_CHostServices::Set(nullptr); return ACF_OK;)
}

ACF_EXPORT ACFRESULT ACFCALL ACFGetSDKVersion(acfUInt64* oSDKVersion) {
  // The SDK version goes in the high 32 bits and the revision in the low 32; for example version 2
  // and revision 5 give 0x0000000200000005.
  AAX_EXPORT_BODY(if (!oSDKVersion) return ACF_E_POINTER;
                  *oSDKVersion = (acfUInt64(AAX_SDK_VERSION) << 32) + acfUInt64(AAX_SDK_CURRENT_REVISION);
                  return ACF_OK;)
}

// Returns string literals the caller never frees; a code not listed gets the generic text.
const char* AAX_ResultToString(AAX_Result result) {
  switch (result) {
  case AAX_SUCCESS:
    return "AAX_SUCCESS";
  case AAX_ERROR_NULL_OBJECT:
    return "AAX_ERROR_NULL_OBJECT";
  case AAX_ERROR_UNIMPLEMENTED:
    return "AAX_ERROR_UNIMPLEMENTED";
  case AAX_ERROR_NOT_INITIALIZED:
    return "AAX_ERROR_NOT_INITIALIZED";
  case AAX_ERROR_ACF_ERROR:
    return "AAX_ERROR_ACF_ERROR";
  case AAX_ERROR_NO_COMPONENTS:
    return "AAX_ERROR_NO_COMPONENTS";
  case AAX_ERROR_DUPLICATE_EFFECT_ID:
    return "AAX_ERROR_DUPLICATE_EFFECT_ID";
  case AAX_ERROR_DUPLICATE_TYPE_ID:
    return "AAX_ERROR_DUPLICATE_TYPE_ID";
  case AAX_ERROR_EMPTY_EFFECT_NAME:
    return "AAX_ERROR_EMPTY_EFFECT_NAME";
  case AAX_ERROR_PROPERTY_UNDEFINED:
    return "AAX_ERROR_PROPERTY_UNDEFINED";
  case AAX_ERROR_UNKNOWN_EXCEPTION:
    return "AAX_ERROR_UNKNOWN_EXCEPTION";
  case AAX_ERROR_INVALID_ARGUMENT:
    return "AAX_ERROR_INVALID_ARGUMENT";
  case AAX_ERROR_NULL_ARGUMENT:
    return "AAX_ERROR_NULL_ARGUMENT";
  case AAX_ERROR_ARGUMENT_OUT_OF_RANGE:
    return "AAX_ERROR_ARGUMENT_OUT_OF_RANGE";
  default:
    return "AAX error";
  }
}
