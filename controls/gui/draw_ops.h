// Replays the drawing operations of the Qt-free painters on a canvas.
#pragma once

#include <vector>

#include "controls/check_field.h"
#include "controls/gui/canvas.h"

namespace qv {

class TImageList;

// Images come from Images; without a list an image draws nothing.
void DrawOps(TCanvas& Canvas, const std::vector<TDrawOp>& Ops, const TImageList* Images);

// The themed field laid over what is painted at (X, Y): each pixel's mix
// with the transparency of the background's share.
void DrawThemedField(QPainter& Painter, const TThemedFieldSpec& Spec, int X, int Y);

}  // namespace qv
