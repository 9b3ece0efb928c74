#pragma once
// A small owned text buffer with the interface the framework's callers expect.
// Setting text may allocate: use it on the main thread only, never per block.

#include <cstdarg>
#include <string>

class WDL_String {
public:
  WDL_String() = default;
  explicit WDL_String(const char* str) { Set(str); }

  // maxLen > 0 keeps at most that many characters.
  void Set(const char* str, int maxLen = 0);
  void Append(const char* str, int maxLen = 0);
  void SetFormatted(int maxLen, const char* fmt, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 3, 4)))
#endif
      ;
  void Clear() { mStr.clear(); }

  const char* Get() const { return mStr.c_str(); }
  int GetLength() const { return static_cast<int>(mStr.size()); }
  bool IsEmpty() const { return mStr.empty(); }

private:
  void AppendFormattedV(int maxLen, const char* fmt, va_list args);
  std::string mStr;
};
