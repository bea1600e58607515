// The round marks of the check control drawn without anti-aliasing: the
// classic radio (a sunken ring in four quarters, the field and the dot) and
// the lamp (a ring and an inner disc). Each pixel of the bounding box falls
// into one zone; a pass for one zone hands the runs of that zone, row by row,
// to a sink, so the painters draw nothing themselves and the caller chooses
// the pen colour of each pass. The zones of one shape never overlap, so the
// passes may run in any order.
#pragma once

#include <cstdint>
#include <functional>

#include "core/circular_shape.h"

namespace qv {

// Pixels X0 .. X1 - 1 of row Y.
struct TSpan {
    std::int32_t Y = 0, X0 = 0, X1 = 0;
    friend bool operator==(const TSpan&, const TSpan&) = default;
};
using TSpanSink = std::function<void(const TSpan&)>;

// The run bookkeeping both marks share: a pass for PaintZone reports each
// run of that zone and leaves a row once the zone has ended on the row's
// right half or the shape has been left.
class VOrvRoundMarkPainter : public VOrvPaintCircularShapeInfo {
public:
    TSpanSink Sink;
    std::int32_t CurrentZone = -1;  // zone of the previous pixel of the row; -1 outside
    std::int32_t PaintZone = 0;     // the zone this pass reports

    void BeginRow() override;
    void EndRow() override;
    void PaintPixel() override;

    // Zone of the current pixel (X, Y, DX2, DY2, Dist2); -1 outside.
    virtual std::int32_t Classify() const = 0;

    // One pass: every run of Zone to Sink.
    void PaintZoneTo(std::int32_t Zone, TSpanSink To);

private:
    std::int32_t runStart_ = 0;
};

// Zones: -1 outside, 0 outer ring upper-left, 4 outer ring lower-right (the
// diagonal included), 1 and 3 the second ring likewise, 5 the dot (when
// ShowDot), 2 the field.
class VOrvPaintCircularShapeInfo_Radio : public VOrvRoundMarkPainter {
public:
    bool ShowDot = false;
    std::int32_t Ring1Limit = 0;  // inner boundary of the outer ring
    std::int32_t Ring2Limit = 0;  // inner boundary of the second ring
    std::int32_t DotLimit = 0;    // boundary of the dot

    void Prepare() override;
    std::int32_t Classify() const override;
};

// Zones: -1 outside, 0 the ring, 1 the inner disc.
class VOrvPaintCircularShapeInfo_Lamp : public VOrvRoundMarkPainter {
public:
    std::int32_t InnerLimit = 0;  // boundary of the inner disc

    void Prepare() override;
    std::int32_t Classify() const override;
};

}  // namespace qv
