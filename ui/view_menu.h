#pragma once
// The View menu on the main window's menu bar, before About: Convert
// Automatically, remembered between runs.

namespace duoframe {

class TForm1;

void BuildViewMenu(TForm1& form);

}  // namespace duoframe
