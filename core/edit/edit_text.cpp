// The text form of edits: one operation a line.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "duoframe/edit_text.h"

namespace duoframe {
namespace {

struct OpWord {
  EditOpKind kind;
  std::string_view word;
  int numbers;  // after the word, besides a paint's colour
};
// FormatEdits indexes this table by the operation's kind, and ParseLine does the same with its
// usage texts, so both must keep the order of EditOpKind.
constexpr OpWord kOpWords[] = {{EditOpKind::kPaint, "paint", 2},
                               {EditOpKind::kLock, "lock", 4},
                               {EditOpKind::kDetail, "detail", 5},
                               {EditOpKind::kNoFlicker, "noflicker", 4},
                               {EditOpKind::kReplan, "replan", 4}};

// The words are views into the line, so the text must outlive them. A carriage return counts as
// space, so lines ending in CR LF read the same.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    std::size_t end = i;
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
    if (end > i) words.push_back(line.substr(i, end - i));
    i = end;
  }
  return words;
}

// The whole word must be used up: "12x" fails, and so do "+5" and a number too large for int. A
// minus sign is read, so callers check the range themselves.
bool WholeNumber(std::string_view word, int& value) {
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc() && end == word.data() + word.size();
}

// A decimal number such as 2, 0.5 or 12.25 (no sign, no exponent), read the
// same in every locale.
bool DecimalNumber(std::string_view word, float& value) {
  const std::size_t point = word.find('.');
  const std::string_view whole = word.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "" : word.substr(point + 1);
  // "5." and ".5" pass, a lone "." does not. With two points, as in "1.2.3", the second falls into
  // the fraction and fails the digit test.
  if (whole.empty() && fraction.empty()) return false;
  const auto digits = [](std::string_view s) {
    return s.size() < 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(whole) || !digits(fraction)) return false;
  double v = 0;
  for (const char c : whole) v = 10 * v + (c - '0');
  double scale = 1;
  // Each digit counts a tenth of the one before: 12.25 goes 12, 12.2, 12.25.
  for (const char c : fraction) v += (c - '0') * (scale /= 10);
  value = static_cast<float>(v);
  return true;
}

// A colour number 0-15 or name, -1 if it is neither.
int ColorOf(std::string_view text) {
  int number = 0;
  // Digits are settled here, so 16 gives -1 and is not looked up as a name.
  if (WholeNumber(text, number)) return number >= 0 && number < kC64ColorCount ? number : -1;
  std::string name;
  for (const char c : text) {
    const char l = c == '-' || c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Drops leading and repeated separators, so "Light__Blue" is looked up as "light blue".
    if (l == ' ' && (name.empty() || name.back() == ' ')) continue;
    name += l;
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  const auto* found = std::find(C64ColorNames.begin(), C64ColorNames.end(), name);
  return found == C64ColorNames.end() ? -1 : static_cast<int>(found - C64ColorNames.begin());
}

// Reads one line's operation; false with `error` (without the line number).
bool ParseLine(const std::vector<std::string_view>& words, EditOp& op, std::string& error) {
  // Needs at least one word, which ParseEdits ensures by skipping blank lines. The match is
  // case-sensitive, unlike that of colour names.
  const auto* form = std::find_if(std::begin(kOpWords), std::end(kOpWords),
                                  [&](const OpWord& w) { return w.word == words[0]; });
  if (form == std::end(kOpWords)) {
    error = "unknown operation '" + std::string(words[0]) +
            "' (paint, lock, detail, noflicker or replan)";
    return false;
  }
  op.kind = form->kind;
  const bool paint = op.kind == EditOpKind::kPaint;
  // Counts the operation word too: 4 for paint, 5 for lock, 6 for detail. Only a paint may have
  // more, since a colour name can be several words.
  const std::size_t needed = 1 + static_cast<std::size_t>(form->numbers) + (paint ? 1 : 0);
  if (words.size() < needed || (!paint && words.size() > needed)) {
    static constexpr std::string_view kUsage[] = {"paint X Y COLOUR", "lock X0 Y0 X1 Y1",
                                                  "detail X0 Y0 X1 Y1 WEIGHT", "noflicker X0 Y0 X1 Y1",
                                                  "replan X0 Y0 X1 Y1"};
    error = "expected '" + std::string(kUsage[static_cast<int>(op.kind)]) + "'";
    return false;
  }
  int coordinates[4] = {};
  const int count = paint ? 2 : 4;
  for (int i = 0; i < count; ++i) {
    const std::string_view word = words[1 + static_cast<std::size_t>(i)];
    // Even places hold x and odd ones y, for one corner or two.
    const int limit = i % 2 == 0 ? kPictureWidth : kPictureHeight;
    if (!WholeNumber(word, coordinates[i]) || coordinates[i] < 0 || coordinates[i] >= limit) {
      error = std::string(i % 2 == 0 ? "x" : "y") + " '" + std::string(word) + "' is not 0-" +
              std::to_string(limit - 1);
      return false;
    }
  }
  if (paint) {
    op.rect = {coordinates[0], coordinates[1], coordinates[0], coordinates[1]};
    std::string name(words[3]);
    // Puts a name of several words together again: "paint 10 20 light blue" looks up "light blue".
    for (std::size_t i = 4; i < words.size(); ++i) name.append(" ").append(words[i]);
    op.color = ColorOf(name);
    if (op.color < 0) {
      error = "colour '" + name + "' is not a C64 colour (0-15 or a name)";
      return false;
    }
    return true;
  }
  op.rect = {coordinates[0], coordinates[1], coordinates[2], coordinates[3]};
  // Equal corners are fine and mean a single column, row or pixel.
  if (op.rect.x0 > op.rect.x1 || op.rect.y0 > op.rect.y1) {
    error = "the rectangle's first corner lies right of or below its second";
    return false;
  }
  // DecimalNumber accepts no sign, so only the upper limit is left to test.
  if (op.kind == EditOpKind::kDetail &&
      (!DecimalNumber(words[5], op.weight) || op.weight > kMaxDetailWeight)) {
    error = "weight '" + std::string(words[5]) + "' is not a number from 0 to 100";
    return false;
  }
  return true;
}

// 2.5 -> "2.5", 3 -> "3": the weight to three decimals.
std::string WeightText(float weight) {
  const long thousandths = std::lround(static_cast<double>(weight) * 1000);
  std::string text = std::to_string(thousandths / 1000);
  if (const long rest = thousandths % 1000; rest != 0) {
    // Adding 1000 keeps the leading zeros of the fraction: 2.05 leaves a rest of 50, "1050"
    // becomes "050", and trimming gives "05". The rest isn't 0, so the trimming stops at some
    // digit.
    std::string digits = std::to_string(1000 + rest).substr(1);
    while (digits.back() == '0') digits.pop_back();
    text.append(".").append(digits);
  }
  return text;
}

}  // namespace

// Stops at the first bad line. The operations gather in a list of their own, so ops keeps its old
// content on failure and is replaced, not extended, on success.
bool ParseEdits(std::string_view text, std::vector<EditOp>& ops, std::string& error) {
  std::vector<EditOp> read;
  // A byte order mark, as some editors write one.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int lineNumber = 0;
  // The end of the text counts as the end of a line, so a last line without a newline is read too;
  // after a final newline one more empty line is seen and skipped.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // Without a '#' find gives npos and the whole line stays. Comment and blank lines still count,
    // so the numbers in messages match the text.
    line = line.substr(0, line.find('#'));
    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) continue;
    EditOp op;
    op.line = lineNumber;
    if (!ParseLine(words, op, error)) {
      error = "line " + std::to_string(lineNumber) + ": " + error;
      return false;
    }
    read.push_back(op);
  }
  ops = std::move(read);
  return true;
}

// Writes what ParseEdits reads, with colours as numbers: a paint of colour 14 at (10, 20) becomes
// "paint 10 20 14". Weights are rounded to thousandths, and the line numbers are not written.
std::string FormatEdits(std::span<const EditOp> ops) {
  std::string text;
  for (const EditOp& op : ops) {
    const auto& r = op.rect;
    std::vector<std::string> fields = {std::string(kOpWords[static_cast<int>(op.kind)].word),
                                       std::to_string(r.x0), std::to_string(r.y0)};
    if (op.kind == EditOpKind::kPaint) {
      fields.push_back(std::to_string(op.color));
    } else {
      fields.push_back(std::to_string(r.x1));
      fields.push_back(std::to_string(r.y1));
      if (op.kind == EditOpKind::kDetail) fields.push_back(WeightText(op.weight));
    }
    for (std::size_t i = 0; i < fields.size(); ++i) text.append(i == 0 ? "" : " ").append(fields[i]);
    text.append("\n");
  }
  return text;
}

}  // namespace duoframe
