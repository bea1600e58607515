/*
 * Finishes a unit frame after its controls exist: long headings get word wrap, the five band
 * shapes of the analogue sheet get their fill colours and sink behind the row controls, and the
 * details-button template becomes a plain button with the style's detailed-view icon. Each control
 * is looked up by name and skipped when the frame lacks it, so frames without some of these still
 * build.
 */
#include "devices/basic/gui/unit_frame.h"

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QToolButton>

namespace qv {
namespace {

// Labels whose captions wrap over their lines rather than grow.
constexpr const char* kUnitWrapped[] = {"LabelSCADesc",     "LabelDinMention",  "LabelDoutImpulsLen",
                                        "LabelDoutNegate",  "LabelDoutMention", "LabelAinLowLevel",
                                        "LabelAinMidLevel", "LabelAinHighLevel"};

struct TUnitBand {
    const char* Shape;
    QColor Color;
};
const TUnitBand kUnitBandList[kUnitBands] = {
    {"ShapeAnaL", QColor(206, 224, 255)},  {"ShapeAnaLM", QColor(214, 238, 238)},
    {"ShapeAnaM", QColor(220, 244, 212)},  {"ShapeAnaMH", QColor(246, 238, 204)},
    {"ShapeAnaH", QColor(255, 218, 208)},
};

}  // namespace

// band indexes kUnitBandList directly, so it must lie in 0 .. kUnitBands - 1; autoFillBackground
// is needed for the palette's Window colour to be painted at all.
void FillUnitBand(QWidget* widget, int band) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, kUnitBandList[band].Color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void WrapUnitLabels(TDeviceFrame& frame) {
    for (const char* name : kUnitWrapped) {
        if (auto* label = frame.Control<QLabel>(name)) label->setWordWrap(true);
    }
}

void BuildUnitFrame(TDeviceFrame& frame) {
    WrapUnitLabels(frame);
    for (int band = 0; band < kUnitBands; ++band) {
        if (auto* shape = frame.Control<QWidget>(kUnitBandList[band].Shape)) {
            FillUnitBand(shape, band);
            // Lowered to the bottom of its siblings so the row controls placed over the band stay
            // visible.
            shape->lower();
        }
    }
    if (auto* detail = frame.Control<QToolButton>("AInTemplDetail")) {
        detail->setCheckable(false);
        detail->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    }
}

}  // namespace qv
