// The small pictures of the edit family's buttons, drawn here at their
// sizes in the given colour with a transparent background.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>

#include "controls/edit_types.h"

namespace qv {

// The size of a style's glyph; empty for the styles without a picture of
// their own (gsCustom keeps the button's, gsDefault has none, gsDropDown
// takes the style's arrow).
QSize EditGlyphSize(TGlyphStyle Style);
QPixmap EditGlyph(TGlyphStyle Style, const QColor& Color);

// The numeric edit's drop button: a down-pointing triangle above a bar
// (9 x 8) for a horizontal track bar, a right-pointing triangle before a bar
// (9 x 9) for a vertical one.
QPixmap DropDownGlyph(const QColor& Color);
QPixmap DropLeftGlyph(const QColor& Color);

}  // namespace qv
