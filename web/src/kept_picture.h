#pragma once
// A loaded picture as bytes, to hand from one module instance to another:
// the page replaces a worker that read a large picture, so that the memory
// its decode took goes back to the system, and gives the fresh one the
// picture as the first kept it (its size, its corner and its reduced
// samples), not the file to decode again.
//
//   std::vector<std::uint8_t> bytes = KeptPictureBytes(source);
//   if (!ReadKeptPicture(bytes, source, error)) ...

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "duoframe/source_picture.h"

namespace duoframe {

// Width, height, sample width and height (32 bits each, in the module's
// byte order), the corner's pixel words, the samples.
std::vector<std::uint8_t> KeptPictureBytes(const SourcePicture& source);

// Reads KeptPictureBytes' form into `source`; false with `error` for bytes
// of another size, and `source` is left as it was.
bool ReadKeptPicture(std::span<const std::uint8_t> bytes, SourcePicture& source,
                     std::string& error);

}  // namespace duoframe
