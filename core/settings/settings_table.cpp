// The table of every setting. An entry says how the command line, a
// settings file and the windows name the setting, what values it takes and
// how a value reaches the engine (`apply`); nothing else in the program
// repeats a range, a default or a word list. Defaults and ranges that the
// engine defines are taken from it.

#include <array>

#include "duoframe/color_adjustments.h"
#include "duoframe/palette.h"
#include "duoframe/settings.h"
#include "duoframe/slideshow_disk.h"

namespace duoframe {
namespace {

// Turns an enumerator into the double that a choice's number and a setting's defaultNumber hold.
// Small whole numbers are exact in a double, so the plain == with which CheckValue and ChoiceWord
// look up a choice finds the right entry. The way back is in the `apply` functions: Whole makes an
// int of it, and a cast makes that the enumerator again. Being constexpr, it lets the tables below
// be built at compile time.
template <typename Enum>
constexpr double Code(Enum value) {
  return static_cast<double>(static_cast<int>(value));
}

// The engine's own defaults, read by the entries of kSettings for their defaultNumber, so that a
// default changed in the engine changes here too. DefaultValue copies such a number without any
// check, so a new engine default has to lie within its entry's range, or be the number of one of
// its choices.
constexpr ConvertSettings kConvertDefaults{};
// The same for framing: the `frame`, `aspect` and `crop-at` entries take their defaults from it,
// `crop-at` both its coordinates (cropX and cropY).
constexpr FramingSettings kFramingDefaults{};

// A channel offset's range (the sliders' positions).
constexpr double kMinOffset = -100;
// Both ends belong to the range, as InRange compares with >= and <=: -100 and 100 are taken, 101
// is refused. The red, green and blue entries share the pair, so a change here moves all three.
constexpr double kMaxOffset = 100;

// Upper bound of --jobs: every worker holds its own engine (about 7 MB with
// the interlace mode's working memory), so an unbounded count could exhaust
// memory. Workers are never more than inputs.
constexpr double kMaxJobs = 256;

// A dither word's number: the conversion mode's for fs, none and interlace;
// kDitherKindCodes plus the kind's for the other dithers.
constexpr int kDitherKindCodes = 100;
// Puts the dither kinds in a number range of their own, so that one choice list can hold both
// modes and kinds. A kind whose enumerator is 3 becomes 103; the `dither` entry's `apply` sees 103
// >= 100, selects Floyd-Steinberg's mode and takes 103 - 100 = 3 as the kind. This works as long
// as every ConversionMode offered has a number below 100.
constexpr double DitherCode(DitherKind kind) {
  return kDitherKindCodes + Code(kind);
}

// Each number may stand here once: ChoiceWord returns the first entry with the number it looks
// for, so a second entry sharing it would be written to a settings file under the first one's
// word. The settings file holds the word, not the number, so a renamed word makes a file with the
// former word fail to read. The plain Floyd-Steinberg dither is listed by its mode's number, and
// therefore has no DitherCode entry.
constexpr SettingChoice kDithers[] = {
    {"fs", "Floyd Steinberg", "Floyd-Steinberg error diffusion",
     Code(ConversionMode::kFloydSteinberg)},
    {"none", "Nearest Color", "nearest colour", Code(ConversionMode::kNearestColor)},
    {"interlace", "Interlace",
     "both frames planned together for the picture the eye sees, with little flicker",
     Code(ConversionMode::kInterlace)},
    // The further single-frame dithers (Floyd-Steinberg's mode with another
    // DitherKind), numbered after the modes by DitherCode.
    {"bayer2", "Bayer 2x2", "ordered dithering, a 2x2 threshold pattern",
     DitherCode(DitherKind::kBayer2)},
    {"bayer4", "Bayer 4x4", "ordered dithering, a 4x4 threshold pattern",
     DitherCode(DitherKind::kBayer4)},
    {"bayer8", "Bayer 8x8", "ordered dithering, an 8x8 threshold pattern",
     DitherCode(DitherKind::kBayer8)},
    {"atkinson", "Atkinson", "Atkinson error diffusion (three quarters of the error)",
     DitherCode(DitherKind::kAtkinson)},
    {"sierra-lite", "Sierra Lite", "Sierra Lite error diffusion",
     DitherCode(DitherKind::kSierraLite)},
    {"jarvis", "Jarvis-Judice-Ninke", "Jarvis-Judice-Ninke error diffusion",
     DitherCode(DitherKind::kJarvis)},
    {"stucki", "Stucki", "Stucki error diffusion", DitherCode(DitherKind::kStucki)},
    {"burkes", "Burkes", "Burkes error diffusion", DitherCode(DitherKind::kBurkes)},
};

// The numbers are ColorMatch's own, without an offset, so the entry's `apply` can cast them
// straight back. Parsing compares the words exactly, capitals included: "rgb" is taken and "RGB"
// is refused with a message that lists both words.
constexpr SettingChoice kColorMatches[] = {
    {"rgb", "RGB Distance", "the sum of the channel differences", Code(ColorMatch::kRgb)},
    {"perceptual", "Perceptual (OKLab)", "the distance in OKLab, nearer to what the eye sees",
     Code(ColorMatch::kPerceptual)},
};

// Word and format come from kOutputFormatWords by index, while the caption and the help are
// written here by hand. The rows must therefore follow that array's order: if two of its entries
// changed places, the words and formats would move and the captions would stay, so that a word
// would stand beside the description of another format. The compiler does not notice this.
constexpr SettingChoice kFormats[] = {
    {kOutputFormatWords[0].word, "C64 program", "C64 executable",
     Code(kOutputFormatWords[0].format)},
    {kOutputFormatWords[1].word, "IFLI raw data", "raw IFLI data",
     Code(kOutputFormatWords[1].format)},
    {kOutputFormatWords[2].word, "Gunpaint picture", "Gunpaint",
     Code(kOutputFormatWords[2].format)},
    {kOutputFormatWords[3].word, "Funpaint II picture", "Funpaint II",
     Code(kOutputFormatWords[3].format)},
    {kOutputFormatWords[4].word, "Pixel Perfect picture", "Pixel Perfect",
     Code(kOutputFormatWords[4].format)},
    {kOutputFormatWords[5].word, "D64 disk image",
     "a D64 disk with the C64 executable of every input (at most 4 fit); with several inputs "
     "-o names the disk (default: in the first input's folder, named after it)",
     Code(kOutputFormatWords[5].format)},
};
// Stops the build when a format is added to kOutputFormatWords without a row here, which would
// otherwise leave it out of the choices and out of the error message's word list. It compares the
// two counts and says nothing about the order.
static_assert(std::size(kFormats) == std::size(kOutputFormatWords));

// These choices serve a setting of kind kFile, whose value is a text: the name is what gets
// stored, and the `palette` entry's `apply` looks up that name, not the number. A text that is
// none of these names is still accepted, as a file's path. As with kFormats, the captions and help
// must follow the order of the array the names come from.
constexpr SettingChoice kPalettes[] = {
    {kBuiltInPalettes[0].name, "&Standard", "Duoframe's own colours", 0},
    {kBuiltInPalettes[1].name, "&Colodore", "today's usual emulator colours", 1},
    {kBuiltInPalettes[2].name, "&Pepto", "the older common colours", 2},
    {kBuiltInPalettes[3].name, "P&ALette", "measured on PAL machines", 3},
};
// Keeps the number of rows equal to that of the built-in palettes, so a palette added there needs
// its caption and help here before the program builds.
static_assert(std::size(kPalettes) == kBuiltInPalettes.size());

// The numbers are Framing's own and are cast back by the `frame` entry. `aspect` and `crop-at`
// bear on some of these words only, as their help says, but ToEngineSettings does not refuse a
// combination: a crop position given together with "fit" is accepted and handed on with the rest.
constexpr SettingChoice kFramings[] = {
    {"top-left", "&Top-Left 320x200", "its own top-left 320x200, white where it does not reach",
     Code(Framing::kTopLeft)},
    {"fit", "&Fit Whole Picture", "the whole picture scaled to fit, centred on black",
     Code(Framing::kFit)},
    {"fill", "F&ill Screen", "scaled to cover the screen and cropped", Code(Framing::kFill)},
    {"stretch", "&Stretch to Screen", "scaled to exactly 320x200", Code(Framing::kStretch)},
};

// By the widths in the help, the 320 pixels of a row are as wide as 320 x 0.9365 = 299.68 square
// pixels with "pal" and 320 x 0.75 = 240 with "ntsc". The factors here are words for the user; the
// `aspect` entry passes on the enumerator alone, so editing a figure in the help changes no
// picture.
constexpr SettingChoice kAspects[] = {
    {"pal", "&PAL Pixels", "a C64 pixel is 0.9365 as wide as tall", Code(PixelAspect::kPal)},
    {"ntsc", "&NTSC Pixels", "0.75 as wide as tall", Code(PixelAspect::kNtsc)},
    {"square", "S&quare Pixels", "square", Code(PixelAspect::kSquare)},
};

// Where fill's crop window sits, as the window's menu offers it.
constexpr SettingChoice kCropPresets[] = {
    {"centre", "&Centre", "centred", 50, 50},        {"top", "&Top", "at the top", 50, 0},
    {"bottom", "&Bottom", "at the bottom", 50, 100}, {"left", "&Left", "at the left", 0, 50},
    {"right", "&Right", "at the right", 100, 50},
};

int Whole(const SettingValue& value) {
  return static_cast<int>(value.number);
}

// An entry's place is its identity while the program runs: SettingIndex turns it into the slot of
// a SettingsValue, and the settings file is written in this order. Keys and short flags must be
// unique, as the lookups return the first match. The entries of scope kCommandLine have no
// `apply`, and ToEngineSettings passes over them; the others each write engine fields that no
// other entry writes, so the order in which they are applied does not matter. Rules that join
// several settings belong in ToEngineSettings. The designated initialisers must keep the order in
// which Setting declares its members.
constexpr Setting kSettings[] = {
    {.key = "output",
     .shortFlag = 'o',
     .kind = SettingKind::kFile,
     .scope = SettingScope::kCommandLine,
     .valueName = "PATH",
     .help = "output file, or \"-\" for standard output; with several inputs, a folder (an "
             "existing one, or a name ending in \"/\", which is created). Default: beside each "
             "input, its extension replaced by that of the format"},
    {.key = "format",
     .shortFlag = 'f',
     .kind = SettingKind::kChoice,
     .caption = "File Form",
     .group = "&File",
     .choices = kFormats,
     .defaultNumber = Code(OutputFormat::kExecutable),
     .help = "the file written",
     .apply = [](const SettingValue& v,
                 EngineSettings& e) { e.format = static_cast<OutputFormat>(Whole(v)); }},
    {.key = "pack",
     .kind = SettingKind::kFlag,
     .caption = "Packed Program",
     .group = "&File",
     .help = "with -f prg or d64: the packed program, which shows the picture on every C64 (PAL, "
             "NTSC, old NTSC and Drean) and is about half the size (6 and more fit on a disk); "
             "without it, the program for PAL C64s",
     .apply = [](const SettingValue& v, EngineSettings& e) { e.pack = v.number != 0; }},
    {.key = "sid",
     .kind = SettingKind::kFile,
     .caption = "Music (SID File)",
     .group = "&File",
     .valueName = "FILE",
     .help = "with --pack: the packed program plays this SID tune (PSID, at $1000-$2FFF or other "
             "free memory) while it shows the picture, at the tune's own tempo on every C64",
     .apply = [](const SettingValue& v, EngineSettings& e) { e.sidFile = v.text; }},
    {.key = "slideshow",
     .kind = SettingKind::kFlag,
     .caption = "Slideshow Disk",
     .group = "&File",
     .help = "with -f d64: a slideshow disk (LOAD\"*\",8,1 and RUN) that shows every picture in "
             "turn, each a packed program; the next comes on a key or the fire button",
     .apply = [](const SettingValue& v, EngineSettings& e) { e.slideshow = v.number != 0; }},
    {.key = "show-seconds",
     .kind = SettingKind::kInteger,
     .caption = "Seconds a Picture",
     .group = "&File",
     .minimum = 0,
     .maximum = kSlideshowMaxSeconds,
     .valueName = "N",
     .help = "with --slideshow: the next picture also comes after N seconds (0: only on a key)",
     .apply = [](const SettingValue& v, EngineSettings& e) { e.showSeconds = Whole(v); }},
    {.key = "disk-name",
     .kind = SettingKind::kText,
     .caption = "Disk Name",
     .group = "&File",
     .valueName = "NAME",
     .help = "the D64 disk's name (default: the name of the first input's folder)",
     .apply = [](const SettingValue& v, EngineSettings& e) { e.diskName = v.text; }},
    {.key = "dither",
     .shortFlag = 'd',
     .kind = SettingKind::kChoice,
     .caption = "Dithering",
     .group = "Dithering",
     .choices = kDithers,
     .defaultNumber = Code(kConvertDefaults.mode),
     .help = "how the picture is reduced to the C64's colours",
     .apply =
         [](const SettingValue& v, EngineSettings& e) {
           // One number carries both the mode and the dither kind; the two assignments below split
           // it, and both test against the same limit so that they cannot disagree.
           const int code = Whole(v);
           // Numbers from 100 up are the further single-frame dithers, which run in
           // Floyd-Steinberg's mode and differ from it by their kind; a smaller number is the mode
           // itself.
           e.convert.mode = code >= kDitherKindCodes ? ConversionMode::kFloydSteinberg
                                                     : static_cast<ConversionMode>(code);
           // The kind is set for the plain modes too. Were it left alone for "fs", a kind already
           // present in the engine settings would stay and turn Floyd-Steinberg into another
           // dither.
           e.convert.dither.kind = code >= kDitherKindCodes
                                       ? static_cast<DitherKind>(code - kDitherKindCodes)
                                       : DitherKind::kFloydSteinberg;
         }},
    {.key = "dither-strength",
     .kind = SettingKind::kInteger,
     .caption = "Dither Strength",
     .group = "Dithering",
     .minimum = 0,
     .maximum = kMaxDitherStrength,
     .defaultNumber = kConvertDefaults.dither.strength,
     .unit = "%",
     .valueName = "N",
     .help = "single-frame dithers: the share of each pixel's error passed on, or the ordered "
             "pattern's depth (0 matches every pixel alone)",
     .apply = [](const SettingValue& v,
                 EngineSettings& e) { e.convert.dither.strength = Whole(v); }},
    {.key = "serpentine",
     .kind = SettingKind::kFlag,
     .caption = "Serpentine Rows",
     .group = "Dithering",
     .help = "error diffusion: every other row runs right to left, its kernel mirrored",
     .apply = [](const SettingValue& v,
                 EngineSettings& e) { e.convert.dither.serpentine = v.number != 0; }},
    {.key = "color-match",
     .kind = SettingKind::kChoice,
     .caption = "Color Matching",
     .group = "Dithering",
     .choices = kColorMatches,
     .defaultNumber = Code(kConvertDefaults.dither.colorMatch),
     .help = "the distance nearest colour and the single-frame dithers match colours by",
     .apply =
         [](const SettingValue& v, EngineSettings& e) {
           // The cast needs no check of its own: a parsed word gives a number from kColorMatches,
           // and CheckValue refuses a number that none of the choices has.
           e.convert.dither.colorMatch = static_cast<ColorMatch>(Whole(v));
         }},
    {.key = "red",
     .kind = SettingKind::kInteger,
     .caption = "R",
     .group = "Color Channel Pre-adjustment",
     .minimum = kMinOffset,
     .maximum = kMaxOffset,
     .defaultNumber = kConvertDefaults.offsetRed,
     .valueName = "N",
     .help = "red channel offset",
     .apply = [](const SettingValue& v, EngineSettings& e) { e.convert.offsetRed = Whole(v); }},
    {.key = "green",
     .kind = SettingKind::kInteger,
     .caption = "G",
     .group = "Color Channel Pre-adjustment",
     .minimum = kMinOffset,
     .maximum = kMaxOffset,
     .defaultNumber = kConvertDefaults.offsetGreen,
     .valueName = "N",
     .help = "green channel offset",
     .apply = [](const SettingValue& v, EngineSettings& e) { e.convert.offsetGreen = Whole(v); }},
    {.key = "blue",
     .kind = SettingKind::kInteger,
     .caption = "B",
     .group = "Color Channel Pre-adjustment",
     .minimum = kMinOffset,
     .maximum = kMaxOffset,
     .defaultNumber = kConvertDefaults.offsetBlue,
     .valueName = "N",
     .help = "blue channel offset",
     .apply = [](const SettingValue& v, EngineSettings& e) { e.convert.offsetBlue = Whole(v); }},
    {.key = "flicker",
     .kind = SettingKind::kInteger,
     .caption = "Flicker Weight",
     .group = "Flicker Weight",
     .minimum = 0,
     .maximum = kMaxFlickerWeight,
     .defaultNumber = kConvertDefaults.flickerWeight,
     .valueName = "N",
     .help = "interlace only: how much a brightness difference between the two frames costs "
             "(0 = nothing; more gives less flicker)",
     .apply = [](const SettingValue& v, EngineSettings& e) { e.convert.flickerWeight = Whole(v); }},
    {.key = "palette",
     .kind = SettingKind::kFile,
     .caption = "Pa&lette",
     .group = "Pa&lette",
     .choices = kPalettes,
     .defaultText = kBuiltInPalettes[0].name,
     .valueName = "NAME|FILE.vpl",
     .help = "the colours the C64 is taken to show, which every mode matches against and every "
             "preview shows: a built-in palette or a VICE .vpl file; the C64 files hold colour "
             "numbers and do not depend on it",
     .apply =
         [](const SettingValue& v, EngineSettings& e) {
           // The built-in names are tried first, so a text that is found among them is never taken
           // for a file, even if a file of that name exists.
           const auto builtIn = FindBuiltInPalette(v.text);
           // For a file the standard palette goes in as a stand-by, since no file is read here.
           // The settings are complete only after the caller has loaded paletteFile and put its
           // colours in this place.
           e.convert.palette = builtIn.value_or(kStandardPalette);
           // An empty paletteFile says that the palette above is the one chosen; otherwise it
           // holds the path exactly as given. No check that the file exists or can be read takes
           // place at this step, so ToEngineSettings succeeds with a wrong path too.
           e.paletteFile = builtIn ? std::string() : v.text;
         }},
    {.key = "brightness",
     .kind = SettingKind::kInteger,
     .caption = "&Brightness",
     .group = "Adjust Colors",
     .minimum = kMinAdjustment,
     .maximum = kMaxAdjustment,
     .defaultNumber = kConvertDefaults.adjustments.brightness,
     .valueName = "N",
     .help = "scales the light before the channel offsets (+50 doubles it)",
     .apply = [](const SettingValue& v,
                 EngineSettings& e) { e.convert.adjustments.brightness = Whole(v); }},
    {.key = "contrast",
     .kind = SettingKind::kInteger,
     .caption = "&Contrast",
     .group = "Adjust Colors",
     .minimum = kMinAdjustment,
     .maximum = kMaxAdjustment,
     .defaultNumber = kConvertDefaults.adjustments.contrast,
     .valueName = "N",
     .help = "spreads the tones about mid-grey",
     .apply = [](const SettingValue& v,
                 EngineSettings& e) { e.convert.adjustments.contrast = Whole(v); }},
    {.key = "saturation",
     .kind = SettingKind::kInteger,
     .caption = "&Saturation",
     .group = "Adjust Colors",
     .minimum = kMinAdjustment,
     .maximum = kMaxAdjustment,
     .defaultNumber = kConvertDefaults.adjustments.saturation,
     .valueName = "N",
     .help = "colourfulness; -100 gives grey",
     .apply = [](const SettingValue& v,
                 EngineSettings& e) { e.convert.adjustments.saturation = Whole(v); }},
    {.key = "gamma",
     .kind = SettingKind::kReal,
     .caption = "&Gamma",
     .group = "Adjust Colors",
     .minimum = kMinGamma,
     .maximum = kMaxGamma,
     .precision = 2,
     .defaultNumber = kConvertDefaults.adjustments.gamma,
     .valueName = "G",
     .help = "gamma: above 1 lightens the middle tones",
     .apply = [](const SettingValue& v,
                 EngineSettings& e) { e.convert.adjustments.gamma = v.number; }},
    {.key = "preview",
     .shortFlag = 'p',
     .kind = SettingKind::kFile,
     .scope = SettingScope::kCommandLine,
     .valueName = "PATH",
     .help = "also write the blended preview: PNG, or BMP when PATH ends in .bmp; \"-\" for "
             "standard output (PNG); a folder with several inputs"},
    {.key = "frame",
     .kind = SettingKind::kChoice,
     .caption = "&Framing",
     .group = "&Picture",
     .choices = kFramings,
     .defaultNumber = Code(kFramingDefaults.framing),
     .help = "how the picture becomes 320x200",
     .apply = [](const SettingValue& v,
                 EngineSettings& e) { e.framing.framing = static_cast<Framing>(Whole(v)); }},
    {.key = "aspect",
     .kind = SettingKind::kChoice,
     .caption = "Pixel &Proportions",
     .group = "&Picture",
     .choices = kAspects,
     .defaultNumber = Code(kFramingDefaults.aspect),
     .help = "pixel proportions for fit, fill and stretch",
     .apply = [](const SettingValue& v,
                 EngineSettings& e) { e.framing.aspect = static_cast<PixelAspect>(Whole(v)); }},
    {.key = "crop-at",
     .kind = SettingKind::kPosition,
     .caption = "Fill &Crop Position",
     .group = "&Picture",
     .minimum = 0,
     .maximum = 100,
     .precision = 2,
     .choices = kCropPresets,
     .defaultNumber = kFramingDefaults.cropX,
     .defaultSecond = kFramingDefaults.cropY,
     .unit = "%",
     .valueName = "X%,Y%",
     .help = "where fill's crop window sits: 0%,0% top-left, 50%,50% centred, 100%,100% "
             "bottom-right",
     .apply =
         [](const SettingValue& v, EngineSettings& e) {
           // Percentages, kept as reals: the setting has two decimals, so 33.33 reaches the engine
           // as such, where Whole would make it 33.
           e.framing.cropX = v.number;
           // `crop-at` is the one entry of kind kPosition and so the one that uses a value's
           // second number; X comes first in the text, Y second.
           e.framing.cropY = v.second;
         }},
    {.key = "picture",
     .kind = SettingKind::kFile,
     .scope = SettingScope::kCommandLine,
     .valueName = "PATH",
     .help = "also write the 320x200 picture as framed, PNG or BMP likewise"},
    {.key = "c64-preview",
     .kind = SettingKind::kFile,
     .scope = SettingScope::kCommandLine,
     .valueName = "PATH",
     .help = "also write what a PAL C64 shows: the two frames as the chip draws them (FLI-bug "
             "columns, frame B one pixel to the right, the rows at the top and bottom), blended "
             "in linear light as the eye sees them; PNG or BMP likewise"},
    {.key = "c64-frames",
     .kind = SettingKind::kFile,
     .scope = SettingScope::kCommandLine,
     .valueName = "PREFIX",
     .help = "also write those two frames, PREFIX-a.png and PREFIX-b.png; with several inputs "
             "PREFIX is a folder and the files are named after each input"},
    {.key = "jobs",
     .shortFlag = 'j',
     .kind = SettingKind::kInteger,
     .scope = SettingScope::kCommandLine,
     .minimum = 0,
     .maximum = kMaxJobs,
     .valueName = "N",
     .help = "conversions in parallel (0: one per core)"},
    {.key = "quiet",
     .shortFlag = 'q',
     .kind = SettingKind::kFlag,
     .scope = SettingScope::kCommandLine,
     .help = "no progress output and no summary line"},
    {.key = "verbose",
     .shortFlag = 'v',
     .kind = SettingKind::kFlag,
     .scope = SettingScope::kCommandLine,
     .help = "list every file written, one per line, on standard output (on standard error when "
             "a picture goes there)"},
};

}  // namespace

// Hands out a view of the one constant array, which lives as long as the program. Pointers from
// FindSetting therefore stay valid and may be kept, and SettingIndex can work out a setting's
// place from its address. Callers should pass settings on by reference or pointer: a copied
// Setting has another address and no place in the table.
std::span<const Setting> SettingsTable() {
  return kSettings;
}

}  // namespace duoframe
