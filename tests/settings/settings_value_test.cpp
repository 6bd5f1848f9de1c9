/*
 * Checks the path of a setting from typed text to the engine's fields. The first tests feed text
 * or numbers to Set and compare the stored value's text form, or the error and the untouched
 * value. The next two walk the settings table itself, so an entry added there is tested without a
 * change here. The last ones fill a SettingsValue and pass it to ToEngineSettings, where
 * combinations are judged that Set accepts one by one.
 */
#include "duoframe/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace duoframe {
namespace {

// A row with three members expects success, since parses defaults to true; a refused row adds
// false and puts the full error in shown.
struct ParseCase {
  std::string key;
  std::string text;
  std::string shown;  // the value's text form, or the error when parsing fails
  bool parses = true;
};

TEST(SettingsValue, ParsesOneNumberSyntaxAndNamesRangeErrors) {
  // Whole numbers may have leading spaces but no trailing ones, and a sign does not combine with
  // hexadecimal. $FFFFFF9C is 4294967196, which as a signed 32-bit pattern is 4294967196 -
  // 4294967296 = -100. A range error repeats the text as typed, so $65 is reported as $65 and not
  // as 101. Reals are rounded to two decimals, so 1.049 becomes 1.05, and 1e999 is a range error
  // although it overflows a double, while twenty nines for a whole number are a syntax error. The
  // percent signs of a crop position are optional.
  const std::vector<ParseCase> cases = {
      {"red", "-20", "-20"},
      {"red", "+7", "7"},
      {"green", "$1F", "31"},
      {"green", "0x1f", "31"},
      {"green", "x1F", "31"},
      {"green", "  12", "12"},
      {"blue", "$FFFFFF9C", "-100"},  // hexadecimal is a signed 32-bit pattern
      {"red", "101", "red: 101 is out of range -100..100", false},
      {"red", "$65", "red: $65 is out of range -100..100", false},
      {"red", "12 ", "red: '12 ' is not a whole number", false},
      {"red", "-$10", "red: '-$10' is not a whole number", false},
      {"red", "1.5", "red: '1.5' is not a whole number", false},
      {"red", "", "red: '' is not a whole number", false},
      {"red", "99999999999999999999", "red: '99999999999999999999' is not a whole number", false},
      {"jobs", "257", "jobs: 257 is out of range 0..256", false},
      {"gamma", "1.05", "1.05"},
      {"gamma", "1.049", "1.05"},
      {"gamma", "2", "2"},
      {"gamma", ".5", "0.5"},
      {"gamma", "5e-1", "0.5"},
      {"gamma", "5.01", "gamma: 5.01 is out of range 0.2..5.0", false},
      {"gamma", "nan", "gamma: nan is out of range 0.2..5.0", false},
      {"gamma", "1e999", "gamma: 1e999 is out of range 0.2..5.0", false},
      {"gamma", "1,5", "gamma: '1,5' is not a number", false},
      {"gamma", "1.2.3", "gamma: '1.2.3' is not a number", false},
      {"crop-at", "12.5%,100", "12.5%,100%"},
      {"crop-at", "0,0%", "0%,0%"},
      {"crop-at", "50%", "crop-at: '50%' is not X%,Y% with X and Y in 0..100", false},
      {"crop-at", "101%,0%", "crop-at: '101%,0%' is not X%,Y% with X and Y in 0..100", false},
      {"dither", "interlace", "interlace"},
      {"dither", "FS",
       "dither: 'FS' is not one of fs, none, interlace, bayer2, bayer4, bayer8, atkinson, "
       "sierra-lite, jarvis, stucki, burkes",
       false},
      {"format", "png", "format: 'png' is not one of prg, raw, gun, fp2, pp, d64", false},
      {"palette", "my pal.vpl", "my pal.vpl"},
      {"palette", "", "palette: empty name", false},
      {"output", "", "output: empty path", false},
      {"disk-name", "", "disk-name: empty name", false},
      {"pack", "on", "on"},
      {"pack", "yes", "pack: 'yes' is not on or off", false},
      {"colour", "1", "unknown setting 'colour'", false},
  };
  for (const ParseCase& c : cases) {
    SettingsValue value;
    // The copy is taken before Set, so a refused text can be shown to leave the whole object as it
    // was.
    const SettingsValue before = value;
    std::string error;
    const bool parsed = value.Set(c.key, c.text, error);
    EXPECT_EQ(parsed, c.parses) << c.key << " " << c.text << ": " << error;
    // The branch follows the actual result, not the expected one, so FindSetting is dereferenced
    // only for a key that Set has accepted; the unknown key colour goes to the other branch.
    if (parsed) {
      EXPECT_EQ(SettingValueText(*FindSetting(c.key), value.Get(c.key)), c.shown) << c.text;
    } else {
      EXPECT_EQ(error, c.shown);
      EXPECT_EQ(value, before) << "a failed parse changes nothing";
    }
  }
}

TEST(SettingsValue, ARealIsTheNumberItIsShownAs) {
  // A slider's 5^(3/100) is shown as 1.05 and converted as 1.05.
  SettingsValue value;
  std::string error;
  // This overload takes a ready value instead of text, as a control with a position would supply
  // it, and must round it just as the text parser does.
  ASSERT_TRUE(value.Set(*FindSetting("gamma"), {.number = 1.0494677}, error)) << error;
  // The comparison is exact: the stored double must be the very one the literal 1.05 gives, not
  // merely close to it. Otherwise the converted picture could differ from one made with the number
  // shown.
  EXPECT_EQ(value.Number("gamma"), 1.05);
  SettingsValue typed;
  ASSERT_TRUE(typed.Set("gamma", "1.05", error));
  EXPECT_EQ(typed, value);
  // A number given directly passes the same checks as typed text, and the error quotes it in its
  // text form.
  EXPECT_FALSE(value.Set(*FindSetting("red"), {.number = 0.5}, error));
  EXPECT_EQ(error, "red: '0.5' is not a whole number");
  // A choice is also held as a number, and 17 lies beyond the eleven names that the dither error
  // lists.
  EXPECT_FALSE(value.Set(*FindSetting("dither"), {.number = 17}, error));
}

TEST(SettingsValue, EveryDefaultIsAValueItsSettingAccepts) {
  for (const Setting& setting : SettingsTable()) {
    // Each default goes to text and back through the parser, so a default out of range, or one
    // whose text form loses digits, fails here.
    const SettingValue value = DefaultValue(setting);
    // An empty text cannot make the round trip, because the parser refuses empty names and paths.
    if ((setting.kind == SettingKind::kText || setting.kind == SettingKind::kFile) &&
        value.text.empty())
      continue;  // none: the front end's choice
    SettingValue parsed;
    std::string error;
    EXPECT_TRUE(ParseSettingValue(setting, SettingValueText(setting, value), parsed, error))
        << setting.key << ": " << error;
    EXPECT_EQ(parsed, value) << setting.key;
  }
}

TEST(SettingsValue, KeysAndShortFlagsAreUnique) {
  for (const Setting& setting : SettingsTable()) {
    // Comparing addresses finds duplicates: of two entries with the same key, a lookup can return
    // just one, so the other fails.
    EXPECT_EQ(FindSetting(setting.key), &setting) << setting.key;
    // Zero means that the setting has no short flag.
    if (setting.shortFlag != 0) {
      EXPECT_EQ(FindSettingByShortFlag(setting.shortFlag), &setting);
    }
    EXPECT_FALSE(setting.help.empty()) << setting.key;
    // This holds in both directions: a command-line setting has no apply function, and every other
    // setting must have one.
    EXPECT_EQ(setting.apply == nullptr, setting.scope == SettingScope::kCommandLine) << setting.key;
  }
}

TEST(ToEngineSettings, DefaultsAreTheEngineDefaults) {
  EngineSettings engine;
  std::string error;
  // An untouched SettingsValue must give what the engine's own structs hold when
  // default-constructed, so the two sets of defaults cannot drift apart unnoticed.
  ASSERT_TRUE(ToEngineSettings(SettingsValue(), engine, error)) << error;
  const ConvertSettings convert;
  const FramingSettings framing;
  EXPECT_EQ(engine.convert.mode, convert.mode);
  EXPECT_EQ(engine.convert.flickerWeight, convert.flickerWeight);
  EXPECT_EQ(engine.convert.palette, convert.palette);
  EXPECT_EQ(engine.convert.adjustments, convert.adjustments);
  EXPECT_EQ(engine.framing.framing, framing.framing);
  EXPECT_EQ(engine.framing.cropX, framing.cropX);
  EXPECT_EQ(engine.format, OutputFormat::kExecutable);
  EXPECT_TRUE(engine.paletteFile.empty());
}

TEST(ToEngineSettings, EachSettingReachesItsField) {
  // The numbers set below all differ, so two settings that reach each other's fields are caught.
  SettingsValue value;
  std::string error;
  for (const auto& [key, text] :
       std::vector<std::pair<std::string, std::string>>{{"dither", "interlace"},
                                                        {"red", "-20"},
                                                        {"green", "$10"},
                                                        {"blue", "3"},
                                                        {"flicker", "7"},
                                                        {"palette", "pepto"},
                                                        {"brightness", "-5"},
                                                        {"contrast", "6"},
                                                        {"saturation", "-100"},
                                                        {"gamma", "1.05"},
                                                        {"frame", "fill"},
                                                        {"aspect", "ntsc"},
                                                        {"crop-at", "10%,90%"},
                                                        {"format", "d64"},
                                                        {"pack", "on"},
                                                        {"disk-name", "HOLIDAY"},
                                                        {"slideshow", "on"},
                                                        {"show-seconds", "12"}})
    ASSERT_TRUE(value.Set(key, text, error)) << error;
  EngineSettings engine;
  ASSERT_TRUE(ToEngineSettings(value, engine, error)) << error;
  EXPECT_EQ(engine.convert.mode, ConversionMode::kInterlace);
  EXPECT_EQ(engine.convert.offsetRed, -20);
  // $10 is hexadecimal, hence 16.
  EXPECT_EQ(engine.convert.offsetGreen, 16);
  EXPECT_EQ(engine.convert.offsetBlue, 3);
  EXPECT_EQ(engine.convert.flickerWeight, 7);
  EXPECT_EQ(engine.convert.palette, FindBuiltInPalette("pepto"));
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(engine.convert.adjustments, (ColorAdjustments{-5, 6, -100, 1.05}));
  EXPECT_EQ(engine.framing.framing, Framing::kFill);
  EXPECT_EQ(engine.framing.aspect, PixelAspect::kNtsc);
  EXPECT_EQ(engine.framing.cropX, 10);
  EXPECT_EQ(engine.framing.cropY, 90);
  // Two settings meet in one field: format d64 with pack on gives the packed disk image.
  EXPECT_EQ(engine.format, OutputFormat::kPackedDiskImage);
  EXPECT_EQ(engine.diskName, "HOLIDAY");
  EXPECT_TRUE(engine.slideshow);
  EXPECT_EQ(engine.showSeconds, 12);
  // Slideshow needs format d64 and show-seconds needs slideshow, so both are cleared before the
  // format becomes raw. That leaves pack as the one conflict; zero seconds counts as not set, and
  // the disk name may stay.
  ASSERT_TRUE(value.Set("slideshow", "off", error));
  ASSERT_TRUE(value.Set("show-seconds", "0", error));

  // A built-in name such as pepto selects convert.palette, while this one is passed on as a file
  // name in paletteFile.
  ASSERT_TRUE(value.Set("palette", "my.vpl", error));
  ASSERT_TRUE(value.Set("format", "raw", error));
  // Set accepted each value by itself; the clash between raw and pack shows up when they are
  // converted together.
  EXPECT_FALSE(ToEngineSettings(value, engine, error));
  EXPECT_EQ(error, "pack: only with format prg or d64");
  ASSERT_TRUE(value.Set("pack", "off", error));
  ASSERT_TRUE(ToEngineSettings(value, engine, error));
  EXPECT_EQ(engine.paletteFile, "my.vpl");
  EXPECT_EQ(engine.format, OutputFormat::kRaw);
}

// A slideshow's pictures are packed programs on a disk; a tune needs a packed
// program of its own.
TEST(ToEngineSettings, SlideshowAndTuneRules) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> set;
    std::string error;  // empty: accepted
    // Read for accepted rows only, so the refused ones leave it at its default.
    OutputFormat format = OutputFormat::kExecutable;
  };
  // In the first row slideshow alone turns d64 into the packed disk image, without pack being set.
  // In the last row the tune is refused because of the slideshow, although pack is not set either,
  // so that message takes precedence over the one about pack.
  for (const Case& c : std::vector<Case>{
           {{{"format", "d64"}, {"slideshow", "on"}}, "", OutputFormat::kPackedDiskImage},
           {{{"pack", "on"}, {"sid", "t.sid"}}, "", OutputFormat::kPackedExecutable},
           {{{"slideshow", "on"}}, "slideshow: only with format d64"},
           {{{"format", "d64"}, {"show-seconds", "3"}}, "show-seconds: only with slideshow"},
           {{{"sid", "t.sid"}}, "sid: only with pack (the packed program plays the tune)"},
           {{{"format", "d64"}, {"slideshow", "on"}, {"sid", "t.sid"}},
            "sid: not with slideshow (a slideshow plays no tune yet)"},
       }) {
    // A fresh value for each row keeps the settings of one case out of the next.
    SettingsValue value;
    std::string error;
    for (const auto& [key, text] : c.set) ASSERT_TRUE(value.Set(key, text, error)) << error;
    EngineSettings engine;
    EXPECT_EQ(ToEngineSettings(value, engine, error), c.error.empty()) << c.error;
    if (!c.error.empty()) {
      EXPECT_EQ(error, c.error);
      // After a refusal the engine settings are not looked at.
      continue;
    }
    EXPECT_EQ(engine.format, c.format);
    // Both sides are empty in the row without a tune.
    EXPECT_EQ(engine.sidFile, value.Text("sid"));
  }
}

}  // namespace
}  // namespace duoframe
