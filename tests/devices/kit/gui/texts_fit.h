// Captions that do not fit their control: every label, check box (the
// owner-drawn ones too), radio button, button and group title shown below a
// widget whose text needs more room, with the control's own font, than the
// control has.
#pragma once

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/gui/frame_check.h"

namespace qv::test {

// The width a caption needs; 0 for a control without one.
inline int CaptionWidth(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
        return label->text().isEmpty() || label->wordWrap() ? 0 : label->sizeHint().width();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().isEmpty() ? 0 : button->sizeHint().width();
    if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title().isEmpty() ? 0 : group->minimumSizeHint().width();
    return RZCheckCaptionWidth(w);
}

// "name: caption (needs N, has M)" for each cut caption shown below `root`;
// a captioned control that runs past its parent is cut as well.
inline std::vector<std::string> CutCaptions(QWidget* root) {
    std::vector<std::string> cut;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root)) continue;
        const int needed = CaptionWidth(w);
        if (needed == 0) continue;
        const int room = std::min(w->width(), w->parentWidget()->width() - w->x());
        if (needed <= room) continue;
        QString caption;
        if (auto* label = qobject_cast<QLabel*>(w)) caption = label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) caption = button->text();
        if (auto* group = qobject_cast<QGroupBox*>(w)) caption = group->title();
        if (IsRZCheck(w)) caption = w->property("text").toString();
        cut.push_back(w->objectName().toStdString() + ": " + caption.toStdString() + " (needs " +
                      std::to_string(needed) + ", has " + std::to_string(room) + ")");
    }
    return cut;
}

}  // namespace qv::test
