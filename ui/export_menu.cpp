/*
 * Builds a submenu from a table with one row per file format; each row's action passes its format
 * to the form's ExportClick.
 */
#include "export_menu.h"

#include <QAction>
#include <QMenu>

#include "Unit1.h"

namespace duoframe {
namespace {

struct ExportItem {
  OutputFormat kind;
  const char* caption;
  const char* objectName;
};

constexpr ExportItem kItems[] = {
    {OutputFormat::kGunpaint, "&Gunpaint (.gun)...", "ExportGunpaint1"},
    {OutputFormat::kFunpaint, "&Funpaint II (.fp2)...", "ExportFunpaint1"},
    {OutputFormat::kPixelPerfect, "&Pixel Perfect (.pp)...", "ExportPixelPerfect1"},
    {OutputFormat::kDiskImage, "&D64 Disk Image (.d64)...", "ExportDiskImage1"},
    {OutputFormat::kPackedExecutable, "C64 Program, Packed (any C64)...", "ExportPackedProgram1"},
    {OutputFormat::kPackedDiskImage, "D64 Disk Image, Packed Program (.d64)...",
     "ExportPackedDiskImage1"},
};

}  // namespace

QMenu* BuildExportMenu(TForm1& form) {
  auto* menu = new QMenu(QStringLiteral("Export &As"), form.File1);
  menu->setObjectName(QStringLiteral("Export1"));
  menu->menuAction()->setObjectName(QStringLiteral("Export1"));
  // Goes in front of ExportPreview1, so BuildExtraCommands, which creates that action, must have
  // run before.
  form.File1->insertMenu(form.ExportPreview1, menu);
  for (const ExportItem& item : kItems) {
    QAction* action = menu->addAction(QString::fromUtf8(item.caption));
    action->setObjectName(QString::fromLatin1(item.objectName));
    // The row is captured by value and the form by reference; with the form as context, Qt drops
    // the connection when the form is destroyed.
    QObject::connect(action, &QAction::triggered, &form,
                     [&form, item] { form.ExportClick(item.kind); });
  }
  return menu;
}

}  // namespace duoframe
