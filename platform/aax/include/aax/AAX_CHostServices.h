#pragma once
// The host's assertion and trace service, as the plug-in reaches it. Set by
// the module's registration and start-up calls; without a host service the
// calls do nothing.

#include "AAX.h"

class IACFUnknown;

class AAX_CHostServices {
public:
  // Takes the host's unknown (null clears it).
  static void Set(IACFUnknown* inUnkHost);
  static AAX_Result HandleAssertFailure(const char* inFile, int32_t inLine, const char* inNote,
                                        int32_t inFlags);
  static AAX_Result Trace(int32_t inPriority, const char* inMessage);
};

enum AAX_ETracePriorityHost : int32_t {
  AAX_eTracePriorityHost_None = 0,
  AAX_eTracePriorityHost_Critical = 0x10000000,
  AAX_eTracePriorityHost_High = 0x08000000,
  AAX_eTracePriorityHost_Normal = 0x04000000,
  AAX_eTracePriorityHost_Low = 0x02000000,
  AAX_eTracePriorityHost_Lowest = 0x01000000,
};
