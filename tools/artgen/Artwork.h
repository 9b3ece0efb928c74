#pragma once
// The editor's nine bitmaps, drawn from the table in EditorArt.h.

#include <string>

#include "ArtCanvas.h"
#include "ArtStyle.h"

namespace umbergrove::art {

// Draws one bitmap of the table into outDir; false when it cannot be written.
bool DrawBitmap(EBitmap which, const Typeface& face, const std::string& outDir);

} // namespace umbergrove::art
