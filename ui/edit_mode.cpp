/*
 * Builds the edit tools, colours, menu commands and information texts around an EditController,
 * and swaps the picture panes for an EditView while the mode is on. Tool and colour actions set
 * the controller up, and its signals come back to tick the chosen colour, show messages and
 * refresh which actions are enabled. Undo and Redo walk one timeline, `steps_`, where a setting
 * change carries its values before and after, while an edit is only a placeholder for a step whose
 * state the controller keeps. The two histories must therefore move together. Saving and loading
 * also remember which file matches the present edits.
 */
#include "edit_mode.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSaveFile>
#include <QStyle>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QGridLayout>
#include <QToolBar>
#include <QToolButton>

#include "conversion_document.h"
#include "edit_controller.h"
#include "edit_view.h"
#include "file_dialog.h"
#include "picture_panes.h"
#include "save_commands.h"

namespace duoframe {
namespace {

// `color` indexes the name table without a check, so it must be a valid colour number. The name
// goes over with its length and need not end in a null character.
QString ColorName(int color) {
  return QStringLiteral("%1 %2").arg(color).arg(QString::fromUtf8(C64ColorNames[color].data(),
                                                                  static_cast<qsizetype>(C64ColorNames[color].size())));
}

QIcon Swatch(PixelWord color) {
  QPixmap pixmap(16, 16);
  pixmap.fill(QColor(RedOf(color), GreenOf(color), BlueOf(color)));
  QPainter painter(&pixmap);
  painter.setPen(Qt::gray);
  painter.drawRect(0, 0, 15, 15);
  return QIcon(pixmap);
}

const QString kEditsExtension = QStringLiteral(".txt");

QStringList EditFileFilters() {
  return {QStringLiteral("Edit files (*%1)").arg(kEditsExtension), QStringLiteral("All files (*)")};
}

// Setting changes this close together are one step of Undo.
constexpr qint64 kJoinMilliseconds = 600;

struct ToolEntry {
  EditTool tool;
  const char* text;
  const char* name;
  const char* tip;
};
constexpr ToolEntry kTools[] = {
    {EditTool::kPencil, "Pencil", "pencilTool", "Paint with the colour (the brush size wide)"},
    {EditTool::kFill, "Fill", "fillTool", "Fill the region of one colour under the cursor"},
    {EditTool::kPicker, "Pick", "pickerTool", "Take the colour under the cursor"},
    {EditTool::kLock, "Lock", "lockTool", "Mark pixels a re-plan keeps"},
    {EditTool::kDetail, "Detail", "detailTool", "Mark where a re-plan weighs the error more"},
    {EditTool::kNoFlicker, "No Flicker", "noFlickerTool", "Mark where both frames must agree"},
};

}  // namespace

// The order matters: the tool bar reads its starting values from the controller, CreateActions
// appends the colour actions that CreateToolBar made, `message_` must exist before it is
// connected, and Update touches all the actions.
EditMode::EditMode(QMainWindow* window, PicturePanes* panes, QMenu* editMenu,
                   ConversionDocument& document)
    : QObject(window), window_(window), panes_(panes), document_(document) {
  controller_ = new EditController(document_, this);
  CreateToolBar();
  CreateActions(editMenu);
  connect(controller_, &EditController::Changed, this, &EditMode::Update);
  connect(controller_, &EditController::Message, message_, &QLabel::setText);
  connect(&document_, &ConversionDocument::ConversionChanged, this, &EditMode::Update);
  Update();
}

bool EditMode::Active() const {
  return modeAction_->isChecked();
}

void EditMode::SetActive(bool on) {
  modeAction_->setChecked(on);
}

void EditMode::CreateToolBar() {
  toolBar_ = new QToolBar(QStringLiteral("Edit Tools"), window_);
  toolBar_->setObjectName(QStringLiteral("editToolBar"));
  toolBar_->setMovable(false);
  window_->addToolBar(Qt::LeftToolBarArea, toolBar_);
  toolBar_->hide();
  toolBar_->setOrientation(Qt::Vertical);

  auto* tools = new QActionGroup(this);
  for (const ToolEntry& entry : kTools) {
    QAction* action = toolBar_->addAction(QString::fromUtf8(entry.text));
    action->setObjectName(QString::fromUtf8(entry.name));
    action->setToolTip(QString::fromUtf8(entry.tip));
    action->setCheckable(true);
    // The pencil starts ticked because the controller starts with it. Ticking an action from code
    // emits no `triggered`, so SetTool runs only when the user picks a tool.
    action->setChecked(entry.tool == EditTool::kPencil);
    tools->addAction(action);
    connect(action, &QAction::triggered, this, [this, tool = entry.tool] { controller_->SetTool(tool); });
  }
  toolBar_->addSeparator();
  toolBar_->addWidget(new QLabel(QStringLiteral("Brush"), toolBar_));
  auto* brush = new QSpinBox(toolBar_);
  brush->setObjectName(QStringLiteral("brushSize"));
  brush->setRange(1, kMaxBrushSize);
  brush->setToolTip(QStringLiteral("Brush size in pixels"));
  toolBar_->addWidget(brush);
  connect(brush, &QSpinBox::valueChanged, controller_, &EditController::SetBrushSize);
  toolBar_->addWidget(new QLabel(QStringLiteral("Detail"), toolBar_));
  auto* weight = new QSpinBox(toolBar_);
  weight->setObjectName(QStringLiteral("detailWeight"));
  weight->setRange(0, static_cast<int>(kMaxDetailWeight));
  // Set before the connection below, so that showing the controller's starting weight does not
  // send it back as a change.
  weight->setValue(static_cast<int>(controller_->DetailWeight()));
  weight->setToolTip(QStringLiteral("The detail brush's weight (1 normal)"));
  toolBar_->addWidget(weight);
  connect(weight, &QSpinBox::valueChanged, this,
          [this](int value) { controller_->SetDetailWeight(static_cast<float>(value)); });
  toolBar_->addSeparator();

  // The 16 colours, with their numbers, names and keys.
  auto* colors = new QActionGroup(this);
  for (int c = 0; c < kC64ColorCount; ++c) {
    // The key is the colour number as one hexadecimal digit: colour 7 has key 7, colour 10 has A
    // and colour 15 has F.
    const QString key = QString::number(c, 16).toUpper();
    // Its key beside it where the key is not its number.
    const QString text = c < 10 ? ColorName(c) : QStringLiteral("%1 (%2)").arg(ColorName(c), key);
    QAction* action = new QAction(Swatch(kStandardPalette[c]), text, this);
    action->setObjectName(QStringLiteral("color%1").arg(c));
    action->setCheckable(true);
    action->setChecked(c == controller_->Color());
    action->setShortcut(QKeySequence(key));
    action->setToolTip(QStringLiteral("%1 (key %2)").arg(ColorName(c), key));
    colors->addAction(action);
    connect(action, &QAction::triggered, this, [this, c] { controller_->SetColor(c); });
    colorActions_.push_back(action);
    window_->addAction(action);  // the key works with the tool bar hidden too
  }
  auto* grid = new QWidget(toolBar_);
  auto* rows = new QGridLayout(grid);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(1);
  // Each with its number and name, in two columns of eight.
  constexpr int kColorRows = kC64ColorCount / 2;
  for (int c = 0; c < kC64ColorCount; ++c) {
    auto* button = new QToolButton(grid);
    button->setDefaultAction(colorActions_[c]);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Filled column by column: with 16 colours in rows of eight, colour 11 lands in row 3 (11 % 8)
    // of column 1 (11 / 8).
    rows->addWidget(button, c % kColorRows, c / kColorRows);
  }
  toolBar_->addWidget(grid);
  // setChecked emits `toggled` but not `triggered`, so a colour taken by the picker ticks its
  // button without calling SetColor again. The exclusive group unticks the old one.
  connect(controller_, &EditController::ColorChosen, this,
          [this](int color) { colorActions_[color]->setChecked(true); });
  // Beside the picture: what is under the cursor, and what the last edit
  // did, each with room for its lines.
  // Outside the window's client area until the edit mode shows it there.
  info_ = new QWidget(window_);
  info_->setObjectName(QStringLiteral("editInfo"));
  info_->hide();
  auto* lines = new QVBoxLayout(info_);
  lines->setContentsMargins(2, 2, 2, 2);
  cursorInfo_ = new QLabel(info_);
  cursorInfo_->setObjectName(QStringLiteral("editCursorInfo"));
  message_ = new QLabel(info_);
  message_->setObjectName(QStringLiteral("editMessage"));
  for (QLabel* label : {cursorInfo_, message_}) {
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A fixed width makes long texts wrap downwards instead of widening the side column, and the
    // minimum heights below keep the layout from jumping as the texts change.
    label->setFixedWidth(grid->sizeHint().width());
    lines->addWidget(label);
  }
  cursorInfo_->setMinimumHeight(8 * cursorInfo_->fontMetrics().lineSpacing());
  message_->setMinimumHeight(4 * message_->fontMetrics().lineSpacing());
  lines->addStretch(1);
}

void EditMode::CreateActions(QMenu* editMenu) {
  // Each action is added to the window as well as to a menu, so its shortcut does not depend on
  // the menu. An empty key list leaves it without one.
  auto make = [this](const QString& text, const char* name, QList<QKeySequence> keys) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromUtf8(name));
    action->setShortcuts(keys);
    window_->addAction(action);
    return action;
  };
  editMenu->addSeparator();
  modeAction_ = make(QStringLiteral("Edit &Mode"), "editModeAction", {QKeySequence(Qt::CTRL | Qt::Key_E)});
  modeAction_->setCheckable(true);
  editMenu->addAction(modeAction_);
  // Connected to `toggled`, not `triggered`, so that SetActive, which only ticks the action, goes
  // through ShowView just like the menu command.
  connect(modeAction_, &QAction::toggled, this, &EditMode::ShowView);
  undoAction_ = make(QStringLiteral("&Undo"), "undoAction", {QKeySequence::Undo});
  redoAction_ = make(QStringLiteral("&Redo"), "redoAction",
                     {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  replanAction_ = make(QStringLiteral("Re-&plan With Marks"), "replanAction",
                       {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)});
  saveEditsAction_ = make(QStringLiteral("Save &Edits..."), "saveEditsAction", {});
  loadEditsAction_ = make(QStringLiteral("Load Edi&ts..."), "loadEditsAction", {});
  for (QAction* action : {undoAction_, redoAction_, replanAction_, saveEditsAction_, loadEditsAction_})
    editMenu->addAction(action);
  connect(undoAction_, &QAction::triggered, this, &EditMode::Undo);
  connect(redoAction_, &QAction::triggered, this, &EditMode::Redo);
  // An empty Step has `settings` false, which marks an edit; the controller has its content, the
  // timeline only its place in the order.
  connect(controller_, &EditController::StepAdded, this, [this] { AddStep({}); });
  connect(controller_, &EditController::StepDropped, this, [this] {
    // Only a controller step at the end of the done part is removed. With `done_` at 3, steps_[2]
    // is erased and `done_` becomes 2; a setting change there is left alone.
    if (done_ > 0 && !steps_[done_ - 1].settings) steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(--done_));
    Update();
  });
  connect(controller_, &EditController::Restarted, this, [this] {
    // A new conversion: its edits start afresh, the setting changes stay.
    std::size_t kept = 0;
    // Counted before the erase, while `done_` still fits the indexes. For setting, edit, setting,
    // edit done and one setting undone, `kept` is 2 of the 3 steps that remain, so the undone
    // setting can still be redone.
    for (std::size_t i = 0; i < done_; ++i) kept += steps_[i].settings ? 1 : 0;
    std::erase_if(steps_, [](const Step& step) { return !step.settings; });
    done_ = kept;
    Update();
  });
  connect(replanAction_, &QAction::triggered, controller_, &EditController::Replan);
  connect(saveEditsAction_, &QAction::triggered, this, &EditMode::SaveEdits);
  connect(loadEditsAction_, &QAction::triggered, this, &EditMode::LoadEdits);

  QMenu* zoomMenu = editMenu->addMenu(QStringLiteral("&Zoom"));
  zoomMenu->setObjectName(QStringLiteral("zoomMenu"));
  QAction* zoomIn = make(QStringLiteral("Zoom &In"), "zoomInAction",
                         {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  QAction* zoomOut = make(QStringLiteral("Zoom &Out"), "zoomOutAction", {QKeySequence::ZoomOut});
  QAction* fit = make(QStringLiteral("Zoom to &Fit"), "zoomFitAction", {QKeySequence(Qt::CTRL | Qt::Key_0)});
  QAction* one = make(QStringLiteral("Zoom &1:1"), "zoomOneAction", {QKeySequence(Qt::CTRL | Qt::Key_1)});
  QAction* grid = make(QStringLiteral("Cell &Grid"), "cellGridAction", {QKeySequence(Qt::CTRL | Qt::Key_G)});
  grid->setCheckable(true);
  // `grid_` outlives the view: the tick can change while no view exists, and ShowView hands the
  // value to the next one.
  grid->setChecked(grid_);
  for (QAction* action : {zoomIn, zoomOut, fit, one, grid}) zoomMenu->addAction(action);
  connect(zoomIn, &QAction::triggered, this, [this] { if (view_) view_->ZoomIn(); });
  connect(zoomOut, &QAction::triggered, this, [this] { if (view_) view_->ZoomOut(); });
  connect(fit, &QAction::triggered, this, [this] { if (view_) view_->ZoomToFit(); });
  connect(one, &QAction::triggered, this, [this] { if (view_) view_->SetZoom(1); });
  connect(grid, &QAction::toggled, this, [this](bool on) {
    grid_ = on;
    if (view_) view_->SetGrid(on);
  });
  // Update enables this list only in edit mode with a conversion. Undo, Redo and the mode switch
  // stay out because they have conditions of their own.
  modeActions_ = {zoomIn, zoomOut, fit, one, grid, replanAction_, saveEditsAction_, loadEditsAction_};
  modeActions_.append(colorActions_);
}

// The view takes the panes' place while the edit mode is on; it exists only
// then, so that the window without it is as it always was.
void EditMode::ShowView(bool on) {
  panes_->setVisible(!on);
  toolBar_->setVisible(on);
  if (on && !view_) {
    view_ = new EditView(panes_->parentWidget(), document_, *controller_);
    view_->SetGrid(grid_);
    connect(view_, &EditView::CursorAt, this, &EditMode::ShowCursor);
  } else if (!on && view_) {
    delete view_;
    view_ = nullptr;
  }
  // The view takes all the room the panes' spacers kept around them, and
  // fits the picture into it once it has its size.
  if (auto* column = qobject_cast<QBoxLayout*>(panes_->parentWidget()->layout())) {
    // The spacers lose their stretch while the view is on, so its row with stretch 1 gets the free
    // height. Leaving the mode gives them 1 again, which centres the panes as before.
    for (int i = 0; i < column->count(); ++i) {
      if (column->itemAt(i)->spacerItem() != nullptr) column->setStretch(i, on ? 0 : 1);
    }
    if (view_) {
      auto* area = new QHBoxLayout;
      area->addWidget(view_, 1);
      area->addWidget(info_);
      column->insertLayout(column->indexOf(panes_) + 1, area, 1);
      view_->show();
      // Lays the column out now, since ZoomToFit below works from the size the view has at that
      // moment.
      column->activate();
    } else {
      // The view's row goes with it; the texts wait for the next time.
      for (int i = 0; i < column->count(); ++i) {
        QLayout* row = column->itemAt(i)->layout();
        if (row != nullptr && row->indexOf(info_) >= 0) {
          // `info_` is reused, so it leaves the row and goes back to the window before the row is
          // deleted. takeAt hands the layout item over to the caller, hence the delete; the loop
          // must stop there because the indexes have shifted.
          row->removeWidget(info_);
          info_->setParent(window_);
          delete column->takeAt(i);
          break;
        }
      }
    }
  }
  // Comes after the layout work because setParent hides a widget.
  info_->setVisible(on);
  if (view_) view_->ZoomToFit();
  Update();
}

// Takes the present settings as the starting point, so the first change has a "before" to return
// to. Until this is called, SettingsChanged does nothing.
void EditMode::TrackSettings(std::function<SettingsValue()> read,
                             std::function<void(const SettingsValue&)> apply) {
  readSettings_ = std::move(read);
  applySettings_ = std::move(apply);
  lastSettings_ = readSettings_();
}

// Compares the window's settings with the last ones seen and records the difference as a step.
// Calls caused by Undo or Redo applying settings are ignored through `restoring_`, or each undo
// would add a step.
void EditMode::SettingsChanged() {
  if (restoring_ || !readSettings_) return;
  SettingsValue now = readSettings_();
  if (now == lastSettings_) return;
  // A slider dragged or a number typed makes one step, not one a value.
  if (done_ == steps_.size() && done_ > 0 && steps_.back().settings && sinceSettings_.isValid() &&
      sinceSettings_.elapsed() < kJoinMilliseconds) {
    // Only `after` moves; `before` stays at the value from the start of the drag. A slider going
    // 10, 11, 12 with 200 ms between makes one step from 10 to 12. An edit in between, or an Undo,
    // ends the joining.
    steps_.back().after = now;
  } else {
    AddStep({true, lastSettings_, now});
  }
  // Restarted on each change, so the limit applies to the pause between two changes and not to the
  // length of the whole drag.
  sinceSettings_.start();
  lastSettings_ = std::move(now);
}

void EditMode::AddStep(Step step) {
  // A new step forgets what Redo would have brought back.
  for (std::size_t i = done_; i < steps_.size(); ++i) {
    if (!steps_[i].settings) {
      // The controller has a redo history of its own. If an undone edit were dropped only from the
      // timeline, the controller would still hold it and a later Redo could bring back the wrong
      // one. One call drops all its undone steps, so the loop can stop.
      controller_->DropRedo();
      break;
    }
  }
  steps_.resize(done_);
  steps_.push_back(std::move(step));
  // The oldest step goes once there are more than kUndoSteps; the controller keeps at least as
  // many, so it can still undo each edit listed here. `done_` is set afterwards, from the final
  // size.
  if (steps_.size() > static_cast<std::size_t>(EditController::kUndoSteps)) steps_.erase(steps_.begin());
  done_ = steps_.size();
  Update();
}

void EditMode::Undo() {
  if (done_ == 0) return;
  // `done_` is lowered first, so it is the index of the step being taken back: with 3 done,
  // steps_[2] is undone.
  const Step& step = steps_[--done_];
  if (step.settings) {
    restoring_ = true;
    applySettings_(step.before);
    // SettingsChanged returns early during the restore and does not update this itself. Left at
    // the old value, the next change would be recorded with the wrong "before".
    lastSettings_ = step.before;
    restoring_ = false;
  } else {
    controller_->Undo();
  }
  Update();
}

void EditMode::Redo() {
  if (done_ == steps_.size()) return;
  // The mirror of Undo: steps_[done_] is the first undone step, and the count moves past it.
  const Step& step = steps_[done_++];
  if (step.settings) {
    restoring_ = true;
    applySettings_(step.after);
    lastSettings_ = step.after;
    restoring_ = false;
  } else {
    controller_->Redo();
  }
  Update();
}

void EditMode::Update() {
  const bool on = Active() && document_.HasConversion();
  for (QAction* action : modeActions_) action->setEnabled(on);
  // Undo and Redo work outside the edit mode too, as the timeline also holds setting changes.
  undoAction_->setEnabled(done_ > 0);
  redoAction_->setEnabled(done_ < steps_.size());
  // Stays enabled while the mode is on even without a conversion, so that the user can always
  // leave it.
  modeAction_->setEnabled(document_.HasConversion() || Active());
}

void EditMode::ShowCursor(int x, int y) {
  // The view sends -1 for a cursor off the picture.
  if (x < 0 || !document_.HasConversion()) {
    cursorInfo_->clear();
    return;
  }
  const IfliImageBytes& image = controller_->Image();
  // Neighbouring pixels form a pair, the even one in frame A and the odd one in frame B. For x =
  // 13 the pair is 12 and 13, the cell column is 13 / 8 = 1, and the colours listed are those for
  // frame B.
  const int ax = x & ~1, bx = x | 1;
  const auto available = AvailableColors(image, x, y);
  QStringList colors;  // black is also a screen colour's value now and then: named once
  for (const std::uint8_t c : available) {
    if (!colors.contains(ColorName(c))) colors << ColorName(c);
  }
  cursorInfo_->setText(QStringLiteral("(%1, %2) cell %3, %4\nframe A: %5\nframe B: %6\n%7 may show:\n%8")
                           .arg(x)
                           .arg(y)
                           .arg(x / 8)
                           .arg(y / 8)
                           .arg(ColorName(PixelColorAt(image, ax, y)))
                           .arg(ColorName(PixelColorAt(image, bx, y)))
                           .arg(x % 2 == 0 ? QStringLiteral("A") : QStringLiteral("B"))
                           .arg(colors.join(QStringLiteral(", "))));
}

QString EditMode::EditsPath() const {
  // Compares texts instead of keeping a changed flag, so undoing back to exactly what was saved
  // makes the file count as current again.
  return HasEdits() && controller_->EditsText() == editsPathText_ ? editsPath_ : QString();
}

void EditMode::ShowPalette(const Palette& palette) {
  for (int c = 0; c < kC64ColorCount; ++c) colorActions_[c]->setIcon(Swatch(palette[c]));
}

int EditMode::SideWidth() const {
  // Uses the size hint, which is there even while the texts are hidden, so the width can be asked
  // for before the mode is turned on.
  return info_->sizeHint().width() + info_->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
}

bool EditMode::HasEdits() const {
  return document_.HasConversion() && !controller_->EditsText().trimmed().isEmpty();
}

void EditMode::SaveEdits() {
  const QString proposed = files_.proposedName(QStringLiteral("-edits") + kEditsExtension);
  FileDialog dialog{FileDialog::Kind::kSave, proposed, EditFileFilters(),
                    QFileInfo(proposed).absolutePath(), QStringLiteral("Save Edits")};
  const QString path = files_.chooseSave(
      dialog, [](const QString& chosen) { return WithExtension(chosen, kEditsExtension); });
  if (path.isEmpty()) return;
  QSaveFile file(path);
  const QString edits = controller_->EditsText();
  const QByteArray text = edits.toUtf8();
  // QSaveFile writes to a temporary file and replaces the target only in commit, so a failure at
  // any of the three steps leaves an existing file as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
    files_.showError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return;
  }
  editsPath_ = path;
  editsPathText_ = edits;
  message_->setText(QStringLiteral("Saved the edits to %1").arg(QFileInfo(path).fileName()));
}

void EditMode::LoadEdits() {
  FileDialog dialog{FileDialog::Kind::kOpen, {}, EditFileFilters(), {}, QStringLiteral("Load Edits")};
  if (!files_.chooseOpen(dialog)) return;
  const QString path = dialog.fileName;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    files_.showError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return;
  }
  // Read before the file is applied, because afterwards the earlier edits can no longer be told
  // from the loaded ones.
  const QString before = controller_->EditsText();
  QString error;
  if (!controller_->ApplyEditsText(QString::fromUtf8(file.readAll()), error)) {
    files_.showError(QFileInfo(path).fileName() + QStringLiteral(": ") + error);
    return;
  }
  // Loaded onto no edits, the file holds them all.
  if (before.trimmed().isEmpty()) {
    editsPath_ = path;
    // Keeps the controller's own text, not the file's, since EditsPath compares with EditsText and
    // the file may be laid out differently. With earlier edits present, the file would hold only a
    // part, so the old path stays.
    editsPathText_ = controller_->EditsText();
  }
}

}  // namespace duoframe
