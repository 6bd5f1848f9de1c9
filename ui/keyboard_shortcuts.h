#pragma once
// The main window's keyboard shortcuts: the standard keys on the File and
// About commands, Ctrl+Return for Convert, Alt+C and Alt+D for Convert and
// Defaults (whose captions stay as they are, without an underlined letter).

namespace duoframe {

class TForm1;

void AddKeyboardShortcuts(TForm1& form);

}  // namespace duoframe
