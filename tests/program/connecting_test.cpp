// Connecting as a user meets it: the connection an unattended run asks for
// carries the write it was given whatever the order of the switches; Cancel
// or Abort while the device is being connected, or Disconnect, interrupts
// the run (exit code 3), and with windows Abort says that the write was
// interrupted; a port typed into the box that cannot be opened is explained
// when Connect is pressed, and the program is disconnected again.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/core/gui/qt_app.h"
#include "tests/program/program_harness.h"
#include "tests/program/sample_device.h"
#include "tests/program/unattended_run.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

const std::filesystem::path kSample = test::ShippedDataDir() / "samples" / "01-DA-02.xml";

sim::Memory Erased() {
    sim::Memory erased;
    erased.fill(0xFF);
    return erased;
}

// A generation-3 communicator whose memory is erased.
std::unique_ptr<sim::DeviceSimulator> Communicator() {
    return test::StartedDevice(
        std::make_unique<sim::Gen3DevicePersona>(test::SampleDeviceOptions(0x01DA02, 0x0200)), Erased());
}

// /READ= before /WRITE= connects first: the write goes once the device is
// connected, as it does with the switches the other way round.
TEST(Connecting, AnUnattendedWriteGoesWhateverTheOrderOfTheSwitches) {
    for (const bool readFirst : {true, false}) {
        SCOPED_TRACE(readFirst ? "/READ= first" : "/WRITE= first");
        const auto device = Communicator();
        const std::string port = "/PORT=" + device->SlavePath(), write = "/WRITE=" + kSample.string();
        const test::Unattended run = test::RunUnattended(readFirst ? std::vector<std::string>{port, "/READ=1", write}
                                                                   : std::vector<std::string>{port, write, "/READ=1"});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_TRUE(device->GetMemory() == *test::SampleDeviceMemory(kSample));
    }
}

// Cancel (the Connect button while the device is sought), Abort (while
// the write waits for the connection) or Disconnect is the user's
// interruption of an unattended run: it ends with 3 and says so, not as a
// device that could not be connected or a link that was lost; the device is
// not written.
TEST(Connecting, CancelAbortOrDisconnectInterruptsAnUnattendedRun) {
    struct Case {
        const char* what;
        bool write;  // else /READ=
        const char* button;
        TMetaState at;  // clicked in this state; a device sought stays silent
    };
    const Case cases[] = {
        {"/WRITE=, Cancel", true, "BtnConnect", TMetaState::StateConnecting_},
        {"/WRITE=, Abort", true, "BtnPrerusit", TMetaState::StateConnecting_},
        {"/READ=, Cancel", false, "BtnConnect", TMetaState::StateConnecting_},
        {"/READ=, Disconnect", false, "BtnConnect", TMetaState::StateNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto device = Communicator();
        device->SetSilent(c.at == TMetaState::StateConnecting_);
        const test::Unattended run = test::RunUnattended(
            {"/PORT=" + device->SlavePath(), c.write ? "/WRITE=" + kSample.string() : "/READ=1"},
            [&](ProgramHarness& program) {
                auto* button = program.Find<QAbstractButton>(c.button);
                ASSERT_TRUE(test::RunLoopUntil(
                    [&] {
                        VUniModule* session = program.Main().Session();
                        return session && session->GetMetaState() == c.at && button->isEnabled();
                    },
                    30000));
                button->click();
            });
        EXPECT_EQ(run.exitCode, 3) << run.err;
        EXPECT_NE(run.err.find("QV Init: interrupted: "), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("could not be connected"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("was lost"), std::string::npos) << run.err;
        EXPECT_TRUE(device->GetMemory() == Erased());
    }
}

// With windows, Abort while the write waits for the connection tells that
// the write was interrupted, and nothing is written.
TEST(Connecting, AbortWhileConnectingTellsTheWriteWasInterrupted) {
    const auto device = Communicator();
    device->SetSilent(true);
    ProgramHarness program({"/PORT=" + device->SlavePath()});
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("English");
    ASSERT_TRUE(program.CreateNew(0x01DA02));
    VUniModule& session = *program.Main().Session();
    auto* abort = program.Find<QAbstractButton>("BtnPrerusit");
    program.Find<QAbstractButton>("WriteEEPROM")->click();
    ASSERT_TRUE(test::RunLoopUntil(
        [&] { return session.GetMetaState() == TMetaState::StateConnecting_ && abort->isEnabled(); }, 20000));
    abort->click();
    TFormMsgBox& messages = program.Windows().MsgBox();
    ASSERT_TRUE(test::RunLoopUntil([&] { return messages.isVisible(); }, 20000));
    EXPECT_EQ(messages.Label1->text().toStdString(), "Programming the device was interrupted");
    EXPECT_FALSE(abort->isEnabled());
    EXPECT_TRUE(program.Find<QAbstractButton>("WriteEEPROM")->isEnabled());
    program.HideWindow(&messages);
    program.Find<QAbstractButton>("BtnConnect")->click();  // Cancel
    ASSERT_TRUE(test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; }, 20000));
    EXPECT_TRUE(device->GetMemory() == Erased());
}

// A port typed into the box while the port is closed goes to the port when
// Connect is pressed. One that cannot be opened is explained in a box, in
// the port box's words, and the program is disconnected again rather than
// searching for ever; the next start takes the port stored before.
TEST(Connecting, APortTypedThatCannotBeOpenedIsExplainedAtConnect) {
    struct Case {
        std::string typed;
        std::string box;
    };
    const test::TempDir folder;
    const Case cases[] = {
        {"/dev/ttyNOPE", "/dev/ttyNOPE is not there: is the adapter plugged in?"},
        {"COMX", "“COMX” is not a port name: give a device path such as /dev/ttyUSB0, or COMn."},
        {folder.path().string(), folder.path().string() + " is not a serial port."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ProgramHarness program;
        program.info->WriteString("Options\\General", "CommPort", "/dev/ttyKEPT");
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage("English");
        VUniModule& session = *program.Main().Session();
        ASSERT_FALSE(program.Main().Port().IsOpen());
        QLineEdit* edit = program.PortBox()->lineEdit();
        edit->selectAll();
        for (const QChar ch : QString::fromStdString(c.typed)) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &key);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        ASSERT_EQ(program.Main().Port().CommPort(), c.typed);
        EXPECT_TRUE(program.boxes.texts.empty()) << "the closed port is not opened by the box";

        program.Find<QAbstractButton>("BtnConnect")->click();
        ASSERT_TRUE(test::RunLoopUntil([&] { return !program.boxes.texts.empty(); }, 20000));
        EXPECT_EQ(program.boxes.texts, std::vector<std::string>{c.box});
        ASSERT_TRUE(
            test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; }, 20000));
        EXPECT_EQ(program.Find<QAbstractButton>("BtnConnect")->text().toStdString(), "Connect");

        program.Main().close();
        ASSERT_TRUE(test::RunLoopUntil([&] { return program.Main().Closed(); }, 20000));
        EXPECT_EQ(program.info->ReadString("Options\\General", "CommPort", ""), "/dev/ttyKEPT")
            << "a port that did not open is no port for the next start";
    }
}

}  // namespace
}  // namespace qv
