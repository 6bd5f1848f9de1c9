#pragma once
// The desktop's edit mode without widgets: the tools, the colour and brush,
// the region marks and the history of a touch-up of the document's latest
// conversion. Every edit is kept as the operations of the edit text form
// (duoframe/edit_text.h) and applied through them, so that the saved edits
// replayed by `duoframe-convert --edits` give the same bytes.
//
//   EditController edits(document);
//   edits.SetTool(EditTool::kPencil);
//   edits.SetColor(7);
//   edits.Press(100, 50); edits.Move(110, 52); edits.Release();   // a stroke
//   edits.Undo();
//   QString text = edits.EditsText();                              // Save Edits
//
// A new conversion (or a newly loaded picture) starts a new touch-up.

#include <algorithm>
#include <memory>
#include <vector>

#include <QObject>
#include <QString>

#include "duoframe/edit_text.h"

namespace duoframe {

class ConversionDocument;

enum class EditTool { kPencil, kFill, kPicker, kLock, kDetail, kNoFlicker };

class EditController : public QObject {
  Q_OBJECT

 public:
  // Steps of undo kept at least.
  static constexpr int kUndoSteps = 500;

  explicit EditController(ConversionDocument& document, QObject* parent = nullptr);
  ~EditController() override;

  EditTool Tool() const { return tool_; }
  void SetTool(EditTool tool) { tool_ = tool; }
  int Color() const { return color_; }
  void SetColor(int color);
  int BrushSize() const { return brushSize_; }
  void SetBrushSize(int size) { brushSize_ = std::clamp(size, 1, kMaxBrushSize); }
  float DetailWeight() const { return detailWeight_; }
  void SetDetailWeight(float weight) { detailWeight_ = weight; }

  // The mouse on picture pixel (x, y): pressed, moved while pressed, released.
  void Press(int x, int y);
  void Move(int x, int y);
  void Release();
  // Re-plans the whole picture from the converted picture with the marks.
  void Replan();

  bool CanUndo() const { return position_ > 0; }
  bool CanRedo() const { return position_ + 1 < history_.size(); }
  void Undo();
  void Redo();
  // Forgets the steps that Redo would bring back.
  void DropRedo() { history_.resize(position_ + 1); }

  // The edits so far in the text form, and edits read from it applied as
  // one step; false with `error` ("line 3: ...") and nothing changed.
  QString EditsText() const;
  bool ApplyEditsText(const QString& text, QString& error);

  const EditMarks& Marks() const { return *history_[position_].marks; }
  const IfliImageBytes& Image() const { return *history_[position_].image; }
  bool HasEdits() const { return history_[position_].ops > 0; }

 signals:
  // The image, the marks or the history changed.
  void Changed();
  // What the last action did or why it was refused, for the status line.
  void Message(const QString& text);
  // The picker took a colour, or SetColor chose one.
  void ColorChosen(int color);
  // A step was added to the history (one Undo takes it back), or the step
  // just added did nothing and went again; the history started afresh.
  void StepAdded();
  void StepDropped();
  void Restarted();

 private:
  struct State {
    std::shared_ptr<const IfliImageBytes> image;
    std::shared_ptr<const EditMarks> marks;
    std::size_t ops;  // operations of ops_ applied
  };
  // Starts afresh on the document's conversion.
  void Restart();
  // Applies `ops` to the current state as a step (joined to the step that
  // `continuing` says is open); false with a message when one fails.
  bool Apply(const std::vector<EditOp>& ops, bool continuing);
  // The brush's operations at (x, y) for the current tool.
  void BrushOps(int x, int y, std::vector<EditOp>& ops);
  EditSession SessionOf(const State& state) const;

  ConversionDocument& document_;
  EditTool tool_ = EditTool::kPencil;
  int color_ = 1;
  int brushSize_ = 1;
  float detailWeight_ = 4;
  std::vector<EditOp> ops_;
  std::vector<State> history_;
  std::size_t position_ = 0;
  // The stroke in progress.
  bool pressed_ = false;
  int lastX_ = 0, lastY_ = 0;
  std::vector<std::uint8_t> strokePixels_;
  StrokeCost strokeCost_;
  std::unique_ptr<Converter> converter_;
  QString lastError_;
};

}  // namespace duoframe
