#include "AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace render {

namespace {

constexpr sf_count_t kChunkFrames = 4096;

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

int majorOf(int format) { return format & SF_FORMAT_TYPEMASK; }
int subtypeOf(int format) { return format & SF_FORMAT_SUBMASK; }

bool isFloatSubtype(int subtype) { return subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE; }

// Bits of a linear PCM subtype, 0 for anything else.
int pcmBits(int subtype) {
  switch (subtype) {
  case SF_FORMAT_PCM_S8:
  case SF_FORMAT_PCM_U8:
    return 8;
  case SF_FORMAT_PCM_16:
    return 16;
  case SF_FORMAT_PCM_24:
    return 24;
  case SF_FORMAT_PCM_32:
    return 32;
  default:
    return 0;
  }
}

std::string lowerExtension(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return {};
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary file being written, removed if the process is interrupted.
char gTempPath[4096];
volatile std::sig_atomic_t gTempActive = 0;

extern "C" void removeTempAndReraise(int sig) {
  if (gTempActive)
    ::unlink(gTempPath);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

class TempFileGuard {
public:
  explicit TempFileGuard(const std::string& path) : mPath(path) {
    if (path.size() < sizeof(gTempPath)) {
      std::memcpy(gTempPath, path.c_str(), path.size() + 1);
      gTempActive = 1;
    }
    mOldInt = std::signal(SIGINT, removeTempAndReraise);
    mOldTerm = std::signal(SIGTERM, removeTempAndReraise);
    mOldHup = std::signal(SIGHUP, removeTempAndReraise);
  }
  ~TempFileGuard() {
    if (!mCommitted)
      ::unlink(mPath.c_str());
    gTempActive = 0;
    std::signal(SIGINT, mOldInt);
    std::signal(SIGTERM, mOldTerm);
    std::signal(SIGHUP, mOldHup);
  }
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;

  void commit() { mCommitted = true; }

private:
  std::string mPath;
  bool mCommitted = false;
  void (*mOldInt)(int) = SIG_DFL;
  void (*mOldTerm)(int) = SIG_DFL;
  void (*mOldHup)(int) = SIG_DFL;
};

// Rounds to the file's PCM grid so that a sample read from a PCM file is written back
// unchanged (libsndfile's own float scaling differs between reading and writing).
int32_t toLeftJustifiedPcm(float x, int bits) {
  const double scale = std::ldexp(1.0, bits - 1);
  double q = std::nearbyint(static_cast<double>(x) * scale);
  q = std::clamp(q, -scale, scale - 1.0);
  return static_cast<int32_t>(static_cast<int64_t>(q) * (int64_t{1} << (32 - bits)));
}

} // namespace

AudioFile readAudioFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    throw Error("cannot read input '" + path + "': " + std::strerror(errno));
  if (S_ISDIR(st.st_mode))
    throw Error("cannot read input '" + path + "': it is a folder");

  SF_INFO info{};
  SndfilePtr file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file)
    throw Error("cannot read input '" + path + "': " + sf_strerror(nullptr));

  const int major = majorOf(info.format);
  if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_RF64 &&
      major != SF_FORMAT_AIFF && major != SF_FORMAT_FLAC)
    throw Error("unsupported input format of '" + path + "' (" + describeFormat(info.format) +
                "; WAV, AIFF or FLAC expected)");
  if (info.channels != 1 && info.channels != 2)
    throw Error("unsupported channel count " + std::to_string(info.channels) + " in '" + path +
                "' (mono or stereo expected)");
  if (info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate)
    throw Error("unsupported sample rate " + std::to_string(info.samplerate) + " Hz in '" + path +
                "' (22050 to 192000 Hz)");

  AudioFile result;
  result.format = info.format;
  result.audio.sampleRate = info.samplerate;
  const int numChannels = info.channels;
  result.audio.channels.assign(numChannels, {});
  for (auto& channel : result.audio.channels)
    channel.reserve(static_cast<size_t>(std::max<sf_count_t>(info.frames, 0)));

  // PCM is read as left-justified integers and scaled by a power of two, which is exact
  // for 8/16/24-bit and mirrors toLeftJustifiedPcm on the way out.
  const bool asFloat = isFloatSubtype(subtypeOf(info.format));
  std::vector<float> floatChunk(asFloat ? kChunkFrames * numChannels : 0);
  std::vector<int> intChunk(asFloat ? 0 : kChunkFrames * numChannels);
  constexpr float kIntScale = 1.0f / 2147483648.0f;
  for (;;) {
    const sf_count_t got = asFloat ? sf_readf_float(file.get(), floatChunk.data(), kChunkFrames)
                                   : sf_readf_int(file.get(), intChunk.data(), kChunkFrames);
    if (got <= 0)
      break;
    for (sf_count_t f = 0; f < got; ++f)
      for (int c = 0; c < numChannels; ++c) {
        const size_t at = static_cast<size_t>(f * numChannels + c);
        result.audio.channels[c].push_back(asFloat ? floatChunk[at]
                                                   : static_cast<float>(intChunk[at]) * kIntScale);
      }
  }
  if (sf_error(file.get()) != SF_ERR_NO_ERROR)
    throw Error("cannot read input '" + path + "': " + sf_strerror(file.get()));
  return result;
}

int outputFormatFor(const std::string& path, int inputFormat) {
  const std::string ext = lowerExtension(path);
  int major = 0;
  if (ext == ".wav")
    major = SF_FORMAT_WAV;
  else if (ext == ".aif" || ext == ".aiff")
    major = SF_FORMAT_AIFF;
  else if (ext == ".flac")
    major = SF_FORMAT_FLAC;
  else
    throw Error("unsupported output format '" + (ext.empty() ? baseNameOf(path) : ext) +
                "' (use .wav, .aif, .aiff or .flac)");

  int subtype = SF_FORMAT_FLOAT;
  if (inputFormat != 0) {
    const int in = subtypeOf(inputFormat);
    if (isFloatSubtype(in) || pcmBits(in) >= 16)
      subtype = in;
    else if (pcmBits(in) == 8)
      subtype = SF_FORMAT_PCM_16;
  }
  if (major == SF_FORMAT_FLAC && (isFloatSubtype(subtype) || subtype == SF_FORMAT_PCM_32))
    subtype = SF_FORMAT_PCM_24;

  SF_INFO probe{};
  probe.samplerate = 44100;
  probe.channels = 2;
  probe.format = major | subtype;
  if (!sf_format_check(&probe))
    probe.format = major | (major == SF_FORMAT_FLAC ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT);
  return probe.format;
}

void writeAudioFileAtomic(const std::string& path, const Audio& audio, int format) {
  const std::string folder = folderOf(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw Error("cannot write output '" + path + "': it is a folder");

  std::string temp = folder + "/." + baseNameOf(path) + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0)
    throw Error("cannot write output in '" + folder + "': " + std::strerror(errno));
  TempFileGuard guard(temp);

  // mkstemp makes the file private; give it the permissions a new file normally gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);

  SF_INFO info{};
  info.samplerate = static_cast<int>(std::lround(audio.sampleRate));
  info.channels = audio.numChannels();
  info.format = format;
  // libsndfile leaves the descriptor open; this closes it on every path.
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  SndfilePtr file(sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE));
  if (!file)
    throw Error("cannot write output '" + path + "': " + sf_strerror(nullptr));

  const int numChannels = audio.numChannels();
  const int64_t numFrames = audio.numFrames();
  const int bits = pcmBits(subtypeOf(format));
  const bool asInt = bits >= 16;
  std::vector<float> floatChunk(asInt ? 0 : kChunkFrames * numChannels);
  std::vector<int> intChunk(asInt ? kChunkFrames * numChannels : 0);
  for (int64_t start = 0; start < numFrames; start += kChunkFrames) {
    const sf_count_t count = std::min<int64_t>(kChunkFrames, numFrames - start);
    for (sf_count_t f = 0; f < count; ++f)
      for (int c = 0; c < numChannels; ++c) {
        const float x = audio.channels[c][static_cast<size_t>(start + f)];
        const size_t at = static_cast<size_t>(f * numChannels + c);
        if (asInt)
          intChunk[at] = toLeftJustifiedPcm(x, bits);
        else
          floatChunk[at] = x;
      }
    const sf_count_t written = asInt ? sf_writef_int(file.get(), intChunk.data(), count)
                                     : sf_writef_float(file.get(), floatChunk.data(), count);
    if (written != count)
      throw Error("cannot write output '" + path + "': " + sf_strerror(file.get()));
  }
  if (sf_close(file.release()) != 0)
    throw Error("cannot write output '" + path + "': closing failed");
  if (::fsync(fd) != 0)
    throw Error("cannot write output '" + path + "': " + std::strerror(errno));

  if (::rename(temp.c_str(), path.c_str()) != 0)
    throw Error("cannot write output '" + path + "': " + std::strerror(errno));
  guard.commit();
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
    return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string describeFormat(int format) {
  std::string major;
  switch (majorOf(format)) {
  case SF_FORMAT_WAV:
  case SF_FORMAT_WAVEX:
  case SF_FORMAT_RF64:
    major = "WAV";
    break;
  case SF_FORMAT_AIFF:
    major = "AIFF";
    break;
  case SF_FORMAT_FLAC:
    major = "FLAC";
    break;
  default: {
    SF_FORMAT_INFO info{};
    info.format = majorOf(format);
    major = sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof(info)) == 0 && info.name ? info.name
                                                                                            : "unknown";
  }
  }
  const int subtype = subtypeOf(format);
  if (subtype == SF_FORMAT_FLOAT)
    return major + " 32-bit float";
  if (subtype == SF_FORMAT_DOUBLE)
    return major + " 64-bit float";
  if (pcmBits(subtype) != 0)
    return major + " " + std::to_string(pcmBits(subtype)) + "-bit PCM";
  return major;
}

} // namespace render
