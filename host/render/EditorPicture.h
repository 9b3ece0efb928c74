#pragma once
// A picture of the plug-in's editor as a user would see it after listening to
// the render: the editor opened offscreen through its VST3 view, its 20 ms
// idle timer fired on the audio's clock (once for every 20 ms of audio
// processed so far), and the editor drawn and written as a PNG file.

#include <cstdint>
#include <string>

#include "vst3host/ComPtr.h"
#include "vst3host/PluginInstance.h"

namespace render {

inline constexpr float kMinEditorScale = 0.67f;
inline constexpr float kMaxEditorScale = 1.5f;

class EditorPicture {
public:
  // Opens the editor of `plugin` without a window, at the draw scale. Throws
  // Error when the plug-in has no such editor.
  EditorPicture(vst3host::PluginInstance& plugin, float drawScale);
  ~EditorPicture();
  EditorPicture(const EditorPicture&) = delete;
  EditorPicture& operator=(const EditorPicture&) = delete;

  // The audio has reached `frames` at `sampleRate`: fires every idle tick
  // that falls due up to then.
  void advance(int64_t frames, double sampleRate);
  // Throws Error when the picture cannot be written.
  void write(const std::string& path);
  // Idle ticks fired so far (the 20 ms timer).
  int64_t idleTicks() const;

private:
  class Loop;
  vst3host::ComPtr<Loop> mLoop;
  vst3host::ComPtr<Steinberg::IPlugView> mView;
};

} // namespace render
