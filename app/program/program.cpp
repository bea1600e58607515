#include "app/program/program.h"

#include <QCoreApplication>

#include "app/gui/progress_window.h"
#include "app/station_secrets.h"
#include "devices/analogue/gui/analogue_devices_gui.h"
#include "devices/basic/gui/basic_devices_gui.h"
#include "devices/qv6/gui/action_editors.h"
#include "devices/qv6/gui/action_list_window.h"
#include "devices/qv6/gui/ain7_window.h"
#include "devices/qv6/gui/frame_qv6v1.h"
#include "devices/qv6/gui/frame_qv6v2.h"
#include "devices/qv6/gui/frame_qva7.h"
#include "devices/qv6/gui/qv6_window_texts.h"
#include "devices/qv6/gui/user_list_window.h"
#include "devices/qv6/qva7_texts.h"
#include "platform/url_opener.h"

namespace qv {

TProgram::TProgram(TProgramSetup Setup)
    : secrets_(Setup.Secrets ? std::move(Setup.Secrets) : OpenStationSecrets()),
      opener_(Setup.Opener ? std::move(Setup.Opener) : std::make_unique<TXdgUrlOpener>()) {
    TFormMainSetup setup;
    setup.Store = Setup.Store;
    setup.Modules = &modules_;
    setup.Arguments = std::move(Setup.Arguments);
    setup.DataDir = Setup.DataDir;
    setup.WithSound = Setup.WithSound;
    setup.Opener = opener_.get();
    main_ = std::make_unique<TFormMain>(std::move(setup));
    // The frames dock the main window's terminal; the controller reads the
    // table, and the language its texts, at the first show.
    // Range files lie next to the executable or in the data folder; the
    // current directory is the one the program runs in when a module reads.
    const TDeviceFrameServices frames{.Terminal = &main_->Terminal(), .DataFolder = Setup.DataDir, .TabImage = {}};
    const TRangeFolders ranges{.Program = {QCoreApplication::applicationDirPath().toStdString(), Setup.DataDir},
                               .Current = {}};
    RegisterBasicDevicesGui(modules_, frames, ranges);
    // The QVA7 frame and the version-1 maps' frame of the same device share
    // its language section, where the first text of a key serves: the
    // QVA7's come first, as its frame's columns are the narrower.
    modules_.AddTexts(Qva7Texts());
    RegisterAnalogueDevicesGui(modules_, frames, ranges);
    RegisterQv6Windows(modules_);
    qv6UserLists_ = std::make_unique<TQV6UserListWindows>(&main_->AppInfo(), main_.get());
    RegisterActionEditors(*qv6UserLists_);
    actionList_ = std::make_unique<TFormActionList>(&main_->AppInfo());
    chooseActionKind_ = std::make_unique<TFormChooseActionKind>();
    chooseMacro_ = std::make_unique<TFormChooseMacro>();
    anaIn7_ = std::make_unique<TFormAnaIn7>(main_.get(), &main_->AppInfo());
    qv6Windows_ = TQV6Windows{.UserLists = qv6UserLists_.get(),
                              .Boxes = main_.get(),
                              .ActionList = actionList_.get(),
                              .ActionKinds = chooseActionKind_.get(),
                              .Macros = chooseMacro_.get(),
                              .Sound = main_->Sound(),
                              .AnaIn7 = anaIn7_.get()};
    windows_ = std::make_unique<TProgramWindows>(*main_, *secrets_, *opener_);
    // The QV6 frames dock the monitoring window too, which the windows made.
    TDeviceFrameServices docking = frames;
    docking.Monitoring = &windows_->Monitoring();
    RegisterQv6DevicesGui(modules_, docking, &qv6Windows_);
    RegisterQva7DevicesGui(modules_, docking, &qv6Windows_);
    // After the version-2 frame: the two QV6 frames share the device's
    // language section, and where both name a control the first text serves.
    RegisterQv6V1DevicesGui(modules_, frames);
    windows_->Progress().OnAbort = [this] {
        if (main_->Session()) main_->Session()->Abort();
    };
}

TProgram::~TProgram() {
    windows_.reset();
    main_.reset();
}

}  // namespace qv
