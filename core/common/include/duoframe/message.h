#pragma once
// How an error message is shown to the user, by the window's error display and
// by the command-line converter alike.

#include <string>

namespace duoframe {

// Appends a full stop unless the message is empty or its last character is
// "." or sorts before "." (a space, "!", ")", ",", "-", ...).
inline std::string WithFullStop(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

}  // namespace duoframe
