#pragma once
// What a file is, from its first bytes: whether they may start a picture that
// one of the readers takes (BMP, JPEG, PNG, GIF, WebP, TIFF, HEIF/AVIF). A
// file that starts otherwise is refused at once, however long it is.

#include <cstddef>
#include <string_view>

namespace duoframe {

// Bytes enough to tell every format apart.
inline constexpr std::size_t kSignatureBytes = 12;

// Whether `head`, a file's first bytes, may start a picture. Fewer than
// kSignatureBytes bytes (a file that short, or a stream not yet read that
// far) is a yes: the readers say what is wrong with it.
bool MayStartPicture(std::string_view head);

}  // namespace duoframe
