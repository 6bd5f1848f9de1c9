// Placeholder until the reader lands.
#include "duoframe/bmp_reader.h"

namespace duoframe {

bool LoadBmpBytes(std::span<const std::uint8_t>, Picture&, std::string& error) {
  error = "Bitmap image is not valid";
  return false;
}

bool LoadBmpFile(const std::string& path, Picture&, std::string& error) {
  error = "Cannot open file " + path;
  return false;
}

}  // namespace duoframe
