#pragma once
// An IFLI image that shows what another shows and packs smaller: the packed
// program (packed_executable.h) packs this one.
//
//   const IfliImageBytes packable = PackableImage(image);
//
// An IFLI picture can be written in many ways that a C64 shows alike. A
// group's two screen colours can change places if its bit pairs 01 and 10
// change too; a screen colour no pixel of its group shows can be anything,
// and so can the colour-RAM nibble of a cell none of whose pixels shows it,
// a colour cell's high nibble (colour RAM keeps four bits), and the bytes the
// viewer never draws: the screen bytes of the three character columns the
// VIC-II fills with $FF on every forced bad line, those of the lines that
// are never fetched (row 1, the start of row 2, rows 194-199), the bitmap of
// rows 197-199 under the border. PackableImage makes each of those choices,
// in the order the unpacker writes the bytes, so that a byte repeats one
// written before it: the same place in the frame written first, in the line
// above, or the byte just before.
//
// Both video frames stay exactly as the display model (display.h) draws
// them; only the bytes of what it draws from change. Rows 0-2 and 193-196,
// which the viewer draws from data of other rows or of the other frame, keep
// their groups as they are.

#include "duoframe/c64.h"

namespace duoframe {

IfliImageBytes PackableImage(const IfliImageBytes& image);

}  // namespace duoframe
