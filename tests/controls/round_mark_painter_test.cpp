/*
 * Checks that each zone pass of the round radio and lamp painters reports row spans that exactly
 * cover its zone. Pass gathers a pass's spans into pixels, failing on empty or overlapping runs.
 * Classify rebuilds the expected zone of every pixel from doubled offsets to the box centre and
 * the same squared limits. The limit fields are read after a pass has run, and zones outside the
 * painter's range draw nothing.
 */
#include "controls/round_mark_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

namespace qv {
namespace {

using Pixel = std::pair<int, int>;  // X, Y

// The box the check field gives its round marks: one pixel above the field,
// one wider and one taller, inclusive.
template <class Painter>
Painter InBox(int size, int x = 3, int y = 4) {
    Painter p;
    p.Left = x;
    // For x 3, y 4 and size 13, the inclusive box is 3 .. 16 on both axes, which is 14 pixels
    // across.
    p.Top = y - 1;
    p.Right = x + size;
    p.Bottom = y - 1 + size;
    p.Size = size;
    return p;
}

// The pixels one pass reports; fails when runs overlap or are empty.
std::set<Pixel> Pass(VOrvRoundMarkPainter& p, int zone) {
    std::set<Pixel> pixels;
    p.PaintZoneTo(zone, [&](const TSpan& s) {
        // An empty run or a pixel reported twice within one pass fails here.
        EXPECT_LT(s.X0, s.X1) << "zone " << zone << " row " << s.Y;
        for (int x = s.X0; x < s.X1; ++x) EXPECT_TRUE(pixels.insert({x, s.Y}).second) << x << "," << s.Y;
    });
    return pixels;
}

// Every pixel of the box by the zone tables, from its own doubled offsets.
std::map<Pixel, int> Classify(const VOrvPaintCircularShapeInfo& box, bool lamp, bool showDot) {
    const int s = box.Size;
    const auto sq = [](int v) { return v * v; };
    // For size 13: outside is 169 - 23 = 146; ring1 is min(78/7 = 11, 11)² - 15 = 106; ring2 is
    // min(65/7 = 9, 9)² - 7 = 74; and dot is max((39/7 = 5)² - 7, 4) = 18.
    const int outside = s * s - 23;
    const int ring1 = sq(std::min(6 * s / 7, s - 2)) - 15;
    const int ring2 = sq(std::min(5 * s / 7, s - 4)) - 7;
    const int dot = std::max(sq(3 * s / 7) - 7, 4);
    std::map<Pixel, int> zones;
    for (int y = box.Top; y <= box.Bottom; ++y)
        for (int x = box.Left; x <= box.Right; ++x) {
            // Doubling avoids half pixels: the centre of 3 .. 16 is 9.5, so dx2 = 2x - 19 is
            // always odd. upperLeft splits the two rings along the anti-diagonal.
            const int dx2 = 2 * x - box.Left - box.Right, dy2 = 2 * y - box.Top - box.Bottom;
            const int d = dx2 * dx2 + dy2 * dy2 + 1;
            const bool upperLeft = dy2 < -dx2;
            int z;
            if (d > outside) z = -1;
            else if (lamp) z = d <= ring1 ? 1 : 0;
            else if (d > ring1) z = upperLeft ? 0 : 4;
            else if (d > ring2) z = upperLeft ? 1 : 3;
            else if (showDot && d < dot) z = 5;
            else z = 2;
            zones[{x, y}] = z;
        }
    return zones;
}

template <class Painter>
void ExpectPassesMatchTheZoneTable(bool lamp, int zoneCount) {
    for (int size = 1; size <= 64; ++size)
        for (bool showDot : {false, true}) {
            // Lamps have no dot, and only the radio painter has ShowDot.
            if (lamp && showDot) continue;
            auto painter = InBox<Painter>(size);
            if constexpr (std::is_same_v<Painter, VOrvPaintCircularShapeInfo_Radio>) painter.ShowDot = showDot;
            const std::map<Pixel, int> expected = Classify(painter, lamp, showDot);
            std::map<Pixel, int> drawn;
            for (int zone = 0; zone < zoneCount; ++zone)
                for (const Pixel& p : Pass(painter, zone))
                    EXPECT_TRUE(drawn.emplace(p, zone).second)
                        << "size " << size << ": zones overlap at " << p.first << "," << p.second;
            // Every pixel inside is drawn by its own zone, and nothing outside is drawn. Together
            // with the overlap check, the passes partition the disc.
            for (const auto& [p, zone] : expected) {
                if (zone < 0) continue;
                EXPECT_EQ(drawn.count(p) ? drawn[p] : -1, zone)
                    << "size " << size << " dot " << showDot << " at " << p.first << "," << p.second;
            }
            for (const auto& [p, zone] : drawn) EXPECT_NE(expected.at(p), -1) << "size " << size;
        }
}

TEST(RoundMarkPainter, EachRadioPassDrawsExactlyItsZone) {
    ExpectPassesMatchTheZoneTable<VOrvPaintCircularShapeInfo_Radio>(false, 6);
}

TEST(RoundMarkPainter, EachLampPassDrawsExactlyItsZone) {
    ExpectPassesMatchTheZoneTable<VOrvPaintCircularShapeInfo_Lamp>(true, 2);
}

TEST(RoundMarkPainter, LimitsOfTheDefaultSize) {
    auto radio = InBox<VOrvPaintCircularShapeInfo_Radio>(13);
    radio.ShowDot = true;
    Pass(radio, 5);
    EXPECT_EQ(radio.SizeLimit, 146);
    EXPECT_EQ(radio.Ring1Limit, 106);
    EXPECT_EQ(radio.Ring2Limit, 74);
    EXPECT_EQ(radio.DotLimit, 18);

    auto lamp = InBox<VOrvPaintCircularShapeInfo_Lamp>(13);
    Pass(lamp, 0);
    EXPECT_EQ(lamp.SizeLimit, 146);
    EXPECT_EQ(lamp.InnerLimit, 106);

    // The doubled offsets are the odd numbers -13 .. 13; the corners lie at
    // 13² + 13² + 1 = 339 and are outside.
    std::set<Pixel> all;
    for (int zone = 0; zone < 6; ++zone)
        for (const Pixel& p : Pass(radio, zone)) all.insert(p);
    for (const Pixel& corner : {Pixel{3, 3}, Pixel{16, 3}, Pixel{3, 16}, Pixel{16, 16}}) EXPECT_EQ(all.count(corner), 0u);
    // The centre pixel 9,9 has doubled offsets -1,-1, so d = 3, which lies within the dot.
    EXPECT_EQ(all.count({9, 9}), 1u);

    // DotLimit never falls below 4.
    auto six = InBox<VOrvPaintCircularShapeInfo_Radio>(6);
    // For size 6, 3*6/7 = 2 and 4 - 7 = -3, so the floor of 4 applies.
    Pass(six, 5);
    EXPECT_EQ(six.DotLimit, 4);
}

TEST(RoundMarkPainter, SmallSizesAndMissingZonesDrawNothing) {
    // Below size 5 the outside limit s² - 23 is negative (size 4 gives -7), while every d is at
    // least 3, so no pixel qualifies.
    for (int size = 0; size < 5; ++size) {
        auto radio = InBox<VOrvPaintCircularShapeInfo_Radio>(size);
        radio.ShowDot = true;
        auto lamp = InBox<VOrvPaintCircularShapeInfo_Lamp>(size);
        for (int zone = 0; zone < 6; ++zone) {
            EXPECT_TRUE(Pass(radio, zone).empty()) << size;
            EXPECT_TRUE(Pass(lamp, zone).empty()) << size;
        }
    }
    auto radio = InBox<VOrvPaintCircularShapeInfo_Radio>(13);
    // ShowDot is left unset here, and the test expects pass 5 to be empty. Zones 7 and -1 lie
    // outside the painter's range.
    EXPECT_TRUE(Pass(radio, 5).empty());  // no dot
    EXPECT_TRUE(Pass(radio, 7).empty());
    EXPECT_TRUE(Pass(radio, -1).empty());
}

}  // namespace
}  // namespace qv
