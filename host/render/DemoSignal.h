#pragma once
// The built-in demo: 4 bars at 120 bpm of kick on every beat, a bass line between
// 80 and 150 Hz and off-beat hats, 44.1 kHz stereo, peaking at -6 dBFS.

#include "AudioFile.h"

namespace render {

inline constexpr double kDemoSampleRate = 44100.0;
inline constexpr double kDemoTempoBpm = 120.0;
inline constexpr int kDemoBars = 4;

Audio makeDemoSignal();

} // namespace render
