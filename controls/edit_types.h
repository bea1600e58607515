// The published kinds of the edit control family (plain, button, combo,
// numeric and date-time edits), in their stored order.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace qv {

// esUnderline: no frame, the parent's colour and two lines along the bottom;
// esCtl2D: a one-pixel border; esCtl3D: the style's frame.
enum class TEditStyle : std::uint8_t { esUnderline, esCtl2D, esCtl3D };

enum class TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };

// The order of the two underline colours: raised draws the light line above
// the dark one.
enum class TBevelStyle : std::uint8_t { bsLowered, bsRaised };

// The keys that move the focus: Return to the next control, Escape to the
// previous one.
enum class TKeySet : std::uint8_t { ksReturn, ksEscape };

class TKeySets {
public:
    constexpr TKeySets() = default;
    constexpr TKeySets(std::initializer_list<TKeySet> Keys) {
        for (TKeySet k : Keys) bits_ |= Bit(k);
    }
    constexpr bool Contains(TKeySet Key) const { return (bits_ & Bit(Key)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    friend constexpr bool operator==(TKeySets, TKeySets) = default;

private:
    static constexpr std::uint8_t Bit(TKeySet Key) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(Key)); }
    std::uint8_t bits_ = 0;
};

// What the edits do with Return, kept after Keys. Bit 0 set: the edit
// consumes Return, and inside a cell editor Return ends the edit and moves to
// the next row; clear: Return reaches the key-press event (bindings that
// handle Enter themselves clear it). Bit 1 has no effect; it is only stored.
using TEnterOptions = std::uint8_t;
inline constexpr TEnterOptions eoConsumeEnter = 1u << 0;
inline constexpr TEnterOptions eoReserved = 1u << 1;
inline constexpr TEnterOptions kDefaultEnterOptions = eoConsumeEnter | eoReserved;

// The glyph of a button edit's button.
enum class TGlyphStyle : std::uint8_t {
    gsCustom,  // the glyph already on the button stays
    gsDefault,  // no glyph
    gsCheck,
    gsDate,
    gsDirectory,
    gsDropDown,
    gsEllipsis,
    gsFile,
    gsHelp,
    gsHome,
    gsMail,
    gsOpen,
    gsSave,
    gsSearch,
    gsTime,
};

}  // namespace qv
