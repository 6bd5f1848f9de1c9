// Opens the libvips module once, from whichever thread first needs it. The
// module is looked for only relative to the running program (its path read
// from /proc/self/exe): in the installed module folder
// (DUOFRAME_VIPS_MODULE_FOLDER, relative to the program's folder, as
// ../lib/x86_64-linux-gnu/duoframe), else beside the program, where the build
// tree puts it. Built with DUOFRAME_VIPS_LINKED (the fuzz target), the
// decoder is linked in instead.

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <string>

#include "vips_picture.h"

namespace duoframe {
namespace {

#ifndef DUOFRAME_VIPS_LINKED
struct Module {
  DecodeWithVipsFunction decode = nullptr;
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
          reinterpret_cast<DecodeWithVipsFunction>(::dlsym(handle, kDecodeWithVipsSymbol));
      if (module.decode != nullptr) return;
      module.failure = path + " has no decoder";
    }
    if (module.failure.empty()) module.failure = "the libvips module is not installed";
  });
  return module;
}
#endif

}  // namespace

VipsLoad LoadWithVips(const ByteSource& source, const LoadRequest& request, bool checked,
                      SourcePicture& picture, std::string& error) {
#ifdef DUOFRAME_VIPS_LINKED
  return DecodeWithVips(source, request, checked, picture, error);
#else
  const Module& module = OpenModule();
  if (module.decode == nullptr) {
    error = "Cannot read picture: " + module.failure;
    return VipsLoad::kFailed;
  }
  return module.decode(source, request, checked, picture, error);
#endif
}

}  // namespace duoframe
