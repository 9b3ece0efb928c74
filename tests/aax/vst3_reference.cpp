// Renders the Windows AAX host's signal through the Linux VST3 bundle and
// compares the AAX module's output, written under Wine, with it.
//   vst3_reference <Umbergrove.vst3> <folder with aax-mono.f32 and aax-stereo.f32>
// Prints the largest difference in dB below full scale per configuration;
// exits non-zero when an output is missing or differs by more than the two C
// libraries explain: their float sine, cosine and arctangent differ in the
// last bits, and the shifter carries each peak's phase from frame to frame,
// so the sub-bass drifts apart by a few hundredths of a degree (about
// -69 to -73 dBFS measured).

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "aax_signal.h"
#include "vst3host/PluginInstance.h"

namespace {
constexpr double kLimitDb = -60.0;

bool ReadChannels(const std::string& path, int nChannels, std::vector<std::vector<float>>& out) {
  std::ifstream file(path, std::ios::binary);
  out.assign(nChannels, std::vector<float>(aaxtest::kSignalFrames));
  for (auto& channel : out)
    if (!file.read(reinterpret_cast<char*>(channel.data()), channel.size() * sizeof(float)))
      return false;
  return file.peek() == std::char_traits<char>::eof();
}
} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vst3_reference <bundle> <folder>\n");
    return 2;
  }
  std::string error;
  auto module = vst3host::Module::load(argv[1], error);
  if (!module) {
    std::fprintf(stderr, "cannot load %s: %s\n", argv[1], error.c_str());
    return 1;
  }

  int status = 0;
  for (int nChannels = 1; nChannels <= 2; ++nChannels) {
    const std::string name = nChannels == 1 ? "mono" : "stereo";
    std::vector<std::vector<float>> aax;
    if (!ReadChannels(std::string(argv[2]) + "/aax-" + name + ".f32", nChannels, aax)) {
      std::fprintf(stderr, "%s: the AAX output is missing or of another length\n", name.c_str());
      return 1;
    }
    auto plugin = vst3host::PluginInstance::create(module, module->firstAudioEffect()->cid, error);
    if (!plugin || !plugin->startProcessing(
                       {aaxtest::kSignalRate, aaxtest::kSignalBlock, nChannels, nChannels}, error)) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
      return 1;
    }
    std::vector<std::vector<float>> in, out(nChannels, std::vector<float>(aaxtest::kSignalFrames));
    for (int c = 0; c < nChannels; ++c)
      in.push_back(aaxtest::SignalChannel(c));
    for (int pos = 0; pos < aaxtest::kSignalFrames; pos += aaxtest::kSignalBlock) {
      const int n = std::min(aaxtest::kSignalBlock, aaxtest::kSignalFrames - pos);
      std::vector<const float*> ins;
      std::vector<float*> outs;
      for (int c = 0; c < nChannels; ++c) {
        ins.push_back(in[c].data() + pos);
        outs.push_back(out[c].data() + pos);
      }
      plugin->process(ins.data(), outs.data(), n);
    }

    double maxDiff = 0, peak = 0;
    for (int c = 0; c < nChannels; ++c)
      for (int i = 0; i < aaxtest::kSignalFrames; ++i) {
        maxDiff = std::max(maxDiff, std::fabs(double(out[c][i]) - aax[c][i]));
        peak = std::max(peak, std::fabs(double(out[c][i])));
      }
    const double diffDb = maxDiff > 0 ? 20 * std::log10(maxDiff) : -INFINITY;
    std::printf(
        "%s: AAX (Windows) against VST3 (Linux): largest difference %.1f dBFS, output peak %.1f dBFS\n",
        name.c_str(),
        diffDb,
        20 * std::log10(peak));
    if (!(diffDb <= kLimitDb) || peak < 0.1)
      status = 1;
  }
  return status;
}
