#include "dither_choices.h"

#include <string>

#include <QtGlobal>

#include "duoframe/settings.h"

namespace duoframe {
namespace {

// What the engine is given for the "dither" value `number`, every other
// setting at its default.
ConvertSettings ConvertSettingsOf(double number) {
  SettingsValue value;
  std::string ignored;  // the numbers come from the entry's own choices
  value.Set(DitherEntry(), {.number = number}, ignored);
  EngineSettings engine;
  ToEngineSettings(value, engine, ignored);
  return engine.convert;
}

}  // namespace

const Setting& DitherEntry() {
  const Setting* entry = FindSetting("dither");
  if (entry == nullptr) qFatal("the settings table has no dither");
  return *entry;
}

ConversionMode DitherMode(double number) {
  return ConvertSettingsOf(number).mode;
}

bool IsConversionMode(const SettingChoice& choice) {
  return ConvertSettingsOf(choice.number).dither.kind == DitherSettings{}.kind;
}

}  // namespace duoframe
