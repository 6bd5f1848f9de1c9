#include "options.h"

#include "duoframe/slideshow_disk.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace duoframe::cli {
namespace {

enum class Key {
  kOutput,
  kFormat,
  kDiskName,
  kDither,
  kRed,
  kGreen,
  kBlue,
  kFlicker,
  kPalette,
  kBrightness,
  kContrast,
  kSaturation,
  kGamma,
  kPreview,
  kPicture,
  kC64Preview,
  kC64Frames,
  kJobs,
  kFrame,
  kAspect,
  kCropAt,
  kPack,
  kSid,
  kSlideshow,
  kShowSeconds,
  kQuiet,
  kVerbose,
  kHelp,
  kVersion
};

struct OptionSpec {
  char shortName;  // 0: long form only
  std::string_view longName;
  Key key;
  bool takesValue;
};

constexpr OptionSpec kOptions[] = {
    {'o', "output", Key::kOutput, true},      {'f', "format", Key::kFormat, true},
    {'d', "dither", Key::kDither, true},      {0, "red", Key::kRed, true},
    {0, "green", Key::kGreen, true},          {0, "blue", Key::kBlue, true},
    {0, "flicker", Key::kFlicker, true},      {'p', "preview", Key::kPreview, true},
    {0, "picture", Key::kPicture, true},      {'j', "jobs", Key::kJobs, true},
    {'q', "quiet", Key::kQuiet, false},       {'v', "verbose", Key::kVerbose, false},
    {'h', "help", Key::kHelp, false},         {'V', "version", Key::kVersion, false},
    {0, "frame", Key::kFrame, true},          {0, "aspect", Key::kAspect, true},
    {0, "crop-at", Key::kCropAt, true},       {0, "c64-preview", Key::kC64Preview, true},
    {0, "c64-frames", Key::kC64Frames, true}, {0, "disk-name", Key::kDiskName, true},
    {0, "palette", Key::kPalette, true},      {0, "brightness", Key::kBrightness, true},
    {0, "contrast", Key::kContrast, true},    {0, "saturation", Key::kSaturation, true},
    {0, "gamma", Key::kGamma, true},          {0, "pack", Key::kPack, false},
    {0, "sid", Key::kSid, true},            {0, "slideshow", Key::kSlideshow, false},
    {0, "show-seconds", Key::kShowSeconds, true},
};

struct FramingName {
  std::string_view name;
  Framing framing;
};
constexpr FramingName kFramings[] = {{"top-left", Framing::kTopLeft},
                                     {"fit", Framing::kFit},
                                     {"fill", Framing::kFill},
                                     {"stretch", Framing::kStretch}};

struct AspectName {
  std::string_view name;
  PixelAspect aspect;
};
constexpr AspectName kAspects[] = {
    {"pal", PixelAspect::kPal}, {"ntsc", PixelAspect::kNtsc}, {"square", PixelAspect::kSquare}};

// "X%,Y%": two numbers 0..100, each with an optional "%".
bool ParseCropAt(std::string_view text, double& x, double& y) {
  const auto number = [](std::string_view part, double& value) {
    if (part.ends_with('%')) part.remove_suffix(1);
    const char* end = part.data() + part.size();
    auto [ptr, ec] = std::from_chars(part.data(), end, value);
    return !part.empty() && ec == std::errc() && ptr == end && value >= 0 && value <= 100;
  };
  const auto comma = text.find(',');
  return comma != std::string_view::npos && number(text.substr(0, comma), x) &&
         number(text.substr(comma + 1), y);
}

const OptionSpec* FindShort(char c) {
  for (const auto& entry : kOptions)
    if (entry.shortName != 0 && entry.shortName == c) return &entry;
  return nullptr;
}

const OptionSpec* FindLong(std::string_view name) {
  for (const auto& entry : kOptions)
    if (entry.longName == name) return &entry;
  return nullptr;
}

std::string DisplayName(const OptionSpec& entry) {
  return "--" + std::string(entry.longName);
}

// A whole decimal integer with an optional sign; nothing else around it.
std::optional<long long> ParseInteger(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Applies one option; returns the usage error, empty when none.
std::string Apply(const OptionSpec& entry, const std::string& value, ParseResult& result) {
  CliOptions& o = result.options;
  auto ranged = [&](int low, int high, int& target) -> std::string {
    const auto number = ParseInteger(value);
    if (!number) return "option " + DisplayName(entry) + ": '" + value + "' is not a whole number";
    if (*number < low || *number > high)
      return "option " + DisplayName(entry) + ": " + value + " is out of range " +
             std::to_string(low) + ".." + std::to_string(high);
    target = static_cast<int>(*number);
    return {};
  };
  auto nonEmpty = [&](std::string& target) -> std::string {
    if (value.empty()) return "option " + DisplayName(entry) + ": empty path";
    target = value;
    return {};
  };
  switch (entry.key) {
    case Key::kOutput:
      return nonEmpty(o.outputPath);
    case Key::kPreview:
      return nonEmpty(o.previewPath);
    case Key::kPicture:
      return nonEmpty(o.picturePath);
    case Key::kC64Preview:
      return nonEmpty(o.c64PreviewPath);
    case Key::kC64Frames:
      return nonEmpty(o.c64FramesPrefix);
    case Key::kFormat:
      for (const auto& [format, word] : kOutputFormatWords) {
        if (value == word) {
          o.format = format;
          return {};
        }
      }
      return "option --format: '" + value + "' is not one of prg, raw, gun, fp2, pp, d64";
    case Key::kDiskName:
      if (value.empty()) return "option --disk-name: empty name";
      o.diskName = value;
      return {};
    case Key::kDither:
      if (value == "fs") {
        o.settings.mode = ConversionMode::kFloydSteinberg;
      } else if (value == "none") {
        o.settings.mode = ConversionMode::kNearestColor;
      } else if (value == "interlace") {
        o.settings.mode = ConversionMode::kInterlace;
      } else {
        return "option --dither: '" + value + "' is not one of fs, none, interlace";
      }
      return {};
    case Key::kRed:
      return ranged(-100, 100, o.settings.offsetRed);
    case Key::kGreen:
      return ranged(-100, 100, o.settings.offsetGreen);
    case Key::kBlue:
      return ranged(-100, 100, o.settings.offsetBlue);
    case Key::kFlicker:
      return ranged(0, kMaxFlickerWeight, o.settings.flickerWeight);
    case Key::kJobs:
      return ranged(0, kMaxJobs, o.jobs);
    case Key::kPalette:
      if (value.empty()) return "option --palette: empty name";
      o.palette = value;
      return {};
    case Key::kBrightness:
      return ranged(kMinAdjustment, kMaxAdjustment, o.settings.adjustments.brightness);
    case Key::kContrast:
      return ranged(kMinAdjustment, kMaxAdjustment, o.settings.adjustments.contrast);
    case Key::kSaturation:
      return ranged(kMinAdjustment, kMaxAdjustment, o.settings.adjustments.saturation);
    case Key::kGamma: {
      double gamma = 0;
      const char* end = value.data() + value.size();
      const auto [ptr, ec] = std::from_chars(value.data(), end, gamma);
      if (value.empty() || ec != std::errc() || ptr != end)
        return "option --gamma: '" + value + "' is not a number";
      if (!(gamma >= kMinGamma && gamma <= kMaxGamma))
        return "option --gamma: " + value + " is out of range 0.2..5.0";
      o.settings.adjustments.gamma = gamma;
      return {};
    }
    case Key::kFrame:
      for (const auto& [name, framing] : kFramings) {
        if (value == name) {
          o.framing.framing = framing;
          return {};
        }
      }
      return "option --frame: '" + value + "' is not one of top-left, fit, fill, stretch";
    case Key::kAspect:
      for (const auto& [name, aspect] : kAspects) {
        if (value == name) {
          o.framing.aspect = aspect;
          return {};
        }
      }
      return "option --aspect: '" + value + "' is not one of pal, ntsc, square";
    case Key::kCropAt:
      if (!ParseCropAt(value, o.framing.cropX, o.framing.cropY))
        return "option --crop-at: '" + value + "' is not X%,Y% with X and Y in 0..100";
      return {};
    case Key::kSlideshow:
      o.slideshow = true;
      return {};
    case Key::kShowSeconds:
      o.showSecondsGiven = true;
      return ranged(0, kSlideshowMaxSeconds, o.showSeconds);
    case Key::kSid:
      if (value.empty()) return "option --sid: a SID music file is needed";
      o.sidPath = value;
      break;
    case Key::kPack:
      o.pack = true;
      return {};
    case Key::kQuiet:
      o.quiet = true;
      return {};
    case Key::kVerbose:
      o.verbose = true;
      return {};
    case Key::kHelp:
      result.action = CliAction::kHelp;
      return {};
    case Key::kVersion:
      result.action = CliAction::kVersion;
      return {};
  }
  return {};
}

ParseResult UsageError(std::string reason) {
  ParseResult result;
  result.action = CliAction::kUsageError;
  result.error = std::move(reason);
  return result;
}

}  // namespace

ParseResult ParseOptions(std::span<const std::string> args) {
  ParseResult result;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      result.options.inputs.push_back(arg);  // "-" alone is a file name too
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }

    // One option (long) or a bundle of short ones; each yields entry + value.
    std::vector<std::pair<const OptionSpec*, std::string>> parsed;
    if (arg[1] == '-') {
      const std::string_view body = std::string_view(arg).substr(2);
      const auto eq = body.find('=');
      const OptionSpec* entry = FindLong(body.substr(0, eq));
      if (entry == nullptr) return UsageError("unknown option '" + arg + "'");
      if (!entry->takesValue && eq != std::string_view::npos)
        return UsageError("option " + DisplayName(*entry) + " takes no value");
      std::string value;
      if (entry->takesValue) {
        if (eq != std::string_view::npos) {
          value = std::string(body.substr(eq + 1));
        } else if (i + 1 < args.size()) {
          value = args[++i];
        } else {
          return UsageError("option " + DisplayName(*entry) + " needs a value");
        }
      }
      parsed.emplace_back(entry, std::move(value));
    } else {
      for (std::size_t k = 1; k < arg.size(); ++k) {
        const OptionSpec* entry = FindShort(arg[k]);
        if (entry == nullptr) return UsageError("unknown option '-" + std::string(1, arg[k]) + "'");
        if (!entry->takesValue) {
          parsed.emplace_back(entry, std::string());
          continue;
        }
        if (k + 1 < arg.size()) {
          parsed.emplace_back(entry, arg.substr(k + 1));
        } else if (i + 1 < args.size()) {
          parsed.emplace_back(entry, args[++i]);
        } else {
          return UsageError("option -" + std::string(1, entry->shortName) + " needs a value");
        }
        break;
      }
    }

    for (const auto& [entry, value] : parsed) {
      std::string error = Apply(*entry, value, result);
      if (!error.empty()) return UsageError(std::move(error));
      if (result.action != CliAction::kConvert) return result;
    }
  }
  if (result.options.inputs.empty()) return UsageError("no input file given");
  if (result.options.showSecondsGiven && !result.options.slideshow)
    return UsageError("option --show-seconds: only with --slideshow");
  if (result.options.slideshow) {
    if (result.options.format != OutputFormat::kDiskImage)
      return UsageError("option --slideshow: only with -f d64");
    if (!result.options.sidPath.empty())
      return UsageError("option --sid: not with --slideshow (a slideshow plays no tune yet)");
    result.options.pack = true;  // a slideshow's pictures are packed programs
  }
  if (result.options.pack) {
    if (!HasPackedForm(result.options.format))
      return UsageError("option --pack: only with -f prg or -f d64");
    result.options.format = PackedFormOf(result.options.format);
  }
  if (!result.options.sidPath.empty() && !result.options.pack) {
    return UsageError("option --sid: only with --pack (the packed program plays the tune)");
  }
  return result;
}

std::string UsageText() {
  return std::string(R"(Usage: duoframe-convert [OPTIONS] INPUT...
Converts pictures (BMP, PNG, JPEG, GIF, TIFF, WebP, HEIF/AVIF) into C64 IFLI
pictures: a C64 program that shows the picture after LOAD and RUN, the raw
IFLI data, a file for the IFLI editors Gunpaint, Funpaint II or Pixel
Perfect, or a D64 disk image of picture programs. IFLI pictures (.ifli, .prg,
.gun, .fp2, .pp) are read as inputs too and carried over unchanged.

Options:
  -o, --output PATH     output file, or "-" for standard output; with several
                        inputs, a folder (an existing one, or a name ending
                        in "/", which is created). Default: beside each input,
                        its extension replaced by that of the format (.prg,
                        .ifli, .gun, .fp2, .pp, .d64)
  -f, --format prg|raw|gun|fp2|pp|d64
                        C64 executable (default), raw IFLI data, Gunpaint,
                        Funpaint II, Pixel Perfect, or a D64 disk with the
                        C64 executable of every input (at most 4 fit); with
                        several inputs -o names the disk (default: in the
                        first input's folder, named after it)
      --pack            with -f prg or d64: the packed program, which shows
                        the picture on every C64 (PAL, NTSC, old NTSC and
                        Drean) and is about half the size (6 and more fit
                        on a disk); without it, the program for PAL C64s
      --sid FILE        with --pack: the packed program plays this SID tune
                        (PSID, at $1000-$3FFF or other free memory) while
                        it shows the picture, at the tune's own tempo on
                        every C64
      --slideshow       with -f d64: a slideshow disk (LOAD"*",8,1 and RUN)
                        that shows every picture in turn, each a packed
                        program; the next comes on a key or the fire button
      --show-seconds N  with --slideshow: the next picture also comes after
                        N seconds (0..1000; 0, the default: only on a key)
      --disk-name NAME  the D64 disk's name (default: the name of the first
                        input's folder)
  -d, --dither fs|none|interlace
                        Floyd-Steinberg (default), nearest colour, or
                        interlace: both frames planned together for the
                        picture the eye sees, with little flicker
      --red N, --green N, --blue N
                        channel offsets, -100..100 (default 0)
      --flicker N       interlace only: how much a brightness difference
                        between the two frames costs, 0..100 (0 = nothing;
                        default )" +
                     std::to_string(kDefaultFlickerWeight) + R"()
      --palette NAME|FILE.vpl
                        the colours the C64 is taken to show, which every
                        mode matches against and every preview shows:
                        standard (default, Duoframe's own), colodore,
                        pepto, palette (measured PAL), or a VICE .vpl file;
                        the C64 files hold colour numbers and do not depend
                        on it
      --brightness N, --contrast N, --saturation N
                        picture adjustments before the channel offsets,
                        -100..100 (default 0): brightness scales the light
                        (+50 doubles it), contrast spreads the tones about
                        mid-grey, saturation -100 gives grey
      --gamma G         gamma, 0.2..5.0 (default 1): above 1 lightens the
                        middle tones
  -p, --preview PATH    also write the blended preview: PNG, or BMP when PATH
                        ends in .bmp; "-" for standard output (PNG); a folder
                        with several inputs
      --frame top-left|fit|fill|stretch
                        how the picture becomes 320x200: its own top-left
                        320x200, white where it does not reach (default);
                        the whole picture scaled to fit, centred on black;
                        scaled to cover the screen and cropped; or scaled to
                        exactly 320x200
      --aspect pal|ntsc|square
                        pixel proportions for fit, fill and stretch: a C64
                        pixel is 0.9365 as wide as tall on PAL (default),
                        0.75 on NTSC, or square
      --crop-at X%,Y%   where fill's crop window sits: 0%,0% top-left,
                        50%,50% centred (default), 100%,100% bottom-right
      --picture PATH    also write the 320x200 picture as framed, PNG or BMP
                        likewise
      --c64-preview PATH
                        also write what a PAL C64 shows: the two frames as
                        the chip draws them (FLI-bug columns, frame B one
                        pixel to the right, the rows at the top and bottom),
                        blended in linear light as the eye sees them; PNG or
                        BMP likewise
      --c64-frames PREFIX
                        also write those two frames, PREFIX-a.png and
                        PREFIX-b.png; with several inputs PREFIX is a folder
                        and the files are named after each input
  -j, --jobs N          conversions in parallel, 0..256 (default 0: one per
                        core)
  -q, --quiet           no progress output and no summary line
  -v, --verbose         list every file written, one per line, on standard
                        output (on standard error when a picture goes there)
  -h, --help            show this help and exit
  -V, --version         show the version and exit

Pictures:
  The format is told by content, not by name; BMP files are read by
  Duoframe's own reader, the others through libvips. A picture is turned
  upright by its EXIF orientation, converted to sRGB by its ICC profile, and
  its transparency is shown on black; only the first page or frame is read.
  Pictures over 200 megapixels are refused. A picture that cannot be decoded
  is reported as "pic.png: Cannot read picture: REASON.".

IFLI pictures:
  An input named .ifli (raw IFLI data), .prg (a C64 program this converter
  wrote), .gun, .fp2 or .pp is read as the IFLI picture it holds, without a
  conversion; its previews show what a PAL C64 shows. Editor backgrounds
  other than black are shown black. On a D64 disk each picture is a program
  named after its input (upper case, at most 16 characters, made unique);
  LOAD"NAME",8 and RUN show it.

Palettes:
  A .vpl palette file is text: "#" starts a comment; every other non-blank
  line is one colour, in colour-number order (black, white, red, cyan,
  purple, green, blue, yellow, orange, brown, light red, dark grey, grey,
  light green, light blue, light grey), as three hexadecimal values "RR GG
  BB", optionally followed by a fourth (a dither value, ignored). Exactly 16
  colours; anything else is refused before any input is converted, naming
  the file and line ("pal.vpl:7: expected three hexadecimal values").

Messages:
  Each failure is reported on standard error as "INPUT: MESSAGE", with the
  system's reason where there is one ("pic.bmp: Cannot open file pic.bmp: No
  such file or directory."). After two or more inputs, without -q, one
  summary line follows ("40 converted, 1 failed"); on a terminal a progress
  line is shown while converting ("412/1000  9.8 pictures/s  1:00 left
  2 failed").

Exit status:
  0 when every input was converted, 1 when any failed (or --help or --version
  could not be written), 2 for a usage error or a palette that cannot be
  read.

Files:
An INPUT of "-" reads the picture from standard input; it is then the only
input, and -o is needed. Standard input, a pipe, a named pipe or a device is
read once, up to 256 MB; a longer one is refused. An empty input
is an error ("pic.bmp: file is empty."). "-" for -o, -p, --picture or --c64-preview writes to
standard output (one picture only). Standard output, a pipe, a terminal or a
device is written in place, and a file behind /dev/stdout or /dev/fd/N at its
position and in its mode ("-o /dev/stdout >> log" appends); any other existing
file is replaced only once the new one is complete.

A PATH that ends in "/" or names an existing folder is a folder even with a
single input. In a folder, each file is named after its input, extension
replaced (.prg, .ifli, or .png for previews and pictures). Previews and
pictures are written as PNG (.png) or BMP (.bmp); another extension is a usage
error. Output paths that would overwrite an input, or that two inputs would
share, are refused before anything is converted.

Examples:
  $ duoframe-convert pic.bmp
  $ duoframe-convert -f raw -o pic.ifli pic.bmp
  $ duoframe-convert -f gun photo.jpg && duoframe-convert photo.gun -o photo.prg
  $ duoframe-convert -f d64 -o holiday.d64 --disk-name HOLIDAY 1.jpg 2.jpg 3.jpg
  $ duoframe-convert -j 0 -o out/ -p previews/ *.bmp
  $ duoframe-convert --frame fill --crop-at 50%,30% photo.jpg
  $ duoframe-convert --c64-preview c64.png --c64-frames c64 pic.bmp
  $ duoframe-convert -d interlace --palette colodore --saturation 20 photo.jpg
  $ duoframe-convert - -o - < pic.bmp > pic.prg
)");
}

}  // namespace duoframe::cli
