// Configuration files as a user meets them: a load he declines (No to
// loading another device's file or dump and to importing its values, Cancel
// at the save question or at the Save As it opens) says nothing more and
// keeps his configuration; values imported are asked for at close; a file
// whose lists the load emptied saves, loads and saves again to the same
// file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <limits>
#include <string>

#include "app/main_options.h"
#include "app/save_question.h"
#include "core/gui/qt_text.h"
#include "tests/core/gui/box_answerer.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/file_dialogs.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ChooseThrough;
using test::ProgramHarness;

// Cancels every Save As dialog that opens while it lives.
class TSaveAsCancelled {
public:
    TSaveAsCancelled() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != "SaveDialog1") return;
            ++opened;
            dialog->reject();
        });
        timer_.start(5);
    }
    int opened = 0;

private:
    QTimer timer_;
};

// An unsupported device's dump: `dump` as another device's.
void MakeUnsupported(const std::filesystem::path& dump) {
    std::string bytes = test::ReadFile(dump);
    ASSERT_GT(bytes.size(), 6u);
    // The identification's three bytes, lowest first, after the header's
    // length and the size code.
    bytes.replace(3, 3, "\x77\x77\x77");
    test::WriteFile(dump, bytes);
}

// A load the user declines, or that is refused, leaves his configuration as
// it was: changes he did not save stay changed (No at the save question
// only let the load replace them), so the close still asks for them.
TEST(ConfigFiles, ALoadTheUserDeclinesSaysNothingAndKeepsTheConfiguration) {
    enum class TFile { Sample, Dump, UnsupportedDump };
    struct Case {
        const char* what;
        bool changed;  // the configuration changed, in no file: the save question, then Save As
        TFile file;    // the QV6's sample, a QVA7's dump, or a dump of a device no module serves
        std::deque<QMessageBox::StandardButton> answers;
        std::size_t questions;  // every box shown
        std::size_t errors;     // of them, the error boxes that end a refused load
    };
    const Case cases[] = {
        {"No to another device's file, No to the import", false, TFile::Sample, {QMessageBox::No, QMessageBox::No}, 2,
         0},
        {"Cancel at the save question", true, TFile::Sample, {QMessageBox::Cancel}, 1, 0},
        {"Yes at the save question, its Save As cancelled", true, TFile::Sample, {QMessageBox::Yes}, 1, 0},
        {"No to another device's dump", false, TFile::Dump, {QMessageBox::No}, 1, 0},
        {"Cancel at the save question, a dump", true, TFile::Dump, {QMessageBox::Cancel}, 1, 0},
        {"No at the save question, No to another device's file, No to the import", true, TFile::Sample,
         {QMessageBox::No, QMessageBox::No, QMessageBox::No}, 3, 0},
        {"No at the save question, No to another device's dump", true, TFile::Dump,
         {QMessageBox::No, QMessageBox::No}, 2, 0},
        // One failure, one box: the file and why it is refused.
        {"No at the save question, Yes to an unsupported device's dump", true, TFile::UnsupportedDump,
         {QMessageBox::No, QMessageBox::Yes}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramHarness program;
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage("English");
        std::filesystem::path loaded = test::ShippedDataDir() / "samples/A0-D3-02.xml";
        if (c.file != TFile::Sample) {
            loaded = program.dir / "q7.eep";
            ASSERT_TRUE(program.CreateNew(0xA2D380, 2));
            ChooseThrough(program, "MenuFileSaveDevCfg", loaded);
            ASSERT_TRUE(std::filesystem::exists(loaded));
            if (c.file == TFile::UnsupportedDump) MakeUnsupported(loaded);
        }
        ASSERT_TRUE(program.CreateNew(0x01DA02));
        auto* station = program.Find<QLineEdit>("EditStationName");
        ASSERT_NE(station, nullptr);
        if (c.changed) ASSERT_NE(program.TypeIntoStationName(), "");
        const std::string name = FromQString(station->text());
        const std::string device = program.Main().Session()->CurrentDeviceName();

        // Only the test answers, and a Save As is cancelled.
        program.boxes.answerAfterMs = std::numeric_limits<int>::max();
        {
            test::BoxAnswerer answers(c.answers, QMessageBox::Cancel);
            TSaveAsCancelled saveAs;
            ChooseThrough(program, "MenuFileLoadDevCfg", loaded);
            EXPECT_EQ(answers.texts.size(), c.questions);
            std::size_t errors = 0;
            for (const std::string& text : answers.texts)
                if (text.find("unsupported") != std::string::npos || text.find("Error") != std::string::npos) ++errors;
            EXPECT_EQ(errors, c.errors);
            if (c.errors > 0 && !answers.texts.empty()) {
                const std::string& told = answers.texts.back();
                EXPECT_NE(told.find("Error reading the file " + loaded.string() + "\n"), std::string::npos) << told;
                EXPECT_NE(told.find("unsupported device"), std::string::npos) << told;
            }
            EXPECT_EQ(saveAs.opened, c.answers.front() == QMessageBox::Yes ? 1 : 0);
        }
        EXPECT_EQ(program.Main().Session()->CurrentDeviceName(), device);
        EXPECT_EQ(FromQString(station->text()), name);
        EXPECT_EQ(program.Main().ConfigSaved(), !c.changed) << "the changes lost their mark";

        // The close asks for the changes still on screen, and only for them.
        test::BoxAnswerer atClose({QMessageBox::No}, QMessageBox::Cancel);
        program.Main().close();
        ASSERT_TRUE(test::RunLoopUntil([&] { return program.Main().Closed(); }, 30000));
        EXPECT_EQ(atClose.texts.size(), c.changed ? 1u : 0u);
        if (c.changed && !atClose.texts.empty())
            EXPECT_TRUE(IsSaveQuestion(FromQString(QString::fromStdString(atClose.texts.front())),
                                       program.Main().Texts()))
                << atClose.texts.front();
    }
}

// Values imported from another device's file are in no file of the
// configuration: the close asks to save them, and the configuration's own
// file stays as it was. That file stays the configuration's: the close
// question names it, Save As offers it and the next start opens it, not the
// file the values came from.
TEST(ConfigFiles, ValuesImportedFromAnotherDevicesFileAreAskedForAtClose) {
    for (const char* own : {"19-D3-82.xml", "30-D3-82.xml"}) {
        SCOPED_TRACE(own);
        ProgramHarness program;
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage("English");
        const std::filesystem::path file = program.dir / own;
        std::filesystem::copy_file(test::ShippedDataDir() / "samples" / own, file);
        ChooseThrough(program, "MenuFileLoadDevCfg", file);
        VUniModule& session = *program.Main().Session();
        ASSERT_NE(session.ActiveModule(), nullptr);
        ASSERT_TRUE(program.Main().ConfigSaved());
        const std::string before = test::ReadFile(file);

        // No to loading the other device's file, Yes to importing its values;
        // No at the close.
        program.boxes.answerAfterMs = std::numeric_limits<int>::max();
        test::BoxAnswerer answers({QMessageBox::No, QMessageBox::Yes, QMessageBox::No}, QMessageBox::Cancel);
        ChooseThrough(program, "MenuFileLoadDevCfg", test::ShippedDataDir() / "samples/01-DA-02.xml");
        ASSERT_EQ(answers.texts.size(), 2u);
        ASSERT_NE(session.ActiveModule(), nullptr);
        // As the device takes the name ("SampleQV2" where it allows no blank).
        auto* station = program.Find<QLineEdit>("EditStationName");
        ASSERT_NE(station, nullptr);
        EXPECT_NE(FromQString(station->text()).find("QV2"), std::string::npos) << "the station name is imported";
        const test::Offered offered = test::DialogOf(program, "MenuFileSaveDevCfg");
        EXPECT_EQ(offered.name, own);
        std::error_code ec;
        EXPECT_TRUE(std::filesystem::equivalent(offered.folder, program.dir.path(), ec)) << offered.folder;

        program.Main().close();
        ASSERT_TRUE(test::RunLoopUntil([&] { return program.Main().Closed(); }, 30000));
        ASSERT_EQ(answers.texts.size(), 3u) << "the close asks to save the imported values";
        EXPECT_NE(answers.texts.back().find(file.string()), std::string::npos) << answers.texts.back();
        EXPECT_EQ(test::ReadFile(file), before);
        EXPECT_EQ(program.info->ReadPath("Options\\Project", "ConfigFile", ""), file.string())
            << "the next start would open the file the values came from";
    }
}

// A file loaded whole after an import is the configuration's file again:
// Save offers it, the close asks nothing, and the next start opens it. The
// import's mark does not outlive it, whether the later file is a
// configuration file or a dump.
TEST(ConfigFiles, AWholeLoadAfterAnImportIsTheConfigurationsFile) {
    for (const char* later : {"later.xml", "later.eep"}) {
        SCOPED_TRACE(later);
        ProgramHarness program;
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage("English");
        const std::filesystem::path own = program.dir / "own.xml";
        const std::filesystem::path next = program.dir / later;
        std::filesystem::copy_file(test::ShippedDataDir() / "samples" / "30-D3-82.xml", own);
        ChooseThrough(program, "MenuFileLoadDevCfg", own);
        ASSERT_TRUE(program.Main().ConfigSaved());
        ChooseThrough(program, "MenuFileSaveDevCfg", next);
        ASSERT_TRUE(std::filesystem::exists(next));
        ChooseThrough(program, "MenuFileLoadDevCfg", own);

        // No to loading the other device's file, Yes to importing its
        // values; then No at the save question of the later load.
        program.boxes.answerAfterMs = std::numeric_limits<int>::max();
        test::BoxAnswerer answers({QMessageBox::No, QMessageBox::Yes, QMessageBox::No}, QMessageBox::Cancel);
        ChooseThrough(program, "MenuFileLoadDevCfg", test::ShippedDataDir() / "samples/01-DA-02.xml");
        ASSERT_EQ(answers.texts.size(), 2u);
        ASSERT_FALSE(program.Main().ConfigSaved()) << "nothing was imported";
        ChooseThrough(program, "MenuFileLoadDevCfg", next);
        ASSERT_EQ(answers.texts.size(), 3u) << "the imported values are asked for first";
        EXPECT_TRUE(program.Main().ConfigSaved());
        EXPECT_EQ(test::DialogOf(program, "MenuFileSaveDevCfg").name, later);

        program.Main().close();
        ASSERT_TRUE(test::RunLoopUntil([&] { return program.Main().Closed(); }, 30000));
        EXPECT_EQ(answers.texts.size(), 3u) << "the close asked: " << answers.texts.back();
        EXPECT_EQ(program.info->ReadPath("Options\\Project", "ConfigFile", ""), next.string());
    }
}

// The file's information block without the moment it was written.
std::string WithoutWhen(std::string text) {
    const std::size_t from = text.find("<WrittenOn>");
    const std::size_t to = text.find("</WrittenOn>");
    if (from != std::string::npos && to != std::string::npos) text.erase(from, to - from);
    return text;
}

// A 19-D3-82 3.x file (the menu offers none) whose global user list holds
// a user too long to take and whose first event's user list an entry
// without a position: the load empties both lists.
TEST(ConfigFiles, AFileWhoseListsTheLoadEmptiedSavesTheSameFileAgain) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("English");
    const std::filesystem::path file = program.dir / "emptied.xml";
    test::WriteFile(file, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<EEPROMmap>\n"
                          "  <information>\n    <Device>19-D3-82</Device>\n    <Version>3.0</Version>\n"
                          "  </information>\n  <configuration>\n"
                          "    <GlobalUserList>\n      <User globalID=\"0\">\n        <Name>" +
                              std::string(300, 'N') +
                              "</Name>\n      </User>\n    </GlobalUserList>\n"
                              "    <Events>\n      <Event id=\"0\">\n        <UserList>\n"
                              "          <User globalID=\"x\"/>\n        </UserList>\n      </Event>\n    </Events>\n"
                              "  </configuration>\n</EEPROMmap>\n");
    ChooseThrough(program, "MenuFileLoadDevCfg", file);
    ASSERT_EQ(program.Main().Session()->CurrentDeviceName(), "RADOZ3");

    const std::filesystem::path first = program.dir / "first.xml";
    const std::filesystem::path second = program.dir / "second.xml";
    ChooseThrough(program, "MenuFileSaveDevCfg", first);
    ChooseThrough(program, "MenuFileLoadDevCfg", first);
    ChooseThrough(program, "MenuFileSaveDevCfg", second);
    const std::string saved = WithoutWhen(test::ReadFile(first));
    ASSERT_NE(saved.find("<Version>3.0</Version>"), std::string::npos) << saved;
    EXPECT_EQ(WithoutWhen(test::ReadFile(second)), saved);
}

// A 01-DA-02 2.0 dump whose data length says the whole memory while only 100
// bytes follow, as a user meets it in Czech and in English: given as an argument,
// one box names the file and what is wrong in it, and nothing is plugged
// for it (no question of another device follows); through File - Load over
// a configuration, the same one box, and the configuration stays as it was.
TEST(ConfigFiles, ADamagedDumpIsToldInOneBoxAndChangesNothing) {
    struct Language {
        const char* name;    // as the chooser lists it, Windows-1250
        const char* reason;  // UTF-8
    };
    const Language languages[] = {
        {"\xC8" "esky", "udává 2048 bajtů dat, za ní jich v souboru následuje 100"},
        {"English", "gives 2048 bytes of data; 100 follow it in the file"},
    };
    test::TempDir files;
    const std::filesystem::path dump = files.path() / "damaged.eep";
    std::string bytes = {'\x0C', '\x00', '\x04', '\x02', '\xDA', '\x01', '\x00', '\x02', '\x00', '\x00',
                         '\x00', '\x08', '\x00', '\x00'};
    bytes += std::string(100, '\x00');
    test::WriteFile(dump, bytes);
    const auto toldOnce = [&](const std::vector<std::string>& texts, const Language& language) {
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find(dump.string() + "\n"), std::string::npos) << texts[0];
        EXPECT_NE(texts[0].find(language.reason), std::string::npos) << texts[0];
    };
    for (const Language& language : languages) {
        SCOPED_TRACE(language.name);
        {
            SCOPED_TRACE("given as an argument");
            ProgramHarness program({dump.string()});
            program.info->WriteString(kOptionsGeneralKey, "Language", language.name);
            program.boxes.answerAfterMs = std::numeric_limits<int>::max();
            test::BoxAnswerer answers({}, QMessageBox::No);
            ASSERT_TRUE(program.Start());
            toldOnce(answers.texts, language);
            EXPECT_EQ(program.Main().Session()->ActiveModule(), nullptr);
            EXPECT_EQ(program.Main().Session()->Image().EEPROMid.GetId(), kNoDevice);
        }
        {
            SCOPED_TRACE("through File - Load");
            ProgramHarness program;
            program.info->WriteString(kOptionsGeneralKey, "Language", language.name);
            ASSERT_TRUE(program.Start());
            ASSERT_TRUE(program.CreateNew(0x30D382));
            const std::string station = program.TypeIntoStationName();
            ASSERT_NE(station, "");
            ASSERT_TRUE(test::RunLoopUntil([&] { return program.EditsCommitted(); }));
            const std::string device = program.Main().Session()->CurrentDeviceName();
            program.boxes.answerAfterMs = std::numeric_limits<int>::max();
            test::BoxAnswerer answers({}, QMessageBox::No);
            ChooseThrough(program, "MenuFileLoadDevCfg", dump);
            toldOnce(answers.texts, language);
            EXPECT_EQ(program.Main().Session()->CurrentDeviceName(), device);
            EXPECT_EQ(program.Find<QLineEdit>("EditStationName")->text().toStdString(), station);
            EXPECT_FALSE(program.Main().ConfigSaved()) << "the changes lost their mark";
        }
    }
}

}  // namespace
}  // namespace qv
