/*
 * Reads and writes WAV, AIFF and FLAC audio through libsndfile as per-channel float buffers.
 * AudioReader checks the container, channel count and sample rate when it opens a file, then reads
 * interleaved chunks; PCM arrives as left-justified integers scaled by 2^-31, and readAudioFile
 * drains a reader into an AudioFile. AudioWriter writes into a hidden temporary file in the
 * destination folder, putting PCM samples back onto the file's integer grid. A call to commit,
 * after any number of write calls, closes, syncs and renames that file over the target. Until
 * commit succeeds, a TempFileGuard removes the temporary file on destruction or on SIGINT, SIGTERM
 * or SIGHUP.
 */
#include "AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace render {

namespace {

// Frames moved per libsndfile call; each interleaved chunk buffer holds kChunkFrames times the
// channel count samples.
constexpr sf_count_t kChunkFrames = 4096;

// Lets SndfilePtr close the handle when it goes out of scope, including when an Error is thrown.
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

// Returns the extension with its dot, lower-cased: "Mix.FLAC" gives ".flac", while "take.1/mix"
// gives "" because its last dot lies before the last slash.
std::string lowerExtension(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return {};
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// "out.wav" gives ".", "/out.wav" gives "/" and "a/b/out.wav" gives "a/b", so the result can
// always be joined with "/" and a name.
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

// Removes the file, then restores the default action and raises the signal again, so the process
// still ends with the status that signal gives.
extern "C" void removeTempAndReraise(int sig) {
  if (gTempActive)
    ::unlink(gTempPath);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// Records the temporary path and installs the handler for SIGINT, SIGTERM and SIGHUP, keeping the
// previous handlers. Its destructor unlinks the file unless commit was called, then restores those
// handlers. A path of 4096 bytes or more is not handed to the signal handler, but the destructor
// still removes it.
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
// unchanged (libsndfile's own float scaling differs between reading and writing). NaN
// has no place on the grid: it becomes 0; an infinity clips like any value beyond it.
int32_t toLeftJustifiedPcm(float x, int bits, int64_t& clipped) {
  if (std::isnan(x))
    return 0;
  const double scale = std::ldexp(1.0, bits - 1);
  double q = std::nearbyint(static_cast<double>(x) * scale);
  if (q > scale - 1.0 || q < -scale) {
    if (std::isfinite(x))
      ++clipped;
    q = q > 0 ? scale - 1.0 : -scale;
  }
  // Multiplies by 2^(32-bits) instead of shifting, so negative values move left without a signed
  // shift; at 32 bits the factor is 1.
  return static_cast<int32_t>(static_cast<int64_t>(q) * (int64_t{1} << (32 - bits)));
}

// The top byte is widened to uint32_t before the 24-bit shift, so a byte of 0x80 or more is not
// shifted into the sign bit of an int.
uint32_t littleEndian32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint32_t bigEndian32(const unsigned char* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// The frame count a WAV or AIFF header promises. libsndfile shortens its own count to
// what the file holds, which would hide a truncated file. 0 when not found.
int64_t headerFrames(const std::string& path, int major) {
  const bool wav = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
  if (!wav && major != SF_FORMAT_AIFF)
    return 0;
  std::ifstream in(path, std::ios::binary);
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), sizeof(head)))
    return 0;
  uint32_t blockAlign = 0;
  for (unsigned char chunk[8]; in.read(reinterpret_cast<char*>(chunk), sizeof(chunk));) {
    const std::string id(reinterpret_cast<char*>(chunk), 4);
    const uint32_t size = wav ? littleEndian32(chunk + 4) : bigEndian32(chunk + 4);
    unsigned char body[18] = {};
    // The start of the next chunk is taken before any body bytes are read, so the seek lands
    // correctly whether or not part of the body was consumed.
    const std::streamoff next = in.tellg() + static_cast<std::streamoff>(size + (size & 1));
    if (wav && id == "fmt " && size >= 14 && in.read(reinterpret_cast<char*>(body), 14))
      blockAlign = body[12] | (body[13] << 8);
    else if (wav && id == "data")
      // Writers that stream leave the size open (0 or all ones): no promise then.
      return blockAlign > 0 && size != 0 && size != 0xFFFFFFFF ? size / blockAlign : 0;
    else if (!wav && id == "COMM" && size >= 6 && in.read(reinterpret_cast<char*>(body), 6))
      return bigEndian32(body + 2);
    in.seekg(next);
  }
  return 0;
}

// Falls back to NAME_MAX when pathconf fails or reports no limit, which it signals with -1.
size_t nameMaxOf(const std::string& folder) {
  const long max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return max > 0 ? static_cast<size_t>(max) : static_cast<size_t>(NAME_MAX);
}

} // namespace

// Copies up to `frames` frames from the current position and advances it. The clamp keeps n
// between 0 and what remains: with 10000 frames, position 8192 and a request of 4096, it returns
// 1808, and 0 on every later call.
int64_t MemorySource::read(float* const* channels, int64_t frames) {
  const int64_t n = std::clamp<int64_t>(mAudio.numFrames() - mPosition, 0, frames);
  for (int c = 0; c < mAudio.numChannels(); ++c)
    std::copy_n(mAudio.channels[static_cast<size_t>(c)].begin() + mPosition, n, channels[c]);
  mPosition += n;
  return n;
}

struct AudioReader::File {
  SndfilePtr handle;
};

// stat runs before sf_open, so a missing file reports the errno text and a folder gets its own
// message instead of libsndfile's generic one.
AudioReader::AudioReader(const std::string& path) : mPath(path), mFile(std::make_unique<File>()) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    throw Error("cannot read input '" + path + "': " + std::strerror(errno));
  if (S_ISDIR(st.st_mode))
    throw Error("cannot read input '" + path + "': it is a folder");

  SF_INFO info{};
  mFile->handle.reset(sf_open(path.c_str(), SFM_READ, &info));
  // With a null handle, sf_strerror describes the last failed open.
  if (!mFile->handle)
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

  mFormat = info.format;
  mSampleRate = info.samplerate;
  mChannels = info.channels;
  // Keeps the larger of libsndfile's count and the header's promise. For a truncated file whose
  // header says 100000 frames while libsndfile counts 60000, the declared count is 100000.
  mDeclaredFrames = std::max<int64_t>({info.frames, headerFrames(path, major), 0});
  // Only one chunk buffer is allocated; read picks its path by whichever buffer is non-empty.
  if (isFloatSubtype(subtypeOf(info.format)))
    mFloatChunk.resize(static_cast<size_t>(kChunkFrames * mChannels));
  else
    mIntChunk.resize(static_cast<size_t>(kChunkFrames * mChannels));
}

AudioReader::~AudioReader() = default;

// Fills channels[c][0..frames) for each channel and returns the frames read, which is fewer at end
// of file. As an example of the scaling, a 16-bit sample of 16384 arrives as 16384·2^16 and
// becomes exactly 0.5. A libsndfile error throws, while an ordinary end just returns a shorter
// count.
int64_t AudioReader::read(float* const* channels, int64_t frames) {
  // PCM is read as left-justified integers and scaled by a power of two, which is exact
  // for 8/16/24-bit and mirrors toLeftJustifiedPcm on the way out.
  constexpr float kIntScale = 1.0f / 2147483648.0f;
  const bool asFloat = !mFloatChunk.empty();
  int64_t done = 0;
  while (done < frames) {
    const sf_count_t want = std::min<int64_t>(kChunkFrames, frames - done);
    const sf_count_t got = asFloat ? sf_readf_float(mFile->handle.get(), mFloatChunk.data(), want)
                                   : sf_readf_int(mFile->handle.get(), mIntChunk.data(), want);
    if (got <= 0)
      break;
    for (sf_count_t f = 0; f < got; ++f)
      for (int c = 0; c < mChannels; ++c) {
        const size_t at = static_cast<size_t>(f * mChannels + c);
        channels[c][done + f] = asFloat ? mFloatChunk[at] : static_cast<float>(mIntChunk[at]) * kIntScale;
      }
    done += got;
    // A short read means end of file, so no further call is made.
    if (got < want)
      break;
  }
  if (sf_error(mFile->handle.get()) != SF_ERR_NO_ERROR)
    throw Error("cannot read input '" + mPath + "': " + sf_strerror(mFile->handle.get()));
  return done;
}

// Reads chunk by chunk until the reader returns 0, appending only the `got` frames of each chunk
// to every channel.
AudioFile readAudioFile(const std::string& path) {
  AudioReader reader(path);
  AudioFile result;
  result.format = reader.format();
  result.audio.sampleRate = reader.sampleRate();
  result.audio.channels.assign(static_cast<size_t>(reader.numChannels()), {});
  std::vector<std::vector<float>> block(static_cast<size_t>(reader.numChannels()),
                                        std::vector<float>(static_cast<size_t>(kChunkFrames)));
  std::vector<float*> pointers;
  for (auto& b : block)
    pointers.push_back(b.data());
  while (const int64_t got = reader.read(pointers.data(), kChunkFrames))
    for (size_t c = 0; c < block.size(); ++c)
      result.audio.channels[c].insert(
          result.audio.channels[c].end(), block[c].begin(), block[c].begin() + got);
  return result;
}

// Picks the container from the extension and the subtype from the input. 24-bit WAV to .aiff stays
// 24-bit; 8-bit input becomes PCM 16; float or 32-bit input to .flac becomes PCM 24. An
// inputFormat of 0 gives float, or PCM 24 for FLAC. With --float, FLAC throws and the others use
// 32-bit float.
int outputFormatFor(const std::string& path, int inputFormat, bool forceFloat) {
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
  if (forceFloat) {
    if (major == SF_FORMAT_FLAC)
      throw Error("FLAC cannot hold 32-bit float samples (use .wav or .aiff with --float)");
    return major | SF_FORMAT_FLOAT;
  }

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

  // Checks the chosen pair with libsndfile using a sample 44.1 kHz stereo setup; a pair it rejects
  // falls back to float, or to PCM 24 for FLAC.
  SF_INFO probe{};
  probe.samplerate = 44100;
  probe.channels = 2;
  probe.format = major | subtype;
  if (!sf_format_check(&probe))
    probe.format = major | (major == SF_FORMAT_FLAC ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT);
  return probe.format;
}

// Builds "." + base + ".tmp-XXXXXX", cut to fit nameMax. For a 250-byte base and a limit of 255, 1
// + 250 + 11 = 262 is too long, so 243 bytes are kept. The loop then steps back over UTF-8
// continuation bytes (10xxxxxx) so the cut lands where a character starts; a limit of 12 or less
// keeps no base at all.
std::string temporaryNameFor(const std::string& baseName, size_t nameMax) {
  const std::string suffix = ".tmp-XXXXXX";
  size_t keep = baseName.size();
  if (1 + keep + suffix.size() > nameMax) {
    keep = nameMax > 1 + suffix.size() ? nameMax - 1 - suffix.size() : 0;
    // Cut between characters, not inside one.
    while (keep > 0 && (static_cast<unsigned char>(baseName[keep]) & 0xC0) == 0x80)
      --keep;
  }
  return "." + baseName.substr(0, keep) + suffix;
}

// The destructor body closes the handle and then the descriptor. Only after that are the members
// destroyed, and the guard unlinks an uncommitted temporary file that is already closed.
struct AudioWriter::File {
  std::string temp;
  int fd = -1;
  std::unique_ptr<TempFileGuard> guard;
  SndfilePtr handle;
  ~File() {
    handle.reset();
    if (fd >= 0)
      ::close(fd);
  }
};

AudioWriter::AudioWriter(const std::string& path, int format, double sampleRate, int numChannels)
    : mPath(path), mFile(std::make_unique<File>()), mChannels(numChannels) {
  const std::string folder = folderOf(path);
  const std::string base = baseNameOf(path);
  struct stat st {};
  // An existing folder at the target is rejected; a target that does not exist yet is fine.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw Error("cannot write output '" + path + "': it is a folder");
  const size_t nameMax = nameMaxOf(folder);
  if (base.size() > nameMax)
    throw Error("cannot write output '" + path + "': its file name is " + std::to_string(base.size()) +
                " bytes long, the folder allows " + std::to_string(nameMax));

  // The temporary file sits in the target's folder, so the final rename stays within one file
  // system.
  mFile->temp = folder + "/" + temporaryNameFor(base, nameMax);
  // mkstemp replaces XXXXXX in the string's own buffer, so mFile->temp ends up holding the real
  // name.
  mFile->fd = ::mkstemp(mFile->temp.data());
  if (mFile->fd < 0)
    throw Error("cannot write output in '" + folder + "': " + std::strerror(errno));
  // The guard is made as soon as the file exists, so every later throw, and any interrupt, removes
  // it.
  mFile->guard = std::make_unique<TempFileGuard>(mFile->temp);

  // mkstemp makes the file private; give it the permissions a new file normally gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(mFile->fd, 0666 & ~mask);

  SF_INFO info{};
  info.samplerate = static_cast<int>(std::lround(sampleRate));
  info.channels = numChannels;
  info.format = format;
  // libsndfile leaves the descriptor open; File closes it.
  mFile->handle.reset(sf_open_fd(mFile->fd, SFM_WRITE, &info, SF_FALSE));
  if (!mFile->handle)
    throw Error("cannot write output '" + path + "': " + sf_strerror(nullptr));

  const int bits = pcmBits(subtypeOf(format));
  // 8-bit subtypes and float subtypes both set mBits to 0 and take the float path, leaving the
  // conversion to libsndfile.
  mBits = bits >= 16 ? bits : 0;
  if (mBits > 0)
    mIntChunk.resize(static_cast<size_t>(kChunkFrames * numChannels));
  else
    mFloatChunk.resize(static_cast<size_t>(kChunkFrames * numChannels));
}

AudioWriter::~AudioWriter() = default;

// Interleaves up to 4096 frames per chunk. PCM goes through toLeftJustifiedPcm, which adds clipped
// samples to mClipped. A short write throws, and the unfinished temporary file stays until the
// writer is destroyed.
void AudioWriter::write(const float* const* channels, int64_t frames) {
  if (!mFile->handle)
    throw Error("cannot write output '" + mPath + "': already closed");
  for (int64_t start = 0; start < frames; start += kChunkFrames) {
    const sf_count_t count = std::min<int64_t>(kChunkFrames, frames - start);
    for (sf_count_t f = 0; f < count; ++f)
      for (int c = 0; c < mChannels; ++c) {
        const float x = channels[c][start + f];
        const size_t at = static_cast<size_t>(f * mChannels + c);
        if (mBits > 0)
          mIntChunk[at] = toLeftJustifiedPcm(x, mBits, mClipped);
        else
          mFloatChunk[at] = x;
      }
    const sf_count_t written = mBits > 0 ? sf_writef_int(mFile->handle.get(), mIntChunk.data(), count)
                                         : sf_writef_float(mFile->handle.get(), mFloatChunk.data(), count);
    if (written != count)
      throw Error("cannot write output '" + mPath + "': " + sf_strerror(mFile->handle.get()));
  }
}

// The order matters. Closing flushes the header, fsync runs on the descriptor that is still open,
// and rename replaces the target in one step. Only then is the guard marked, so a failure at any
// step leaves the guard to delete the temporary file.
void AudioWriter::commit() {
  if (!mFile->handle)
    throw Error("cannot write output '" + mPath + "': already closed");
  if (sf_close(mFile->handle.release()) != 0)
    throw Error("cannot write output '" + mPath + "': closing failed");
  if (::fsync(mFile->fd) != 0)
    throw Error("cannot write output '" + mPath + "': " + std::strerror(errno));
  if (::rename(mFile->temp.c_str(), mPath.c_str()) != 0)
    throw Error("cannot write output '" + mPath + "': " + std::strerror(errno));
  mFile->guard->commit();
}

// Writes every frame in one call and commits; if anything throws, the target stays untouched and
// the temporary file is removed.
void writeAudioFileAtomic(const std::string& path, const Audio& audio, int format) {
  AudioWriter writer(path, format, audio.sampleRate, audio.numChannels());
  std::vector<const float*> pointers;
  for (const auto& channel : audio.channels)
    pointers.push_back(channel.data());
  writer.write(pointers.data(), audio.numFrames());
  writer.commit();
}

// Compares device and inode, so two different paths to one file match. It returns false when
// either path cannot be stat'ed, for example an output that does not exist yet.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
    return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// WAV with 24-bit PCM gives "WAV 24-bit PCM". An unknown container is named by libsndfile's format
// info, or "unknown", and an unknown subtype adds nothing.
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
