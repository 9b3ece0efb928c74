#pragma once
// Comparing and printing the colours read back from a render.

#include <cstdlib>
#include <string>

#include "IGraphicsStructs.h"

namespace testsupport {
// Every channel within tol levels.
inline bool Near(const iplug::igraphics::IColor& a, const iplug::igraphics::IColor& b, int tol = 2) {
  return std::abs(a.A - b.A) <= tol && std::abs(a.R - b.R) <= tol && std::abs(a.G - b.G) <= tol &&
         std::abs(a.B - b.B) <= tol;
}

// "(A,R,G,B)", for failure messages.
inline std::string Str(const iplug::igraphics::IColor& c) {
  return "(" + std::to_string(c.A) + "," + std::to_string(c.R) + "," + std::to_string(c.G) + "," +
         std::to_string(c.B) + ")";
}
} // namespace testsupport
