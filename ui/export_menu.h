#pragma once
// File > Export As: the converted picture as a file of the C64 IFLI editors
// (Gunpaint, Funpaint II, Pixel Perfect) or on a D64 disk image as the C64
// program that shows it. Each item works as the save commands do: disabled
// until there is a conversion, the same save dialog proposing the picture's
// name with the form's extension, the same question before a file is
// replaced, errors to the error display.

class QMenu;

namespace duoframe {

class TForm1;

// Adds the submenu to the File menu after the save commands and binds its
// items to TForm1::ExportClick.
QMenu* BuildExportMenu(TForm1& form);

}  // namespace duoframe
