// The editor's graphics factory as the framework uses it: a new graphics
// object at every opening with the settings it needs before anything loads,
// the scale of the last close applied afterwards, and resources found in the
// shared folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "IGraphics.h"
#include "Umbergrove.h"

namespace {
using iplug::igraphics::IGraphics;

// Settings read from a graphics object the moment the factory returns it, before the plug-in
// applies anything of its own; later changes to the object never reach this copy.
struct Made {
  IGraphics* graphics;
  int w, h, fps;
  float scale;
  std::string bundleID, subPath;
};

// The plug-in with its own factory wrapped, to see each object as it is made.
struct Recorded {
  Umbergrove plug{iplug::InstanceInfo{}};
  std::vector<Made> made;
  Recorded() {
    auto factory = plug.mMakeGraphicsFunc;
    // The wrapper captures this, so a Recorded must stay where it was built; it keeps the
    // plug-in's own factory by value, calls it, records the new object and hands it back, so made
    // grows by one per creation.
    plug.mMakeGraphicsFunc = [this, factory] {
      auto* g = factory()->GetGraphics();
      made.push_back({g,
                      g->Width(),
                      g->Height(),
                      g->FPS(),
                      g->GetDrawScale(),
                      g->GetBundleID(),
                      g->GetSharedResourcesSubPath()});
      return g;
    };
  }
};

TEST(GraphicsFactory, EveryOpeningMakesAFreshObjectWithTheSameSettings) {
  Recorded r;
  ASSERT_TRUE(r.plug.mMakeGraphicsFunc);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(r.plug.OpenWindow(nullptr), nullptr);
    // One factory call per opening: after the first pass made holds one entry, after the third
    // three.
    ASSERT_EQ(r.made.size(), static_cast<size_t>(i + 1));
    const Made& m = r.made.back();
    EXPECT_EQ(r.plug.GetUI(), m.graphics);
    EXPECT_EQ(m.w, 400);
    EXPECT_EQ(m.h, 450);
    EXPECT_EQ(m.fps, 60);
    EXPECT_EQ(m.scale, 1.f);
    EXPECT_EQ(m.bundleID, "com.Brackfern.vst3.Umbergrove");
    EXPECT_EQ(m.subPath, "Umbergrove");
    r.plug.CloseWindow();
    EXPECT_EQ(r.plug.GetUI(), nullptr);
  }
}

TEST(GraphicsFactory, AScaleLeftAtCloseIsAppliedAfterTheNextCreation) {
  Recorded r;
  ASSERT_NE(r.plug.OpenWindow(nullptr), nullptr);
  // Scale 1.5 is left on the object being closed; the next object is still made at scale 1 and
  // gets 1.5 only after creation, so its size in its own units stays 400 by 450 while PixelWidth
  // is 400 × 1.5 = 600.
  r.plug.GetUI()->Resize(400, 450, 1.5f);
  r.plug.CloseWindow();
  ASSERT_NE(r.plug.OpenWindow(nullptr), nullptr);
  ASSERT_EQ(r.made.size(), 2u);
  EXPECT_EQ(r.made[1].scale, 1.f);
  EXPECT_EQ(r.plug.GetUI()->GetDrawScale(), 1.5f);
  EXPECT_EQ(r.plug.GetUI()->Width(), 400);
  EXPECT_EQ(r.plug.GetUI()->Height(), 450);
  EXPECT_EQ(r.plug.GetUI()->PixelWidth(), 600);
  r.plug.CloseWindow();
}

TEST(GraphicsFactory, AFileMissingFromTheBundleIsFoundInTheSharedFolder) {
  // Named by process ID so that test processes running at once use different folders.
  const std::filesystem::path shared =
      std::filesystem::path(testing::TempDir()) / ("xdg-" + std::to_string(getpid()));
  std::filesystem::create_directories(shared / "Umbergrove");
  std::ofstream(shared / "Umbergrove" / "OnlyShared.txt") << "x";
  // The previous value, or its absence, is remembered so the end of the test can restore or unset
  // it.
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", shared.c_str(), 1);

  Umbergrove plug{iplug::InstanceInfo{}};
  ASSERT_NE(plug.OpenWindow(nullptr), nullptr);
  std::string path;
  // The file exists only under the shared folder's Umbergrove subfolder, the object's shared
  // resources sub-path, yet it is found there by name and the full path is returned.
  EXPECT_TRUE(plug.GetUI()->LocateResource("OnlyShared.txt", path));
  EXPECT_EQ(path, (shared / "Umbergrove" / "OnlyShared.txt").string());
  EXPECT_FALSE(plug.GetUI()->LocateResource("Nowhere.png", path));
  plug.CloseWindow();

  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  std::filesystem::remove_all(shared);
}
} // namespace
