// Quality of each conversion mode over a set of photos: the perceived
// difference between each photo and what the C64 shows (after the eye's blur
// and pixel by pixel), the similarity of the blurred lightness, the flicker
// between the two frames, and the gamut floor (the best any mix of the 16
// colours could do), under each built-in palette: every mode converts for the
// palette and is shown in it. The dark-colour hue table follows the hue of
// dark saturated areas (dusk skies): the mean CIE LCh hue difference, after
// the blur, where the blurred photo has chroma above 10 and L* below 40, for
// photos where such pixels cover at least 1% of the area; the chroma table
// gives the mean chroma the C64 shows there, in % of the photo's. Not a timing
// benchmark and not run by the tests.
//
// usage: quality_bench [--weights W,W,...] [--dithers] [--dark] [--photos NAME,NAME,...]
//                      [--palettes NAME,NAME,...] [--save FOLDER] [PHOTO_FOLDER]
// Photos: Aqua, Garden, GreenMeadow, RainDrops, TwoWings, Wood, YellowFlower
// and FreshFlower (.jpg) in PHOTO_FOLDER, by default the nature photos of
// Debian's mate-backgrounds package, or those named with --photos (a name
// without an extension means NAME.jpg, one starting with "/" is a whole path),
// and with --dark the dark scenes after them. Each is
// scaled to cover 320x200 with square pixels and centre-cropped, then
// converted from that picture. --weights adds the interlace mode at other
// flicker weights; --dithers adds every single-frame dither (ordered, the
// error-diffusion kernels, serpentine, half strength, each with the perceptual
// colour match, named "-ok"); --palettes names the built-in palettes (default: all);
// --save writes the framed photo and what the C64 shows for
// each mode (binary PPM) to FOLDER, for scripts/contact_sheet.py.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "duoframe/color.h"
#include "duoframe/display.h"
#include "duoframe/engine.h"
#include "duoframe/framing.h"
#include "duoframe/measures.h"
#include "duoframe/palette.h"
#include "duoframe/picture_reader.h"

namespace {

using duoframe::ConversionMode;
using duoframe::Picture;
using duoframe::QualityFigures;

constexpr const char* kDefaultFolder = "/usr/share/backgrounds/mate/nature";
// Dark saturated scenes (dusk and night skies, deep water, dark gradients)
// from Debian's plasma-workspace-wallpapers and gnome-backgrounds, for the
// dark colours' tables: --dark adds them.
constexpr const char* kDarkScenes[] = {
    "/usr/share/wallpapers/DarkestHour/contents/images/1440x900.jpg",
    "/usr/share/wallpapers/EveningGlow/contents/images/1440x900.jpg",
    "/usr/share/wallpapers/MilkyWay/contents/images/5120x2880.png",
    "/usr/share/wallpapers/Volna/contents/images/5120x2880.jpg",
    "/usr/share/wallpapers/Kite/contents/images/1440x900.jpg",
    "/usr/share/wallpapers/summer_1am/contents/images/1440x900.jpg",
    "/usr/share/wallpapers/ColdRipple/contents/images/1440x900.jpg",
    "/usr/share/backgrounds/gnome/adwaita-d.webp",
    "/usr/share/backgrounds/gnome/truchet-d.webp",
};

constexpr const char* kPhotos[] = {"Aqua",     "Garden", "GreenMeadow",  "RainDrops",
                                   "TwoWings", "Wood",   "YellowFlower", "FreshFlower"};

struct Mode {
  std::string name;
  ConversionMode mode;
  int flickerWeight = duoframe::kDefaultFlickerWeight;
  duoframe::DitherSettings dither{};
};

// The single-frame dithers besides Floyd-Steinberg, by the CLI's words.
constexpr std::pair<const char*, duoframe::DitherKind> kDithers[] = {
    {"bayer2", duoframe::DitherKind::kBayer2},         {"bayer4", duoframe::DitherKind::kBayer4},
    {"bayer8", duoframe::DitherKind::kBayer8},         {"atkinson", duoframe::DitherKind::kAtkinson},
    {"sierra-lite", duoframe::DitherKind::kSierraLite}, {"jarvis", duoframe::DitherKind::kJarvis},
    {"stucki", duoframe::DitherKind::kStucki},         {"burkes", duoframe::DitherKind::kBurkes},
};

struct Row {
  std::string palette;
  std::string photo;
  std::vector<QualityFigures> figures;
  // Per mode; NaN where too few dark saturated pixels.
  std::vector<double> darkHue;
  std::vector<double> darkChroma;  // the blend's mean chroma there / the photo's, in %
  double floor;
};

struct DarkColors {
  double hue;     // mean hue difference, degrees
  double chroma;  // the blend's mean chroma against the photo's, in %
};

// The mean hue difference (degrees, CIE LCh) between the photo and the blend
// of the two frames, both blurred with sigma 1, where the blurred photo has
// chroma above 10 and L* below 40, and the blend's mean chroma there against
// the photo's; NaN where that is under 1% of the area.
DarkColors DarkColorDifference(const Picture& source, const Picture& blend) {
  constexpr duoframe::BlurWindow kArea{
      duoframe::kQualityFirstColumn, duoframe::kQualityFirstRow,
      duoframe::kQualityLastColumn - duoframe::kQualityFirstColumn + 1,
      duoframe::kQualityLastRow - duoframe::kQualityFirstRow + 1};
  constexpr int kAreaSize = kArea.width * kArea.height;
  const auto& decode = duoframe::SrgbDecodeTable();
  std::vector<float> plane(duoframe::kPixelCount), rows;
  std::vector<float> blurred[2][3];
  const Picture* pictures[2] = {&source, &blend};
  for (int k = 0; k < 2; ++k) {
    for (int ch = 0; ch < 3; ++ch) {
      for (int i = 0; i < duoframe::kPixelCount; ++i) {
        const duoframe::PixelWord w = (*pictures[k])[i];
        plane[i] = decode[ch == 0   ? duoframe::RedOf(w)
                          : ch == 1 ? duoframe::GreenOf(w)
                                    : duoframe::BlueOf(w)];
      }
      blurred[k][ch].resize(kAreaSize);
      duoframe::GaussianBlur(plane.data(), duoframe::kPictureWidth, duoframe::kPictureHeight, kArea,
                             rows, blurred[k][ch].data());
    }
  }
  double sum = 0, sourceChroma = 0, blendChroma = 0;
  int count = 0;
  for (int i = 0; i < kAreaSize; ++i) {
    const duoframe::Lab s =
        duoframe::LinearToLab(blurred[0][0][i], blurred[0][1][i], blurred[0][2][i]);
    if (s.l >= 40 || std::hypot(s.a, s.b) <= 10) continue;
    const duoframe::Lab b =
        duoframe::LinearToLab(blurred[1][0][i], blurred[1][1][i], blurred[1][2][i]);
    double d = std::fabs(std::atan2(s.b, s.a) - std::atan2(b.b, b.a)) * 180 / std::numbers::pi;
    if (d > 180) d = 360 - d;
    sum += d;
    sourceChroma += std::hypot(s.a, s.b);
    blendChroma += std::hypot(b.a, b.b);
    ++count;
  }
  if (count * 100 < kAreaSize) return {std::nan(""), std::nan("")};
  return {sum / count, 100 * blendChroma / sourceChroma};
}

// A photo's name in the tables: a wallpaper package's folder name
// (NAME/contents/images/SIZE.jpg), else the file's name without its folder
// and extension.
std::string PhotoLabel(const std::string& photo) {
  const auto contents = photo.find("/contents/images/");
  const std::string path = contents == std::string::npos ? photo : photo.substr(0, contents);
  const std::string name = path.substr(path.rfind('/') + 1);  // npos + 1 == 0
  return contents == std::string::npos ? name.substr(0, name.find('.')) : name;
}

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) {
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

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

void SavePpm(const std::string& path, const Picture& picture) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::perror(path.c_str());
    return;
  }
  std::fprintf(file, "P6\n%d %d\n255\n", duoframe::kPictureWidth, duoframe::kPictureHeight);
  for (const duoframe::PixelWord w : picture) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(duoframe::RedOf(w)),
                                  static_cast<unsigned char>(duoframe::GreenOf(w)),
                                  static_cast<unsigned char>(duoframe::BlueOf(w))};
    std::fwrite(rgb, 1, 3, file);
  }
  std::fclose(file);
}

// A figure of a row in a mode's column; NaN where it does not apply.
using Figure = double (*)(const Row&, std::size_t mode);

void PrintTable(const char* title, const std::vector<Mode>& modes, const std::vector<Row>& rows,
                Figure figure, bool withFloor) {
  std::printf("\n%s\n%-9s %-13s", title, "palette", "photo");
  for (const Mode& m : modes) std::printf(" %12s", m.name.c_str());
  if (withFloor) std::printf(" %12s", "floor");
  std::printf("\n");
  const std::size_t columns = modes.size() + (withFloor ? 1 : 0);
  // Rows come palette by palette; each palette ends with its mean and median.
  for (std::size_t first = 0; first < rows.size();) {
    std::size_t end = first;
    while (end < rows.size() && rows[end].palette == rows[first].palette) ++end;
    std::vector<std::vector<double>> values(columns);
    for (std::size_t r = first; r < end; ++r) {
      const Row& row = rows[r];
      std::printf("%-9s %-13s", row.palette.c_str(), row.photo.c_str());
      for (std::size_t c = 0; c < columns; ++c) {
        const double v = c < modes.size() ? figure(row, c) : row.floor;
        if (std::isnan(v)) {
          std::printf(" %12s", "-");
          continue;
        }
        values[c].push_back(v);
        std::printf(" %12.4f", v);
      }
      std::printf("\n");
    }
    if (values[0].empty()) {
      first = end;
      continue;
    }
    std::printf("%-9s %-13s", rows[first].palette.c_str(), "mean");
    for (const auto& v : values) {
      double sum = 0;
      for (double x : v) sum += x;
      std::printf(" %12.4f", sum / static_cast<double>(v.size()));
    }
    std::printf("\n%-9s %-13s", rows[first].palette.c_str(), "median");
    for (auto v : values) {
      std::sort(v.begin(), v.end());
      const std::size_t n = v.size();
      std::printf(" %12.4f", n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]));
    }
    std::printf("\n");
    first = end;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = kDefaultFolder, saveFolder;
  std::vector<std::string> photos(std::begin(kPhotos), std::end(kPhotos));
  std::vector<Mode> modes = {{"nearest", ConversionMode::kNearestColor},
                             {"fs", ConversionMode::kFloydSteinberg},
                             {"interlace", ConversionMode::kInterlace}};
  std::vector<std::pair<std::string, duoframe::Palette>> palettes;
  for (const auto& entry : duoframe::kBuiltInPalettes)
    palettes.push_back({std::string(entry.name), entry.colors});
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dark") {
      photos.insert(photos.end(), std::begin(kDarkScenes), std::end(kDarkScenes));
    } else if (arg == "--dithers") {
      // Every dither by RGB distance, Floyd-Steinberg serpentine and at half
      // strength, and the perceptual match of each kind.
      for (const auto& [name, kind] : kDithers) {
        modes.push_back({name, ConversionMode::kFloydSteinberg, 0, {kind}});
      }
      modes.push_back({"fs-serp", ConversionMode::kFloydSteinberg, 0,
                       {duoframe::DitherKind::kFloydSteinberg, 100, true}});
      modes.push_back({"fs-50", ConversionMode::kFloydSteinberg, 0,
                       {duoframe::DitherKind::kFloydSteinberg, 50}});
      const auto perceptual = [](duoframe::DitherKind kind) {
        return duoframe::DitherSettings{kind, 100, false, duoframe::ColorMatch::kPerceptual};
      };
      modes.push_back({"none-ok", ConversionMode::kNearestColor, 0,
                       perceptual(duoframe::DitherKind::kFloydSteinberg)});
      modes.push_back({"fs-ok", ConversionMode::kFloydSteinberg, 0,
                       perceptual(duoframe::DitherKind::kFloydSteinberg)});
      for (const auto& [name, kind] : kDithers) {
        modes.push_back({std::string(name) + "-ok", ConversionMode::kFloydSteinberg, 0,
                         perceptual(kind)});
      }
    } else if ((arg == "--weights" || arg == "--photos" || arg == "--palettes" ||
                arg == "--save") &&
               i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--weights") {
        for (const auto& w : SplitList(value)) {
          modes.push_back({"f" + w, ConversionMode::kInterlace, std::atoi(w.c_str())});
        }
      } else if (arg == "--photos") {
        photos = SplitList(value);
      } else if (arg == "--palettes") {
        palettes.clear();
        for (const auto& name : SplitList(value)) {
          const auto palette = duoframe::FindBuiltInPalette(name);
          if (!palette) {
            std::fprintf(stderr, "unknown palette %s\n", name.c_str());
            return 2;
          }
          palettes.push_back({name, *palette});
        }
      } else {
        saveFolder = value;
      }
    } else if (!arg.empty() && arg[0] != '-') {
      folder = arg;
    } else {
      std::fprintf(stderr,
                   "usage: quality_bench [--weights W,W,...] [--dithers] [--dark] "
                   "[--photos NAME,NAME,...] "
                   "[--palettes NAME,NAME,...] [--save FOLDER] [PHOTO_FOLDER]\n");
      return 2;
    }
  }

  auto source = std::make_unique<Picture>();
  auto preview = std::make_unique<Picture>();
  auto frameA = std::make_unique<Picture>(), frameB = std::make_unique<Picture>();
  auto blend = std::make_unique<Picture>();
  duoframe::Converter converter;
  auto result = std::make_unique<duoframe::ConversionResult>();
  auto scratch = duoframe::MakeQualityScratch();

  // Rows by palette, then photo.
  std::vector<Row> rows;
  for (const auto& [paletteName, palette] : palettes) {
    for (const std::string& photo : photos) {
      const std::string path =
          (photo.front() == '/' ? "" : folder + "/") + photo +
          (photo.find('.') == std::string::npos ? ".jpg" : "");
      if (!std::filesystem::exists(path)) {
        std::fprintf(stderr, "missing photo %s (Debian package mate-backgrounds)\n", path.c_str());
        continue;
      }
      if (!LoadPhoto(path, *source)) continue;
      const std::string label = PhotoLabel(photo);
      Row row{paletteName, label, {}, {}, {}, duoframe::GamutFloor(*source, palette)};
      const std::string saved = saveFolder + "/" + label + "-";
      if (!saveFolder.empty()) SavePpm(saved + "source.ppm", *source);
      for (const Mode& mode : modes) {
        duoframe::ConvertSettings settings;
        settings.mode = mode.mode;
        settings.flickerWeight = mode.flickerWeight;
        settings.dither = mode.dither;
        settings.palette = palette;
        converter.Convert(*source, settings, *result);
        duoframe::RenderC64Frames(result->image, palette, *frameA, *frameB);
        row.figures.push_back(duoframe::MeasureQuality(*source, *frameA, *frameB, *scratch));
        duoframe::BlendFrames(*frameA, *frameB, *blend);
        const DarkColors dark = DarkColorDifference(*source, *blend);
        row.darkHue.push_back(dark.hue);
        row.darkChroma.push_back(dark.chroma);
        if (!saveFolder.empty()) {
          const std::string suffix = paletteName == "standard" ? "" : "-" + paletteName;
          SavePpm(saved + mode.name + suffix + ".ppm", *blend);
        }
      }
      rows.push_back(row);
    }
  }
  if (rows.empty()) {
    std::fprintf(stderr, "no photos found in %s\n", folder.c_str());
    return 1;
  }

  std::printf(
      "What the C64 shows against each photo, rows 8-191 x columns 24-319; the blur is a\n"
      "Gaussian of sigma 1 in linear light.\n");
  struct Table {
    const char* title;
    Figure figure;
    bool withFloor;
  };
  const Table tables[] = {
      {"Perceived difference, blurred (mean CIEDE2000)",
       [](const Row& r, std::size_t m) { return r.figures[m].perceivedDifference; }, true},
      {"Lightness similarity (SSIM of the blurred L*)",
       [](const Row& r, std::size_t m) { return r.figures[m].lightnessSimilarity; }, false},
      {"Perceived difference, unblurred (mean CIEDE2000)",
       [](const Row& r, std::size_t m) { return r.figures[m].pixelDifference; }, false},
      {"Flicker (mean |Y_A - Y_B| after the blur)",
       [](const Row& r, std::size_t m) { return r.figures[m].flicker; }, false},
      {"Dark colours' hue (mean CIE LCh hue difference in degrees after the blur, where\n"
       "the photo has chroma > 10 and L* < 40; photos where that covers 1% or more)",
       [](const Row& r, std::size_t m) { return r.darkHue[m]; }, false},
      {"Dark colours' chroma (the C64's mean CIE LCh chroma there, % of the photo's)",
       [](const Row& r, std::size_t m) { return r.darkChroma[m]; }, false}};
  for (const Table& table : tables) {
    PrintTable(table.title, modes, rows, table.figure, table.withFloor);
  }

  // Interlace against Floyd-Steinberg, photo by photo, in each palette.
  const auto column = [&modes](const char* name) {
    return std::find_if(modes.begin(), modes.end(),
                        [name](const Mode& m) { return m.name == name; }) -
           modes.begin();
  };
  const auto fs = column("fs"), interlace = column("interlace");
  std::printf("\n");
  for (const auto& [paletteName, palette] : palettes) {
    int better = 0, similar = 0, count = 0;
    for (const Row& row : rows) {
      if (row.palette != paletteName) continue;
      ++count;
      better += row.figures[interlace].perceivedDifference < row.figures[fs].perceivedDifference;
      similar += row.figures[interlace].lightnessSimilarity >= row.figures[fs].lightnessSimilarity;
    }
    std::printf(
        "%-9s interlace closer than fs (blurred) on %d of %d photos, SSIM at least fs's "
        "on %d\n",
        paletteName.c_str(), better, count, similar);
  }
  return 0;
}
