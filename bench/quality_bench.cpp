// Quality of each conversion mode over a set of photos: the perceived
// difference between each photo and what the C64 shows, the flicker between
// the two frames, and the gamut floor (the best any mix of the 16 colours
// could do). Not a timing benchmark and not run by the tests.
//
// usage: quality_bench [FOLDER]
// Photos: Aqua, Garden, GreenMeadow, RainDrops, TwoWings, Wood, YellowFlower
// and FreshFlower (.jpg) in FOLDER, by default the nature photos of Debian's
// mate-backgrounds package. Each is scaled to cover 320x200 with square
// pixels and centre-cropped, then converted from that picture.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "duoframe/display.h"
#include "duoframe/engine.h"
#include "duoframe/framing.h"
#include "duoframe/source_picture.h"

namespace {

using duoframe::ConversionMode;
using duoframe::Picture;

constexpr const char* kDefaultFolder = "/usr/share/backgrounds/mate/nature";
constexpr const char* kPhotos[] = {"Aqua",     "Garden", "GreenMeadow",  "RainDrops",
                                   "TwoWings", "Wood",   "YellowFlower", "FreshFlower"};

struct Mode {
  const char* name;
  ConversionMode mode;
  int flickerWeight = duoframe::kDefaultFlickerWeight;
};
constexpr Mode kModes[] = {{"nearest", ConversionMode::kNearestColor},
                           {"fs", ConversionMode::kFloydSteinberg},
                           {"interlace", ConversionMode::kInterlace},
                           {"interlace f0", ConversionMode::kInterlace, 0}};
constexpr int kModeCount = static_cast<int>(std::size(kModes));

struct Row {
  std::string photo;
  duoframe::QualityFigures figures[kModeCount];
  double floor;
};

bool LoadPhoto(const std::string& path, Picture& picture) {
  duoframe::FramingSettings framing;
  framing.framing = duoframe::Framing::kFill;
  framing.aspect = duoframe::PixelAspect::kSquare;
  auto source = std::make_unique<duoframe::SourcePicture>();
  std::string error;
  if (!duoframe::LoadSourcePicture(path, duoframe::RequestFor(framing), *source, error)) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  duoframe::FramePicture(*source, framing, picture);
  return true;
}

void PrintRow(const Row& row) {
  std::printf("%-13s", row.photo.c_str());
  for (const auto& f : row.figures) std::printf("  %6.2f %6.2f", f.perceivedDifference, f.flicker);
  std::printf("  %6.2f\n", row.floor);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : kDefaultFolder;
  auto source = std::make_unique<Picture>();
  auto preview = std::make_unique<Picture>();
  auto frameA = std::make_unique<Picture>(), frameB = std::make_unique<Picture>();
  auto engine = std::make_unique<duoframe::Engine>();
  auto scratch = duoframe::MakeQualityScratch();
  const duoframe::Palette palette = duoframe::C64PaletteWords();

  std::vector<Row> rows;
  for (const char* photo : kPhotos) {
    const std::string path = folder + "/" + photo + ".jpg";
    if (!std::filesystem::exists(path)) {
      std::fprintf(stderr, "missing photo %s (Debian package mate-backgrounds)\n", path.c_str());
      continue;
    }
    if (!LoadPhoto(path, *source)) continue;
    Row row{photo, {}, duoframe::GamutFloor(*source, palette)};
    for (int m = 0; m < kModeCount; ++m) {
      duoframe::ConvertSettings settings;
      settings.mode = kModes[m].mode;
      settings.flickerWeight = kModes[m].flickerWeight;
      engine->Convert(*source, settings, *preview);
      duoframe::RenderC64Frames(engine->IfliImage, palette, *frameA, *frameB);
      row.figures[m] = duoframe::MeasureQuality(*source, *frameA, *frameB, *scratch);
    }
    rows.push_back(row);
  }
  if (rows.empty()) {
    std::fprintf(stderr, "no photos found in %s\n", folder.c_str());
    return 1;
  }

  std::printf(
      "Perceived difference (mean CIEDE2000) and flicker (mean |Y_A - Y_B|) per mode,\n"
      "rows 8-191 x columns 24-319 after a Gaussian blur of sigma 1 in linear light\n\n");
  std::printf("%-13s", "photo");
  for (const Mode& m : kModes) std::printf("  %-13s", m.name);
  std::printf("  %s\n", "floor");
  Row mean{"mean", {}, 0};
  for (const Row& row : rows) {
    PrintRow(row);
    for (int m = 0; m < kModeCount; ++m) {
      mean.figures[m].perceivedDifference += row.figures[m].perceivedDifference / rows.size();
      mean.figures[m].flicker += row.figures[m].flicker / rows.size();
    }
    mean.floor += row.floor / rows.size();
  }
  PrintRow(mean);
  return 0;
}
