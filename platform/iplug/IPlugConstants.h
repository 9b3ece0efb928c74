#pragma once
// Framework-wide enums and constants.

namespace iplug {
// Where a parameter change comes from.
enum EParamSource { kReset, kHost, kPresetRecall, kUI, kDelegate, kRecompile, kUnknown, kNumParamSources };

enum ERoute { kInput = 0, kOutput = 1 };

// The plug-in format a plug-in object is built for.
enum EAPI { kAPIDirect = 0, kAPIVST3 = 1, kAPIAAX = 2 };

constexpr int kNoParameter = -1;
constexpr int kNoTag = -1;
constexpr int MAX_PRESET_NAME_LEN = 256;
constexpr double DEFAULT_SAMPLE_RATE = 44100.0;
constexpr int DEFAULT_BLOCK_SIZE = 1024;
constexpr int kIdleTimerMs = 20;
} // namespace iplug
