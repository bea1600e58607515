// The pictures of the QV6 windows, drawn in code: the glyphs of the buttons
// that open a list editor ("GLYPH_USERS_P" and "GLYPH_USERS_N" for the user
// subsets; "GLYPH_KLIC_EMPTY", "GLYPH_KLIC_NORMAL" and "GLYPH_KLIC_PRESSED"
// for an empty list, a list with content and an open editor) and the rights
// tree's pictures 21 to 26 (a right set in none, all or some items, with
// and without themes).
#pragma once

#include <QPixmap>

#include <string>

#include "settings/gui/control_adapters.h"
#include "settings/gui/tree_control.h"

namespace qv {

inline constexpr int kQV6GlyphSize = 16;

// A glyph by name (Windows-1250); a null pixmap for a name it does not know.
QPixmap QV6Glyph(const std::string& name);
// Picture 21 to 26 of the rights tree; a null pixmap for another index.
QPixmap QV6RightsPicture(int index);

// The two as the adapters take them.
TGlyphSet QV6Glyphs();
TImageSet QV6RightsPictures();

}  // namespace qv
