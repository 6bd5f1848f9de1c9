/*
 * Sets keys on the form's menu actions and gives two push buttons shortcuts that click them, so a
 * key press runs whatever a mouse click would.
 */
#include "keyboard_shortcuts.h"

#include <QAction>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

#include "Unit1.h"

namespace duoframe {
namespace {

void AddButtonKeys(TForm1& form, QPushButton* button, const QList<QKeySequence>& keys) {
  QStringList names;
  for (const QKeySequence& key : keys) {
    auto* shortcut = new QShortcut(key, &form);
    // With the button as context, the connection ends when the button is destroyed, so the
    // captured pointer is never used after that.
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
      if (button->isEnabled()) button->click();
    });
    names << key.toString(QKeySequence::NativeText);
  }
  // The caption is read once, here, so it must be set beforehand; "Defaults" with Alt+D gives
  // "Defaults (Alt+D)".
  button->setToolTip(button->text() + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                     QStringLiteral(")"));
}

}  // namespace

void AddKeyboardShortcuts(TForm1& form) {
  form.Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  form.SaveC64Executable1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  form.SaveIFLIRawData1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  form.Quit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  form.About1->setShortcut(QKeySequence(Qt::Key_F1));
  // The menu bar's actions work from anywhere in the window.
  form.addActions(
      {form.Open1, form.SaveIFLIRawData1, form.SaveC64Executable1, form.Quit1, form.About1});

  // Qt tells the main Return key from the keypad's Enter, so both are bound.
  AddButtonKeys(form, form.Button1,
                {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
                 QKeySequence(Qt::ALT | Qt::Key_C)});
  AddButtonKeys(form, form.Button2, {QKeySequence(Qt::ALT | Qt::Key_D)});
}

}  // namespace duoframe
