/*
 * Wraps a std::vector behind int sizes; Get returns null while empty, so callers check before
 * indexing.
 */
#pragma once
// A growable array of plain values.

#include <vector>

template <class T> class WDL_TypedBuf {
public:
  T* Get() { return mData.empty() ? nullptr : mData.data(); }
  const T* Get() const { return mData.empty() ? nullptr : mData.data(); }
  int GetSize() const { return static_cast<int>(mData.size()); }
  T* Resize(int size) {
    // A negative size empties the buffer.
    mData.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return Get();
  }
  void Add(const T& value) { mData.push_back(value); }

private:
  std::vector<T> mData;
};
