#pragma once
// The AAX deliverable's description of the plug-in and its module handle.

#include <windows.h>

#include <cstdint>

#include "IPlugAAX_Describe.h"
#include "IPlugStructs.h"
#include "aax/AAX.h"

class AAX_ICollection;

// The effect, its names, category, codes and one algorithm per channel
// configuration; the result of every step accumulates.
AAX_Result DescribeAaxPlugin(AAX_ICollection* collection);
// The setup record of one channel configuration.
void DescribeAaxAlgorithm(int configIdx, const iplug::IOConfig* config, uint32_t nativeTypeCode,
                          uint32_t audioSuiteTypeCode, AaxSetupInfo& setup);
// The module's instance handle, kept by DllMain: where the editor finds its
// images and font.
HINSTANCE UmbergroveModuleInstance();
