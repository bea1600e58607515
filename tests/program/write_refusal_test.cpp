// A configuration goes only into the device it was made for, as a user meets
// it: the program connected to a simulated QVA7 (generation 4, 2.3) and a
// configuration of another device, or of another major version, loaded
// afterwards: Write shows why in a box, in the language chosen, naming the
// device found, and the device's memory stays as it was; another minor
// version of the QVA7 is written. A write that connects first asks about
// the device it finds, naming it in each language, and when the user
// refuses it says that it was refused. Unattended, such a write ends with
// exit code 2 and its reason on the standard error output, and the device
// keeps its memory.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/gui/qt_text.h"
#include "platform/wall_clock.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/program_harness.h"
#include "tests/program/sample_device.h"
#include "tests/program/unattended_run.h"
#include "tests/sim/sim_gen4_device.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

std::filesystem::path Sample(const char* name) { return test::ShippedDataDir() / "samples" / name; }

// A QVA7 of version `version` whose memory is erased; its password is the
// one a new station offers, so Yes to the password question logs in.
std::unique_ptr<sim::DeviceSimulator> Qva7(std::uint16_t version) {
    sim::Gen4DeviceOptions options;
    options.password = "8619";
    options.version = version;
    sim::Memory erased;
    erased.fill(0xFF);
    return test::StartedDevice(std::make_unique<sim::Gen4DevicePersona>(options), erased);
}

// Loads a shipped sample as the user does: File - Load sample
// configuration, the file chosen in its dialog (the question whether to load
// another device's file is answered as the harness answers).
void LoadSample(ProgramHarness& program, const char* name) {
    const std::filesystem::path file = Sample(name);
    test::WhenModal([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                    [file](QWidget* w) {
                        auto* dialog = qobject_cast<QFileDialog*>(w);
                        dialog->selectFile(QString::fromStdString(file.string()));
                        static_cast<QDialog&>(*dialog).accept();
                        return true;
                    });
    program.Main().findChild<QAction*>("MenuLoadExample")->trigger();
    test::RunPostedWork();
}

// The memory of a device the sample `name` was written to: its bytes (the
// QVA7 takes the PC's clock, which the tests hold still), the rest erased.
sim::Memory SampleWritten(const char* name) { return test::ErasedMemoryHolding(test::SampleMemory(Sample(name))); }

// The PC's clock, held still.
struct StillClock {
    FakeWallClock clock{1772366400};  // 2026-03-01 12:00 UTC
    ScopedWallClock scoped{clock};
};

sim::Memory Erased() {
    sim::Memory erased;
    erased.fill(0xFF);
    return erased;
}

// Write, as the user clicks it; the boxes it shows and the messages it
// queues (each taken off as the user does with OK), once the write has
// ended or the box has been answered.
struct Written {
    std::vector<std::string> boxes;
    std::vector<std::string> messages;
};
Written Write(ProgramHarness& program) {
    const std::size_t before = program.boxes.texts.size();
    program.Find<QAbstractButton>("WriteEEPROM")->click();
    TFormMsgBox& queue = program.Windows().MsgBox();
    test::RunLoopUntil([&] { return program.boxes.texts.size() > before || queue.isVisible(); }, 30000);
    // The write over (or never begun); then anything else it would show.
    VUniModule& session = *program.Main().Session();
    test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateNormal; }, 30000);
    test::RunLoopFor(300);
    Written shown;
    shown.boxes.assign(program.boxes.texts.begin() + static_cast<std::ptrdiff_t>(before), program.boxes.texts.end());
    for (int i = 0; i < 20 && queue.isVisible(); ++i) {
        shown.messages.push_back(queue.Label1->text().toStdString());
        queue.BtnOk->click();
        test::RunPostedWork();
    }
    return shown;
}

TEST(WriteRefusal, AnotherDevicesOrVersionsConfigurationIsRefusedWithItsReasonInEachLanguage) {
    struct Language {
        std::string name;  // as the chooser lists it
        std::string otherDevice, otherVersion;
    };
    const Language languages[] = {
        {"\xC8" "esky",
         "Bylo nalezeno jiné zařízení (QVA7), než pro které je nahrána konfigurace.\n"
         "Konfigurace nebyla do zařízení zapsána.",
         "Bylo nalezeno zařízení jiné verze (2.3), než pro jakou je nahrána aktuální konfigurace (1.40).\n"
         "Konfigurace nebyla do zařízení zapsána."},
        {"Deutsch",
         "Es wurde ein anderes Gerät (QVA7) gefunden als das, für das die Konfiguration geladen ist.\n"
         "Die Konfiguration wurde nicht in das Gerät geschrieben.",
         "Es wurde ein Gerät einer anderen Version gefunden (2.3) als die, für die die aktuelle Konfiguration "
         "geladen ist (1.40).\nDie Konfiguration wurde nicht in das Gerät geschrieben."},
        {"English",
         "A different device (QVA7) was found than the one the configuration is loaded for.\n"
         "The configuration was not written to the device.",
         "A device of another version was found (2.3) than the one the current configuration is loaded for "
         "(1.40).\nThe configuration was not written to the device."},
    };
    StillClock still;
    const auto device = Qva7(0x0203);
    ProgramHarness program({"/PORT=" + device->SlavePath()});
    ASSERT_TRUE(program.Start());
    // The password question at connecting is answered Yes.
    ASSERT_TRUE(test::ConnectDevice(program));
    VUniModule& session = *program.Main().Session();
    ASSERT_EQ(session.Image().EEPROMid.GetId(), 0xA2D380u);
    // From here each box stands a while before it is answered, as a person
    // reads it: the device must not be written meanwhile.
    program.boxes.answerAfterMs = 1500;

    for (const Language& language : languages) {
        SCOPED_TRACE(language.name);
        program.ChooseLanguage(language.name);
        ASSERT_EQ(program.Language().LanguageName(), language.name);
        struct Loaded {
            const char* sample;
            int major;
            std::string reason;
        };
        for (const Loaded& loaded : {Loaded{"08-D3-02-01.xml", 7, language.otherDevice},
                                     Loaded{"A2-D3-80-v1.xml", 1, language.otherVersion}}) {
            SCOPED_TRACE(loaded.sample);
            // The question whether to load another device's file is answered Yes.
            const std::size_t asked = program.boxes.texts.size();
            LoadSample(program, loaded.sample);
            ASSERT_EQ(session.Image().EEPROMid.VersionMajor, loaded.major);
            EXPECT_EQ(program.boxes.texts.size(), asked + 1) << "the question at loading stays";
            const Written shown = Write(program);
            EXPECT_EQ(shown.boxes, std::vector<std::string>{loaded.reason});
            EXPECT_EQ(shown.messages, std::vector<std::string>{}) << "no success, no failed transfer";
            EXPECT_TRUE(device->GetMemory() == Erased()) << "the device's memory changed";
            EXPECT_EQ(session.GetMetaState(), TMetaState::StateNormal);
        }
    }

    // The QVA7's own configuration of version 2.0 goes to the device of 2.3.
    program.ChooseLanguage("English");
    LoadSample(program, "A2-D3-80.xml");
    ASSERT_EQ(session.Image().EEPROMid.VersionMajor, 2);
    const Written shown = Write(program);
    EXPECT_EQ(shown.boxes, std::vector<std::string>{});
    EXPECT_EQ(shown.messages, std::vector<std::string>{"The device was programmed successfully"});
    EXPECT_TRUE(device->GetMemory() == SampleWritten("A2-D3-80.xml"));

    program.Find<QAbstractButton>("BtnConnect")->click();  // disconnects
    test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; }, 5000);
}

// Write clicked while disconnected connects first and finds a QVA7 where
// another device's configuration is loaded: the question names the device
// found, in each language; the user keeps the configuration (No) or
// cancels (Cancel): the write is refused, said with its reason, not
// "interrupted", and the device keeps its memory.
TEST(WriteRefusal, AWriteTheUserRefusesAtConnectingSaysItWasRefused) {
    struct Case {
        std::string language;  // as the chooser lists it
        QMessageBox::StandardButton answer;
        std::string question, refusal;
    };
    const Case cases[] = {
        {"\xC8" "esky", QMessageBox::No,
         "Bylo nalezeno jiné zařízení (QVA7), než pro které je nahrána konfigurace.\n"
         "Přejete si nahradit stávající mapu paměti?",
         "Bylo nalezeno jiné zařízení (QVA7), než pro které je nahrána konfigurace.\n"
         "Konfigurace nebyla do zařízení zapsána."},
        {"Deutsch", QMessageBox::Cancel,
         "Es wurde ein anderes Gerät (QVA7) gefunden als das, für das die Konfiguration geladen ist.\n"
         "Möchten Sie die aktuelle Speicherbelegung ersetzen?",
         "Es wurde ein anderes Gerät (QVA7) gefunden als das, für das die Konfiguration geladen ist.\n"
         "Die Konfiguration wurde nicht in das Gerät geschrieben."},
        {"English", QMessageBox::No,
         "A different device (QVA7) was found than the one the configuration is loaded for.\n"
         "Do you want to replace the current memory map?",
         "A different device (QVA7) was found than the one the configuration is loaded for.\n"
         "The configuration was not written to the device."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const auto device = test::StartedDevice(
            std::make_unique<sim::Gen3DevicePersona>(test::SampleDeviceOptions(0xA2D380, 0x0200)), Erased());
        ProgramHarness program({"/PORT=" + device->SlavePath()});
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage(c.language);
        LoadSample(program, "08-D3-02-01.xml");
        // The question at connecting (Yes, No and Cancel) is answered here;
        // any other the harness answers (Yes) a while later.
        program.boxes.answerAfterMs = 1000;
        std::string asked;
        test::WhenModal(
            [](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                return box && box->button(QMessageBox::Cancel) && box->button(QMessageBox::No);
            },
            [&](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                asked = box->text().toStdString();
                box->button(c.answer)->click();
                return true;
            });
        program.Find<QAbstractButton>("WriteEEPROM")->click();
        TFormMsgBox& queue = program.Windows().MsgBox();
        ASSERT_TRUE(test::RunLoopUntil([&] { return queue.isVisible(); }, 30000)) << asked;
        EXPECT_EQ(asked, c.question);
        EXPECT_EQ(queue.Label1->text().toStdString(), c.refusal);
        queue.BtnOk->click();
        test::RunPostedWork();
        EXPECT_FALSE(queue.isVisible()) << queue.Label1->text().toStdString();
        EXPECT_TRUE(device->GetMemory() == Erased()) << "the device's memory changed";
    }
}

using test::RunUnattended;
using test::Unattended;

// The line that names the failure of the run, with the port.
const std::string kRefused = "QV Init: the device was refused: ";

// The login requests a device was sent: frames that begin with its code.
int LoginRequests(const sim::DeviceSimulator& device) {
    int count = 0;
    bool frameStart = true;
    for (const char c : device.BytesToDevice()) {
        if (frameStart && static_cast<std::uint8_t>(c) == 0x11) ++count;
        frameStart = c == '\r';
    }
    return count;
}

TEST(WriteRefusal, UnattendedAnotherDevicesOrVersionsFileEndsWithTwoAndTheDeviceKeepsItsMemory) {
    struct Case {
        const char* what;
        const char* file;
        std::uint16_t version;  // the QVA7's
        int exitCode;
        std::string reason;  // a line of the standard error output
    };
    const std::string otherDevice =
        "QV Init: A different device (QVA7) was found than the one the configuration is loaded for. Do you want "
        "to replace the current memory map? [Cancel]";
    const Case cases[] = {
        {"another device", "08-D3-02-01.xml", 0x0200, 2, otherDevice},
        {"another major version", "A2-D3-80-v1.xml", 0x0200, 2,
         "QV Init: A device of another version was found (2.0) than the one the current configuration is loaded "
         "for (1.40). Do you want to replace the current memory map? [No]"},
        {"the device's own", "A2-D3-80.xml", 0x0200, 1, ""},
        {"another minor version", "A2-D3-80.xml", 0x0203, 1, ""},
    };
    StillClock still;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto device = Qva7(c.version);
        const Unattended run = RunUnattended({"/PORT=" + device->SlavePath(), "/WRITE=" + Sample(c.file).string()});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // A refused device is not logged in to, and nobody is asked for its
        // password; the device written is.
        const bool asked = run.err.find("QV Init: Do you want to send the password ********? [Yes]\n") !=
                           std::string::npos;
        if (c.exitCode == 2) {
            EXPECT_NE(run.err.find(c.reason + "\n"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(kRefused + device->SlavePath() + "\n"), std::string::npos) << run.err;
            EXPECT_TRUE(device->GetMemory() == Erased()) << "the device's memory changed";
            EXPECT_EQ(LoginRequests(*device), 0);
            EXPECT_FALSE(asked) << run.err;
        } else {
            EXPECT_TRUE(device->GetMemory() == SampleWritten(c.file));
            EXPECT_EQ(LoginRequests(*device), 1);
            EXPECT_TRUE(asked) << run.err;
        }
    }

    // Connected unattended (/READ=), another device's file loaded in the
    // window and written: refused with its reason, exit code 2.
    const auto device = Qva7(0x0200);
    const Unattended run = RunUnattended({"/PORT=" + device->SlavePath(), "/READ=1"}, [](ProgramHarness& program) {
        VUniModule* session = nullptr;
        ASSERT_TRUE(test::RunLoopUntil([&] {
            session = program.Main().Session();
            return session && session->GetMetaState() == TMetaState::StateNormal;
        }, 30000));
        LoadSample(program, "08-D3-02-01.xml");
        ASSERT_EQ(session->Image().EEPROMid.GetId(), 0x08D302u);
        program.Find<QAbstractButton>("WriteEEPROM")->click();
    });
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("QV Init: A different device (QVA7) was found than the one the configuration is loaded "
                           "for.\nQV Init: The configuration was not written to the device.\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(kRefused + device->SlavePath() + "\n"), std::string::npos) << run.err;
    EXPECT_TRUE(device->GetMemory() == Erased()) << "the device's memory changed";
}

}  // namespace
}  // namespace qv
