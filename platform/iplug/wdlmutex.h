#pragma once
// Recursive lock for module-wide set-up work (plug-in creation). Never taken on
// the audio path.

#include <mutex>

class WDL_Mutex {
public:
  void Enter() { mMutex.lock(); }
  // Takes the lock only if no other thread holds it; never waits.
  bool TryEnter() { return mMutex.try_lock(); }
  void Leave() { mMutex.unlock(); }

private:
  std::recursive_mutex mMutex;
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
