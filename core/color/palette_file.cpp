// The text of .vpl palette files, and the built-in palettes' names.

#include "duoframe/palette_file.h"

#include <string>

namespace duoframe {
namespace {

// ParsePaletteText walks the text line by line, cuts off the comment, has SplitFields find the
// fields and ParseHexByte turn them into numbers. The first error ends the parse with a message,
// in which Shown makes the offending field printable. Carriage returns count as blanks, so lines
// ending in CR LF parse like the others.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A value 00..FF of one or two hexadecimal digits.
bool ParseHexByte(std::string_view field, unsigned& value) {
  if (field.empty() || field.size() > 2) return false;
  value = 0;
  for (char c : field) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    // "3E" gives 3, then 3 * 16 + 14 = 62.
    value = value * 16 + static_cast<unsigned>(d);
  }
  return true;
}

// Splits a line (comment removed) into at most `limit` + 1 blank-separated
// fields; returns how many it found, up to limit + 1.
int SplitFields(std::string_view line, std::string_view* fields, int limit) {
  int count = 0;
  std::size_t i = 0;
  // Stops once limit + 1 fields are found, so `fields` needs that much room and a caller can tell
  // "too many" without counting the rest. Trailing blanks add no field.
  while (i < line.size() && count <= limit) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) fields[count++] = line.substr(start, i - start);
  }
  return count;
}

// A field as a message may show it: no control bytes, not too long.
std::string Shown(std::string_view field) {
  std::string shown(field.substr(0, 16));
  // Bytes from 0x7F up become "?" as well, so a UTF-8 letter shows as several.
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
  return field.size() > 16 ? shown + "..." : shown;
}

}  // namespace

bool ParsePaletteText(std::string_view text, std::string_view fileName, Palette& palette,
                      std::string& error) {
  const std::string name(fileName);
  auto fail = [&](int lineNumber, const std::string& what) {
    error = name + ":" + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  // Colours gather here and reach `palette` only after every check has passed, so a failure leaves
  // the caller's value alone.
  Palette read{};
  int colors = 0;
  int lineNumber = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    // Without a final newline, find gives npos and the min takes the end of the text; `at` then
    // lies past the end and the loop stops.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    line = line.substr(0, std::min(line.find('#'), line.size()));
    std::string_view fields[5];
    const int count = SplitFields(line, fields, 4);
    if (count == 0) continue;
    if (count < 3 || count > 4) return fail(lineNumber, "expected three hexadecimal values");
    unsigned rgb[3];
    for (int k = 0; k < 3; ++k) {
      if (!ParseHexByte(fields[k], rgb[k]))
        return fail(lineNumber,
                    "expected three hexadecimal values, not '" + Shown(fields[k]) + "'");
    }
    unsigned dither = 0;
    // The dither value must parse, though nothing uses it afterwards.
    if (count == 4 && !ParseHexByte(fields[3], dither))
      return fail(lineNumber,
                  "the fourth value (dither) is not hexadecimal: '" + Shown(fields[3]) + "'");
    // Checked before the store, which would otherwise write past the sixteenth entry; blank and
    // comment lines never get here.
    if (colors == 16) return fail(lineNumber, "more than 16 colours");
    read[colors++] = MakePixel(rgb[0], rgb[1], rgb[2]);
  }
  if (colors < 16) {
    // The line named is the last one read, or 0 for an empty text.
    return fail(lineNumber, "only " + std::to_string(colors) +
                                (colors == 1 ? " colour" : " colours") + ", expected 16");
  }
  palette = read;
  return true;
}

std::string BuiltInPaletteNames() {
  std::string names;
  for (const auto& entry : kBuiltInPalettes) {
    if (!names.empty()) names += ", ";
    names += entry.name;
  }
  return names;
}

}  // namespace duoframe
