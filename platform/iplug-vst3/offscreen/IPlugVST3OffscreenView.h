#pragma once
// An extension of the editor view for hosts that want a picture of the editor
// rather than a window (an offline renderer): the view opens under the
// platform type kPlatformTypeOffscreen with no parent, draws into an image,
// and answers IOffscreenView. Its run-loop timers are the host's to fire, as
// with a window.

#include "vst3/funknown.h"

namespace iplug {
inline constexpr Steinberg::FIDString kPlatformTypeOffscreen = "iplug.OffscreenImage";

class IOffscreenView : public Steinberg::FUnknown {
public:
  // Sets the draw scale as the corner resizer does (clamped to the editor's
  // limits); kResultFalse while the view is not attached.
  virtual Steinberg::tresult setDrawScale(float scale) = 0;
  // Draws what is dirty and writes the editor's picture to a PNG file.
  virtual Steinberg::tresult writePNG(const char* path) = 0;

  static constexpr Steinberg::TUID iid = VST3_IID(0x6A1D5C2E, 0x93B04F7A, 0xB1E84D26, 0x5C0F7E31);
};
} // namespace iplug
