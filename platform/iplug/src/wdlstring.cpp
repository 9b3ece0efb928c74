/*
 * Implements WDL_String's text setters on a std::string: Set and SetFormatted clear it, then go
 * through Append, which keeps at most maxLen characters when maxLen is positive.
 */
#include "wdlstring.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// Length cut to maxLen when positive: "hello" gives 3 for maxLen 3, and 5 for maxLen 0 or 10.
size_t Limited(const char* str, int maxLen) {
  const size_t len = std::strlen(str);
  return (maxLen > 0 && static_cast<size_t>(maxLen) < len) ? static_cast<size_t>(maxLen) : len;
}
} // namespace

void WDL_String::Set(const char* str, int maxLen) {
  mStr.clear();
  Append(str, maxLen);
}

void WDL_String::Append(const char* str, int maxLen) {
  if (!str)
    return;
  mStr.append(str, Limited(str, maxLen));
}

void WDL_String::SetFormatted(int maxLen, const char* fmt, ...) {
  mStr.clear();
  va_list args;
  va_start(args, fmt);
  AppendFormattedV(maxLen, fmt, args);
  va_end(args);
}

void WDL_String::AppendFormattedV(int maxLen, const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  // Measures on a copy first, since args can be read only once; an error or empty result appends
  // nothing.
  const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (needed <= 0)
    return;
  std::vector<char> buf(static_cast<size_t>(needed) + 1);
  std::vsnprintf(buf.data(), buf.size(), fmt, args);
  Append(buf.data(), maxLen);
}
