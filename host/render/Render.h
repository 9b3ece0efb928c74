#pragma once
// The render tool's work: load the plug-in, turn the command line's preset and
// parameter actions into normalised changes, render audio, describe the result.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "Options.h"
#include "vst3host/PluginInstance.h"

namespace render {

struct ParamChange {
  Steinberg::Vst::ParamID id;
  double normalized;
};

struct RenderResult {
  Audio output;
  uint32_t latencySamples = 0;
};

// One instance of the bundle's first audio effect class.
class Session {
public:
  explicit Session(const std::string& bundlePath); // throws Error

  vst3host::PluginInstance& plugin() { return *mPlugin; }

  // Throws Error for an unknown preset or parameter name or a malformed value. A
  // parameter named twice keeps only its last place, so later actions win.
  std::vector<ParamChange> resolve(const std::vector<ParamAction>& actions) const;

  // Sets the values on the controller in order, as a host does for edits made before
  // playback, and returns what the processor must receive with the first block: the
  // preset selection first, then the final value of every parameter the actions
  // changed (a processor may recall presets only on the controller's side).
  std::vector<ParamChange> applyToController(const std::vector<ParamChange>& changes);

  std::string presetList() const;
  std::string parameterList() const;

  // Renders `input` in blocks of `blockSize`; `changes` go with the first block at
  // offset 0. With delay compensation the output lines up with the input: the
  // latency is fed as extra silence and the first latency samples are dropped.
  RenderResult render(const Audio& input, const std::vector<ParamChange>& changes, int blockSize,
                      bool delayCompensation);

private:
  ParamChange resolvePreset(const std::string& text) const;
  ParamChange resolveSet(const ParamAction& action) const;

  std::unique_ptr<vst3host::PluginInstance> mPlugin;
};

// Umbergrove.vst3 beside the running executable.
std::string defaultBundlePath();

// The whole command: returns the exit status; messages for the user go to `out`,
// failures are thrown as Error or UsageError.
int run(const Options& options, std::ostream& out);

} // namespace render
