/*
 * Builds the configuration module of the DEDORU terminals. The score and spec functions map a
 * device id and firmware major version to a layout generation and a module spec. When a module is
 * built, MakeBindings ties options, outputs, init texts, phones and, from generation 2, send
 * events from the pointer layout to controls and XML nodes. The module keeps the output bundles
 * and send-event records it creates until Unplug clears them. UpdateView and SendEventsScroll bind
 * the visible send events onto the eight scrolled rows again.
 */
#include "devices/basic/dedorus_module.h"

#include <utility>

#include "core/xml_tree.h"
#include "devices/basic/report_31d382.h"
#include "settings/byte_strings.h"
#include "settings/channel_groups.h"
#include "settings/choice_bindings.h"
#include "settings/constraints.h"
#include "settings/edit_bindings.h"
#include "settings/layout.h"
#include "settings/values.h"

namespace qv {
namespace {

using V = TRowValue;
using R = TReportValue;

// The fewest digits a number has that international rewriting takes.
constexpr int kDedorusNationalDigits = 9;

// Names of inputs and outputs must not contain these command words.
constexpr const char* kDedorusReservedWords[] = {"STATE", "STAV", "BACK", "ZPET", "NOBACK", "NEZPET"};

// A phone without a number neither commands nor hears of events. The check
// boxes are named by the phone's number (T1 .. T8), the edits by the row.
constexpr TRowField kDedPhoneNumber = {.Control = "EditPhoneNumber%1",
                                       .Template = "TelTemplPhone",
                                       .Element = "Phone",
                                       .Value = V::PhoneOpen,
                                       .Source = dedTelNumbers,
                                       .ReportKey = "PB_NUMBER",
                                       .Report = R::Text};
// Shared by both phone-book variants, so firmware 1 and later versions bind the accept bits the
// same way.
constexpr TRowField kDedPhoneAccept = {.Control = "CheckAcceptSMSfrom%1",
                                       .Template = "TelTemplAccept",
                                       .Element = "AcceptSMSFrom",
                                       .Value = V::Bit,
                                       .Source = dedAcceptCommands,
                                       .HintKey = "HintAcceptSMSfrom",
                                       .HintDefault = "P\xF8ij\xEDmat SMS z T%1",
                                       .RequiresText = 0,
                                       .ReportKey = "PB_ACCEPT",
                                       .Report = R::YesNo,
                                       .NameBase = 1};
// The generation-1 phone row. It adds the per-phone send-events bit, which later generations move
// into each event's own record.
constexpr TRowField kDedPhoneFieldsV1[] = {
    kDedPhoneNumber,
    kDedPhoneAccept,
    {.Control = "CheckEventsTo%1",
     .Template = "TelTemplSend",
     .Element = "SendEventsTo",
     .Value = V::Bit,
     .Source = dedSendEvents,
     .HintKey = "HintEventsTo",
     .HintDefault = "Ud\xE1losti na T%1",
     .RequiresText = 0,
     .ReportKey = "PB_SEND_EVENTS",
     .Report = R::YesNo,
     .NameBase = 1},
};
constexpr TRowField kDedPhoneFields[] = {kDedPhoneNumber, kDedPhoneAccept};

// The code label, the event's text and the phones T1 .. T8. The check boxes
// take the hints of their event; nothing here goes to the file.
constexpr TRowField kDedSendEventFields[] = {
    {.Control = "LabelSendEventCode%1", .Template = "EventsTemplId", .Element = "Code", .Value = V::Text, .Source = 0},
    {.Control = "EditSendEventText%1", .Template = "EventsTemplComm", .Element = "Text", .Value = V::Text, .Source = 0},
    {.Control = "CheckSendEvent%1T1", .Template = "EventsTemplT1", .Element = "T1", .Value = V::Bit, .Source = 0},
    {.Control = "CheckSendEvent%1T2", .Template = "EventsTemplT2", .Element = "T2", .Value = V::Bit, .Source = 0},
    {.Control = "CheckSendEvent%1T3", .Template = "EventsTemplT3", .Element = "T3", .Value = V::Bit, .Source = 0},
    {.Control = "CheckSendEvent%1T4", .Template = "EventsTemplT4", .Element = "T4", .Value = V::Bit, .Source = 0},
    {.Control = "CheckSendEvent%1T5", .Template = "EventsTemplT5", .Element = "T5", .Value = V::Bit, .Source = 0},
    {.Control = "CheckSendEvent%1T6", .Template = "EventsTemplT6", .Element = "T6", .Value = V::Bit, .Source = 0},
    {.Control = "CheckSendEvent%1T7", .Template = "EventsTemplT7", .Element = "T7", .Value = V::Bit, .Source = 0},
    {.Control = "CheckSendEvent%1T8", .Template = "EventsTemplT8", .Element = "T8", .Value = V::Bit, .Source = 0},
};
// Field indexes of a send-event row.
constexpr int kDedEventCodeField = 0;
// Must stay the index of the text field in kDedSendEventFields. UpdateView reserves room for the
// texts in this field.
constexpr int kDedEventTextField = 1;

// Each version pair is listed as major and minor, for example {1, 7} for firmware 1.7.
constexpr TDeviceEntry kDedorusDevices[] = {
    {kDedorusSimple, "DEDORU Simple", {{1, 7}, {2, 0}, {3, 0}}},
    {kDedorusRhv, "DEDORU RHV", {{2, 0}}},
};

// Both devices alike: 1.0 .. 1.7, 2.x and 3.x are supported; a later 1.x
// is built as 1.7 and a 4.x or later as 3.0, each after the question that
// names that version; a 0.x is refused naming 1.0.
int DedorusScore(const TDeviceEntry&, int major, int minor) {
    constexpr int kNewerThan17 = 2001007;
    if (major <= 0) return OlderScore({1, 0});
    // A 1.x with a minor above 7, such as 1.9, gets its own score rather than kScoreSupported. The
    // spec is still chosen by generation 1, so it is built like 1.7.
    if (major == 1) return minor <= 7 ? kScoreSupported : kNewerThan17;
    if (major <= 3) return kScoreSupported;
    // Any major of 4 or more, such as 5, lands here, while DedorusSpecFor builds it with the
    // generation-3 specs.
    return NewerScore({3, 0});
}

// The minor version is ignored; only the generation and the device choose. For example, 32-D3-82
// with major 3 gives generation 3 and kDedorusRhvV3. Generation 1 has one spec for both devices.
const TModuleSpec* DedorusSpecFor(std::uint32_t id, int major, int) {
    // Any id other than kDedorusRhv takes the Simple specs.
    const bool rhv = IdBytes(id) == kDedorusRhv;
    switch (DedorusGeneration(major)) {
        case 1:
            return &kDedorusV1;
        case 2:
            return rhv ? &kDedorusRhvV2 : &kDedorusSimpleV2;
        // Covers every generation other than 1 and 2.
        default:
            return rhv ? &kDedorusRhvV3 : &kDedorusSimpleV3;
    }
}

std::unique_ptr<VDeviceModule> MakeDedorus(IDeviceController& owner, int edition, const TModuleSpec& spec,
                                           TDeviceFrameMaker frameMaker) {
    return std::make_unique<VPluggedMemoryMap31__D3__82>(owner, edition, spec, std::move(frameMaker));
}

// A record's row: the code label, the text and the eight check boxes.
void DedorusBindSendEventRow(VOneSendEvent& event, TRowControls controls) {
    VOneSendEvent::TRow row;
    // Rows that deliver fewer controls than expected leave the missing labels unset instead of
    // indexing past the end.
    if (controls.Texts.size() > kDedEventCodeField) row.IndexLabel = std::move(controls.Texts[kDedEventCodeField]);
    if (controls.Texts.size() > kDedEventTextField) row.CaptionLabel = std::move(controls.Texts[kDedEventTextField]);
    // Moves only as many check boxes as both the row and the delivered controls have.
    for (size_t j = 0; j < row.Checks.size() && j < controls.Checks.size(); ++j) {
        row.Checks[j] = std::move(controls.Checks[j]);
    }
    event.BindControls(std::move(row));
}

// The five specs differ only in the layout they point to. Bind and Report stay null because this
// module overrides MakeBindings and MakeReport.
constexpr TModuleSpec DedorusSpec(const TPointerTableSpec& layout) {
    return {.Table = {"31__D3__82", kDedorusDevices, DedorusScore},
            .Layout = &layout,
            .ReservedWords = kDedorusReservedWords,
            .Bind = nullptr,
            .Report = nullptr,
            .ForVersion = DedorusSpecFor,
            .MakeModule = MakeDedorus};
}

// Phones T1 .. T8, labelled so.
// Rows over the events a device reports.
constexpr TRowSpec DedorusSendEventRows(int visible) {
    // Channels is the number of visible events, and Shown is the eight rows a frame holds. The
    // scroll bar moves over the difference, for example 27 - 8 for the Simple.
    return {.List = "SendEvents",
            .Row = "SendEvent",
            .KeyPattern = "%1",
            .KeyBase = 0,
            .Channels = visible,
            .Shown = kSendEventRows,
            .HintBase = 1,
            .LabelTemplate = nullptr,
            .LabelControl = nullptr,
            .LabelCaption = nullptr,
            .LabelBase = 0,
            .Fields = kDedSendEventFields,
            .ScrollBar = "SBarSendEvents"};
}

}  // namespace

// Phones T1 .. T8, keyed and labelled so.
constexpr TRowSpec kDedorusPhonesV1 = PhoneBookRows(kDedorusPhones, 1, kDedPhoneFieldsV1);
constexpr TRowSpec kDedorusPhonesV2 = PhoneBookRows(kDedorusPhones, 1, kDedPhoneFields);

// 27 events of the Simple, 19 of the RHV.
constexpr TRowSpec kSendEventRows31 = DedorusSendEventRows(27);
// 27 is the Simple's codes 0x20 .. 0x35 (22) plus 0x80 .. 0x84 (5) in the texts. 19 is the RHV's
// 0x20 .. 0x2D (14) plus the same five.
constexpr TRowSpec kSendEventRows32 = DedorusSendEventRows(19);

const TRowSpec& SendEventRowsOf(std::uint32_t id) {
    // Any id that is not kDedorusRhv gets the Simple's rows.
    return IdBytes(id) == kDedorusRhv ? kSendEventRows32 : kSendEventRows31;
}

// Both devices of a generation get specs with equal values. Their differences come from the id,
// through SendEventRowsOf and MakeReport.
constexpr TModuleSpec kDedorusV1 = DedorusSpec(kDedorusLayoutV1);
constexpr TModuleSpec kDedorusSimpleV2 = DedorusSpec(kDedorusLayoutV2);
constexpr TModuleSpec kDedorusSimpleV3 = DedorusSpec(kDedorusLayoutV3);
constexpr TModuleSpec kDedorusRhvV2 = DedorusSpec(kDedorusLayoutV2);
constexpr TModuleSpec kDedorusRhvV3 = DedorusSpec(kDedorusLayoutV3);
// Any of them serves; the device and version pick the one a build uses.
constexpr TModuleSpec kModule31D382 = DedorusSpec(kDedorusLayoutV3);

// ---------------------------------------------------------------- the module

VPluggedMemoryMap31__D3__82::VPluggedMemoryMap31__D3__82(IDeviceController& owner, int edition,
                                                         const TModuleSpec& spec, TFrameMaker frameMaker)
    : VDeviceModule(owner, edition, spec, std::move(frameMaker)) {}

VPluggedMemoryMap31__D3__82::~VPluggedMemoryMap31__D3__82() = default;

std::string VPluggedMemoryMap31__D3__82::ConfigName() {
    // Asks for the first device's id, not the plugged one's. If DeviceName does not know it, the
    // fixed name below is returned.
    const std::uint32_t id = DeviceId(0);
    bool known = false;
    std::string name;
    DeviceName(id, VersionCode(id, 0), known, name);
    return known ? name : "DEDORU_Simple";
}

void VPluggedMemoryMap31__D3__82::UpdateView() {
    // The kit's view is updated first, so the frame and bindings used below are current.
    VDeviceModule::UpdateView();
    // The rows show eight events at a time: each row keeps the room of the
    // longest event text in the language now chosen.
    if (SendEventRows_ && Frame()) {
        // Only events with a visibility other than evNone are collected, matching the ones
        // BindSendEvents gives rows. Their captions follow the current language, so the reserved
        // width follows it too.
        std::vector<std::string> texts;
        for (const VOneSendEvent* event : SendEvents_)
            if (SendEventTable_[static_cast<std::size_t>(event->GetIndex())].Visibility != evNone)
                texts.push_back(event->Caption());
        Frame()->ReserveRowTexts(*SendEventRows_, kDedEventTextField, texts);
    }
    // Runs even without a frame. SendEventsScroll checks its own preconditions.
    SendEventsScroll();
}

void VPluggedMemoryMap31__D3__82::SendEventsScroll() {
    // Does nothing until BindSendEvents has set the rows and the kit has bindings, so generation 1
    // never scrolls.
    if (SendEventRows_ && Bindings()) ScrollRows(*SendEventRows_, Bindings()->Position(*SendEventRows_));
}

void VPluggedMemoryMap31__D3__82::Unplug() {
    // Each event drops its row controls before the lists are cleared, so no row keeps a control
    // bound to a dropped record.
    for (VOneSendEvent* event : SendEvents_) event->BindControls({});
    SendEvents_.clear();
    SendEventTable_.clear();
    SendEventRows_ = nullptr;
    DigOutputs.fill(nullptr);
    // With the counts at 0, GetDigOutput returns null until the next MakeBindings.
    DOutCount = 0;
    PhoneCount = 0;
    // The base unplug comes last, after this module's own references are gone.
    VDeviceModule::Unplug();
}

VOneDigOutput* VPluggedMemoryMap31__D3__82::GetDigOutput(int index) {
    // DOutCount is 0 before MakeBindings and after Unplug, so every index yields null then.
    if (index < 0 || index >= DOutCount || index >= kDedorusOutputs) return nullptr;
    return DigOutputs[static_cast<size_t>(index)];
}

std::unique_ptr<ISettingsReport> VPluggedMemoryMap31__D3__82::MakeReport(VOrvLanguage& language, const TModuleSpec&,
                                                                        std::uint32_t id, int major, int) {
    // Generation 1 has one report for both devices.
    if (DedorusGeneration(major) == 1) return std::make_unique<TReport_31D382_01_10>(language);
    // The report receives the major version narrowed to a byte, for example 2 for firmware 2.x on
    // the RHV.
    const auto m = static_cast<std::uint8_t>(major);
    if (IdBytes(id) == kDedorusRhv) return std::make_unique<TReport_32D382_02_00>(language, m);
    return std::make_unique<TReport_31D382_02_00>(language, m);
}

void VPluggedMemoryMap31__D3__82::MakeBindings(const TModuleBuild& b) {
    const int generation = DedorusGeneration(b.Major);
    // The counts are set before binding, so GetDigOutput can answer as soon as the bundles exist.
    DOutCount = kDedorusOutputs;
    PhoneCount = kDedorusPhones;
    // A single "General" node is shared by the options, init texts and phone settings bound below.
    VOrvXmlNode& general = *b.Configuration.AddChild("General");
    BindOptions(b, general, generation);
    BindOutputs(b);
    BindInits(b, general, generation);
    BindPhones(b, general, generation);
    // Send-event records exist only from generation 2. Generation 1 keeps its send-events bit in
    // the phone rows.
    if (generation >= 2) BindSendEvents(b);
}

void VPluggedMemoryMap31__D3__82::BindOptions(const TModuleBuild& b, VOrvXmlNode& general, int generation) {
    const TPointerTableLayout& l = b.Layout;
    // Bits the firmware does not know are always written as 0.
    l.Option(dedOptions1)
        ->MakeDependant<VSettingByteMask>(generation >= 3 ? kDedorusOptions1UnknownGprs : kDedorusOptions1Unknown,
                                          std::uint8_t{0});
    // 0x7F forces bits 0 .. 6 to 0, leaving only bit 7, the PIN rule.
    l.Option(dedOptions2)->MakeDependant<VSettingByteMask>(kDedorusOptions2Unknown, std::uint8_t{0});
    if (generation >= 3) {
        b.Bindings
            .Combo("ComboGprsEnable", l.Bit(dedOptions1, 0)->MakeDependant<VSettingBit2TComboIndex>(nullptr, false,
                                                                                                    "GprsEnable"))
            ->SetXmlNode(general.AddChild("GprsEnable"));
    }
    b.Check("CheckSendAlwaysToT0", l.Bit(dedOptions1, 2), general, "SendStateToT0");
    b.Check("CheckDataCallsEnable", l.Bit(dedOptions1, 7), general, "DataCallsEnable");
    b.Check("CheckPINAuth", l.Bit(dedOptions2, 7), general, "AuthenticationByPIN");
    // The validity-period byte is shown through its own conversion rather than as a raw number.
    b.Bindings.Text("EditVP", l.Option(dedValidityPeriod)->MakeDependant<VSettingByte2ValidityPeriod>(nullptr))
        ->SetXmlNode(general.AddChild("ValidityPeriod"));
}

void VPluggedMemoryMap31__D3__82::BindOutputs(const TModuleBuild& b) {
    const TPointerTableLayout& l = b.Layout;
    VOrvXmlNode& list = b.List(b.Configuration, "DigitalOutputs");
    std::vector<VSettingVarByteArray*> names;
    for (int i = 0; i < kDedorusOutputs; ++i) {
        VOrvXmlNode& output = *list.AddChild("DigitalOutput");
        // Outputs are keyed in the file by 1 .. 8, not by the 0-based loop index.
        output.SetAttributeStr("name", std::to_string(i + 1));
        // Each of the four texts comes from its own group at the output's index, which is why the
        // bundle below gets no memory of its own.
        VSettingVarByteArray* name = l.Text(dedDoutNames, i);
        VSettingVarByteArray* stateL = l.Text(dedDoutStatesL, i);
        VSettingVarByteArray* stateH = l.Text(dedDoutStatesH, i);
        VSettingVarByteArray* impulse = l.Text(dedDoutImps, i);
        name->SetXmlNode(output.AddChild("Name"));
        stateL->SetXmlNode(output.AddChild("StateL"));
        stateH->SetXmlNode(output.AddChild("StateH"));
        impulse->SetXmlNode(output.AddChild("Impulse"));
        // The hint number is i + 1, so output 1 uses bit 0 of its byte.
        auto* inState = l.Bit(dedDoutInState, i)->MakeDependant<VSettingBit2Check>(
            nullptr, "HintDigOutMentS", "Uv\xE1" "d\xECt dig. v\xFDstup %1 ve zpr\xE1v\xEC o stavu", i + 1);
        inState->SetXmlNode(output.AddChild("InStateMessage"));
        // Each output has its own pulse-length byte, from dedPulseLength (135) for output 1 up to
        // 142 for output 8.
        auto* pulse = l.Option(dedPulseLength + i)->MakeDependant<VSettingByte2Tenths>(nullptr, "");
        pulse->SetXmlNode(output.AddChild("PulseLength"));
        auto* negate = l.Bit(dedDoutNegate, i)->MakeDependant<VSettingBit2Check>(
            nullptr, "HintDigOutCpl", "Negovat dig. v\xFDstup %1", i + 1);
        negate->SetXmlNode(output.AddChild("Negate"));
        // A bundle of the output's settings only: its texts and bytes are
        // laid out by their groups.
        DigOutputs[static_cast<size_t>(i)] = b.Host.EepSettings().Make<VOneDigOutput>(
            i, &b.Keywords, nullptr, name, stateL, stateH, impulse, nullptr,
            std::array<VSettingBit2Check*, 8>{inState, negate}, std::array<VSettingByte2TrackBar*, 4>{},
            "dout" + std::to_string(i), pulse, nullptr);
        names.push_back(name);
    }
    // No output name begins another.
    for (VSettingVarByteArray* name : names) name->MakeDependant<VSVBA_ConstraintDifPrefX>(names);
}

void VPluggedMemoryMap31__D3__82::BindInits(const TModuleBuild& b, VOrvXmlNode& general, int generation) {
    const TPointerTableLayout& l = b.Layout;
    VOrvXmlNode& inits = *general.AddChild("InitStrings");
    // Holds a single NUL character. It is passed to the station-name and access-point constraints.
    const std::string nul(1, '\0');
    VSettingVarByteArray* station = l.Text(dedInits, dedStationName);
    b.Edit("EditStationName", station, inits, "StationName");
    station->MakeDependant<VSVBA_ConstraintSubChars>("", nul, true);
    VSettingVarByteArray* pin = l.Text(dedInits, dedPin);
    b.Edit("EditPIN", pin, inits, "PIN", 8);
    // The PIN's constraint is built over the ten digits, unlike the station name's.
    pin->MakeDependant<VSVBA_ConstraintSubChars>("0123456789", "", false);
    b.Bindings.Combo("ComboQVLanguage", l.Text(dedInits, dedLanguage)->MakeDependant<TQVLangComboBinding>())
        ->SetXmlNode(inits.AddChild("QVLanguage"));
    if (generation >= 3) {
        VSettingVarByteArray* apn = l.Text(dedInits, dedGprsApn);
        b.Edit("EditGprsApn", apn, inits, "GprsApn");
        apn->MakeDependant<VSVBA_ConstraintSubChars>("", nul, true);
        // The access point matters only for GPRS.
        b.Bindings.Text("EditGprsApn", l.Bit(dedOptions1, 0)->MakeDependant<VSettingBit2Enable>(nullptr, 1));
    }
}

void VPluggedMemoryMap31__D3__82::BindPhones(const TModuleBuild& b, VOrvXmlNode& general, int generation) {
    // Generation 1 takes the row spec with the send-events column; later ones take the two-field
    // rows.
    const TRowSpec& phones = generation == 1 ? kDedorusPhonesV1 : kDedorusPhonesV2;
    b.Rows(phones, b.List(b.Configuration, "PhoneNumbers"));
    if (generation >= 2) {
        // The send-events byte has no control here, but a phone without a
        // number still hears of no event.
        for (int i = 0; i < kDedorusPhones; ++i) {
            // For each phone i, bit i of the send-events byte is tied to that phone's number. For
            // example, an empty T3 keeps mask 0x04 at 0.
            b.Layout.Option(dedSendEvents)
                ->MakeDependant<VSB_ConstraintNStr2Bit>(static_cast<std::uint8_t>(1u << i), std::uint8_t{0},
                                                        std::vector<VSettingVarByteArray*>{b.Layout.Text(dedTelNumbers, i)},
                                                        false);
        }
    }
    // As in the inverted form, only numbers of 9 digits or more are taken
    // for national ones.
    b.InternationalNumbers(general, phones, 0, kDedorusNationalDigits);
}

void VPluggedMemoryMap31__D3__82::BindSendEvents(const TModuleBuild& b) {
    // The catalogue depends on the device id, so the Simple and RHV get different codes and
    // counts.
    SendEventTable_ = qv::SendEventTable(b.Id);
    SendEventRows_ = &SendEventRowsOf(b.Id);
    VOrvXmlNode& list = *b.Configuration.AddChild("SendEvents");
    // The list is keyed by the code attribute, so each record is found by its code rather than by
    // position.
    list.SetKeyAttribute("code");
    VESGZeltGroup* group = b.Layout.GroupElement(dedSendEventBytes);
    int visible = 0;
    for (const SendEventRecord& r : SendEventTable_) {
        const std::string code = SendEventCode(r.Code);
        VOrvXmlNode* node = list.AddChild("SendEvent");
        node->SetAttributeStr("code", code);
        node->SetAttributeStr("visible", VisibilityName(r.Visibility));
        // Each record has its own flags byte. The check boxes work on its bits through the
        // dependent VSettingBitByte.
        VSettingByte* flags = b.Settings.Make<VSettingByte>();
        auto* event = b.Host.EepSettings().Make<VOneSendEvent>(
            r.Code, "SendEvent" + code, r.Text, "HintSendEvent" + code, "", flags->MakeDependant<VSettingBitByte>(),
            node, "sevt" + std::to_string(r.Code) + "(" + code + ")");
        event->addSubSetting(flags->GetEep());
        // Adding the record to the dedSendEventBytes group places its byte in that group's memory,
        // in catalogue order.
        group->addSubSetting(event);
        SendEvents_.push_back(event);
        // Hidden events still get a record and a file node; they only get no row.
        if (r.Visibility == evNone) continue;
        // visible counts visible events only. If the third record is hidden, the fourth becomes
        // row record 2.
        b.Bindings.RowRecord(*SendEventRows_, visible++,
                             [event](TRowControls controls) { DedorusBindSendEventRow(*event, std::move(controls)); });
    }
}

}  // namespace qv
