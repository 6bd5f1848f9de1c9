#pragma once
// The numbers of settings as text, inside the settings library: reals read
// straight to a given precision (without the C library's locale, and without
// std::from_chars for doubles, which the page's C++ library lacks) and
// written back with as many decimals as they need.

#include <optional>
#include <string>
#include <string_view>

namespace duoframe::settings_detail {

// A decimal real ("1.05", "-2", ".5", "1e-1"; leading spaces and a sign
// allowed) rounded to `precision` decimals, half away from zero; "nan",
// "inf" and "infinity" (any case) are numbers too, not finite ones, and so
// is a value too large to hold. Nothing where the text is not a number.
std::optional<double> ParseReal(std::string_view text, int precision);

// `value` rounded to `precision` decimals, without trailing zeros ("1.05",
// "50", "-0.5").
std::string NumberText(double value, int precision);

}  // namespace duoframe::settings_detail
