#pragma once
// Owning pointer to a VST3 object: holds one reference and releases it.

#include <utility>

#include "vst3/vst3.h"

namespace vst3host {

template <class T> class ComPtr {
public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  ComPtr(const ComPtr& other) : mPtr(other.mPtr) {
    if (mPtr)
      mPtr->addRef();
  }
  ComPtr(ComPtr&& other) noexcept : mPtr(std::exchange(other.mPtr, nullptr)) {}
  ~ComPtr() { reset(); }

  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(mPtr, other.mPtr);
    return *this;
  }

  // Takes over a reference the caller already owns (a new object, a queried interface).
  static ComPtr adopt(T* ptr) {
    ComPtr p;
    p.mPtr = ptr;
    return p;
  }
  // Adds a reference of its own.
  static ComPtr share(T* ptr) {
    if (ptr)
      ptr->addRef();
    return adopt(ptr);
  }

  void reset() {
    if (mPtr)
      std::exchange(mPtr, nullptr)->release();
  }

  // Hands the reference to the caller.
  T* detach() { return std::exchange(mPtr, nullptr); }

  T* get() const { return mPtr; }
  T* operator->() const { return mPtr; }
  T& operator*() const { return *mPtr; }
  explicit operator bool() const { return mPtr != nullptr; }

private:
  T* mPtr = nullptr;
};

// Queries `object` for interface I; empty when it does not answer it.
template <class I> ComPtr<I> queryInterface(Steinberg::FUnknown* object) {
  void* result = nullptr;
  if (object && object->queryInterface(I::iid, &result) == Steinberg::kResultOk && result)
    return ComPtr<I>::adopt(static_cast<I*>(result));
  return {};
}

} // namespace vst3host
