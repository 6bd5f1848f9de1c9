// Checks the display model against screenshots of a cycle-exact C64 emulator.
//
//   c64_model_check random SEED PREFIX       random image bytes -> PREFIX.prg, PREFIX.ifli
//   c64_model_check convert nearest|fs|interlace SEED PREFIX
//                                            a random picture, converted -> the same files
//   c64_model_check pattern PREFIX          a patterned image that compresses well -> the same
//   c64_model_check compare IMAGE.ifli SHOTDIR [MAPDIR]
//                                            SHOTDIR/frame0.png and frame1.png (384x272,
//                                            picture pixel (0, 0) at (32, 38)) against the
//                                            model's frames; prints the mismatches, and with
//                                            MAPDIR writes the model's frames there as PNG
//   c64_model_check crop SHOTDIR PREFIX      the picture area of both screenshots as
//                                            PREFIX-a.png (frame A) and PREFIX-b.png
//   c64_model_check vpl NAME FILE            a built-in palette as an emulator palette file
//
// C64_MODEL_PALETTE=NAME (a built-in palette) is the palette that convert
// converts for and compare shows the model in; by default the standard one.
//
// Not part of the test suite: it needs the emulator's screenshots
// (scripts/check-display-model.sh makes them).

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "duoframe/display.h"
#include "duoframe/engine.h"
#include "duoframe/ifli_files.h"
#include "duoframe/output_files.h"
#include "pattern_image.h"

namespace {

using duoframe::IfliImageBytes;
using duoframe::Picture;
using duoframe::PixelWord;

// Makes test images for the C64 and compares emulator screenshots of them with the display model,
// pixel by pixel. main picks a command by its name and argument count. The image makers all end in
// WriteImage, which stores the same bytes as a program to run and as raw data. Comparing is a
// separate, later run: Compare reads the raw file back, renders the model's two frames, cuts the
// picture area out of both shots with ReadShot and reports the differences by row. A command's
// return value is the exit status: 0 for success or a full match, 1 for mismatches or failed
// output, 2 for bad usage, an unknown palette or unreadable input.
constexpr int kShotWidth = 384;
constexpr int kShotHeight = 272;
constexpr int kPictureLeft = 32;
constexpr int kPictureTop = 38;

// Fails on a file libpng cannot read and on any size but 384x272, which the fixed crop offsets
// rely on. The picture is written only after the whole shot is decoded, so a failure leaves its
// old contents in place.
bool ReadShot(const std::string& path, Picture& picture) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  // This has to stand between the two libpng calls: reading the header sets the file's own format,
  // and both PNG_IMAGE_SIZE and the final read go by this field. RGB gives three bytes a pixel, so
  // a shot stored with a colour map needs no case of its own.
  png.format = PNG_FORMAT_RGB;
  if (png.width != kShotWidth || png.height != kShotHeight) return false;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return false;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Picture pixel (0, 0) is shot pixel (32, 38), at byte 3 * (38 * 384 + 32) = 43872. The last
      // one, (319, 199), is shot pixel (351, 237), still inside the shot.
      const unsigned char* p = &rgb[3 * ((y + kPictureTop) * kShotWidth + x + kPictureLeft)];
      picture[y * 320 + x] = duoframe::MakePixel(p[0], p[1], p[2]);
    }
  }
  return true;
}

bool WritePng(const std::string& path, const Picture& picture) {
  std::vector<unsigned char> rgb(3 * duoframe::kPixelCount);
  for (int i = 0; i < duoframe::kPixelCount; ++i) {
    rgb[3 * i] = duoframe::RedOf(picture[i]);
    rgb[3 * i + 1] = duoframe::GreenOf(picture[i]);
    rgb[3 * i + 2] = duoframe::BlueOf(picture[i]);
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = 320;
  png.height = 200;
  png.format = PNG_FORMAT_RGB;
  // The last 0 is the row stride and tells libpng that the rows follow each other without padding,
  // as they do in rgb.
  return png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// The program is written first and the first failure stops the rest, so a false result can leave a
// .prg without its .ifli. The reason goes to stderr here; callers only turn the result into an
// exit status.
bool WriteImage(const std::string& prefix, const IfliImageBytes& image) {
  std::string error;
  if (!duoframe::WriteIfliFile(prefix + ".prg", duoframe::IfliFileFormat::kExecutable, image,
                               error) ||
      !duoframe::WriteIfliFile(prefix + ".ifli", duoframe::IfliFileFormat::kRaw, image, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  return true;
}

int MakeRandom(unsigned seed, const std::string& prefix) {
  std::mt19937 random(seed);
  auto image = std::make_unique<IfliImageBytes>();
  // The cast keeps the low 8 of the 32 random bits. The C++ standard fixes the sequence of
  // mt19937, so a seed gives the same image everywhere and a mismatch can be reproduced.
  for (auto& byte : *image) byte = static_cast<std::uint8_t>(random());
  return WriteImage(prefix, *image) ? 0 : 1;
}

// An unset and an empty variable both mean the standard palette. An unknown name ends the process
// with status 2 and does not fall back, so a misspelt name cannot pass for a run in the standard
// colours. Compare tests exact colours, so its screenshots must have been made in the palette
// named here.
duoframe::Palette ChosenPalette() {
  const char* name = std::getenv("C64_MODEL_PALETTE");
  if (name == nullptr || *name == '\0') return duoframe::kStandardPalette;
  const auto palette = duoframe::FindBuiltInPalette(name);
  if (!palette) {
    std::fprintf(stderr, "unknown palette %s\n", name);
    std::exit(2);
  }
  return *palette;
}

// Writes one line per colour in palette order, so a colour's number is its place in the file:
// 0xC01020 becomes "C0 10 20 0". An unknown name returns before the file is opened and leaves
// nothing behind.
int WriteVpl(const std::string& name, const std::string& path) {
  const auto palette = duoframe::FindBuiltInPalette(name);
  if (!palette) {
    std::fprintf(stderr, "unknown palette %s\n", name.c_str());
    return 2;
  }
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "# %s\n", name.c_str());
  for (PixelWord w : *palette)
    std::fprintf(out, "%02X %02X %02X 0\n", duoframe::RedOf(w), duoframe::GreenOf(w),
                 duoframe::BlueOf(w));
  // Output is buffered, so a full disk may show only when fclose flushes it. That is why its
  // result decides the exit status.
  return std::fclose(out) == 0 ? 0 : 1;
}

int MakeConverted(const std::string& mode, unsigned seed, const std::string& prefix) {
  std::mt19937 random(seed);
  auto picture = std::make_unique<Picture>();
  // Smooth colour fields with noise: every colour and many group mixes.
  const int fx = static_cast<int>(random() % 7) + 1, fy = static_cast<int>(random() % 5) + 1;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Noise of 0 to 95 is added to the gradient and the sum wraps at 256, so a channel runs in
      // repeated ramps and does not stick at full brightness. With fx = 3 and x = 100, noise 20
      // gives (300 + 20) % 256 = 64.
      const auto channel = [&](int v) { return static_cast<unsigned>((v + random() % 96) % 256); };
      (*picture)[y * 320 + x] =
          duoframe::MakePixel(channel(x * fx), channel(y * fy), channel((x + y) * (fx + fy) / 2));
    }
  }
  duoframe::Converter converter;
  auto result = std::make_unique<duoframe::ConversionResult>();
  duoframe::ConvertSettings settings;
  // Only nearest and interlace are tested by name; fs, like any other word, selects
  // Floyd-Steinberg.
  settings.mode = mode == "nearest"     ? duoframe::ConversionMode::kNearestColor
                  : mode == "interlace" ? duoframe::ConversionMode::kInterlace
                                        : duoframe::ConversionMode::kFloydSteinberg;
  settings.palette = ChosenPalette();
  converter.Convert(*picture, settings, *result);
  return WriteImage(prefix, result->image) ? 0 : 1;
}

int MakePattern(const std::string& prefix) {
  auto image = std::make_unique<IfliImageBytes>();
  duoframe::MakePatternImage(*image);
  return WriteImage(prefix, *image) ? 0 : 1;
}

// Writes the picture area of SHOTDIR's frames as PREFIX-a.png and PREFIX-b.png.
int Crop(const std::string& shotDir, const std::string& prefix) {
  // Both shots are read before anything is written, so an unreadable one leaves no output. There
  // is no model here to tell the frames apart as Compare does, so the order is fixed: frame1.png
  // becomes -a and frame0.png becomes -b.
  auto shot0 = std::make_unique<Picture>(), shot1 = std::make_unique<Picture>();
  if (!ReadShot(shotDir + "/frame0.png", *shot0) || !ReadShot(shotDir + "/frame1.png", *shot1)) {
    std::fprintf(stderr, "%s: cannot read frame0.png and frame1.png (384x272)\n", shotDir.c_str());
    return 2;
  }
  // c64shot's second screenshot shows frame A.
  return WritePng(prefix + "-a.png", *shot1) && WritePng(prefix + "-b.png", *shot0) ? 0 : 1;
}

// The test is exact: a pixel with one channel off by one counts as much as a wholly different
// colour.
int Mismatches(const Picture& a, const Picture& b) {
  int count = 0;
  for (int i = 0; i < duoframe::kPixelCount; ++i) count += a[i] != b[i];
  return count;
}

// Rows that match print nothing. A row that differs at x = 24, 25 and 40 is reported as 3
// mismatches in columns 24-40, so the range can hold matching pixels too. Setting
// C64_MODEL_CHECK_DETAIL, even to an empty value, adds a line for each differing pixel.
void Report(const char* name, const Picture& model, const Picture& shot) {
  int total = 0, inner = 0;
  for (int y = 0; y < 200; ++y) {
    int rowCount = 0, first = -1, last = -1;
    for (int x = 0; x < 320; ++x) {
      if (model[y * 320 + x] == shot[y * 320 + x]) continue;
      ++rowCount;
      if (first < 0) first = x;
      last = x;
      // The inner count leaves out the top and bottom 8 rows and the left 24 columns. A total of
      // 50 with 0 inside means that the model is wrong only in that margin.
      if (y >= 8 && y <= 191 && x >= 24) ++inner;
    }
    total += rowCount;
    if (rowCount > 0 && std::getenv("C64_MODEL_CHECK_DETAIL") != nullptr) {
      for (int x = 0; x < 320; ++x) {
        const PixelWord m = model[y * 320 + x], s = shot[y * 320 + x];
        if (m != s) std::printf("    %s (%d, %d): model %06X, shot %06X\n", name, x, y, m, s);
      }
    }
    // With rowCount above 0, first is no longer -1 and can index the row.
    if (rowCount > 0) {
      std::printf("  %s row %3d: %3d mismatches, columns %d-%d (first: model %06X, shot %06X)\n",
                  name, y, rowCount, first, last, model[y * 320 + first], shot[y * 320 + first]);
    }
  }
  std::printf("%s: %d mismatching pixels of 64000, %d in rows 8-191 x columns 24-319\n", name,
              total, inner);
}

int Compare(const std::string& imagePath, const std::string& shotDir, const std::string& mapDir) {
  auto image = std::make_unique<IfliImageBytes>();
  std::ifstream in(imagePath, std::ios::binary);
  in.read(reinterpret_cast<char*>(image->data()), static_cast<std::streamsize>(image->size()));
  // A shorter file is refused. Only image->size() bytes are asked for, so what follows them in a
  // longer file is ignored.
  if (in.gcount() != static_cast<std::streamsize>(image->size())) {
    std::fprintf(stderr, "%s: not an IFLI image\n", imagePath.c_str());
    return 2;
  }
  auto shot0 = std::make_unique<Picture>(), shot1 = std::make_unique<Picture>();
  if (!ReadShot(shotDir + "/frame0.png", *shot0) || !ReadShot(shotDir + "/frame1.png", *shot1)) {
    std::fprintf(stderr, "%s: cannot read frame0.png and frame1.png (384x272)\n", shotDir.c_str());
    return 2;
  }
  auto frameA = std::make_unique<Picture>(), frameB = std::make_unique<Picture>();
  duoframe::RenderC64Frames(*image, ChosenPalette(), *frameA, *frameB);
  // These files are named after the model's frames, not after the shots. The line printed below
  // tells which shot belongs to model-a.png.
  if (!mapDir.empty()) {
    WritePng(mapDir + "/model-a.png", *frameA);
    WritePng(mapDir + "/model-b.png", *frameB);
  }
  // Which screenshot shows frame A: the pairing with fewer mismatches.
  const bool zeroIsA = Mismatches(*frameA, *shot0) + Mismatches(*frameB, *shot1) <=
                       Mismatches(*frameA, *shot1) + Mismatches(*frameB, *shot0);
  // On a tie, as when both frames look the same, frame0.png counts as frame A because the
  // comparison above is <=.
  std::printf("frame A is %s\n", zeroIsA ? "frame0.png" : "frame1.png");
  Report("A", *frameA, zeroIsA ? *shot0 : *shot1);
  Report("B", *frameB, zeroIsA ? *shot1 : *shot0);
  const int total = Mismatches(*frameA, zeroIsA ? *shot0 : *shot1) +
                    Mismatches(*frameB, zeroIsA ? *shot1 : *shot0);
  // The margin counts here too: one wrong pixel anywhere in either frame gives status 1.
  return total == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Without argv[0] the command is args[0]. Each branch tests the size before it looks at args[0],
  // so an empty list is never indexed, and a known command with the wrong number of arguments ends
  // at the usage text with status 2.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "random") {
    return MakeRandom(static_cast<unsigned>(std::stoul(args[1])), args[2]);
  }
  if (args.size() == 2 && args[0] == "pattern") return MakePattern(args[1]);
  if (args.size() == 3 && args[0] == "crop") return Crop(args[1], args[2]);
  if (args.size() == 4 && args[0] == "convert") {
    return MakeConverted(args[1], static_cast<unsigned>(std::stoul(args[2])), args[3]);
  }
  if (args.size() == 3 && args[0] == "vpl") return WriteVpl(args[1], args[2]);
  if ((args.size() == 3 || args.size() == 4) && args[0] == "compare") {
    return Compare(args[1], args[2], args.size() == 4 ? args[3] : "");
  }
  std::fprintf(stderr,
               "usage: c64_model_check random SEED PREFIX\n"
               "       c64_model_check convert nearest|fs|interlace SEED PREFIX\n"
               "       c64_model_check pattern PREFIX\n"
               "       c64_model_check compare IMAGE.ifli SHOTDIR [MAPDIR]\n"
               "       c64_model_check crop SHOTDIR PREFIX\n"
               "       c64_model_check vpl NAME FILE\n");
  return 2;
}
