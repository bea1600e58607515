// What the main window's file dialogs offer. Load and Load sample open on
// their folders and name a file only when it is there. Save, the close
// question's save and the report propose one name: the device's and, where
// the configuration holds one, its station's, in the configuration folder
// (also for a sample); a configuration loaded from the user's own file,
// through the dialog or named on the command line, proposes that file. A
// remembered folder that is gone opens the nearest one that is there.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "core/gui/qt_text.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/file_dialogs.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ChooseThrough;
using test::DialogOf;
using test::Offered;
using test::ProgramHarness;

// The configuration folder the store remembers, with the name the program
// proposed there before (a file that is not there).
std::filesystem::path RememberedFolder(ProgramHarness& program) {
    const std::filesystem::path folder = program.dir / "configurations";
    std::filesystem::create_directories(folder);
    program.info->WriteString("Options\\Project", "ConfigFile", (folder / "QV Init.xml").string());
    return folder;
}

TEST(FileDialogs, LoadDialogsOpenOnTheirFoldersWithoutAMadeUpName) {
    ProgramHarness again;
    const std::filesystem::path config = RememberedFolder(again);
    ASSERT_TRUE(again.Start());
    const Offered load = DialogOf(again, "MenuFileLoadDevCfg");
    EXPECT_EQ(load.folder, config);
    EXPECT_EQ(load.name, "");
    const Offered sample = DialogOf(again, "MenuLoadExample");
    EXPECT_EQ(sample.folder, std::filesystem::canonical(test::ShippedDataDir() / "samples"));
    EXPECT_EQ(sample.name, "");

    // A file that is there is offered again.
    std::filesystem::copy_file(test::ShippedDataDir() / "samples/A2-D3-80.xml", config / "tank.xml");
    ChooseThrough(again, "MenuFileLoadDevCfg", config / "tank.xml");
    ASSERT_NE(again.Main().Session()->ActiveModule(), nullptr);
    const Offered next = DialogOf(again, "MenuFileLoadDevCfg");
    EXPECT_EQ(next.folder, config);
    EXPECT_EQ(next.name, "tank.xml");
}

// The sample command and its dialog call the sample configuration by one
// word in each language.
TEST(FileDialogs, TheSampleCommandAndItsDialogNameTheSampleAlike) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    const char* const words[] = {"vzorov", "Beispielkonfiguration", "sample configuration"};
    const std::vector<std::string>& languages = test::BuiltInLanguageNames();
    ASSERT_EQ(languages.size(), std::size(words));
    for (std::size_t l = 0; l < languages.size(); ++l) {
        SCOPED_TRACE(languages[l]);
        program.ChooseLanguage(languages[l]);
        QAction* command = program.Main().findChild<QAction*>("MenuLoadExample");
        ASSERT_NE(command, nullptr);
        EXPECT_NE(command->text().remove('&').toStdString().find(words[l]), std::string::npos)
            << command->text().toStdString();
        std::string title;
        DialogOf(program, "MenuLoadExample", [&](QFileDialog& dialog) {
            title = dialog.windowTitle().toStdString();
            dialog.reject();
        });
        EXPECT_NE(title.find(words[l]), std::string::npos) << title;
    }
}

TEST(FileDialogs, SaveProposesOneNameFromTheDeviceAndItsStation) {
    struct Case {
        const char* what;
        std::function<void(ProgramHarness&)> make;
        const char* proposed;
    };
    const auto created = [](std::uint32_t device, int major) {
        return [device, major](ProgramHarness& program) { ASSERT_TRUE(program.CreateNew(device, major)); };
    };
    const auto sample = [](const char* name) {
        return [name](ProgramHarness& program) {
            ChooseThrough(program, "MenuLoadExample", test::ShippedDataDir() / "samples" / name);
            ASSERT_NE(program.Main().Session()->ActiveModule(), nullptr);
        };
    };
    const auto named = [](std::uint32_t device, const char* station) {
        return [device, station](ProgramHarness& program) {
            ASSERT_TRUE(program.CreateNew(device, -1));
            auto* edit = program.Find<QLineEdit>("EditStationName");
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            edit->setText(QString::fromUtf8(station));
            ASSERT_TRUE(test::RunLoopUntil([&] { return program.EditsCommitted(); }));
        };
    };
    const Case cases[] = {
        {"a new QVA7, no station yet", created(0xA2D380, 2), "QVA7.xml"},
        {"a new QV6", created(0xA0D302, 2), "QV6.xml"},
        {"a new communicator", created(0x01DA02, -1), "QV2 Siemens xC35.xml"},
        {"a new alarm communicator, a slash in its name", created(0x08D302, -1), "BX4607-4616 (24).xml"},
        {"a new analogue unit, no station yet", created(0x19D382, -1), "RADOZ3.xml"},
        {"a station typed", named(0xA2D380, "Tank farm"), "QVA7 - Tank farm.xml"},
        {"a station of blanks", named(0xA0D302, "   "), "QV6.xml"},
        {"a station with a path in it", named(0x01DA02, "../../etc/x"), "QV2 Siemens xC35 - ....etcx.xml"},
        {"the QV6 sample", sample("A0-D3-02.xml"), "QV6 - Sample QV6.xml"},
        {"the QVA7 sample", sample("A2-D3-80.xml"), "QVA7 - Sample QVA7.xml"},
        {"the analogue unit's sample", sample("19-D3-82.xml"), "RADOZ3 - SampleRADOZ3.xml"},
        {"the QVA37 sample", sample("A2-D3-80-v1.xml"), "QVA37 - SampleQVA37.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramHarness program;
        const std::filesystem::path folder = RememberedFolder(program);
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage("English");
        c.make(program);
        const Offered save = DialogOf(program, "MenuFileSaveDevCfg");
        EXPECT_EQ(save.name, c.proposed);
        EXPECT_EQ(save.folder, folder) << "never the samples' folder";
        const Offered report = DialogOf(program, "MenuSaveReport");
        EXPECT_EQ(report.name, std::filesystem::path(c.proposed).replace_extension(".html").string());
    }
}

// Saved once, a configuration proposes its own file; so does one loaded
// from the user's file, also when the close question asks for a file.
TEST(FileDialogs, AConfigurationsOwnFileIsProposed) {
    ProgramHarness program;
    RememberedFolder(program);
    ASSERT_TRUE(program.Start());
    const std::filesystem::path folder = program.dir / "mine";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(test::ShippedDataDir() / "samples/A0-D3-02.xml", folder / "pump.xml");
    ChooseThrough(program, "MenuFileLoadDevCfg", folder / "pump.xml");
    ASSERT_NE(program.Main().Session()->ActiveModule(), nullptr);
    EXPECT_EQ(DialogOf(program, "MenuFileSaveDevCfg").name, "pump.xml");

    ASSERT_TRUE(program.CreateNew(0xA2D380, 2));
    EXPECT_EQ(DialogOf(program, "MenuFileSaveDevCfg").name, "QVA7.xml") << "a new configuration has no file";
    ChooseThrough(program, "MenuFileSaveDevCfg", folder / "tank.xml");
    ASSERT_TRUE(std::filesystem::exists(folder / "tank.xml"));
    EXPECT_EQ(DialogOf(program, "MenuFileSaveDevCfg").name, "tank.xml");
}

// A file named on the command line, also relative to the folder the
// program runs in, is the configuration's own as one loaded through the
// dialog: Save proposes it, and the close question names it as a whole path
// without "..", and writes it. The program runs in a folder of the test's
// own, wherever the temporary folder and the build are.
TEST(FileDialogs, AFileOfTheCommandLineIsTheConfigurationsOwn) {
    struct Case {
        const char* what;
        const char* runsIn;  // below the scratch folder
        const char* named;   // empty: the whole path
    };
    const Case cases[] = {
        {"whole path", "", ""},
        {"relative", "", "pump.xml"},
        {"relative, up and down again", "a/b", "../../c/../pump.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir mine;
        const std::filesystem::path folder = std::filesystem::canonical(mine.path());
        const std::filesystem::path file = folder / "pump.xml";
        std::filesystem::copy_file(test::ShippedDataDir() / "samples/A0-D3-02.xml", file);
        std::filesystem::create_directories(folder / c.runsIn);
        std::filesystem::create_directories(folder / "c");
        test::ScopedCwd cwd(folder / c.runsIn);
        ProgramHarness program({*c.named ? std::string(c.named) : file.string()});
        RememberedFolder(program);
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage("English");
        ASSERT_EQ(program.Main().Session()->CurrentDeviceName(), "QV6");
        const Offered save = DialogOf(program, "MenuFileSaveDevCfg");
        EXPECT_EQ(save.name, "pump.xml");
        EXPECT_EQ(save.folder, folder);

        const std::string name = program.TypeIntoStationName();
        ASSERT_NE(name, "");
        // A Save As that opens is cancelled: the close then stops.
        QTimer cancel;
        QObject::connect(&cancel, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) dialog->reject();
        });
        cancel.start(5);
        program.Main().close();
        ASSERT_TRUE(test::RunLoopUntil([&] { return program.Main().Closed(); }, 30000));
        ASSERT_EQ(program.boxes.texts.size(), 1u);
        const std::string& asked = program.boxes.texts[0];
        EXPECT_NE(asked.find(file.string()), std::string::npos) << asked;
        EXPECT_EQ(asked.find("/."), std::string::npos) << asked;
        EXPECT_NE(test::ReadFile(file).find(">" + name + "<"), std::string::npos);
        EXPECT_EQ(program.info->ReadString("Options\\Project", "ConfigFile", ""), file.string())
            << "the next start loads it";
    }
}

// The report's folder, remembered, is gone: its dialog opens in the
// nearest folder there is of it, not in the folder the program runs in.
TEST(FileDialogs, TheReportDialogOpensInTheNearestFolderThereIs) {
    ProgramHarness program;
    const std::filesystem::path reports = program.dir / "reports";
    std::filesystem::create_directories(reports);
    program.info->WriteString("Options\\Project", "DirectoryReport", (reports / "gone/deeper").string());
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.CreateNew(0x01DA02));
    EXPECT_EQ(DialogOf(program, "MenuSaveReport").folder, std::filesystem::canonical(reports));
}

}  // namespace
}  // namespace qv
