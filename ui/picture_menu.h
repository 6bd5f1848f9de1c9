#pragma once
// The Picture menu: how a loaded picture becomes the 320x200 source picture
// (framing), the pixel proportions the scaled framings respect, and where
// Fill's crop window sits. Choosing an item re-frames the loaded picture at
// once, without reading its file again. The choices are remembered.

class QAction;
class QMenu;
class QMenuBar;

namespace duoframe {

class ConversionDocument;

// Builds the menu on `bar` before `before`, its checks set from the
// document's framing, and connects it to the document.
QMenu* BuildPictureMenu(QMenuBar* bar, QAction* before, ConversionDocument& document);

}  // namespace duoframe
