#include "IPlugTimer.h"

#include <chrono>

namespace iplug {
std::unique_ptr<Timer> Timer::Create(ITimerFunction func, int intervalMs) {
  return std::unique_ptr<Timer>(new Timer(std::move(func), intervalMs));
}

Timer::Timer(ITimerFunction func, int intervalMs)
    : mFunction(std::move(func)), mIntervalMs(intervalMs > 0 ? intervalMs : 1) {
  mThread = std::thread([this] { Run(); });
}

Timer::~Timer() { Stop(); }

void Timer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mStopping = true;
  }
  mWake.notify_all();
  if (mThread.joinable() && mThread.get_id() != std::this_thread::get_id())
    mThread.join();
}

void Timer::Run() {
  auto next = std::chrono::steady_clock::now();
  for (;;) {
    next += std::chrono::milliseconds(mIntervalMs);
    {
      std::unique_lock<std::mutex> lock(mMutex);
      if (mWake.wait_until(lock, next, [this] { return mStopping; }))
        return;
    }
    mFunction(*this);
  }
}
} // namespace iplug
