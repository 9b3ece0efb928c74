#pragma once
// Audio files through libsndfile: reading, choosing the output format, and writing
// through a temporary file that replaces the target only when complete.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace render {

// A failure with a message for the user (printed as one line).
class Error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

inline constexpr double kMinSampleRate = 22050.0;
inline constexpr double kMaxSampleRate = 192000.0;

struct Audio {
  double sampleRate = 44100.0;
  std::vector<std::vector<float>> channels; // [channel][frame], all the same length

  int numChannels() const { return static_cast<int>(channels.size()); }
  int64_t numFrames() const { return channels.empty() ? 0 : static_cast<int64_t>(channels[0].size()); }
};

struct AudioFile {
  Audio audio;
  int format = 0; // libsndfile format word (major | subtype)
};

// Reads a WAV, AIFF or FLAC file with one or two channels at 22050..192000 Hz.
AudioFile readAudioFile(const std::string& path);

// The libsndfile format for `path`, chosen by its extension (.wav, .aif, .aiff, .flac);
// the sample type follows `inputFormat` where the container can hold it, else 32-bit
// float (24-bit PCM for FLAC). inputFormat 0 means no input (the demo): 32-bit float.
int outputFormatFor(const std::string& path, int inputFormat);

// Writes through a temporary file in the target's folder and renames it over the
// target only when every sample is written; on any failure the temporary is removed.
void writeAudioFileAtomic(const std::string& path, const Audio& audio, int format);

// True when both paths name the same existing file (same device and inode).
bool sameFile(const std::string& a, const std::string& b);

// Short description of a format word, e.g. "WAV 24-bit PCM".
std::string describeFormat(int format);

} // namespace render
