#include "devices/qv6/qv6v2_module.h"

#include <utility>

#include "app/module_table.h"
#include "core/text_source.h"
#include "core/xml_tree.h"
#include "devices/qv6/action_list.h"
#include "devices/qv6/action_list_form.h"
#include "devices/qv6/global_user_list.h"
#include "devices/qv6/qv6v2_texts.h"
#include "devices/qv6/user_subsets.h"
#include "devices/qv6/users_page.h"
#include "settings/byte_strings.h"
#include "settings/channel_groups.h"
#include "settings/choice_bindings.h"
#include "settings/config_image.h"
#include "settings/constraints.h"
#include "settings/edit_bindings.h"
#include "settings/layout.h"
#include "settings/string_bindings.h"
#include "settings/time_values.h"
#include "settings/values.h"

namespace qv {
namespace {

constexpr TDeviceEntry kQv6Devices[] = {
    {kQv6Id, "QV6", {{2, 0}}},
};

std::unique_ptr<VDeviceModule> MakeQv6v2(IDeviceController& owner, int edition, const TModuleSpec& spec,
                                         TDeviceFrameMaker frameMaker) {
    return std::make_unique<VPluggedMemoryMapA0__D3__02_v2>(owner, edition, spec, std::move(frameMaker), nullptr);
}

// The delay and pulse code of 0.1 s, which an absent record reads as.
constexpr std::uint16_t kDefaultLogTime = 16;
// Bits of an input's or output's flags: mention the state, negate.
constexpr std::uint8_t kMentionBit = 5;
constexpr std::uint8_t kNegateBit = 7;
constexpr std::uint8_t kFlagsForced = 0x5F;

struct TInternalInput {
    const char* Caption;  // the row label
    const char* MentionKey;
    const char* MentionDefault;
    const char* NegateKey;
    const char* NegateDefault;
};
// PWR WATCH, BOX PWR, BATT (Windows-1250 defaults).
constexpr TInternalInput kInternalInputs[] = {
    {"PW", "HintPWRWATCHMentS", "Uv\xE1" "d\xECt stav vstupu PWR WATCH ve zpr\xE1v\xEC o stavu", "HintPWRWATCHCpl",
     "Negovat vstup PWR WATCH"},
    {"PWB", "HintBOXPWRMentS", "Uv\xE1" "d\xECt stav vstupu BOX PWR ve zpr\xE1v\xEC o stavu", "HintBOXPWRCpl",
     "Negovat vstup BOX PWR"},
    {"BAT", "HintBATTMentS", "Uv\xE1" "d\xECt stav vstupu BATT ve zpr\xE1v\xEC o stavu", "HintBATTCpl",
     "Negovat vstup BATT"},
};

struct TSpecialList {
    const char* TitleKey;
    const char32_t* Title;
    const char* Element;
};
constexpr TSpecialList kSpecialListTable[kSpecialLists] = {
    {"HintSpecialActionsPowerLH", U"Obnovení napájení", "PowerOn"},
    {"HintSpecialActionsPowerHL", U"Výpadek napájení", "PowerOff"},
    {"HintSpecialActionsSwitchLH", U"Zapnutí zařízení", "DeviceOn"},
    {"HintSpecialActionsSwitchHL", U"Vypnutí zařízení", "DeviceOff"},
    {"HintSpecialActionsLowCredit", U"Nízký kredit", "LowCredit"},
    {"HintSpecialActionsBatteryLH", U"Obnovení baterie", "BatteryOK"},
    {"HintSpecialActionsLowBattery", U"Vybití baterie", "LowBattery"},
    {"HintSpecialActionsBoxpwrLH", U"Obnovení napájení z BOXu", "BoxpwrOn"},
    {"HintSpecialActionsBoxpwrHL", U"Výpadek napájení z BOXu", "BoxpwrOff"},
};

// The modem strings' memo, one string a line, bound after it was made.
class TModemInitsMemo : public VHaskStringList2TMemoLines {
public:
    explicit TModemInitsMemo(VSettingVarByteArray* value) : VHaskStringList2TMemoLines(value, nullptr) {}
    void BindControl(TControlPtr<ITextControl> memo) { Attach(std::move(memo), true); }
};

}  // namespace

const TModuleSpec kModuleA0D302v2 = {.Table = {"A0__D3__02_v2", kQv6Devices},
                                     .Layout = nullptr,
                                     .ReservedWords = {},
                                     .Bind = nullptr,
                                     .Report = nullptr,
                                     .MakeModule = MakeQv6v2};

VPluggedMemoryMapA0__D3__02_v2::VPluggedMemoryMapA0__D3__02_v2(IDeviceController& owner, int edition,
                                                               const TModuleSpec& spec, TFrameMaker frameMaker,
                                                               TQV6Windows* windows)
    : VDeviceModule(owner, edition, spec, std::move(frameMaker)), Windows(windows) {}

VPluggedMemoryMapA0__D3__02_v2::~VPluggedMemoryMapA0__D3__02_v2() = default;

std::string VPluggedMemoryMapA0__D3__02_v2::ConfigName() {
    return Station ? StationConfigName(Station->GetBytes()) : VDeviceModule::ConfigName();
}

void VPluggedMemoryMapA0__D3__02_v2::Clear() {
    Station = nullptr;
    ReservedByte = nullptr;
    ReservedImage = nullptr;
    PinText = Sca = nullptr;
    InputValues_.fill({});
    OutputValues_.fill({});
    UserList = nullptr;
    UsersNotify = UsersCanConfig = nullptr;
    Inputs.fill(nullptr);
    Outputs.fill(nullptr);
    std::fill(Lists.begin(), Lists.end(), TListEntry{});
    std::fill(Specials.begin(), Specials.end(), TListEntry{});
    Reserved = 0;
}

void VPluggedMemoryMapA0__D3__02_v2::Unplug() {
    Host().Image().LengthByPointer = false;
    for (VOneDigInput* input : Inputs) {
        if (input) input->BindControls({});
    }
    for (VOneDigOutput* output : Outputs) {
        if (output) output->BindControls({});
    }
    Clear();
    VDeviceModule::Unplug();
}

VOneDigInput* VPluggedMemoryMapA0__D3__02_v2::GetDigInput(int index) {
    if (index < 0 || index >= static_cast<int>(Inputs.size())) return nullptr;
    return Inputs[static_cast<size_t>(index)];
}

VOneDigOutput* VPluggedMemoryMapA0__D3__02_v2::GetDigOutput(int index) {
    if (index < 0 || index >= static_cast<int>(Outputs.size())) return nullptr;
    return Outputs[static_cast<size_t>(index)];
}

VPluggedMemoryMapA0__D3__02_v2::TListEntry* VPluggedMemoryMapA0__D3__02_v2::Entry(std::uint16_t id) {
    if (id < Lists.size()) return &Lists[id];
    if (id >= kListSpecial) return &Specials[id - kListSpecial];
    return nullptr;
}

const VPluggedMemoryMapA0__D3__02_v2::TListEntry* VPluggedMemoryMapA0__D3__02_v2::Entry(std::uint16_t id) const {
    return const_cast<VPluggedMemoryMapA0__D3__02_v2*>(this)->Entry(id);
}

VActionList* VPluggedMemoryMapA0__D3__02_v2::List(std::uint16_t id) const {
    const TListEntry* e = Entry(id);
    return e ? e->List : nullptr;
}

VActionList2Form* VPluggedMemoryMapA0__D3__02_v2::ListWindow(std::uint16_t id) const {
    const TListEntry* e = Entry(id);
    return e ? e->Window : nullptr;
}

std::unique_ptr<ISettingsReport> VPluggedMemoryMapA0__D3__02_v2::MakeReport(VOrvLanguage&, const TModuleSpec&,
                                                                           std::uint32_t, int, int) {
    // The device's report comes with the QVA7 module, which shares it.
    return nullptr;
}

void VPluggedMemoryMapA0__D3__02_v2::ReservedInputsChanged(VSettingByte2TrackBar*, std::uint8_t count) {
    Reserved = count;
    const int c = count;
    for (int i = 0; i < static_cast<int>(Inputs.size()); ++i) {
        if (Inputs[static_cast<size_t>(i)]) Inputs[static_cast<size_t>(i)]->SetEnabled(i >= c - 1);
    }
    // c reserved inputs number 2^(c - 1) events; none reserved numbers none.
    const std::int64_t events = c == 0 ? 0 : std::int64_t{1} << (c - 1);
    for (int i = 0; i < 256; ++i) {
        for (const int id : {kListInputLH + i, kListInputHL + i}) {
            if (VActionList2Form* w = ListWindow(static_cast<std::uint16_t>(id))) w->SetEnabled(i >= c);
        }
        if (VActionList2Form* w = ListWindow(static_cast<std::uint16_t>(kListNumbered + i))) w->SetEnabled(i < events);
    }
}

void VPluggedMemoryMapA0__D3__02_v2::MakeBindings(const TModuleBuild& b) {
    Clear();
    TEepSettingList& E = b.Host.EepSettings();
    VSettingTop& S = b.Settings;
    VConfigByteArray& image = b.Host.Image();
    VOrvXmlNode& config = b.Configuration;
    const std::string nul(1, '\0');

    image.LengthByPointer = true;
    image.HeaderLength = 32;
    // An output with only a pulse command is kept too.
    image.OutputTextsNeedName = false;
    VOrvXmlNode& general = *config.AddChild("General");

    // ---- the two checksummed groups
    auto* boot = E.Make<VESGNewCRC2>("bootEEP");
    auto* whole2 = E.Make<VESGZeltGroup>("wholeEEP2");
    whole2->addSubSetting(E.Make<VESUsedLength2LH>());
    auto* whole = E.Make<VESGNewCRC2>("wholeEEP");
    whole2->addSubSetting(whole);
    VEepSettingGroup* root = image.GetRoot();
    root->addSubSetting(whole2->GetAddrPointer());
    root->addSubSetting(boot);
    root->addSubSetting(whole2);

    // ---- bootEEP: identification, SIM PIN, modem strings
    for (const std::uint8_t fixed : {0x02, 0xD3, 0xA0, 0x02, 0x00, 0x00}) boot->addSubSetting(E.Make<VESFixedByte>(fixed));
    auto* bootInits = E.Make<VESGZeltGroup>("eeBootInits");
    boot->addSubSetting(bootInits->GetAddrPointer());
    auto* pin = PinText = S.Make<VSVBA_HaskString>();
    b.Edit("EditPIN", pin, general, "PIN", 8);
    bootInits->addSubSetting(pin->GetEep());
    pin->MakeDependant<VSVBA_ConstraintSubChars>("0123456789", "", false);
    auto* bootInits2 = E.Make<VESGZeltGroup>("eeBootInits2");
    boot->addSubSetting(bootInits2->GetAddrPointer());
    auto* modem = S.Make<VSVBA_HaskStringList>();
    b.Bindings.Text("MemoModemInits", modem->MakeDependant<TModemInitsMemo>())
        ->SetXmlNode(general.AddChild("ModemInits"));
    bootInits2->addSubSetting(modem->GetEep());
    boot->addSubSetting(bootInits);
    boot->addSubSetting(bootInits2);

    // ---- wholeEEP's pointers, the user list
    VOrvXmlNode& userLists = *config.AddChild("UserLists");
    auto* staticData = E.Make<VESGZeltGroup>("eeStaticData");
    whole->addSubSetting(staticData->GetAddrPointer());
    auto* dinArray = E.Make<VESG8Group>("dinArray", 8, 3);
    auto* doutArray = E.Make<VESG8Group>("doutArray", 6, 3);
    auto* ainArray = E.Make<VESG8Group>("ainArray", 8, 3);
    auto* evtArray = E.Make<VESG8Group>("evtArray", 6, 4);
    for (VESG8Group* array : {dinArray, doutArray, ainArray, evtArray}) whole->addSubSetting(array->GetStartPointer());
    auto* wrap = E.Make<VESGZeltGroup>("mostGlobalUserListWrap");
    whole->addSubSetting(wrap->GetAddrPointer());
    UserList = S.Make<VMostGlobalUserList>(false);
    UserList->SetWindows(Windows);
    wrap->addSubSetting(UserList->GetEep());
    UserList->SetXmlNode(config.AddChild("UserList"));
    auto* inits = E.Make<VESGZeltGroup>("eeInits");
    whole->addSubSetting(inits->GetAddrPointer());

    // ---- eeStaticData
    whole->addSubSetting(E.Make<VESReserved>(16));
    whole->addSubSetting(staticData);
    auto* options = S.Make<VSettingByte>();
    options->LoadValue(0x40);
    options->MakeDependant<VSettingByteMask>(0xBF, std::uint8_t{0});
    VSettingBit* useStation = options->MakeDependant<VSettingBitByte>()->GetBit(6);
    b.Bindings
        .Check("CheckStationName",
               useStation->MakeDependant<VSettingBit2Check>(nullptr, "", "", -1, false, false, "CheckStationName",
                                                            "Uv\xE1" "d\xECt ve zpr\xE1v\xE1" "ch jm\xE9no stanice"))
        ->SetXmlNode(general.AddChild("UseStationName"));
    b.Bindings.Text("EditStationName", useStation->MakeDependant<VSettingBit2Enable>(nullptr, 1));
    staticData->addSubSetting(options->GetEep());
    staticData->addSubSetting(E.Make<VESFixedByteWA>(0xFF));
    const auto attempts = [&](const char* full, const char* number, const char* edit, const char* element) {
        auto* byte = S.Make<VSettingByte>();
        b.Bindings.RadioEdit(full, number, edit, byte->MakeDependant<VSettingByte2ButButEdit>(nullptr, nullptr, nullptr, 31))
            ->SetXmlNode(general.AddChild(element));
        staticData->addSubSetting(byte->GetEep());
    };
    attempts("RBtnSMSTriesFull", "RBtnSMSTriesNumber", "EditNrAttempts", "SMSSendAttempts");
    attempts("RBtnSMSTriesFullC", "RBtnSMSTriesNumberC", "EditNrAttemptsC", "DTMFCallAttempts");
    UsersNotify = S.Make<VQV6UserList>(UserList, "HintUsersNotify", BuiltInText(U"Zasílat kopie STATUS"));
    staticData->addSubSetting(UsersNotify->GetEep()->GetAddrPointer());
    staticData->addSubSetting(UsersNotify->GetEep());
    UsersNotify->SetXmlNode(userLists.AddChild("UsersNotify"));
    UsersCanConfig = S.Make<VQV6UserList>(UserList, "HintUsersCanConfigure", BuiltInText(U"Mohou konfigurovat"));
    UsersCanConfig->RequirePasswords = true;
    staticData->addSubSetting(UsersCanConfig->GetEep()->GetAddrPointer());
    staticData->addSubSetting(UsersCanConfig->GetEep());
    UsersCanConfig->SetXmlNode(userLists.AddChild("UsersCanConfig"));
    MakeQV6UsersPage(*UserList, *UsersNotify, *UsersCanConfig, nullptr);
    ReservedByte = S.Make<VSettingByte>();
    const std::vector<std::uint8_t> reserved(kReservedInputValues.begin(), kReservedInputValues.end());
    auto* track = b.Bindings.Slider(
        "VDinTBarReserved", ReservedByte->MakeDependant<VSettingByte2TrackBar>(nullptr, std::uint8_t{0x0F}, 8, reserved));
    track->SetXmlNode(general.AddChild("VDigInCfg"));
    track->OnViewChange = [this](VSettingByte2TrackBar* sender, std::uint8_t value) {
        ReservedInputsChanged(sender, value);
    };
    b.Bindings.Text("VDinEditReserved", ReservedByte->MakeDependant<VSettingByte2IntervalGap>(
                                            nullptr, std::uint8_t{0}, std::uint8_t{8}, std::uint8_t{1},
                                            std::uint8_t{1}));
    ReservedImage = ReservedByte->MakeDependant<VSettingByte2OrvImageIndex>(nullptr, std::uint8_t{0xFF}, 8, reserved);
    staticData->addSubSetting(ReservedByte->GetEep());

    // ---- the fixed middle of wholeEEP
    whole->addSubSetting(E.Make<VESReserved>(16));
    whole->addSubSetting(E.Make<VESFixedByte>(0xFF));
    whole->addSubSetting(E.Make<VESFixedByte>(0xF1));
    VOrvXmlNode& inputs = b.List(config, "DigitalInputs");
    VOrvXmlNode& outputs = b.List(config, "DigitalOutputs");
    VOrvXmlNode& events = *config.AddChild("NumberedEvents");
    events.SetKeyAttribute("id");
    VOrvXmlNode& specials = *config.AddChild("SpecialEvents");
    for (VEepSetting* e : std::initializer_list<VEepSetting*>{dinArray, doutArray, ainArray, evtArray, wrap, inits}) {
        whole->addSubSetting(e);
    }
    whole->addSubSetting(E.Make<VESFixedByte>(0xFF));
    whole->addSubSetting(E.Make<VESFixedByte>(0xF2));

    const auto makeList = [&](std::uint16_t id, const char* key, int number, const char32_t* title,
                              VOrvXmlNode* node) {
        auto* list = S.Make<VActionList>(id, UserList, key, number, BuiltInText(title));
        list->SetXmlNode(node);
        Entry(id)->List = list;
        return list;
    };

    // A channel's texts (name, state L, state H and an output's pulse
    // command) in their group, laid out after the fixed part; its flags.
    const auto channelTexts = [&](VOrvXmlNode& node, VESGZeltGroup& texts, std::size_t count) {
        static constexpr const char* kElements[] = {"Name", "StateL", "StateH", "Impulse"};
        std::array<VSVBA_HaskString*, 4> strings{};
        for (std::size_t t = 0; t < count; ++t) {
            strings[t] = S.Make<VSVBA_HaskString>();
            strings[t]->SetXmlNode(node.AddChild(kElements[t]));
            texts.addSubSetting(strings[t]->GetEep());
        }
        whole->addSubSetting(&texts);
        return strings;
    };
    const auto channelFlags = [](VSettingByte& flags) {
        flags.MakeDependant<VSettingByteMask>(kFlagsForced, std::uint8_t{0});
        return flags.MakeDependant<VSettingBitByte>();
    };

    // ---- inputs, with their transitions' lists
    for (int n = 0; n < static_cast<int>(Inputs.size()); ++n) {
        const bool digital = n < DigInputCount();
        const std::string number = std::to_string(n);
        VOrvXmlNode& node = *inputs.AddChild(digital ? "DigitalInput" : "SpecialInput");
        node.SetAttributeStr("name", std::to_string(n + 1));
        auto* texts = E.Make<VESGZeltGroup>((digital ? "din-strings" : "spec-strings") + number);
        const auto strings = channelTexts(node, *texts, 3);
        auto* flags = S.Make<VSettingByte>();
        auto* bits = channelFlags(*flags);
        const TInternalInput* internal = digital ? nullptr : &kInternalInputs[n - DigInputCount()];
        auto* mention = bits->GetBit(kMentionBit)->MakeDependant<VSettingBit2Check>(
            nullptr, internal ? internal->MentionKey : "HintDigInMentS",
            internal ? internal->MentionDefault
                     : "Uv\xE1" "d\xECt stav Digit\xE1ln\xEDho vstupu %1 ve zpr\xE1v\xEC o stavu",
            internal ? -1 : n + 1);
        mention->SetXmlNode(node.AddChild("InStateMessage"));
        auto* negate = bits->GetBit(kNegateBit)->MakeDependant<VSettingBit2Check>(
            nullptr, internal ? internal->NegateKey : "HintDigInCpl",
            internal ? internal->NegateDefault : "Negovat dig. vstup %1", internal ? -1 : n + 1);
        negate->SetXmlNode(node.AddChild("Negate"));
        std::array<VSettingWord*, 2> times{};
        std::array<VSettingWord2LogTime*, 2> logTimes{};
        const char* timeElements[] = {"TransitionTimeLH", "TransitionTimeHL"};
        for (size_t t = 0; t < times.size(); ++t) {
            times[t] = S.Make<VSettingWord>();
            times[t]->LoadValue(kDefaultLogTime);
            logTimes[t] = times[t]->MakeDependant<VSettingWord2LogTime>();
            logTimes[t]->SetXmlNode(node.AddChild(timeElements[t]));
        }
        if (digital) {
            makeList(static_cast<std::uint16_t>(kListInputLH + n), "HintDigInLHactions", n + 1,
                     U"Přechod L->H digitálního vstupu %1", node.AddChild("ActionsLH"));
            makeList(static_cast<std::uint16_t>(kListInputHL + n), "HintDigInHLactions", n + 1,
                     U"Přechod H->L digitálního vstupu %1", node.AddChild("ActionsHL"));
        }
        auto* record = E.Make<VOneDigInput>(
            n, nullptr, texts, nullptr, strings[0], strings[1], strings[2], nullptr, nullptr, nullptr, flags,
            std::array<VSettingBit2Check*, 8>{mention, negate},
            std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(1u << kMentionBit), 0, 0},
            std::array<VSettingBit2TComboIndex*, 8>{}, "din" + number, nullptr, nullptr, logTimes[0], logTimes[1],
            times[0], times[1]);
        // A negated input keeps its record, or a write would lose the bit;
        // an absent one holds the device's defaults.
        record->KeepFlags = 1u << kNegateBit;
        record->AbsentTime = kDefaultLogTime;
        if (internal) record->SetRowCaption(internal->Caption);
        dinArray->addSubSetting(record);
        record->addSubSetting(E.Make<VESFixedByte>(static_cast<std::uint8_t>(n)));
        record->addSubSetting(texts->GetAddrPointer());
        record->addSubSetting(flags->GetEep());
        record->addSubSetting(times[0]->GetEep());
        record->addSubSetting(times[1]->GetEep());
        Inputs[static_cast<size_t>(n)] = record;
        InputValues_[static_cast<size_t>(n)] = {{strings[0], strings[1], strings[2], nullptr}, flags, times};
    }

    // ---- numbered events
    for (int i = 0; i < NumberedEventCount(); ++i) {
        VOrvXmlNode* node = events.AddChild("Event");
        node->SetAttributeStr("id", std::to_string(i + 1));
        makeList(static_cast<std::uint16_t>(kListNumbered + i), "HintVDigInActions", i, U"Číslovaná událost %1",
                 node);
    }

    // ---- outputs
    std::vector<VSettingVarByteArray*> names;
    for (int n = 0; n < DigOutputCount(); ++n) {
        const std::string number = std::to_string(n);
        VOrvXmlNode& node = *outputs.AddChild("DigitalOutput");
        node.SetAttributeStr("name", std::to_string(n + 1));
        auto* texts = E.Make<VESGZeltGroup>("dout-strings" + number);
        const auto strings = channelTexts(node, *texts, 4);
        auto* flags = S.Make<VSettingByte>();
        auto* bits = channelFlags(*flags);
        auto* mention = bits->GetBit(kMentionBit)->MakeDependant<VSettingBit2Check>(
            nullptr, "HintDigOutMentS", "Uv\xE1" "d\xECt dig. v\xFDstup %1 ve zpr\xE1v\xEC o stavu", n + 1);
        mention->SetXmlNode(node.AddChild("InStateMessage"));
        auto* negate = bits->GetBit(kNegateBit)->MakeDependant<VSettingBit2Check>(
            nullptr, "HintDigOutCpl", "Negovat dig. v\xFDstup %1", n + 1);
        negate->SetXmlNode(node.AddChild("Negate"));
        auto* pulse = S.Make<VSettingWord>();
        pulse->LoadValue(kDefaultLogTime);
        auto* pulseTime = pulse->MakeDependant<VSettingWord2LogTime>();
        pulseTime->SetXmlNode(node.AddChild("ImpulseDuration"));
        auto* record = E.Make<VOneDigOutput>(n, nullptr, texts, strings[0], strings[1], strings[2], strings[3], flags,
                                             std::array<VSettingBit2Check*, 8>{mention, negate},
                                             std::array<VSettingByte2TrackBar*, 4>{}, "dout" + number, pulseTime,
                                             nullptr);
        record->KeepFlags = 1u << kNegateBit;
        record->AbsentPulse = pulse;
        record->AbsentPulseCode = kDefaultLogTime;
        doutArray->addSubSetting(record);
        record->addSubSetting(E.Make<VESFixedByte>(static_cast<std::uint8_t>(n)));
        record->addSubSetting(texts->GetAddrPointer());
        record->addSubSetting(flags->GetEep());
        record->addSubSetting(pulse->GetEep());
        Outputs[static_cast<size_t>(n)] = record;
        OutputValues_[static_cast<size_t>(n)] = {{strings[0], strings[1], strings[2], strings[3]}, flags, {pulse, nullptr}};
        names.push_back(strings[0]);
    }
    S.Make<VSVBA_ConstraintDifPrefAll>(names, false);

    // ---- eeInits: station name, service centre, clock
    Station = S.Make<VSVBA_HaskString>();
    b.Edit("EditStationName", Station, general, "StationName");
    Station->MakeDependant<VSVBA_ConstraintSubChars>("", nul, true);
    inits->addSubSetting(Station->GetEep());
    auto* sca = Sca = S.Make<VSVBA_HaskString>();
    b.Bindings.Combo("ComboSCA", sca->MakeDependant<TScaComboBinding>())->SetXmlNode(general.AddChild("SCA"));
    inits->addSubSetting(sca->GetEep());
    inits->addSubSetting(S.Make<VSVBA_TimeATCCLK>(false, false)->GetEep());

    // ---- special events
    for (int s = 0; s < kSpecialLists; ++s) {
        const TSpecialList& l = kSpecialListTable[s];
        VActionList* list = makeList(static_cast<std::uint16_t>(kListSpecial + s), l.TitleKey, 0, l.Title,
                                     specials.AddChild(l.Element));
        Entry(list->GetId())->Window = list->MakeDependant<VActionList2Form>(nullptr);
    }

    // ---- every list's reference, then its body after the user block
    for (std::size_t id = 0; id < Lists.size(); ++id) {
        TListEntry& e = Lists[id];
        if (!e.List) continue;
        e.Window = e.List->MakeDependant<VActionList2Form>(nullptr);
        evtArray->addSubSetting(e.List->GetEepRef());
        whole->addSubSetting(e.List->GetEepBody());
    }
    for (TListEntry& e : Specials) {
        if (!e.List) continue;
        evtArray->addSubSetting(e.List->GetEepRef());
        whole->addSubSetting(e.List->GetEepBody());
    }
    ReservedInputsChanged(nullptr, 0);
    root->MarkChanged();
}

void RegisterQv6Devices(TModuleFactories& factories, TQV6Windows* windows) {
    factories.AddTexts(Qv6v2Texts());
    RegisterDeviceModule(factories, kModuleA0D302v2, {},
                         [windows](IDeviceController& owner, int edition, const TModuleSpec& spec,
                                   TDeviceFrameMaker frameMaker) -> std::unique_ptr<VDeviceModule> {
                             return std::make_unique<VPluggedMemoryMapA0__D3__02_v2>(owner, edition, spec,
                                                                                      std::move(frameMaker), windows);
                         });
}

}  // namespace qv
