#include "controls/gui/frame_check.h"

#include "controls/check_control_layout.h"
#include "controls/gui/check_control.h"

namespace qv {

QWidget* NewFrameRZCheck(QWidget* parent, const QString& caption) {
    auto* check = new TRZCheckControl(parent);
    check->SetAutoSize(false);
    // Loaded drops the creation caption of a control given no lines: the
    // frame's caption comes after it.
    check->Loaded();
    check->SetQtText(caption);
    return check;
}

bool IsRZCheck(const QWidget* control) { return qobject_cast<const TRZCheckControl*>(control) != nullptr; }

int RZCheckCaptionWidth(const QWidget* control) {
    const auto* check = qobject_cast<const TRZCheckControl*>(control);
    if (!check || check->QtText().isEmpty()) return 0;
    TCheckLayoutInput in = check->LayoutInput();
    // One line: the caption as wide as its text.
    in.Lines = {TExtent{check->fontMetrics().horizontalAdvance(check->QtText()), check->fontMetrics().height()}};
    in.AutoSize = true;
    return AutoSizeExtent(in).Width;
}

}  // namespace qv
