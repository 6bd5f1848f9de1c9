#pragma once
// Edits as data: a touch-up written as text, one operation a line, and
// replayed on an IFLI picture.
//
//   paint X Y COLOUR              paint one pixel
//   lock X0 Y0 X1 Y1              keep these pixels in a re-plan
//   detail X0 Y0 X1 Y1 WEIGHT     weight the planner's error here (1 normal)
//   noflicker X0 Y0 X1 Y1         both frames agree here in a re-plan
//   replan X0 Y0 X1 Y1            re-plan from the source with the marks
//
// Rectangles are inclusive, in picture pixels (0..319, 0..199). A colour is
// a number 0-15 or its name ("light red", any letter case, "-" or "_" for
// the space). A `#` starts a comment; blank lines are skipped.
//
//   std::vector<EditOp> ops;
//   if (!ParseEdits(text, ops, error)) ...        // "line 3: unknown operation 'pant'"
//   EditSession session{image, &source, settings, &converter};
//   if (!ApplyEdits(ops, session, error)) ...     // session unchanged on failure
//   Save(session.image);

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "duoframe/edit.h"

namespace duoframe {

enum class EditOpKind { kPaint, kLock, kDetail, kNoFlicker, kReplan };

struct EditOp {
  EditOpKind kind = EditOpKind::kPaint;
  PixelRect rect;     // paint: the pixel is (x0, y0)
  int color = 0;      // paint
  float weight = 1;   // detail
  int line = 0;       // the line of the text it came from, 0 if none
};

// Reads the text form. On a bad line returns false with `error` naming the
// line ("line 4: colour 'pink' is not a C64 colour (0-15 or a name)") and
// leaves `ops` as it was.
bool ParseEdits(std::string_view text, std::vector<EditOp>& ops, std::string& error);
// The text form of `ops`, one line each; ParseEdits reads it back.
std::string FormatEdits(std::span<const EditOp> ops);

// The picture being edited and what a re-plan needs: the source (null when
// the picture was opened from an IFLI file without one), the conversion's
// settings and a converter.
struct EditSession {
  IfliImageBytes image{};
  const Picture* source = nullptr;
  ConvertSettings settings{};
  Converter* converter = nullptr;
  EditMarks marks{};
  StrokeCost cost{};  // what the paints cost so far
};

// Applies `ops` in order. A paint in a blanked band, or a replan without a
// source, fails naming the line; then `session` is left as it was.
bool ApplyEdits(std::span<const EditOp> ops, EditSession& session, std::string& error);

}  // namespace duoframe
