// The AAX deliverable's own pieces: the plug-in's description for an AAX host
// and the Windows module entry.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "IGraphicsWin.h"
#include "IPlugAAX.h"
#include "Umbergrove.h"
#include "UmbergroveAAX.h"
#include "aax/AAX_CHostServices.h"
#include "aax/AAX_IDescription.h"

namespace {
// The same name twice, one per line: the long and the short name variant.
constexpr const char* kAaxNames = "Umbergrove\nUmbergrove";
// The category value the descriptor receives through AddCategory in DescribeAaxPlugin.
constexpr uint32_t kAaxCategory = AAX_ePlugInCategory_Harmonic;
constexpr const char* kAaxEffectID = "com.Brackfern.aax.Umbergrove";
constexpr const char* kAaxManufacturerName = "Bkfn";
// Indexed by channel configuration: entry 0 goes with the first configuration parsed in
// DescribeAaxPlugin (one in, one out), entry 1 with the second (two in, two out).
constexpr AAX_CTypeID kNativeTypeCodes[] = {AAX_FourCC("IEF1"), AAX_FourCC("IEF2")};
constexpr AAX_CTypeID kAudioSuiteTypeCodes[] = {AAX_FourCC("IEA1"), AAX_FourCC("IEA2")};
constexpr int32_t kAssertOption = 1;

// Null until DllMain runs; MakeGraphics and UmbergroveModuleInstance read it.
HINSTANCE gHInstance = nullptr;

// Hands the caller's line number to the host's assertion handler under a fixed expression text;
// the caller goes on after it returns.
void ReportDescribeFailure(int line) {
  AAX_CHostServices::HandleAssertFailure("IPlugAAX_Describe", line, "err == AAX_SUCCESS", kAssertOption);
}
} // namespace

HINSTANCE UmbergroveModuleInstance() { return gHInstance; }

namespace iplug {
namespace igraphics {
IGraphics* MakeGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale) {
  auto* graphics = new IGraphicsWin(dlg, w, h, fps, scale);
  // The images and the font are resources of this module.
  graphics->SetWinModuleHandle(gHInstance);
  return graphics;
}
} // namespace igraphics
} // namespace iplug

namespace iplug {
unsigned long long GetAPIBusTypeForChannelIOConfig(int configIdx, ERoute dir, int busIdx,
                                                   const IOConfig* config,
                                                   WDL_TypedBuf<unsigned long long>* apiBusTypes) {
  // A null config counts as zero channels and maps to AAX_eStemFormat_None, as does any count
  // without a case, such as 9 or 11; two channels map to AAX_eStemFormat_Stereo.
  switch (config ? config->NChansOnBusSAFE(dir, busIdx) : 0) {
  case 1:
    return static_cast<uint32_t>(AAX_eStemFormat_Mono);
  case 2:
    return static_cast<uint32_t>(AAX_eStemFormat_Stereo);
  case 3:
    return static_cast<uint32_t>(AAX_eStemFormat_LCR);
  case 4:
    return static_cast<uint32_t>(AAX_eStemFormat_Quad);
  case 5:
    return static_cast<uint32_t>(AAX_eStemFormat_5_0);
  case 6:
    return static_cast<uint32_t>(AAX_eStemFormat_5_1);
  case 7:
    return static_cast<uint32_t>(AAX_eStemFormat_7_0_DTS);
  case 8:
    return static_cast<uint32_t>(AAX_eStemFormat_7_1_DTS);
  case 10:
    return static_cast<uint32_t>(AAX_eStemFormat_7_1_2);
  case 12:
    return static_cast<uint32_t>(AAX_eStemFormat_7_1_4);
  default:
    return static_cast<uint32_t>(AAX_eStemFormat_None);
  }
}
} // namespace iplug

void DescribeAaxAlgorithm(int configIdx, const iplug::IOConfig* config, uint32_t nativeTypeCode,
                          uint32_t audioSuiteTypeCode, AaxSetupInfo& setup) {
  using iplug::kInput;
  using iplug::kOutput;
  // Bus 0 of each direction sets the main stems; the loop below covers the later output buses.
  setup.mInputStemFormat =
      static_cast<int32_t>(iplug::GetAPIBusTypeForChannelIOConfig(configIdx, kInput, 0, config, nullptr));
  setup.mOutputStemFormat =
      static_cast<int32_t>(iplug::GetAPIBusTypeForChannelIOConfig(configIdx, kOutput, 0, config, nullptr));

  // One auxiliary stem per output bus after the first.
  static char sAuxNames[iplug::kMaxAuxOutputStems][16];
  // A configuration with a single output bus gives 0 here and no loop pass; beyond
  // kMaxAuxOutputStems extra buses the loop stops at that bound.
  setup.mNumAuxOutputStems = config->NBuses(kOutput) - 1;
  for (int i = 0; i < setup.mNumAuxOutputStems && i < iplug::kMaxAuxOutputStems; ++i) {
    // Static buffers keep each name alive after this call returns; index i describes output bus i
    // + 1, so the first extra bus is named "Output 2".
    std::snprintf(sAuxNames[i], sizeof sAuxNames[i], "Output %i", i + 2);
    setup.mAuxOutputStemNames[i] = sAuxNames[i];
    setup.mAuxOutputStemFormats[i] = static_cast<int32_t>(
        iplug::GetAPIBusTypeForChannelIOConfig(configIdx, kOutput, i + 1, config, nullptr));
  }

  // Each algorithm shares these codes and differs only in the native and AudioSuite type codes
  // passed in.
  setup.mManufacturerID = kPlugMakerCode;
  setup.mProductID = kPlugCode;
  setup.mPluginID = nativeTypeCode;
  setup.mAudioSuiteID = audioSuiteTypeCode;
  setup.mCanBypass = true;
  setup.mNeedsInputMIDI = false;
  setup.mInputMIDINodeName = "Umbergrove Midi";
  setup.mInputMIDIChannelMask = 1;
  setup.mNeedsOutputMIDI = false;
  setup.mOutputMIDINodeName = "Umbergrove Midi";
  setup.mOutputMIDIChannelMask = 1;
  setup.mNeedsTransport = true;
  setup.mLatency = 0;
}

AAX_Result DescribeAaxPlugin(AAX_ICollection* collection) {
  AAX_IEffectDescriptor* descriptor = collection->NewDescriptor();
  if (!descriptor)
    return AAX_ERROR_NULL_OBJECT;
  AAX_Result err = AAX_SUCCESS;

  // Names, one per line, until the end or an empty line.
  for (const char* line = kAaxNames; *line && *line != '\n';) {
    // Walks kAaxNames line by line: the first name ends at the newline, the second at the
    // terminator, where line lands on the null and the loop ends; each name goes to the descriptor
    // and to the package.
    const char* end = std::strchr(line, '\n');
    const size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
    const std::string name(line, length);
    // err |= keeps the bits of any failing step, so err is nonzero from the first failure on.
    err |= descriptor->AddName(name.c_str());
    collection->AddPackageName(name.c_str());
    line = end ? end + 1 : line + length;
  }
  err |= descriptor->AddCategory(kAaxCategory);

  std::vector<iplug::IOConfig> configs;
  int nIn = 0, nOut = 0, nInBuses = 0, nOutBuses = 0;
  // Two configurations, mono to mono and stereo to stereo; the i < 2 bound keeps the index inside
  // the two type-code arrays whatever the count.
  const int nConfigs =
      iplug::IPlugProcessor::ParseChannelIOStr("1-1 2-2", configs, nIn, nOut, nInBuses, nOutBuses);
  for (int i = 0; i < nConfigs && i < 2; ++i) {
    AaxSetupInfo setup;
    DescribeAaxAlgorithm(i, &configs[i], kNativeTypeCodes[i], kAudioSuiteTypeCodes[i], setup);
    err |= iplug::AAX_CIPlugParameters::StaticDescribe(descriptor, setup);
    // Once err holds a failure it stays nonzero, so each later pass reports again.
    if (err != AAX_SUCCESS)
      ReportDescribeFailure(__LINE__);
  }

  err |= descriptor->AddProcPtr(reinterpret_cast<void*>(&iplug::AAX_CIPlugParameters::Create),
                                kAAX_ProcPtrID_Create_EffectParameters);
  err |= descriptor->AddProcPtr(reinterpret_cast<void*>(&iplug::AAX_CEffectGUI_IPLUG::Create),
                                kAAX_ProcPtrID_Create_EffectGUI);

  // The effect is registered only if every earlier step succeeded; the manufacturer name and
  // package version below are set either way.
  if (err == AAX_SUCCESS)
    err = collection->AddEffect(kAaxEffectID, descriptor);
  if (err != AAX_SUCCESS)
    ReportDescribeFailure(__LINE__);

  collection->SetManufacturerName(kAaxManufacturerName);
  collection->SetPackageVersion(kPlugVersionHex);
  return err;
}

AAX_Result GetEffectDescriptions(AAX_ICollection* collection) { return DescribeAaxPlugin(collection); }

// Stores the handle for every reason code the loader passes; each call passes this module's
// handle, so the value stays the same after the first.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
  gHInstance = instance;
  return TRUE;
}
