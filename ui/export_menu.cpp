#include "export_menu.h"

#include <QAction>
#include <QMenu>

#include "Unit1.h"

namespace duoframe {
namespace {

struct ExportItem {
  SaveKind kind;
  const char* caption;
  const char* objectName;
  const char* extension;
};

constexpr ExportItem kItems[] = {
    {SaveKind::kGunpaint, "&Gunpaint (.gun)...", "ExportGunpaint1", ".gun"},
    {SaveKind::kFunpaint, "&Funpaint II (.fp2)...", "ExportFunpaint1", ".fp2"},
    {SaveKind::kPixelPerfect, "&Pixel Perfect (.pp)...", "ExportPixelPerfect1", ".pp"},
    {SaveKind::kDiskImage, "&D64 Disk Image (.d64)...", "ExportDiskImage1", ".d64"},
};

}  // namespace

QMenu* BuildExportMenu(TForm1& form) {
  auto* menu = new QMenu(QStringLiteral("Export &As"), form.File1);
  menu->setObjectName(QStringLiteral("Export1"));
  menu->menuAction()->setObjectName(QStringLiteral("Export1"));
  form.File1->insertMenu(form.ExportPreview1, menu);
  for (const ExportItem& item : kItems) {
    QAction* action = menu->addAction(QString::fromUtf8(item.caption));
    action->setObjectName(QString::fromLatin1(item.objectName));
    QObject::connect(action, &QAction::triggered, &form,
                     [&form, item] { form.ExportClick(item.kind, item.extension); });
  }
  return menu;
}

}  // namespace duoframe
