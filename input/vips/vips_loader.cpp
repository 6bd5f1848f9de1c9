// Opens the libvips module once, from whichever thread first needs it. The
// module is looked for only relative to the running program (its path read
// from /proc/self/exe): in the installed module folder
// (DUOFRAME_VIPS_MODULE_FOLDER, relative to the program's folder, as
// ../lib/x86_64-linux-gnu/duoframe), else beside the program, where the build
// tree puts it. What passes between the two is plain C data
// (vips_boundary.h).

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "vips_boundary.h"
#include "vips_loader.h"

namespace duoframe {
namespace {

struct Module {
  DuoframeDecodeWithVips decode = nullptr;
  std::string failure;
};

std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string program(path, static_cast<std::size_t>(length));
  return program.substr(0, program.rfind('/') + 1);
}

const Module& OpenModule() {
  static Module module;
  static std::once_flag opened;
  std::call_once(opened, [] {
    const std::string programFolder = ProgramFolder();
    if (programFolder.empty()) {
      module.failure = "the program's own folder is unknown, so is the libvips module's";
      return;
    }
    for (const std::string& path :
         {programFolder + DUOFRAME_VIPS_MODULE_FOLDER "/" DUOFRAME_VIPS_MODULE_NAME,
          programFolder + DUOFRAME_VIPS_MODULE_NAME}) {
      if (::access(path.c_str(), R_OK) != 0) continue;
      void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) {
        const char* reason = ::dlerror();
        module.failure = reason != nullptr ? reason : path;
        continue;
      }
      module.decode =
          reinterpret_cast<DuoframeDecodeWithVips>(::dlsym(handle, DUOFRAME_DECODE_WITH_VIPS));
      if (module.decode != nullptr) return;
      module.failure = path + " has no decoder";
    }
    if (module.failure.empty()) module.failure = "the libvips module is not installed";
  });
  return module;
}

DuoframeJpegHeader HeaderOf(VipsJpegHeader state, const JpegFacts& facts) {
  DuoframeJpegHeader header{};
  switch (state) {
    case VipsJpegHeader::kNotRead:
      header.state = kDuoframeJpegHeaderNotRead;
      return header;
    case VipsJpegHeader::kUnreadable:
      header.state = kDuoframeJpegHeaderUnreadable;
      return header;
    case VipsJpegHeader::kRead:
      break;
  }
  header.state = kDuoframeJpegHeaderRead;
  header.width = facts.width;
  header.height = facts.height;
  header.bands = facts.bands;
  header.progressive = facts.progressive;
  header.firstScansSuit = facts.firstScansSuit;
  header.plain = facts.plain;
  header.orientation = facts.orientation;
  header.coefficientBytes = facts.coefficientBytes;
  return header;
}

// Where the module puts the whole picture's samples.
std::uint16_t* SamplesInto(void* context, std::size_t count) {
  try {
    auto& samples = *static_cast<std::vector<std::uint16_t>*>(context);
    samples.resize(count);
    return samples.data();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

VipsLoad LoadWithVips(const ByteSource& source, const LoadRequest& request, bool checked,
                      VipsJpegHeader header, const JpegFacts& facts, SourcePicture& picture,
                      std::string& error) {
  const Module& module = OpenModule();
  if (module.decode == nullptr) {
    error = "Cannot read picture: " + module.failure;
    return VipsLoad::kFailed;
  }
  DuoframeVipsRequest call{};
  call.bytes = source.memory.data();
  call.fd = source.fd;
  call.size = source.size;
  call.corner = request.corner;
  call.whole = request.whole;
  call.maxPixels = request.maxPixels;
  call.checked = checked;
  call.jpeg = HeaderOf(header, facts);
  // The module writes the corner and the samples only when the load
  // succeeds, so that a failed load leaves `picture` as it was.
  std::vector<std::uint16_t> samples;
  char warning[512] = {};
  char reason[1024] = {};
  DuoframeVipsPicture out{};
  out.corner = request.corner ? picture.corner.data() : nullptr;
  out.samples = &SamplesInto;
  out.context = &samples;
  out.warning = warning;
  out.warningSize = sizeof warning;
  out.error = reason;
  out.errorSize = sizeof reason;
  switch (module.decode(&call, &out)) {
    case kDuoframeVipsNotRecognised:
      return VipsLoad::kNotRecognised;
    case kDuoframeVipsLoaded:
      break;
    default:
      error = reason;
      return VipsLoad::kFailed;
  }
  picture.width = out.width;
  picture.height = out.height;
  picture.sampleWidth = request.whole ? out.sampleWidth : 0;
  picture.sampleHeight = request.whole ? out.sampleHeight : 0;
  picture.samples = std::move(samples);
  picture.emptyFile = false;
  picture.warning = warning;
  return VipsLoad::kLoaded;
}

}  // namespace duoframe
