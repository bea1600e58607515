/*
 * Frees a module's run-time label unless its parent already freed it, and gives a new label a
 * template label's alignment, sizing, shifted bounds and text layout.
 */
#include "app/gui/module_helpers.h"

#include <QLabel>

namespace qv {

TOwnedLabel::TOwnedLabel(QLabel* label) : label_(label) {}

TOwnedLabel::~TOwnedLabel() { delete label_.data(); }

void CopyLabelLook(QLabel& label, const QLabel& templ, int dTop, int dLeft) {
    label.setAlignment(templ.alignment());
    label.setSizePolicy(templ.sizePolicy());
    label.setGeometry(templ.geometry().translated(dLeft, dTop));
    label.setWordWrap(templ.wordWrap());
    label.setAutoFillBackground(templ.autoFillBackground());
}

}  // namespace qv
