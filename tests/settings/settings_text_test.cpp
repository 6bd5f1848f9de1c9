/*
 * Tests the text forms of the settings: the JSON schema, the settings file and the command line.
 * The schema is parsed by a small reader written here and compared entry by entry with the
 * settings table, so the expected texts come from the table and not from a copy. The settings file
 * is written and read back, then read from hand-written texts, both good and bad. Values that
 * differ from the defaults come from one shared helper, so that a setting lost on the way shows as
 * an inequality.
 */
#include "duoframe/settings_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace duoframe {
namespace {

// A small JSON reader, strict enough to tell valid JSON: objects keep their
// members, arrays their items, strings their unescaped text (\u to 7 bits).
struct Json {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject } type = Type::kNull;
  std::string text;  // string; number and bool as written
  std::vector<Json> items;
  // Sorted by name, so the order in which an object lists its members is lost and cannot be
  // tested.
  std::map<std::string, Json> members;
};

// A recursive descent reader over one position that only moves forward, so each reader serves for
// one document. It views the text without owning it; the text must outlive the reader, while the
// resulting Json holds copies. After a failure the Json may be partly filled.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}
  // One value, then nothing but white space: "[1] x" stops at the x, short of the end, and is
  // refused.
  bool ReadDocument(Json& json) {
    if (!Read(json)) return false;
    Skip();
    return pos_ == text_.size();
  }

 private:
  void Skip() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  // Leading white space is consumed even when the character does not match; the character itself
  // only on a match.
  bool Take(char c) {
    Skip();
    if (pos_ < text_.size() && text_[pos_] == c) return ++pos_, true;
    return false;
  }
  bool ReadString(std::string& out) {
    if (!Take('"')) return false;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return true;
      // JSON wants control characters escaped. The cast keeps UTF-8 bytes from $80 up from
      // counting as negative where char is signed.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) return false;
      const char e = text_[pos_++];
      if (e == 'u') {
        if (pos_ + 4 > text_.size()) return false;
        out += static_cast<char>(std::stoi(std::string(text_.substr(pos_, 4)), nullptr, 16) & 0x7F);
        pos_ += 4;
      } else if (std::string_view("\"\\/").find(e) != std::string_view::npos) {
        out += e;
      } else if (std::string_view("bfnrt").find(e) != std::string_view::npos) {
        // Control escapes all become a space, so a line break in a text cannot be told from a
        // blank.
        out += ' ';
      } else {
        return false;
      }
    }
    return false;
  }
  bool Read(Json& json) {
    Skip();
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_];
    if (c == '{') {
      json.type = Json::Type::kObject;
      ++pos_;
      // The empty object is settled before the loop, because the loop demands a member after each
      // comma.
      if (Take('}')) return true;
      do {
        std::string name;
        Json member;
        Skip();
        if (!ReadString(name) || !Take(':') || !Read(member)) return false;
        // emplace leaves an existing name alone and reports it, which is how a duplicate member is
        // refused.
        if (!json.members.emplace(name, std::move(member)).second) return false;
      } while (Take(','));
      return Take('}');
    }
    if (c == '[') {
      json.type = Json::Type::kArray;
      ++pos_;
      if (Take(']')) return true;
      do {
        // The item is built in place; nested reads grow only its own lists, so the reference stays
        // valid.
        json.items.emplace_back();
        if (!Read(json.items.back())) return false;
      } while (Take(','));
      return Take(']');
    }
    if (c == '"') {
      json.type = Json::Type::kString;
      return ReadString(json.text);
    }
    for (std::string_view word : {"true", "false", "null"}) {
      if (text_.substr(pos_).starts_with(word)) {
        json.type = word == "null" ? Json::Type::kNull : Json::Type::kBool;
        json.text = word;
        pos_ += word.size();
        return true;
      }
    }
    const std::size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    // Takes the whole run of number characters and then asks only that it end in a digit. In
    // "[1,]" the run is empty, in "[-]" it ends in the sign; both fail. The length test must come
    // first, as back() needs a character.
    while (pos_ < text_.size() &&
           (std::isdigit(static_cast<unsigned char>(text_[pos_])) ||
            std::string_view(".eE+-").find(text_[pos_]) != std::string_view::npos))
      ++pos_;
    json.type = Json::Type::kNumber;
    json.text = std::string(text_.substr(start, pos_ - start));
    return pos_ > start && std::isdigit(static_cast<unsigned char>(json.text.back()));
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

TEST(SettingsSchema, IsJsonListingEverySettingWithItsRangeAndDefault) {
  Json schema;
  ASSERT_TRUE(JsonReader(SettingsSchemaJson()).ReadDocument(schema)) << SettingsSchemaJson();
  ASSERT_EQ(schema.type, Json::Type::kArray);
  const auto table = SettingsTable();
  ASSERT_EQ(schema.items.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Setting& setting = table[i];
    const auto& members = schema.items[i].members;
    EXPECT_EQ(members.at("key").text, setting.key);
    EXPECT_EQ(members.at("flag").text, "--" + std::string(setting.key));
    EXPECT_EQ(members.at("help").text, setting.help);
    EXPECT_EQ(members.at("caption").text, setting.caption);
    EXPECT_EQ(members.at("defaultText").text, SettingValueText(setting, DefaultValue(setting)));
    // The range is compared only where the schema gives one.
    if (members.contains("range")) {
      EXPECT_EQ(members.at("range").text, RangeText(setting));
    }
    ASSERT_EQ(members.at("choices").items.size(), setting.choices.size());
    for (std::size_t k = 0; k < setting.choices.size(); ++k)
      EXPECT_EQ(members.at("choices").items[k].members.at("word").text, setting.choices[k].word);
  }
}

TEST(JsonReader, RefusesWhatIsNotJson) {
  // In order: no item after a comma, no colon, an unclosed string, text after the value, a
  // repeated name, a sign without digits.
  for (std::string_view text :
       {"[1,]", "{\"a\" 1}", "[\"a]", "[1] x", "{\"a\":1,\"a\":2}", "[-]"}) {
    Json json;
    EXPECT_FALSE(JsonReader(text).ReadDocument(json)) << text;
  }
}

// Includes texts that are awkward to store: quotes, a backslash, a # and outer blanks, which must
// survive the settings file.
SettingsValue Changed() {
  SettingsValue value;
  std::string error;
  for (const auto& [key, text] :
       std::vector<std::pair<std::string, std::string>>{{"dither", "interlace"},
                                                        {"red", "-20"},
                                                        {"flicker", "7"},
                                                        {"palette", "my \"odd\" pal\\ette #1.vpl"},
                                                        {"gamma", "1.05"},
                                                        {"frame", "fill"},
                                                        {"crop-at", "12.5%,30%"},
                                                        {"format", "d64"},
                                                        {"pack", "on"},
                                                        {"disk-name", " HOLIDAY "}})
    EXPECT_TRUE(value.Set(key, text, error)) << error;
  return value;
}

TEST(SettingsFile, WrittenAndReadBackIsTheSameValue) {
  const SettingsValue changed = Changed();
  for (const SettingsValue& value : {SettingsValue(), changed}) {
    const std::string text = WriteSettingsText(value);
    EXPECT_TRUE(text.starts_with(kSettingsFileHeading));
    // Reading starts from the opposite value, so a setting the file left out would keep the wrong
    // value and fail the comparison.
    SettingsValue read = value == changed ? SettingsValue() : changed;
    std::string error;
    ASSERT_TRUE(ReadSettingsText(text, "s.dfs", read, error)) << error << "\n" << text;
    EXPECT_EQ(read, value) << text;
  }
}

TEST(SettingsFile, KeepsWhatItDoesNotNameAndTakesCommentsAndQuotes) {
  SettingsValue value = Changed();
  std::string error;
  // Starts with a UTF-8 byte order mark and mixes CRLF with LF endings, blank lines and
  // indentation.
  ASSERT_TRUE(ReadSettingsText(
      "\xEF\xBB\xBF# mine\r\n\n  red=5  \r\ndisk-name = \"\"\npalette = \"a b.vpl\"\n", "s.dfs",
      value, error))
      << error;
  SettingsValue expected = Changed();
  ASSERT_TRUE(expected.Set("red", "5", error));
  ASSERT_TRUE(expected.Set("palette", "a b.vpl", error));
  expected.Reset(*FindSetting("disk-name"));
  EXPECT_EQ(value, expected);
}

TEST(SettingsFile, ErrorsNameTheFileLineAndKeyAndChangeNothing) {
  // The first text has a valid line before the bad one, yet the value must stay at its defaults: a
  // file is applied whole or not at all. The third shows that blank lines count.
  for (const auto& [text, message] : std::vector<std::pair<std::string, std::string>>{
           {"red = 1\nred = 101\n", "s.dfs:2: red: 101 is out of range -100..100"},
           {"red 1\n", "s.dfs:1: expected KEY = VALUE"},
           {"\n\ncolour = 1\n", "s.dfs:3: unknown setting 'colour'"},
           {"jobs = 4\n", "s.dfs:1: jobs: given on the command line only, not in a settings file"},
           {"palette = \"a.vpl\n", "s.dfs:1: palette: \"a.vpl is not a quoted text"},
           {"palette = \"a\" b\"\n", "s.dfs:1: palette: \"a\" b\" is not a quoted text"},
           {"red = \"1\"\n", "s.dfs:1: red: \"1\" is not a quoted text"},
           {"gamma =\n", "s.dfs:1: gamma: '' is not a number"},
       }) {
    SettingsValue value;
    std::string error;
    EXPECT_FALSE(ReadSettingsText(text, "s.dfs", value, error)) << text;
    EXPECT_EQ(error, message);
    EXPECT_EQ(value, SettingsValue());
  }
}

TEST(CommandLineText, NamesOnlyWhatDiffersFromTheDefaultsShellQuoted) {
  EXPECT_EQ(CommandLineText(SettingsValue(), std::vector<std::string>{"pic.bmp"}),
            "duoframe-convert pic.bmp");
  SettingsValue value;
  std::string error;
  ASSERT_TRUE(value.Set("red", "$10", error));
  ASSERT_TRUE(value.Set("pack", "on", error));
  ASSERT_TRUE(value.Set("palette", "it's.vpl", error));
  // The options are not in the order they were set, $10 is written as decimal 16, and a switch
  // that is on needs no value. A single quote closes the quoting, stands escaped, and reopens it.
  EXPECT_EQ(CommandLineText(value, std::vector<std::string>{"-o", "my pic.prg", "pic.bmp"}),
            "duoframe-convert --pack --red 16 --palette 'it'\\''s.vpl' -o 'my pic.prg' pic.bmp");
  for (const auto& [text, quoted] : std::vector<std::pair<std::string, std::string>>{
           {"", "''"},
           {"a-b_c/d.e:f,g%h+i=j@k", "a-b_c/d.e:f,g%h+i=j@k"},
           {"$HOME", "'$HOME'"},
           {"a*b", "'a*b'"},
           {"~x", "'~x'"}})
    EXPECT_EQ(ShellQuoted(text), quoted);
}

}  // namespace
}  // namespace duoframe
