/*
 * Turns the command-line words into Options, checking each value as it is read and throwing
 * UsageError with a one-line message. parseOptions walks the words once: a word not starting with
 * '-', a lone '-', or any word after "--" is the input; long options take "--name=value" or the
 * next word; --preset and --set are queued into actions in the order given. After the walk,
 * --scale is refused without --editor. defaultOutputPath and usageText give the default output
 * name and the help text.
 */
#include "Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace render {

namespace {

// Only spaces and tabs are stripped; an all-blank string gives an empty one.
std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos)
    return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

int parseBlockSize(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // strtol on its own skips leading blanks, accepts a '+' sign and stops at trailing text; these
  // checks refuse all of those and overflow, so "512" passes while " 512", "+512" and "512x" do
  // not. The empty check is needed because end then points at the terminator.
  if (text.empty() || *end != '\0' || errno != 0 || text.find_first_of(" \t+") != std::string::npos)
    throw UsageError("malformed block size '" + text + "' (expected a whole number)");
  // A minus sign parses, so "-5" reaches this range message rather than the malformed one.
  if (value < 1 || value > kMaxBlockSize)
    throw UsageError("block size " + text + " is outside 1.." + std::to_string(kMaxBlockSize));
  return static_cast<int>(value);
}

float parseEditorScale(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  // strtof accepts forms such as "inf" and "nan", hence the isfinite check below; overflow is
  // caught through errno.
  const float value = std::strtof(text.c_str(), &end);
  if (text.empty() || *end != '\0' || errno != 0 || text.find_first_of(" \t") != std::string::npos ||
      !std::isfinite(value))
    throw UsageError("malformed scale '" + text + "' (expected a number such as 1.25)");
  // The corner resizer's limits.
  if (value < 0.67f || value > 1.5f)
    throw UsageError("scale " + text + " is outside 0.67..1.5");
  // The bounds match kMinEditorScale..kMaxEditorScale.
  return value;
}

} // namespace

ParamAction parseSetAction(const std::string& text) {
  // Splits at the first '=', so a value may itself contain '='; "Fill Below = 80" gives the name
  // "Fill Below" and the value "80".
  const auto eq = text.find('=');
  if (eq == std::string::npos)
    throw UsageError("malformed --set '" + text + "' (expected NAME=VALUE)");
  ParamAction action{ParamAction::Kind::Set, trim(text.substr(0, eq)), trim(text.substr(eq + 1))};
  if (action.name.empty())
    throw UsageError("malformed --set '" + text + "' (no parameter name)");
  if (action.value.empty())
    throw UsageError("malformed --set '" + text + "' (no value)");
  return action;
}

Options parseOptions(const std::vector<std::string>& args) {
  Options options;
  bool endOfOptions = false;
  bool scaleGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty word or "-" also counts as the input; a second input throws.
    if (endOfOptions || arg.empty() || arg[0] != '-' || arg == "-") {
      if (options.input)
        throw UsageError("more than one input file given ('" + *options.input + "', '" + arg + "')");
      options.input = arg;
      continue;
    }
    if (arg == "--") {
      endOfOptions = true;
      continue;
    }

    // "--name=value" or "--name value"
    std::string name = arg;
    std::optional<std::string> inlineValue;
    // Only long options split at '='; "-o=x" stays whole as the name and is then rejected as
    // unknown.
    if (arg.rfind("--", 0) == 0) {
      const auto eq = arg.find('=');
      if (eq != std::string::npos) {
        name = arg.substr(0, eq);
        inlineValue = arg.substr(eq + 1);
      }
    }
    // Takes the next word whatever it looks like, so "-o --float" makes "--float" the output path.
    auto value = [&]() -> std::string {
      if (inlineValue)
        return *inlineValue;
      if (i + 1 >= args.size())
        throw UsageError("option " + name + " needs a value");
      return args[++i];
    };
    // Refuses only the inline form; a following word is then read as its own argument.
    auto noValue = [&]() {
      if (inlineValue)
        throw UsageError("option " + name + " takes no value");
    };

    if (name == "-h" || name == "--help") {
      noValue();
      options.help = true;
    } else if (name == "-o" || name == "--output") {
      // Repeating a single-valued option keeps the last value, whereas --preset and --set
      // accumulate.
      options.output = value();
      if (options.output->empty())
        throw UsageError("empty output path");
    } else if (name == "--bundle") {
      options.bundle = value();
      if (options.bundle->empty())
        throw UsageError("empty bundle path");
    } else if (name == "--preset") {
      const std::string preset = trim(value());
      if (preset.empty())
        throw UsageError("empty preset name");
      options.actions.push_back({ParamAction::Kind::Preset, preset, {}});
    } else if (name == "--set") {
      options.actions.push_back(parseSetAction(value()));
    } else if (name == "--editor") {
      options.editorPicture = value();
      if (options.editorPicture->empty())
        throw UsageError("empty editor picture path");
    } else if (name == "--scale") {
      options.editorScale = parseEditorScale(value());
      // Recorded as a flag and checked after the loop, so --scale may come before or after
      // --editor.
      scaleGiven = true;
    } else if (name == "--block") {
      options.blockSize = parseBlockSize(value());
    } else if (name == "--no-delay-compensation") {
      noValue();
      options.delayCompensation = false;
    } else if (name == "--float") {
      noValue();
      options.floatOutput = true;
    } else if (name == "--list-presets") {
      noValue();
      options.listPresets = true;
    } else if (name == "--list-params") {
      noValue();
      options.listParams = true;
    } else {
      throw UsageError("unknown option '" + name + "' (see --help)");
    }
  }
  // Without --editor the scale would have nothing to apply to.
  if (scaleGiven && !options.editorPicture)
    throw UsageError("--scale sets the scale of the --editor picture; give --editor PNG too");
  return options;
}

// Uses the stem of the input's last path component and puts the result in the current folder:
// "songs/mix.final.flac" gives "mix.final-umbergrove.wav". The dot > 0 test keeps a name like
// ".take" whole, giving ".take-umbergrove.wav".
std::string defaultOutputPath(const std::optional<std::string>& input) {
  if (!input)
    return "umbergrove-demo.wav";
  std::string name = *input;
  const auto slash = name.find_last_of('/');
  if (slash != std::string::npos)
    name = name.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0)
    name = name.substr(0, dot);
  return name + "-umbergrove.wav";
}

// kMaxBlockSize is spliced into the text, so the help follows the limit that parseBlockSize
// enforces.
std::string usageText() {
  return "usage: umbergrove-render [options] [INPUT]\n"
         "\n"
         "Renders INPUT (WAV, AIFF or FLAC; mono or stereo; 22050 to 192000 Hz) through the\n"
         "Umbergrove VST3 plug-in. Without INPUT it renders a built-in demo (kick and bass,\n"
         "4 bars at 120 bpm, 44.1 kHz stereo) to umbergrove-demo.wav.\n"
         "\n"
         "options:\n"
         "  -o, --output PATH          output file; its extension (.wav, .aif/.aiff, .flac) sets the\n"
         "                             format (default: <input-stem>-umbergrove.wav in the current folder)\n"
         "  --preset NAME|INDEX        recall a factory preset\n"
         "  --set NAME=VALUE           set a parameter by name, in its own unit (\"Fill Below=80\")\n"
         "                             or, for a switch, by its item text or 0/1 (\"SubSolo=SubSolo\");\n"
         "                             repeatable, applied in the order given\n"
         "  --block N                  host block size, 1.." +
         std::to_string(kMaxBlockSize) +
         " (default 512)\n"
         "  --float                    write 32-bit float whatever the input's sample type (not FLAC);\n"
         "                             an integer output clips above full scale, with a warning\n"
         "  --no-delay-compensation    keep the plug-in's latency in the output, which is then the\n"
         "                             input's length plus the latency (default: the output lines up\n"
         "                             with the input and has its length)\n"
         "  --editor PNG               also write a picture of the editor as it looks after the render\n"
         "  --scale S                  the editor picture's scale, 0.67..1.5 (default 1)\n"
         "  --bundle PATH              the plug-in bundle (default: Umbergrove.vst3 beside this program)\n"
         "  --list-presets             list the factory presets and exit\n"
         "  --list-params              list the parameters with their display texts and exit\n"
         "  -h, --help                 show this help\n";
}

} // namespace render
