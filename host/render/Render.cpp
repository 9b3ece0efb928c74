/*
 * Drives one render from parsed options. run handles the help and list modes, then prepares the
 * input (a file reader or the in-memory demo signal), the output path and its format. A Session
 * loads the bundle's first audio effect and resolves the preset and parameter actions into
 * normalised changes. It applies them through a state save and restore, then streams blocks
 * through the plug-in into the writer. The render loop keeps a delayed copy of the input in a
 * ring, so the sub-band meter compares the output with the dry signal at the same moment, and it
 * drops the leading latency frames when compensation is on. A summary goes to out and warnings go
 * to err after the writer commits.
 */
#include "Render.h"

#include "EditorPicture.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits.h>
#include <unistd.h>

#include "DemoSignal.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace render {

namespace {

// Each char is passed as unsigned char because std::tolower on a negative char value is undefined.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool equalsIgnoreCase(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

// Only spaces and tabs count as blanks; an empty or all-blank string gives an empty string.
std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos)
    return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Digits only, so signs and decimal points are refused; under 10 digits keeps strtol and the later
// casts exact, e.g. "999999999" passes and "1000000000" does not.
bool isWholeNumber(const std::string& s) {
  return !s.empty() && s.size() < 10 &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A number, optionally followed by the parameter's unit ("80", "80 Hz", "-1.5dB").
std::optional<double> parseNumber(const std::string& text, const std::string& units) {
  // strtod sets errno only on failure, so it is cleared first; otherwise a stale ERANGE would
  // refuse a good value.
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Malformed means no digits consumed, a range error, or a non-finite result such as the "inf"
  // text strtod accepts.
  if (end == text.c_str() || errno == ERANGE || !std::isfinite(value))
    return std::nullopt;
  // The trimmed remainder must be empty or equal the unit ignoring case: with units "dB", "-1.5dB"
  // and "-1.5 DB" give -1.5 and "-1.5 Hz" gives none; a parameter without units takes no suffix.
  const std::string rest = trim(end);
  if (!rest.empty() && (units.empty() || !equalsIgnoreCase(rest, units)))
    return std::nullopt;
  return value;
}

std::string withUnits(const std::string& text, const std::string& units) {
  // The unit is added only when the text doesn't already end with it, ignoring case: ("80", "Hz")
  // gives "80 Hz", while ("80 Hz", "hz") stays as it is.
  if (units.empty() || text.empty() ||
      (text.size() >= units.size() && equalsIgnoreCase(text.substr(text.size() - units.size()), units)))
    return text;
  return text + " " + units;
}

std::string formatMs(double ms) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f", ms);
  return text;
}

std::string formatDb(double db) {
  // Any non-finite level, NaN included, prints as -inf.
  if (!std::isfinite(db))
    return "-inf";
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f", db);
  return text;
}

} // namespace

// Each failure (module load, no audio effect class, instance creation) becomes an Error carrying
// the loader's message.
Session::Session(const std::string& bundlePath) {
  std::string error;
  auto module = vst3host::Module::load(bundlePath, error);
  if (!module)
    throw Error(error);
  const vst3host::ClassInfo* effect = module->firstAudioEffect();
  if (!effect)
    throw Error("plug-in bundle '" + bundlePath + "' holds no audio effect");
  mPlugin = vst3host::PluginInstance::create(module, effect->cid, error, "umbergrove-render");
  if (!mPlugin)
    throw Error("plug-in bundle '" + bundlePath + "': " + error);
}

// A preset is the program-change parameter set to the preset's index over its step count.
ParamChange Session::resolvePreset(const std::string& text) const {
  const auto program = mPlugin->programChangeParameter();
  const std::vector<std::string> names = mPlugin->programNames();
  if (!program || names.empty())
    throw Error("the plug-in has no presets");

  std::optional<size_t> index;
  // A whole number is always taken as an index, even when a preset's name is made of digits; names
  // are then matched exactly first, case-insensitively second.
  if (isWholeNumber(text)) {
    const long n = std::strtol(text.c_str(), nullptr, 10);
    if (n >= static_cast<long>(names.size()))
      throw Error("unknown preset index " + text + " (0.." + std::to_string(names.size() - 1) + ")");
    index = static_cast<size_t>(n);
  }
  for (size_t i = 0; !index && i < names.size(); ++i)
    if (names[i] == text)
      index = i;
  for (size_t i = 0; !index && i < names.size(); ++i)
    if (equalsIgnoreCase(names[i], text))
      index = i;
  if (!index)
    throw Error("unknown preset '" + text + "' (see --list-presets)");

  // The step count falls back to names - 1 when the parameter reports none: with 8 presets and 7
  // steps, index 3 gives 3/7, about 0.4286; a single preset gives 0.
  const double steps = program->stepCount > 0 ? program->stepCount : static_cast<double>(names.size() - 1);
  return {program->id, steps > 0 ? static_cast<double>(*index) / steps : 0.0};
}

ParamChange Session::resolveSet(const ParamAction& action) const {
  // The plug-in's own parameter wins over a host-facing one of the same name
  // (e.g. its "Bypass" switch over the framework's host bypass).
  const auto params = mPlugin->parameters();
  std::optional<vst3host::Parameter> found;
  auto rank = [](const vst3host::Parameter& p) { return p.isBypass() || p.isProgramChange() ? 1 : 0; };
  // Exact title matches are searched first, and case-insensitive ones only when none match; within
  // a pass a lower rank replaces a higher one, and among equal ranks the first parameter found
  // stays.
  for (bool exact : {true, false}) {
    for (const auto& p : params)
      if ((exact ? p.title == action.name : equalsIgnoreCase(p.title, action.name)) &&
          (!found || rank(p) < rank(*found)))
        found = p;
    if (found)
      break;
  }
  if (!found)
    throw Error("unknown parameter '" + action.name + "' (see --list-params)");
  const vst3host::Parameter& p = *found;
  IEditController* controller = mPlugin->controller();

  if (p.stepCount > 0) {
    // A switch or list: its item texts, or the item's index.
    std::vector<std::string> items;
    // Item texts are read at k/stepCount, capped at 1001 items so a huge step count does not cost
    // thousands of text calls.
    for (int32 k = 0; k <= p.stepCount && k <= 1000; ++k)
      items.push_back(mPlugin->valueText(p.id, static_cast<double>(k) / p.stepCount));
    // Index k maps to k/stepCount, e.g. item 2 of a 4-step list gives 0.5.
    for (bool exact : {true, false})
      for (size_t k = 0; k < items.size(); ++k)
        if (exact ? items[k] == action.value : equalsIgnoreCase(items[k], action.value))
          return {p.id, static_cast<double>(k) / p.stepCount};
    // A typed index is accepted up to stepCount, even beyond the 1001 items listed.
    if (isWholeNumber(action.value)) {
      const long k = std::strtol(action.value.c_str(), nullptr, 10);
      if (k <= p.stepCount)
        return {p.id, static_cast<double>(k) / p.stepCount};
    }
    std::string expected;
    // The message shows at most the first 12 items.
    for (size_t k = 0; k < items.size() && k < 12; ++k)
      expected += (k ? ", " : "") + items[k];
    throw Error("malformed value '" + action.value + "' for '" + p.title + "' (expected " + expected +
                " or 0.." + std::to_string(p.stepCount) + ")");
  }

  const auto plain = parseNumber(action.value, p.units);
  if (!plain)
    throw Error("malformed value '" + action.value + "' for '" + p.title + "' (expected a number" +
                (p.units.empty() ? "" : " in " + p.units) + ")");
  // The plain range comes from the controller's mapping of 0 and 1; lo can exceed hi for an
  // inverted parameter, hence min and max.
  const double lo = controller->normalizedParamToPlain(p.id, 0.0);
  const double hi = controller->normalizedParamToPlain(p.id, 1.0);
  // The tolerance grows with the range width: for 20..20000 it is about 2e-5, so an endpoint typed
  // with rounding still passes.
  const double slack = 1e-9 * (std::fabs(hi - lo) + 1.0);
  if (*plain < std::min(lo, hi) - slack || *plain > std::max(lo, hi) + slack)
    throw Error("value " + action.value + " for '" + p.title + "' is outside " +
                withUnits(mPlugin->valueText(p.id, 0.0), p.units) + " .. " +
                withUnits(mPlugin->valueText(p.id, 1.0), p.units));
  // The clamp keeps the result in 0..1 when the mapping lands a hair outside after the slack.
  return {p.id, std::clamp(controller->plainParamToNormalized(p.id, *plain), 0.0, 1.0)};
}

std::vector<ParamChange> Session::resolve(const std::vector<ParamAction>& actions) const {
  std::vector<ParamChange> changes;
  for (const auto& action : actions) {
    const ParamChange change =
        action.kind == ParamAction::Kind::Preset ? resolvePreset(action.name) : resolveSet(action);
    // An earlier change to the same id is dropped before appending, so "Gain=1, Mix=5, Gain=2"
    // gives [Mix 5, Gain 2]. The order of distinct ids is kept, which matters because a preset
    // applied later can recall values set before it.
    changes.erase(std::remove_if(changes.begin(),
                                 changes.end(),
                                 [&](const ParamChange& c) { return c.id == change.id; }),
                  changes.end());
    changes.push_back(change);
  }
  return changes;
}

void Session::applyToController(const std::vector<ParamChange>& changes) {
  IEditController* controller = mPlugin->controller();
  for (const auto& change : changes)
    controller->setParamNormalized(change.id, change.normalized);
}

void Session::applySettings(const std::vector<ParamChange>& changes) {
  applyToController(changes);
  // With no changes the plug-in keeps its initial state and the save and restore round trip is
  // skipped.
  if (changes.empty())
    return;
  // A single-component plug-in's state holds what its controller was told; the
  // restore reaches the engine the way a saved session does.
  const auto state = mPlugin->saveState();
  if (!state)
    throw Error("the plug-in cannot save its state");
  // Restoring the saved bytes hands them to the processor and controller, as the Render.h comment
  // on applySettings describes.
  if (!mPlugin->restoreState(state->bytes()))
    throw Error("the plug-in refuses its own state");
}

std::string Session::presetList() const {
  std::string text;
  const auto names = mPlugin->programNames();
  for (size_t i = 0; i < names.size(); ++i)
    text += std::to_string(i) + (i < 10 ? "   " : "  ") + names[i] + "\n";
  return text;
}

std::string Session::parameterList() const {
  struct Row {
    std::string name, units, current, deflt, range;
  };
  // The header row is measured for the column widths like the data rows.
  std::vector<Row> rows{{"name", "unit", "current", "default", "range / items"}};
  for (const auto& p : mPlugin->parameters()) {
    if (p.flags & ParameterInfo::kIsHidden)
      continue;
    Row row{p.title,
            p.units,
            withUnits(mPlugin->valueText(p.id, mPlugin->normalizedValue(p.id)), p.units),
            withUnits(mPlugin->valueText(p.id, p.defaultNormalized), p.units),
            {}};
    // Lists of at most 100 steps show every item joined by " | "; larger step counts and
    // continuous parameters show the texts at both ends.
    if (p.stepCount > 0 && p.stepCount <= 100) {
      for (int32 k = 0; k <= p.stepCount; ++k)
        row.range += (k ? " | " : "") + mPlugin->valueText(p.id, static_cast<double>(k) / p.stepCount);
    } else {
      row.range = withUnits(mPlugin->valueText(p.id, 0.0), p.units) + " .. " +
                  withUnits(mPlugin->valueText(p.id, 1.0), p.units);
    }
    if (p.isBypass())
      row.range += "  (host bypass)";
    if (p.isProgramChange())
      row.range += "  (preset selection)";
    rows.push_back(row);
  }
  // Widths cover the first four columns only; the range column is last and left unpadded.
  size_t w[4] = {0, 0, 0, 0};
  for (const auto& r : rows) {
    w[0] = std::max(w[0], r.name.size());
    w[1] = std::max(w[1], r.units.size());
    w[2] = std::max(w[2], r.current.size());
    w[3] = std::max(w[3], r.deflt.size());
  }
  // Each padded column ends two spaces past its widest entry.
  auto pad = [](const std::string& s, size_t width) { return s + std::string(width - s.size() + 2, ' '); };
  std::string text;
  for (const auto& r : rows)
    text +=
        pad(r.name, w[0]) + pad(r.units, w[1]) + pad(r.current, w[2]) + pad(r.deflt, w[3]) + r.range + "\n";
  return text;
}

RenderStats Session::render(FrameSource& source, AudioWriter& sink, int blockSize, bool delayCompensation,
                            const ProgressFn& progress) {
  const int channels = source.numChannels();
  vst3host::ProcessConfig config;
  config.sampleRate = source.sampleRate();
  config.maxBlockSize = blockSize;
  config.inputChannels = channels;
  config.outputChannels = channels;
  config.sampleSize = kSample32;
  // The plug-in runs in offline mode on 32-bit float samples, with as many output channels as
  // input channels.
  config.processMode = kOffline;
  std::string error;
  if (!mPlugin->startProcessing(config, error))
    throw Error(error);

  RenderStats stats;
  stats.latencySamples = mPlugin->latencySamples();
  const int64_t latency = stats.latencySamples;
  const int64_t skip = delayCompensation ? latency : 0;

  using Buffers = std::vector<std::vector<float>>;
  const auto block = static_cast<size_t>(blockSize);
  Buffers in(channels, std::vector<float>(block)), out(channels, std::vector<float>(block)),
      dryOut(channels, std::vector<float>(block));
  // The input as it lines up with the raw output, for the added-sub measurement.
  const auto ringSize = static_cast<size_t>(latency) + block;
  Buffers dryRing(channels, std::vector<float>(ringSize, 0.0f));
  std::vector<float*> inPtrs(channels), outPtrs(channels), writePtrs(channels);
  for (int c = 0; c < channels; ++c) {
    inPtrs[c] = in[c].data();
    outPtrs[c] = out[c].data();
  }
  LevelMeter inMeter, outMeter;
  SubBandMeter subMeter(source.sampleRate(), channels);

  // The input's length is known only at its end: a file may hold less than it says.
  bool inputEnded = false;
  // total starts as the declared length plus latency and is reset to the real count plus latency
  // once a short read shows where the input ends.
  int64_t total = source.declaredFrames() + latency;
  for (int64_t pos = 0; !inputEnded || pos < total; pos += blockSize) {
    int64_t got = 0;
    if (!inputEnded) {
      got = source.read(inPtrs.data(), blockSize);
      stats.inputFrames += got;
      // Any short read, zero included, marks the end: if 10000 frames are declared, 9000 delivered
      // and latency is 64, total becomes 9064.
      if (got < blockSize) {
        inputEnded = true;
        total = stats.inputFrames + latency;
      }
    }
    // The block is cut to the frames left before total, so the plug-in processes latency frames of
    // silence after the input ends.
    const int n = static_cast<int>(std::min<int64_t>(blockSize, total - pos));
    if (n <= 0)
      break;
    for (int c = 0; c < channels; ++c) {
      inMeter.add(in[c].data(), got);
      // Clearing the unread tail feeds silence past the end; clearing the output leaves no samples
      // from the previous block where the plug-in writes nothing.
      std::fill(in[c].begin() + got, in[c].end(), 0.0f);
      std::fill(out[c].begin(), out[c].end(), 0.0f);
    }
    if (mPlugin->process(inPtrs.data(), outPtrs.data(), n) != kResultOk) {
      // Processing is stopped before the throw so the plug-in does not stay active.
      mPlugin->stopProcessing();
      throw Error("the plug-in failed to process a block");
    }

    // from counts this block's frames that still fall inside the skipped latency: with latency 700
    // and block 512, the first block drops all 512 and the second drops 188 and writes 324.
    const int from = static_cast<int>(std::clamp<int64_t>(skip - pos, 0, n));
    for (int c = 0; c < channels; ++c) {
      for (int i = 0; i < n; ++i) {
        const auto at = static_cast<size_t>(pos + i);
        // Every input frame is stored at its absolute position, and the frame latency positions
        // earlier is read back, so dryOut lines up with the raw output; the first latency frames
        // are silent.
        dryRing[c][at % ringSize] = in[c][i];
        dryOut[c][i] = pos + i >= latency ? dryRing[c][(at - latency) % ringSize] : 0.0f;
      }
      writePtrs[c] = out[c].data() + from;
      // Both meters see only the frames that are written.
      outMeter.add(out[c].data() + from, n - from);
      subMeter.add(c, out[c].data() + from, dryOut[c].data() + from, n - from);
    }
    if (n > from) {
      sink.write(writePtrs.data(), n - from);
      stats.outputFrames += n - from;
    }
    if (progress)
      progress(pos + n, total);
  }
  mPlugin->stopProcessing();
  stats.input = inMeter.levels();
  stats.output = outMeter.levels();
  stats.addedSubDb = subMeter.rmsDb();
  return stats;
}

std::string defaultBundlePath() {
  char self[PATH_MAX];
  // readlink does not null-terminate, so its returned length sizes the string; when it fails, the
  // current folder is used.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
  std::string folder = ".";
  if (n > 0) {
    const std::string exe(self, static_cast<size_t>(n));
    folder = exe.substr(0, exe.find_last_of('/'));
  }
  return folder + "/Umbergrove.vst3";
}

namespace {

// "rendering  42%" on a terminal, only once the render has taken more than a moment,
// redrawn a few times a second and wiped at the end.
class ProgressLine {
public:
  ProgressLine(std::ostream& err, bool enabled) : mErr(err), mEnabled(enabled) {}
  ~ProgressLine() {
    // Sixteen blanks are wider than "rendering 100%" (14 characters); the final carriage return
    // leaves later output starting at column 0.
    if (mShown)
      mErr << "\r" << std::string(16, ' ') << "\r" << std::flush;
  }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void update(int64_t done, int64_t total) {
    if (!mEnabled || total <= 0)
      return;
    const auto now = std::chrono::steady_clock::now();
    // Nothing is drawn for 500 ms after construction, then at most every 200 ms; mLast starts at
    // the clock's epoch, so the first eligible call draws.
    if (now - mStart < std::chrono::milliseconds(500) || now - mLast < std::chrono::milliseconds(200))
      return;
    mLast = now;
    mShown = true;
    // The percentage is floored and capped at 100 (3000 of 7000 frames gives 42) and right-aligned
    // in three places.
    const int percent = static_cast<int>(std::min<int64_t>(100, 100 * done / total));
    mErr << "\rrendering "
         << (percent < 10    ? "  "
             : percent < 100 ? " "
                             : "")
         << percent << "%" << std::flush;
  }

private:
  std::ostream& mErr;
  bool mEnabled;
  bool mShown = false;
  std::chrono::steady_clock::time_point mStart = std::chrono::steady_clock::now(), mLast{};
};

std::string levelLine(const Levels& levels) {
  std::string line = "peak " + formatDb(levels.peakDb) + " dBFS, RMS " + formatDb(levels.rmsDb) + " dBFS";
  // Non-finite samples are left out of the measured levels and only counted.
  if (levels.nonFinite > 0)
    line += ", " + std::to_string(levels.nonFinite) + " samples not finite (left out)";
  return line;
}

} // namespace

int run(const Options& options, std::ostream& out, std::ostream& err, bool showProgress) {
  if (options.help) {
    out << usageText();
    return 0;
  }
  const std::string bundle = options.bundle.value_or(defaultBundlePath());

  // List modes only set the actions on the controller, so the listings show values after presets
  // and sets without a state round trip or any processing.
  if (options.listPresets || options.listParams) {
    Session session(bundle);
    session.applyToController(session.resolve(options.actions));
    if (options.listPresets)
      out << session.presetList();
    if (options.listParams)
      out << (options.listPresets ? "\n" : "") << session.parameterList();
    return 0;
  }

  // Everything that can be refused is checked before the render starts.
  const auto reader = options.input ? std::make_unique<AudioReader>(*options.input) : nullptr;
  const Audio demo = options.input ? Audio{} : makeDemoSignal();
  MemorySource demoSource(demo);
  FrameSource& source = reader ? static_cast<FrameSource&>(*reader) : demoSource;
  const std::string outputPath = options.output.value_or(defaultOutputPath(options.input));
  // The format follows from the output path, the input's format (0 for the demo) and the float
  // flag.
  const int format = outputFormatFor(outputPath, reader ? reader->format() : 0, options.floatOutput);
  // This check comes before the plug-in loads, so the refusal comes before any render work.
  if (options.input && sameFile(*options.input, outputPath))
    throw Error("refusing to overwrite the input file '" + *options.input + "'");

  Session session(bundle);
  session.applySettings(session.resolve(options.actions));

  AudioWriter writer(outputPath, format, source.sampleRate(), source.numChannels());
  // Opened before the first block, so its idle ticks follow the audio.
  const auto picture = options.editorPicture
                           ? std::make_unique<EditorPicture>(session.plugin(), options.editorScale)
                           : nullptr;
  RenderStats stats;
  {
    // The scope ends before the summary, so the progress line is wiped before anything else is
    // printed.
    ProgressLine progress(err, showProgress);
    stats = session.render(
        source, writer, options.blockSize, options.delayCompensation, [&](int64_t done, int64_t total) {
          progress.update(done, total);
          if (picture)
            picture->advance(done, source.sampleRate());
        });
  }
  // The same check is repeated after the render and before commit, now that the writer exists at
  // the output path.
  if (options.input && sameFile(*options.input, outputPath))
    throw Error("refusing to overwrite the input file '" + *options.input + "'");
  writer.commit();
  if (picture)
    picture->write(*options.editorPicture);

  const double rate = source.sampleRate();
  char seconds[32];
  // Duration is written frames over the rate: 96000 frames at 48000 Hz prints 2.00.
  std::snprintf(seconds, sizeof(seconds), "%.2f", static_cast<double>(stats.outputFrames) / rate);
  out << "wrote " << outputPath << "\n";
  out << "  format     " << describeFormat(format) << ", " << (source.numChannels() == 1 ? "mono" : "stereo")
      << ", " << static_cast<long>(rate) << " Hz, " << seconds << " s" << (options.input ? "" : " (demo)")
      << "\n";
  // At 48000 Hz a latency of 256 samples prints as 5.3 ms.
  out << "  latency    " << stats.latencySamples << " samples ("
      << formatMs(1000.0 * stats.latencySamples / rate) << " ms), "
      << (options.delayCompensation ? "compensated" : "not compensated (output is input length + latency)")
      << "\n";
  out << "  input      " << levelLine(stats.input) << "\n";
  out << "  output     " << levelLine(stats.output) << "\n";
  out << "  added sub  " << formatDb(stats.addedSubDb)
      << " dBFS RMS (output minus the aligned dry input, below " << static_cast<int>(kSubBandHz) << " Hz)\n";
  if (picture)
    out << "  editor     " << *options.editorPicture << " (scale " << options.editorScale << ", "
        << picture->idleTicks() << " idle ticks)\n";
  out.flush();

  const std::string warning = "umbergrove-render: warning: ";
  // Warnings come after the summary, which is flushed first, so both streams read in order on a
  // terminal.
  if (reader && stats.inputFrames < reader->declaredFrames())
    err << warning << "the input ends early: its header promises " << reader->declaredFrames()
        << " frames, the file holds " << stats.inputFrames << "\n";
  if (stats.input.nonFinite > 0)
    err << warning << stats.input.nonFinite << " input samples are not finite (NaN or infinity)\n";
  if (stats.output.nonFinite > 0)
    err << warning << stats.output.nonFinite << " output samples are not finite (NaN or infinity)"
        << (writer.isInteger() ? ", written as 0 (NaN) or full scale (infinity)" : "") << "\n";
  if (writer.clippedSamples() > 0)
    err << warning << writer.clippedSamples() << " samples clipped in the " << writer.bits()
        << "-bit output (peak " << formatDb(stats.output.peakDb)
        << " dBFS); --float writes 32-bit float, which keeps them\n";
  return 0;
}

} // namespace render
