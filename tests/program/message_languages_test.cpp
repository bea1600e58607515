// What the program says in each of its languages, as a user meets it: why a
// port typed into the port box cannot be opened (a folder; a link that
// leads round to itself, whose reason only the system's name for it gives),
// the QV6's time fields with the language's decimal separator, and the
// question at closing a changed configuration.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <filesystem>
#include <limits>
#include <string>

#include "tests/core/gui/box_answerer.h"
#include "tests/core/gui/qt_app.h"
#include "tests/platform/pty_pair.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// The first edit not hidden whose name begins with `prefix`; none without
// one.
QLineEdit* FirstEdit(QWidget& window, const QString& prefix) {
    for (QLineEdit* edit : window.findChildren<QLineEdit*>())
        if (edit->objectName().startsWith(prefix) && !edit->isHidden()) return edit;
    return nullptr;
}

TEST(MessageLanguages, PortFailuresTimesAndTheCloseQuestionSpeakTheLanguage) {
    test::PtyPair pty;
    ProgramHarness program({"/PORT=" + pty.SlavePath()});
    ASSERT_TRUE(program.Start());
    const std::string folder = program.dir.path().string();
    const std::string loop = (program.dir / "loop1").string();
    std::filesystem::create_symlink(program.dir / "loop2", program.dir / "loop1");
    std::filesystem::create_symlink(program.dir / "loop1", program.dir / "loop2");

    struct Language {
        std::string name;  // as the chooser lists it
        std::string folder, loop;  // what the port box says of each
        const char* tenth;  // a tenth of a second in the seconds' field
        std::string question;  // at closing a changed new configuration
    };
    const Language languages[] = {
        {"\xC8" "esky", folder + " není sériový port.", loop + " nelze otevřít (chyba systému ELOOP).", "0,1",
         "Konfigurace zařízení byla změněna. Chcete ji uložit do souboru?"},
        {"Deutsch", folder + " ist keine serielle Schnittstelle.",
         loop + " kann nicht geöffnet werden (Systemfehler ELOOP).", "0,1",
         "Die Gerätekonfiguration wurde geändert. Möchten Sie sie in der Datei speichern?"},
        {"English", folder + " is not a serial port.", "Cannot open " + loop + " (system error ELOOP).", "0.1",
         "The device configuration has changed. Do you want to save it to the file?"},
    };
    for (const Language& language : languages) {
        SCOPED_TRACE(language.name);
        program.ChooseLanguage(language.name);

        // The port box with the port open (as Connect opens it), a name
        // typed over it.
        for (const auto& [port, said] : {std::pair{folder, language.folder}, std::pair{loop, language.loop}}) {
            program.Main().Port().SetCommPort(pty.SlavePath());
            ASSERT_TRUE(program.Main().Port().Open());
            const std::size_t asked = program.boxes.texts.size();
            emit program.PortBox()->textActivated(QString::fromStdString(port));
            ASSERT_TRUE(test::RunLoopUntil([&] { return program.boxes.texts.size() > asked; }));
            EXPECT_EQ(program.boxes.texts.back(), said);
        }

        // An input's transition time of a QV6 configuration, 0.1 s: made
        // in the language, and shown in it once the language changed.
        if (!program.Main().Session()->ActiveModule()) ASSERT_TRUE(program.CreateNew(0xA0D302, 2));
        const QLineEdit* seconds = FirstEdit(program.Main(), "EditDinLH3_");
        ASSERT_NE(seconds, nullptr);
        EXPECT_TRUE(test::RunLoopUntil([&] { return seconds->text().toStdString() == language.tenth; }))
            << seconds->text().toStdString();

        // Closing it changed: Yes asks for a file, whose dialog is cancelled.
        program.Main().SetConfigSaved(false);
        bool saveAs = false;
        test::WhenModal([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                        [&](QWidget* w) {
                            saveAs = true;
                            qobject_cast<QFileDialog*>(w)->reject();
                            return true;
                        });
        const std::size_t asked = program.boxes.texts.size();
        program.Main().close();
        ASSERT_TRUE(test::RunLoopUntil([&] { return saveAs; }));
        ASSERT_EQ(program.boxes.texts.size(), asked + 1);
        EXPECT_EQ(program.boxes.texts.back(), language.question);
        EXPECT_FALSE(program.Main().Closed());
        program.Main().SetConfigSaved(true);
    }
}

// Closing a changed configuration that has a file of its own: the question
// names the file inside its language's sentence, where the language puts
// it, the question mark right after the last word; the path as the system
// spells it.
TEST(MessageLanguages, TheCloseQuestionNamesTheFileInsideItsSentence) {
    test::TempDir mine;
    const std::filesystem::path file = mine / "zkouška" / "pump.xml";
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::copy_file(test::ShippedDataDir() / "samples/01-DA-02.xml", file);
    ProgramHarness program({file.string()});
    ASSERT_TRUE(program.Start());
    // The close's questions are this test's, each cancelled.
    program.boxes.answerAfterMs = std::numeric_limits<int>::max();
    test::BoxAnswerer atClose({}, QMessageBox::Cancel);
    const std::string path = file.string();
    struct Language {
        std::string name;  // as the chooser lists it
        std::string question;
    };
    const Language languages[] = {
        {"\xC8" "esky", "Konfigurace zařízení byla změněna. Chcete ji uložit do souboru " + path + "?"},
        {"Deutsch", "Die Gerätekonfiguration wurde geändert. Möchten Sie sie in der Datei " + path + " speichern?"},
        {"English", "The device configuration has changed. Do you want to save it to the file " + path + "?"},
    };
    for (const Language& language : languages) {
        SCOPED_TRACE(language.name);
        program.ChooseLanguage(language.name);
        program.Main().SetConfigSaved(false);
        const std::size_t asked = atClose.texts.size();
        program.Main().close();
        ASSERT_TRUE(test::RunLoopUntil([&] { return atClose.texts.size() > asked; }));
        EXPECT_EQ(atClose.texts.back(), language.question);
        EXPECT_FALSE(program.Main().Closed());
    }
    program.Main().SetConfigSaved(true);
}

}  // namespace
}  // namespace qv
