#include "str_to_int.h"

#include "duoframe/settings.h"

namespace duoframe {

// The one number syntax of every setting (settings.h).
std::optional<std::int32_t> StrToInt(std::string_view text) {
  return ParseWholeNumber(text);
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
  return StrToInt(text).value_or(fallback);
}

}  // namespace duoframe
