// Host calls that VST3 allows to overlap, made at once: instances created from
// two threads, and a UI thread's controller and state calls while the audio
// thread processes. Run under ThreadSanitizer as well.
//
// There is no editor view yet, so editor edits are not among the UI calls;
// the plug-in's own concurrency test makes them directly.
//
// The soak is randomised from a printed seed. UMBERGROVE_SOAK_SECONDS sets its
// length (default 3) and UMBERGROVE_SOAK_SEED its seed, so a long run or a
// failing seed can be replayed (the threads' interleaving cannot).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Vst3TestHost.h"
#include "vst3host/HostObjects.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using vst3host::MemoryStream;

namespace {

constexpr ParamID kHostBypass = 0x10000;
constexpr ParamID kPreset = 0x10001;
constexpr int kNumParams = 11;
constexpr int kStateSize = kNumParams * 8 + 4;
constexpr ParamID kBypassParam = 0;

// The largest gains the parameters allow: Sub Level +10 dB, Output Trim +6 dB.
const double kMaxSubGain = std::pow(10.0, 10.0 / 20.0);
const double kMaxTrimGain = std::pow(10.0, 6.0 / 20.0);

double EnvDouble(const char* name, double fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text)
    return fallback;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  return (end != text && std::isfinite(v) && v > 0) ? v : fallback;
}

uint64_t EnvSeed(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text)
    return fallback;
  return std::strtoull(text, nullptr, 0);
}

std::vector<char> StateBytes(const std::vector<double>& values, int32_t hostBypass) {
  std::vector<char> bytes(static_cast<size_t>(kStateSize));
  for (size_t i = 0; i < values.size(); ++i)
    std::memcpy(bytes.data() + 8 * i, &values[i], 8); // little-endian host
  std::memcpy(bytes.data() + 8 * kNumParams, &hostBypass, 4);
  return bytes;
}

double StateValue(const std::vector<char>& bytes, int idx) {
  double v = 0;
  std::memcpy(&v, bytes.data() + 8 * idx, 8);
  return v;
}

// A test signal whose peak never exceeds `amp`.
class Signal {
public:
  Signal(std::mt19937_64& rng, double rate, double amp) : mRate(rate), mAmp(amp) {
    mKind = static_cast<int>(rng() % 4);
    mHz = 20.0 + std::uniform_real_distribution<double>(0.0, 1.0)(rng) * 300.0;
    mNoise.seed(rng());
  }
  double next() {
    const double t = static_cast<double>(mPos++) / mRate;
    switch (mKind) {
    case 0: // noise
      return mAmp * std::uniform_real_distribution<double>(-1.0, 1.0)(mNoise);
    case 1: // sine
      return mAmp * std::sin(2.0 * M_PI * mHz * t);
    case 2: { // a kick every 0.37 s: a falling sweep that decays
      const double k = std::fmod(t, 0.37);
      return mAmp * std::exp(-k * 12.0) *
             std::sin(2.0 * M_PI * (mHz * k + 40.0 * (1.0 - std::exp(-k * 30.0))));
    }
    default: // square bursts with silence between
      return std::fmod(t, 0.5) < 0.2 ? (std::sin(2.0 * M_PI * mHz * t) >= 0 ? mAmp : -mAmp) : 0.0;
    }
  }

private:
  double mRate;
  double mAmp;
  int mKind = 0;
  double mHz = 50.0;
  std::mt19937_64 mNoise;
  long long mPos = 0;
};

struct RoundResult {
  long long blocks = 0;
  long long uiCalls = 0;
  double worstRatio = 0.0; // output peak / input peak
  std::string fault;       // first fault found, empty when none
};

// One round: a fresh processing set-up, then audio and UI threads at once.
// The round's audio ends early once `deadline` has passed (slow builds).
RoundResult SoakRound(vst3host::PluginInstance& plug, uint64_t roundSeed, double audioSeconds,
                      std::chrono::steady_clock::time_point deadline) {
  RoundResult result;
  std::mt19937_64 rng(roundSeed);
  // Up to 96 kHz: above, the single-precision design of the lowest cut-offs
  // is off on its own, whatever the threads do.
  const double rates[] = {22050.0, 44100.0, 48000.0, 88200.0, 96000.0};
  const int32 maxBlocks[] = {1, 17, 64, 500, 512, 4096, 8192};
  vst3host::ProcessConfig config;
  config.sampleRate = rates[rng() % std::size(rates)];
  config.maxBlockSize = maxBlocks[rng() % std::size(maxBlocks)];
  config.inputChannels = config.outputChannels = (rng() % 3 == 0) ? 1 : 2;
  config.sampleSize = (rng() % 2) ? kSample64 : kSample32;
  const double amp = std::uniform_real_distribution<double>(0.05, 1.0)(rng);
  const uint64_t audioSeed = rng();
  const uint64_t uiSeed = rng();

  std::ostringstream where;
  where << "rate " << config.sampleRate << ", max block " << config.maxBlockSize << ", "
        << config.inputChannels << " ch, " << (config.sampleSize == kSample64 ? 64 : 32) << "-bit, peak "
        << amp;
  std::string error;
  if (!plug.startProcessing(config, error)) {
    result.fault = "cannot start processing (" + where.str() + "): " + error;
    return result;
  }

  // Beyond what the gains allow the output is a fault: the dry signal plus
  // the sub at its largest level, through the largest trim. Before its gain
  // the sub may peak above the input (an octave below a square wave reaches
  // 2.4 times its peak), hence the factor 3.
  const double bound = kMaxTrimGain * (1.0 + 3.0 * kMaxSubGain);
  std::atomic<bool> audioDone{false};
  std::string audioFault;
  double worst = 0.0;
  long long blocks = 0;

  std::thread audio([&] {
    std::mt19937_64 arng(audioSeed);
    Signal signal(arng, config.sampleRate, amp);
    const int channels = config.inputChannels;
    const int maxBlock = config.maxBlockSize;
    std::vector<std::vector<float>> in32(channels, std::vector<float>(maxBlock)),
        out32(channels, std::vector<float>(maxBlock));
    std::vector<std::vector<double>> in64(channels, std::vector<double>(maxBlock)),
        out64(channels, std::vector<double>(maxBlock));
    std::vector<const float*> inPtr32;
    std::vector<float*> outPtr32;
    std::vector<const double*> inPtr64;
    std::vector<double*> outPtr64;
    for (int c = 0; c < channels; ++c) {
      inPtr32.push_back(in32[c].data());
      outPtr32.push_back(out32[c].data());
      inPtr64.push_back(in64[c].data());
      outPtr64.push_back(out64[c].data());
    }
    const long long total = static_cast<long long>(audioSeconds * config.sampleRate);
    long long done = 0;
    while (done < total && audioFault.empty() &&
           (blocks % 64 != 63 || std::chrono::steady_clock::now() < deadline)) {
      int n = maxBlock;
      const int pick = static_cast<int>(arng() % 10);
      if (pick == 0)
        n = 0; // a parameter flush
      else if (pick < 4)
        n = 1 + static_cast<int>(arng() % static_cast<uint64_t>(std::min(maxBlock, 64)));
      else if (pick < 7)
        n = 1 + static_cast<int>(arng() % static_cast<uint64_t>(maxBlock));
      // Automation with the block: a few parameters, sometimes several
      // points each, now and then the host bypass.
      const int nChanges = static_cast<int>(arng() % 4);
      for (int k = 0; k < nChanges; ++k) {
        const ParamID id = (arng() % 40 == 0) ? kHostBypass : static_cast<ParamID>(arng() % kNumParams);
        const int points = 1 + static_cast<int>(arng() % 3);
        for (int p = 0; p < points; ++p) {
          const int32 offset = n > 0 ? static_cast<int32>(arng() % static_cast<uint64_t>(n)) : 0;
          double v = std::uniform_real_distribution<double>(0.0, 1.0)(arng);
          if (id == kHostBypass || id == kBypassParam)
            v = (arng() % 8 == 0) ? 1.0 : 0.0;
          plug.inputChanges().add(id, offset, v);
        }
      }
      for (int i = 0; i < n; ++i) {
        for (int c = 0; c < channels; ++c) {
          const double x = c == 0 ? signal.next() : in64[0][i] * 0.7;
          in64[c][i] = x;
          in32[c][i] = static_cast<float>(x);
        }
      }
      const tresult r = config.sampleSize == kSample64 ? plug.process(inPtr64.data(), outPtr64.data(), n)
                                                       : plug.process(inPtr32.data(), outPtr32.data(), n);
      if (r != kResultOk) {
        audioFault = "process returned " + std::to_string(r);
        break;
      }
      for (int c = 0; c < channels && audioFault.empty(); ++c) {
        for (int i = 0; i < n; ++i) {
          const double y = config.sampleSize == kSample64 ? out64[c][i] : static_cast<double>(out32[c][i]);
          const double ratio = std::fabs(y) / amp;
          if (!(ratio <= bound)) {
            std::ostringstream msg;
            msg << "output " << y << " at sample " << done + i << " of channel " << c << " (input peak "
                << amp << ", limit " << bound * amp << ")";
            audioFault = msg.str();
            break;
          }
          worst = std::max(worst, ratio);
        }
      }
      done += n;
      ++blocks;
    }
    audioDone = true;
  });

  // The UI thread: everything a host's main thread may do while audio runs.
  std::mt19937_64 urng(uiSeed);
  IEditController* ctl = plug.controller();
  IComponent* comp = plug.component();
  std::string uiFault;
  long long calls = 0;
  auto check = [&](bool ok, const char* what) {
    if (!ok && uiFault.empty())
      uiFault = what;
  };
  while (!audioDone && uiFault.empty()) {
    const int action = static_cast<int>(urng() % 20);
    if (action < 8) {
      const ParamID id = static_cast<ParamID>(urng() % kNumParams);
      const double v = std::uniform_real_distribution<double>(0.0, 1.0)(urng);
      check(ctl->setParamNormalized(id, v) == kResultOk, "setParamNormalized refused a value");
      const double back = ctl->getParamNormalized(id);
      check(back >= 0.0 && back <= 1.0, "getParamNormalized out of 0..1");
    } else if (action < 11) {
      // A program change through the preset parameter.
      const int program = static_cast<int>(urng() % 11);
      check(ctl->setParamNormalized(kPreset, program / 10.0) == kResultOk, "a program change was refused");
    } else if (action < 14) {
      // A state restore on the component and the controller: values anywhere
      // in their ranges, plain as the state holds them.
      std::vector<double> values(kNumParams);
      for (int i = 0; i < kNumParams; ++i)
        values[i] = ctl->normalizedParamToPlain(static_cast<ParamID>(i),
                                                std::uniform_real_distribution<double>(0.0, 1.0)(urng));
      values[kBypassParam] = (urng() % 6 == 0) ? 1.0 : 0.0;
      const auto bytes = StateBytes(values, (urng() % 10 == 0) ? 1 : 0);
      // One object: the controller's setState is the component's.
      auto forComponent = MemoryStream::make(bytes, true);
      check((urng() % 2 ? comp->setState(forComponent.get()) : ctl->setState(forComponent.get())) ==
                kResultOk,
            "setState refused a valid state");
      auto forController = MemoryStream::make(bytes, true);
      check(ctl->setComponentState(forController.get()) == kResultOk, "setComponentState refused a state");
    } else if (action < 17) {
      auto stream = MemoryStream::make();
      check((urng() % 2 ? comp->getState(stream.get()) : ctl->getState(stream.get())) == kResultOk,
            "getState failed");
      const auto& bytes = stream->bytes();
      check(bytes.size() == static_cast<size_t>(kStateSize), "getState wrote a state of the wrong size");
      for (int i = 0; i < kNumParams && bytes.size() == static_cast<size_t>(kStateSize); ++i) {
        const double v = StateValue(bytes, i);
        const double n = ctl->plainParamToNormalized(static_cast<ParamID>(i), v);
        check(std::isfinite(v) &&
                  std::fabs(ctl->normalizedParamToPlain(static_cast<ParamID>(i), n) - v) < 1e-6,
              "getState holds a value outside its parameter's range");
      }
    } else if (action < 19) {
      String128 text{};
      const ParamID id = static_cast<ParamID>(urng() % kNumParams);
      check(ctl->getParamStringByValue(id, ctl->getParamNormalized(id), text) == kResultOk && text[0] != 0,
            "no value text");
    } else {
      check(ctl->setParamNormalized(kHostBypass, (urng() % 4 == 0) ? 1.0 : 0.0) == kResultOk,
            "the host bypass was refused");
    }
    ++calls;
    if (urng() % 4 == 0)
      std::this_thread::yield();
  }
  audio.join();
  plug.stopProcessing();

  result.blocks = blocks;
  result.uiCalls = calls;
  result.worstRatio = worst;
  if (!audioFault.empty())
    result.fault = "audio: " + audioFault + " (" + where.str() + ")";
  else if (!uiFault.empty())
    result.fault = "UI: " + uiFault + " (" + where.str() + ")";
  return result;
}

TEST(Vst3Concurrency, TwoThreadsCreateInstancesAtOnce) {
  auto module = vst3test::bundle();
  ASSERT_TRUE(module && module->firstAudioEffect());
  constexpr int kRounds = 8;
  std::atomic<int> ready{0};
  std::atomic<int> good{0};
  auto worker = [&] {
    ++ready;
    while (ready < 2) {
    }
    for (int i = 0; i < kRounds; ++i) {
      void* obj = nullptr;
      if (module->factory()->createInstance(module->firstAudioEffect()->cid, Vst::IComponent::iid, &obj) !=
          kResultOk)
        continue;
      auto* component = static_cast<Vst::IComponent*>(obj);
      void* c = nullptr;
      if (component->initialize(nullptr) == kResultOk &&
          component->queryInterface(Vst::IEditController::iid, &c) == kResultOk) {
        auto* controller = static_cast<Vst::IEditController*>(c);
        if (controller->getParameterCount() == 13 && controller->getParamNormalized(5) == 1.0)
          ++good;
        controller->release();
      }
      component->terminate();
      component->release();
    }
  };
  std::thread a(worker), b(worker);
  a.join();
  b.join();
  EXPECT_EQ(good, 2 * kRounds);
}

// The audio thread processes while the UI thread sets values and restores
// states: every call on both threads succeeds, what was set reads back whole,
// and the engine runs with the last state restored.
TEST(Vst3Concurrency, ProcessWhileAnotherThreadSetsValuesAndStates) {
  auto plug = vst3test::makeInstance();
  ASSERT_TRUE(plug);
  vst3host::ProcessConfig config;
  config.maxBlockSize = 64;
  std::string error;
  ASSERT_TRUE(plug->startProcessing(config, error)) << error;
  IEditController* ctl = plug->controller();
  IComponent* comp = plug->component();

  // Every value on its parameter's grid, so a state reads back byte for byte.
  const auto stateA = StateBytes({0, -6.5, 45, -2.5, 35, 1, 0, 0, 1, 1, 12.5}, 0);
  const auto stateB = StateBytes({0, 4, 150, 1.5, 80, 0, 1, 1, 0, 0, -30}, 0);
  std::atomic<bool> uiDone{false};
  tresult processResult = kResultOk;
  bool finite = true;
  long long blocks = 0;
  std::thread audio([&] {
    std::vector<float> in(64), l(64), r(64);
    const float* ins[] = {in.data(), in.data()};
    float* outs[] = {l.data(), r.data()};
    long long pos = 0;
    while (!uiDone || blocks < 100) {
      for (float& x : in)
        x = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 55.0 * static_cast<double>(pos++) / 44100.0));
      const tresult result = plug->process(ins, outs, 64);
      if (result != kResultOk)
        processResult = result;
      for (int i = 0; i < 64; ++i)
        finite = finite && std::isfinite(l[i]) && std::isfinite(r[i]);
      ++blocks;
    }
  });

  for (int i = 0; i < 20000; ++i) {
    const ParamID id = static_cast<ParamID>(i % kNumParams);
    const double v = ((i * 7) % 11) / 10.0;
    EXPECT_EQ(ctl->setParamNormalized(id, v), kResultOk) << i;
    const double expected = ctl->plainParamToNormalized(id, ctl->normalizedParamToPlain(id, v));
    EXPECT_NEAR(ctl->getParamNormalized(id), expected, 1e-9) << "parameter " << id;

    const auto& state = (i % 2) ? stateA : stateB;
    auto in = MemoryStream::make(state, true);
    EXPECT_EQ(comp->setState(in.get()), kResultOk) << i;
    auto out = MemoryStream::make();
    EXPECT_EQ(comp->getState(out.get()), kResultOk) << i;
    EXPECT_EQ(out->bytes(), state) << i;
  }
  // Last: the plug-in's own bypass, which the engine must follow.
  auto bypassed = StateBytes({1, 4, 150, 1.5, 80, 0, 1, 1, 0, 0, -30}, 0);
  auto bypassStream = MemoryStream::make(bypassed, true);
  EXPECT_EQ(comp->setState(bypassStream.get()), kResultOk);
  uiDone = true;
  audio.join();
  EXPECT_EQ(processResult, kResultOk);
  EXPECT_TRUE(finite);

  // Bypassed, the output is the input exactly one latency later.
  const int latency = static_cast<int>(plug->latencySamples());
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  std::vector<float> input, output;
  for (int pos = 0; pos < latency + 1024; pos += 64) {
    std::vector<float> in(64), l(64), r(64);
    for (float& x : in)
      x = noise(rng);
    const float* ins[] = {in.data(), in.data()};
    float* outs[] = {l.data(), r.data()};
    ASSERT_EQ(plug->process(ins, outs, 64), kResultOk);
    input.insert(input.end(), in.begin(), in.end());
    output.insert(output.end(), l.begin(), l.end());
  }
  for (size_t i = static_cast<size_t>(latency); i < output.size(); ++i)
    ASSERT_EQ(output[i], input[i - static_cast<size_t>(latency)]) << "sample " << i;
}

// Sub Mode set to stereo while audio runs: the stereo sub needs the pitch
// shifter's second channel, which runs only from the next block on (set from
// the UI thread) and has output of its own only from the shifter's next block
// on. Until then nothing may read what that channel last held: the sub of the
// last stereo stretch, long gone.
TEST(Vst3Concurrency, SubModeSetDuringABlockNeverReplaysAnOldSub) {
  auto plug = vst3test::makeInstance();
  ASSERT_TRUE(plug);
  vst3host::ProcessConfig config;
  config.maxBlockSize = 8192;
  std::string error;
  ASSERT_TRUE(plug->startProcessing(config, error)) << error;
  IComponent* comp = plug->component();
  auto setSubMode = [&](double mode) {
    auto stream = MemoryStream::make(StateBytes({0, 0, 60, 0, 20, 1, 1, 0, 0, mode, 0}, 0), true);
    return comp->setState(stream.get());
  };
  std::vector<float> left(8192), right(8192), outL(8192), outR(8192);
  const float* ins[] = {left.data(), right.data()};
  float* outs[] = {outL.data(), outR.data()};
  long long pos = 0;
  // The loudest right output sample of the blocks from `measureFrom` on.
  auto run = [&](int blocks, bool tone, int measureFrom) {
    float loudest = 0.f;
    for (int b = 0; b < blocks; ++b) {
      for (int i = 0; i < 8192; ++i, ++pos)
        right[i] = tone ? static_cast<float>(0.5 * std::sin(2.0 * M_PI * 110.0 * pos / 44100.0)) : 0.f;
      EXPECT_EQ(plug->process(ins, outs, 8192), kResultOk);
      for (float y : outR)
        loudest = b >= measureFrom ? std::max(loudest, std::fabs(y)) : loudest;
    }
    return loudest;
  };

  // Arms the second channel: a stereo sub of a tone on the right, then mono
  // and silence until the output is silent.
  auto arm = [&] {
    ASSERT_EQ(setSubMode(1), kResultOk);
    run(3, true, 3);
    ASSERT_EQ(setSubMode(0), kResultOk);
    ASSERT_LT(run(4, false, 3), 1e-6f);
  };

  // Stereo from the host's automation, at a block start: the second channel
  // starts in the middle of the shifter's block.
  arm();
  plug->inputChanges().add(9, 0, 1.0);
  EXPECT_LT(run(3, false, 0), 1e-6f) << "automation";

  int hits = 0;
  for (int round = 0; round < 12; ++round) {
    arm();
    // Stereo again, from another thread, while silence is processed.
    std::atomic<bool> go{false};
    std::thread ui([&] {
      while (!go) {
      }
      std::this_thread::sleep_for(std::chrono::microseconds(50 * (round % 7)));
      EXPECT_EQ(setSubMode(1), kResultOk);
    });
    go = true;
    const float loudest = run(3, false, 0);
    ui.join();
    if (loudest > 1e-6f)
      ++hits;
  }
  EXPECT_EQ(hits, 0) << "rounds in which silence came out with an old sub";
}

// State restores, parameter sets and program changes from a UI thread while
// the audio thread processes with automation: the output stays within what
// the gains allow, and every call on either thread answers as it should.
TEST(Vst3Concurrency, SoakOfHostCallsKeepsTheOutputBounded) {
  const double seconds = EnvDouble("UMBERGROVE_SOAK_SECONDS", 3.0);
  const uint64_t seed = EnvSeed("UMBERGROVE_SOAK_SEED", 0x5eedb0a7c0ffeeULL);
  std::ostringstream seedText;
  seedText << "0x" << std::hex << seed;
  RecordProperty("seed", seedText.str());
  std::cout << "soak seed " << seedText.str() << " for " << seconds << " s\n";

  const auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  long long rounds = 0, blocks = 0, calls = 0;
  double worst = 0.0;
  do {
    // A round's audio covers a few pitch-shifter blocks at every rate.
    // A fresh instance each round, as a new insert: the soak is about the
    // threads, not about what one preparation leaves to the next.
    auto plug = vst3test::makeInstance();
    ASSERT_TRUE(plug);
    const RoundResult r =
        SoakRound(*plug, seed + 0x9E3779B97F4A7C15ULL * static_cast<uint64_t>(rounds), 0.6, deadline);
    ASSERT_TRUE(r.fault.empty()) << "seed " << seedText.str() << ", round " << rounds << ": " << r.fault;
    blocks += r.blocks;
    calls += r.uiCalls;
    worst = std::max(worst, r.worstRatio);
    ++rounds;
  } while (std::chrono::steady_clock::now() < deadline);
  std::cout << "soak: " << rounds << " rounds, " << blocks << " blocks, " << calls
            << " UI calls, largest output / input peak " << worst << "\n";
  EXPECT_GT(calls, 0);
}

} // namespace
