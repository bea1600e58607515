// The window half of the application information component: it saves and
// restores where every window stands and which lies on top, titles message
// boxes with the application name, tells the main window when it is first
// shown and when the message loop runs, shows an optional splash window and
// rescales windows designed at 96 pixels per inch.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/app_info_store.h"
#include "core/file_version_info.h"
#include "core/gui/rescale.h"
#include "core/message_box.h"

namespace qv {

class VOrvAppInfoGui : public QObject, public VOrvAppInfo, public IMessageBox {
    Q_OBJECT

public:
    // Owner: the main window (may be none). Store as for VOrvAppInfo.
    explicit VOrvAppInfoGui(QWidget* Owner, SettingsStore* Store = nullptr);
    ~VOrvAppInfoGui() override;

    // While true the start-up waits; also true while a box of MessageBox is open.
    bool InhibitApplRunning = false;
    // Restoring also applies stored position and size to fixed-size windows.
    bool ResizeNonresizeable = false;
    // Name of a form class (RegisterFormClass) shown as splash window.
    std::string SplashFormClass;
    bool MainVisible = true;    // the main window's visibility when the splash goes
    bool SplashVisible = true;
    std::uint32_t SplashMinTime = 0;  // ms the splash window stays at least
    // Windows (by component name) left out of saving and restoring placements.
    std::vector<std::string> ExceptionList;
    TDesignMetrics DesignMetrics;

    // Once, when the message loop runs (no modal window open, not inhibited).
    std::function<void(VOrvAppInfoGui*)> OnApplRunning;
    // Once, when the owner is first shown, before its own show handling.
    std::function<void(VOrvAppInfoGui*)> OnOwnerFirstShow;

    // Call after setting the properties above: watches the owner's first show
    // and creates the splash window. Throws EQvError when SplashFormClass names
    // no registered class.
    void Loaded();
    // True from the moment the start-up has finished.
    bool StartupDone() const { return startupDone_; }
    // False while a splash window stands in for the main window, which the
    // start-up then shows (MainVisible) when the splash goes.
    bool ShowMainForm() const { return !splash_; }
    QWidget* SplashForm() const { return splash_; }

    // The window classes that SplashFormClass may name, registered by the
    // owner before Loaded.
    using TFormFactory = std::function<QWidget*()>;
    void RegisterFormClass(const std::string& ClassName, TFormFactory Factory);

    // Placements under "Options\Forms\<name>" and the stacking order in
    // "Options\Forms" "ZOrder", topmost first.
    void SaveFormPlacement(QWidget* Form);
    void LoadFormPlacement(QWidget* Form, bool RestoreVisibility, bool ResizeFixed);
    // Whether a placement of the window is stored (it stands where the user
    // left it).
    bool HasStoredPlacement(const QWidget* Form);
    // Skip: names joined by "|"; those are not saved but still listed in ZOrder.
    void SaveFormsPlacement(const std::string& Skip = std::string());
    void LoadFormsPlacement() { LoadFormsPlacementEx(true, ResizeNonresizeable); }
    void LoadFormsPlacementEx(bool RestoreVisibility, bool ResizeFixed);
    // Every window of the application, a window's own windows before it,
    // without those in ExceptionList.
    std::vector<QWidget*> CollectForms() const;
    // Windows seen shown or activated, the most recent first. The window
    // system does not always tell the stacking order, so the order of
    // activation stands in for it.
    std::vector<QWidget*> StackingOrder() const;

    // A message box with AppName as caption.
    int MsgBox(const std::string& Text, unsigned Flags) { return MessageBox(Text, Flags); }
    int MessageBox(const std::string& Text, unsigned Flags) override;

    TFileVersionInfo& FileVersionInfo() { return versionInfo_; }
    const std::string& ProductName() const { return versionInfo_.ProductName; }
    const std::string& ProductVersion() const { return versionInfo_.ProductVersion; }

    // Rescales a window once in its life for the screen resolution.
    void ScaleForm(QWidget* Form);
    // Rescales a device frame each time it is placed.
    void ScaleComponent(QWidget* Frame);
    bool IsScaled(const QWidget* Form) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void StartupTick();
    void FinishStartup();
    void NoteOnTop(QWidget* Form);

    QPointer<QWidget> owner_;
    bool ownerShown_ = false;
    bool loaded_ = false;
    QTimer startupTimer_;
    bool startupDone_ = false;
    bool applRunningFired_ = false;
    QPointer<QWidget> splash_;
    std::uint32_t splashCreated_ = 0;
    std::vector<QPointer<QWidget>> stack_;   // most recently activated first
    std::vector<QPointer<QWidget>> scaled_;  // ScaledForms
    TFileVersionInfo versionInfo_;
    std::map<std::string, TFormFactory> formClasses_;
};

}  // namespace qv
