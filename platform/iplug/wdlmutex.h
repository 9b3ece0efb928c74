#pragma once
// Recursive lock for module-wide set-up work (module entry, factory, plug-in
// creation). Never taken on the audio path. Windows uses a critical section:
// MinGW-w64's default thread model has no std::recursive_mutex.

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <mutex>
#endif

class WDL_Mutex {
public:
#ifdef _WIN32
  WDL_Mutex() { InitializeCriticalSection(&mCS); }
  ~WDL_Mutex() { DeleteCriticalSection(&mCS); }
  void Enter() { EnterCriticalSection(&mCS); }
  void Leave() { LeaveCriticalSection(&mCS); }
  // False, without waiting, while another thread holds the lock.
  bool TryEnter() { return TryEnterCriticalSection(&mCS) != 0; }
#else
  WDL_Mutex() = default;
  void Enter() { mMutex.lock(); }
  void Leave() { mMutex.unlock(); }
  // False, without waiting, while another thread holds the lock.
  bool TryEnter() { return mMutex.try_lock(); }
#endif
  WDL_Mutex(const WDL_Mutex&) = delete;
  WDL_Mutex& operator=(const WDL_Mutex&) = delete;

private:
#ifdef _WIN32
  CRITICAL_SECTION mCS;
#else
  std::recursive_mutex mMutex;
#endif
};

class WDL_MutexLock {
public:
  explicit WDL_MutexLock(WDL_Mutex* mutex) : mMutex(mutex) {
    if (mMutex)
      mMutex->Enter();
  }
  ~WDL_MutexLock() {
    if (mMutex)
      mMutex->Leave();
  }
  WDL_MutexLock(const WDL_MutexLock&) = delete;
  WDL_MutexLock& operator=(const WDL_MutexLock&) = delete;

private:
  WDL_Mutex* mMutex;
};
