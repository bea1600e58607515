// The sample configurations the program ships, as a user meets them: one
// for every device module and variant the new-configuration menu offers,
// each loads into its own, and the sample load command lists them.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>

#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "app/file_commands.h"
#include "core/gui/qt_text.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// A module and the variant of its device it was plugged with.
using TPlugged = std::pair<const VPluggedMemoryMap*, std::uint8_t>;

TPlugged Plugged(VUniModule& session) { return {session.ActiveModule(), session.Image().DeviceVariant}; }

// The two variants of the alarm communicator are one device: a file or a
// new configuration of the one leaves the other plugged. What a step plugs
// is therefore seen after a configuration of another device: this one is
// made first, a new one of the menu's first device whose identification
// differs from `id`'s.
void PlugAnotherThan(VUniModule& session, std::uint32_t id) {
    for (const TNewConfigDevice& device : session.NewConfigMenu())
        if ((device.Tag & 0xFFFFFF) != (id & 0xFFFFFF) && !device.Versions.empty()) {
            session.CreateNewClick(device.Tag, device.Versions.front().Tag);
            return;
        }
}

// Whatever the menu makes (each device and variant, each version) some
// shipped sample plugs: the same module with the same variant.
TEST(ShippedSamples, EveryModuleAndVariantShipsASample) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    VUniModule& session = *program.Main().Session();

    test::NoUrlOpener opener;
    TConfigFileCommands files(session, opener);
    std::map<TPlugged, std::string> samples;
    for (const auto& entry : std::filesystem::directory_iterator(test::ShippedDataDir() / "samples")) {
        if (entry.path().extension() != ".xml") continue;
        // Over another device's configuration (the question whether to load
        // it is answered Yes); over a second one when the first was the
        // sample's own device.
        PlugAnotherThan(session, session.Image().EEPROMid.GetId());
        const std::uint32_t before = session.Image().EEPROMid.GetId();
        ASSERT_TRUE(files.LoadFile(entry.path(), true)) << entry.path();
        if (session.Image().EEPROMid.GetId() == before) {
            PlugAnotherThan(session, before);
            ASSERT_TRUE(files.LoadFile(entry.path(), true)) << entry.path();
        }
        ASSERT_NE(session.ActiveModule(), nullptr) << entry.path();
        samples.emplace(Plugged(session), entry.path().filename().string());
    }

    std::string missing;
    int offered = 0;
    for (const TNewConfigDevice& device : session.NewConfigMenu())
        for (const TNewConfigVersion& version : device.Versions) {
            PlugAnotherThan(session, device.Tag);
            session.CreateNewClick(device.Tag, version.Tag);
            ASSERT_NE(session.ActiveModule(), nullptr) << device.Caption << " " << version.Caption;
            ASSERT_EQ(session.Image().DeviceVariant, device.Tag >> 24) << device.Caption;
            ++offered;
            if (!samples.count(Plugged(session))) missing += "\n  " + device.Caption + " " + version.Caption;
        }
    EXPECT_GT(offered, 10);
    EXPECT_EQ(missing, "") << "no sample plugs the module and variant of:";
}

// File - Load sample lists the 8-input alarm communicator's sample beside
// the others, and loading it plugs the 8-input variant: eight input rows
// that do not scroll, the sample's first message in the first.
TEST(ShippedSamples, LoadSampleListsAndPlugsThe8InputVariant) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    QStringList listed;
    // The folder is listed from the disk, not from the dialog's model, which
    // fills itself from a thread of its own and may not have done so yet.
    test::WhenModal([](QWidget* modal) { return qobject_cast<QFileDialog*>(modal) != nullptr; },
                    [&](QWidget* modal) {
                        auto* dialog = qobject_cast<QFileDialog*>(modal);
                        listed = dialog->directory().entryList(QDir::Files);
                        if (!listed.contains("08-D3-02-01.xml")) {
                            dialog->reject();
                            return true;
                        }
                        dialog->selectFile("08-D3-02-01.xml");
                        QMetaObject::invokeMethod(dialog, "accept");
                        return true;
                    });
    program.Main().findChild<QAction*>("MenuLoadExample")->trigger();

    EXPECT_TRUE(listed.contains("08-D3-02.xml")) << listed.join(" ").toStdString();
    EXPECT_TRUE(listed.contains("08-D3-02-01.xml")) << listed.join(" ").toStdString();
    VUniModule& session = *program.Main().Session();
    ASSERT_NE(session.ActiveModule(), nullptr);
    EXPECT_EQ(session.Image().DeviceVariant, 1);
    EXPECT_EQ(session.Image().EEPROMid.GetId(), 0x08D302u);
    EXPECT_TRUE(program.boxes.texts.empty()) << program.boxes.texts.front();
    EXPECT_TRUE(program.Main().ConfigSaved());
    auto* firstMessage = program.Find<QLineEdit>("EditDinMessLH0");
    ASSERT_NE(firstMessage, nullptr);
    EXPECT_EQ(FromQString(firstMessage->text()), "Entrance opened");
    auto* rows = program.Find<QScrollBar>("SBarDigIn");
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(rows->isHidden());
    EXPECT_FALSE(rows->isEnabled());
}

}  // namespace
}  // namespace qv
