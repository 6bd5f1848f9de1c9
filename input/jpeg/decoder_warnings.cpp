#include "decoder_warnings.h"

namespace duoframe {

bool WarningMeansDamage(std::string_view warning) {
  for (std::string_view damage : {
           "Premature end of",                   // libjpeg, libvips: the data ends early
           "premature end of data segment",      // libjpeg: a marker inside the coded data
           "bad Huffman code",                   // libjpeg: coded data that decodes to nothing
           "found marker",                       // libjpeg: a restart marker lost
           "Inconsistent progression sequence",  // libjpeg: scans that do not add up
           "Invalid SOS parameters",             // libjpeg
           "error in tile",                      // libvips: a tile the decoder gave up on
           "truncated",                          // libvips, libpng, giflib
       }) {
    if (warning.find(damage) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace duoframe
