/*
 * Turns mouse strokes, fills and edit texts into EditOps, applies them to the IFLI image and keeps
 * the undo history. A history state holds an image, its marks and the number of ops in ops_ that
 * lead to it; position_ picks the current state. New ops go through Apply, which works on a copy,
 * records the outcome and passes the image to the document, while Undo and Redo just move
 * position_ and pass on a stored image. Press, Move and Release make one stroke and one undo step.
 * A changed conversion clears the history.
 */
#include "edit_controller.h"

#include <algorithm>

#include "conversion_document.h"

namespace duoframe {
namespace {

// "Painted 9 pixels; 3 others changed to keep the IFLI rules", in the
// singular where a count is one.
QString CostText(const QString& verb, const StrokeCost& cost) {
  // Zero takes the plural: one pixel painted and none beside it gives "Painted 1 pixel; 0 others
  // changed to keep the IFLI rules".
  const auto counted = [](int count, const char* one, const char* more) {
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : more));
  };
  return QStringLiteral("%1 %2; %3 to keep the IFLI rules")
      .arg(verb, counted(cost.painted, "pixel", "pixels"),
           counted(cost.changedBeside, "other changed", "others changed"));
}

}  // namespace

EditController::EditController(ConversionDocument& document, QObject* parent)
    : QObject(parent), document_(document), strokePixels_(kPixelCount, 0) {
  Restart();
  connect(&document_, &ConversionDocument::ConversionChanged, this, &EditController::Restart);
}

EditController::~EditController() = default;

void EditController::SetColor(int color) {
  color_ = std::clamp(color, 0, kC64ColorCount - 1);
  emit ColorChosen(color_);
}

void EditController::Restart() {
  ops_.clear();
  history_.clear();
  // This state without ops is the floor of the history: it makes history_[position_] valid from
  // the constructor on, and Undo can go back no further.
  history_.push_back({std::make_shared<IfliImageBytes>(document_.IfliImage()),
                      std::make_shared<EditMarks>(), 0});
  position_ = 0;
  pressed_ = false;
  emit Restarted();
  emit Changed();
}

EditSession EditController::SessionOf(const State& state) const {
  EditSession session;
  // Image and marks are copied, so edits to the session leave the stored state alone; source and
  // converter are borrowed pointers.
  session.image = *state.image;
  session.marks = *state.marks;
  // The picture converted, unless it was an IFLI file or another picture
  // has been loaded since.
  const bool hasSource = document_.HasPicture() && !document_.IsConversionAsRead() &&
                         !document_.IsPreviewOfEarlierPicture();
  session.source = hasSource ? document_.sourceBitmap.get() : nullptr;
  session.settings = document_.ConvertedSettings();
  session.converter = converter_.get();
  return session;
}

// With `continuing` the ops join the step Press opened instead of adding one. If ApplyEdits fails,
// history_, ops_ and the document stay as they were, since only the session was worked on.
bool EditController::Apply(const std::vector<EditOp>& ops, bool continuing) {
  if (ops.empty()) return true;
  const bool replans = std::any_of(ops.begin(), ops.end(),
                                   [](const EditOp& op) { return op.kind == EditOpKind::kReplan; });
  // Made at the first replan and kept; it has to exist before SessionOf takes its pointer.
  if (replans && !converter_) converter_ = std::make_unique<Converter>();
  EditSession session = SessionOf(history_[position_]);
  std::string error;
  if (!ApplyEdits(ops, session, error)) {
    lastError_ = QString::fromStdString(error);
    emit Message(lastError_);
    return false;
  }
  strokeCost_.painted += session.cost.painted;
  strokeCost_.changedBeside += session.cost.changedBeside;
  // Undone ops are cut off before the new ones go in: with five in ops_ and a current state of
  // three, two new ops make five again.
  ops_.resize(history_[position_].ops);
  ops_.insert(ops_.end(), ops.begin(), ops.end());
  State next{std::make_shared<IfliImageBytes>(session.image),
             history_[position_].marks, ops_.size()};
  // Unchanged marks keep sharing one object, which saves a copy per step and lets Release compare
  // pointers.
  if (session.marks.lock != history_[position_].marks->lock ||
      session.marks.detail != history_[position_].marks->detail ||
      session.marks.noFlicker != history_[position_].marks->noFlicker)
    next.marks = std::make_shared<EditMarks>(std::move(session.marks));
  if (continuing) {
    history_[position_] = next;  // the open step grows
  } else {
    // A new step drops the states that Redo could have reached.
    history_.resize(position_ + 1);
    history_.push_back(next);
    // The oldest state goes, but its ops stay in ops_, because the counts in the remaining states
    // run from the beginning of ops_.
    if (history_.size() > kUndoSteps + 1) history_.erase(history_.begin());
    position_ = history_.size() - 1;
    emit StepAdded();
  }
  document_.SetEditedImage(*history_[position_].image);
  emit Changed();
  return true;
}

void EditController::BrushOps(int x, int y, std::vector<EditOp>& ops) {
  // Size 3 at x = 10 covers 9 to 11; an even size reaches further right and down, so size 2 covers
  // 10 and 11. Clipping at x = 0 leaves 0 and 1 of size 3, and a brush wholly outside gives an
  // empty square.
  const int x0 = x - (brushSize_ - 1) / 2, y0 = y - (brushSize_ - 1) / 2;
  const PixelRect square{std::max(x0, 0), std::max(y0, 0), std::min(x0 + brushSize_ - 1, kPictureWidth - 1),
                         std::min(y0 + brushSize_ - 1, kPictureHeight - 1)};
  if (square.x0 > square.x1 || square.y0 > square.y1) return;
  switch (tool_) {
    case EditTool::kPencil:
      for (int py = square.y0; py <= square.y1; ++py) {
        for (int px = square.x0; px <= square.x1; ++px) {
          std::string ignored;
          // strokePixels_ marks what this stroke has painted, so overlapping brush positions add
          // one op per pixel.
          if (!CheckPaintable(px, py, ignored) || strokePixels_[py * kPictureWidth + px] != 0) continue;
          strokePixels_[py * kPictureWidth + px] = 1;
          EditOp op;
          op.kind = EditOpKind::kPaint;
          op.rect = {px, py, px, py};
          op.color = color_;
          ops.push_back(op);
        }
      }
      break;
    case EditTool::kLock:
    case EditTool::kDetail:
    case EditTool::kNoFlicker: {
      EditOp op;
      op.kind = tool_ == EditTool::kLock     ? EditOpKind::kLock
                : tool_ == EditTool::kDetail ? EditOpKind::kDetail
                                             : EditOpKind::kNoFlicker;
      op.rect = square;
      op.weight = detailWeight_;
      ops.push_back(op);
      break;
    }
    case EditTool::kFill:
    case EditTool::kPicker:
      break;
  }
}

void EditController::Press(int x, int y) {
  if (!document_.HasConversion()) return;
  std::string error;
  if (tool_ == EditTool::kPicker) {
    if (x >= 0 && x < kPictureWidth && y >= 0 && y < kPictureHeight) SetColor(PixelColorAt(Image(), x, y));
    return;
  }
  // A one-pixel pencil reports why the pixel can't be painted; a wider one skips such pixels
  // silently in BrushOps.
  if (tool_ != EditTool::kLock && tool_ != EditTool::kDetail && tool_ != EditTool::kNoFlicker &&
      brushSize_ == 1 && !CheckPaintable(x, y, error)) {
    emit Message(QString::fromStdString(error));
    return;
  }
  strokeCost_ = {};
  std::vector<EditOp> ops;
  if (tool_ == EditTool::kFill) {
    for (const int i : RegionOf(Image(), x, y)) {
      EditOp op;
      op.rect = {i % kPictureWidth, i / kPictureWidth, i % kPictureWidth, i / kPictureWidth};
      op.color = color_;
      ops.push_back(op);
    }
    if (Apply(ops, false)) {
      emit Message(CostText(QStringLiteral("Filled"), strokeCost_));
    }
    return;
  }
  std::fill(strokePixels_.begin(), strokePixels_.end(), 0);
  BrushOps(x, y, ops);
  // The step opens even when the brush paints nothing yet.
  if (ops.empty()) {
    // Move grows the state at position_, so without a step of its own this stroke would be merged
    // into the one before. Release drops the step if it stays empty.
    history_.resize(position_ + 1);
    history_.push_back(history_[position_]);
    position_ = history_.size() - 1;
    emit StepAdded();
  } else if (!Apply(ops, false)) {
    // pressed_ is still false, so the Move and Release that follow do nothing.
    return;
  }
  pressed_ = true;
  lastX_ = x;
  lastY_ = y;
}

void EditController::Move(int x, int y) {
  if (!pressed_) return;
  // Every pixel on the line from the last position, as the mouse jumps.
  std::vector<EditOp> ops;
  // The longer axis sets the steps: from (10,10) to (14,12) the brush visits (11,10), (12,11),
  // (13,11) and (14,12). The start was brushed already, and without movement there are no ops and
  // Apply changes nothing.
  const int steps = std::max(std::abs(x - lastX_), std::abs(y - lastY_));
  for (int s = 1; s <= steps; ++s) {
    BrushOps(lastX_ + (x - lastX_) * s / steps, lastY_ + (y - lastY_) * s / steps, ops);
  }
  lastX_ = x;
  lastY_ = y;
  Apply(ops, true);
}

void EditController::Release() {
  if (!pressed_) return;
  pressed_ = false;
  // An equal count means no op was added. A mark stroke inside the picture adds ops even where the
  // marks come out the same, so it stays a step.
  if (history_[position_].ops == history_[position_ - 1].ops && history_[position_].marks == history_[position_ - 1].marks) {
    history_.pop_back();  // the stroke did nothing
    --position_;
    emit StepDropped();
  }
  if (tool_ == EditTool::kPencil) {
    emit Message(CostText(QStringLiteral("Painted"), strokeCost_));
  }
  emit Changed();
}

void EditController::Replan() {
  if (!document_.HasConversion()) return;
  EditOp op;
  op.kind = EditOpKind::kReplan;
  op.rect = kWholePicture;
  if (Apply({op}, false)) emit Message(QStringLiteral("Re-planned the picture with the marks"));
}

// No op is reversed, as each state holds its whole image; ops_ keeps its tail so that Redo can
// return to it.
void EditController::Undo() {
  if (!CanUndo()) return;
  --position_;
  document_.SetEditedImage(Image());
  emit Changed();
}

void EditController::Redo() {
  if (!CanRedo()) return;
  ++position_;
  document_.SetEditedImage(Image());
  emit Changed();
}

QString EditController::EditsText() const {
  // After an Undo ops_ is longer than the current state's count, and only the ops up to that count
  // are written.
  const std::string text =
      FormatEdits(std::span<const EditOp>(ops_.data(), history_[position_].ops));
  return QString::fromStdString(text);
}

bool EditController::ApplyEditsText(const QString& text, QString& error) {
  std::vector<EditOp> ops;
  std::string reason;
  if (!ParseEdits(text.toStdString(), ops, reason)) {
    error = QString::fromStdString(reason);
    return false;
  }
  // The whole text has parsed by now and goes in as a single undo step; a failure in Apply adds
  // none of it.
  strokeCost_ = {};
  if (Apply(ops, false)) return true;
  error = lastError_;
  return false;
}

}  // namespace duoframe
