// The controller's modules: creation, the "Nová konfigurace" menu, device
// names and plugging.
#include <algorithm>
#include <array>
#include <cstdio>
#include <set>

#include "app/config_file_format.h"
#include "app/device_controller.h"
#include "app/locale_text.h"
#include "app/unattended.h"
#include "core/app_info_store.h"
#include "core/codepage.h"
#include "core/language.h"
#include "core/message_box.h"
#include "core/text_source.h"
#include "core/xml_tree.h"
#include "link/qv_detect.h"
#include "settings/byte_strings.h"
#include "settings/setting.h"
#include "settings/string_bindings.h"

namespace qv {
namespace {

// This is the byte size the image gets from ResetMemorySize, at Start and again before each
// connected device is plugged.
constexpr int kMemorySize = 2048;
// Machine-wide key holding one integer per map class name. A missing or zero value leaves that
// class out of maps_.
constexpr const char* kDevicesKey = "Options\\Devices";
constexpr const char* kProjectOptionsKey = "Options\\Project";
// Value under kProjectOptionsKey that holds the prefix bytes. It is read when the prefix root is
// built and written back in the destructor outside batch mode.
constexpr const char* kPrefixValue = "InternationalPrefix";

// Texts are built by appending: GCC 12 sees overlapping copies in a
// concatenation that starts with a literal.
std::string VersionText(int major, int minor) {
    std::string text = std::to_string(major);
    text += '.';
    text += std::to_string(minor);
    return text;
}

// " 7.0": the versions of the older and newer messages.
std::string SpacedVersion(TVersionNumber v) {
    std::string text = " ";
    text += VersionText(v.Major, v.Minor);
    return text;
}

// The international prefix is a program option, not part of a device's
// configuration: its changes do not mark the configuration changed.
class TOptionView final : public IConfigView {
public:
    // Only MainWindowSection reaches the real view; every change, label and device notification is
    // swallowed.
    explicit TOptionView(const IConfigView& view) : view_(view) {}
    void ConfigChanged() override {}
    void ShowMemoryLabels(int, int, int, TColor) override {}
    void MarkWriteButton(bool) override {}
    void ShowDevice(const std::string&, const std::string&) override {}
    std::string MainWindowSection() const override { return view_.MainWindowSection(); }

private:
    const IConfigView& view_;
};

}  // namespace

std::string MetaStateName(TMetaState state) {
    // Names are indexed by the enumerator's integer value, so the table follows TMetaState's
    // order, and a value past its end gives "?".
    static constexpr std::array<const char*, 10> kNames = {
        "StateNormal",       "StateWork", "StateDisconnecting_", "StateDisconnectingModem", "StateConnecting_",
        "StateConnectingModem", "StateNo", "StateDiscon",         "StateDeleting",           "StateDeleted",
    };
    const auto i = static_cast<std::size_t>(state);
    return i < kNames.size() ? kNames[i] : "?";
}

int StatePictureIndex(TMetaState state, std::uint32_t ticks) {
    // One frame per 100 ticks, cycling through eight. For example, ticks 1250 give frame 4, so
    // StateWork shows picture 22 and a modem state shows picture 12.
    const int frame = static_cast<int>((ticks / 100) % 8);
    switch (state) {
        case TMetaState::StateNormal:
            return 0;
        case TMetaState::StateWork:
            return 18 + frame;
        case TMetaState::StateDisconnectingModem:
        case TMetaState::StateConnectingModem:
            return 8 + frame;
        case TMetaState::StateNo:
        case TMetaState::StateDeleting:
            return 16;
        case TMetaState::StateDiscon:
        case TMetaState::StateDeleted:
            return 17;
        default:
            return frame;
    }
}

bool IsOfflineState(TMetaState state) {
    // Only the normal, working and deleting states count as online; every other state, including
    // the connecting ones, is offline.
    return state != TMetaState::StateNormal && state != TMetaState::StateWork && state != TMetaState::StateDeleting;
}

// ---------------------------------------------------------------- lifetime

VUniModule::VUniModule(TVRQComm32& comm, TAppContext context)
    : comm_(comm), ctx_(std::move(context)), heldErrors_(ctx_.Messages), eepSettings_(ctx_.Messages) {
    // The modules are created before BuildNewConfigMenu, because the menu is built by iterating
    // maps_.
    CreateModules();
    BuildNewConfigMenu();
    // This first root reports through heldErrors_; RenewSettingsRoot builds its replacements on
    // ctx_.Messages instead.
    const TSettingServices services{ctx_.Options, ctx_.View, ctx_.Texts, heldErrors_};
    settings_ = std::make_unique<VSettingTop>(services);
    settings_->SetListWindows(ctx_.ListWindows);
    // The image is built after the settings root and, in the destructor, reset before it.
    image_ = std::make_unique<VConfigByteArray>(TImageServices{services, *this});
    xmlRoot_ = CreateXmlDocument("EEPROMmap");
    xmlRoot_->AddChild("information");
    SetDriver(ctx_.Protocols.MakeDetect());
    // The prefix is read last, after the view, texts and list windows its own root uses are in
    // place.
    ReadIntlPrefix();

    // The settings store's problems (a damaged file, a failed save) go to
    // the message queue while the controller lives.
    ctx_.AppInfo.Store().OnReport = [this](const std::string& message) {
        // The store's message comes as UTF-8 and is converted by TextFromUtf8 before it is queued
        // as a warning. The destructor clears this handler again.
        ctx_.Queue.Add(TextFromUtf8(message), ctx_.AppName, MB_ICONWARNING);
    };

    IModem& modem = ctx_.Modem;
    // Each modem event is routed to a member of this controller. The destructor sets all four back
    // to null before the members they reach are destroyed.
    modem.Changed_Present = [this](IModem*, Tristate present) { ModemPresenceChanged(present); };
    modem.ChangedCall = [this](IModem*, IModemCall* call, const std::string& number, int, int state) {
        ModemCallChanged(call, number, state);
    };
    modem.OnIdle = [this](IModem*, std::uint32_t) { ModemIdle(); };
    modem.OnComTransferData = [this](IModem*, std::uint32_t, int kind, bool lineBreak, std::string_view data) {
        ModemTransferData(kind, lineBreak, data);
    };
}

VUniModule::~VUniModule() {
    UnplugAll();
    // Posted callbacks capture this, so they are dropped before the controller's members start to
    // go away.
    posted_.clear();
    IModem& modem = ctx_.Modem;
    modem.Changed_Present = nullptr;
    modem.ChangedCall = nullptr;
    modem.OnIdle = nullptr;
    modem.OnComTransferData = nullptr;

    // The image, settings and XML tree go first. The prefix edit is unbound before the prefix
    // value is read for storing and its root is freed.
    image_.reset();
    settings_.reset();
    xmlRoot_.reset();
    if (intlPrefixEdit_) intlPrefixEdit_->Unbind();
    // An unattended run shows no prefix to edit and stores no option: the
    // default it started with (from the run's locale) is not made the user's.
    if (!ctx_.MainWindow.BatchMode())
        ctx_.AppInfo.WriteString(kProjectOptionsKey, kPrefixValue, intlPrefix_->GetBytes());
    // Freed only after its bytes have been written, because intlPrefix_ is made by this root.
    prefixRoot_.reset();
    eepSettings_.Clear();
    // The monitoring window is given a null driver before driver_ is released.
    if (ctx_.Monitoring) ctx_.Monitoring->SetDriver(nullptr);
    driver_.reset();
    ctx_.AppInfo.Store().OnReport = nullptr;
}

void VUniModule::CreateModules() {
    // Modules keep the order of kMemoryMapClasses. This is also the order in which Plug scores
    // them and in which ModuleDeviceName asks them.
    for (const std::string_view name : kMemoryMapClasses) {
        const TModuleFactory* factory = ctx_.Modules.Find(name);
        // A class needs both a registered factory and a non-zero machine-wide switch; a factory
        // that returns nothing is skipped as well.
        if (!factory || ctx_.AppInfo.ReadMachineInteger(kDevicesKey, name, 0) == 0) continue;
        if (auto module = (*factory)(*this, 0)) maps_.push_back(std::move(module));
    }
}

void VUniModule::ReadIntlPrefix() {
    // The old root is freed before optionView_ is replaced, so it never refers to a view that has
    // already been destroyed.
    prefixRoot_.reset();
    optionView_ = std::make_unique<TOptionView>(ctx_.View);
    prefixRoot_ = std::make_unique<VSettingTop>(TSettingServices{ctx_.Options, *optionView_, ctx_.Texts, ctx_.Messages});
    prefixRoot_->SetListWindows(ctx_.ListWindows);
    intlPrefix_ = prefixRoot_->Make<VSettingVarByteArray>();
    // Without a control until a module binds it to its frame's prefix edit.
    intlPrefixEdit_ = intlPrefix_->MakeDependant<VSVBA2TEdit>(nullptr);
    // The stored prefix falls back to DefaultIntlPrefix when the value is absent. Refresh and
    // OpCommitAndShow then make the loaded bytes the committed value.
    intlPrefix_->LoadBytes(ctx_.AppInfo.ReadString(kProjectOptionsKey, kPrefixValue, DefaultIntlPrefix()));
    intlPrefix_->Refresh();
    prefixRoot_->DoOperation(OpCommitAndShow);
}

int VUniModule::UserLevel() const { return ctx_.Options.UserLevel(); }

VOrvLanguage* VUniModule::Language() const {
    // Without a language in the context, the process-wide instance is used.
    return ctx_.Language ? ctx_.Language : VOrvLanguage::ProcessInstance();
}

void VUniModule::RenewSettingsRoot() {
    // The old root is destroyed before its replacement is built.
    settings_.reset();
    settings_ = std::make_unique<VSettingTop>(TSettingServices{ctx_.Options, ctx_.View, ctx_.Texts, ctx_.Messages});
    settings_->SetListWindows(ctx_.ListWindows);
}

void VUniModule::Start() {
    UpdateState();
    ResetMemorySize();
}

void VUniModule::ResetMemorySize() { image_->SetMemorySize(kMemorySize); }

VPluggedMemoryMap* VUniModule::ActiveModule() const {
    // -1, set by UnplugAll, means no module; any other index outside maps_ also gives null.
    if (activeMap_ < 0 || activeMap_ >= static_cast<int>(maps_.size())) return nullptr;
    return maps_[static_cast<std::size_t>(activeMap_)].get();
}

void VUniModule::UnplugAll() {
    // Only the active module is unplugged. The others are simply destroyed, last one first.
    if (VPluggedMemoryMap* active = ActiveModule()) active->Unplug();
    activeMap_ = -1;
    while (!maps_.empty()) maps_.pop_back();
}

std::string VUniModule::Text(const std::string& key, std::u32string_view builtIn) const {
    return ctx_.Texts.Text("Texts", key, BuiltInText(builtIn));
}

// ---------------------------------------------------------------- names

std::string VUniModule::ModuleDeviceName(std::uint32_t id, int versionCode) const {
    // The first module that reports the id and version as known wins; the rest are not asked.
    for (const auto& module : maps_) {
        bool known = false;
        std::string name;
        module->DeviceName(id, versionCode, known, name);
        if (known) return name;
    }
    return {};
}

std::string VUniModule::GetDeviceName(std::uint32_t id, int versionCode) {
    // The all-FF id is shown as "-". An id that no module names becomes its id text in
    // parentheses.
    if (IdBytes(id) == kNoDevice) return "-";
    std::string name = ModuleDeviceName(id, versionCode);
    if (!name.empty()) return name;
    name = "(";
    name += DeviceIdText(id);
    name += ')';
    return name;
}

void VUniModule::AdjustEEPROMid(VConfigByteArray_EEPROMid&) {}

void TQVADCdect::AdjustEEPROMid(VConfigByteArray_EEPROMid& header) {
    // An empty header gets fixed id bytes, which fall inside the range tested next. For example,
    // FF-FF-FF at version 0.0 leaves as 01-DA-01 at version 1.8, while 01-DA-02 keeps its version
    // unless that version is 0.0.
    VUniModule::AdjustEEPROMid(header);
    if (header.GetId() == kNoDevice) {
        header.IdHigh = 0x01;
        header.IdMiddle = 0xDA;
        header.IdLow = 0x01;
    }
    const bool oldest = header.IdHigh == 0x01 && header.IdMiddle == 0xDA && header.IdLow >= 1 && header.IdLow <= 3;
    if (oldest && header.VersionMajor == 0 && header.VersionMinor == 0) {
        header.VersionMajor = 1;
        header.VersionMinor = 8;
    }
}

void VUniModule::BuildNewConfigMenu() {
    // The menu is rebuilt from scratch, and `met` keeps an id that several modules list to a
    // single item.
    menu_.clear();
    std::set<std::uint32_t> met;
    for (const auto& module : maps_) {
        // Each module lists ids by index until the all-FF id, and an id's versions by index until
        // a negative code.
        for (int i = 0;; ++i) {
            const std::uint32_t id = module->DeviceId(i);
            if (IdBytes(id) == kNoDevice) break;
            if (!met.insert(id).second) continue;

            bool known = false;
            std::string name;
            // The name comes from the id's first listed version. When the module leaves it empty,
            // the caption is the code alone.
            module->DeviceName(id, module->VersionCode(id, 0), known, name);
            char code[16];
            // The low three bytes in hex, high byte first, with the variant byte left out. For
            // example, id 0x0101DA01 gives " (01-DA-01)".
            std::snprintf(code, sizeof code, " (%02X-%02X-%02X)", (id >> 16) & 0xFF, (id >> 8) & 0xFF, id & 0xFF);
            TNewConfigDevice item{name + code, id, {}};
            // Versions are gathered from every module that lists the same full id, variant byte
            // included, so one item can offer the versions of several modules.
            for (const auto& lister : maps_) {
                for (int j = 0;; ++j) {
                    const std::uint32_t listed = lister->DeviceId(j);
                    if (IdBytes(listed) == kNoDevice) break;
                    if (listed != id) continue;
                    for (int k = 0;; ++k) {
                        const int version = lister->VersionCode(id, k);
                        if (version < 0) break;
                        std::string caption = "V";
                        // A version code is major*256+minor, so 0x0108 gives "V1.8".
                        caption += VersionText(version >> 8, version & 0xFF);
                        item.Versions.push_back({std::move(caption), version});
                    }
                }
            }
            // Sorted; an equal caption goes after the items already there.
            const auto at = std::find_if(menu_.begin(), menu_.end(), [&](const TNewConfigDevice& existing) {
                return ctx_.Shell.CompareText(existing.Caption, item.Caption) > 0;
            });
            menu_.insert(at, std::move(item));
        }
    }
    ctx_.Shell.SetCreateNewMenu(menu_);
}

void VUniModule::CreateNewClick(std::uint32_t deviceTag, int versionTag) {
    // The tag is split the same way the menu built it. For example, 0x0207 plugs version 2.7, as a
    // load rather than a connection.
    PlugMemoryMap(deviceTag, versionTag >> 8, versionTag & 0xFF, false);
}

bool VUniModule::AutoPlug() {
    // AutoPlug works only with exactly one module, and uses the last id it lists and that id's
    // last version.
    if (maps_.size() != 1) return false;
    VPluggedMemoryMap& module = *maps_.front();
    std::uint32_t id = kNoDevice;
    for (int i = 0;; ++i) {
        const std::uint32_t listed = module.DeviceId(i);
        if (IdBytes(listed) == kNoDevice) break;
        id = listed;
    }
    if (IdBytes(id) == kNoDevice) return false;
    int version = -1;
    for (int k = 0;; ++k) {
        const int listed = module.VersionCode(id, k);
        if (listed < 0) break;
        version = listed;
    }
    if (version < 0) return false;
    // PlugMemoryMap returns true when nothing was plugged, so a Plugged, Replaced or Unchanged
    // result counts as success.
    return !PlugMemoryMap(id, version >> 8, version & 0xFF, false);
}

// ---------------------------------------------------------------- plugging

std::uint32_t VUniModule::CurrentId() const { return WithCurrentVariant(image_->EEPROMid.GetId()); }

std::uint32_t VUniModule::WithCurrentVariant(std::uint32_t id) const {
    return IdBytes(id) | static_cast<std::uint32_t>(image_->DeviceVariant) << 24;
}

// A device reports its three identification bytes and nothing of a variant:
// the variant byte picks the module's map and names it, but a configuration
// of either variant is one of the device.
bool VUniModule::HoldsDevice(std::uint32_t id) const { return image_->EEPROMid.GetId() == IdBytes(id); }

bool VUniModule::PlugMemoryMap(std::uint32_t id, int major, int minor, bool connecting) {
    const TPlugResult result = Plug(id, major, minor, connecting);
    // Only a load updates loadDeclined_; a connection leaves the earlier value in place.
    if (!connecting) loadDeclined_ = result == TPlugResult::Declined || result == TPlugResult::Cancelled;
    return result == TPlugResult::Refused || result == TPlugResult::Declined ||
           result == TPlugResult::Cancelled;
}

VUniModule::TPlugResult VUniModule::Plug(std::uint32_t id, int major, int minor, bool connecting) {
    // 1. The score: a strictly higher one wins, a supported one ends the search.
    int best = 0;
    int candidate = -1;
    // An empty id is not scored. It counts as supported with no candidate, so replacing it leaves
    // no module active.
    if (IdBytes(id) == kNoDevice) {
        best = kScoreSupported;
    } else {
        // Scoring stops at the first module that reaches kScoreSupported. A tie keeps the earlier
        // module, and construct is called with false only to get the score.
        for (std::size_t i = 0; i < maps_.size() && best < kScoreSupported; ++i) {
            const int score = maps_[i]->construct(id, major, minor, false);
            if (score > best) {
                best = score;
                candidate = static_cast<int>(i);
            }
        }
    }
    // 2. The name for the questions.
    std::string name;
    bool known = false;
    if (candidate >= 0)
        maps_[static_cast<std::size_t>(candidate)]->DeviceName(id, major * 256 + minor, known, name);
    // The id text is used when no module scored or the module has no name for the id.
    if (!known || name.empty()) name = DeviceIdText(id);

    // 3.-5. Questions before the configuration is replaced.
    const TPlugResult asked = AskBeforeReplacing(id, major, minor, connecting, name);
    // Cancelled, Declined, Refused or KeptCurrent from the questions end the plug here, before any
    // message about the score.
    if (asked != TPlugResult::Plugged) return asked;

    // 6. Nothing to do.
    const VConfigByteArray_EEPROMid& header = image_->EEPROMid;
    // The same three id bytes and the same version mean nothing is replaced, whatever the score.
    if (HoldsDevice(id) && header.VersionMajor == major && header.VersionMinor == minor)
        return TPlugResult::Unchanged;

    const std::string found = SpacedVersion({major, minor});
    switch (ScoreBand(best)) {
        case TScoreBand::NotThisDevice:
            // A file's refusal waits for the load's end, which names the file.
            heldErrors_.ShowError(
                connecting ? Text("DeviceNotSupported",
                                  U"Bylo nalezeno zařízení (" + DecodeCodePage(CodePage::Cp1250, name) +
                                      U"), které není podporováno.")
                           : Text("LoadingDeviceNotSupported",
                                  U"Nahrávaná konfigurace paměti patří k nepodporovanému zařízení (" +
                                      DecodeCodePage(CodePage::Cp1250, name) + U")."));
            return TPlugResult::Refused;
        case TScoreBand::Older: {
            const std::u32string wideName = DecodeCodePage(CodePage::Cp1250, name);
            const std::string text =
                connecting
                    ? Text("ConnectingDeviceOlder1", U"Verze nalezeného zařízení (" + wideName + U") je") + found +
                          Text("ConnectingDeviceOlder2", U", ale nejnižší podporovaná verze je")
                    : Text("LoadingDeviceOlder1", U"Nahrávaná konfigurace paměti zařízení " + wideName +
                                                      U" patří k verzi") +
                          found + Text("LoadingDeviceOlder2", U", ale nejnižší podporovaná verze je");
            heldErrors_.ShowError(text + SpacedVersion(OlderScoreVersion(best)) + ".");
            return TPlugResult::Refused;
        }
        case TScoreBand::Newer: {
            const std::u32string wideName = DecodeCodePage(CodePage::Cp1250, name);
            const std::string text =
                connecting
                    ? FormatMsg(Text("ConnectingDeviceNewer1", U"Verze nalezeného zařízení (%1) je"), {name}) + found +
                          Text("ConnectingDeviceNewer2", U", ale nejvyšší podporovaná verze je") +
                          SpacedVersion(NewerScoreVersion(best)) + ".\n" +
                          Text("ConnectAnywayQ", U"Přejete si jej přesto připojit?")
                    : Text("LoadingDeviceNewer1", U"Nahrávaná konfigurace zařízení " + wideName + U" patří k verzi") +
                          found + Text("LoadingDeviceNewer2", U", ale nejvyšší podporovaná verze je") +
                          SpacedVersion(NewerScoreVersion(best)) + ".\n" +
                          Text("LoadingDeviceAnyway", U"Přejete si přesto konfiguraci načíst?");
            // Anything but Yes refuses a connection but only declines a load, and PlugMemoryMap
            // records a declined load. In an unattended run this text is classified as a refusal
            // and gets No.
            if (ctx_.Boxes.MessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return connecting ? TPlugResult::Refused : TPlugResult::Declined;
            // A Yes goes on to replace the module.
            break;
        }
        case TScoreBand::Supported:
            // 10. Only the minor version differs: the module stays.
            if (HoldsDevice(id) && header.VersionMajor == major) {
                // The configuration shown before the change is captured only once, and only when
                // keepShown_ asks for it.
                if (keepShown_ && !shownBefore_) shownBefore_ = ShownConfiguration();
                // Only the image's header takes the new minor version; the module and its settings
                // stay as they are.
                image_->SetDeviceId(WithCurrentVariant(id), major, minor);
                return TPlugResult::Plugged;
            }
            break;
    }
    if (keepShown_ && !shownBefore_) shownBefore_ = ShownConfiguration();
    // Every other case unplugs the active module and plugs the candidate in its place.
    ReplaceModule(candidate, best, id, major, minor);
    return TPlugResult::Replaced;
}

VUniModule::TPlugResult VUniModule::AskBeforeReplacing(std::uint32_t id, int major, int minor, bool connecting,
                                                       const std::string& name) {
    const VConfigByteArray_EEPROMid& header = image_->EEPROMid;
    // The version question compares against a configuration there is: with
    // none (FF-FF-FF, version 0.0) there is nothing to lose.
    const bool haveDevice = header.GetId() != kNoDevice;
    // It is another device when the three id bytes differ; another major version is checked only
    // for the same device.
    const bool otherDevice = haveDevice && !HoldsDevice(id);
    const bool otherMajor = haveDevice && !otherDevice && header.VersionMajor != major;
    const std::string versions = VersionText(major, minor);
    const std::string currentVersion = VersionText(header.VersionMajor, header.VersionMinor);
    if (!connecting) {
        IMainWindow& window = ctx_.MainWindow;
        // An unsaved configuration is offered for saving first, and refusing that cancels the load
        // before any other question.
        if (!window.ConfigSaved() && !window.AskSaveChanges()) return TPlugResult::Cancelled;
        // An unattended run loads what it was given.
        const bool ask = !window.BatchMode();
        if (otherDevice && ask) {
            const std::string text = Text("LoadingDiffEep1", U"Nahrávaná konfigurace je pro jiné zařízení (") + name +
                                     Text("LoadingDiffEep2", U"), než pro aktuální.") + "\n" +
                                     Text("LoadingDeviceAnyway", U"Přejete si přesto konfiguraci načíst?");
            // Anything but Yes declines the load, and the current configuration stays.
            if (ctx_.Boxes.MessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) return TPlugResult::Declined;
        } else if (otherMajor && ask) {
            const std::string text =
                Text("LoadingDiffEepV1", U"Nahrávaná konfigurace je pro jinou verzi zařízení (") + versions +
                Text("LoadingDiffEepV2", U"), než pro aktuální (") + currentVersion + ").\n" +
                Text("LoadingDeviceAnyway", U"Přejete si přesto konfiguraci načíst?");
            if (ctx_.Boxes.MessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) return TPlugResult::Declined;
        }
        // A load of the same device and major version asks nothing beyond the save question.
        return TPlugResult::Plugged;
    }
    if (otherDevice) {
        const std::string text =
            OtherDeviceFound(name) + "\n" + Text("ReloadConfig", U"Přejete si nahradit stávající mapu paměti?");
        // Yes replaces the configuration, and No keeps the current one without plugging. Cancel,
        // which is what an unattended run answers, refuses the device.
        const int answer = ctx_.Boxes.MessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDNO) return TPlugResult::KeptCurrent;
        if (answer != IDYES) return TPlugResult::Refused;
    } else if (otherMajor) {
        const std::string text =
            OtherVersionFound(major, minor) + "\n" + Text("ReloadConfig", U"Přejete si nahradit stávající mapu paměti?");
        // For another major version there is no keep option: anything but Yes refuses.
        if (ctx_.Boxes.MessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) return TPlugResult::Refused;
    }
    return TPlugResult::Plugged;
}

std::string VUniModule::OtherDeviceFound(const std::string& name) const {
    return FormatMsg(
        Text("ConnectingDiffDev", U"Bylo nalezeno jiné zařízení (%1), než pro které je nahrána konfigurace."), {name});
}

std::string VUniModule::OtherVersionFound(int major, int minor) const {
    const VConfigByteArray_EEPROMid& header = image_->EEPROMid;
    return Text("ConnectingDiffVer1", U"Bylo nalezeno zařízení jiné verze (") + VersionText(major, minor) +
           Text("ConnectingDiffVer2", U"), než pro jakou je nahrána aktuální konfigurace (") +
           VersionText(header.VersionMajor, header.VersionMinor) + ").";
}

void VUniModule::ReplaceModule(int candidate, int score, std::uint32_t id, int major, int minor) {
    if (VPluggedMemoryMap* active = ActiveModule()) {
        if (ctx_.Monitoring && ctx_.Monitoring->IsDocked()) ctx_.Monitoring->Undock();
        active->Unplug();
    }
    activeMap_ = candidate;
    // With no candidate or a score below 1, no module is left active, but the image still takes
    // the new id below.
    if (candidate >= 0 && score >= 1) {
        VPluggedMemoryMap& module = *maps_[static_cast<std::size_t>(candidate)];
        // The order here is: reset the image for the id's variant, build the module's settings
        // into it, mark them saved, show them, then set the variant and place the frame.
        image_->ResetForPlug(IdVariant(id));
        module.construct(id, major, minor, true);
        // A freshly plugged configuration has nothing to save yet.
        ctx_.MainWindow.SetConfigSaved(true);
        module.UpdateView();
        ShowMemoryFigures();
        image_->DeviceVariant = IdVariant(id);
        PlaceFrame(module);
    } else {
        // No configuration is left: nothing the close could ask to save.
        ctx_.MainWindow.SetConfigSaved(true);
    }
    // In both branches the header ends up with the full id, variant byte included, and the buttons
    // are refreshed.
    image_->SetDeviceId(id, major, minor);
    ShowButtons();
}

void VUniModule::ShowMemoryFigures() {
    // Without a root group the memory labels are left as they are.
    if (VEepSettingGroup* root = image_->GetRoot()) {
        root->MarkChanged();
        image_->UpdateMemoryLabels();
    }
}

void VUniModule::PlaceFrame(VPluggedMemoryMap& module) {
    IModuleFrame* frame = module.GetFrame();
    // A module without a frame is reported as a developer error and not placed.
    if (!frame) {
        ctx_.Messages.ShowDeveloperError("frame.Parent=nil, to by asi nemelo.");
        return;
    }
    // It is also reported when the shell finds the frame already had a parent.
    if (ctx_.Shell.PlaceFrame(*frame) == TFramePlacement::HadParent)
        ctx_.Messages.ShowDeveloperError("Asi jsi zapomnel zrusit zapis parenta ve frame.Create");
}

void VUniModule::DeviceChanged(TQVUniversal* sender, std::uint32_t id, std::uint16_t version) {
    // These are stored at once, before the deferred plug, so the connected device is known even
    // while the plug waits.
    connectedId_ = id;
    connectedMajor_ = version >> 8;
    connectedMinor_ = version & 0xFF;
    // Plugging asks questions and replaces the settings: not inside the
    // component's step. Until it has run, the component starts no transfer:
    // nothing reaches the device that the answers have not let through.
    sender->SetJobsHeld(true);
    // Several reports arriving before the posted call runs share one SettleDevice, which plugs
    // only the latest of them.
    const bool posted = pendingDevice_.has_value();
    pendingDevice_ = TPendingDevice{sender, id, connectedMajor_, connectedMinor_};
    if (!posted) Post([this] { SettleDevice(); });
}

void VUniModule::SettleDevice() {
    if (!pendingDevice_) return;
    const TPendingDevice device = *pendingDevice_;
    // A report that comes while the questions are open is settled after them.
    pendingDevice_.reset();
    TQVUniversal* const sender = device.Sender;
    // What was asked for before the device was known; a transfer not yet
    // started is the controller's to end.
    const bool current = driver_.get() == sender;
    // A request counts only for the current driver and only while no transfer is running.
    const bool reading = current && transfer_ == TTransfer::None && sender->GetReadRequest();
    const bool writing = current && transfer_ == TTransfer::None && sender->GetWriteRequest();

    ResetMemorySize();
    const TPlugResult result = Plug(device.Id, device.Major, device.Minor, true);
    if (driver_.get() != sender) return;  // the component went meanwhile

    switch (result) {
        case TPlugResult::Refused:
        case TPlugResult::Declined:   // asked only at a load
        case TPlugResult::Cancelled:  // asked only at a load
            // The device and the loaded configuration stay as they are.
            StopDriverRequests();
            if (ctx_.MainWindow.BatchMode()) {
                // Nothing else will come of this run.
                ctx_.Shell.FailUnattendedRun(TRunFailure::DeviceRefused);
            } else {
                // In an interactive run a pending write is refused with a queued message, and a
                // pending read is reported as interrupted.
                if (writing) RefusePendingWrite();
                if (reading) CancelPendingTransfer(true);
            }
            break;
        case TPlugResult::KeptCurrent:
            // The loaded configuration is not the device's: neither written
            // to it nor filled from it. A module kept at "No" keeps its own
            // identification in the header: the file it saves names the
            // device it was made for.
            if (writing) {
                sender->EndWriteRequest();
                RefusePendingWrite();
            }
            if (reading) {
                sender->EndReadRequest();
                CancelPendingTransfer(true);
            }
            break;
        case TPlugResult::Replaced:
            // The configuration the user asked to write is no longer there,
            // and the new module's defaults were never asked for; a read
            // goes on into the new module.
            image_->SetDeviceId(device.Id, device.Major, device.Minor);
            if (writing) {
                sender->EndWriteRequest();
                // The write is ended and reported as interrupted without a refusal message, while
                // a read goes on.
                CancelPendingTransfer(false);
            }
            break;
        case TPlugResult::Plugged:
        case TPlugResult::Unchanged:
            // The configuration stays the variant it was made for.
            image_->SetDeviceId(WithCurrentVariant(device.Id), device.Major, device.Minor);
            break;
    }
    // Another report during the questions keeps the component held for its own plug.
    if (!pendingDevice_) sender->SetJobsHeld(false);
}

void VUniModule::CancelPendingTransfer(bool reading) {
    // Reports an interrupted outcome for the read or for the write.
    Outcome(reading, TScriptState::Interrupted);
}

void VUniModule::RefusePendingWrite() {
    // An unattended run ends as an interrupted one; the window says that
    // the write was refused, and why where the device is not the
    // configuration's.
    if (ctx_.MainWindow.BatchMode()) {
        CancelPendingTransfer(false);
        return;
    }
    std::string text = WriteRefusal();
    // When WriteRefusal gives no reason, the generic refusal text is queued instead, as an error
    // under the application's name.
    if (text.empty()) text = Text("EepWriteRefused", U"Konfigurace nebyla do zařízení zapsána.");
    ctx_.Queue.Add(text, ctx_.AppName, MB_ICONERROR);
}

}  // namespace qv
