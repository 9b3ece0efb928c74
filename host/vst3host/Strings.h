#pragma once
// Conversions between UTF-8 and the UTF-16 strings of the VST3 interfaces.

#include <string>

#include "vst3/vst3.h"

namespace vst3host {

// Reads at most `capacity` units, stopping at the terminator.
std::string toUtf8(const Steinberg::char16* text, int capacity = 128);

// Writes `text` into dst (capacity units, terminator included), truncating.
void toUtf16(const std::string& text, Steinberg::char16* dst, int capacity = 128);

std::u16string toUtf16(const std::string& text);

// The 32 upper-case hex digits of a class or interface id.
std::string idToString(const Steinberg::TUID id);

} // namespace vst3host
