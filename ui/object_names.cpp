/*
 * Hyphens are dropped and only raise the next letter, so a doubled one changes nothing: "a--b"
 * gives "aB".
 */
#include "object_names.h"

namespace duoframe {

QString CamelName(std::string_view word, bool upperFirst) {
  QString name;
  bool upper = upperFirst;
  for (const char c : word) {
    if (c == '-') {
      upper = true;
      continue;
    }
    name += upper ? QChar::fromLatin1(c).toUpper() : QChar::fromLatin1(c);
    upper = false;
  }
  return name;
}

}  // namespace duoframe
