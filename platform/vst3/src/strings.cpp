/*
 * Bounded string copies and UTF-8/UTF-16 conversion. Each function returns without writing when
 * dst is null or n is 0 or less, and treats a null src as empty. Each writes at most n - 1 units
 * and then zero-fills dst to n, so the result always ends in a terminator.
 */
#include "vst3/strings.h"

namespace Steinberg {

namespace {
// With n = 4 and src "abcdef", dst becomes a, b, c, 0.
template <typename C> void copyTruncated(C* dst, const C* src, int32 n) noexcept {
  if (!dst || n <= 0)
    return;
  int32 i = 0;
  if (src)
    for (; i < n - 1 && src[i]; ++i)
      dst[i] = src[i];
  for (; i < n; ++i)
    dst[i] = 0;
}
} // namespace

void strncpy8(char8* dst, const char8* src, int32 n) noexcept { copyTruncated(dst, src, n); }
void strncpy16(char16* dst, const char16* src, int32 n) noexcept { copyTruncated(dst, src, n); }

void utf8ToUtf16(char16* dst, const char8* src, int32 n) noexcept {
  if (!dst || n <= 0)
    return;
  int32 o = 0;
  const auto* s = reinterpret_cast<const unsigned char*>(src ? src : "");
  while (*s && o < n - 1) {
    uint32 cp = *s++;
    // The lead byte sets the continuation count and the mask keeps its payload bits: the bytes C3
    // A9 give 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
    int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
    if (extra)
      cp &= 0x3Fu >> extra;
    for (; extra > 0 && (*s & 0xC0) == 0x80; --extra)
      cp = (cp << 6) | (*s++ & 0x3Fu);
    if (extra)
      cp = 0xFFFD; // truncated sequence
    // A code point at or above 0x10000 needs a surrogate pair. Without two free slots before the
    // terminator, conversion stops, so no half pair is written; U+1F600 becomes 0xD83D, 0xDE00.
    if (cp >= 0x10000) {
      if (o + 2 > n - 1)
        break;
      cp -= 0x10000;
      dst[o++] = static_cast<char16>(0xD800 + (cp >> 10));
      dst[o++] = static_cast<char16>(0xDC00 + (cp & 0x3FF));
    } else {
      dst[o++] = static_cast<char16>(cp);
    }
  }
  for (; o < n; ++o)
    dst[o] = 0;
}

void utf16ToUtf8(char8* dst, const char16* src, int32 n) noexcept {
  if (!dst || n <= 0)
    return;
  int32 o = 0;
  const char16* s = src ? src : u"";
  while (*s) {
    uint32 cp = *s++;
    // A terminator after a high surrogate fails the test, so the read stays in bounds.
    if (cp >= 0xD800 && cp < 0xDC00 && *s >= 0xDC00 && *s < 0xE000)
      cp = 0x10000 + ((cp - 0xD800) << 10) + (*s++ - 0xDC00);
    char8 buf[4];
    int len;
    if (cp < 0x80) {
      buf[0] = static_cast<char8>(cp);
      len = 1;
    } else if (cp < 0x800) {
      buf[0] = static_cast<char8>(0xC0 | (cp >> 6));
      buf[1] = static_cast<char8>(0x80 | (cp & 0x3F));
      len = 2;
    } else if (cp < 0x10000) {
      buf[0] = static_cast<char8>(0xE0 | (cp >> 12));
      buf[1] = static_cast<char8>(0x80 | ((cp >> 6) & 0x3F));
      buf[2] = static_cast<char8>(0x80 | (cp & 0x3F));
      len = 3;
    } else {
      buf[0] = static_cast<char8>(0xF0 | (cp >> 18));
      buf[1] = static_cast<char8>(0x80 | ((cp >> 12) & 0x3F));
      buf[2] = static_cast<char8>(0x80 | ((cp >> 6) & 0x3F));
      buf[3] = static_cast<char8>(0x80 | (cp & 0x3F));
      len = 4;
    }
    // A character is written whole or not at all, and the last slot is always kept for the
    // terminator.
    if (o + len > n - 1)
      break;
    for (int i = 0; i < len; ++i)
      dst[o++] = buf[i];
  }
  for (; o < n; ++o)
    dst[o] = 0;
}

} // namespace Steinberg
