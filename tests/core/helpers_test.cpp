/*
 * Tests the general helpers: taking a first character off a string, growing a buffer, and a byte
 * stream written and read through a position. It also covers color darkness, blending and
 * system-color resolution, word wrapping through a width measure, the pixel walk of the
 * circular-shape painter, and picking an adapter address from a sysfs-like directory. Most tests
 * run a table of cases through one call and print the case on failure. The shape and adapter tests
 * supply a hook subclass or a fake directory tree, so they can see what the code calls and reads.
 */
#include "core/helpers.h"

#include <gtest/gtest.h>

#include <tuple>

#include "core/circular_shape.h"
#include "core/color.h"
#include "core/error.h"
#include "tests/test_util.h"

namespace qv {
namespace {

// The flag only decides whether the character is removed. An empty string gives '!' and stays
// empty.
TEST(Helpers, CutFirstChar) {
    std::string text = "abc";
    EXPECT_EQ(CutFirstChar(text, false), 'a');
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(CutFirstChar(text, true), 'a');
    EXPECT_EQ(text, "bc");
    std::string empty;
    EXPECT_EQ(CutFirstChar(empty, true), '!');
    EXPECT_EQ(empty, "");
}

// A request at or below the length leaves the size alone. A larger one gives at least the needed
// size, with spare room for a small step (101 becomes 119; 1 from empty becomes 9). The old bytes
// stay in front.
TEST(Helpers, EnsureCapacityGrowsByAtLeastATenth) {
    const struct {
        std::size_t length, needed, expected;
    } cases[] = {{100, 101, 119}, {100, 200, 200}, {100, 100, 100}, {100, 50, 100}, {0, 1, 9}};
    for (const auto& c : cases) {
        std::string buffer(c.length, 'x');
        EnsureCapacity(buffer, c.needed);
        EXPECT_EQ(buffer.size(), c.expected) << c.length << " to " << c.needed;
        EXPECT_EQ(buffer.substr(0, c.length), std::string(c.length, 'x'));
    }
}

TEST(Helpers, StreamedBytesRoundTripAndStopAtTheEnd) {
    std::string buffer;
    std::size_t pos = 0;
    // The writer may grow the buffer ahead of pos, so its size can exceed what was written;
    // resize(pos) trims it to the stream's end.
    for (int i = 0; i < 300; ++i) WriteStreamedByte(pos, buffer, static_cast<std::uint8_t>(i));
    EXPECT_GE(buffer.size(), 300u);
    buffer.resize(pos);
    std::size_t read = 0;
    for (int i = 0; i < 300; ++i) ASSERT_EQ(ReadStreamedByte(read, buffer), static_cast<std::uint8_t>(i));
    EXPECT_EQ(read, 300u);
    // Reading at the end throws and leaves the read position where it was.
    try {
        ReadStreamedByte(read, buffer);
        ADD_FAILURE() << "read past the end";
    } catch (const EQvError& e) {
        EXPECT_STREQ(e.what(), "ReadStreamedByte: reading after end of stream");
    }
    EXPECT_EQ(read, 300u);
}

TEST(Colors, DarknessAndBlending) {
    EXPECT_TRUE(IsDarkColor(RGBColor(0, 0, 0)));
    EXPECT_TRUE(IsDarkColor(RGBColor(255, 0, 0)));
    EXPECT_TRUE(IsDarkColor(RGBColor(0, 0, 255)));
    EXPECT_FALSE(IsDarkColor(RGBColor(255, 255, 255)));
    EXPECT_FALSE(IsDarkColor(RGBColor(255, 255, 0)));
    EXPECT_FALSE(IsDarkColor(RGBColor(0, 255, 0)));
    EXPECT_TRUE(IsDarkColor(RGBColor(0, 215, 0)));   // 594 × 215 = 127,710
    EXPECT_FALSE(IsDarkColor(RGBColor(0, 216, 0)));  // 128,304

    // A blend goes step / steps of the way from a to b, with the difference truncated toward zero.
    // Going up, 255 / 4 = 63.75 gives 63; going down, 255 less 63 gives 192. Zero steps keep a,
    // clNone in either color gives clNone, and a step far beyond steps stops at b.
    const struct {
        TColor a, b;
        int steps, step;
        TColor expected;
    } cases[] = {
        {RGBColor(0, 0, 0), RGBColor(255, 255, 255), 4, 1, RGBColor(63, 63, 63)},
        {RGBColor(255, 255, 255), RGBColor(0, 0, 0), 4, 1, RGBColor(192, 192, 192)},  // toward zero
        {RGBColor(10, 20, 30), RGBColor(30, 20, 10), 2, 1, RGBColor(20, 20, 20)},
        {RGBColor(10, 20, 30), RGBColor(30, 20, 10), 100, 100, RGBColor(30, 20, 10)},
        {RGBColor(1, 2, 3), RGBColor(200, 200, 200), 0, 5, RGBColor(1, 2, 3)},
        {clNone, RGBColor(0, 0, 0), 4, 1, clNone},
        {RGBColor(0, 0, 0), clNone, 4, 1, clNone},
        {RGBColor(0, 0, 0), RGBColor(255, 255, 255), 1, 2000000000, RGBColor(255, 255, 255)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlendColors(c.a, c.b, c.steps, c.step), c.expected)
            << std::hex << c.a << " " << c.b << " " << c.steps << " " << c.step;
}

TEST(Colors, SystemColorsResolveThroughTheWindowLayer) {
    const TColor buttonFace = static_cast<TColor>(0xFF00000F);
    EXPECT_TRUE(IsDarkColor(buttonFace));  // black until a palette is installed
    {
        // Inside this scope the resolver supplies the value of a system color; after it, the same
        // color resolves to black again.
        ScopedSystemColorResolver palette([](int index) { return index == 15 ? RGBColor(240, 240, 240) : 0; });
        EXPECT_EQ(ColorToRGB(buttonFace), RGBColor(240, 240, 240));
        EXPECT_FALSE(IsDarkColor(buttonFace));
        // The resolved 240 is blended halfway to black, giving 120.
        EXPECT_EQ(BlendColors(buttonFace, RGBColor(0, 0, 0), 2, 1), RGBColor(120, 120, 120));
    }
    EXPECT_EQ(ColorToRGB(buttonFace), RGBColor(0, 0, 0));
}

// One pixel a character.
struct CharWidths : ITextMeasure {
    // With one pixel a character, a line's width in the cases equals its character count.
    int TextWidth(std::string_view text) const override { return static_cast<int>(text.size()); }
};

// Blank text gives no lines. CR LF and runs of blanks become one space, and leading and trailing
// blanks drop. A word longer than the width is cut into pieces of that width, one character each
// at width 0, and a tab stays inside its word.
TEST(Helpers, WrapTextToWidth) {
    using Lines = std::vector<std::string>;
    const struct {
        const char* text;
        int width;
        Lines expected;
    } cases[] = {
        {"", 10, {}},
        {"  \r\n ", 10, {}},
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 13, {"one two three"}},
        {"a\r\nb", 10, {"a b"}},
        {"  lead  trail  ", 20, {"lead trail"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"ab abcdefghij xy", 4, {"ab", "abcd", "efgh", "ij", "xy"}},
        {"abcdefgh", 4, {"abcd", "efgh"}},
        {"abc", 0, {"a", "b", "c"}},
        {"tab\tin word", 6, {"tab\tin", "word"}},
    };
    for (const auto& c : cases) EXPECT_EQ(WrapTextToWidth(c.text, CharWidths{}, c.width), c.expected) << c.text;
}

// Prepare saves SizeLimit. PaintPixel records each pixel and asks to stop the row once X reaches
// stopAt. EndRow records the X a row ended at.
struct Recorder : VOrvPaintCircularShapeInfo {
    int stopAt = 1 << 30;
    std::vector<std::tuple<int, int, int, int, int>> pixels;  // X, Y, DX2, DY2, Dist2
    std::vector<int> rowEnds;
    int prepared = 0;
    void Prepare() override { prepared = SizeLimit; }
    void PaintPixel() override {
        pixels.emplace_back(X, Y, DX2, DY2, Dist2);
        StopRow = X >= stopAt;
    }
    void EndRow() override { rowEnds.push_back(X); }
};

TEST(CircularShape, WalksEveryPixelWithItsOffsets) {
    Recorder r;
    r.Left = 10;
    r.Top = 20;
    r.Right = 12;
    r.Bottom = 21;
    r.Size = 5;
    r.Paint();
    EXPECT_EQ(r.prepared, 25);
    using P = std::tuple<int, int, int, int, int>;
    // Offsets are doubled from the center so an even count stays whole: DX2 = 2 × X − (Left +
    // Right), so X 10 gives 20 − 22 = −2, and Y 20 gives DY2 = 40 − 41 = −1. Each row ends with X
    // at 13, one past Right.
    EXPECT_EQ(r.pixels, (std::vector<P>{P{10, 20, -2, -1, 6}, P{11, 20, 0, -1, 2}, P{12, 20, 2, -1, 6},
                                        P{10, 21, -2, 1, 6}, P{11, 21, 0, 1, 2}, P{12, 21, 2, 1, 6}}));
    EXPECT_EQ(r.rowEnds, (std::vector<int>{13, 13}));

    Recorder stopping;
    stopping.Right = 5;
    stopping.Bottom = 1;
    stopping.stopAt = 2;
    stopping.Paint();
    // StopRow set at X 2 cuts each of the two rows to three pixels, ending at X 2.
    EXPECT_EQ(stopping.pixels.size(), 6u);
    EXPECT_EQ(stopping.rowEnds, (std::vector<int>{2, 2}));

    Recorder huge;
    huge.Size = 50000;
    EXPECT_THROW(huge.Paint(), EQvError);
}

// A fake /sys/class/net.
struct FakeNet {
    test::TempDir dir;
    // Writes the three files the lookup reads for one interface, each value on its own line.
    void Add(const std::string& name, int index, int type, const std::string& address) {
        const auto d = dir / name;
        std::filesystem::create_directories(d);
        test::WriteFile(d / "ifindex", std::to_string(index) + "\n");
        test::WriteFile(d / "type", std::to_string(type) + "\n");
        test::WriteFile(d / "address", address + "\n");
    }
};

TEST(AdapterAddress, PicksTheEthernetAdapterByTheRules) {
    struct If {
        const char* name;
        int index, type;
        const char* address;
    };
    // Only type 1 interfaces count, and all-zero, DEST and malformed addresses are skipped.
    // Interfaces are taken in ifindex order, not name order, and a later one replaces an earlier
    // one. A 000272 or 00FF address never replaces one already found, though it may stand alone.
    // The result is upper-case hex without separators.
    const struct {
        const char* what;
        std::vector<If> ifs;
        const char* expected;
    } cases[] = {
        {"none", {}, ""},
        {"loopback only", {{"lo", 1, 772, "00:00:00:00:00:00"}}, ""},
        {"one", {{"lo", 1, 772, "00:00:00:00:00:00"}, {"eth0", 2, 1, "00:1a:2b:3c:4d:5e"}}, "001A2B3C4D5E"},
        {"zero address skipped", {{"a", 1, 1, "00:00:00:00:00:00"}, {"b", 2, 1, "02:00:00:00:00:01"}}, "020000000001"},
        {"DEST skipped", {{"a", 1, 1, "44:45:53:54:00:00"}}, ""},
        {"later replaces", {{"b", 2, 1, "11:11:11:11:11:11"}, {"a", 3, 1, "22:22:22:22:22:22"}}, "222222222222"},
        {"in index order", {{"a", 3, 1, "22:22:22:22:22:22"}, {"b", 2, 1, "11:11:11:11:11:11"}}, "222222222222"},
        {"000272 does not replace", {{"a", 1, 1, "11:11:11:11:11:11"}, {"b", 2, 1, "00:02:72:00:00:01"}}, "111111111111"},
        {"00FF does not replace", {{"a", 1, 1, "11:11:11:11:11:11"}, {"b", 2, 1, "00:ff:00:00:00:01"}}, "111111111111"},
        {"000272 may come first", {{"a", 1, 1, "00:02:72:00:00:01"}}, "000272000001"},
        {"other types skipped", {{"a", 1, 32, "11:11:11:11:11:11"}, {"w", 2, 512, "22:22:22:22:22:22"}}, ""},
        {"garbage skipped", {{"a", 1, 1, "zz:11:11:11:11:11"}, {"b", 2, 1, "11:11"}, {"c", 3, 1, ""}}, ""},
    };
    for (const auto& c : cases) {
        FakeNet net;
        for (const If& i : c.ifs) net.Add(i.name, i.index, i.type, i.address);
        EXPECT_EQ(GetAdapterAddress(net.dir.path()), c.expected) << c.what;
    }
    // A missing directory gives an empty address, not an error.
    EXPECT_EQ(GetAdapterAddress("/nonexistent/class/net"), "");
    // The machine's own: nothing, or twelve hexadecimal digits.
    const std::string own = GetAdapterAddress();
    EXPECT_TRUE(own.empty() || own.find_first_not_of("0123456789ABCDEF") == std::string::npos) << own;
    EXPECT_TRUE(own.empty() || own.size() == 12u) << own;
}

}  // namespace
}  // namespace qv
