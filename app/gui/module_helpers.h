// The window half of the device module services: labels a builder makes at
// run time (owned by its module) with the look of a template label.
#pragma once

#include <QPointer>

#include "app/plugged_memory_map.h"

class QLabel;

namespace qv {

// A label made at run time, handed to the module (AddLabel), which frees it
// when unplugged; a label its parent freed first is not freed again.
class TOwnedLabel final : public IOwnedControl {
public:
    explicit TOwnedLabel(QLabel* label);
    ~TOwnedLabel() override;
    QLabel* Label() const { return label_; }

private:
    QPointer<QLabel> label_;
};

// Gives `label` the template's alignment, sizing, bounds moved down by `dTop`
// and right by `dLeft` (size unchanged), text layout and transparency.
void CopyLabelLook(QLabel& label, const QLabel& templ, int dTop, int dLeft);

}  // namespace qv
