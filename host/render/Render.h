#pragma once
// The render tool's work: load the plug-in, turn the command line's preset and
// parameter actions into normalised changes, render audio, describe the result.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "Measure.h"
#include "Options.h"
#include "vst3host/PluginInstance.h"

namespace render {

struct ParamChange {
  Steinberg::Vst::ParamID id;
  double normalized;
};

struct RenderStats {
  uint32_t latencySamples = 0;
  int64_t inputFrames = 0;  // frames the source delivered
  int64_t outputFrames = 0; // frames written
  Levels input{}, output{};
  double addedSubDb = 0.0;
};

// Where render() reports how far it is: frames done of the expected total.
using ProgressFn = std::function<void(int64_t done, int64_t total)>;

// One instance of the bundle's first audio effect class.
class Session {
public:
  explicit Session(const std::string& bundlePath); // throws Error

  vst3host::PluginInstance& plugin() { return *mPlugin; }

  // Throws Error for an unknown preset or parameter name or a malformed value. A
  // parameter named twice keeps only its last place, so later actions win.
  std::vector<ParamChange> resolve(const std::vector<ParamAction>& actions) const;

  // Sets the values on the controller in order, as a host does for edits made before
  // playback (a preset selection recalls its values there).
  void applyToController(const std::vector<ParamChange>& changes);

  // The settings as the plug-in's state before processing starts, as a DAW restores a
  // session: the controller's edits, then the component state that holds them handed to
  // the processor (setState) and the controller (setComponentState). Nothing then
  // changes with the first block, so the render does not depend on the block size.
  void applySettings(const std::vector<ParamChange>& changes); // throws Error

  std::string presetList() const;
  std::string parameterList() const;

  // Renders `source` into `sink` in blocks of `blockSize`, holding only a few blocks in
  // memory. The plug-in runs for the input's length plus its latency, fed silence after
  // the input's end. With delay compensation the first latency samples are dropped, so
  // the output lines up with the input and has its length; without, nothing is dropped.
  RenderStats render(FrameSource& source, AudioWriter& sink, int blockSize, bool delayCompensation,
                     const ProgressFn& progress = {});

private:
  ParamChange resolvePreset(const std::string& text) const;
  ParamChange resolveSet(const ParamAction& action) const;

  std::unique_ptr<vst3host::PluginInstance> mPlugin;
};

// Umbergrove.vst3 beside the running executable.
std::string defaultBundlePath();

// The whole command: returns the exit status; the summary goes to `out`, warnings to
// `err`, failures are thrown as Error or UsageError. With `showProgress` (stderr is a
// terminal) a render that takes more than a moment shows how far it is on `err`.
int run(const Options& options, std::ostream& out, std::ostream& err, bool showProgress = false);

} // namespace render
