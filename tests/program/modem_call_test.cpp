// The program as a user meets it when the device is far away: a station
// with its number in the options, the GSM modem's port in the port box,
// Connect, the question whether to dial, a read, Disconnect, a change of the
// station name and a write (which dials again and ends the link), against
// the simulator's GSM modem with a device that holds the shipped 01-DA-02
// sample behind its calls.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/gui/qt_text.h"
#include "link/gui/terminal.h"
#include "tests/core/gui/qt_app.h"
#include "tests/devices/sample_configurations.h"
#include "tests/program/program_harness.h"
#include "tests/program/sample_device.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gen3_device.h"
#include "tests/sim/sim_gsm_modem.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

std::string Shown(const QString& text) { return FromQString(text); }

void TypeInto(QLineEdit* edit, const std::string& text) {
    edit->selectAll();
    for (const QChar c : QString::fromStdString(text)) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &key);
    }
}

// A 01-DA-02 of generation 3 without status frames behind the modem's calls.
sim::GsmModemOptions Gen3DeviceBehind() {
    sim::GsmModemOptions options;
    options.device = [] {
        sim::Gen3DeviceOptions device;
        device.device_id = 0x01DA02;
        device.version = 0x0200;
        device.status_interval_ms = 0;
        return std::unique_ptr<sim::Persona>(std::make_unique<sim::Gen3DevicePersona>(device));
    };
    return options;
}

bool Holds(const sim::Memory& memory, const std::string& text) {
    return std::search(memory.begin(), memory.end(), text.begin(), text.end()) != memory.end();
}

TEST(ProgramModemCall, AUserReadsAndWritesARemoteDeviceOverAGsmDataCall) {
    const std::vector<std::uint8_t> bytes = test::SampleMemory(test::ShippedDataDir() / "samples/01-DA-02.xml");
    ASSERT_FALSE(bytes.empty());
    sim::GsmModemOptions options = Gen3DeviceBehind();
    options.deviceMemory = test::ErasedMemoryHolding(bytes);
    sim::DeviceSimulator modem(std::make_unique<sim::GsmModemPersona>(options));
    modem.Start();
    auto inModem = [&modem](auto f) { return modem.WithPersona<sim::GsmModemPersona>(f); };

    // The terminal shown (the expert's level), to follow the call.
    ProgramHarness program;
    program.info->WriteInteger("Options\\General", "UserExpLevel", 2);
    program.info->WriteInteger("Options\\General", "Terminal", 1);
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("English");
    VOrvTerminal& terminal = program.Main().Terminal();
    const auto traced = [&terminal] {
        terminal.FlushOutput();
        auto* output = terminal.Form()->findChild<QPlainTextEdit*>("VOrvTerminal1_RichEdit");
        return output ? Shown(output->toPlainText()) : std::string();
    };

    // The station and its number, in the options.
    TFormOptions& optionsWindow = program.Windows().Options();
    optionsWindow.show();
    optionsWindow.BtnViaAdd->click();
    TypeInto(optionsWindow.EditStationName, "Remote pump");
    optionsWindow.ComboVia->setCurrentIndex(1);
    TypeInto(optionsWindow.EditPhoneNumber, "602 123 456");
    optionsWindow.BtnOK->click();
    // Kept as it is dialled: blanks are no part of a number.
    EXPECT_EQ(optionsWindow.PhoneNumber(), "602123456");

    // The modem's port, typed into the port box.
    auto* box = program.Find<QComboBox>("ComboComm");
    TypeInto(box->lineEdit(), modem.SlavePath());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box->lineEdit(), &enter);
    ASSERT_EQ(program.Main().Port().CommPort(), modem.SlavePath());

    // Connect: the modem is found and prepared, the question asked (and
    // answered Yes), the number dialled.
    VUniModule& session = *program.Main().Session();
    std::vector<std::string> portLabels;
    auto* portLabel = program.Find<QLabel>("LabelComm");
    program.Find<QAbstractButton>("BtnConnect")->click();
    ASSERT_TRUE(test::RunLoopUntil(
        [&] {
            const std::string label = Shown(portLabel->text());
            if (portLabels.empty() || portLabels.back() != label) portLabels.push_back(label);
            return session.GetMetaState() == TMetaState::StateNormal;
        },
        60000));
    const auto dialling = std::find(portLabels.begin(), portLabels.end(), "Dialling the number");
    EXPECT_NE(std::find(portLabels.begin(), dialling, "Initialising the modem"), dialling) << portLabels.front();
    EXPECT_NE(dialling, portLabels.end());
    EXPECT_EQ(Shown(portLabel->text()), "Connected") << "the device answers over the call";
    ASSERT_FALSE(program.boxes.texts.empty());
    EXPECT_NE(program.boxes.texts.front().find("602123456"), std::string::npos) << program.boxes.texts.front();
    EXPECT_EQ(inModem([](sim::GsmModemPersona& m) { return m.DialledNumber(); }), "602123456");
    ASSERT_NE(session.ActiveModule(), nullptr);

    // Read.
    TFormMsgBox& messages = program.Windows().MsgBox();
    program.Find<QAbstractButton>("ReadEEPROM")->click();
    ASSERT_TRUE(test::RunLoopUntil([&] { return messages.isVisible(); }, 60000));
    EXPECT_EQ(Shown(messages.Label1->text()), "The configuration was read from the device successfully");
    messages.BtnOk->click();
    auto* station = program.Find<QLineEdit>("EditStationName");
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(Shown(station->text()), "Sample QV2");

    // Disconnect hangs up, as asked: the terminal tells no failure.
    EXPECT_TRUE(inModem([](sim::GsmModemPersona& m) { return m.InCall(); }));
    program.Find<QAbstractButton>("BtnConnect")->click();
    ASSERT_TRUE(test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; }, 30000));
    EXPECT_FALSE(inModem([](sim::GsmModemPersona& m) { return m.InCall(); }));
    EXPECT_EQ(Shown(program.Find<QAbstractButton>("BtnConnect")->text()), "Connect");
    const std::string trace = traced();
    EXPECT_NE(trace.find("Call to 602123456: Finished"), std::string::npos) << trace;
    // Every call line names the number; no status line is told twice at one
    // moment.
    EXPECT_EQ(trace.find("Call to :"), std::string::npos) << trace;
    std::set<std::string> told;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);)
        if (line.find(": E ") != std::string::npos) EXPECT_TRUE(told.insert(line).second) << line << "\n" << trace;
    EXPECT_NE(trace.find("Indirect disconnect, stopped modem"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("Indirect connect failed"), std::string::npos) << trace;

    // Change the station name and write: the write dials again (the
    // question again, Yes), and the link ends with it, the call hung up.
    station->setFocus();
    TypeInto(station, "Far away");
    ASSERT_TRUE(test::RunLoopUntil([&] { return program.EditsCommitted(); }));
    const std::size_t asked = program.boxes.texts.size();
    program.Find<QAbstractButton>("WriteEEPROM")->click();
    ASSERT_TRUE(test::RunLoopUntil([&] { return messages.isVisible(); }, 60000));
    EXPECT_EQ(Shown(messages.Label1->text()), "The device was programmed successfully");
    EXPECT_EQ(program.boxes.texts.size(), asked + 1);
    messages.BtnOk->click();
    ASSERT_TRUE(test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; }, 30000));
    const auto [inCall, written] = inModem([](sim::GsmModemPersona& m) {
        return std::make_pair(m.InCall(), m.Device() ? m.Device()->memory() : sim::Memory{});
    });
    EXPECT_FALSE(inCall);
    EXPECT_TRUE(Holds(written, "Far away"));
    EXPECT_FALSE(Holds(written, "Sample QV2"));
}

// A call that does not come about: the user sees the reason in a box, in the
// chosen language's sentence (a refused dial with the modem's own words),
// the port label tells the same while the box is up, and the program goes
// back to disconnected.
TEST(ProgramModemCall, ACallThatFailsSaysWhyInItsBoxAndThePortLabel) {
    struct Case {
        sim::DialFault fault;
        const char* box;
        const char* label;
    };
    const Case cases[] = {
        {sim::DialFault::Busy, "The called station is busy.", "Busy"},
        {sim::DialFault::CmeError, "The modem refused to dial: +CME ERROR: no network service", "Call ended"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        sim::GsmModemOptions options;
        options.dialFault = c.fault;
        sim::DeviceSimulator modem(std::make_unique<sim::GsmModemPersona>(options));
        modem.Start();

        ProgramHarness program({"/PORT=" + modem.SlavePath(), "/PHONE=123"});
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage("English");
        program.boxes.answerAfterMs = 300;
        VUniModule& session = *program.Main().Session();
        auto* portLabel = program.Find<QLabel>("LabelComm");
        std::vector<std::string> labels;
        std::string labelWithBox;
        program.Find<QAbstractButton>("BtnConnect")->click();
        ASSERT_TRUE(test::RunLoopUntil(
            [&] {
                const std::string label = Shown(portLabel->text());
                if (labels.empty() || labels.back() != label) labels.push_back(label);
                if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) labelWithBox = label;
                return !program.boxes.texts.empty();
            },
            60000));
        EXPECT_EQ(program.boxes.texts, std::vector<std::string>{c.box});
        EXPECT_EQ(labelWithBox, c.label);
        const auto dialling = std::find(labels.begin(), labels.end(), "Dialling the number");
        EXPECT_NE(std::find(labels.begin(), dialling, "Initialising the modem"), dialling) << labels.front();
        EXPECT_NE(dialling, labels.end()) << labels.back();
        EXPECT_TRUE(test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; }, 30000));
    }
}

// Closing the window in a call whose modem has fallen silent: the program
// cannot hang up, ends all the same within its bound, and says so in a box
// before it ends (a message in the queue would go with the program unread).
TEST(ProgramModemCall, ClosingInACallWhoseModemFellSilentWarnsThatTheCallMayBeUp) {
    sim::DeviceSimulator modem(std::make_unique<sim::GsmModemPersona>(Gen3DeviceBehind()));
    modem.Start();
    auto inModem = [&modem](auto f) { return modem.WithPersona<sim::GsmModemPersona>(f); };
    ProgramHarness program({"/PORT=" + modem.SlavePath(), "/PHONE=123"});
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("English");
    VUniModule& session = *program.Main().Session();
    program.Find<QAbstractButton>("BtnConnect")->click();
    ASSERT_TRUE(test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateNormal; }, 60000));
    inModem([](sim::GsmModemPersona& m) { m.options().vanishAtMs = 0; });
    ASSERT_TRUE(test::RunLoopUntil([&] { return inModem([](sim::GsmModemPersona& m) { return m.Vanished(); }); }));

    program.Main().close();
    const std::uint32_t bound = session.ModemBounds().HangupMs + 20000;
    ASSERT_TRUE(test::RunLoopUntil([&] { return program.Main().Closed(); }, static_cast<int>(bound)));
    EXPECT_EQ(program.boxes.texts,
              std::vector<std::string>{"The modem did not confirm the hang-up; the call may still be up."});
    EXPECT_EQ(program.Windows().MsgBox().Queue().Size(), 0u);
    EXPECT_TRUE(inModem([](sim::GsmModemPersona& m) { return m.InCall(); }));
}

}  // namespace
}  // namespace qv
