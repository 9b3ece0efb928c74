// The host library driving the real plug-in bundle through the VST3 interfaces only.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "vst3host/Module.h"
#include "vst3host/PluginInstance.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace vst3host;

namespace {

constexpr ParamID kBypassParam = 0; // the plug-in's own Bypass switch

// Loads the bundle at the path the macro gives. On failure the loader's message is reported, but
// the result is null rather than aborting, so each caller still checks it with ASSERT_TRUE.
std::shared_ptr<Module> loadBundle() {
  std::string error;
  auto module = Module::load(UMBERGROVE_BUNDLE, error);
  EXPECT_TRUE(module) << error;
  return module;
}

// Creates an instance of the first audio effect class the module lists, passing a host name. On
// failure it reports the error text and yields null.
std::unique_ptr<PluginInstance> makeInstance(const std::shared_ptr<Module>& module) {
  std::string error;
  auto plugin = PluginInstance::create(module, module->firstAudioEffect()->cid, error, "host library test");
  EXPECT_TRUE(plugin) << error;
  return plugin;
}

// Renders an impulse at frame 0 with `changes` in the first block; returns channel 0.
template <class Sample>
std::vector<Sample> renderImpulse(PluginInstance& plugin, int frames, int block,
                                  const std::vector<std::pair<ParamID, double>>& changes) {
  // A single 0.5 impulse at frame 0 on both inputs; every other input sample is zero.
  std::vector<Sample> inL(frames), inR(frames), outL(frames), outR(frames);
  inL[0] = inR[0] = Sample(0.5);
  // Each change is queued at sample offset 0 before the first process call.
  for (const auto& [id, value] : changes)
    plugin.inputChanges().add(id, 0, value);
  // The final block is shorter when frames is not a multiple of block. The pointers advance within
  // the same buffers, so the output is contiguous.
  for (int pos = 0; pos < frames; pos += block) {
    const int n = std::min(block, frames - pos);
    const Sample* in[] = {inL.data() + pos, inR.data() + pos};
    Sample* out[] = {outL.data() + pos, outR.data() + pos};
    EXPECT_EQ(plugin.process(in, out, n), kResultOk);
  }
  return outL;
}

} // namespace

// Skips every test in the fixture when the bundle has not been built, rather than failing.
class HostLibrary : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::filesystem::exists(UMBERGROVE_BUNDLE))
      GTEST_SKIP() << "no plug-in bundle at " << UMBERGROVE_BUNDLE;
  }
};

TEST_F(HostLibrary, ReadsTheFactoryAndItsOneEffectClass) {
  auto module = loadBundle();
  ASSERT_TRUE(module);
  // The shared library is expected at the Linux x86-64 location inside the bundle.
  EXPECT_EQ(module->libraryPath(), std::string(UMBERGROVE_BUNDLE) + "/Contents/x86_64-linux/Umbergrove.so");
  EXPECT_EQ(module->factoryInfo().vendor, "Brackfern");
  ASSERT_EQ(module->classes().size(), 1u);
  const ClassInfo* effect = module->firstAudioEffect();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->name, "Umbergrove");
  EXPECT_EQ(effect->vendor, "Brackfern");
  EXPECT_EQ(effect->version, "1.0.4");
  EXPECT_NE(effect->subCategories.find("Fx"), std::string::npos);
}

TEST_F(HostLibrary, LoadsUnloadsAndLoadsAgain) {
  for (int round = 0; round < 2; ++round) {
    auto module = loadBundle();
    ASSERT_TRUE(module);
    auto plugin = makeInstance(module);
    ASSERT_TRUE(plugin);
    EXPECT_TRUE(plugin->isSingleComponent());
    EXPECT_EQ(plugin->programNames().size(), 11u);
    std::string error;
    ASSERT_TRUE(plugin->startProcessing({44100, 64, 2, 2}, error)) << error;
    // Instance first, then module: the instance keeps the module alive either way.
    module.reset();
    plugin.reset();
  }
}

// Bypass sent only as a parameter change with the block (the controller never sees
// it) reaches the processor: the impulse comes out exactly one latency later.
TEST_F(HostLibrary, ParameterChangesWithTheBlockReachTheProcessor) {
  auto module = loadBundle();
  ASSERT_TRUE(module);
  // Runs once per sample size. 64-bit processing is optional, so a processor that refuses it skips
  // that round, while refusing 32-bit fails the test.
  for (int32 sampleSize : {kSample32, kSample64}) {
    SCOPED_TRACE(sampleSize == kSample32 ? "32-bit" : "64-bit");
    auto plugin = makeInstance(module);
    ASSERT_TRUE(plugin);
    if (plugin->processor()->canProcessSampleSize(sampleSize) != kResultTrue) {
      ASSERT_NE(sampleSize, kSample32);
      continue;
    }
    std::string error;
    ASSERT_TRUE(plugin->startProcessing({44100, 100, 2, 2, sampleSize, kOffline}, error)) << error;
    const uint32 latency = plugin->latencySamples();
    EXPECT_EQ(latency, 8349u);
    // Starting is expected to announce the latency through a restart request that carries the
    // latency flag.
    EXPECT_TRUE(plugin->componentHandler().takeRestartFlags() & kLatencyChanged);
    // The 500 frames past the latency show that nothing follows the delayed impulse.
    const int frames = static_cast<int>(latency) + 500;
    std::vector<double> out;
    if (sampleSize == kSample32) {
      for (float x : renderImpulse<float>(*plugin, frames, 100, {{kBypassParam, 1.0}}))
        out.push_back(x);
    } else {
      out = renderImpulse<double>(*plugin, frames, 100, {{kBypassParam, 1.0}});
    }
    // With bypass on, the output must be the input delayed by exactly `latency` frames: 0.5 at
    // that frame and exact zeros everywhere else.
    for (int i = 0; i < frames; ++i)
      ASSERT_EQ(out[static_cast<size_t>(i)], i == static_cast<int>(latency) ? 0.5 : 0.0) << i;
    // Although the change went only with the block, the controller is expected to report bypass as
    // 1.0 afterwards.
    EXPECT_EQ(plugin->controller()->getParamNormalized(kBypassParam), 1.0);
  }
}

TEST_F(HostLibrary, StateSavedFromOneInstanceRestoresAnother) {
  auto module = loadBundle();
  ASSERT_TRUE(module);
  auto first = makeInstance(module);
  auto second = makeInstance(module);
  ASSERT_TRUE(first && second);
  const auto params = first->parameters();
  ASSERT_GE(params.size(), 11u);
  // Changes parameters 1, 2 and 10 to 0.25 and parameter 7 to 1.0, on the first instance's
  // controller only.
  for (ParamID id : {1u, 2u, 7u, 10u})
    first->controller()->setParamNormalized(id, id == 7 ? 1.0 : 0.25);
  auto state = first->saveState();
  ASSERT_TRUE(state);
  // The saved state is expected to hold at least 11 × 8 = 88 bytes.
  EXPECT_GE(state->bytes().size(), 11 * sizeof(double));
  ASSERT_TRUE(second->restoreState(state->bytes()));
  for (const auto& p : params) {
    if (!p.isProgramChange()) {
      EXPECT_NEAR(second->normalizedValue(p.id), first->normalizedValue(p.id), 1e-12) << p.title;
    }
  }
  // Parameter 7 at its restored value is expected to display as a named choice, not a number.
  EXPECT_EQ(second->valueText(7, second->normalizedValue(7)), "SubSolo");
}
