#pragma once
// Turns the text of a channel edit box into an integer.

#include <cstdint>
#include <optional>
#include <string_view>

namespace duoframe {

// Leading spaces, then either an optional sign and decimal digits, or one of
// the prefixes "$", "x", "X", "0x", "0X" and hexadecimal digits (no sign).
// Nothing may follow the digits. Decimal values must fit a signed 32-bit
// integer; hexadecimal ones must fit 32 bits and are read as a signed 32-bit
// pattern. Anything else yields nothing.
std::optional<std::int32_t> StrToInt(std::string_view text);

// StrToInt, or `fallback` where the text is not a valid integer.
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);

}  // namespace duoframe
