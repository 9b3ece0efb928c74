// umbergrove-artgen <output dir> [font file]
// Draws the editor's nine bitmaps at double resolution into the output
// folder. Text uses the font file when it loads, else a system sans-serif.
// The same inputs give the same bytes on every run.

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string>

#include "Artwork.h"

int main(int argc, char** argv) {
  using namespace umbergrove::art;
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <output dir> [font file]\n", argv[0]);
    return 2;
  }
  const std::string outDir = argv[1];
  const std::string fontFile = argc == 3 ? argv[2] : "";
  bool ok = true;
  {
    Typeface face(fontFile);
    if (!fontFile.empty() && !face.FromFile())
      std::fprintf(stderr, "artgen: cannot load %s; text uses a system sans-serif\n", fontFile.c_str());
    for (int b = 0; b < kNumBitmaps && ok; ++b) {
      if (!DrawBitmap(EBitmap(b), face, outDir)) {
        std::fprintf(
            stderr, "artgen: cannot write %s/%s\n", outDir.c_str(), ScaledFileName(kBitmaps[b]).c_str());
        ok = false;
      }
    }
  }
  // Release Cairo's and Fontconfig's caches, so leak checkers see a clean exit.
  cairo_debug_reset_static_data();
  FcFini();
  return ok ? 0 : 1;
}
