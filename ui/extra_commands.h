#pragma once
// The commands added to the main window's File menu and its Edit menu: Open
// Recent (the last pictures, missing ones dropped with a note), Export
// Preview (PNG), Run in Emulator and Choose Emulator, and Edit > Copy (the
// preview as shown, to the clipboard).

namespace duoframe {

class TForm1;

// Adds the items to the menus and binds them to the window's handlers.
void BuildExtraCommands(TForm1& form);
// Enables Run in Emulator when there is a conversion and an emulator; its
// tooltip says why not otherwise.
void UpdateEmulatorAction(TForm1& form);

}  // namespace duoframe
