#pragma once
// A status bar panel: a sunken label of fixed width whose text, when it is
// too long for the panel (a deep path, say), is shown shortened in the middle
// with "...", the whole text in its tooltip. text() stays the whole text.

#include <QLabel>

namespace duoframe {

// Deliberately no Q_OBJECT: to the toolkit it stays a QLabel.
class StatusPanel : public QLabel {
 public:
  explicit StatusPanel(QWidget* parent);
  // The text as painted: whole, or shortened to the panel's width.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
};

}  // namespace duoframe
