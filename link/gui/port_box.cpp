#include "link/gui/port_box.h"

#include "core/gui/qt_text.h"

#include <QLineEdit>

namespace qv {

TPortBox::TPortBox(TVRQComm32& Port, IMessageBox* Messages, QWidget* Parent)
    : QComboBox(Parent), port_(Port), messages_(Messages) {
    // Only what the user does: the box's own refills and selections are no choice.
    connect(this, &QComboBox::textActivated, this, [this](const QString& text) { Choose(text); });
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::editTextChanged, this, [this] { HookEdit(); });
}

void TPortBox::HookEdit() {
    // A typed name is taken once the edit is done (Enter, or leaving the box).
    QLineEdit* edit = lineEdit();
    if (!edit || edit == hookedEdit_) return;
    hookedEdit_ = edit;
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
        if (edit->isModified()) Choose(edit->text());
    });
}

void TPortBox::showPopup() {
    port_.UpdatePortCombo(this);
    QComboBox::showPopup();
}

bool TPortBox::FillPorts(std::string& Patterns) {
    const std::string before = port_.CommPort();
    const bool result = port_.FillPortCombo(this, Patterns);
    // A port it picked opens at once when the port reconnects by itself.
    ReportFailedOpen(port_.CommPort() != before && port_.AutoReconnect());
    return result;
}

bool TPortBox::SelectPort() { return port_.SelectPortInCombo(this); }

void TPortBox::Choose(const QString& text) {
    // Typing a listed name and pressing Enter also activates the item: one choice.
    if (lineEdit()) lineEdit()->setModified(false);
    const std::string name = FromQString(text);
    // The port opens on a new name when it is open or reconnects by itself.
    const bool opens = !(name == port_.CommPort() && port_.IsOpen()) && (port_.IsOpen() || port_.AutoReconnect());
    port_.SetCommPort(name);
    ReportFailedOpen(opens);
    if (auto handler = OnPortChosen) handler(this);
}

void TPortBox::ReportFailedOpen(bool opened) {
    if (opened && !port_.IsOpen() && messages_ && !port_.LastError().empty())
        messages_->MessageBox(port_.LastError(), MB_OK | MB_ICONERROR);
}

// ------------------------------------------------------------------ IPortBox

std::vector<std::string> TPortBox::Items() const {
    std::vector<std::string> items;
    for (int i = 0; i < count(); ++i) items.push_back(FromQString(itemText(i)));
    return items;
}

void TPortBox::SetItems(const std::vector<std::string>& items) {
    const QSignalBlocker quiet(this);
    clear();
    for (const auto& item : items) addItem(ToQString(item));
}

std::string TPortBox::Text() const { return FromQString(currentText()); }

void TPortBox::SetText(const std::string& text) {
    const QSignalBlocker quiet(this);
    setEditText(ToQString(text));
    if (lineEdit()) lineEdit()->setModified(false);
}

void TPortBox::SetItemIndex(int index) {
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

bool TPortBox::Focused() const { return hasFocus(); }

bool TPortBox::Editable() const { return isEditable(); }

}  // namespace qv
