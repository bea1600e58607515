// The main window through the connection's states: every text its state
// controls show stands whole beside the longest port path, in each
// language (also one of a language file whose state texts are longer than
// the built-in ones), and a connection from the first click to the
// disconnect never changes the window's width; once connected the port
// label says so.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/gui/qt_text.h"
#include "tests/core/gui/qt_app.h"
#include "tests/core/gui/text_fit.h"
#include "tests/program/program_harness.h"
#include "tests/program/sample_device.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gen3_device.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// A stable name of a USB serial adapter, as the port box lists them.
const std::string kStableName = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

// The built-in languages and one of a file in the configuration folder
// whose state texts are longer than theirs, by name.
std::vector<std::string> Languages(ProgramHarness& program) {
    std::string file = "[General]\r\nLanguageId=0x0409\r\nLanguageName=\"Long\"\r\n[Texts]\r\n";
    for (const auto& list : {std::span<const TStateText>(state_text::kPortLabel),
                             std::span<const TStateText>(state_text::kConnectButton),
                             std::span<const TStateText>(state_text::kPortButton)})
        for (const TStateText& text : list) file += std::string(text.Key) + "=\"" + text.Key + " (long)\"\r\n";
    std::filesystem::create_directories(program.dir / "languages");
    test::WriteFile(program.dir / "languages/long.lng", file);
    program.Language().SetCfgDirectory((program.dir / "languages").string());
    std::vector<std::string> names = test::BuiltInLanguageNames();
    names.push_back("Long");
    return names;
}

TEST(MainWindowStates, EveryStateTextStandsWholeBesideTheLongestPortPath) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    TPortBox* box = program.PortBox();
    const std::string path = program.LongestPortPath();
    box->SetItems({path, kStableName});
    box->SetText(path);
    for (const std::string& language : Languages(program)) {
        SCOPED_TRACE(language);
        program.ChooseLanguage(language);
        // The window has grown to the language's texts.
        EXPECT_EQ(test::SettledCutReport(&program.Main()), "");
        const int width = program.Main().width();
        program.ShowEachStateText([&](const TStateText& text) {
            EXPECT_EQ(test::CutReport(test::FindCutTexts(&program.Main())), "") << text.Key;
            EXPECT_EQ(program.Main().width(), width) << text.Key;
        });
        EXPECT_EQ(box->currentText().toStdString(), path) << "the box holds the whole path";
    }
}

// Connect and Disconnect with the device's frame placed: on a port with a
// long name, with a long stable name in the port box's list from the start.
TEST(MainWindowStates, AConnectionKeepsTheWindowsWidth) {
    sim::DeviceSimulator device(std::make_unique<sim::Gen3DevicePersona>(test::SampleDeviceOptions(0x01DA02, 0x0200)));
    device.Start();
    test::TempDir dir;
    // The longest name a folder takes.
    const std::filesystem::path link = dir.path() / std::string(255, 'p');
    std::filesystem::create_symlink(device.SlavePath(), link);

    for (int l = 0; l < 4; ++l) {
        SCOPED_TRACE(l);
        ProgramHarness program({"/PORT=" + link.string()});
        program.Make();
        program.PortBox()->MoreNames = [] { return std::vector<std::string>{kStableName}; };
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage(Languages(program).at(l));
        EXPECT_EQ(test::SettledCutReport(&program.Main()), "");
        // The device's frame stands before the connection, and the window
        // has taken the width it needs in the language: what follows is the
        // connection's alone.
        ASSERT_TRUE(program.CreateNew(0x01DA02));
        program.Main().SetConfigSaved(true);
        const auto* frameView = program.Find<QScrollArea>("ScrollFrame");
        ASSERT_NE(frameView, nullptr);
        EXPECT_TRUE(test::RunLoopUntil([&] { return frameView->width() >= frameView->sizeHint().width(); }));
        VUniModule& session = *program.Main().Session();
        std::set<int> widths{program.Main().width()};
        std::set<TMetaState> states;
        const auto until = [&](TMetaState state) {
            return test::RunLoopUntil(
                [&] {
                    widths.insert(program.Main().width());
                    states.insert(session.GetMetaState());
                    EXPECT_EQ(test::CutReport(test::FindCutTexts(&program.Main())), "");
                    return session.GetMetaState() == state;
                });
        };
        program.Find<QAbstractButton>("BtnConnect")->click();
        ASSERT_TRUE(until(TMetaState::StateNormal));
        ASSERT_NE(session.ActiveModule(), nullptr) << "the device's frame is placed";
        // The port opened while the device was sought: now it says connected.
        auto* portLabel = program.Find<QLabel>("LabelComm");
        EXPECT_EQ(FromQString(portLabel->text()), StateText(program.Main().Texts(), state_text::kPortOK));
        EXPECT_EQ(portLabel->palette().color(QPalette::WindowText), QColor(Qt::blue));
        program.Find<QAbstractButton>("BtnConnect")->click();
        ASSERT_TRUE(until(TMetaState::StateDiscon));
        EXPECT_TRUE(states.count(TMetaState::StateConnecting_));
        EXPECT_EQ(widths.size(), 1u) << *widths.begin() << " to " << *widths.rbegin() << " px";
    }
}

}  // namespace
}  // namespace qv
