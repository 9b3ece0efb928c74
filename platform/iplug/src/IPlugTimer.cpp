/*
 * Calls a function every interval on its own thread: the thread waits for a stop signal with a
 * deadline, runs the function whenever the deadline passes, and leaves when signalled.
 */
#include "IPlugTimer.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <chrono>
#endif

namespace iplug {
std::unique_ptr<Timer> Timer::Create(ITimerFunction func, int intervalMs) {
  return std::unique_ptr<Timer>(new Timer(std::move(func), intervalMs));
}

#ifdef _WIN32
// An interval below 1 ms becomes 1.
Timer::Timer(ITimerFunction func, int intervalMs)
    : mFunction(std::move(func)), mIntervalMs(intervalMs > 0 ? intervalMs : 1) {
  // Manual reset: once stopped, every later wait returns at once.
  mWake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  mThread = CreateThread(nullptr, 0, ThreadProc, this, 0, &mThreadId);
}

Timer::~Timer() {
  Stop();
  CloseHandle(mWake);
}

unsigned long __stdcall Timer::ThreadProc(void* timer) {
  static_cast<Timer*>(timer)->Run();
  return 0;
}

void Timer::Stop() {
  SetEvent(mWake);
  // Called from the callback, Stop only signals, and the thread ends after the callback returns;
  // clearing the handle lets a second Stop skip the wait.
  if (mThread && GetCurrentThreadId() != mThreadId) {
    WaitForSingleObject(mThread, INFINITE);
    CloseHandle(mThread);
    mThread = nullptr;
  }
}

void Timer::Run() {
  ULONGLONG next = GetTickCount64();
  for (;;) {
    // Deadlines step forward from the start time, so they do not drift; after a late callback the
    // wait times out at once and calls run back to back until caught up.
    next += static_cast<ULONGLONG>(mIntervalMs);
    const ULONGLONG now = GetTickCount64();
    if (WaitForSingleObject(mWake, next > now ? static_cast<DWORD>(next - now) : 0) == WAIT_OBJECT_0)
      return;
    mFunction(*this);
  }
}
#else

Timer::Timer(ITimerFunction func, int intervalMs)
    : mFunction(std::move(func)), mIntervalMs(intervalMs > 0 ? intervalMs : 1) {
  mThread = std::thread([this] { Run(); });
}

Timer::~Timer() { Stop(); }

void Timer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    // Set under the mutex so Run cannot miss it between its check and its wait.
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
#endif
} // namespace iplug
