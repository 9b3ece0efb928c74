/*
 * Checks the render tool's command-line parser: its defaults, each option in both the
 * separate-argument and --name=value spellings, the order of preset and set actions, the --
 * separator, the error for each kind of malformed input, the default output name, and the help
 * text. The parse helper passes a braced list of strings to parseOptions, which either fills an
 * Options or throws a UsageError whose message the tests search.
 */
#include <gtest/gtest.h>

#include "render/Options.h"

using render::Options;
using render::ParamAction;
using render::parseOptions;
using render::UsageError;

namespace {

Options parse(std::vector<std::string> args) { return parseOptions(args); }

} // namespace

TEST(RenderOptions, DefaultsWithoutArguments) {
  const Options o = parse({});
  EXPECT_FALSE(o.input);
  EXPECT_FALSE(o.output);
  EXPECT_FALSE(o.bundle);
  EXPECT_EQ(o.blockSize, 512);
  EXPECT_TRUE(o.delayCompensation);
  EXPECT_FALSE(o.floatOutput);
  EXPECT_TRUE(o.actions.empty());
  EXPECT_FALSE(o.listPresets || o.listParams || o.help);
  EXPECT_FALSE(o.editorPicture);
  EXPECT_EQ(o.editorScale, 1.f);
}

TEST(RenderOptions, ReadsEveryOptionInBothSpellings) {
  // Value options take either the next argument or an attached =value. The one positional argument
  // becomes the input.
  const Options o = parse({"in.wav",
                           "-o",
                           "out.flac",
                           "--bundle=/x/U.vst3",
                           "--block",
                           "37",
                           "--no-delay-compensation",
                           "--float",
                           "--list-presets",
                           "--list-params"});
  EXPECT_EQ(*o.input, "in.wav");
  EXPECT_EQ(*o.output, "out.flac");
  EXPECT_EQ(*o.bundle, "/x/U.vst3");
  EXPECT_EQ(o.blockSize, 37);
  EXPECT_FALSE(o.delayCompensation);
  EXPECT_TRUE(o.floatOutput);
  EXPECT_TRUE(o.listPresets);
  EXPECT_TRUE(o.listParams);
  EXPECT_EQ(*parse({"--output=a.wav"}).output, "a.wav");
  EXPECT_EQ(parse({"--block=1"}).blockSize, 1);
  // 1 and 8192 are the smallest and largest block sizes accepted.
  EXPECT_EQ(parse({"--block", "8192"}).blockSize, 8192);
  EXPECT_TRUE(parse({"-h"}).help);
  EXPECT_TRUE(parse({"--help"}).help);
  const Options e = parse({"--editor", "ed.png", "--scale=0.67"});
  EXPECT_EQ(*e.editorPicture, "ed.png");
  // The scale is stored as a float, so it is compared with 0.67f, the nearest float, rather than
  // the double 0.67.
  EXPECT_EQ(e.editorScale, 0.67f);
  // --scale may come before or after --editor.
  EXPECT_EQ(parse({"--scale", "1.5", "--editor=e.png"}).editorScale, 1.5f);
}

TEST(RenderOptions, KeepsPresetAndSetActionsInCommandLineOrder) {
  // --set values are split at the = and trimmed of the spaces around it, so "Fill Below = 80"
  // gives the name Fill Below and the value 80. With --set=SubSolo=SubSolo, the option's own =
  // comes first, then the split.
  const Options o = parse({"--set", "Fill Below = 80", "--preset", "BigKick", "--set=SubSolo=SubSolo"});
  ASSERT_EQ(o.actions.size(), 3u);
  EXPECT_EQ(o.actions[0].kind, ParamAction::Kind::Set);
  EXPECT_EQ(o.actions[0].name, "Fill Below");
  EXPECT_EQ(o.actions[0].value, "80");
  EXPECT_EQ(o.actions[1].kind, ParamAction::Kind::Preset);
  EXPECT_EQ(o.actions[1].name, "BigKick");
  EXPECT_EQ(o.actions[2].name, "SubSolo");
  EXPECT_EQ(o.actions[2].value, "SubSolo");
}

TEST(RenderOptions, DoubleDashMakesTheNextArgumentAFile) {
  // After --, a name that starts with - is taken as a file. A lone - is taken as a file even
  // without --.
  EXPECT_EQ(*parse({"--", "-odd name.wav"}).input, "-odd name.wav");
  EXPECT_EQ(*parse({"-"}).input, "-");
}

TEST(RenderOptions, RefusesMalformedCommandLines) {
  // Block sizes must be plain digits: a leading +, trailing letters, empty text or twenty digits
  // are malformed, while 0, 8193 and -5 parse but fall outside the range. A scale must lie in
  // 0.67..1.5, NaN and a decimal comma are malformed, and --scale without --editor is refused.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--block"}, "needs a value"},
      {{"-o"}, "needs a value"},
      {{"--block", "0"}, "outside 1..8192"},
      {{"--block", "8193"}, "outside 1..8192"},
      {{"--block", "-5"}, "outside 1..8192"},
      {{"--block", "12x"}, "malformed block size"},
      {{"--block", ""}, "malformed block size"},
      {{"--block", "+12"}, "malformed block size"},
      {{"--block", "99999999999999999999"}, "malformed block size"},
      {{"a.wav", "b.wav"}, "more than one input"},
      {{"--set", "Fill Below"}, "expected NAME=VALUE"},
      {{"--set", "=80"}, "no parameter name"},
      {{"--set", "Fill Below="}, "no value"},
      {{"--preset", " "}, "empty preset"},
      {{"--output="}, "empty output path"},
      {{"--help=yes"}, "takes no value"},
      {{"--no-delay-compensation=1"}, "takes no value"},
      {{"--float=yes"}, "takes no value"},
      {{"--editor"}, "needs a value"},
      {{"--editor="}, "empty editor picture path"},
      {{"--editor", "e.png", "--scale", "0.66"}, "outside 0.67..1.5"},
      {{"--editor", "e.png", "--scale", "1.51"}, "outside 0.67..1.5"},
      {{"--editor", "e.png", "--scale", "-1"}, "outside 0.67..1.5"},
      {{"--editor", "e.png", "--scale", "1,2"}, "malformed scale"},
      {{"--editor", "e.png", "--scale", "nan"}, "malformed scale"},
      {{"--editor", "e.png", "--scale", ""}, "malformed scale"},
      {{"--scale", "1.2"}, "give --editor PNG too"},
  };
  for (const auto& c : cases) {
    try {
      parse(c.args);
      // The case counts as failed if parsing returns normally; any exception other than UsageError
      // also propagates and fails the test. c.args[0] identifies the case.
      ADD_FAILURE() << "accepted: " << c.args[0];
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Without an input the name is fixed. Otherwise it is the input's file name, with its folder and
// last extension dropped, plus a fixed suffix, placed in the current folder. A dot in a folder
// name or a leading dot is not taken as an extension.
TEST(RenderOptions, DefaultOutputGoesToTheCurrentFolder) {
  EXPECT_EQ(render::defaultOutputPath(std::nullopt), "umbergrove-demo.wav");
  EXPECT_EQ(render::defaultOutputPath(std::string("/music/take 3.flac")), "take 3-umbergrove.wav");
  EXPECT_EQ(render::defaultOutputPath(std::string("kick.aiff")), "kick-umbergrove.wav");
  EXPECT_EQ(render::defaultOutputPath(std::string("dir.v2/noext")), "noext-umbergrove.wav");
  EXPECT_EQ(render::defaultOutputPath(std::string(".hidden")), ".hidden-umbergrove.wav");
}

// Each option the parser accepts must appear somewhere in the usage text.
TEST(RenderOptions, HelpNamesEveryOption) {
  const std::string help = render::usageText();
  for (const char* option : {"--output",
                             "--preset",
                             "--set",
                             "--block",
                             "--no-delay-compensation",
                             "--float",
                             "--bundle",
                             "--list-presets",
                             "--list-params",
                             "--editor",
                             "--scale",
                             "--help"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

// The help says what --no-delay-compensation gives: the input's length plus the latency.
TEST(RenderOptions, HelpSaysHowLongTheUncompensatedOutputIs) {
  const std::string help = render::usageText();
  EXPECT_NE(help.find("input's length plus the latency"), std::string::npos) << help;
}
