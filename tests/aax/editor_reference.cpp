// Renders the editor offscreen on Linux in the state the Windows AAX host
// opened it in (a new plug-in, every parameter at its default) and compares
// the AAX module's picture, written under Wine, with it.
//   editor_reference <resources folder> <editor-aax.png> <editor-linux.png to write>
// Cairo and GDI+ smooth edges and resample images differently, so single
// pixels along edges and inside text may differ; the layout and the colours
// may not. Prints how close the two are; exits non-zero when they are not.

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "IGraphicsOffscreen.h"
#include "Umbergrove.h"

namespace {
// A pixel differs when a colour channel is further apart than anti-aliasing
// and resampling make it.
constexpr int kChannelTolerance = 48;
constexpr double kMaxDifferingFraction = 0.03;
constexpr double kMaxMeanDifference = 5.0;
} // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: editor_reference <resources> <editor-aax.png> <editor-linux.png>\n");
    return 2;
  }
  using iplug::igraphics::IGraphicsOffscreen;
  Umbergrove plug{iplug::InstanceInfo{}};
  const std::string resources = argv[1];
  plug.mMakeGraphicsFunc = [&plug, &resources]() -> iplug::igraphics::IGraphicsEditor* {
    auto* g = new IGraphicsOffscreen(plug, 400, 450, 60, 1.f);
    g->AddResourcePath(resources);
    return g;
  };
  plug.OpenWindow(nullptr);
  auto* reference = plug.GetUI<IGraphicsOffscreen>();
  if (!reference) {
    std::fprintf(stderr, "editor_reference: the editor did not open\n");
    return 1;
  }
  reference->RedrawIfDirty();
  reference->WritePNG(argv[3]);

  cairo_surface_t* aax = cairo_image_surface_create_from_png(argv[2]);
  if (cairo_surface_status(aax) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "editor_reference: cannot read %s\n", argv[2]);
    return 1;
  }
  cairo_surface_flush(aax);
  int w = 0, h = 0, stride = 0;
  const uint32_t* ref = reference->GetPixels(w, h, stride);
  const int aw = cairo_image_surface_get_width(aax), ah = cairo_image_surface_get_height(aax);
  const int astride = cairo_image_surface_get_stride(aax);
  const auto* data = cairo_image_surface_get_data(aax);
  int status = 0;
  if (aw != w || ah != h) {
    std::fprintf(
        stderr, "editor_reference: the AAX editor is %dx%d pixels, the Linux one %dx%d\n", aw, ah, w, h);
    status = 1;
  } else {
    // Both compared as painted over black: Cairo's premultiplied colour is
    // exactly that, and the AAX picture is opaque.
    long differing = 0, sum = 0;
    int worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t a = *reinterpret_cast<const uint32_t*>(data + y * astride + x * 4);
        const uint32_t l = *reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(ref) +
                                                              y * stride + x * 4);
        int d = 0;
        for (int shift : {0, 8, 16})
          d = std::max(
              d, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((l >> shift) & 0xFF)));
        differing += d > kChannelTolerance;
        sum += d;
        worst = std::max(worst, d);
      }
    const double fraction = static_cast<double>(differing) / (static_cast<double>(w) * h);
    const double mean = static_cast<double>(sum) / (static_cast<double>(w) * h);
    std::printf("editor AAX vs Linux: %dx%d pixels, mean difference %.2f levels, %.3f%% of pixels beyond %d "
                "levels, largest %d\n",
                w,
                h,
                mean,
                100.0 * fraction,
                kChannelTolerance,
                worst);
    if (fraction > kMaxDifferingFraction || mean > kMaxMeanDifference) {
      std::fprintf(stderr, "editor_reference: the AAX editor's picture differs from the Linux one\n");
      status = 1;
    }
  }
  cairo_surface_destroy(aax);
  plug.CloseWindow();
  return status;
}
