#include "controls/round_mark_painter.h"

#include <algorithm>
#include <utility>

namespace qv {

void VOrvRoundMarkPainter::BeginRow() { CurrentZone = -1; }

void VOrvRoundMarkPainter::EndRow() {
    // The drawn zone reaches the end of the row: X is one past its last pixel.
    if (!StopRow && CurrentZone == PaintZone && Sink) Sink({Y, runStart_, X});
}

void VOrvRoundMarkPainter::PaintPixel() {
    const std::int32_t zone = Classify();
    if (zone == CurrentZone) return;
    if (CurrentZone == PaintZone) {
        if (Sink) Sink({Y, runStart_, X});
        // On the right half nothing of the zone follows in this row.
        if (DX2 > 0) StopRow = true;
    }
    if (zone == PaintZone) runStart_ = X;
    CurrentZone = zone;
    if (zone == -1) StopRow = true;
}

void VOrvRoundMarkPainter::PaintZoneTo(std::int32_t Zone, TSpanSink To) {
    // Rows start outside the shape: a pass for "outside" would report the
    // gaps between shapes, which no caller draws.
    if (Zone < 0) return;
    PaintZone = Zone;
    Sink = std::move(To);
    Paint();
    Sink = nullptr;
}

void VOrvPaintCircularShapeInfo_Radio::Prepare() {
    const std::int32_t s = Size;
    SizeLimit = Square(s) - 23;
    Ring1Limit = Square(std::min(6 * s / 7, s - 2)) - 15;
    Ring2Limit = Square(std::min(5 * s / 7, s - 4)) - 7;
    DotLimit = std::max(Square(3 * s / 7) - 7, 4);
}

std::int32_t VOrvPaintCircularShapeInfo_Radio::Classify() const {
    if (Dist2 > SizeLimit) return -1;
    const bool upperLeft = DY2 < -DX2;
    if (Dist2 > Ring1Limit) return upperLeft ? 0 : 4;
    if (Dist2 > Ring2Limit) return upperLeft ? 1 : 3;
    if (ShowDot && Dist2 < DotLimit) return 5;
    return 2;
}

void VOrvPaintCircularShapeInfo_Lamp::Prepare() {
    const std::int32_t s = Size;
    SizeLimit = Square(s) - 23;
    InnerLimit = Square(std::min(6 * s / 7, s - 2)) - 15;
}

std::int32_t VOrvPaintCircularShapeInfo_Lamp::Classify() const {
    if (Dist2 > SizeLimit) return -1;
    return Dist2 <= InnerLimit ? 1 : 0;
}

}  // namespace qv
