// Tells BMP from the rest and keeps what the request asks for. A file that
// starts with "BM", or is empty, goes to our BMP reader without starting
// libvips; so does anything libvips does not recognise, which the BMP reader
// then refuses with its own messages.

#include "duoframe/source_picture.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "bmp_whole.h"
#include "duoframe/bmp_reader.h"
#include "plain_jpeg.h"
#include "vips_picture.h"

namespace duoframe {
namespace {

// The first three bytes of a file; fewer when it is shorter or unreadable (the
// reader then reports why).
std::string FileStart(const std::string& path) {
  char start[3] = {};
  ssize_t count = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    count = ::read(fd, start, sizeof start);
    ::close(fd);
  }
  return std::string(start, static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
}

bool LooksLikeBmp(std::string_view start) {
  return start.empty() || start.starts_with("BM");
}

bool LooksLikeJpeg(std::string_view start) {
  return start == "\xFF\xD8\xFF";
}

// Averages factor x factor blocks (fewer at the right and bottom edges) into
// 16-bit samples.
void ReduceInto(const WholeBmp& bmp, int factor, SourcePicture& picture) {
  // A picture without pixels has no samples, however wide its one side.
  if (bmp.width == 0 || bmp.height == 0) {
    picture.sampleWidth = 0;
    picture.sampleHeight = 0;
    picture.samples.clear();
    return;
  }
  const int width = (bmp.width + factor - 1) / factor;
  const int height = (bmp.height + factor - 1) / factor;
  std::vector<std::uint16_t> samples(static_cast<std::size_t>(width) * height * 3);
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0u);
    const int rowEnd = std::min(bmp.height, (y + 1) * factor);
    for (int sy = y * factor; sy < rowEnd; ++sy) {
      const PixelWord* row = bmp.pixels.data() + static_cast<std::size_t>(sy) * bmp.width;
      for (int sx = 0; sx < bmp.width; ++sx) {
        std::uint32_t* sum = sums.data() + static_cast<std::size_t>(sx / factor) * 3;
        sum[0] += RedOf(row[sx]);
        sum[1] += GreenOf(row[sx]);
        sum[2] += BlueOf(row[sx]);
      }
    }
    for (int x = 0; x < width; ++x) {
      const std::uint32_t count = static_cast<std::uint32_t>(
          (std::min(bmp.width, (x + 1) * factor) - x * factor) * (rowEnd - y * factor));
      for (int c = 0; c < 3; ++c) {
        const std::uint64_t sum = sums[static_cast<std::size_t>(x) * 3 + c];
        samples[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
            static_cast<std::uint16_t>((sum * 257 + count / 2) / count);
      }
    }
  }
  picture.sampleWidth = width;
  picture.sampleHeight = height;
  picture.samples = std::move(samples);
}

template <typename LoadCorner, typename LoadWhole>
bool LoadBmp(const LoadRequest& request, LoadCorner loadCorner, LoadWhole loadWhole,
             SourcePicture& picture, std::string& error) {
  SourcePicture result;
  if (request.whole) {
    WholeBmp bmp;
    if (!loadWhole(bmp, error)) return false;
    result.width = bmp.width;
    result.height = bmp.height;
    const double reduction = LargestReduction(bmp.width, bmp.height);
    ReduceInto(bmp, std::max(1, static_cast<int>(std::floor(reduction / 2))), result);
  }
  if (request.corner) {
    auto corner = std::make_unique<Picture>();
    if (!loadCorner(*corner, error)) return false;
    result.corner = *corner;
  }
  picture = std::move(result);
  return true;
}

// A plain progressive JPEG first, libvips unless the content starts like a
// BMP; the BMP reader for the rest.
template <typename Jpeg, typename Vips, typename LoadCorner, typename LoadWhole>
bool Load(std::string_view start, Jpeg jpeg, Vips vips, LoadCorner loadCorner, LoadWhole loadWhole,
          const LoadRequest& request, SourcePicture& picture, std::string& error) {
  if (LooksLikeJpeg(start) && jpeg()) return true;
  if (!LooksLikeBmp(start)) {
    switch (vips()) {
      case VipsLoad::kLoaded:
        return true;
      case VipsLoad::kFailed:
        return false;
      case VipsLoad::kNotRecognised:
        break;
    }
  }
  return LoadBmp(request, loadCorner, loadWhole, picture, error);
}

}  // namespace

bool LoadSourcePicture(const std::string& path, const LoadRequest& request, SourcePicture& picture,
                       std::string& error) {
  return Load(
      FileStart(path), [&] { return LoadPlainJpeg(path, {}, request, picture); },
      [&] { return LoadWithVips(path, {}, request, picture, error); },
      [&](Picture& corner, std::string& e) { return LoadBmpFile(path, corner, e); },
      [&](WholeBmp& bmp, std::string& e) {
        return LoadWholeBmpFile(path, request.maxPixels, bmp, e);
      },
      request, picture, error);
}

bool LoadSourcePictureBytes(std::span<const std::uint8_t> bytes, const LoadRequest& request,
                            SourcePicture& picture, std::string& error) {
  const std::string_view start(reinterpret_cast<const char*>(bytes.data()),
                               std::min<std::size_t>(bytes.size(), 3));
  return Load(
      start, [&] { return LoadPlainJpeg({}, bytes, request, picture); },
      [&] { return LoadWithVips({}, bytes, request, picture, error); },
      [&](Picture& corner, std::string& e) { return LoadBmpBytes(bytes, corner, e); },
      [&](WholeBmp& bmp, std::string& e) {
        return LoadWholeBmpBytes(bytes, request.maxPixels, bmp, e);
      },
      request, picture, error);
}

}  // namespace duoframe
