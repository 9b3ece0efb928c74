/*
 * Opening an offscreen surface creates no window: it marks itself open, dirties every control and
 * returns itself as the handle.
 */
#include "IGraphicsOffscreen.h"

namespace iplug {
namespace igraphics {
void* IGraphicsOffscreen::OpenWindow(void* pParent) {
  mOpen = true;
  SetAllControlsDirty();
  return this;
}
} // namespace igraphics
} // namespace iplug
