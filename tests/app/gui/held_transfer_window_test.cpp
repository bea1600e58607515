// The program's windows as the program block makes them, writing a new
// configuration to a simulated device of another kind: the question whether
// to replace the configuration stays open for three seconds, and whatever
// the answer, nothing reaches the device and the result is no success: an
// interrupted write, or one refused with its reason.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/main_form.h"
#include "app/gui/msg_box_window.h"
#include "app/main_options.h"
#include "app/station_secrets.h"
#include "devices/basic/gui/basic_devices_gui.h"
#include "platform/url_opener.h"
#include "tests/app/app_fakes.h"
#include "tests/core/gui/qt_app.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gen3_device.h"
#include "tests/test_util.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

class NoUrlOpener : public IUrlOpener {
public:
    bool SchemeAvailable(const std::string&) override { return false; }
    bool Open(const std::string&, std::string&) override { return false; }
};

// Answers the modal boxes in order, each once it has been open for its time.
class LateAnswers {
public:
    struct Answer {
        QMessageBox::StandardButton button;
        std::chrono::milliseconds after;
    };
    explicit LateAnswers(std::deque<Answer> script) : script_(std::move(script)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(10);
    }
    std::vector<std::string> texts;
    std::vector<std::chrono::steady_clock::duration> openFor;

private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        const auto now = std::chrono::steady_clock::now();
        if (box != shown_) {
            shown_ = box;
            since_ = now;
            texts.push_back(box->text().toStdString());
        }
        const Answer answer = script_.empty() ? Answer{QMessageBox::Cancel, {}} : script_.front();
        if (now - since_ < answer.after) return;
        if (!script_.empty()) script_.pop_front();
        openFor.push_back(now - since_);
        shown_ = nullptr;
        if (QAbstractButton* button = box->button(answer.button))
            button->click();
        else
            box->reject();
    }

    std::deque<Answer> script_;
    QTimer timer_;
    QMessageBox* shown_ = nullptr;
    std::chrono::steady_clock::time_point since_;
};

TEST(HeldTransferWindow, TheAnswerGivenAfterThreeSecondsLetsNothingThrough) {
    const QMessageBox::StandardButton answers[] = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    for (const auto answer : answers) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : answer == QMessageBox::No ? "No" : "Cancel");
        test::TempDir dir;
        test::ScopedEnv home{"HOME", (dir / "home").string()};
        test::ScratchStore scratch{dir};
        scratch.appInfo.WriteInteger("Options", "FirstTime", 0);
        scratch.appInfo.WriteString("Options\\General", "Language", "\xC8" "esky");  // the name in its code page
        scratch.Enable("01DA0_123_01");

        // A device of another kind than the configuration to be written.
        sim::Gen3DeviceOptions options;
        options.device_id = 0x01DA03;
        options.version = 0x0108;
        options.status_interval_ms = 50;
        sim::DeviceSimulator device(std::make_unique<sim::Gen3DevicePersona>(options));
        const sim::Memory before = sim::RandomMemory(8);
        device.SetMemory(before);
        device.Start();

        TModuleFactories modules;
        TFormMainSetup setup;
        setup.Store = &scratch.store;
        setup.Modules = &modules;
        setup.Arguments = {"/PORT=" + device.SlavePath()};
        setup.DataDir = dir / "data";
        setup.WithSound = false;
        auto main = std::make_unique<TFormMain>(std::move(setup));
        RegisterBasicDevicesGui(modules, TDeviceFrameServices{.Terminal = &main->Terminal(),
                                                              .DataFolder = dir / "data",
                                                              .TabImage = {}});
        TFileStationSecrets secrets{dir / "secrets"};
        NoUrlOpener opener;
        auto windows = std::make_unique<TProgramWindows>(*main, secrets, opener);
        main->show();
        ASSERT_TRUE(test::RunLoopUntil([&] { return main->Running(); }));

        // A new 01-DA-02 configuration in place of the 01-DA-03 one the
        // start-up plugged, written with the Write button; the device's
        // question stays open for three seconds.
        LateAnswers late({{QMessageBox::Yes, std::chrono::milliseconds(0)},
                          {answer, std::chrono::milliseconds(3000)}});
        VUniModule& session = *main->Session();
        session.CreateNewClick(0x01DA02, 0x0200);
        ASSERT_NE(session.ActiveModule(), nullptr);
        auto* write = main->findChild<QPushButton*>("WriteEEPROM");
        ASSERT_NE(write, nullptr);
        ASSERT_TRUE(test::RunLoopUntil([&] { return write->isEnabled(); }));
        write->click();
        ASSERT_TRUE(test::RunLoopUntil(
            [&] {
                return windows->MsgBox().Queue().Size() > 0 && session.GetMetaState() == TMetaState::StateDiscon;
            },
            20000));
        test::RunLoopUntil([] { return false; }, 200);

        ASSERT_EQ(late.texts.size(), 2u);
        EXPECT_NE(late.texts[1].find("Bylo nalezeno jiné zařízení"), std::string::npos) << late.texts[1];
        EXPECT_GE(late.openFor.at(1), std::chrono::milliseconds(3000));
        EXPECT_TRUE(device.GetMemory() == before) << "the device's memory changed";
        ASSERT_EQ(windows->MsgBox().Queue().Size(), 1u);
        // Taken the device's configuration, the write was interrupted;
        // refused the device, it was refused, and the device named.
        EXPECT_EQ(test::Utf8(windows->MsgBox().Queue().First()->Text),
                  answer == QMessageBox::Yes ? "Programování zařízení bylo přerušeno"
                                             : "Bylo nalezeno jiné zařízení (QV1 Siemens A1/TC35), než pro které je "
                                               "nahrána konfigurace.\nKonfigurace nebyla do zařízení zapsána.");
        // The configuration that was to be written stays unless the user
        // took the device's.
        EXPECT_EQ(session.Image().EEPROMid.GetId(), answer == QMessageBox::Yes ? 0x01DA03u : 0x01DA02u);

        windows->MsgBox().BtnOkClick();
        main->close();
        test::RunLoopUntil([&] { return main->Closed(); });
        windows.reset();
        main.reset();
    }
}

}  // namespace
}  // namespace qv
