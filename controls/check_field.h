// The check field of the check control in each of its eight styles, as an
// ordered list of drawing operations: the window layer replays them on its
// canvas, tests read them. Nothing is kept between paints: the state word and
// the colours are computed anew each time.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/check_control_types.h"
#include "controls/round_mark_painter.h"
#include "controls/themed_field.h"
#include "core/color.h"

namespace qv {

// The state word of one paint.
enum TCheckFieldState : std::uint32_t {
    cfsRound = 4,  // a select control
    cfsDisabled = 0x100,
    cfsPressed = 0x200,
    cfsChecked = 0x400,
    cfsHot = 0x1000,
};

// A button held down over the control is pressed, the pointer resting over
// it hot, and a button held down but dragged off the control hot as well.
std::uint32_t CheckFieldState(VOrvCheckControlType Type, bool Enabled, bool Checked, bool MouseCaptured,
                              bool MouseInside, bool SpaceDown);

// True when the red, green and blue channels of A and B differ by less than
// 384 in sum: against black, a darkish colour.
bool ColorsNear(TColor A, TColor B);

struct TCheckFieldColors {
    TColor MC = clBlack;  // mark
    TColor FC = clWhite;  // field
    TColor MarkLight = clNone, MarkDark = clNone, FieldLight = clNone, FieldDark = clNone;
};

// The mark and field colours of a style and their lighter and darker
// shades; Color is the control's background.
TCheckFieldColors CheckFieldColors(VOrvCheckControlStyle Style, bool Enabled, TColor Color1, TColor Color2,
                                   TColor Color);

// One drawing operation. Pen clNone draws no outline and Brush clNone no
// fill. Lines and shapes follow the canvas's rules: a polyline leaves out its
// last point, a rectangle covers Left .. Right - 1, an ellipse is inscribed in
// its rectangle.
struct TDrawOp {
    enum TKind : std::uint8_t {
        Polyline,     // Points in order
        Polygon,      // Points, closed
        Rectangle,    // Points[0] top-left, Points[1] bottom-right (exclusive)
        Ellipse,      // likewise
        Spans,        // Runs, in the pen colour
        ThemedField,  // Field at Points[0]
        Image,        // image ImageIndex of the image list at Points[0]
    };
    TKind Kind = Polyline;
    TColor Pen = clNone;
    int PenWidth = 1;
    TColor Brush = clNone;
    std::vector<TPoint> Points;
    std::vector<TSpan> Runs;
    TThemedFieldInput Field;
    int ImageIndex = -1;
    friend bool operator==(const TDrawOp&, const TDrawOp&) = default;
};

struct TCheckFieldInput {
    VOrvCheckControlStyle Style = VOrvCheckControlStyle::rzccsStyleWin;
    VOrvCheckControlType Type = VOrvCheckControlType::rzcctCheck;
    std::uint32_t State = 0;
    TColor Color1 = clBlack;  // CheckFieldColor1
    TColor Color2 = clWhite;  // CheckFieldColor2
    TColor Color = clWindow;  // the control's background
    TPoint Pos;               // CheckFieldPos
    TExtent Size{13, 13};     // CheckFieldSize
    int CheckMarkSize = 13;
    bool Themes = true;
    int ImageCount = -1;  // images of the image list; -1 without a list
};

std::vector<TDrawOp> CheckFieldOps(const TCheckFieldInput& In);

}  // namespace qv
