#pragma once
// What a file is, from its first bytes: whether they may start a picture that
// one of the readers takes (BMP, JPEG, PNG, GIF, WebP, TIFF, HEIF/AVIF), and,
// for a file that starts otherwise, what it looks like, in the words every
// front end shows. A file that starts as no picture is refused at once,
// however long it is.
//
//   if (!MayStartPicture(head)) error = NotAPictureMessage(head);

#include <cstddef>
#include <string>
#include <string_view>

namespace duoframe {

// Bytes enough to tell every picture format apart.
inline constexpr std::size_t kSignatureBytes = 12;

// Bytes enough to tell what a file that is no picture looks like.
inline constexpr std::size_t kLooksLikeBytes = 512;

// Whether `head`, a file's first bytes, may start a picture. Fewer than
// kSignatureBytes bytes (a file that short, or a stream not yet read that
// far) is a yes: the readers say what is wrong with it.
bool MayStartPicture(std::string_view head);

// What the file that starts with `head` (its first kLooksLikeBytes bytes, or
// all of a shorter file) looks like, as the object of a sentence: "an SVG
// drawing", "a PDF document", "text"; empty when it looks like nothing known.
std::string LooksLike(std::string_view head);

// The one-line error, without a full stop, for a file that no reader takes:
// "This looks like a PDF document, not a picture format Duoframe reads; it
// reads BMP, JPEG, PNG, GIF, WebP, TIFF and HEIF/AVIF". A file that starts
// as one of those formats but which its decoder does not recognise says so.
std::string NotAPictureMessage(std::string_view head);

}  // namespace duoframe
