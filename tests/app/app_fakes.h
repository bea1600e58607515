// The windows, the modem and the protocol components as the controller's
// tests and benchmark fake them: everything shown is recorded, and every
// text carries its key, so that a question tells which texts it is made of.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/device_controller.h"
#include "app/locale_text.h"
#include "app/modem.h"
#include "app/module_table.h"
#include "app/plugged_memory_map.h"
#include "app/protocol_factory.h"
#include "app/shell.h"
#include "app/unattended.h"
#include "core/app_info_store.h"
#include "core/codepage.h"
#include "core/utf8.h"
#include "core/message_box.h"
#include "link/distributor.h"
#include "link/qv_detect.h"
#include "link/qv_universal.h"
#include "platform/settings_store.h"
#include "platform/url_opener.h"
#include "settings/layout.h"
#include "settings/setting.h"
#include "tests/test_util.h"

namespace qv::test {

// Windows-1250 texts as UTF-8 and back, for readable expectations.
inline std::string Utf8(std::string_view cp1250) {
    std::u16string wide;
    // Each decoded character fits in one UTF-16 unit, because all Windows-1250 characters lie in
    // the Basic Multilingual Plane.
    for (const char32_t c : DecodeCodePage(CodePage::Cp1250, cp1250)) wide.push_back(static_cast<char16_t>(c));
    return WideToUtf8(wide);
}
inline std::string Cp1250(std::string_view utf8) {
    std::u32string chars;
    // Each UTF-16 unit is widened on its own. This gives the right characters for text that
    // Windows-1250 can hold.
    for (const char16_t c : Utf8ToWide(utf8)) chars.push_back(c);
    return EncodeCodePage(CodePage::Cp1250, chars);
}

// "{key}" in front of every text; the built-in defaults in UTF-8, so that
// tests read them as they are written. A key given in `own` has the
// language's own text there instead (a translation's wording).
class KeyedTexts : public ITextSource {
public:
    std::string Text(const std::string&, const std::string& key, const std::string& def) const override {
        const auto it = own.find(key);
        // A text key "Save" with nothing in own comes out as "{Save}" followed by the default
        // converted from Windows-1250 to UTF-8. With own["Save"] set, that string follows "{Save}"
        // as it stands, unconverted.
        return "{" + key + "}" + (it != own.end() ? it->second : Utf8(def));
    }
    // Translations keyed by text key; the section is not part of the lookup.
    std::map<std::string, std::string> own;
    std::string SuffixedText(const std::string&, const std::string&, const std::string& def) const override {
        // Returned as given, with no key in front and no conversion.
        return def;
    }
    std::vector<std::string> TextInEveryLanguage(const std::string& section, const std::string& key,
                                                 const std::string& def) const override {
        // A single element: the keyed text as Text gives it.
        return {Text(section, key, def)};
    }
};

// The first key a text holds ("" without one).
inline std::string FirstKey(const std::string& text) {
    const auto open = text.find('{');
    // The search for "}" starts at the "{", so a "}" before it is skipped. If open is npos, this
    // search also gives npos.
    const auto close = text.find('}', open);
    if (open == std::string::npos || close == std::string::npos) return {};
    // For "{Save}Uložit" open is 0 and close is 5, giving substr(1, 4) = "Save".
    return text.substr(open + 1, close - open - 1);
}

// Questions answered Yes, each recorded (where no question is expected to
// fail a test).
class YesBoxes : public IMessageBox {
public:
    int MessageBox(const std::string& text, unsigned) override {
        // Only the key is kept, so a test compares which question was asked, not its wording.
        asked.push_back(FirstKey(text));
        return IDYES;
    }
    std::vector<std::string> asked;
};

// One object for the windows the controller talks to.
class FakeApp : public IMainWindow,
                public IConfigView,
                public IShell,
                public IProgress,
                public IMessageQueue,
                public IOptionsView,
                public ITerminalSink,
                public IMessageSink,
                public IMonitoringView {
public:
    // ---- IMainWindow
    void SetLanguageSuffix(int, const std::string& suffix, bool) override { suffixes.push_back(suffix); }
    // The same name that MainWindowSection returns below.
    std::string Name() const override { return "FormMain"; }
    bool ConfigSaved() const override { return configSaved; }
    // Shares configSaved with ConfigChanged, which clears it, so a test sees the last of the two
    // calls.
    void SetConfigSaved(bool saved) override { configSaved = saved; }
    bool BatchMode() const override { return batchMode; }
    bool AskSaveChanges() override {
        ++saveQuestions;
        // Each question is counted. Setting cancelSave makes the answer false.
        return !cancelSave;
    }

    // ---- IConfigView
    void ConfigChanged() override { configSaved = false; }
    void ShowMemoryLabels(int total, int used, int, TColor) override {
        memoryTotal = total;
        memoryUsed = used;
    }
    void MarkWriteButton(bool) override {}
    void ShowDevice(const std::string& name, const std::string& version) override {
        deviceLabel = name;
        versionLabel = version;
    }
    std::string MainWindowSection() const override { return "FormMain"; }

    // ---- IShell
    TFramePlacement PlaceFrame(IModuleFrame& frame) override {
        placedFrames.push_back(&frame);
        // Every frame is recorded either way. frameHadParent only picks the placement reported
        // back.
        return frameHadParent ? TFramePlacement::HadParent : TFramePlacement::Placed;
    }
    void SetConnectButton(const std::string& caption, const std::string&) override { connectButton = caption; }
    void SetPortLabelText(const std::string& text) override { portLabel = text; }
    void SetPortLabelColor(TColor color) override { portLabelColor = color; }
    void SetPortButton(const std::string& caption) override { portButton = caption; }
    void SetPortBoxEnabled(bool enabled) override { portBoxEnabled = enabled; }
    void SetButtons(const TButtonStates& shown) override { buttons = shown; }
    void SetStatePicture(int index) override { statePicture = index; }
    void SetCreateNewMenu(const TNewConfigMenu& m) override { menu = m; }
    // Compares by the Czech locale's collation rather than by byte order.
    int CompareText(const std::string& a, const std::string& b) const override { return collator->Compare(a, b); }
    void EndUnattendedRun(int code) override { exitCodes.push_back(code); }
    void FailUnattendedRun(TRunFailure reason) override {
        // A failure is recorded as exit code 2 alongside its reason, so exitCodes holds both
        // normal ends and failures in the order they came.
        exitCodes.push_back(2);
        failures.push_back(reason);
    }

    // ---- IProgress
    void Start(const std::string& caption, int maximum, int shownMaximum) override {
        progressShown = true;
        progressCaption = caption;
        progressMax = maximum;
        progressShownMax = shownMaximum;
        // Each Start resets the position to 0. progressUpdates is kept, so it collects the updates
        // of every run.
        progressPosition = 0;
    }
    void Update(int position, int maximum) override {
        progressPosition = position;
        progressMax = maximum;
        progressUpdates.emplace_back(position, maximum);
        // The update is already recorded, so onProgress sees it as the last entry of
        // progressUpdates and as the current position.
        if (onProgress) onProgress();
    }
    // Only hides the window. The caption, maximum and position keep their last values for
    // checking.
    void Finish() override { progressShown = false; }

    // ---- IMessageQueue
    struct Queued {
        std::string text, caption;
        unsigned flags;
    };
    void Add(const std::string& text, const std::string& caption, unsigned flags) override {
        queued.push_back({text, caption, flags});
    }
    // First keys of the queued texts, in the order they were added.
    std::vector<std::string> QueuedKeys() const {
        std::vector<std::string> keys;
        for (const auto& q : queued) keys.push_back(FirstKey(q.text));
        return keys;
    }

    // ---- IOptionsView
    bool ReadCheckOption() const override { return readCheck; }
    int UserLevel() const override { return userLevel; }
    bool SpoilCrcOption() const override { return false; }
    bool WriteFullOption() const override { return writeFull; }
    std::string DefaultUserCode() const override { return defaultUserCode; }
    std::string PhoneNumber() const override { return phone; }
    std::string Password() const override { return password; }
    bool ShowModal(TFocus focus) override {
        optionsShown.push_back(focus);
        // The hook can change options fields such as phone or password before the caller reads
        // them, and the focus is already recorded.
        if (onOptions) onOptions(*this);
        // False unless the test sets optionsOk.
        return optionsOk;
    }

    // ---- ITerminalSink
    void AddLine(const std::string& text, int kind) override { lines.emplace_back(kind, text); }
    // this-> is needed because the parameter named data hides the member.
    void AddData(const std::string& data, int kind) override { this->data.emplace_back(kind, data); }
    void EndLine() override { ++endLines; }
    // Only the lines added with the given kind, in order; data entries are not included.
    std::vector<std::string> Lines(int kind) const {
        std::vector<std::string> out;
        for (const auto& [k, text] : lines)
            if (k == kind) out.push_back(text);
        return out;
    }

    // ---- IMessageSink
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }
    void ShowDeveloperError(const std::string& text) override { developerErrors.push_back(text); }
    std::vector<std::string> ErrorKeys() const {
        std::vector<std::string> keys;
        for (const auto& e : errors) keys.push_back(FirstKey(e));
        return keys;
    }

    // ---- IMonitoringView
    void SetDriver(TQVUniversal* driver) override { monitoredDriver = driver; }
    void UpdateItems(TQVUniversal*, bool) override { ++monitoringUpdates; }
    void Show() override { ++monitoringShows; }
    void Clear() override { ++monitoringClears; }
    void HideAndClear() override { ++monitoringHides; }
    bool IsDocked() const override { return monitoringDocked; }
    void Undock() override {
        monitoringDocked = false;
        // Only Undock clears monitoringDocked; nothing here sets it again.
        ++monitoringUndocks;
    }

    // Settings.
    bool configSaved = true;
    bool batchMode = false;
    bool cancelSave = false;
    bool frameHadParent = false;
    bool readCheck = false;
    // Returned by UserLevel until a test changes it.
    int userLevel = 2;
    bool writeFull = false;
    std::string phone;
    // The "DefaultUserCode" option as the options window gives it.
    std::string defaultUserCode = "4852";
    std::string password;
    // ShowModal returns this, so by default the options window reports false.
    bool optionsOk = false;
    std::function<void(FakeApp&)> onOptions;
    std::unique_ptr<TLocaleCollator> collator = std::make_unique<TLocaleCollator>("cs_CZ.UTF-8");

    // What was shown.
    int saveQuestions = 0;
    std::vector<std::string> suffixes;
    // -1 until ShowMemoryLabels is first called.
    int memoryTotal = -1, memoryUsed = -1;
    std::string deviceLabel, versionLabel;
    std::vector<IModuleFrame*> placedFrames;
    std::string connectButton, portLabel, portButton;
    // -1 until the port label colour is first set, and statePicture likewise until a picture is
    // set.
    TColor portLabelColor = -1;
    bool portBoxEnabled = true;
    TButtonStates buttons;
    int statePicture = -1;
    TNewConfigMenu menu;
    std::vector<int> exitCodes;
    std::vector<TRunFailure> failures;
    bool progressShown = false;
    std::string progressCaption;
    int progressMax = 0, progressShownMax = 0, progressPosition = 0;
    std::vector<std::pair<int, int>> progressUpdates;
    // Called after each update, with it last in progressUpdates.
    std::function<void()> onProgress;
    std::vector<Queued> queued;
    std::vector<TFocus> optionsShown;
    std::vector<std::pair<int, std::string>> lines, data;
    int endLines = 0;
    std::vector<std::string> errors, warnings, developerErrors;
    TQVUniversal* monitoredDriver = nullptr;
    // Counters, one for each monitoring call, each starting at 0.
    int monitoringUpdates = 0, monitoringClears = 0, monitoringHides = 0, monitoringUndocks = 0, monitoringShows = 0;
    bool monitoringDocked = false;
};

// A modem whose calls the test drives.
class FakeModem : public IModem {
public:
    class Call : public IModemCall {
    public:
        void SetWantedPhone(const std::string& number) override { wantedPhone = number; }
        std::string WantedPhone() const override { return wantedPhone; }
        void SetWantedCallType(int type) override { wantedType = type; }
        void Dial() override { ++dials; }
        void Hangup() override {
            ++hangups;
            // Counted before the hook runs, so the hook sees this hangup already in hangups.
            if (onHangup) onHangup();
        }
        int State() const override { return state; }
        int FinishReason() const override { return reason; }
        std::string FinishText() const override { return finishText; }

        std::string wantedPhone;
        int wantedType = 0;
        int dials = 0, hangups = 0;
        int state = vsmcsIdle;
        int reason = vsmcfNone;
        std::string finishText;
        // A modem may end a call at once (one not dialled yet).
        std::function<void()> onHangup;
    };

    void SetDistributor(VOrvTopDistributor*) override {}
    TModemActivity GetActivity() const override { return activity; }
    void SetActivity(TModemActivity a) override { activity = a; }
    // A modem that never answers, started over: its calls end.
    void Restart() override {
        ++restarts;
        // Clearing destroys the Call objects, so pointers from AddCall or GetCall must not be used
        // after such a restart.
        if (restartClearsCalls) calls.clear();
    }
    bool IsReadyToGo() const override { return ready; }
    // Empty once ready; until then the hint text is returned.
    std::string ReadyHint() const override { return ready ? std::string() : hint; }
    bool GetBypass() const override { return bypass; }
    void SetBypass(bool b) override { bypass = b; }
    // True by default, because bypass starts true; with bypass off only dataMode 1 carries data.
    bool CarriesData() const override { return bypass || dataMode == 1; }
    int CallCount() const override { return static_cast<int>(calls.size()); }
    // An index outside 0 to CallCount() - 1, negative included, gives nullptr instead of failing.
    IModemCall* GetCall(int i) override { return i >= 0 && i < CallCount() ? calls[static_cast<std::size_t>(i)].get() : nullptr; }
    IModemCall* AddCall() override {
        calls.push_back(std::make_unique<Call>());
        // The modem keeps ownership; the caller gets a pointer that lives until calls is cleared.
        return calls.back().get();
    }

    TModemActivity activity = TModemActivity::Passive;
    bool bypass = true;
    bool ready = false;
    std::string hint = "Network";
    int dataMode = 0;
    int restarts = 0;
    bool restartClearsCalls = false;
    std::vector<std::unique_ptr<Call>> calls;
};

// A protocol component whose connection state the test sets; its engine
// never steps.
template <class TBase>
class TFakeComponent : public TBase {
public:
    using TBase::TBase;
    TConnState GetConnState() override { return conn; }
    // Does nothing, so the connection state changes only through Set.
    void TimerPoll(VOrvGeneralDistributor*, std::uint32_t) override {}
    // Sets the state and tells the owner, as an engine does.
    void Set(TConnState state) {
        conn = state;
        // The state is stored first, so a handler that calls GetConnState sees the new one.
        // Without a handler only the state changes.
        if (this->OnConnStateChanged) this->OnConnStateChanged(this, state);
    }
    TConnState conn = TConnState::Idle;
};

// The detection component; the test also sets its result.
class FakeDetect : public TFakeComponent<TQvDetect> {
public:
    using TFakeComponent::TFakeComponent;
};

// A component of generation 2, 3 or 4.
class FakeProtocol : public TFakeComponent<TQVMemoryComponent> {
public:
    // The generation is only stored, for tests to check which kind of protocol the controller
    // asked for.
    FakeProtocol(TQVComponentKey key, int generation) : TFakeComponent(key), generation(generation) {}
    int generation;
};

// Makes the fake components and remembers the last ones made (the
// controller owns them).
class FakeProtocols : public IProtocolFactory {
public:
    TQVUniversalPtr MakeDetect() override {
        auto made = MakeComponent<FakeDetect>();
        // Kept as a plain pointer while ownership goes to the caller, so it is valid only while
        // the controller keeps this component.
        detect = made.get();
        ++detects;
        return made;
    }
    TQVUniversalPtr MakeProtocol(int generation, const TQvUniversalGetPassword& onGetPassword) override {
        // Without withGeneration4, a request for generation 4 gets no component at all, while 2
        // and 3 are always made.
        if (generation == 4 && !withGeneration4) return nullptr;
        auto made = MakeComponent<FakeProtocol>(generation);
        protocol = made.get();
        // Kept so a test can call the password callback the controller passed in.
        getPassword = onGetPassword;
        return made;
    }

    bool withGeneration4 = false;
    FakeDetect* detect = nullptr;
    FakeProtocol* protocol = nullptr;
    int detects = 0;
    TQvUniversalGetPassword getPassword;
};

struct FakeFrame : IModuleFrame {};

// A device module for tests: the identifications and versions it lists,
// its score and names, what it builds and how often.
class FakeModule : public VPluggedMemoryMap {
public:
    struct Listed {
        std::uint32_t id;
        std::vector<int> versions;
    };
    using ScoreFn = std::function<int(std::uint32_t id, int major, int minor)>;
    using BuildFn = std::function<void(FakeModule& module, VConfigByteArray& image, VSettingTop& settings)>;

    FakeModule(IDeviceController& owner, std::vector<Listed> listed, ScoreFn score)
        : VPluggedMemoryMap(owner, 0), listed_(std::move(listed)), score_(std::move(score)) {}

    std::uint32_t DeviceId(int i) override {
        // Out of range, negative included, the answer is kNoDevice, which ends a listing by index.
        return i >= 0 && i < static_cast<int>(listed_.size()) ? listed_[static_cast<std::size_t>(i)].id : kNoDevice;
    }
    int VersionCode(std::uint32_t id, int i) override {
        // The first listed entry with this identification decides; -1 for an unknown
        // identification or a version index out of range.
        for (const auto& l : listed_)
            if (l.id == id) return i >= 0 && i < static_cast<int>(l.versions.size()) ? l.versions[static_cast<std::size_t>(i)] : -1;
        return -1;
    }
    void DeviceName(std::uint32_t id, int version, bool& known, std::string& name) override {
        name = nameFn ? nameFn(id, version) : std::string();
        // A name counts as known only if nameFn exists and gives a non-empty string.
        known = !name.empty();
    }
    int construct(std::uint32_t id, int major, int minor, bool build) override {
        // Every call counts, whether it only scores or also builds.
        ++asked;
        const int score = score_(id, major, minor);
        if (build) {
            ++builds;
            frame_ = std::make_unique<FakeFrame>();
            // The image and settings come from the owning controller, so the builder fills the
            // controller's own objects.
            VConfigByteArray& image = Owner.Image();
            // The builder runs before the base class's construct, so what it adds is already in
            // place when that runs.
            if (buildFn) buildFn(*this, image, *Owner.Settings());
            VPluggedMemoryMap::construct(id, major, minor, build);
        }
        // The score is the same whether or not a build took place.
        return score;
    }
    void Unplug() override {
        ++unplugs;
        // The frame and report go before the base class unplugs. GetFrame then gives nullptr even
        // with withFrame set.
        frame_.reset();
        Report.reset();
        VPluggedMemoryMap::Unplug();
    }
    std::string ConfigName() override { return configName; }
    std::string StationText() override { return stationName; }
    // With withFrame false no frame is offered, even after a build made one.
    IModuleFrame* GetFrame() override { return withFrame ? frame_.get() : nullptr; }
    void UpdateView() override { ++viewUpdates; }
    bool ImportXml(VOrvXmlNode& root, std::istream& stream, const VConfigByteArray_EEPROMid& header) override {
        ++imports;
        return VPluggedMemoryMap::ImportXml(root, stream, header);
    }

    // For the builder.
    using VPluggedMemoryMap::AddLabel;
    using VPluggedMemoryMap::AddSetting;
    using VPluggedMemoryMap::MakeEepSetting;
    void SetReport(std::unique_ptr<ISettingsReport> report) { Report = std::move(report); }
    std::vector<std::string>* KeywordsList() { return Keywords.get(); }
    // Replaces any earlier list with one holding the single word "IN".
    void MakeKeywords() { Keywords = std::make_unique<std::vector<std::string>>(1, "IN"); }
    std::size_t RegisteredSettings() const { return Settings.size(); }
    std::size_t LabelCount() const { return Labels.size(); }

    std::function<std::string(std::uint32_t, int)> nameFn;
    BuildFn buildFn;
    std::string configName = "Unknown";
    std::string stationName;
    bool withFrame = true;
    int asked = 0, builds = 0, unplugs = 0, viewUpdates = 0, imports = 0;

private:
    std::vector<Listed> listed_;
    ScoreFn score_;
    std::unique_ptr<FakeFrame> frame_;
};

// A score that knows one identification: supported from `lowest` to
// `highest`, older below, newer above.
inline FakeModule::ScoreFn VersionScore(std::uint32_t id, TVersionNumber lowest, TVersionNumber highest,
                                        int supported = kScoreSupported) {
    return [=](std::uint32_t asked, int major, int minor) {
        if (asked != id) return 0;
        // Versions fold into one number. 2.5 becomes 2005, which keeps the order only while the
        // minor stays below 1000.
        const int v = major * 1000 + minor;
        // With lowest 2.5 and highest 3.1, version 2.4 gives 2004 < 2005 and so
        // OlderScore(lowest). Version 3.2 gives 3002 > 3001 and so NewerScore(highest). Versions
        // 2.5 to 3.1 give the supported score.
        if (v < lowest.Major * 1000 + lowest.Minor) return OlderScore(lowest);
        if (v > highest.Major * 1000 + highest.Minor) return NewerScore(highest);
        return supported;
    };
}

// The controller's context on these fakes.
inline TAppContext FakeContext(FakeApp& app, IMessageBox& boxes, const ITextSource& texts, IModem& modem,
                               IProtocolFactory& protocols, const TModuleFactories& modules, VOrvAppInfo& appInfo,
                               VOrvTopDistributor& top, std::vector<std::string> arguments = {}) {
    // FakeApp fills every window role, so one object records all that the controller shows. The
    // designated fields must follow TAppContext's declaration order.
    return TAppContext{.MainWindow = app,
                       .View = app,
                       .Shell = app,
                       .Progress = app,
                       .Queue = app,
                       .Options = app,
                       .Terminal = app,
                       .Boxes = boxes,
                       .Messages = app,
                       .Texts = texts,
                       .Modem = modem,
                       .Protocols = protocols,
                       .Modules = modules,
                       .AppInfo = appInfo,
                       .Top = top,
                       .Monitoring = &app,
                       .Language = nullptr,
                       .Arguments = std::move(arguments),
                       .AppName = "QV Init"};
}

// Opens nothing: reports and links stay where they are written.
class NoUrlOpener final : public IUrlOpener {
public:
    bool SchemeAvailable(const std::string&) override { return false; }
    // Nothing is opened, and the error text is left as the caller passed it.
    bool Open(const std::string&, std::string&) override { return false; }
};

// The settings store in a scratch folder, and the application settings on it.
struct ScratchStore {
    explicit ScratchStore(const TempDir& dir)
        : store(SettingsLocation{dir / "user/settings.ini", dir / "machine/settings.ini"}), appInfo(&store) {
        appInfo.SetAppName("QV Init");
    }
    // Enables a module class for the user (machine-wide with `machine`).
    void Enable(std::string_view name, int value = 1) {
        // A non-zero value enables the class, and 1 is used by default.
        appInfo.WriteInteger("Options\\Devices", name, value);
    }
    SettingsStore store;
    VOrvAppInfo appInfo;
};

// The version tag of a new-configuration menu item with firmware major
// `major`: the item's last version when `major` is -1 or none matches.
inline int MenuVersion(const TNewConfigDevice& device, int major) {
    for (const TNewConfigVersion& version : device.Versions)
        if (version.Tag >> 8 == major) return version.Tag;
    // Reached for -1, or when no major matches. Versions must not be empty here.
    return device.Versions.back().Tag;
}

}  // namespace qv::test
