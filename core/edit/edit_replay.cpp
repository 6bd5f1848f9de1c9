// Replaying edits on a session.
#include <memory>

#include "duoframe/edit_text.h"

namespace duoframe {

// Works on a copy that replaces the session only after the last operation, so a failure anywhere
// leaves the session as it was. Operations take effect in order: a replan sees just the marks made
// before it.
bool ApplyEdits(std::span<const EditOp> ops, EditSession& session, std::string& error) {
  EditSession work = session;
  const EditPalette palette(work.settings.palette);
  // The conversion a re-plan starts from depends only on the detail marks:
  // kept while they stay the same.
  std::unique_ptr<IfliImageBytes> converted;
  std::vector<float> convertedDetail;
  for (const EditOp& op : ops) {
    // Operations without a line number get no prefix.
    const std::string where = op.line > 0 ? "line " + std::to_string(op.line) + ": " : "";
    switch (op.kind) {
      case EditOpKind::kPaint:
        // A paint uses only the first corner; ParseLine sets both corners to the same pixel.
        if (!PaintPixel(work.image, op.rect.x0, op.rect.y0, op.color, palette, work.marks, work.cost,
                        error)) {
          error = where + error;
          return false;
        }
        break;
      case EditOpKind::kLock:
        work.marks.Lock(op.rect);
        break;
      case EditOpKind::kDetail:
        work.marks.Detail(op.rect, op.weight);
        break;
      case EditOpKind::kNoFlicker:
        work.marks.NoFlicker(op.rect);
        break;
      case EditOpKind::kReplan:
        if (work.source == nullptr || work.converter == nullptr) {
          error = where + "replan needs the source picture, and this picture was opened from an IFLI file";
          return false;
        }
        // The null test is needed because the kept marks start out empty, just like those of a
        // session without detail marks. In "replan, lock, replan" the second replan reuses the
        // conversion; in "replan, detail, replan" it converts again.
        if (!converted || convertedDetail != work.marks.detail) {
          if (!converted) converted = std::make_unique<IfliImageBytes>();
          Replan(work.image, *work.source, work.settings, work.marks, op.rect, *work.converter,
                 converted.get());
          convertedDetail = work.marks.detail;
        } else {
          ReplanFrom(work.image, *converted, palette, work.marks, op.rect);
        }
        break;
    }
  }
  session = std::move(work);
  return true;
}

}  // namespace duoframe
