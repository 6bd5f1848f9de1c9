#pragma once
// How an error message is shown to the user, by the window's error display and
// by the command-line converter alike.

#include <cstdio>
#include <string>
#include <string_view>

namespace duoframe {

// Appends a full stop unless the message is empty or its last character is
// "." or sorts before "." (a space, "!", ")", ",", "-", ...).
inline std::string WithFullStop(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

// The text with each control character written as an escape ("\n", "\t",
// "\x1b"), so that a message stays one line whatever the file names in it
// hold.
inline std::string EscapeControls(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code != 0x7F) {
      escaped += c;
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\t') {
      escaped += "\\t";
    } else if (c == '\r') {
      escaped += "\\r";
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", code);
      escaped += hex;
    }
  }
  return escaped;
}

}  // namespace duoframe
