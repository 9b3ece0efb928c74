#pragma once
// Shared set-up of the VST3 tests: the bundle loaded once per process through
// the offline host's loader, and small helpers around a plug-in instance.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vst3host/Module.h"
#include "vst3host/PluginInstance.h"
#include "vst3host/Strings.h"

namespace vst3test {

inline std::shared_ptr<vst3host::Module> bundle() {
  static std::shared_ptr<vst3host::Module> module = [] {
    std::string error;
    auto m = vst3host::Module::load(UMBERGROVE_VST3_BUNDLE, error);
    if (!m)
      ADD_FAILURE() << "cannot load " << UMBERGROVE_VST3_BUNDLE << ": " << error;
    return m;
  }();
  return module;
}

inline std::unique_ptr<vst3host::PluginInstance> makeInstance() {
  auto module = bundle();
  if (!module || !module->firstAudioEffect())
    return nullptr;
  std::string error;
  auto instance = vst3host::PluginInstance::create(module, module->firstAudioEffect()->cid, error);
  if (!instance)
    ADD_FAILURE() << "cannot create the plug-in: " << error;
  return instance;
}

// Processing at `rate` with `channels` in and out.
inline vst3host::ProcessConfig processConfig(double rate, int channels, Steinberg::int32 sampleSize,
                                             Steinberg::int32 maxBlock) {
  vst3host::ProcessConfig config;
  config.sampleRate = rate;
  config.maxBlockSize = maxBlock;
  config.inputChannels = channels;
  config.outputChannels = channels;
  config.sampleSize = sampleSize;
  return config;
}

} // namespace vst3test
