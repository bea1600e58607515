// The port box: a combo box (with an edit field, or a plain list) that lists
// the system's serial ports, refilled from the port each time it drops down,
// and whose chosen or typed name becomes the port's name. Its list shows
// each port's kind beside the name, and may offer more names (the stable
// names of the ports) after the port's own list.
#pragma once

#include "core/message_box.h"
#include "link/comm_port.h"
#include "link/port_failure_text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

namespace qv {

class TPortBox : public QComboBox, public IPortBox {
public:
    // Port: the port the box lists and names; Messages: where a failed open
    // is shown (a box titled with the application name); may be none.
    TPortBox(TVRQComm32& Port, IMessageBox* Messages, QWidget* Parent = nullptr);

    // Fills the box, and picks the port as FillPortCombo does when exactly
    // one port's driver matches one of Patterns ('\0'-separated).
    bool FillPorts(std::string& Patterns);
    // Selects the port's name in the box.
    bool SelectPort();
    // Lets the user type a name (or not). A typed name is taken as typed:
    // no name of the list completes it, or Open would open a port the user
    // did not type.
    void SetEditable(bool editable);

    // After a name typed or chosen by the user went to the port.
    std::function<void(TPortBox* Sender)> OnPortChosen;
    // The kind shown beside a port's name; none shows none.
    std::function<std::string(const std::string& Name)> KindOf;
    // Names offered after the port's list; none offers none.
    std::function<std::vector<std::string>()> MoreNames;
    // The language a failed open is told in; none tells it in the port's words.
    TTextsLookup Texts;

    // ---- IPortBox
    std::vector<std::string> Items() const override;
    void SetItems(const std::vector<std::string>& items) override;
    std::string Text() const override;
    void SetText(const std::string& text) override;
    void SetItemIndex(int index) override;
    bool Focused() const override;
    bool Editable() const override;

    // Refills the box from the port, then drops it down.
    void showPopup() override;

private:
    void AddRow(const std::string& Name);
    void HookEdit();
    void Choose(const QString& text);
    // Shows the port's error when an open it was asked for has failed.
    void ReportFailedOpen(bool opened);

    TVRQComm32& port_;
    IMessageBox* messages_;
    QPointer<QLineEdit> hookedEdit_;
    // The port's list as it was given (the rows may hold more names).
    std::vector<std::string> items_;
};

}  // namespace qv
