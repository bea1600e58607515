// Replays the drawing operations of the Qt-free painters on a canvas.
#pragma once

#include <vector>

#include "controls/check_field.h"
#include "controls/gui/canvas.h"

namespace qv {

class TImageList;

// Images come from Images; without a list an image draws nothing.
void DrawOps(TCanvas& Canvas, const std::vector<TDrawOp>& Ops, const TImageList* Images);

// The same shapes drawn into an image of their bounds first and laid over
// the painter in one call: a painter clipped to a window region pays for the
// clip on every call, and a field is many small ones, which the image takes
// as plain pixel writes.
void DrawOpsBuffered(QPainter& Painter, const std::vector<TDrawOp>& Ops, const TImageList* Images);

// The themed field laid over what is painted at (X, Y): each pixel's mix
// with the transparency of the background's share.
void DrawThemedField(QPainter& Painter, const TThemedFieldInput& In, int X, int Y);

}  // namespace qv
