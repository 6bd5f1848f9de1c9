#pragma once
// Reading back every IFLI picture file Duoframe writes: raw IFLI data, the
// C64 program plain and packed, the Gunpaint, Funpaint II and Pixel Perfect
// files, told apart by their name and their content; and the programs and
// files on a D64 disk (disk_reading.h).
//
//   IfliImageBytes image;
//   OutputFormat form;
//   if (!DecodeIfliPicture(bytes, "pic.prg", image, form, error)) ...
//   // form: kExecutable or kPackedExecutable, as the program is
//   std::vector<std::uint8_t> again = EncodeIfliPicture(form, image);
//
// Encoding what was read in the form it was read gives the same bytes; for
// the packed program, a program that unpacks to the same image.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "duoframe/c64.h"
#include "duoframe/output_formats.h"

namespace duoframe {

// Whether `bytes` start as Duoframe's packed program (load address and code).
bool IsPackedExecutable(std::span<const std::uint8_t> bytes);

// Unpacks the packed program as the C64 does and takes the picture from
// where the unpacker put it. Fails with `error` for a file that is not the
// packed program, is cut short, holds damaged packed data or data that
// leaves bytes of the picture unwritten; `image` is then left as it was.
bool DecodePackedExecutable(std::span<const std::uint8_t> bytes, IfliImageBytes& image,
                            std::string& error);

// Reads `bytes` as an IFLI picture file: in the form `name`'s extension
// says (a .prg is the plain or the packed program), or, with no known
// extension (a program from a disk), the form its content shows. `form`
// receives the form read (never a disk image). On failure `image` and
// `form` are left as they were.
bool DecodeIfliPicture(std::span<const std::uint8_t> bytes, std::string_view name,
                       IfliImageBytes& image, OutputFormat& form, std::string& error);

// The file of `form` (not a disk image) for `image`.
std::vector<std::uint8_t> EncodeIfliPicture(OutputFormat form, const IfliImageBytes& image);

}  // namespace duoframe
