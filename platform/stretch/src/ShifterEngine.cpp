#include "signalsmith-stretch.h"

#include <algorithm>
#include <vector>

namespace signalsmith {
namespace stretch {
namespace detail {

struct ShifterEngine::State {
  std::vector<std::vector<float>> in, out;
};

ShifterEngine::ShifterEngine() : state_(new State) {}
ShifterEngine::~ShifterEngine() = default;

void ShifterEngine::reset() noexcept {
  for (auto& v : state_->in) std::fill(v.begin(), v.end(), 0.f);
  for (auto& v : state_->out) std::fill(v.begin(), v.end(), 0.f);
}

void ShifterEngine::configure(int channels, int blockSamples, int intervalSamples) {
  channels_ = channels;
  block_ = blockSamples;
  interval_ = intervalSamples;
  state_->in.assign(std::max(channels, 2), std::vector<float>(block_));
  state_->out.assign(std::max(channels, 2), std::vector<float>(block_));
}

void ShifterEngine::setTransposeFactor(float, float) noexcept {}
float* ShifterEngine::inputBlock(int channel) noexcept { return state_->in[channel].data(); }
const float* ShifterEngine::outputBlock(int channel) const noexcept { return state_->out[channel].data(); }
void ShifterEngine::processBlock() noexcept {}

}  // namespace detail
}  // namespace stretch
}  // namespace signalsmith
