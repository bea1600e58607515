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

// The simulator's GSM modem, and the program on its port, started in
// English, that dials 123 without asking.
struct CallingProgram {
    explicit CallingProgram(const sim::GsmModemOptions& options)
        : modem(std::make_unique<sim::GsmModemPersona>(options)),
          program({"/PORT=" + modem.SlavePath(), "/PHONE=123"}) {
        modem.Start();
    }
    bool Start() {
        if (!program.Start()) return false;
        program.ChooseLanguage("English");
        return true;
    }
    template <class F>
    auto InModem(F f) {
        return modem.WithPersona<sim::GsmModemPersona>(f);
    }
    VUniModule& Session() { return *program.Main().Session(); }

    sim::DeviceSimulator modem;
    ProgramHarness program;
};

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
    // The stages as the port label passes them, where a turn of the loop saw
    // them (the simulator answers the dial at once: a busy machine may pass
    // it within a turn); the dial as the trace tells it.
    const auto dialling = std::find(portLabels.begin(), portLabels.end(), "Dialling the number");
    const auto preparing = std::find(portLabels.begin(), portLabels.end(), "Initialising the modem");
    EXPECT_NE(preparing, portLabels.end()) << testing::PrintToString(portLabels);
    if (dialling != portLabels.end()) EXPECT_LT(preparing, dialling) << testing::PrintToString(portLabels);
    EXPECT_NE(traced().find("Call to 602123456: Dialing"), std::string::npos) << traced();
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
    // Every call line names the number. Each state line is told once, as
    // the state begins; once the call is up, what the steps of a state find
    // is told once while the state holds (the detection over the call, the
    // hang-up). So no status line is told twice at one moment. (Before the
    // call a search that finds nothing in time tells each round.)
    EXPECT_EQ(trace.find("Call to :"), std::string::npos) << trace;
    std::set<std::string> told, toldInState;
    std::string stateLine;
    bool callUp = false;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t status = line.find(": E ");
        if (status == std::string::npos) continue;
        EXPECT_TRUE(told.insert(line).second) << line << "\n" << trace;
        const std::string text = line.substr(status + 4);
        if (text.rfind("meta=", 0) == 0) {
            EXPECT_NE(text, stateLine) << line << "\n" << trace;
            stateLine = text;
            toldInState.clear();
        } else if (text.rfind("Call to ", 0) == 0) {
            callUp = callUp || text == "Call to 602123456: Active";
        } else if (callUp) {
            EXPECT_TRUE(toldInState.insert(text).second) << line << "\n" << trace;
        }
    }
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
        CallingProgram calling(options);
        ASSERT_TRUE(calling.Start());
        ProgramHarness& program = calling.program;
        program.boxes.answerAfterMs = 300;
        VUniModule& session = calling.Session();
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

// Closing the window, or Cancel, while the number is dialled: the user ended
// the call, and no box says the station cannot be reached (the modem
// answers a dial broken off with "NO CARRIER").
TEST(ProgramModemCall, EndingADialBlamesNoFarEnd) {
    for (const bool closing : {true, false}) {
        SCOPED_TRACE(closing ? "closing" : "Cancel");
        sim::GsmModemOptions options = Gen3DeviceBehind();
        options.connectDelayMs = 60000;
        CallingProgram calling(options);
        ASSERT_TRUE(calling.Start());
        ProgramHarness& program = calling.program;
        VUniModule& session = calling.Session();
        auto* portLabel = program.Find<QLabel>("LabelComm");
        auto* connect = program.Find<QAbstractButton>("BtnConnect");
        connect->click();
        ASSERT_TRUE(test::RunLoopUntil(
            [&] {
                return Shown(portLabel->text()) == "Dialling the number" &&
                       calling.InModem([](sim::GsmModemPersona& m) { return m.DialledNumber(); }) == "123";
            },
            60000));
        if (closing) {
            program.Main().close();
            ASSERT_TRUE(test::RunLoopUntil([&] { return program.Main().Closed(); },
                                           static_cast<int>(session.ModemBounds().HangupMs + 20000)));
        } else {
            EXPECT_EQ(Shown(connect->text()), "Cancel");
            connect->click();
            // Until the link has ended and what its end queued has run.
            ASSERT_TRUE(test::RunLoopUntil(
                [&] { return session.GetMetaState() == TMetaState::StateDiscon && !session.NeedsTick(); }, 30000));
            EXPECT_EQ(Shown(connect->text()), "Connect");
        }
        EXPECT_EQ(program.boxes.texts, std::vector<std::string>{});
        EXPECT_EQ(program.Windows().MsgBox().Queue().Size(), 0u);
        EXPECT_FALSE(calling.InModem([](sim::GsmModemPersona& m) { return m.InCall(); }));
    }
}

// Closing the window in a call whose modem has fallen silent: the program
// cannot hang up, ends all the same within its bound, and says so in a box
// before it ends (a message in the queue would go with the program unread).
TEST(ProgramModemCall, ClosingInACallWhoseModemFellSilentWarnsThatTheCallMayBeUp) {
    CallingProgram calling(Gen3DeviceBehind());
    ASSERT_TRUE(calling.Start());
    ProgramHarness& program = calling.program;
    VUniModule& session = calling.Session();
    auto inModem = [&calling](auto f) { return calling.InModem(f); };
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
