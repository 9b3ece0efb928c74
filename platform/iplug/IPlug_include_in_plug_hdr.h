#pragma once
// Include first in a plug-in's header: chooses the framework base for the
// format being built.

#if defined(VST3_API)
#include "IPlugVST3.h"
namespace iplug {
using Plugin = IPlugVST3;
}
#elif defined(AAX_API)
#include "IPlugAAX.h"
namespace iplug {
using Plugin = IPlugAAX;
}
#else
#include "IPlugDirect.h"
namespace iplug {
using Plugin = IPlugDirect;
}
#endif

namespace iplug {
// Makes one plug-in object. The plug-in defines it beside its class; every
// format's module creates its instances through it, so constructions can be
// serialised in one place. Throws what the construction throws.
Plugin* MakePlug(const InstanceInfo& info);
} // namespace iplug
