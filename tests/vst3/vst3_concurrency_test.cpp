// Instances created from two threads at once are built one after the other
// and come out whole.

#include <atomic>
#include <thread>

#include "Vst3TestHost.h"

using namespace Steinberg;

namespace {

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

} // namespace
