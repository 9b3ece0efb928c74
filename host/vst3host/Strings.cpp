/*
 * Converts text by hand, one code point at a time, between the UTF-16 char16 buffers of the VST3
 * interfaces and UTF-8 std::string, and formats a 16-byte id as hex. The buffer form of toUtf16
 * first builds a full std::u16string with the string form, then copies a truncated, zero-padded
 * prefix into the caller's array. Malformed UTF-8 decodes to U+FFFD, while an unpaired UTF-16
 * surrogate is encoded as it stands.
 */
#include "Strings.h"

#include <cstdio>

namespace vst3host {

std::string toUtf8(const Steinberg::char16* text, int capacity) {
  std::string out;
  // Stops at the first zero unit or after capacity units, whichever comes first, so an
  // unterminated buffer is never read past capacity.
  for (int i = 0; i < capacity && text[i] != 0; ++i) {
    uint32_t cp = static_cast<uint16_t>(text[i]);
    // A high surrogate is combined only when the next unit is within capacity and is a low
    // surrogate. Otherwise it falls through and becomes a three-byte sequence on its own.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < capacity) {
      const uint32_t low = static_cast<uint16_t>(text[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        // Example: 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    // The range picks the length: one byte below 0x80, two below 0x800, three below 0x10000, else
    // four. For example, 0xE9 becomes 0xC3 0xA9.
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::u16string toUtf16(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Starting at U+FFFD means a lead byte that matches no pattern, such as a stray continuation
    // byte, yields U+FFFD and consumes just that byte.
    uint32_t cp = 0xFFFD;
    int extra = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    }
    ++i;
    for (int k = 0; k < extra; ++k, ++i) {
      // The break skips ++i, so the offending byte is decoded next as a lead byte of its own.
      if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
        cp = 0xFFFD;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    // Example: 0x1F600 minus 0x10000 is 0xF600, which becomes 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

void toUtf16(const std::string& text, Steinberg::char16* dst, int capacity) {
  if (capacity <= 0)
    return;
  const std::u16string wide = toUtf16(text);
  int n = 0;
  // At most capacity - 1 units are copied, and the rest of dst is zero-filled, so the array always
  // ends in a terminator.
  for (; n < capacity - 1 && n < static_cast<int>(wide.size()); ++n)
    dst[n] = wide[static_cast<size_t>(n)];
  for (; n < capacity; ++n)
    dst[n] = 0;
}

std::string idToString(const Steinberg::TUID id) {
  // Each snprintf writes two digits plus a zero that the next call overwrites, so the last call
  // leaves the terminator at index 32.
  char text[33];
  for (int i = 0; i < 16; ++i)
    std::snprintf(text + 2 * i, 3, "%02X", static_cast<unsigned char>(id[i]));
  return text;
}

} // namespace vst3host
