/*
 * Converts setting texts to 32-bit integers and decimal reals, and turns reals back into text.
 * Whole numbers are sent by their prefix to a hexadecimal or a decimal parser, which stops as soon
 * as the value leaves its range. Reals are collected as a digit string and a power of ten, and
 * rounded on those digits, so a half is judged as typed and not as a binary approximation.
 * Reading, quantising and writing clamp the precision to the same 0 to 15 decimals and scale by
 * the same power of ten, which keeps their results in step.
 */
#include "settings_number.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "duoframe/settings.h"

namespace duoframe {
namespace {

// Values of 10^n for the precisions a setting has (a real shown with more
// than 15 decimals would not be a number a user reads).
constexpr int kMaxPrecision = 15;

// The result is exact for the clamped precisions, since a double holds powers of ten exactly up to
// 10^22.
double PowerOfTen(int n) {
  double result = 1;
  for (int i = 0; i < n; ++i) result *= 10;
  return result;
}

// Returns -1 for a character that is no digit, so the result must be tested before it is used in
// arithmetic.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::int32_t> ParseHex(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    // Testing after each digit keeps `value` below 2^36, so the 64-bit arithmetic cannot wrap
    // however long the text is. Leading zeros are harmless.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  // The bits are kept, so FFFFFFFF becomes -1 and 80000000 becomes -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // The magnitude may reach 2^31 for a negative value.
  const std::int64_t limit =
      std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0);
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Stops before `value` can overflow. "-2147483648" passes, while "2147483648" fails against
    // the smaller positive limit.
    if (value > limit) return std::nullopt;
  }
  // Negated while still 64 bits wide, because +2^31 does not fit the result type.
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::string_view SkipSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// Only `text` is folded; `lower` must already be in lower case. The folding covers ASCII letters
// and ignores the locale.
bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::int32_t> ParseWholeNumber(std::string_view text) {
  text = SkipSpaces(text);
  if (text.empty()) return std::nullopt;
  // A sign before a prefix, as in "-$1F", reaches the decimal parser and fails at the "$". A
  // prefix with nothing after it fails in ParseHex.
  if (text.front() == '$' || text.front() == 'x' || text.front() == 'X')
    return ParseHex(text.substr(1));
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return ParseHex(text.substr(2));
  return ParseDecimal(text);
}

double Quantize(double value, int precision) {
  if (!std::isfinite(value)) return value;
  const double scale = PowerOfTen(precision < 0               ? 0
                                  : precision > kMaxPrecision ? kMaxPrecision
                                                              : precision);
  const double scaled = std::round(value * scale);
  // Beyond 2^53 every double is whole already.
  if (std::fabs(scaled) >= 9007199254740992.0) return value;
  // The same division of whole units that ParseReal ends with, so a number set directly and its
  // typed form compare equal: 1.054 at two decimals gives 105 / 100, as "1.05" does.
  return scaled / scale;
}

namespace settings_detail {

std::optional<double> ParseReal(std::string_view text, int precision) {
  text = SkipSpaces(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const double sign = negative ? -1.0 : 1.0;
  if (EqualsIgnoringCase(text, "nan")) return std::numeric_limits<double>::quiet_NaN();
  if (EqualsIgnoringCase(text, "inf") || EqualsIgnoringCase(text, "infinity"))
    return sign * std::numeric_limits<double>::infinity();

  // value = digits x 10^exponent, the digits without leading zeros.
  std::string digits;
  int exponent = 0;
  bool anyDigit = false;
  bool point = false;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      anyDigit = true;
      // A leading zero is not stored but still moves the exponent when it follows the point:
      // "0.05" gives digits "5" and exponent -2.
      if (!digits.empty() || c != '0') digits += c;
      if (point) --exponent;
    } else {
      break;
    }
  }
  if (!anyDigit) return std::nullopt;
  if (i < text.size()) {
    if (text[i] != 'e' && text[i] != 'E') return std::nullopt;
    std::string_view rest = text.substr(i + 1);
    bool negativeExponent = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
      negativeExponent = rest.front() == '-';
      rest.remove_prefix(1);
    }
    if (rest.empty()) return std::nullopt;
    int written = 0;
    for (char c : rest) {
      if (c < '0' || c > '9') return std::nullopt;
      // Growth stops at six digits, so a very long exponent cannot overflow the int; the remaining
      // characters are still checked.
      if (written < 100000) written = written * 10 + (c - '0');
    }
    exponent += negativeExponent ? -written : written;
  }
  // Zero needs no shifting, whatever its exponent, and "-0" keeps its sign.
  if (digits.empty()) return sign * 0.0;

  // The value in units of 10^-precision, rounded half away from zero: the
  // digits shifted by exponent + precision places.
  precision = precision < 0 ? 0 : precision > kMaxPrecision ? kMaxPrecision : precision;
  const long long shift = static_cast<long long>(exponent) + precision;
  // For "1.055" at two decimals the digits are 1055, the exponent -3 and the shift -1, so three
  // digits stay left of the cut: 105 units, raised to 106 by the 5 after it.
  const long long whole = static_cast<long long>(digits.size()) + shift;  // digits left of the cut
  constexpr long long kMaxDigits = 17;  // beyond, not a value any setting holds
  if (whole > kMaxDigits) return sign * std::numeric_limits<double>::infinity();
  std::uint64_t units = 0;
  // Places beyond the typed digits count as zeros: "2" at two decimals becomes 200 units.
  for (long long k = 0; k < whole; ++k)
    units =
        units * 10 + (k < static_cast<long long>(digits.size())
                          ? static_cast<std::uint64_t>(digits[static_cast<std::size_t>(k)] - '0')
                          : 0);
  // With `whole` at 0 the first digit decides, so "0.005" at two decimals rounds up to 0.01. A
  // negative `whole` is less than a tenth of a unit and stays zero.
  if (whole >= 0 && whole < static_cast<long long>(digits.size()) &&
      digits[static_cast<std::size_t>(whole)] >= '5')
    ++units;
  return sign * (static_cast<double>(units) / PowerOfTen(precision));
}

std::string NumberText(double value, int precision) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  precision = precision < 0 ? 0 : precision > kMaxPrecision ? kMaxPrecision : precision;
  const double scaled = std::round(value * PowerOfTen(precision));
  // The sign is taken after rounding, so -0.001 at two decimals is written "0", not "-0".
  const bool negative = scaled < 0;
  const std::string digits = std::to_string(static_cast<unsigned long long>(std::fabs(scaled)));
  std::string whole, fraction;
  if (static_cast<int>(digits.size()) > precision) {
    whole = digits.substr(0, digits.size() - static_cast<std::size_t>(precision));
    fraction = digits.substr(whole.size());
  } else {
    whole = "0";
    // Restores the zeros an integer drops after the point: 0.05 at two decimals is 5 units, padded
    // to "05".
    fraction = std::string(static_cast<std::size_t>(precision) - digits.size(), '0') + digits;
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string text = negative ? "-" : "";
  text += whole;
  if (!fraction.empty()) {
    text += '.';
    text += fraction;
  }
  return text;
}

}  // namespace settings_detail
}  // namespace duoframe
