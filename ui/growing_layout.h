#pragma once
// How the main window's client area follows its size. At the starting size
// every control stays where it was built. Larger, the two picture boxes (and
// their frames) grow by the largest whole factor that fits beside each other
// between the banner and the controls, so that every C64 pixel stays a sharp
// block, optionally in a PAL C64's pixel proportions. The banner stays at
// the top; the pictures and, right under them, the other controls are
// centred below it. The controls form one row across the pictures' width:
// their groups (a frame and what lies on it, a button) share the width the
// pictures gained out equally between them, and the controls spanning
// several groups (a progress bar, a caption) stretch along.
//
//   auto* layout = new GrowingLayout(client, {696, 426},
//                                    {sourceFrame, source, previewFrame, preview},
//                                    {progressBar, caption});
//   layout->SetPalProportions(true);   // lays out again
//
// Controls added to the client area after construction follow the controls'
// rule too, from the geometry they have when the layout first sees them.

#include <utility>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

namespace duoframe {

class PictureBox;

struct PictureFrames {
  QWidget* sourceFrame;
  PictureBox* source;
  QWidget* previewFrame;
  PictureBox* preview;
};

class GrowingLayout : public QObject {
  Q_OBJECT

 public:
  // Takes the controls' places as they are now as the starting layout of a
  // client area of `startSize`.
  GrowingLayout(QWidget* client, QSize startSize, const PictureFrames& frames,
                const QList<QWidget*>& spanning = {});

  void SetPalProportions(bool on);
  bool PalProportions() const { return pal_; }
  // The factor the pictures are shown at now (1 at the starting size).
  int Factor() const { return factor_; }
  // The smallest client size that shows every control: the starting one.
  QSize MinimumSize() const { return start_; }

  // Places every control for the client area's current size.
  void Apply();

 signals:
  // The pictures' factor or proportions changed.
  void ScaleChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // How far each control under the pictures moves on its left and right.
  using RowShifts = QHash<QWidget*, std::pair<int, int>>;

  QRect StartGeometry(QWidget* widget);
  RowShifts SpreadRow(int rowLeft, int rowRight, int moved, int gained, int spaceTop, int dx);

  QWidget* client_;
  PictureFrames frames_;
  QSize start_;
  QList<QWidget*> spanning_;
  QHash<QWidget*, QRect> startGeometry_;
  bool pal_ = false;
  int factor_ = 1;
};

}  // namespace duoframe
