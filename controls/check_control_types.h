// The published kinds of the check, radio and lamp control, in their stored
// order, and the small geometry types its layout and painting share.
#pragma once

#include <cstdint>

namespace qv {

// How the user changes the state: a check toggles it, a select sets it and
// clears the other selects of its group, a read-only control ignores the user.
enum class VOrvCheckControlType : std::uint8_t { rzcctCheck, rzcctSelect, rzcctReadOnly };

enum class VOrvCheckControlStyle : std::uint8_t {
    rzccsStyle1,
    rzccsBitmap,
    rzccsStyle2,
    rzccsStyle1Small,
    rzccsStyle3,
    rzccsStyleWin,
    rzccsStyleLamp,
    rzccsStyleButton,
};

enum class VOrvCheckControlTextHAlign : std::uint8_t { rzccthaLeft, rzccthaRight, rzccthaCenter };
enum class VOrvCheckControlTextVAlign : std::uint8_t { rzcctvaTop, rzcctvaBottom, rzcctvaCenter };
enum class VOrvCheckControlText3DStyle : std::uint8_t { iscct3dsSimple, iscct3dsUp, iscct3dsDown };

// The styles that follow the look of the system's own check boxes: their
// field sits 2 pixels lower and their text 1 pixel lower.
constexpr bool IsWinLikeStyle(VOrvCheckControlStyle Style) {
    return Style == VOrvCheckControlStyle::rzccsStyleWin || Style == VOrvCheckControlStyle::rzccsStyleLamp ||
           Style == VOrvCheckControlStyle::rzccsStyleButton;
}

struct TPoint {
    std::int32_t X = 0, Y = 0;
    friend constexpr bool operator==(TPoint, TPoint) = default;
};

struct TExtent {
    std::int32_t Width = 0, Height = 0;
    friend constexpr bool operator==(TExtent, TExtent) = default;
};

}  // namespace qv
