#include "link/gui/port_box.h"

#include "core/gui/qt_text.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>

namespace qv {

TPortBox::TPortBox(TVRQComm32& Port, IMessageBox* Messages, QWidget* Parent)
    : QComboBox(Parent), port_(Port), messages_(Messages) {
    // Two columns, the name and the port's kind; the box shows the name.
    setModel(new QStandardItemModel(0, 2, this));
    auto* list = new QTreeView(this);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->header()->setStretchLastSection(false);
    setView(list);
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
    // The list opens on the port in use, whatever the refill did.
    SelectPort();
    auto* list = static_cast<QTreeView*>(view());
    list->resizeColumnToContents(0);
    list->resizeColumnToContents(1);
    const int wide = list->columnWidth(0) + list->columnWidth(1) + 2 * list->frameWidth() + 24;
    list->setMinimumWidth(std::max(wide, width()));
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

void TPortBox::SetEditable(bool editable) {
    setEditable(editable);
    if (editable) setCompleter(nullptr);
}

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
    if (!opened || port_.IsOpen() || !messages_ || port_.LastError().empty()) return;
    messages_->MessageBox(Texts ? PortFailureText(port_, Texts) : TextFromUtf8(port_.LastError()),
                          MB_OK | MB_ICONERROR);
}

// ------------------------------------------------------------------ IPortBox

std::vector<std::string> TPortBox::Items() const { return items_; }

void TPortBox::AddRow(const std::string& Name) {
    auto* rows = static_cast<QStandardItemModel*>(model());
    QList<QStandardItem*> row{new QStandardItem(ToQString(Name)), new QStandardItem};
    if (KindOf) row[1]->setText(ToQString(KindOf(Name)));
    row[1]->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
    rows->appendRow(row);
}

void TPortBox::SetItems(const std::vector<std::string>& items) {
    const QSignalBlocker quiet(this);
    // The edit field keeps the name it shows.
    const QString shown = currentText();
    clear();
    items_ = items;
    for (const auto& item : items) AddRow(item);
    if (MoreNames)
        for (const std::string& name : MoreNames())
            if (std::find(items.begin(), items.end(), name) == items.end()) AddRow(name);
    if (isEditable()) {
        setCurrentIndex(findText(shown, Qt::MatchFixedString | Qt::MatchCaseSensitive));
        setEditText(shown);
    }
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
