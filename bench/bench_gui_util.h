// The look the painting benchmarks share on the offscreen platform.
#pragma once

#include <QApplication>
#include <QFont>

#include "core/gui/control_helpers.h"

namespace qv::bench {

// DejaVu Sans 13 px and the palette's system colours.
inline void SetUpPaintLook() {
    QFont font("DejaVu Sans");
    font.setPixelSize(13);
    QApplication::setFont(font);
    InstallSystemColorResolver();
}

}  // namespace qv::bench
