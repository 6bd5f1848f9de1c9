#pragma once
// A picture the browser has decoded, as the picture reader would have loaded
// it: 8-bit RGBA rows, upright, alpha flattened onto black, the top-left
// 320x200 kept (white where the picture does not reach) and the whole
// picture reduced by the same whole-block plan the reader applies to a PNG,
// so that every framing gives the bytes the command line gives for that file.
//
//   SourcePicture source;
//   if (!SourceFromRgba(rgba, width, height, source, error)) Show(error);
//   FramePicture(source, framingSettings, picture);

#include <cstdint>
#include <string>

#include "duoframe/source_picture.h"

namespace duoframe {

// `rgba` holds width x height pixels of four bytes, red first, row 0 at the
// top. Fails (leaving `picture` as it was) over kMaxSourcePixels pixels.
bool SourceFromRgba(const std::uint8_t* rgba, int width, int height, SourcePicture& picture,
                    std::string& error);

}  // namespace duoframe
