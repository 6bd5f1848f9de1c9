#pragma once
// Whether a GIF's first frame, the one shown, holds all its pixels. The
// frame's LZW codes are read and only the length of each string is kept, so
// a frame whose data ends before its last pixel (cut, then closed with a
// block terminator and the trailer, or ended early by its encoder), which
// the decoder would leave black without a word, is told from a whole one in
// one pass over its data and 8 KB.
//
//   if (!GifFrameComplete(source, reason)) error = "Cannot read picture: " + reason;

#include <string>

#include "duoframe/byte_source.h"

namespace duoframe {

// False with the reason ("the GIF's frame is cut short: 18 of its 48 rows
// are missing") when the first frame's data holds fewer pixels than the
// frame. Headers too damaged to find the frame pass: the decoder says what
// is wrong with them.
bool GifFrameComplete(const ByteSource& source, std::string& reason);

}  // namespace duoframe
