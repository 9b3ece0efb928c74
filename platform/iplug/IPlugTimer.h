#pragma once
// A periodic callback on a thread of its own. Creating and stopping it
// allocate and join: main thread only.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace iplug {
class Timer {
public:
  using ITimerFunction = std::function<void(Timer&)>;

  static std::unique_ptr<Timer> Create(ITimerFunction func, int intervalMs);
  ~Timer(); // stops
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Waits for a running callback to end; no callback runs afterwards.
  void Stop();
  int GetIntervalMs() const { return mIntervalMs; }

private:
  Timer(ITimerFunction func, int intervalMs);
  void Run();

  ITimerFunction mFunction;
  int mIntervalMs;
  std::mutex mMutex;
  std::condition_variable mWake;
  bool mStopping = false;
  std::thread mThread;
};
} // namespace iplug
