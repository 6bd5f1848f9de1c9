#pragma once
// Qt object names made from the settings table's words, so that tests and
// scripts find a control by its setting: "top-left" -> "TopLeft" (the first
// letter raised, as an item's name after its prefix) or "dither-strength" ->
// "ditherStrength" (a control's name).
//
//   action->setObjectName("framing" + CamelName("top-left", true));

#include <QString>
#include <string_view>

namespace duoframe {

QString CamelName(std::string_view word, bool upperFirst);

}  // namespace duoframe
