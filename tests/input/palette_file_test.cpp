/*
 * Checks palettes taken from built-in names, from text and from files, and the exact message for
 * each refusal. Expected colours come from FromHex or the built-in table; VplText turns a palette
 * back into text, which ParsePaletteText must read to the same 16 colours. WithLine7 spoils one
 * line of such text for the table of bad cases. LoadPalette is then tried with names and paths.
 * Throughout, a refused load must leave the caller's palette as it was, so those tests start from
 * a known palette and compare it afterwards.
 */
#include "duoframe/palette_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "scratch_folder.h"

namespace duoframe {
namespace {

// The 16 colours written as "RRGGBB RRGGBB ...".
Palette FromHex(const std::string& list) {
  // Entries start at zero, so a list that is too short leaves black at its end. Each word is read
  // in base 16 straight into a pixel: 894036 becomes 0x894036.
  Palette p{};
  std::istringstream in(list);
  std::string word;
  for (int i = 0; i < 16 && in >> word; ++i) p[i] = static_cast<PixelWord>(std::stoul(word, nullptr, 16));
  return p;
}

struct BuiltInCase {
  const char* name;
  const char* colors;
};

class BuiltInPalettes : public testing::TestWithParam<BuiltInCase> {};

TEST_P(BuiltInPalettes, HoldTheirPublishedColors) {
  const auto found = FindBuiltInPalette(GetParam().name);
  // An ASSERT, because the next line dereferences the result.
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, FromHex(GetParam().colors));
}

INSTANTIATE_TEST_SUITE_P(
    Names, BuiltInPalettes,
    testing::Values(
        BuiltInCase{"standard", "000000 FFFFFF 894036 7ABFC7 8A46AE 68A941 3E31A2 D0DC71 905F25 "
                            "5C4700 BB776D 555555 808080 ACEA88 7C70DA ABABAB"},
        BuiltInCase{"colodore", "000000 FFFFFF 813338 75CEC8 8E3C97 56AC4D 2E2C9B EDF071 8E5029 "
                                "553800 C46C71 4A4A4A 7B7B7B A9FF9F 706DEB B2B2B2"},
        BuiltInCase{"pepto", "000000 FFFFFF 68372B 70A4B2 6F3D86 588D43 352879 B8C76F 6F4F25 "
                             "433900 9A6759 444444 6C6C6C 9AD284 6C5EB5 959595"},
        BuiltInCase{"palette", "000000 FFFFFF 8C323D 66BFB3 8E36A1 4AA648 322DAB CDD256 8F501A "
                               "533D01 BD636E 4E4E4E 767676 8CE98B 6B66E4 A3A3A3"}),
    [](const auto& info) { return std::string(info.param.name); });

// Names are matched with their case, so "Colodore" finds nothing. The order of the joined names
// matters too, as the message for an unknown palette repeats it.
TEST(BuiltInPalettes, SpecIsTheDefaultAndNamesAreExact) {
  EXPECT_EQ(kBuiltInPalettes[0].name, "standard");
  EXPECT_FALSE(FindBuiltInPalette("Colodore").has_value());
  EXPECT_EQ(BuiltInPaletteNames(), "standard, colodore, pepto, palette");
}

// 16 lines "RR GG BB" from a palette, with `extra` appended to each.
std::string VplText(const Palette& p, const std::string& extra = "") {
  std::string text;
  char line[32];
  for (PixelWord w : p) {
    // The middle value is in lower case and the others in upper case, so the parser meets both. A
    // line is 8 characters, 9 with its line break; tests below cut the text by that length.
    std::snprintf(line, sizeof line, "%02X %02x %02X", RedOf(w), GreenOf(w), BlueOf(w));
    text += line + extra + "\n";
  }
  return text;
}

const Palette kColodore = *FindBuiltInPalette("colodore");

TEST(PaletteText, ReadsColorsWithCommentsBlankLinesDitherFieldAndCrLf) {
  std::string text = "# VICE palette file\n\n   # indented comment\n";
  // The carriage return comes before the line break that VplText adds, so each line ends in CR LF
  // after its fourth field and its comment.
  const std::string body = VplText(kColodore, " 4  # with dither value\r");
  text += body;
  text += "\n# the end";
  Palette p = kStandardPalette;
  std::string error;
  ASSERT_TRUE(ParsePaletteText(text, "pal.vpl", p, error)) << error;
  EXPECT_EQ(p, kColodore);
  // Single hex digits and tabs are accepted too.
  ASSERT_TRUE(ParsePaletteText(std::string(16, ' ') + "\n" + VplText(kStandardPalette, "\t0"),
                               "pal.vpl", p, error));
  EXPECT_EQ(p, kStandardPalette);
  // substr(18) drops the first two lines of 9 characters, and the two short lines take their
  // place, keeping 16 colours. A single digit is a value and is not doubled: F gives 0x0F, hence
  // 0x0F0F0F below.
  ASSERT_TRUE(ParsePaletteText("0 0 0\nF F F\n" + VplText(kColodore).substr(18), "pal.vpl", p,
                               error))
      << error;
  EXPECT_EQ(p[1], 0x0F0F0Fu);
}

struct BadCase {
  const char* what;
  std::string text;
  std::string error;
};

class BadPaletteText : public testing::TestWithParam<BadCase> {};

TEST_P(BadPaletteText, IsRefusedNamingFileAndLineAndChangesNothing) {
  Palette p = kColodore;
  std::string error;
  EXPECT_FALSE(ParsePaletteText(GetParam().text, "pal.vpl", p, error));
  EXPECT_EQ(error, GetParam().error);
  EXPECT_EQ(p, kColodore);
}

// Line 7 (after a comment line) spoiled in several ways.
std::string WithLine7(const std::string& line) {
  std::string text = "# palette\n" + VplText(kStandardPalette);
  std::size_t at = 0;
  for (int i = 1; i < 7; ++i) at = text.find('\n', at) + 1;
  return text.replace(at, text.find('\n', at) - at, line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadPaletteText,
    testing::Values(
        BadCase{"two", WithLine7("12 34"), "pal.vpl:7: expected three hexadecimal values"},
        BadCase{"five", WithLine7("12 34 56 0 0"), "pal.vpl:7: expected three hexadecimal values"},
        BadCase{"letters", WithLine7("12 3G 56"),
                "pal.vpl:7: expected three hexadecimal values, not '3G'"},
        BadCase{"three digits", WithLine7("12 100 56"),
                "pal.vpl:7: expected three hexadecimal values, not '100'"},
        BadCase{"decimal sign", WithLine7("-1 00 00"),
                "pal.vpl:7: expected three hexadecimal values, not '-1'"},
        BadCase{"glued", WithLine7("123456"), "pal.vpl:7: expected three hexadecimal values"},
        BadCase{"dither", WithLine7("12 34 56 x"),
                "pal.vpl:7: the fourth value (dither) is not hexadecimal: 'x'"},
        BadCase{"nul byte", WithLine7(std::string("12 34 5\0", 8)),
                "pal.vpl:7: expected three hexadecimal values, not '5?'"},
        BadCase{"seventeen", "# palette\n" + VplText(kStandardPalette) + "00 00 00\n",
                "pal.vpl:18: more than 16 colours"},
        BadCase{"fifteen", VplText(kStandardPalette).substr(9), "pal.vpl:15: only 15 colours, expected 16"},
        BadCase{"empty", "", "pal.vpl:0: only 0 colours, expected 16"},
        BadCase{"comments only", "# a\n#b\n", "pal.vpl:2: only 0 colours, expected 16"}),
    [](const auto& info) {
      std::string name = info.param.what;
      // GoogleTest allows only letters, digits and underscores in these names.
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

TEST(PaletteFile, LoadsBuiltInNamesAndFilesAndReportsMissingOnes) {
  test::ScratchFolder folder;
  const std::string path = (folder / "mine.vpl").string();
  std::ofstream(path) << VplText(kColodore);
  Palette p = kStandardPalette;
  std::string error;
  ASSERT_TRUE(LoadPalette(path, p, error)) << error;
  EXPECT_EQ(p, kColodore);
  ASSERT_TRUE(LoadPalette("pepto", p, error));
  EXPECT_EQ(p, *FindBuiltInPalette("pepto"));

  // The palette now holds pepto, and the refusals that follow are checked against this copy once,
  // at the end.
  const Palette before = p;
  EXPECT_FALSE(LoadPalette("vice", p, error));
  EXPECT_EQ(error, "unknown palette 'vice': not one of standard, colodore, pepto, palette, nor a .vpl file");
  const std::string missing = (folder / "gone.vpl").string();
  EXPECT_FALSE(LoadPalette(missing, p, error));
  EXPECT_EQ(error, "Cannot open file " + missing + ": No such file or directory");
  // A directory can be opened but not read, which reaches a different message from a missing file.
  EXPECT_FALSE(LoadPalette(folder.path().string(), p, error));
  EXPECT_NE(error.find("Cannot read file"), std::string::npos) << error;

  // One byte over the limit. Its '#' would make it one long comment, so without the size check the
  // complaint would be about missing colours.
  std::ofstream(path) << std::string(kMaxPaletteFileSize + 1, '#');
  EXPECT_FALSE(LoadPalette(path, p, error));
  EXPECT_EQ(error, path + ": too large for a palette file (over 1024 KB)");
  EXPECT_EQ(p, before);
}

}  // namespace
}  // namespace duoframe
