#include "palette_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "Unit1.h"
#include "duoframe/message.h"
#include "duoframe/palette_reader.h"
#include "settings_store.h"

namespace duoframe {
namespace {

// Menu captions of the built-in palettes, in kBuiltInPalettes order.
constexpr const char* kCaptions[] = {"&Standard", "&Colodore", "&Pepto", "P&ALette"};
static_assert(std::size(kCaptions) == kBuiltInPalettes.size());

QString NameOf(const BuiltInPalette& entry) {
  return QString::fromLatin1(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
}

}  // namespace

PaletteMenu::PaletteMenu(TForm1& form) : QObject(&form), form_(form) {
  Palette1 = new QMenu(QStringLiteral("Pa&lette"), form.MainMenu1);
  Palette1->setObjectName(QStringLiteral("Palette1"));
  Palette1->menuAction()->setObjectName(QStringLiteral("Palette1"));
  form.MainMenu1->insertMenu(form.View1->menuAction(), Palette1);
  group_ = new QActionGroup(this);
  for (std::size_t i = 0; i < BuiltIn.size(); ++i) {
    const QString name = NameOf(kBuiltInPalettes[i]);
    QAction* action = Palette1->addAction(QString::fromUtf8(kCaptions[i]));
    action->setObjectName(QStringLiteral("Palette_") + name);
    action->setCheckable(true);
    group_->addAction(action);
    connect(action, &QAction::triggered, this, [this, name] {
      QString ignored;
      Choose(name, ignored);
    });
    BuiltIn[i] = action;
  }
  BuiltIn[0]->setToolTip(QStringLiteral("The converter's own colours (the default)"));
  Palette1->addSeparator();
  PaletteFile1 = Palette1->addAction(QString());
  PaletteFile1->setObjectName(QStringLiteral("PaletteFile1"));
  PaletteFile1->setCheckable(true);
  PaletteFile1->setVisible(false);
  group_->addAction(PaletteFile1);
  connect(PaletteFile1, &QAction::triggered, this, [this] {
    QString error;
    if (!Choose(PaletteFile1->data().toString(), error)) {
      ShowChoice();
      form_.ShowError(QString::fromStdString(WithFullStop(error.toStdString())));
    }
  });
  LoadPaletteFile1 = Palette1->addAction(QStringLiteral("&Load Palette File..."));
  LoadPaletteFile1->setObjectName(QStringLiteral("LoadPaletteFile1"));
  connect(LoadPaletteFile1, &QAction::triggered, this, &PaletteMenu::LoadFileClick);

  QString error;
  const QString remembered = PaletteSetting();
  if (!remembered.isEmpty() && !Choose(remembered, error)) {
    form.StatusBar1->showMessage(QStringLiteral("Standard palette: ") + error, 10000);
  }
  ShowChoice();
}

bool PaletteMenu::Choose(const QString& nameOrPath, QString& error) {
  Palette palette{};
  std::string message;
  if (!LoadPalette(nameOrPath.toStdString(), palette, message)) {
    error = QString::fromStdString(message);
    return false;
  }
  bool builtIn = false;
  for (const auto& entry : kBuiltInPalettes) builtIn = builtIn || NameOf(entry) == nameOrPath;
  choice_ = builtIn ? nameOrPath : QFileInfo(nameOrPath).absoluteFilePath();
  if (!builtIn) {
    PaletteFile1->setData(choice_);
    PaletteFile1->setText(
        QFileInfo(choice_).fileName().replace(QLatin1Char('&'), QStringLiteral("&&")));
    PaletteFile1->setToolTip(choice_);
    PaletteFile1->setVisible(true);
  }
  SetPaletteSetting(choice_);
  ShowChoice();
  if (palette != current_) {
    current_ = palette;
    emit PaletteChanged();
  }
  return true;
}

void PaletteMenu::ShowChoice() {
  for (std::size_t i = 0; i < BuiltIn.size(); ++i) {
    if (NameOf(kBuiltInPalettes[i]) == choice_) BuiltIn[i]->setChecked(true);
  }
  if (PaletteFile1->isVisible() && PaletteFile1->data().toString() == choice_)
    PaletteFile1->setChecked(true);
}

void PaletteMenu::LoadFileClick() {
  FileDialog dialog{FileDialog::Kind::kOpen,
                    {},
                    {QStringLiteral("VICE palette files (*.vpl)"), QStringLiteral("All files (*)")},
                    LastFolder()};
  if (!form_.ExecuteDialog(dialog)) return;
  RememberFolderOf(dialog.FileName);
  QString error;
  if (!Choose(dialog.FileName, error))
    form_.ShowError(QString::fromStdString(WithFullStop(error.toStdString())));
}

}  // namespace duoframe
