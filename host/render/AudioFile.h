#pragma once
// Audio files through libsndfile: reading in blocks, choosing the output format, and
// writing in blocks through a temporary file that replaces the target only when complete.

#include <cstdint>
#include <memory>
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

// Audio handed out in blocks, one buffer per channel.
class FrameSource {
public:
  virtual ~FrameSource() = default;
  virtual double sampleRate() const = 0;
  virtual int numChannels() const = 0;
  // How many frames the source says it holds (a file's header); what read() delivers may be less.
  virtual int64_t declaredFrames() const = 0;
  // Fills channels[c][0, n) with the next n <= frames frames and returns n; 0 at the end.
  virtual int64_t read(float* const* channels, int64_t frames) = 0;
};

// Audio held in memory (the demo).
class MemorySource : public FrameSource {
public:
  explicit MemorySource(const Audio& audio) : mAudio(audio) {}
  double sampleRate() const override { return mAudio.sampleRate; }
  int numChannels() const override { return mAudio.numChannels(); }
  int64_t declaredFrames() const override { return mAudio.numFrames(); }
  int64_t read(float* const* channels, int64_t frames) override;

private:
  const Audio& mAudio;
  int64_t mPosition = 0;
};

// A WAV, AIFF or FLAC file with one or two channels at 22050..192000 Hz, read in blocks.
// The constructor refuses anything else (throws Error).
class AudioReader : public FrameSource {
public:
  explicit AudioReader(const std::string& path);
  ~AudioReader() override;
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  int format() const { return mFormat; }
  double sampleRate() const override { return mSampleRate; }
  int numChannels() const override { return mChannels; }
  int64_t declaredFrames() const override { return mDeclaredFrames; }
  int64_t read(float* const* channels, int64_t frames) override;

private:
  struct File;
  std::string mPath;
  std::unique_ptr<File> mFile;
  int mFormat = 0;
  double mSampleRate = 0;
  int mChannels = 0;
  int64_t mDeclaredFrames = 0;
  std::vector<float> mFloatChunk;
  std::vector<int> mIntChunk;
};

// Reads a whole file (see AudioReader).
AudioFile readAudioFile(const std::string& path);

// The libsndfile format for `path`, chosen by its extension (.wav, .aif, .aiff, .flac);
// the sample type follows `inputFormat` where the container can hold it, else 32-bit
// float (24-bit PCM for FLAC). inputFormat 0 means no input (the demo): 32-bit float.
// With `forceFloat` it is 32-bit float whatever the input; FLAC cannot hold that (throws Error).
int outputFormatFor(const std::string& path, int inputFormat, bool forceFloat = false);

// Writes in blocks to a temporary file in the target's folder; commit() renames it over
// the target once every sample is written. Without commit() the temporary is removed.
// An integer format clips at full scale: a NaN is written as 0, an infinity as full scale.
class AudioWriter {
public:
  AudioWriter(const std::string& path, int format, double sampleRate, int numChannels); // throws Error
  ~AudioWriter();
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  void write(const float* const* channels, int64_t frames); // throws Error
  void commit();                                            // throws Error

  bool isInteger() const { return mBits > 0; }
  int bits() const { return mBits; }
  // Finite samples an integer format could not hold (clipped at full scale).
  int64_t clippedSamples() const { return mClipped; }

private:
  struct File;
  std::string mPath;
  std::unique_ptr<File> mFile;
  int mChannels = 0;
  int mBits = 0;
  int64_t mClipped = 0;
  std::vector<float> mFloatChunk;
  std::vector<int> mIntChunk;
};

// Writes a whole Audio through an AudioWriter.
void writeAudioFileAtomic(const std::string& path, const Audio& audio, int format);

// The temporary name for a target called `baseName`: hidden, unique through the
// trailing XXXXXX, and no longer than `nameMax` bytes.
std::string temporaryNameFor(const std::string& baseName, size_t nameMax);

// True when both paths name the same existing file (same device and inode).
bool sameFile(const std::string& a, const std::string& b);

// Short description of a format word, e.g. "WAV 24-bit PCM".
std::string describeFormat(int format);

} // namespace render
