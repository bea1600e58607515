/*
 * Runs the scan that descendants hook into: Paint sets SizeLimit, calls Prepare once, then for
 * each row resets StopRow, calls BeginRow, calls PaintPixel per pixel until one sets StopRow, and
 * calls EndRow.
 */
#include "core/circular_shape.h"

#include <limits>

#include "core/error.h"

namespace qv {

std::int32_t VOrvPaintCircularShapeInfo::Square(std::int32_t Value) {
    const std::int64_t v = std::int64_t{Value} * Value;
    if (v > std::numeric_limits<std::int32_t>::max()) throw EQvError("Integer overflow");
    return static_cast<std::int32_t>(v);
}

void VOrvPaintCircularShapeInfo::Paint() {
    SizeLimit = Square(Size);
    Prepare();
    for (Y = Top; Y <= Bottom; ++Y) {
        // Doubled offsets stay whole numbers for either box parity: Top 0 and Bottom 3 give DY2 of
        // -3, -1, 1 and 3.
        DY2 = 2 * Y - Top - Bottom;
        DX2 = Left - Right;
        StopRow = false;
        BeginRow();
        for (X = Left; X <= Right; ++X) {
            Dist2 = DX2 * DX2 + DY2 * DY2 + 1;
            PaintPixel();
            if (StopRow) break;
            DX2 += 2;
        }
        EndRow();
    }
}

}  // namespace qv
