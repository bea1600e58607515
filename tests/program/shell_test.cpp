// The program's shell as a user meets it: a generation-4 login answered at a
// person's pace, the buttons as the connection goes, the port search that
// finds the ports the user named, the close question that never writes over
// another device's file, and the first message after a restart.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/gui/qt_text.h"
#include "tests/core/gui/qt_app.h"
#include "tests/devices/sample_configurations.h"
#include "tests/link/script_link.h"
#include "tests/program/program_harness.h"
#include "tests/program/sample_device.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gen2.h"
#include "tests/sim/sim_gen3_device.h"
#include "tests/sim/sim_gen4_device.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;
using test::WhenModal;

std::string Shown(const QString& text) { return FromQString(text); }

// A click as the mouse gives it (the program wakes its tick on input).
void Click(QAbstractButton* button) {
    const QPointF at = QRectF(button->rect()).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, button->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &event);
    }
}

// A 01-DA-02 of generation 3, as the shipped sample's.
sim::Gen3DeviceOptions Communicator() { return test::SampleDeviceOptions(0x01DA02, 0x0200); }

// A person answers the password question two seconds after it came: the
// device's answer is taken, the question comes once and the device is
// connected.
TEST(Shell, AGeneration4DeviceLogsInWhenThePasswordIsSentLate) {
    sim::Gen4DeviceOptions options;
    // The password a new station offers.
    options.password = "8619";
    auto device = test::SampleDevice(std::make_unique<sim::Gen4DevicePersona>(options), "A2-D3-80.xml");
    ProgramHarness program({"/PORT=" + device->SlavePath()});
    ASSERT_TRUE(program.Start());
    program.boxes.answerAfterMs = 2000;
    VUniModule& session = *program.Main().Session();
    program.Find<QAbstractButton>("BtnConnect")->click();
    ASSERT_TRUE(test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateNormal; }, 30000))
        << (program.boxes.texts.empty() ? "" : program.boxes.texts.back());
    test::RunLoopFor(1500);
    EXPECT_EQ(program.boxes.texts.size(), 1u);
    EXPECT_EQ(test::CountFrames(device->BytesToDevice(), 0x11), 1) << "one challenge";
    EXPECT_EQ(test::CountFrames(device->BytesToDevice(), 0x12), 1) << "one answer";
    EXPECT_EQ(program.Windows().MsgBox().Queue().Size(), 0u) << Shown(program.Windows().MsgBox().Label1->text());
    program.Find<QAbstractButton>("BtnConnect")->click();
    test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; });
}

// What the buttons let the user do, read off the window.
struct Buttons {
    bool connect, read, write, abort;
    bool operator==(const Buttons&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Buttons& b) {
    return out << "connect " << b.connect << ", read " << b.read << ", write " << b.write << ", abort " << b.abort;
}
// Whether the button itself is enabled (the progress window disables the
// whole main window while it stands).
bool Enabled(ProgramHarness& program, const char* name) {
    auto* button = program.Find<QAbstractButton>(name);
    return button->isEnabledTo(button->parentWidget());
}
Buttons ButtonsOf(ProgramHarness& program) {
    return {Enabled(program, "BtnConnect"), Enabled(program, "ReadEEPROM"), Enabled(program, "WriteEEPROM"),
            Enabled(program, "BtnPrerusit")};
}

// Abort is there while a transfer runs and only then: not once the read or
// the write ended, nor when the link went, nor in the next connection. Read
// and Write are not while a transfer runs, nor Write with nothing loaded;
// each disabled button says why.
TEST(Shell, AbortIsEnabledOnlyWhileATransferRuns) {
    auto device = test::SampleDevice(std::make_unique<sim::Gen3DevicePersona>(Communicator()), "01-DA-02.xml");
    ProgramHarness program({"/PORT=" + device->SlavePath()});
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("English");
    VUniModule& session = *program.Main().Session();
    const Buttons configured{true, true, true, false};
    ASSERT_EQ(session.ActiveModule(), nullptr);
    EXPECT_EQ(ButtonsOf(program), (Buttons{true, true, false, false}));
    // A disabled Write is greyed as every disabled button is.
    const QPalette& write = program.Find<QAbstractButton>("WriteEEPROM")->palette();
    EXPECT_EQ(write.color(QPalette::Disabled, QPalette::ButtonText),
              program.Main().palette().color(QPalette::Disabled, QPalette::ButtonText));
    EXPECT_NE(write.color(QPalette::Disabled, QPalette::ButtonText),
              write.color(QPalette::Active, QPalette::ButtonText));
    const auto hint = [&](const char* name) { return Shown(program.Find<QAbstractButton>(name)->toolTip()); };
    EXPECT_EQ(hint("WriteEEPROM"), "No configuration is loaded: there is nothing to write to the device.");
    EXPECT_EQ(hint("BtnPrerusit"), "No read or write is under way.");
    EXPECT_EQ(hint("ReadEEPROM"), "");

    ASSERT_TRUE(test::ConnectDevice(program));
    EXPECT_EQ(ButtonsOf(program), configured);

    // Abort while each transfer runs, and only then; no second transfer.
    bool abortDuring = false, otherDuring = false;
    std::set<std::string> hintsDuring;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!program.Windows().Progress().isVisible()) return;
        abortDuring = abortDuring || Enabled(program, "BtnPrerusit");
        otherDuring = otherDuring || Enabled(program, "ReadEEPROM") || Enabled(program, "WriteEEPROM");
        hintsDuring.insert(hint("ReadEEPROM"));
        hintsDuring.insert(hint("WriteEEPROM"));
    });
    watch.start(2);
    TFormMsgBox& messages = program.Windows().MsgBox();
    struct Transfer {
        const char* button;
        const char* result;
    };
    for (const Transfer& t : {Transfer{"ReadEEPROM", "The configuration was read from the device successfully"},
                              Transfer{"WriteEEPROM", "The device was programmed successfully"}}) {
        SCOPED_TRACE(t.button);
        abortDuring = otherDuring = false;
        hintsDuring.clear();
        program.Find<QAbstractButton>(t.button)->click();
        ASSERT_TRUE(test::RunLoopUntil([&] { return messages.isVisible(); }, 20000));
        EXPECT_EQ(Shown(messages.Label1->text()), t.result);
        messages.BtnOk->click();
        EXPECT_TRUE(abortDuring);
        EXPECT_FALSE(otherDuring);
        EXPECT_EQ(hintsDuring, std::set<std::string>{"A read or write is under way."});
        // The buttons follow the end of the transfer on the next ticks.
        test::RunLoopUntil([&] { return ButtonsOf(program) == configured; });
        EXPECT_EQ(ButtonsOf(program), configured) << MetaStateName(session.GetMetaState());
    }
    watch.stop();

    // Disconnected, and connected again.
    if (session.GetMetaState() != TMetaState::StateDiscon) program.Find<QAbstractButton>("BtnConnect")->click();
    ASSERT_TRUE(test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; }, 15000));
    EXPECT_EQ(ButtonsOf(program), configured);
    program.Find<QAbstractButton>("BtnConnect")->click();
    EXPECT_EQ(session.GetMetaState(), TMetaState::StateConnecting_);
    EXPECT_EQ(ButtonsOf(program), configured);
    ASSERT_TRUE(test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateNormal; }, 15000));
    EXPECT_EQ(ButtonsOf(program), configured);
    program.Find<QAbstractButton>("BtnConnect")->click();
    test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; });
}

// Double-clicking the port label opens the port search. Besides the ports
// of the system it lists the port of the command line and the one typed
// into the box, whole, probes them, and preselects the device of the
// highest generation, which OK makes the port.
TEST(Shell, ThePortSearchProbesThePortsTheUserNamed) {
    sim::Gen2Options second;
    second.device_id = 0x01DA02;
    second.version = 0x0200;
    auto generation2 = test::SampleDevice(std::make_unique<sim::Gen2Persona>(second), "01-DA-02.xml");
    auto generation3 = test::SampleDevice(std::make_unique<sim::Gen3DevicePersona>(Communicator()), "01-DA-02.xml");

    ProgramHarness program({"/PORT=" + generation3->SlavePath()});
    ASSERT_TRUE(program.Start());
    auto* box = program.Find<QComboBox>("ComboComm");
    box->lineEdit()->selectAll();
    for (const QChar c : QString::fromStdString(generation2->SlavePath())) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box->lineEdit(), &key);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box->lineEdit(), &enter);
    ASSERT_EQ(program.Main().Port().CommPort(), generation2->SlavePath());

    TFormAutodetect& search = program.Windows().Autodetect();
    std::vector<std::string> listed, results;
    bool fits = true;
    bool pressed = false;
    bool left = false;
    QElapsedTimer waited;
    WhenModal([&](QWidget* w) { return w == &search; },
              [&](QWidget*) {
                  if (!pressed) {
                      waited.start();
                      for (int row = 0; row < search.Model().rowCount(); ++row) {
                          listed.push_back(search.Model().CellText(row, 0));
                          const QFontMetrics metrics(search.Results()->font());
                          fits = fits && search.Results()->columnWidth(0) >
                                             metrics.horizontalAdvance(QString::fromStdString(listed.back()));
                      }
                      Click(search.GoButton());
                      pressed = true;
                      return false;
                  }
                  if (!search.GoButton()->isEnabled() && waited.elapsed() < 60000) return false;
                  for (int row = 0; row < search.Model().rowCount(); ++row)
                      results.push_back(search.Model().CellText(row, 0) + " " + search.Model().CellText(row, 2));
                  // Without a choice OK stays disabled: the search is left.
                  Click(search.OkButton()->isEnabled() ? search.OkButton() : search.CancelButton());
                  left = true;
                  return true;
              });
    QLabel* label = program.Find<QLabel>("LabelComm");
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), label->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &click);
    ASSERT_TRUE(test::RunLoopUntil([&] { return left; })) << "the search was left";

    for (const std::string& path : {generation2->SlavePath(), generation3->SlavePath()})
        EXPECT_NE(std::find(listed.begin(), listed.end(), path), listed.end()) << path;
    EXPECT_TRUE(fits) << "the port column shows whole paths";
    EXPECT_NE(std::find(results.begin(), results.end(), generation2->SlavePath() + " QVx v2.0"), results.end());
    EXPECT_NE(std::find(results.begin(), results.end(), generation3->SlavePath() + " QVx v3.0"), results.end());
    EXPECT_EQ(program.Main().Port().CommPort(), generation3->SlavePath()) << "the preselected device is taken";
}

// The configuration's own file is offered at the close; another device's
// file that was used last is not: Yes then asks for a new file.
TEST(Shell, TheCloseQuestionOffersOnlyTheConfigurationsOwnFile) {
    test::TempDir files;
    const std::filesystem::path other = files / "communicator.xml";
    std::filesystem::copy_file(test::ShippedDataDir() / "samples/01-DA-02.xml", other);
    const std::string before = test::ReadFile(other);
    struct Case {
        const char* what;
        bool otherDevice;     // a QVA7 configuration is made after the load
        const char* offered;  // the file the question names, or none
    };
    const Case cases[] = {
        {"edited after the load", false, "communicator.xml"},
        {"another device's configuration made after it", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramHarness program;
        program.info->WriteString("Options\\Project", "ConfigFile", other.string());
        ASSERT_TRUE(program.Start());
        ASSERT_NE(program.Main().Session()->ActiveModule(), nullptr) << "the last file loads";
        if (c.otherDevice) ASSERT_TRUE(program.CreateNew(0xA2D380, 2));
        QLineEdit* station = program.Find<QLineEdit>("EditStationName");
        ASSERT_NE(station, nullptr);
        station->setFocus();
        station->setText("Edited");
        program.Find<QAbstractButton>("ReadEEPROM")->setFocus();
        test::RunLoopUntil([&] { return program.EditsCommitted(); });
        ASSERT_FALSE(program.Main().ConfigSaved());

        std::string proposed;
        if (!c.offered)
            WhenModal([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                      [&](QWidget* w) {
                          auto* dialog = qobject_cast<QFileDialog*>(w);
                          proposed = Shown(dialog->selectedFiles().value(0));
                          dialog->reject();
                          return true;
                      });
        const std::size_t asked = program.boxes.texts.size();
        program.Main().close();
        test::RunLoopUntil([&] { return program.Main().Closed(); });
        ASSERT_EQ(program.boxes.texts.size(), asked + 1) << "one question at the close";
        const std::string& question = program.boxes.texts.back();
        if (c.offered) {
            EXPECT_NE(question.find(c.offered), std::string::npos) << question;
            EXPECT_TRUE(program.Main().Closed());
            EXPECT_NE(test::ReadFile(other).find("Edited"), std::string::npos);
            std::filesystem::copy_file(test::ShippedDataDir() / "samples/01-DA-02.xml", other,
                                       std::filesystem::copy_options::overwrite_existing);
        } else {
            EXPECT_EQ(question.find("communicator.xml"), std::string::npos) << question;
            EXPECT_FALSE(proposed.empty()) << "Yes asks for a file";
            EXPECT_NE(std::filesystem::path(proposed).filename(), other.filename());
            EXPECT_FALSE(program.Main().Closed()) << "the cancelled dialog keeps the program";
            EXPECT_EQ(test::ReadFile(other), before);
        }
    }
}

// The message window sizes itself to its text when it shows it, also the
// first time after a start that restored its stored size.
TEST(Shell, TheFirstMessageAfterARestartShowsItsText) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    TFormMsgBox& first = program.Windows().MsgBox();
    first.Add(std::string(120, 'x'), "QV Init", 0x40);
    first.BtnOk->click();
    program.Main().close();
    ASSERT_TRUE(test::RunLoopUntil([&] { return program.Main().Closed(); }, 20000));

    program.program.reset();
    ASSERT_TRUE(program.Start());
    TFormMsgBox& messages = program.Windows().MsgBox();
    const std::string text = "Konfigurace byla \xFAsp\xEC\x9An\xEC na\xE8tena";
    messages.Add(text, "QV Init", 0x40);
    QLabel& label = *messages.Label1;
    const QFontMetrics metrics(label.font());
    test::RunLoopUntil([&] {
        return messages.isVisible() && label.width() >= metrics.horizontalAdvance(label.text());
    });
    ASSERT_TRUE(messages.isVisible());
    EXPECT_EQ(Shown(label.text()), text);
    EXPECT_GE(label.width(), metrics.horizontalAdvance(label.text()));
    EXPECT_GE(label.height(), metrics.height());
    EXPECT_TRUE(messages.rect().contains(label.geometry()));
    messages.BtnOk->click();
}

}  // namespace
}  // namespace qv
