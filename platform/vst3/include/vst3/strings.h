// Copying between 8-bit text (UTF-8) and the UTF-16 strings of the interface.
#pragma once

#include "vst3/funknown.h"

namespace Steinberg {

// Copies src into dst of capacity n (terminator included), truncating;
// a null src gives an empty string. The rest of dst is zeroed.
void strncpy8(char8* dst, const char8* src, int32 n) noexcept;
void strncpy16(char16* dst, const char16* src, int32 n) noexcept;
// UTF-8 to UTF-16 and back, truncating to n units with the terminator.
void utf8ToUtf16(char16* dst, const char8* src, int32 n) noexcept;
void utf16ToUtf8(char8* dst, const char16* src, int32 n) noexcept;

} // namespace Steinberg
