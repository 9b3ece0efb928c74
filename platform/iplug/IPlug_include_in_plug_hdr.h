#pragma once
// Include first in a plug-in's header: chooses the framework base for the
// format being built.

#if defined(VST3_API)
#include "IPlugVST3.h"
namespace iplug {
using Plugin = IPlugVST3;
}
#else
#include "IPlugDirect.h"
namespace iplug {
using Plugin = IPlugDirect;
}
#endif
