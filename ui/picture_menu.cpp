#include "picture_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "conversion_document.h"
#include "settings_store.h"

namespace duoframe {
namespace {

struct FramingItem {
  const char* caption;
  const char* name;
  Framing framing;
};
constexpr FramingItem kFramings[] = {
    {"&Top-Left 320x200", "FramingTopLeft", Framing::kTopLeft},
    {"&Fit Whole Picture", "FramingFit", Framing::kFit},
    {"F&ill Screen", "FramingFill", Framing::kFill},
    {"&Stretch to Screen", "FramingStretch", Framing::kStretch},
};

struct AspectItem {
  const char* caption;
  const char* name;
  PixelAspect aspect;
};
constexpr AspectItem kAspects[] = {
    {"&PAL Pixels", "AspectPal", PixelAspect::kPal},
    {"&NTSC Pixels", "AspectNtsc", PixelAspect::kNtsc},
    {"S&quare Pixels", "AspectSquare", PixelAspect::kSquare},
};

struct CropItem {
  const char* caption;
  const char* name;
  double x, y;
};
constexpr CropItem kCrops[] = {
    {"&Centre", "CropCentre", 50, 50},  {"&Top", "CropTop", 50, 0},
    {"&Bottom", "CropBottom", 50, 100}, {"&Left", "CropLeft", 0, 50},
    {"&Right", "CropRight", 100, 50},
};

// A checkable item in an exclusive group; `apply` changes the settings.
template <typename Apply>
QAction* AddChoice(QMenu* menu, QActionGroup* group, const char* caption, const char* name,
                   bool checked, ConversionDocument& document, Apply apply) {
  QAction* action = menu->addAction(QString::fromUtf8(caption));
  action->setObjectName(QString::fromLatin1(name));
  action->setCheckable(true);
  action->setChecked(checked);
  group->addAction(action);
  QObject::connect(action, &QAction::triggered, &document, [&document, apply] {
    FramingSettings settings = document.Framing();
    apply(settings);
    SetFramingSetting(settings);
    document.Reframe(settings);
  });
  return action;
}

}  // namespace

QMenu* BuildPictureMenu(QMenuBar* bar, QAction* before, ConversionDocument& document) {
  auto* menu = new QMenu(QStringLiteral("&Picture"), bar);
  menu->setObjectName(QStringLiteral("pictureMenu"));
  menu->menuAction()->setObjectName(QStringLiteral("pictureMenu"));
  bar->insertMenu(before, menu);
  const FramingSettings current = document.Framing();

  QMenu* framing = menu->addMenu(QStringLiteral("&Framing"));
  framing->setObjectName(QStringLiteral("framingMenu"));
  auto* framings = new QActionGroup(menu);
  for (const FramingItem& item : kFramings) {
    AddChoice(framing, framings, item.caption, item.name, item.framing == current.framing, document,
              [f = item.framing](FramingSettings& s) { s.framing = f; });
  }

  QMenu* aspect = menu->addMenu(QStringLiteral("Pixel &Proportions"));
  aspect->setObjectName(QStringLiteral("proportionsMenu"));
  auto* aspects = new QActionGroup(menu);
  for (const AspectItem& item : kAspects) {
    AddChoice(aspect, aspects, item.caption, item.name, item.aspect == current.aspect, document,
              [a = item.aspect](FramingSettings& s) { s.aspect = a; });
  }

  QMenu* crop = menu->addMenu(QStringLiteral("Fill &Crop Position"));
  crop->setObjectName(QStringLiteral("cropPositionMenu"));
  auto* crops = new QActionGroup(menu);
  for (const CropItem& item : kCrops) {
    AddChoice(crop, crops, item.caption, item.name,
              item.x == current.cropX && item.y == current.cropY, document,
              [x = item.x, y = item.y](FramingSettings& s) {
                s.cropX = x;
                s.cropY = y;
              });
  }
  // The crop position matters only to Fill.
  const auto enableCrop = [crop, &document] {
    crop->setEnabled(document.Framing().framing == Framing::kFill);
  };
  enableCrop();
  QObject::connect(&document, &ConversionDocument::PictureChanged, menu, enableCrop);
  QObject::connect(framings, &QActionGroup::triggered, menu, enableCrop);
  return menu;
}

}  // namespace duoframe
