/*
 * Tests the port settings dialog by answering it from a timer while the modal call that opened it
 * waits. Answer polls for the active modal dialog, lets a callback read and set its boxes, then
 * clicks OK or rejects. PortOnPty joins a port to a pseudo-terminal's slave and to a dialog
 * parented to a plain main-window widget. Stty reads the terminal's settings through the master,
 * to check what the port really applied. The cases check that confirmed choices reach the open
 * port, that cancelled ones change nothing, that refused ones are reported through the message
 * box, and that only settings the port can apply are offered.
 */
#include "link/gui/port_settings_dialog.h"

#include "tests/core/gui/qt_app.h"
#include "tests/platform/pty_pair.h"
#include "tests/test_util.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

struct Messages : IMessageBox {
    std::vector<std::string> shown;
    int MessageBox(const std::string& text, unsigned flags) override {
        // Every message must carry the error icon; the mask 0xF0 keeps only the icon bits of the
        // flags, so the button bits do not matter.
        EXPECT_EQ(flags & 0xF0, MB_ICONERROR);
        shown.push_back(text);
        return IDOK;
    }
};

QComboBox* Box(QDialog* dialog, const char* name) { return dialog->findChild<QComboBox*>(name); }

QStringList Items(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// Boxes are matched by item data, not text, so `value` is the setting itself (9600, 2). A value
// the box does not offer fails the test rather than leaving the box as it was.
void Choose(QDialog* dialog, const char* name, int value) {
    QComboBox* box = Box(dialog, name);
    const int index = box->findData(value);
    ASSERT_GE(index, 0) << name << " " << value;
    box->setCurrentIndex(index);
}

bool CanConfirm(QDialog* dialog) {
    return dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled();
}

// An error label that exists but is hidden counts as no error, so a case expecting no error sees
// an empty text.
QString Error(QDialog* dialog) {
    auto* label = dialog->findChild<QLabel*>("Error");
    return label->isVisibleTo(dialog) ? label->text() : QString();
}

// Answers the next modal dialog: `look` reads and sets its fields, then OK
// (as the button would, so only when it is enabled) or Cancel.
void Answer(std::function<void(QDialog*)> look, bool confirm) {
    // The call that opens the dialog blocks in its own event loop, so only a timer started
    // beforehand can reach the dialog; every 5 ms it looks again until a modal dialog is active,
    // then frees itself once used.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [=] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->deleteLater();
        look(dialog);
        if (confirm) dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        // If OK was disabled or did not close the dialog, rejecting it ends the modal call, so the
        // test goes on instead of hanging.
        if (dialog->isVisible()) dialog->reject();
    });
    poll->start(5);
}

struct PortOnPty {
    test::PtyPair pty;
    TVRQComm32 port;
    QWidget mainWindow;
    TPortSettingsDialog dialog{&mainWindow};
    Messages messages;

    PortOnPty() {
        port.SetAutoReconnect(false);
        port.SetCommPort(pty.SlavePath());
        port.SetSettingsDialog(&dialog);
    }
    // A pseudo-terminal's master and slave share one set of terminal settings, so `stty` on the
    // master shows what the port set on the slave.
    std::string Stty() const { return test::RunTool("stty -a <&" + std::to_string(pty.Master())); }
};

TEST(PortSettingsDialog, ConfirmedChangesReachThePort) {
    PortOnPty p;
    ASSERT_TRUE(p.port.Open()) << p.port.LastError();
    // A value that is neither null nor a widget, so the later null check also proves the callback
    // ran.
    QWidget* owner = reinterpret_cast<QWidget*>(1);
    Answer(
        [&](QDialog* d) {
            owner = d->parentWidget();
            EXPECT_EQ(Box(d, "BaudRate")->currentText(), "19200");
            Choose(d, "BaudRate", 9600);
            Choose(d, "StopBits", 2);
            d->findChild<QCheckBox*>("XOnOffTransmit")->setChecked(true);
        },
        true);
    EXPECT_TRUE(ConfigurePort(p.port, true, &p.messages));
    EXPECT_EQ(owner, &p.mainWindow);
    EXPECT_EQ(p.port.BaudRate(), TBaudRate::___9600);
    EXPECT_EQ(p.port.StopBits(), TStopBits::_2);
    EXPECT_TRUE(p.port.Signals().XOnOffTransmit());
    const std::string stty = p.Stty();
    EXPECT_NE(stty.find("speed 9600 baud"), std::string::npos) << stty;
    EXPECT_NE(stty.find(" cstopb"), std::string::npos) << stty;
    EXPECT_NE(stty.find(" ixon"), std::string::npos) << stty;
    EXPECT_TRUE(p.messages.shown.empty());

    // Cancelled, nothing changes; not owned by the application, no owner.
    Answer(
        [&](QDialog* d) {
            owner = d->parentWidget();
            Choose(d, "BaudRate", 115200);
            Choose(d, "StopBits", 0);
        },
        false);
    // A cancelled dialog still returns true; only settings the port refuses make it false, as in
    // the next test.
    EXPECT_TRUE(ConfigurePort(p.port, false, &p.messages));
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(p.port.BaudRate(), TBaudRate::___9600);
    EXPECT_EQ(p.Stty(), stty);
}

TEST(PortSettingsDialog, SettingsTheOpenPortRefusesAreShownWithItsError) {
    PortOnPty p;
    ASSERT_TRUE(p.port.Open()) << p.port.LastError();
    // The open port fails to apply 7 data bits, so confirming returns false and the port's error
    // text is shown once.
    Answer([&](QDialog* d) { Choose(d, "DataBits", 7); }, true);
    EXPECT_FALSE(ConfigurePort(p.port, true, &p.messages));
    ASSERT_EQ(p.messages.shown.size(), 1u);
    EXPECT_NE(p.messages.shown[0].find("does not take 7 data bits"), std::string::npos) << p.messages.shown[0];
}

// Only what the port can apply is offered; what it cannot apply but the
// settings hold is shown with the port's error and cannot be confirmed.
TEST(PortSettingsDialog, OffersWhatThePortCanApply) {
    struct Case {
        const char* name;
        std::function<void(TVRQComm32&)> settings;
        const char* box;
        QStringList items;
        const char* error;  // with the settings as they are
    };
    // A value the settings hold but the port cannot apply is appended after the ones it can, e.g.
    // 4 after 5 to 8, and comes with an error that blocks OK.
    const Case cases[] = {
        {"data bits", [](TVRQComm32&) {}, "DataBits", {"5", "6", "7", "8"}, ""},
        {"4 data bits", [](TVRQComm32& p) { p.SetDataBits(TDataBits::_4); }, "DataBits", {"5", "6", "7", "8", "4"},
         "4 data bits are not possible"},
        {"stop bits with 8 data bits", [](TVRQComm32&) {}, "StopBits", {"1", "2"}, ""},
        {"stop bits with 5 data bits", [](TVRQComm32& p) { p.SetDataBits(TDataBits::_5); }, "StopBits", {"1", "1.5"},
         ""},
        {"1.5 stop bits with 8 data bits", [](TVRQComm32& p) { p.SetStopBits(TStopBits::_1_5); }, "StopBits",
         {"1", "2", "1.5"}, "1.5 stop bits are only possible with 5 data bits"},
        {"DTR", [](TVRQComm32&) {}, "DTRControl", {"Vypnuto", "Zapnuto"}, ""},
        {"DTR handshake", [](TVRQComm32& p) { p.Signals().SetDTRControl(VOrvSignalControl_DTRHandshake); },
         "DTRControl", {"Vypnuto", "Zapnuto", "Handshake"}, "DTR handshake is not available"},
        {"RTS toggle", [](TVRQComm32& p) { p.Signals().SetRTSControl(VOrvSignalControl_RTSToggle); }, "RTSControl",
         {"Vypnuto", "Zapnuto", "Handshake", QString::fromUtf8("Přepínání při vysílání")},
         "RTS toggle is not available"},
    };
    for (const Case& c : cases) {
        PortOnPty p;
        c.settings(p.port);
        Answer(
            [&](QDialog* d) {
                EXPECT_EQ(Items(Box(d, c.box)), c.items) << c.name;
                // Containing an empty text is always true, so for cases without an error the OK
                // check on the next line is what proves no error is shown.
                EXPECT_TRUE(Error(d).contains(c.error)) << c.name << ": " << Error(d).toStdString();
                EXPECT_EQ(CanConfirm(d), *c.error == '\0') << c.name;
            },
            false);
        // Each case uses a fresh closed port and cancels, which returns true.
        EXPECT_TRUE(p.port.ConfigDialog(true)) << c.name;
    }

    // Changing the data bits offers the stop bits that go with them, and a
    // possible choice can be confirmed.
    PortOnPty p;
    p.port.SetDataBits(TDataBits::_4);
    p.port.SetStopBits(TStopBits::_2);
    Answer(
        [&](QDialog* d) {
            // From 4 data bits and 2 stop bits: 5 data bits offers only 1 and 1.5, and 2 becomes
            // 1.5; going back to 8 returns to the 2 held before.
            Choose(d, "DataBits", 5);
            EXPECT_EQ(Items(Box(d, "StopBits")), (QStringList{"1", "1.5"}));
            EXPECT_EQ(Box(d, "StopBits")->currentText(), "1.5");
            Choose(d, "DataBits", 8);
            EXPECT_EQ(Box(d, "StopBits")->currentText(), "2");
            EXPECT_TRUE(CanConfirm(d)) << Error(d).toStdString();
        },
        true);
    EXPECT_FALSE(p.port.ConfigDialog(true));  // a closed port keeps them for its next open
    EXPECT_EQ(p.port.DataBits(), TDataBits::_8);
    EXPECT_EQ(p.port.StopBits(), TStopBits::_2);
}

TEST(PortSettingsDialog, APortThatIsNotThereIsSaidSo) {
    PortOnPty p;
    p.port.SetCommPort("/dev/qv-no-such-port");
    QString device;
    Answer([&](QDialog* d) {
        auto* label = d->findChild<QLabel*>("Device");
        if (label->isVisibleTo(d)) device = label->text();
    }, false);
    EXPECT_TRUE(p.port.ConfigDialog(true));
    EXPECT_TRUE(device.contains("/dev/qv-no-such-port is not there: is the adapter plugged in?"))
        << device.toStdString();
    // A bare name without its directory is said not to be a port name, while an existing device
    // path gives no text at all.
    EXPECT_TRUE(QString::fromStdString(MissingPortDevice("ttyUSB0")).contains("not a port name"));
    EXPECT_EQ(MissingPortDevice(p.pty.SlavePath()), "");
}

}  // namespace
}  // namespace qv
