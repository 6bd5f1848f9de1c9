#pragma once
// The Picture menu: how a loaded picture becomes the 320x200 source picture
// (framing), the pixel proportions the scaled framings respect, and where
// Fill's crop window sits. Choosing an item re-frames the loaded picture at
// once, without reading its file again.

class QMenu;

namespace duoframe {

class TForm1;

// Builds the menu on the window's menu bar, before About, its checks set from
// the window's PictureFraming, and connects it to the window.
QMenu* BuildPictureMenu(TForm1& form);

}  // namespace duoframe
