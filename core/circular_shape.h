// Scan-line painter of round shapes: walks every pixel of a bounding box row
// by row with the doubled offsets from the box centre and the squared
// distance, and lets a descendant classify and draw each pixel. The radio
// mark and the lamp of the check control derive from it.
#pragma once

#include <cstdint>

namespace qv {

class VOrvPaintCircularShapeInfo {
public:
    virtual ~VOrvPaintCircularShapeInfo() = default;

    // Bounding box in pixels, inclusive, and the diameter in the units of
    // DX2 and DY2; set by the caller.
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    std::int32_t Size = 0;
    // Set by Paint.
    std::int32_t SizeLimit = 0;  // Square(Size)
    std::int32_t X = 0, Y = 0;   // current pixel
    std::int32_t DX2 = 0, DY2 = 0;  // 2X - Left - Right, 2Y - Top - Bottom
    std::int32_t Dist2 = 0;         // DX2² + DY2² + 1
    bool StopRow = false;           // set by PaintPixel to end the current row

    // Value × Value; throws EQvError when that overflows 32 bits.
    virtual std::int32_t Square(std::int32_t Value);
    virtual void Prepare() {}
    virtual void BeginRow() {}
    // After a row that ran to its end, X is one past its last pixel.
    virtual void EndRow() {}
    virtual void PaintPixel() = 0;

    void Paint();
};

}  // namespace qv
