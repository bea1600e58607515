// Geometry and text rules of the check control, as pure functions of its
// properties and of its text lines' measured extents: where the check field
// and the text go, the size the control takes by itself, the outline of its
// window region and the dots of its focus outline.
//
// Arithmetic runs in 64 bits; a result that leaves 32 bits throws EQvError,
// like every other overflow check of the program. Rounding is to the nearest
// integer, halves to even; division truncates towards zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/check_control_types.h"

namespace qv {

// Value as a 32-bit coordinate; throws EQvError when it does not fit.
std::int32_t LayoutInt(std::int64_t Value);
// Value rounded to the nearest integer, halves to even; throws EQvError when
// that leaves 32 bits (or Value is not a number).
std::int64_t LayoutRound(double Value);

struct TCheckLayoutInput {
    VOrvCheckControlStyle Style = VOrvCheckControlStyle::rzccsStyleWin;
    std::int32_t CheckMarkSize = 13;
    bool HasImageList = false;
    TExtent ImageSize;  // of the image list's images
    std::int32_t TextAngle = 0;  // tenths of a degree, counter-clockwise
    std::vector<TExtent> Lines;  // each text line's unrotated extent
    VOrvCheckControlTextHAlign TextAlign = VOrvCheckControlTextHAlign::rzccthaLeft;
    VOrvCheckControlTextVAlign FieldVAlign = VOrvCheckControlTextVAlign::rzcctvaTop;
    VOrvCheckControlTextHAlign FieldHAlign = VOrvCheckControlTextHAlign::rzccthaLeft;
    std::int32_t Gap = 5;  // GapTextToImage
    std::int32_t Width = 80;
    bool AutoSize = true;
};

// The bitmap style's image size (20 x 20 without an image list), else
// CheckMarkSize square.
TExtent CheckFieldSize(const TCheckLayoutInput& In);
// The widest line's width plus 1 and the lines' heights summed plus 1;
// (0, 0) without lines.
TExtent TextExtent(const std::vector<TExtent>& Lines);
// The bounding extent of Text turned by TextAngle.
TExtent RotatedExtent(std::int32_t TextAngle, TExtent Text);
TPoint CheckFieldPos(const TCheckLayoutInput& In);
// The drawing origin of the first line.
TPoint TextOrigin(const TCheckLayoutInput& In);
// Line's offset from the text origin; (0, 0) past the last line.
TPoint LineOffset(const TCheckLayoutInput& In, std::size_t Line);
// The size the control takes when AutoSize is set.
TExtent AutoSizeExtent(const TCheckLayoutInput& In);
// The turned text block as the window region sees it, corners in order.
std::array<TPoint, 4> TextQuadrilateral(const TCheckLayoutInput& In);
// The corners of the focus outline.
std::array<TPoint, 4> FocusOutline(const TCheckLayoutInput& In);
// The dots of the focus outline: every point the line stepper visits along
// the outline's four edges whose X + Y is odd, so the dots keep one
// checkerboard phase.
std::vector<TPoint> FocusDots(const TCheckLayoutInput& In);
// The width the caption is word-wrapped to.
std::int32_t WrapWidth(const TCheckLayoutInput& In);

// The points of a line from From towards To, To left out, as the system's
// line stepper visits them.
void LineDDA(TPoint From, TPoint To, const std::function<void(TPoint)>& Step);

// TextAngle brought into -1799 .. 1800 by whole turns.
std::int32_t NormaliseTextAngle(std::int64_t Angle);

// ---- Text and lines -------------------------------------------------------

// Text without its trailing CR LF pairs.
std::string_view CutTrailingLineBreaks(std::string_view Text);
// Text split at its line breaks (CR LF, CR or LF); a break at the end starts
// no further line.
std::vector<std::string> SplitLines(std::string_view Text);
// Empty lines at the end removed.
void DropTrailingEmptyLines(std::vector<std::string>& Lines);
// Lines joined with CR LF, without trailing CR LF pairs.
std::string JoinLines(const std::vector<std::string>& Lines);

}  // namespace qv
