// The program as its block composes it, in this process: the main window,
// the windows after it and the device modules with their frames, on the
// offscreen platform, with a scratch settings store whose machine layer is
// the shipped one and with the shipped data folder. Tests drive it through
// its window objects as a user would through the windows.
#pragma once

#include <cstdint>
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/gui/about_window.h"
#include "app/gui/autodetect_window.h"
#include "app/gui/main_form.h"
#include "app/state_texts.h"
#include "devices/qv6/ain7.h"
#include "app/gui/monitoring_window.h"
#include "app/gui/msg_box_window.h"
#include "app/gui/options_window.h"
#include "app/gui/progress_window.h"
#include "app/program/program.h"
#include "settings/gui/ana_in_window.h"
#include "settings/setting.h"
#include "settings/gui/global_user_list_window.h"
#include "settings/gui/phone_list_window.h"
#include "settings/gui/user_list_window.h"
#include "app/station_secrets.h"
#include "core/gui/form_translation.h"
#include "link/gui/port_box.h"
#include "core/app_info_store.h"
#include "platform/settings_store.h"
#include "platform/url_opener.h"
#include "tests/app/app_fakes.h"
#include "tests/core/gui/box_answerer.h"
#include "tests/core/gui/event_loop.h"
#include "tests/test_util.h"

namespace qv::test {

// A device frame the program shows: the device as its new-configuration
// menu tags it (the 8-input alarm communicator by its variant byte) and the
// firmware major version to create, the menu's last when -1. The two
// variants of the alarm communicator are one device: another device stands
// between them, or the second would find the first's configuration plugged.
struct TFrameDevice {
    std::uint32_t Tag;
    int Major = -1;
};
inline constexpr TFrameDevice kFrameDevices[] = {{0x01DA01},   {0x01DA02}, {0x01DA03},   {0x03D302},
                                                 {0x08D302},   {0x30D382}, {0x0108D302}, {0x31D382},
                                                 {0x32D382},   {0xA0D302, 1}, {0xA0D302, 2}, {0x19D382},
                                                 {0xA2D380, 1}, {0xA3D380},
                                                 {0x23D382},   {0xA2D380, 2}};

// The shipped data folder of the source tree (machine defaults, samples).
inline std::filesystem::path ShippedDataDir() { return std::filesystem::path(QV_TEST_SOURCE_DIR) / "../data"; }

class ProgramHarness {
public:
    // The user has run the program before unless `firstRun`.
    explicit ProgramHarness(std::vector<std::string> arguments = {}, bool firstRun = false) {
        std::filesystem::create_directories(dir / "store/machine");
        std::filesystem::copy_file(ShippedDataDir() / "settings.ini", dir / "store/machine/settings.ini");
        store = std::make_unique<SettingsStore>(
            SettingsLocation{dir / "store/user/settings.ini", dir / "store/machine/settings.ini"});
        info = std::make_unique<VOrvAppInfo>(store.get());
        info->SetAppName("QV Init");
        if (!firstRun) info->WriteInteger("Options", "FirstTime", 0);
        arguments_ = std::move(arguments);
    }
    ~ProgramHarness() {
        if (program) program->Main().Release();
        program.reset();
    }

    // Makes the program; Start shows it and waits for its running stage.
    TProgram& Make() {
        TProgramSetup setup;
        setup.Arguments = arguments_;
        setup.DataDir = ShippedDataDir();
        setup.Store = store.get();
        setup.WithSound = false;
        setup.Secrets = std::make_unique<TFileStationSecrets>(dir / "secrets");
        setup.Opener = opener ? std::move(opener) : std::make_unique<NoUrlOpener>();
        program = std::make_unique<TProgram>(std::move(setup));
        program->Main().OnMainTick = [this] { ++ticks; };
        return *program;
    }
    bool Start() {
        if (!program) Make();
        program->Main().show();
        return RunLoopUntil([this] { return program->Main().Running() && ticks > 0; }, 20000);
    }

    TFormMain& Main() { return program->Main(); }
    TProgramWindows& Windows() { return program->Windows(); }
    VOrvLanguageGui& Language() { return program->Main().Language(); }

    // The language as the options window's chooser picks it.
    void ChooseLanguage(const std::string& name) { Language().SetLanguageByName(name); }

    // Plugs a new configuration of a device (its variant in the top byte)
    // as the "Nová konfigurace" menu does, of firmware `major` or the last
    // version; false when the menu has no such device.
    bool CreateNew(std::uint32_t device, int major = -1) {
        VUniModule* session = Main().Session();
        if (!session) return false;
        for (const TNewConfigDevice& item : session->NewConfigMenu())
            if (item.Tag == device && !item.Versions.empty()) {
                session->CreateNewClick(item.Tag, MenuVersion(item, major));
                RunPostedWork();  // the frame is translated once the loop reaches it
                return session->ActiveModule() != nullptr;
            }
        return false;
    }
    bool CreateNew(const TFrameDevice& device) { return CreateNew(device.Tag, device.Major); }

    // Whether a tick has committed every edit to the settings, so that a
    // transfer or a file takes what was typed (the configuration counts as
    // changed as soon as a text changes, before that tick).
    bool EditsCommitted() {
        VSettingTop* settings = Main().Session() ? Main().Session()->Settings() : nullptr;
        return settings && !settings->RefreshPending();
    }

    // Types a letter and Enter into the frame's station name as a user
    // does; the name it then holds once the configuration counts as changed,
    // empty when it does not.
    std::string TypeIntoStationName() {
        auto* station = Find<QLineEdit>("EditStationName");
        if (!station) return {};
        for (const auto& [key, text] : {std::pair{Qt::Key_X, QString("X")}, std::pair{Qt::Key_Return, QString()}}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(station, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(station, &release);
        }
        if (!RunLoopUntil([this] { return !Main().ConfigSaved(); })) return {};
        return station->text().toStdString();
    }

    // The QV6 user-selection window, made as a device frame's button makes
    // it (bound to no list here); of another class, an action's editor. One
    // exists at a time: asking for another class frees the one there was.
    QWidget* Qv6UserListWindow(const std::string& className = qv6uw::kWindowClass) {
        IQV6UserListWindows* host = program->Qv6Windows().UserLists;
        return host ? dynamic_cast<QWidget*>(host->Obtain(className)) : nullptr;
    }
    // The action editors' classes.
    static std::vector<std::string> Qv6EditorClasses() { return {qv6ae::kSmsClass, qv6ae::kDtmfClass}; }

    // Every window of the program but the main window (and the action
    // editors).
    std::vector<QWidget*> OtherWindows() {
        TProgramWindows& w = Windows();
        const TQV6Windows& qv6 = program->Qv6Windows();
        return {&w.Options(),
                &w.About(),
                &w.Monitoring(),
                &w.Autodetect(),
                &w.Progress(),
                &w.MsgBox(),
                &w.PhoneList(),
                &w.PhonePrefixList(),
                &w.UserList(),
                &w.GlobalUserList(),
                &w.AnaIn(),
                Qv6UserListWindow(),
                dynamic_cast<QWidget*>(qv6.ActionList),
                dynamic_cast<QWidget*>(qv6.ActionKinds),
                dynamic_cast<QWidget*>(qv6.Macros),
                dynamic_cast<QWidget*>(qv6.AnaIn7)};
    }
    // Shows one of them as the program does: the progress window with a
    // transfer's caption, the message window with a message.
    void ShowWindow(QWidget* window) {
        TProgramWindows& w = Windows();
        if (window == &w.Progress())
            w.Progress().Start(Main().Texts().Text("Texts", "ProgressReading", "ProgressReading"), 100, 100);
        else if (window == &w.MsgBox())
            w.MsgBox().Add(Main().Texts().Text("Texts", "EepReadOK", "EepReadOK"), "QV Init", 0x40);
        else
            window->show();
        RunPostedWork();
    }
    void HideWindow(QWidget* window) {
        if (window == &Windows().Progress()) {
            Windows().Progress().Finish();
        } else if (window == &Windows().MsgBox()) {
            // OK takes the message off the queue.
            for (int i = 0; i < 100 && window->isVisible(); ++i) Windows().MsgBox().BtnOk->click();
        } else {
            window->hide();
        }
        RunPostedWork();
    }

    // The pages of the plugged module's frame; none without a frame.
    QTabWidget* FramePages() {
        for (QTabWidget* tabs : Main().findChildren<QTabWidget*>())
            if (tabs->isVisibleTo(&Main())) return tabs;
        return nullptr;
    }

    template <class T>
    T* Find(const char* name) {
        return Main().findChild<T*>(name);
    }

    // Connect, and once connected Read, as a user clicks them; the message
    // the read ends with, whose window is then closed ("" when none came).
    std::string ConnectAndRead() {
        VUniModule& session = *Main().Session();
        Find<QAbstractButton>("BtnConnect")->click();
        if (!RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateNormal; }, 15000)) return "";
        Find<QAbstractButton>("ReadEEPROM")->click();
        TFormMsgBox& messages = Windows().MsgBox();
        if (!RunLoopUntil([&] { return messages.isVisible(); }, 20000)) return "";
        const std::string message = messages.Label1->text().toStdString();
        HideWindow(&messages);
        return message;
    }

    TPortBox* PortBox() { return Find<TPortBox>("ComboComm"); }
    // A port path as long as the port box's edit takes.
    std::string LongestPortPath() {
        const std::string prefix = "/dev/serial/by-id/usb-";
        return prefix + std::string(PortBox()->lineEdit()->maxLength() - prefix.size(), 'x');
    }

    // Each text the connection shows in the main window's controls that
    // follow its state (the port label, the Connect button, the port
    // button) shown in turn, as the connection shows it in the current
    // language; `seen` is called after each. The next tick shows the
    // connection's own again.
    void ShowEachStateText(const std::function<void(const TStateText&)>& seen) {
        TFormMain& main = Main();
        const ITextSource& texts = main.Texts();
        for (const TStateText& text : state_text::kPortLabel) {
            main.SetPortLabelText(StateText(texts, text));
            seen(text);
        }
        for (const TStateText& text : state_text::kConnectButton) {
            main.SetConnectButton(StateText(texts, text), StateText(texts, text));
            seen(text);
        }
        for (const TStateText& text : state_text::kPortButton) {
            main.SetPortButton(StateText(texts, text));
            seen(text);
        }
    }

    TempDir dir;
    // The desktop's opener of reports and links, set before Make; none
    // opens nothing.
    std::unique_ptr<IUrlOpener> opener;
    // Questions are answered Yes; other boxes are closed.
    BoxAnswerer boxes{{}, QMessageBox::Yes};
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<VOrvAppInfo> info;
    std::unique_ptr<TProgram> program;
    int ticks = 0;

private:
    std::vector<std::string> arguments_;
};

// Runs `act` on the modal window once `ready` finds it up, and again at the
// next look while `act` answers false (it waits for something in it).
inline void WhenModal(std::function<bool(QWidget*)> ready, std::function<bool(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, ready, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !ready(modal) || !act(modal)) return;
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

// The built-in languages by their names, in the order they are checked.
inline const std::vector<std::string>& BuiltInLanguageNames() {
    static const std::vector<std::string> names = {"\xC8" "esky", "Deutsch", "English"};
    return names;
}

}  // namespace qv::test
