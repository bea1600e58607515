#include "link/gui/port_box.h"

#include "tests/core/gui/qt_app.h"
#include "tests/platform/fake_sysfs.h"
#include "tests/platform/pty_pair.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

struct Messages : IMessageBox {
    std::vector<std::string> shown;
    int MessageBox(const std::string& text, unsigned) override {
        shown.push_back(text);
        return IDOK;
    }
};

QStringList Items(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    return items;
}

const std::string kAutoPatterns = std::string("*cyg_ser*") + '\0' + "*slab_ser*" + '\0' + "VCP*";

// A closed port that does not reconnect by itself, on COM1, listing the
// ports of a fake sysfs tree, and its box.
struct PortBox : ::testing::Test {
    test::FakeSysfs sysfs;
    TVRQComm32 port;
    Messages messages;
    TPortBox box{port, &messages};
    int chosen = 0;

    void SetUp() override {
        sysfs.AddTty("ttyUSB0", "cp210x", "usb-serial");
        sysfs.AddTty("ttyACM0", "cdc_acm", "usb");
        sysfs.AddSerialCoreTty("ttyS0", "serial", "4");
        port.SetAutoReconnect(false);
        port.SetSysfsRoot(sysfs.Root());
        box.OnPortChosen = [this](TPortBox* sender) {
            EXPECT_EQ(sender, &box);
            ++chosen;
        };
    }
};

TEST_F(PortBox, RefilledEachTimeItDropsDownWithThePortSelected) {
    box.setEditable(true);
    box.setEditText("COM1");
    box.showPopup();
    EXPECT_EQ(Items(box), (QStringList{"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB0", "COM1"}));
    EXPECT_EQ(box.currentText(), "COM1");
    box.hidePopup();

    sysfs.AddTty("ttyUSB1", "ftdi_sio", "usb-serial");
    box.showPopup();
    EXPECT_EQ(Items(box), (QStringList{"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1", "COM1"}));
    box.hidePopup();

    port.SetCommPort("/dev/ttyUSB1");
    EXPECT_TRUE(box.SelectPort());
    EXPECT_EQ(box.currentText(), "/dev/ttyUSB1");
    EXPECT_EQ(chosen, 0);  // the box's own changes are no choice
}

TEST_F(PortBox, OneMatchingAdapterBecomesThePort) {
    std::string patterns = kAutoPatterns;
    EXPECT_TRUE(box.FillPorts(patterns));
    EXPECT_EQ(patterns, "/dev/ttyUSB0");
    EXPECT_EQ(port.CommPort(), "/dev/ttyUSB0");
    EXPECT_EQ(box.currentText(), "/dev/ttyUSB0");
    EXPECT_TRUE(messages.shown.empty());  // not reconnecting: nothing was opened
    EXPECT_EQ(chosen, 0);
}

TEST_F(PortBox, AChosenPortThatCannotBeOpenedIsSaidSo) {
    test::PtyPair pty;
    port.SetAutoReconnect(true);  // a new name opens the port
    box.showPopup();
    box.hidePopup();
    emit box.textActivated("/dev/ttyUSB0");  // listed, but only in the fake tree
    EXPECT_EQ(port.CommPort(), "/dev/ttyUSB0");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].find("/dev/ttyUSB0 is not there: is the adapter plugged in?"), std::string::npos)
        << messages.shown[0];

    // A name typed into the box goes to the port once the edit is done.
    box.setEditable(true);
    box.lineEdit()->selectAll();
    for (const QChar c : QString::fromStdString(pty.SlavePath())) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box.lineEdit(), &key);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box.lineEdit(), &enter);
    EXPECT_EQ(port.CommPort(), pty.SlavePath());
    EXPECT_TRUE(port.IsOpen()) << port.LastError();
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(chosen, 2);
    // In the language of the window it stands in: its text for the failure,
    // with the port.
    box.Texts = [](std::string_view key, std::string_view) { return "[" + std::string(key) + "] %1"; };
    emit box.textActivated("/dev/qv-no-such-port");
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1], "[PortNotThere] /dev/qv-no-such-port");
}

// Typing the start of a listed port's path leaves the name as typed: the
// list completes nothing, so the port gets what the user typed.
TEST_F(PortBox, ATypedNameIsTakenAsTyped) {
    box.SetEditable(true);
    box.showPopup();
    box.hidePopup();
    ASSERT_TRUE(Items(box).contains("/dev/ttyUSB0"));
    // Typed as a user types: into the box that has the focus.
    box.show();
    QApplication::setActiveWindow(&box);
    box.setFocus();
    box.lineEdit()->selectAll();
    for (const QChar c : QString("/dev/ttyU")) {
        QKeyEvent key(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(box.lineEdit(), &key);
    }
    EXPECT_EQ(box.lineEdit()->text(), "/dev/ttyU");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box.lineEdit(), &enter);
    EXPECT_EQ(port.CommPort(), "/dev/ttyU");
    EXPECT_EQ(chosen, 1);
}

// The list shows each port's kind beside its name and the names offered
// after the port's own; whatever the refill does, and also while the box
// has the focus, the box shows the port in use.
TEST_F(PortBox, ListsKindsAndMoreNamesAndShowsThePortInUse) {
    box.setEditable(true);
    box.KindOf = [](const std::string& name) { return name == "/dev/ttyUSB0" ? std::string("virt. Cygnal") : ""; };
    const std::string stable = "/dev/serial/by-id/usb-Silicon_Labs_CP2102-if00-port0";
    box.MoreNames = [&] { return std::vector<std::string>{stable, "/dev/ttyUSB0"}; };
    port.SetCommPort("/dev/ttyUSB0");
    box.show();
    QApplication::setActiveWindow(&box);
    box.setFocus();
    box.setEditText("/dev/ttyS0");  // the box showed another port before the list opened
    box.showPopup();
    EXPECT_EQ(box.currentText(), "/dev/ttyUSB0");
    EXPECT_EQ(Items(box), (QStringList{"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB0", QString::fromStdString(stable)}));
    EXPECT_EQ(box.Items(), (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB0"}))
        << "the port's own list, as it gave it";
    EXPECT_EQ(box.model()->index(2, 1).data().toString(), "virt. Cygnal");
    EXPECT_EQ(box.model()->index(0, 1).data().toString(), "");
    box.hidePopup();

    // A refill keeps what the edit field shows.
    box.setEditText("/dev/pts/7");
    box.SetItems({"/dev/ttyS0"});
    EXPECT_EQ(box.currentText(), "/dev/pts/7");
    EXPECT_EQ(chosen, 0);
}

}  // namespace
}  // namespace qv
