#include "app/gui/module_helpers.h"

#include <QComboBox>
#include <QLabel>
#include <QStringList>

#include "core/smsc_list.h"
#include "core/gui/qt_text.h"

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

void LoadSmscList(QComboBox& combo, const std::filesystem::path& dataFolder) {
    const auto lines = ReadSmscList(SmscListFiles(dataFolder));
    if (!lines) return;
    QStringList items;
    for (const std::string& line : *lines) items << ToQString(line);
    combo.clear();
    combo.addItems(items);
}

}  // namespace qv
