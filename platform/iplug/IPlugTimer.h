#pragma once
// A periodic callback on a thread of its own. Creating and stopping it
// allocate and join: main thread only.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#ifndef _WIN32
#include <mutex>
#include <thread>
#endif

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
#ifdef _WIN32
  // MinGW-w64's default thread model has no std::thread: a Win32 thread that
  // waits on a stop event.
  static unsigned long __stdcall ThreadProc(void* timer);
  void* mWake = nullptr;
  void* mThread = nullptr;
  unsigned long mThreadId = 0;
#else
  std::mutex mMutex;
  std::condition_variable mWake;
  bool mStopping = false;
  std::thread mThread;
#endif
};
} // namespace iplug
