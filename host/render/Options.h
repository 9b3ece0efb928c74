#pragma once
// Command line of umbergrove-render.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace render {

// A problem the user can fix; main prints it as one line and exits non-zero.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One parameter action, applied in command-line order before processing starts.
struct ParamAction {
  enum class Kind { Preset, Set };
  Kind kind;
  std::string name;  // parameter name (Set) or preset name/index (Preset)
  std::string value; // Set only: the value text
};

struct Options {
  std::optional<std::string> input; // none: render the demo signal
  std::optional<std::string> output;
  std::optional<std::string> bundle;
  std::vector<ParamAction> actions;
  std::optional<std::string> editorPicture; // PNG of the editor after the render
  float editorScale = 1.f;                  // its draw scale
  int blockSize = 512;
  bool delayCompensation = true;
  bool floatOutput = false;
  bool listPresets = false;
  bool listParams = false;
  bool help = false;
};

inline constexpr int kMaxBlockSize = 8192;

// Throws UsageError on anything malformed.
Options parseOptions(const std::vector<std::string>& args);

std::string usageText();

// "Fill Below=80" -> {"Fill Below", "80"}; the name is trimmed of blanks around it.
ParamAction parseSetAction(const std::string& text);

// Output path when -o is not given: "<stem>-umbergrove.wav" in the current folder,
// or "umbergrove-demo.wav" for the demo.
std::string defaultOutputPath(const std::optional<std::string>& input);

} // namespace render
