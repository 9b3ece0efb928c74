/*
 * Replaces the global operator new and delete so that each allocation made on a thread whose
 * counting flag is set raises that thread's count. start clears the count and sets the flag; stop
 * clears the flag and returns the count. Plain and nothrow forms allocate with malloc, aligned
 * forms with aligned_alloc, and every delete form releases with free.
 */
#include "alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {
// Thread-local, so allocations on other threads never enter a count.
thread_local bool tCounting = false;
thread_local size_t tCount = 0;

void* allocate(size_t size) {
  if (tCounting)
    ++tCount;
  // A zero-byte request still gets its own non-null block.
  if (size == 0)
    size = 1;
  void* p = std::malloc(size);
  if (!p)
    throw std::bad_alloc();
  return p;
}

void* allocateAligned(size_t size, std::align_val_t align) {
  if (tCounting)
    ++tCount;
  size_t a = static_cast<size_t>(align);
  if (a < sizeof(void*))
    a = sizeof(void*);
  // The size is rounded up to a multiple of the alignment, as aligned_alloc requires: 10 bytes at
  // alignment 16 become 16, and 0 becomes 16.
  size = (size + a - 1) / a * a;
  if (size == 0)
    size = a;
  void* p = std::aligned_alloc(a, size);
  if (!p)
    throw std::bad_alloc();
  return p;
}
} // namespace

void AllocCounter::start() noexcept {
  tCount = 0;
  tCounting = true;
}

size_t AllocCounter::stop() noexcept {
  tCounting = false;
  return tCount;
}

void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
// The nothrow forms turn a failed allocation into nullptr instead of an exception.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void* operator new[](size_t size, std::align_val_t align) { return allocateAligned(size, align); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }
