#include "picture_menu.h"

#include <string>

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "conversion_document.h"
#include "duoframe/settings.h"
#include "object_names.h"
#include "settings_store.h"

namespace duoframe {
namespace {

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "FramingTopLeft" for the word "top-left" of the framings.
QString ItemName(const char* prefix, std::string_view word) {
  return QString::fromLatin1(prefix) + CamelName(word, true);
}

// The framing with the table entry `key` at `choice`: a framing or aspect
// choice's number, or a crop preset's position.
FramingSettings WithChoice(FramingSettings framing, std::string_view key,
                           const SettingChoice& choice) {
  // The framing as it is, then the one setting changed.
  SettingsValue value;
  SetFraming(framing, value);
  std::string ignored;
  value.Set(*FindSetting(key), {.number = choice.number, .second = choice.second}, ignored);
  EngineSettings engine;
  ToEngineSettings(value, engine, ignored);
  return engine.framing;
}

// One submenu of exclusive items, one per choice of the table entry `key`.
struct ChoiceMenu {
  std::string_view key;
  const char* prefix;  // of the items' object names
  const char* name;    // the submenu's object name
};
constexpr ChoiceMenu kMenus[] = {
    {"frame", "Framing", "framingMenu"},
    {"aspect", "Aspect", "proportionsMenu"},
    {"crop-at", "Crop", "cropPositionMenu"},
};

}  // namespace

QMenu* BuildPictureMenu(QMenuBar* bar, QAction* before, ConversionDocument& document) {
  const Setting& framingEntry = *FindSetting("frame");
  auto* menu = new QMenu(Text(framingEntry.group), bar);
  menu->setObjectName(QStringLiteral("pictureMenu"));
  menu->menuAction()->setObjectName(QStringLiteral("pictureMenu"));
  bar->insertMenu(before, menu);

  QMenu* crop = nullptr;
  QList<QPair<QAction*, const SettingChoice*>> items;
  std::vector<std::string_view> keys;
  for (const ChoiceMenu& entry : kMenus) {
    const Setting& setting = *FindSetting(entry.key);
    QMenu* submenu = menu->addMenu(Text(setting.caption));
    submenu->setObjectName(QString::fromLatin1(entry.name));
    if (entry.key == "crop-at") crop = submenu;
    auto* group = new QActionGroup(menu);
    for (const SettingChoice& choice : setting.choices) {
      QAction* action = submenu->addAction(Text(choice.caption));
      action->setObjectName(ItemName(entry.prefix, choice.word));
      action->setCheckable(true);
      action->setToolTip(Text(choice.help));
      group->addAction(action);
      items.append({action, &choice});
      keys.push_back(entry.key);
      QObject::connect(
          action, &QAction::triggered, &document, [&document, &choice, key = entry.key] {
            const FramingSettings framing = WithChoice(document.Framing(), key, choice);
            SetFramingSetting(framing);
            document.Reframe(framing);
          });
    }
  }
  // The checks follow the document's framing, however it was set; the crop
  // position matters only to Fill.
  const auto showFraming = [items, keys, crop, &document] {
    const FramingSettings current = document.Framing();
    for (qsizetype i = 0; i < items.size(); ++i) {
      const FramingSettings chosen =
          WithChoice(current, keys[static_cast<std::size_t>(i)], *items[i].second);
      items[i].first->setChecked(chosen.framing == current.framing &&
                                 chosen.aspect == current.aspect && chosen.cropX == current.cropX &&
                                 chosen.cropY == current.cropY);
    }
    crop->setEnabled(current.framing == Framing::kFill);
  };
  showFraming();
  QObject::connect(&document, &ConversionDocument::FramingChanged, menu, showFraming);
  return menu;
}

}  // namespace duoframe
