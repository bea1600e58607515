/*
 * Checks how a check control's field becomes drawing operations: the state word built from input
 * flags, the colour-nearness test and the disabled colour blends. It also covers the op lists
 * CheckFieldOps produces for the bitmap, lamp, button, classic radio and themed looks. Colour
 * tests install SystemColors so each system colour resolves to a distinct RGB value and a wrong
 * pick shows in the compare. Field builds each input on a fixed background, and the tests compare
 * ops by Kind, Pen, Brush, image index, runs and position.
 */
#include "controls/check_field.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

using St = VOrvCheckControlStyle;
using Ty = VOrvCheckControlType;

// Every system colour distinct, so that each can be told apart in the ops.
struct SystemColors : ScopedSystemColorResolver {
    SystemColors() : ScopedSystemColorResolver([](int index) { return RGBColor(index, 100 + index, 200); }) {}
};

TCheckFieldInput Field(St style, Ty type, std::uint32_t state = 0) {
    TCheckFieldInput in;
    in.Style = style;
    in.Type = type;
    in.State = state;
    // Pos (10, 20) is the point the image and themed ops must start at, and it bounds the classic
    // runs.
    in.Pos = {10, 20};
    in.Color = RGBColor(200, 190, 180);
    return in;
}

TEST(CheckField, StateWord) {
    struct Case {
        bool enabled, checked, captured, inside, space;
        std::uint32_t state;
    };
    // A captured press counts only while the pointer is inside; dragged off, it falls back to hot.
    // A held space presses wherever the pointer is, adding hot when inside. Disabled and checked
    // pass through as their own bits.
    const Case cases[] = {
        {true, false, false, false, false, 0},
        {false, true, false, false, false, cfsDisabled | cfsChecked},
        {true, false, true, true, false, cfsPressed},            // held down over the control
        {true, false, false, true, false, cfsHot},               // resting over it
        {true, false, true, false, false, cfsHot},               // held down, dragged off
        {true, false, false, true, true, cfsPressed | cfsHot},   // space while the pointer rests on it
        {true, false, false, false, true, cfsPressed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckFieldState(Ty::rzcctCheck, c.enabled, c.checked, c.captured, c.inside, c.space), c.state);
    // The select type adds cfsRound to the word; the read-only type sets no bits for the same
    // flags.
    EXPECT_EQ(CheckFieldState(Ty::rzcctSelect, true, false, false, false, false), std::uint32_t{cfsRound});
    EXPECT_EQ(CheckFieldState(Ty::rzcctReadOnly, true, false, false, false, false), 0u);
}

TEST(CheckField, ColorsNearMeansLessThan384Apart) {
    // The channels' differences add up: 128 + 128 + 127 = 383 is still near black, 384 is not;
    // pure red differs by 255 in all.
    EXPECT_TRUE(ColorsNear(RGBColor(128, 128, 127), clBlack));
    EXPECT_FALSE(ColorsNear(RGBColor(128, 128, 128), clBlack));
    EXPECT_TRUE(ColorsNear(RGBColor(255, 0, 0), RGBColor(0, 0, 0)));
    EXPECT_FALSE(ColorsNear(clWhite, clBlack));
}

TEST(CheckField, DisabledColoursBlendTowardsTheBackground) {
    SystemColors system;
    const TColor color = RGBColor(200, 190, 180), mark = RGBColor(0, 0, 100), field = RGBColor(250, 250, 250);
    // With Enabled false, the Win style mixes the mark into button face at 40 and the field into
    // the background at 30, then lightens that field 30 towards white.
    const TCheckFieldColors win = CheckFieldColors(St::rzccsStyleWin, false, mark, field, color);
    EXPECT_EQ(win.MC, BlendColors(clBtnFace, mark, 100, 40));
    EXPECT_EQ(win.FC, BlendColors(color, field, 100, 30));
    EXPECT_EQ(win.FieldLight, BlendColors(win.FC, clWhite, 100, 30));
    const TCheckFieldColors other = CheckFieldColors(St::rzccsStyle2, false, mark, field, color);
    // Other styles blend the field at 40 instead of 30.
    EXPECT_EQ(other.FC, BlendColors(color, field, 100, 40));
    // The field's shades take half the mark in.
    EXPECT_EQ(other.FieldDark, BlendColors(BlendColors(other.FC, other.MC, 100, 50), clBlack, 100, 30));
    // A lamp keeps its colours and shades them towards the background.
    const TCheckFieldColors lamp = CheckFieldColors(St::rzccsStyleLamp, false, mark, field, color);
    // A disabled lamp's mark and field colours come back unchanged; only the light and dark shades
    // blend with the background, at 60 and 40.
    EXPECT_EQ(lamp.MC, mark);
    EXPECT_EQ(lamp.FC, field);
    EXPECT_EQ(lamp.MarkLight, BlendColors(mark, color, 100, 60));
    EXPECT_EQ(lamp.FieldDark, BlendColors(field, color, 100, 40));
}

TEST(CheckField, BitmapDrawsItsImageOnlyFromAFullList) {
    TCheckFieldInput in = Field(St::rzccsBitmap, Ty::rzcctCheck);
    // Fewer than four images draw nothing, not even a classic field.
    EXPECT_TRUE(CheckFieldOps(in).empty());  // no list
    in.ImageCount = 3;
    EXPECT_TRUE(CheckFieldOps(in).empty());
    in.ImageCount = 4;
    // The image index follows checked and disabled only, 0 to 3; pressed and hot still pick image
    // 0.
    const std::pair<std::uint32_t, int> states[] = {
        {0, 0}, {cfsChecked, 1}, {cfsDisabled, 2}, {cfsDisabled | cfsChecked, 3}, {cfsPressed | cfsHot, 0}};
    for (auto [state, image] : states) {
        in.State = state;
        const std::vector<TDrawOp> ops = CheckFieldOps(in);
        ASSERT_EQ(ops.size(), 1u);
        EXPECT_EQ(ops[0].Kind, TDrawOp::Image);
        EXPECT_EQ(ops[0].ImageIndex, image);
        EXPECT_EQ(ops[0].Points[0], (TPoint{10, 20}));
    }
}

TEST(CheckField, LampColoursByState) {
    const TColor off = RGBColor(200, 0, 0), on = RGBColor(0, 200, 0), color = RGBColor(200, 190, 180);
    const auto blend = [&](TColor c, int p) { return BlendColors(c, color, 100, p); };
    struct Case {
        std::uint32_t state;
        TColor ring, disc;
    };
    // Color1 shows when unchecked and Color2 when checked. The ring blends at 40, or 60 when
    // pressed, and the disc is full unless pressed, when it blends at 40. Disabled keeps the
    // unpressed colours.
    const Case cases[] = {
        {0, blend(off, 40), off},
        {cfsChecked, blend(on, 40), on},
        {cfsPressed, blend(off, 60), blend(off, 40)},
        {cfsPressed | cfsChecked, blend(on, 60), blend(on, 40)},
        {cfsDisabled | cfsChecked, blend(on, 40), on},  // full colours when disabled
    };
    for (const Case& c : cases) {
        TCheckFieldInput in = Field(St::rzccsStyleLamp, Ty::rzcctSelect, c.state);
        in.Color1 = off;
        in.Color2 = on;
        const std::vector<TDrawOp> ops = CheckFieldOps(in);
        ASSERT_EQ(ops.size(), 2u);
        EXPECT_EQ(ops[0].Pen, c.ring) << c.state;
        EXPECT_EQ(ops[1].Pen, c.disc) << c.state;
        EXPECT_FALSE(ops[0].Runs.empty());
        EXPECT_FALSE(ops[1].Runs.empty());
    }
    // A pass in no colour is left out.
    TCheckFieldInput in = Field(St::rzccsStyleLamp, Ty::rzcctCheck);
    // Unchecked, the lamp would use Color1, so clNone removes both the ring and the disc pass.
    in.Color1 = clNone;
    EXPECT_TRUE(CheckFieldOps(in).empty());
}

TEST(CheckField, ButtonIsRaisedUpAndSunkenDown) {
    SystemColors system;
    // Bands run from highlight to dark shadow with Color2 as the face when raised; sunken reverses
    // the order and uses button face instead of Color2.
    const TColor up[5] = {clBtnHighlight, cl3DLight, RGBColor(1, 2, 3), clBtnShadow, cl3DDkShadow};
    const TColor down[5] = {cl3DDkShadow, clBtnShadow, clBtnFace, cl3DLight, clBtnHighlight};
    const std::pair<std::uint32_t, const TColor*> cases[] = {
        {0, up}, {cfsChecked, down}, {cfsPressed, down}, {cfsChecked | cfsPressed, up}};
    for (auto [state, colours] : cases) {
        TCheckFieldInput in = Field(St::rzccsStyleButton, Ty::rzcctCheck, state);
        in.Color2 = RGBColor(1, 2, 3);
        const std::vector<TDrawOp> ops = CheckFieldOps(in);
        ASSERT_EQ(ops.size(), 5u) << state;  // and no tick
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(ops[i].Kind, TDrawOp::Polygon);
            EXPECT_EQ(ops[i].Pen, colours[i]) << state << " band " << i;
            EXPECT_EQ(ops[i].Brush, colours[i]) << state << " band " << i;
        }
    }
}

TEST(CheckField, ReadOnlyLooksLikeARadioOrACheckBoxByStyle) {
    for (St style : {St::rzccsStyle1, St::rzccsStyle3, St::rzccsStyle2, St::rzccsStyle1Small, St::rzccsStyleWin,
                     St::rzccsStyleButton})
        for (std::uint32_t state : {0u, std::uint32_t{cfsChecked}}) {
            TCheckFieldInput in = Field(style, Ty::rzcctReadOnly, state);
            in.Themes = false;
            // Every listed style but Win and Button draws the read-only field like a select, and
            // those two like a check; the opposite type must then draw differently.
            const bool likeRadio = style != St::rzccsStyleWin && style != St::rzccsStyleButton;
            TCheckFieldInput like = in;
            like.Type = likeRadio ? Ty::rzcctSelect : Ty::rzcctCheck;
            EXPECT_EQ(CheckFieldOps(in), CheckFieldOps(like)) << int(style) << " " << state;
            TCheckFieldInput other = in;
            other.Type = likeRadio ? Ty::rzcctCheck : Ty::rzcctSelect;
            // The button style is held only to matching its like type, so the difference check
            // skips it.
            if (style != St::rzccsStyleButton) {
                EXPECT_NE(CheckFieldOps(in), CheckFieldOps(other)) << int(style) << " " << state;
            }
        }
    // Style 1 and style 3 are drawn alike.
    for (Ty type : {Ty::rzcctCheck, Ty::rzcctSelect}) {
        // Style 3 must produce the very same op list as style 1 for both types.
        TCheckFieldInput a = Field(St::rzccsStyle1, type, cfsChecked), b = a;
        b.Style = St::rzccsStyle3;
        EXPECT_EQ(CheckFieldOps(a), CheckFieldOps(b));
    }
}

TEST(CheckField, DefaultColoursWithThemesAreRenderedThemed) {
    for (Ty type : {Ty::rzcctCheck, Ty::rzcctSelect, Ty::rzcctReadOnly}) {
        // Win style with themes on and default colours hands the whole field to one ThemedField op
        // carrying the state flags. Read-only is themed as a check, since only select sets Radio.
        TCheckFieldInput in = Field(St::rzccsStyleWin, type, cfsChecked | cfsHot);
        const std::vector<TDrawOp> ops = CheckFieldOps(in);
        ASSERT_EQ(ops.size(), 1u);
        EXPECT_EQ(ops[0].Kind, TDrawOp::ThemedField);
        EXPECT_EQ(ops[0].Field.Radio, type == Ty::rzcctSelect);
        EXPECT_TRUE(ops[0].Field.Checked && ops[0].Field.Hot && !ops[0].Field.Pressed && !ops[0].Field.Disabled);
        EXPECT_EQ(ops[0].Points[0], (TPoint{10, 20}));
        // Any other colour, or themes off, gives the classic look.
        TCheckFieldInput classic = in;
        classic.Themes = false;
        EXPECT_NE(CheckFieldOps(classic)[0].Kind, TDrawOp::ThemedField);
        classic = in;
        // Even one unit off in Color2 leaves the themed path.
        classic.Color2 = RGBColor(255, 255, 254);
        EXPECT_NE(CheckFieldOps(classic)[0].Kind, TDrawOp::ThemedField);
    }
}

TEST(CheckField, ClassicRadioPassesInTheirColours) {
    SystemColors system;
    TCheckFieldInput in = Field(St::rzccsStyleWin, Ty::rzcctSelect, cfsChecked);
    in.Themes = false;
    in.Color1 = RGBColor(1, 1, 1);
    // Zone order: shadow and dark shadow, the white field, then light and highlight, and Color1
    // for the dot last.
    const TColor pens[6] = {clBtnShadow, cl3DDkShadow, clWhite, cl3DLight, clBtnHighlight, RGBColor(1, 1, 1)};
    std::vector<TDrawOp> ops = CheckFieldOps(in);
    ASSERT_EQ(ops.size(), 6u);
    for (int zone = 0; zone < 6; ++zone) {
        EXPECT_EQ(ops[zone].Kind, TDrawOp::Spans);
        EXPECT_EQ(ops[zone].Pen, pens[zone]);
        // The painters' box starts a pixel above the field.
        for (const TSpan& s : ops[zone].Runs) EXPECT_TRUE(s.Y >= 19 && s.Y <= 32 && s.X0 >= 10 && s.X1 <= 24);
    }
    // Pressed: the field in button face; unchecked: no dot pass.
    in.State = cfsPressed;
    ops = CheckFieldOps(in);
    // Without the check the dot pass goes, leaving five, and the field pass at index 2 takes
    // button face while pressed.
    ASSERT_EQ(ops.size(), 5u);
    EXPECT_EQ(ops[2].Pen, clBtnFace);
}

}  // namespace
}  // namespace qv
