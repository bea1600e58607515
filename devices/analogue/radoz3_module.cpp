/*
 * Builds the settings module of the 19-D3-82 from a pointer-table layout. R3SpecFor picks the 1.x,
 * 2.x or 3.x spec by firmware major, and MakeBindings then runs BuildConfiguration (byte or word
 * levels, chosen by the layout mark) or BuildConfigurationV3. Both paths bind the option bits,
 * digital inputs, outputs, analogue inputs, the counter and the init texts to XML nodes and,
 * unless the reduced frame hides them, to rows of controls described by TRowSpec tables. 3.x adds
 * a global user list and an event record with its own user list for each transition and message.
 * The records are kept in the module's arrays and counts, which Forget zeroes before each build
 * and on unplugging.
 */
#include "devices/analogue/radoz3_module.h"

#include <cstdio>
#include <string>
#include <utility>

#include "core/text_source.h"
#include "core/xml_tree.h"
#include "devices/analogue/report_19d382.h"
#include "devices/basic/communicator.h"
#include "devices/basic/unit_records.h"
#include "settings/analogue_inputs.h"
#include "settings/byte_strings.h"
#include "settings/channel_groups.h"
#include "settings/choice_bindings.h"
#include "settings/constraints.h"
#include "settings/edit_bindings.h"
#include "settings/global_users.h"
#include "settings/layout.h"
#include "settings/user_lists.h"
#include "settings/values.h"

namespace qv {
namespace {

using V = TRowValue;
using R = TReportValue;

// Names of inputs and outputs must not contain these command words.
constexpr const char* kR3ReservedWords[] = {"STATE", "STAV", "BACK", "ZPET", "NOBACK", "NEZPET"};

// Where the groups of a firmware line are (-1: the line has none).
struct TR3Groups {
    // Group indices as passed to TPointerTableLayout::Text. Only DinStatesX is ever tested for -1,
    // in BindInputs, so every other field must name a group the layout has.
    int DinNames, DinStatesH, DinStatesL, DinStatesX, DinMsgsLH, DinMsgsHL;
    int DoutNames, DoutStatesH, DoutStatesL, DoutImps;
    int AinNames, AinStatesL, AinStatesM, AinStatesH, AinMsgsML, AinMsgsLM, AinMsgsHM, AinMsgsMH;
    int CntNames, Inits;
};
// Positional aggregate initialisation: the values must follow the field order of TR3Groups, not
// the order of the enum.
constexpr TR3Groups kR3GroupsV12 = {r3DinNames,    r3DinStatesH,  r3DinStatesL,  r3DinStatesX,  r3DinMsgsLH,
                                    r3DinMsgsHL,   r3DoutNames,   r3DoutStatesH, r3DoutStatesL, r3DoutImps,
                                    r3AinNames,    r3AinStatesL,  r3AinStatesM,  r3AinStatesH,  r3AinMsgsML,
                                    r3AinMsgsLM,   r3AinMsgsHM,   r3AinMsgsMH,   r3CntNames,    r3Inits};
// 3.x has no "X" state texts for the inputs, so that field is -1. The slot groups such as
// r3v3DinUsers do not appear here; MakeEvent reaches them through SlotElements.
constexpr TR3Groups kR3GroupsV3 = {r3v3DinNames,   r3v3DinStatesH,  r3v3DinStatesL,  -1,
                                   r3v3DinMsgsLH,  r3v3DinMsgsHL,   r3v3DoutNames,   r3v3DoutStatesH,
                                   r3v3DoutStatesL, r3v3DoutImps,   r3v3AinNames,    r3v3AinStatesL,
                                   r3v3AinStatesM, r3v3AinStatesH,  r3v3AinMsgsML,   r3v3AinMsgsLM,
                                   r3v3AinMsgsHM,  r3v3AinMsgsMH,   r3v3CntNames,    r3v3Inits};

// Sources of the bit fields are the option bytes; texts are bound by the
// records, so their sources are not read.
#define R3_INPUT_FIELDS                                                                                          \
    {.Control = "EditDinName%1", .Template = "DInTemplName", .Element = "Name", .Value = V::Text, .Source = 0},               \
        {.Control = "EditDinStateL%1", .Template = "DInTemplStateL", .Element = "StateL", .Value = V::Text, .Source = 0},     \
        {.Control = "EditDinStateH%1", .Template = "DInTemplStateH", .Element = "StateH", .Value = V::Text, .Source = 0},     \
        {.Control = "CheckDinLH%1", .Template = "DInTemplCheckLH", .Element = "SendOnTransitionLH",             \
         .Value = V::Bit, .Source = r3DinLH, .HintKey = "HintDigInLH",                                          \
         .HintDefault = "Pos\xEDlat zpr\xE1vu p\xF8i p\xF8" "echodu L->H dig. vstupu %1"},                        \
        {.Control = "EditDinMsgLH%1", .Template = "DInTemplMsgLH", .Element = "TextOnTransitionLH",             \
         .Value = V::Text, .Source = 0},                                                                                      \
        {.Control = "CheckDinHL%1", .Template = "DInTemplCheckHL", .Element = "SendOnTransitionHL",             \
         .Value = V::Bit, .Source = r3DinHL, .HintKey = "HintDigInHL",                                          \
         .HintDefault = "Pos\xEDlat zpr\xE1vu p\xF8i p\xF8" "echodu H->L dig. vstupu %1"},                        \
        {.Control = "EditDinMsgHL%1", .Template = "DInTemplMsgHL", .Element = "TextOnTransitionHL",             \
         .Value = V::Text, .Source = 0},                                                                                      \
        {.Control = "CheckDinCpl%1", .Template = "DInTemplCpl", .Element = "Negate", .Value = V::Bit,           \
         .Source = r3DinNegate, .HintKey = "HintDigInCpl", .HintDefault = "Prohodit stavy L a H dig. vstupu %1"}, \
        {.Control = "CheckDinMent%1", .Template = "DinTemplMent", .Element = "InStateMessage", .Value = V::Bit, \
         .Source = r3DinInState, .HintKey = "HintDigInMentS",                                                   \
         .HintDefault = "Uv\xE1" "d\xECt dig. vstup %1 ve zpr\xE1v\xEC o stavu"}

// The nine columns of an input row in 1.x and 2.x; the bit columns read their byte from Source,
// and the text columns are bound through the record.
constexpr TRowField kR3InputFields[] = {R3_INPUT_FIELDS};
// The two user-list buttons go after the shared columns, so every shared column keeps the same
// index in both tables.
constexpr TRowField kR3InputFieldsV3[] = {
    R3_INPUT_FIELDS,
    {.Control = "BtnDinUsersLH%1", .Template = "DinTemplUlistLH", .Element = "", .Value = V::List, .Source = 0},
    {.Control = "BtnDinUsersHL%1", .Template = "DinTemplUlistHL", .Element = "", .Value = V::List, .Source = 0}};
#undef R3_INPUT_FIELDS

// A record finds its controls by an index into this table (r3OutName .. r3OutPulse). The 1.x and
// 2.x rows take only the first r3OutPulse fields, so only kR3OutputRowsV3 carries the fields from
// that index on.
constexpr TRowField kR3OutputFields[] = {
    {.Control = "EditDoutName%1", .Template = "DOutTemplName", .Element = "Name", .Value = V::Text, .Source = 0},
    {.Control = "EditDoutStateL%1", .Template = "DOutTemplStateL", .Element = "StateL", .Value = V::Text, .Source = 0},
    {.Control = "EditDoutStateH%1", .Template = "DOutTemplStateH", .Element = "StateH", .Value = V::Text, .Source = 0},
    {.Control = "EditDoutImp%1", .Template = "DOutTemplImp", .Element = "Impulse", .Value = V::Text, .Source = 0},
    {.Control = "CheckDoutCpl%1", .Template = "DOutTemplCpl", .Element = "Negate", .Value = V::Bit,
     .Source = r3DoutNegate, .HintKey = "HintDigOutCpl", .HintDefault = "Negovat dig. v\xFDstup %1"},
    {.Control = "CheckDoutMent%1", .Template = "DOutTemplMent", .Element = "InStateMessage", .Value = V::Bit,
     .Source = r3DoutInState, .HintKey = "HintDigOutMentS",
     .HintDefault = "Uv\xE1" "d\xECt dig. v\xFDstup %1 ve zpr\xE1v\xEC o stavu"},
    // 3.x: every output's own pulse length.
    {.Control = "EditDoutImpLen%1", .Template = "DOutTemplImpLen", .Element = "PulseLength", .Value = V::Text, .Source = 0},
};

// The invert column last: the version-1 maps have none.
constexpr TRowField kR3AnaFields[] = {
    {.Control = "CheckAinMentV%1", .Template = "AInTemplMentV", .Element = "InStateMessage", .Value = V::Bit,
     .Source = r3AinValueInState},
    {.Control = "CheckAinMentS%1", .Template = "AInTemplMentS", .Element = "InStateMessageState", .Value = V::Bit,
     .Source = r3AinInState},
    {.Control = "EditAinName%1", .Template = "AInTemplName", .Element = "Name", .Value = V::Text, .Source = 0},
    {.Control = "EditAinStateL%1", .Template = "AInTemplStateL", .Element = "StateL", .Value = V::Text, .Source = 0},
    {.Control = "EditAinLMLevel%1", .Template = "AInTemplLMLevel", .Element = "Level1", .Value = V::Text, .Source = 0},
    {.Control = "EditAinLMHyst%1", .Template = "AInTemplLMHyst", .Element = "Hyst1", .Value = V::Text, .Source = 0},
    {.Control = "EditAinStateM%1", .Template = "AInTemplStateM", .Element = "StateM", .Value = V::Text, .Source = 0},
    {.Control = "EditAinMHLevel%1", .Template = "AInTemplMHLevel", .Element = "Level2", .Value = V::Text, .Source = 0},
    {.Control = "EditAinMHHyst%1", .Template = "AInTemplMHHyst", .Element = "Hyst2", .Value = V::Text, .Source = 0},
    {.Control = "EditAinStateH%1", .Template = "AInTemplStateH", .Element = "StateH", .Value = V::Text, .Source = 0},
    // Opens the details window on the row's input.
    {.Control = "ButtonAinDetail%1", .Template = "AInTemplDetail", .Element = "", .Value = V::Text, .Source = 0},
    {.Control = "CheckAinCpl%1", .Template = "AInTemplCpl", .Element = "Negate", .Value = V::Bit, .Source = 0},
};

// The reduced rows: the number label, the mention-value check and the name.
constexpr TRowField kR3AnaFieldsReduced[] = {kR3AnaFields[r3AnaValueInState], kR3AnaFields[r3AnaName]};

// TR3CounterRecord::BindRow asks for field 0 as the name and field 1 as the check, so the two
// fields must stay in this order.
constexpr TRowField kR3CounterFields[] = {
    {.Control = "EditCntName%1", .Template = "CntTemplName", .Element = "Name", .Value = V::Text, .Source = 0},
    {.Control = "CheckCntMentV%1", .Template = "CntTemplMentV", .Element = "InStateMessage", .Value = V::Bit,
     .Source = r3CntInState},
};

// A phone without a number neither commands nor hears of events.
constexpr auto kR3PhoneFields = CommunicatorPhoneFields(r3TelNumbers, r3AcceptCommands, r3SendEvents);

// One field per message, so each button is field 0 of its own single-row spec.
constexpr TRowField kR3MessageButtonFields[4][1] = {
    {{.Control = "BtnPowerUp", .Template = "BtnPowerUp", .Element = "", .Value = V::List, .Source = 0}},
    {{.Control = "BtnPowerDown", .Template = "BtnPowerDown", .Element = "", .Value = V::List, .Source = 0}},
    {{.Control = "BtnSwitchOn", .Template = "BtnSwitchOn", .Element = "", .Value = V::List, .Source = 0}},
    {{.Control = "BtnSwitchOff", .Template = "BtnSwitchOff", .Element = "", .Value = V::List, .Source = 0}},
};

// Wraps one button field as a single-channel spec with no list, row, key or label. A
// TMessageButton bound to it at row 0 then asks for field 0.
constexpr TRowSpec R3MessageButton(std::span<const TRowField> field) {
    return {.List = "",
            .Row = "",
            .KeyPattern = "",
            .KeyBase = 0,
            .Channels = 1,
            .Shown = 1,
            .HintBase = 1,
            .LabelTemplate = nullptr,
            .LabelControl = nullptr,
            .LabelCaption = nullptr,
            .LabelBase = 0,
            .Fields = field};
}

// An output as a row: name, state texts, impulse text, negate, in-state and
// (3.x) its pulse length.
class TR3OutputRecord final : public VOneDigOutput, public IRowRecord {
public:
    // Texts: name, L, H, impulse; checks: negate, in-state.
    TR3OutputRecord(IMessageSink& messages, int index, const std::vector<std::string>* words,
                    const std::array<VSettingVarByteArray*, 4>& texts, std::array<VSettingBit2Check*, 8> checks,
                    VSettingByte2Tenths* pulse, const TRowSpec& rows)
        : VOneDigOutput(messages, index, words, nullptr, texts[0], texts[1], texts[2], texts[3], nullptr, checks, {},
                        "dout" + std::to_string(index), pulse, nullptr),
          rows_(rows) {}

    // Collects the row's controls by field index and hands them to the base in one TRow. The check
    // order, negate then in-state, matches the checks array BindOutputs passes to the constructor.
    // The duration text goes to the base together with the other controls.
    bool BindRow(IControlSource* controls, int row) override {
        TRowControlFinder find(controls, rows_, row);
        TRow r;
        r.Name = find.Text(r3OutName);
        r.StateL = find.Text(r3OutStateL);
        r.StateH = find.Text(r3OutStateH);
        r.Impulse = find.Text(r3OutImpulse);
        r.Checks[0] = find.Check(r3OutNegate);
        r.Checks[1] = find.Check(r3OutInState);
        r.Duration = find.Text(r3OutPulse);
        BindControls(std::move(r));
        // The result is what the finder reports for the row's controls.
        return find.Found();
    }

private:
    // Held by reference: the spec must outlive the record. BindOutputs passes only the constexpr
    // row tables of this file.
    const TRowSpec& rows_;
};

// The settings of one analogue input, in the order the records take them.
template <class TLevel>
struct TR3AnaSettings {
    std::array<VSettingVarByteArray*, 8> Texts;  // name, L, M, H, L->M, M->L, M->H, H->M
    // The constructors pass Levels[0] and [1] for the first threshold and [2] and [3] for the
    // second, so BindAnaInputs fills them as level 1, hysteresis 1, level 2, hysteresis 2.
    std::array<TLevel*, 4> Levels;               // level 1, hysteresis 1, level 2, hysteresis 2
    std::array<VSettingBit*, 7> Bits;            // in state, value, invert, L->M, M->L, M->H, H->M
    // Left null by value-initialisation when there are no events, that is outside 3.x.
    std::array<VUserList*, 4> Users;             // L->M, M->H, H->M, M->L (3.x)
};

// What the analogue rows of a build hold: the rows, and where each field of
// TR3AnaField stands in them (-1: the rows lack it).
struct TR3AnaRowKind {
    // Points to one of the static analogue row tables; the kind is copied into each record, so the
    // table must outlive the records.
    const TRowSpec* Rows;
    // Indexed by TR3AnaField. A value is the field's position in Rows' fields, or -1 when the rows
    // lack that field.
    std::array<int, r3AnaInvert + 1> Fields;
};
// Position i for field i, the order of kR3AnaFields. The twelve values fill the array, which has
// one entry for each field up to r3AnaInvert.
constexpr std::array<int, r3AnaInvert + 1> kR3AnaAllFields = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// The row of an analogue input: its checks, texts, level and hysteresis
// edits in the range file's units, and the details button.
template <class TBase>
bool R3BindAnaRow(TBase& input, const TR3AnaRowKind& kind, IControlSource* controls, int row, bool enableDetail) {
    // Maps a logical field to its column in this build's rows. In the reduced rows every field
    // except the value check (0) and the name (1) maps to -1.
    const auto at = [&kind](TR3AnaField f) { return kind.Fields[static_cast<std::size_t>(f)]; };
    TRowControlFinder find(controls, *kind.Rows, row);
    VOneAnaInput::TRow r;
    r.MentionValue = find.Check(at(r3AnaValueInState));
    r.MentionState = find.Check(at(r3AnaInState));
    r.Name = find.Text(at(r3AnaName));
    r.Swap = find.Check(at(r3AnaInvert));
    r.StateL = find.Text(at(r3AnaStateL));
    r.Level1 = find.Text(at(r3AnaLevel1));
    r.Hyst1 = find.Text(at(r3AnaHyst1));
    r.StateM = find.Text(at(r3AnaStateM));
    r.Level2 = find.Text(at(r3AnaLevel2));
    r.Hyst2 = find.Text(at(r3AnaHyst2));
    r.StateH = find.Text(at(r3AnaStateH));
    r.Detail = find.Button(at(r3AnaDetail));
    // The qualified name reaches the base's BindRow taking a TRow, which the record's own
    // BindRow(IControlSource*, int) hides.
    input.VOneAnaInput::BindRow(std::move(r));
    // A bound row shows its details button, as every bound row control.
    if (IButtonControl* detail = input.DetailButton(); detail && controls) {
        detail->SetVisible(true);
        if (enableDetail) detail->SetEnabled(true);
    }
    return find.Found();
}

// An analogue input with byte levels, used by 1.x and by 3.x, which BuildConfigurationV3 always
// binds with TR3Variant::Bytes.
class TR3AnaRecordB final : public VOneAnaInputB, public IRowRecord {
public:
    // Texts, levels and bits are passed in the base's argument order, not in the order of
    // TR3AnaSettings. For example, the L->M and M->L messages (Texts[4], [5]) follow the first
    // threshold, and the in-state, value and invert bits (Bits[0..2]) precede the four transition
    // bits. The four user lists are null outside 3.x.
    TR3AnaRecordB(IMessageSink& messages, int index, const TR3AnaSettings<VSettingByte>& s,
                  const TAnalogueRange& range, VOrvXmlNode* node, const TR3AnaRowKind& rows, bool qva37)
        : VOneAnaInputB(messages, index, nullptr, s.Texts[0], s.Texts[1], s.Levels[0], s.Levels[1], s.Texts[4],
                        s.Texts[5], s.Texts[2], s.Levels[2], s.Levels[3], s.Texts[6], s.Texts[7], s.Texts[3],
                        s.Bits[0], s.Bits[1], s.Bits[2], nullptr, s.Bits[3], s.Bits[4], s.Bits[5], s.Bits[6], nullptr,
                        TRange{range.Unit, range.Decimals, range.Low, range.High}, node, s.Users[0], s.Users[1],
                        s.Users[2], s.Users[3], "ainB" + std::to_string(index)),
          kind_(rows),
          qva37_(qva37) {
        // The version-1 maps hide the invert check, which kR3AnaRowsQva37 also leaves out.
        SetHideSwap(qva37);
    }
    bool BindRow(IControlSource* controls, int row) override {
        // The details button is enabled only on the version-1 maps, and only when there are
        // controls to bind.
        return R3BindAnaRow(*this, kind_, controls, row, qva37_ && controls);
    }

private:
    TR3AnaRowKind kind_;
    bool qva37_;
};

// An analogue input with word levels. BuildConfigurationV3 never uses words, so only 2.x, which
// has no events, builds it. That is why no user lists are passed.
class TR3AnaRecordW final : public VOneAnaInputW, public IRowRecord {
public:
    // Unlike the byte record, this one also takes the raw limits of the range file (RawMin,
    // RawMax).
    TR3AnaRecordW(IMessageSink& messages, int index, const TR3AnaSettings<VSettingWord>& s,
                  const TAnalogueRange& range, VOrvXmlNode* node, const TR3AnaRowKind& rows)
        : VOneAnaInputW(messages, index, nullptr, s.Texts[0], s.Texts[1], s.Levels[0], s.Levels[1], s.Texts[4],
                        s.Texts[5], s.Texts[2], s.Levels[2], s.Levels[3], s.Texts[6], s.Texts[7], s.Texts[3],
                        s.Bits[0], s.Bits[1], s.Bits[2], nullptr, s.Bits[3], s.Bits[4], s.Bits[5], s.Bits[6], nullptr,
                        TRange{range.Unit, range.Decimals, range.Low, range.High}, range.RawMin, range.RawMax, node,
                        0, "ainW" + std::to_string(index)),
          kind_(rows) {}
    bool BindRow(IControlSource* controls, int row) override {
        // The details button is never enabled here.
        return R3BindAnaRow(*this, kind_, controls, row, false);
    }

private:
    TR3AnaRowKind kind_;
};

// The counter has only a name and its in-state bit. The in-state check goes into slot 0 of the
// base's check array, and the other slots stay null.
class TR3CounterRecord final : public VOneCounter, public IRowRecord {
public:
    TR3CounterRecord(IMessageSink& messages, int index, VSettingVarByteArray* name, VSettingBit2Check* inState)
        : VOneCounter(messages, index, nullptr, name, nullptr, nullptr, nullptr,
                      std::array<VSettingBit2Check*, 8>{inState}, "counter" + std::to_string(index)) {}
    // Uses kR3CounterRows directly, whichever spec the caller passed.
    bool BindRow(IControlSource* controls, int row) override {
        TRowControlFinder find(controls, kR3CounterRows, row);
        TRow r;
        r.Name = find.Text(0);
        r.Checks[0] = find.Check(1);
        BindControls(std::move(r));
        return find.Found();
    }
};

// Two upper-case hex digits of the code's low byte, used to name event records. For example, 0x82
// gives "82", and R3DinEventCode(2, false) = 4 gives "04", so the record is named "caEventLH04".
std::string R3Hex2(int code) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", code & 0xFF);
    return text;
}

// XML keys count from 1: channel 0 has the key "1".
std::string R3Key(int channel) { return std::to_string(channel + 1); }

// Major 1 gives the 1.x spec and 3 the 3.x spec. Every other major, including 0, 2 and anything
// above 3, gets the 2.x spec.
const TModuleSpec* R3SpecFor(std::uint32_t, int major, int) {
    if (major == 1) return &kR3ModuleV1;
    if (major == 3) return &kR3ModuleV3;
    return &kR3ModuleV2;
}

// Builds the 19__D3__82 module without range folders.
std::unique_ptr<VDeviceModule> MakeR3(IDeviceController& owner, int edition, const TModuleSpec& spec,
                                      TDeviceFrameMaker frameMaker) {
    return std::make_unique<VPluggedMemoryMap19__D3__82>(owner, edition, spec, std::move(frameMaker));
}

// The new-configuration menu offers 1.7 and 2.0; 3.x is built when a device
// has it.
constexpr TDeviceEntry kR3Devices[] = {
    {kR3Id, "RADOZ3", {{1, 7}, {2, 0}}},
    {kR3Id, "MV 36 TQ-2", {{1, 7}, {2, 0}}, false, 1},
};

// The specs differ only in the layout. Each one shares the device table, the reserved words,
// R3SpecFor and MakeR3, so any of them can be used to find the one for a version.
constexpr TModuleSpec R3Spec(const TPointerTableSpec& layout) {
    return {.Table = {"19__D3__82", kR3Devices, R3Score},
            .Layout = &layout,
            .ReservedWords = kR3ReservedWords,
            .Bind = nullptr,
            .Report = nullptr,
            .ForVersion = R3SpecFor,
            .ConfigName = "RADOZ3",
            .MakeModule = MakeR3};
}

}  // namespace

// Major 0 is older (lowest supported 1.0), 1 to 3 supported, anything newer
// is built with the 2.x layout (highest supported shown as 2.0).
int R3Score(const TDeviceEntry&, int major, int) {
    // Major 0 scores as older than 1.0. Majors 1 to 3 are supported. Anything higher, such as 4,
    // scores as newer than 2.0, and R3SpecFor then builds it with the 2.x layout.
    if (major < 1) return OlderScore({1, 0});
    if (major <= 3) return kScoreSupported;
    return NewerScore({2, 0});
}

// The 3.x input rows differ only by the two user-list buttons at the end.
constexpr TRowSpec kR3InputRows = DigitalInputRows(kR3Inputs, kR3Inputs, kR3InputFields, "SBarDigIn");
constexpr TRowSpec kR3InputRowsV3 = DigitalInputRows(kR3Inputs, kR3Inputs, kR3InputFieldsV3, "SBarDigIn");
// 1.x and 2.x with four outputs: no pulse column, since there one edit holds output 1's pulse
// length.
constexpr TRowSpec kR3OutputRows =
    DigitalOutputRows(kR3Outputs, std::span<const TRowField>(kR3OutputFields).first(r3OutPulse));
// The version-1 maps show eight outputs, again without the pulse column.
constexpr TRowSpec kR3OutputRows8 =
    DigitalOutputRows(kR3OutputsQva37, std::span<const TRowField>(kR3OutputFields).first(r3OutPulse));
// Every column, including each output's own pulse length; used by 3.x and by the reduced frame.
constexpr TRowSpec kR3OutputRowsV3 = DigitalOutputRows(kR3Outputs, kR3OutputFields);
constexpr TRowSpec kR3AnaRows = NumberedRows("AnalogInputs", "AnalogInput", kR3AnaInputs, "AInTemplLabel",
                                             "LabelAin%1", kR3AnaFields, "SBarAnaIn");
// The version-1 rows stop before the invert column.
constexpr TRowSpec kR3AnaRowsQva37 =
    NumberedRows("AnalogInputs", "AnalogInput", kR3AnaInputs, "AInTemplLabel", "LabelAin%1",
                 std::span<const TRowField>(kR3AnaFields).first(r3AnaInvert), "SBarAnaIn");
// Not scrolled: a row stands for each input, most of them without controls.
constexpr TRowSpec kR3AnaRowsReduced = NumberedRows("AnalogInputs", "AnalogInput", kR3AnaInputs, "AInTemplLabel",
                                                    "LabelAin%1", kR3AnaFieldsReduced);
constexpr TRowSpec kR3CounterRows = NumberedRows("Counters", "Counter", kR3Counters, "CntTemplLabel", "LabelCnt%1",
                                                 kR3CounterFields, "SBarCounters");
// Controls named by the row from 0, labels and hints by the phone (T1 ..
// T8), the file's elements "T1" .. "T8".
constexpr TRowSpec kR3PhoneRows = PhoneBookRows(kR3Phones, 1, kR3PhoneFields);
// One single-button spec per message, in the order power up, power down, switch on, switch off,
// which BindInits follows through k.
constexpr TRowSpec kR3MessageButtons[4] = {
    R3MessageButton(kR3MessageButtonFields[0]), R3MessageButton(kR3MessageButtonFields[1]),
    R3MessageButton(kR3MessageButtonFields[2]), R3MessageButton(kR3MessageButtonFields[3])};

// One spec per layout; R3SpecFor returns these three.
constexpr TModuleSpec kR3ModuleV1 = R3Spec(kR3LayoutV1);
constexpr TModuleSpec kR3ModuleV2 = R3Spec(kR3LayoutV2);
constexpr TModuleSpec kR3ModuleV3 = R3Spec(kR3LayoutV3);
// Any of them serves; the version picks the one a build uses.
constexpr TModuleSpec kModule19D382 = R3Spec(kR3LayoutV2);

// The range folders are captured by value, so every module built by the returned maker gets its
// own copy.
TModuleMaker R3ModuleMaker(TRangeFolders ranges) {
    return [ranges](IDeviceController& owner, int edition, const TModuleSpec& spec,
                    TDeviceFrameMaker frameMaker) -> std::unique_ptr<VDeviceModule> {
        return std::make_unique<VPluggedMemoryMap19__D3__82>(owner, edition, spec, std::move(frameMaker), ranges);
    };
}

// ---------------------------------------------------------------- the message buttons

// A message's button in 3.x: opens the message's selection in the user-list
// window, down while the window shows it.
class VPluggedMemoryMapRadoz3::TMessageButton final : public IRowRecord {
public:
    // The editor is asked for once here and kept, so every bind and click works on the same one.
    TMessageButton(const TRowSpec& rows, VUserList* users) : rows_(rows), users_(users), editor_(users->MakeEditor()) {}

    // The button is drawn down if the editor is already attached when the row binds. Its caption
    // comes from the user list, and a click runs Click.
    bool BindRow(IControlSource* controls, int row) override {
        TRowControlFinder find(controls, rows_, row);
        TControlPtr<IButtonControl> button = find.Button(0);
        const bool shown = editor_->IsAttached();
        button_.Bind(std::move(button), shown, users_->GetCaption(), [this] { Click(); });
        return find.Found();
    }
    // Attaches the editor and draws the button down before opening the window. The callback then
    // sets the button from the flag the editor passes back.
    void Click() {
        editor_->Attach(true);
        button_.ListShown(true);
        editor_->ShowEditor([this](bool taken) { button_.ListShown(taken); });
    }

private:
    const TRowSpec& rows_;
    VUserList* users_;
    VUserList2VTV* editor_;
    TListRowButton button_;
};

// ---------------------------------------------------------------- the module

VPluggedMemoryMapRadoz3::VPluggedMemoryMapRadoz3(IDeviceController& owner, int edition, const TModuleSpec& spec,
                                                 TFrameMaker frameMaker, TRangeFolders ranges, bool reducedFrame)
    : VDeviceModule(owner, edition, spec, std::move(frameMaker)), ranges_(std::move(ranges)), reduced_(reducedFrame) {}

// The 19__D3__82 module always uses the full frame (reduced = false).
VPluggedMemoryMap19__D3__82::VPluggedMemoryMap19__D3__82(IDeviceController& owner, int edition,
                                                         const TModuleSpec& spec, TFrameMaker frameMaker,
                                                         TRangeFolders ranges)
    : VPluggedMemoryMapRadoz3(owner, edition, spec, std::move(frameMaker), std::move(ranges), false) {}

VPluggedMemoryMapRadoz3::~VPluggedMemoryMapRadoz3() = default;

// Drops the pointers only; the records themselves go with the settings the base frees. With the
// counts at 0, every record accessor returns null. The message buttons are not touched, since
// Unplug clears them later than this.
void VPluggedMemoryMapRadoz3::Forget() {
    DigInputs.fill(nullptr);
    DigOutputs.fill(nullptr);
    AnaInputsB.fill(nullptr);
    AnaInputsW.fill(nullptr);
    CounterChannels.fill(nullptr);
    globalUsers_ = nullptr;
    station_ = nullptr;
    events_ = nullptr;
    eventUsers_.clear();
    dinCount_ = doutCount_ = ainCount_ = phoneCount_ = counterCount_ = 0;
    v3_ = false;
}

// The frame gives up the global user list first, before that list is freed together with the
// settings.
void VPluggedMemoryMapRadoz3::Unplug() {
    if (auto* frame = dynamic_cast<IRadoz3Frame*>(Frame())) frame->BindGlobalUsers(nullptr);
    // The records go with the layout elements and settings the base frees;
    // the message buttons after the base let them go of their controls.
    Forget();
    VDeviceModule::Unplug();
    messageButtons_.clear();
}

// Looks up the name of the device at index 0 and its version in the device table, and falls back
// to "RADOZ3" when the table does not know it.
std::string VPluggedMemoryMapRadoz3::ConfigName() {
    bool known = false;
    std::string name;
    const std::uint32_t id = DeviceId(0);
    DeviceName(id, VersionCode(id, 0), known, name);
    return known ? name : Spec().ConfigName;
}

// Empty before a build and after Forget.
std::string VPluggedMemoryMapRadoz3::StationText() { return station_ ? station_->GetBytes() : std::string(); }

// Null for an index outside 0 .. count - 1. The output count is 4, or 8 on the version-1 maps, so
// index 5 is null on a four-output build.
VOneDigInput* VPluggedMemoryMapRadoz3::DigInputRecord(int index) const {
    return index >= 0 && index < dinCount_ ? DigInputs[static_cast<std::size_t>(index)] : nullptr;
}

VOneDigOutput* VPluggedMemoryMapRadoz3::DigOutputRecord(int index) const {
    return index >= 0 && index < doutCount_ ? DigOutputs[static_cast<std::size_t>(index)] : nullptr;
}

// Only the array of the build's level format is filled, so the other accessor returns null for
// every index.
VOneAnaInputB* VPluggedMemoryMapRadoz3::AnaInputB(int index) const {
    return index >= 0 && index < ainCount_ ? AnaInputsB[static_cast<std::size_t>(index)] : nullptr;
}

VOneAnaInputW* VPluggedMemoryMapRadoz3::AnaInputW(int index) const {
    return index >= 0 && index < ainCount_ ? AnaInputsW[static_cast<std::size_t>(index)] : nullptr;
}

VOneCounter* VPluggedMemoryMapRadoz3::CounterRecord(int index) const {
    return index >= 0 && index < counterCount_ ? CounterChannels[static_cast<std::size_t>(index)] : nullptr;
}

// A linear search in build order. Codes do not repeat within one build: inputs use 0..15, analogue
// inputs 0x40..0x5F, and messages 0x82..0x85. For example, 0x45 is analogue input 1 (from 0),
// M->H.
VUserList* VPluggedMemoryMapRadoz3::EventUsers(int code) const {
    for (const auto& [c, users] : eventUsers_) {
        if (c == code) return users;
    }
    return nullptr;
}

// 3.x uses its own range file whatever the level format.
const TRangeFileSpec& VPluggedMemoryMapRadoz3::RangeFile(TR3Variant variant) const {
    if (v3_) return kRanges19D382v3;
    return variant == TR3Variant::Words ? kRanges19D382v2 : kRanges19D382v1;
}

// QVA37K is tested before QVA37, so it wins when both are set.
const TRangeFileSpec& VPluggedMemoryMap19__D3__82::RangeFile(TR3Variant variant) const {
    if (IsQVA37K) return kRangesA3D380v1;
    if (IsQVA37) return kRangesA2D380v1;
    return VPluggedMemoryMapRadoz3::RangeFile(variant);
}

// Clears the state of any earlier build first. 3.x is recognised by the identity of the layout's
// address; otherwise the first table-end byte, the layout mark, decides: 140 selects word levels,
// and anything else selects bytes.
void VPluggedMemoryMapRadoz3::MakeBindings(const TModuleBuild& b) {
    Forget();
    messageButtons_.clear();
    const TPointerTableSpec& layout = b.Layout.Spec();
    if (&layout == &kR3LayoutV3) {
        BuildConfigurationV3(b);
    } else {
        BuildConfiguration(b, layout.TableEnd[0] == kR3MarkWords ? TR3Variant::Words : TR3Variant::Bytes);
    }
}

// The counts must be set before the Bind calls, because BindOutputs loops over doutCount_. The
// output count comes from the layout's output-name group: 4, or 8 on the version-1 maps.
void VPluggedMemoryMapRadoz3::BuildConfiguration(const TModuleBuild& b, TR3Variant variant) {
    dinCount_ = kR3Inputs;
    doutCount_ = b.Layout.Spec().Groups[r3DoutNames].Count;
    ainCount_ = kR3AnaInputs;
    phoneCount_ = kR3Phones;
    counterCount_ = kR3Counters;
    VOrvXmlNode& general = *b.Configuration.AddChild("General");
    BindOptions(b, general);
    BindInputs(b, nullptr);
    BindOutputs(b);
    BindAnaInputs(b, variant, nullptr);
    BindCounters(b);
    BindInits(b, general, nullptr);
    // The phone rows and international numbers exist only in 1.x and 2.x; 3.x has the global user
    // list in their place.
    b.Rows(kR3PhoneRows, b.List(b.Configuration, kR3PhoneRows.List));
    b.InternationalNumbers(general, kR3PhoneRows, 0);
}

// The 3.x layout gets the 02_00 report; every other layout gets the 01_10 one.
std::unique_ptr<ISettingsReport> VPluggedMemoryMapRadoz3::MakeReport(VOrvLanguage& language,
                                                                        const TModuleSpec& built, std::uint32_t,
                                                                        int, int) {
    if (built.Layout == &kR3LayoutV3) return std::make_unique<TReport_19D382_02_00>(language);
    return std::make_unique<TReport_19D382_01_10>(language);
}

// v3_ is set first because BindOptions, BindOutputs, BindCounters and RangeFile test it.
void VPluggedMemoryMapRadoz3::BuildConfigurationV3(const TModuleBuild& b) {
    v3_ = true;
    dinCount_ = kR3Inputs;
    doutCount_ = kR3Outputs;
    ainCount_ = kR3AnaInputs;
    phoneCount_ = kR3Phones;
    counterCount_ = kR3Counters;
    const TPointerTableLayout& l = b.Layout;
    TEepSettingList& elements = b.Host.EepSettings();
    VOrvXmlNode& general = *b.Configuration.AddChild("General");
    BindOptions(b, general);

    // Must exist before any MakeEvent call, which gives it to every event's user list.
    globalUsers_ = b.Settings.Make<VGlobalUserList>();
    globalUsers_->SetXmlNode(b.Configuration.AddChild("GlobalUserList"));
    l.SlotPointers(r3v3UserRecords)->addSubSetting(globalUsers_->GetEep()->GetAddrPointer());
    l.SlotElements(r3v3UserRecords)->addSubSetting(globalUsers_->GetEep());
    // Created before the Bind calls because MakeEvent appends one record per event. The inputs
    // give 16 records, the analogue inputs 32 and the messages 4, which makes the 52 of
    // kR3EventRecords.
    events_ = elements.Make<VESGZeltGroup>("caEvents");
    l.SlotPointers(r3v3Events)->addSubSetting(events_->GetAddrPointer());
    l.SlotElements(r3v3Events)->addSubSetting(events_);
    VOrvXmlNode& events = *b.Configuration.AddChild("Events");
    events.SetKeyAttribute("id");

    BindInputs(b, &events);
    BindOutputs(b);
    BindAnaInputs(b, TR3Variant::Bytes, &events);
    BindCounters(b);
    BindInits(b, general, &events);

    // The 255 after the last record ends "caEvents"; it must be added after every Bind call.
    events_->addSubSetting(elements.Make<VESFixedByte>(std::uint8_t{255}));
    // Names, phones, prefixes and codes: the order of the four user-table pointers.
    for (VGlobalUserXXX2Eep* table : {globalUsers_->GetNamesEep(), globalUsers_->GetPhonesEep(),
                                      globalUsers_->GetPrefixesEep(), globalUsers_->GetCodesEep()}) {
        l.SlotPointers(r3v3UserTables)->addSubSetting(table->GetAddrPointer());
        l.SlotElements(r3v3UserTables)->addSubSetting(table);
    }
    if (auto* frame = dynamic_cast<IRadoz3Frame*>(Frame())) frame->BindGlobalUsers(globalUsers_);
}

void VPluggedMemoryMapRadoz3::BindOptions(const TModuleBuild& b, VOrvXmlNode& general) {
    const TPointerTableLayout& l = b.Layout;
    // Bits the firmware keeps at 0 are always written as 0.
    l.Option(r3OptionsA)->MakeDependant<VSettingByteMask>(kR3OptionsAZero, std::uint8_t{0});
    if (reduced_) {
        // One option shown; every other bit, byte B and the validity period
        // (169 in a new configuration) written back as read.
        l.Option(r3OptionsB)->MakeDependant<VSettingByteMask>(kR3OptionsBZeroV3, std::uint8_t{0});
        b.Check("CheckSendAlwaysToT0", l.Bit(r3OptionsA, 2), general, "SendStateToT0");
        return;
    }
    // 3.x adds the power-save bits 1 and 3 to byte B.
    l.Option(r3OptionsB)->MakeDependant<VSettingByteMask>(v3_ ? kR3OptionsBZeroV3 : kR3OptionsBZero,
                                                          std::uint8_t{0});
    // The version-1 maps know neither bit 1 nor bit 5: written back as read.
    if (!Version1Map()) b.Check("CheckNotAuth2", l.Bit(r3OptionsA, 1), general, "SendNotAuthToT0");
    b.Check("CheckSendAlwaysToT0", l.Bit(r3OptionsA, 2), general, "SendStateToT0");
    b.Check("CheckSwitchReport", l.Bit(r3OptionsA, 3), general, "SendSwitchReport");
    b.Check("CheckPowerReport", l.Bit(r3OptionsA, 4), general, "SendPowerReport");
    if (!Version1Map()) b.Check("CheckOffOnLowBat", l.Bit(r3OptionsA, 5), general, "PowerSaveMode");
    b.Check("CheckSuppressZeros", l.Bit(r3OptionsA, 6), general, "SuppresLeadingZeros");
    if (v3_) {
        b.Check("CheckPowerSave", l.Bit(r3OptionsB, 1), general, "EnablePowerSave");
        // Shown, never changed in the frame: kept as read or loaded.
        VSettingBit2Check* outsOff = b.Check("CheckPSOutOff", l.Bit(r3OptionsB, 3), general, "OutsOffOnPowerSave");
        outsOff->SetEnabled(false);
    }
    b.Check("CheckPINAuth", l.Bit(r3OptionsB, 7), general, "AuthenticationByPIN");
    // The validity period byte is shown and edited as a period and saved to the XML as
    // "ValidityPeriod".
    b.Bindings.Text("EditVP", l.Option(r3ValidityPeriod)->MakeDependant<VSettingByte2ValidityPeriod>(nullptr))
        ->SetXmlNode(general.AddChild("ValidityPeriod"));
}

// Makes one 3.x event: a user list of the global users, and an event record holding the code, one
// reserved byte and the pointer to the list's data. The record goes into "caEvents" and the list's
// data into the given slot group. In the XML the list sits under <Event id="code">. The record's
// name is the prefix plus the code in hex, for example "caEvent82" for power up.
VUserList* VPluggedMemoryMapRadoz3::MakeEvent(const TModuleBuild& b, int code, const char* prefix,
                                                  const char* captionKey, const char* captionDefault, int listNumber,
                                                  VEepSettingGroup& place, VOrvXmlNode& events) {
    TEepSettingList& elements = b.Host.EepSettings();
    auto* users = b.Settings.Make<VUserList>(globalUsers_, "EEPROM", captionKey, captionDefault, listNumber);
    auto* event = elements.Make<VOneEvent>(code, users, prefix + R3Hex2(code));
    event->addSubSetting(elements.Make<VESReserved>(1));
    event->addSubSetting(users->GetEep()->GetAddrPointer());
    events_->addSubSetting(event);
    place.addSubSetting(users->GetEep());
    VOrvXmlNode* node = events.AddChild("Event");
    node->SetAttributeStr("id", std::to_string(code));
    users->SetXmlNode(node->AddChild("UserList"));
    // Remembered so that EventUsers can find the list by its code.
    eventUsers_.emplace_back(code, users);
    return users;
}

// A non-null events node means 3.x: it chooses the 3.x groups and rows and adds the user lists.
void VPluggedMemoryMapRadoz3::BindInputs(const TModuleBuild& b, VOrvXmlNode* events) {
    const TPointerTableLayout& l = b.Layout;
    const TR3Groups& g = events ? kR3GroupsV3 : kR3GroupsV12;
    const TRowSpec& rows = events ? kR3InputRowsV3 : kR3InputRows;
    VOrvXmlNode& list = b.List(b.Configuration, rows.List);
    const std::string lh = BuiltInText(U"Uživatelé pro přechod L->H digitálního vstupu %1");
    const std::string hl = BuiltInText(U"Uživatelé pro přechod H->L digitálního vstupu %1");
    for (int i = 0; i < kR3Inputs; ++i) {
        VOrvXmlNode& node = *list.AddChild(rows.Row);
        node.SetAttributeStr("name", R3Key(i));
        const std::array<VSettingVarByteArray*, 6> texts = {
            l.Text(g.DinNames, i),
            l.Text(g.DinStatesL, i),
            l.Text(g.DinStatesH, i),
            g.DinStatesX >= 0 ? l.Text(g.DinStatesX, i) : nullptr,
            l.Text(g.DinMsgsLH, i),
            l.Text(g.DinMsgsHL, i)};
        const char* elements[] = {"Name", "StateL", "StateH", "StateX", "TextOnTransitionLH", "TextOnTransitionHL"};
        for (std::size_t t = 0; t < texts.size(); ++t) {
            if (texts[t]) texts[t]->SetXmlNode(node.AddChild(elements[t]));
        }
        // The file's order: in-state, L->H, H->L, negate; the record's: L->H,
        // H->L, negate, in-state.
        std::array<VSettingBit2Check*, 8> checks{};
        // Pairs of (row field, slot in the record's check array). For example, the in-state check
        // goes into slot 3.
        const std::pair<int, std::size_t> flags[] = {{uInInState, 3}, {uInCheckLH, 0}, {uInCheckHL, 1}, {uInNegate, 2}};
        for (const auto& [f, at] : flags) checks[at] = UnitRowCheck(l, rows, f, i, node);
        VUserList* usersLH = nullptr;
        VUserList* usersHL = nullptr;
        if (events) {
            VEepSettingGroup& place = *l.SlotElements(r3v3DinUsers);
            // Input i's events use codes 2i and 2i + 1, so input 3 has 6 (L->H) and 7 (H->L).
            usersLH = MakeEvent(b, R3DinEventCode(i, false), "caEventLH", "HintDigInLHevent", lh.c_str(), i, place,
                                *events);
            usersHL = MakeEvent(b, R3DinEventCode(i, true), "caEventHL", "HintDigInHLevent", hl.c_str(), i, place,
                                *events);
        }
        auto* record =
            b.Host.EepSettings().Make<TUnitInputRecord>(i, &b.Keywords, texts, checks, usersLH, usersHL, rows);
        DigInputs[static_cast<std::size_t>(i)] = record;
        // The reduced frame has no input rows; the records still exist for the file and the
        // memory.
        if (!reduced_) b.Bindings.RowRecord(rows, i, record);
    }
}

void VPluggedMemoryMapRadoz3::BindOutputs(const TModuleBuild& b) {
    const TPointerTableLayout& l = b.Layout;
    const TR3Groups& g = v3_ ? kR3GroupsV3 : kR3GroupsV12;
    // Every output's own pulse length in its row: 3.x and the reduced frame.
    const bool ownPulse = v3_ || reduced_;
    const TRowSpec& rows = ownPulse ? kR3OutputRowsV3 : doutCount_ > kR3Outputs ? kR3OutputRows8 : kR3OutputRows;
    const bool words = !v3_ && b.Layout.Spec().TableEnd[0] == kR3MarkWords;
    // The pulse bytes follow the invert byte. Byte levels put them at 150 + 32 + 1 = 183, and word
    // levels at 150 + 64 + 1 = 215; output i's byte is at that address + i.
    const int pulses = R3Address(words ? TR3Variant::Words : TR3Variant::Bytes, TR3Array::Pulse);
    VOrvXmlNode& list = b.List(b.Configuration, rows.List);
    std::vector<VSettingVarByteArray*> names;
    for (int i = 0; i < doutCount_; ++i) {
        VOrvXmlNode& node = *list.AddChild(rows.Row);
        node.SetAttributeStr("name", R3Key(i));
        const std::array<VSettingVarByteArray*, 4> texts = {l.Text(g.DoutNames, i), l.Text(g.DoutStatesL, i),
                                                            l.Text(g.DoutStatesH, i), l.Text(g.DoutImps, i)};
        const char* elements[] = {"Name", "StateL", "StateH", "Impulse"};
        for (std::size_t t = 0; t < texts.size(); ++t) texts[t]->SetXmlNode(node.AddChild(elements[t]));
        VSettingBit2Check* inState = UnitRowCheck(l, rows, r3OutInState, i, node);
        // Own pulses: every output's in its row; otherwise output 1's in the
        // sheet's single edit, the others' kept as read.
        VSettingByte2Tenths* pulse = nullptr;
        // Without own pulses, only output 0 gets a pulse setting, bound to the sheet's
        // "EditPulseTime". The record then gets null.
        if (ownPulse || i == 0) {
            pulse = l.Option(pulses + i)->MakeDependant<VSettingByte2Tenths>(nullptr, "");
            pulse->SetXmlNode(node.AddChild("PulseLength"));
            if (!ownPulse) b.Bindings.Text("EditPulseTime", pulse);
        }
        VSettingBit2Check* negate = UnitRowCheck(l, rows, r3OutNegate, i, node);
        auto* record = b.Host.EepSettings().Make<TR3OutputRecord>(
            i, &b.Keywords, texts, std::array<VSettingBit2Check*, 8>{negate, inState}, ownPulse ? pulse : nullptr, rows);
        DigOutputs[static_cast<std::size_t>(i)] = record;
        b.Bindings.RowRecord(rows, i, record);
        names.push_back(texts[0]);
    }
    // No output name begins another.
    for (VSettingVarByteArray* name : names) name->MakeDependant<VSVBA_ConstraintDifPrefX>(names);
}

void VPluggedMemoryMapRadoz3::BindAnaInputs(const TModuleBuild& b, TR3Variant variant, VOrvXmlNode* events) {
    const TPointerTableLayout& l = b.Layout;
    const TR3Groups& g = events ? kR3GroupsV3 : kR3GroupsV12;
    // The reduced frame shows two fields per row. The version-1 maps drop the invert column, and
    // every other build uses every column.
    const TRowSpec& rows = reduced_ ? kR3AnaRowsReduced : Version1Map() ? kR3AnaRowsQva37 : kR3AnaRows;
    TR3AnaRowKind kind{&rows, kR3AnaAllFields};
    if (reduced_) {
        kind.Fields.fill(-1);
        kind.Fields[r3AnaValueInState] = 0;
        kind.Fields[r3AnaName] = 1;
    }
    VOrvXmlNode& list = b.List(b.Configuration, rows.List);
    const bool words = variant == TR3Variant::Words;
    const TAnalogueRangeFile ranges(RangeFile(variant), ranges_);
    // The order of transitions follows the event codes (t = 0..3). For example, input 2's H->M is
    // 0x40 + 8 + 2 = 0x4A.
    struct TTransition {
        const char* key;
        std::u32string_view caption;
    };
    // L->M, M->H, H->M, M->L: the order of the event codes.
    const TTransition transitions[] = {
        {"HintAnaInLM", U"Uživatelé pro přechod L->M analogového vstupu %1"},
        {"HintAnaInMH", U"Uživatelé pro přechod M->H analogového vstupu %1"},
        {"HintAnaInHM", U"Uživatelé pro přechod H->M analogového vstupu %1"},
        {"HintAnaInML", U"Uživatelé pro přechod M->L analogového vstupu %1"}};
    for (int i = 0; i < kR3AnaInputs; ++i) {
        VOrvXmlNode& node = *list.AddChild(rows.Row);
        node.SetAttributeStr("name", R3Key(i));
        // Name, L, M, H, then the L->M, M->L, M->H and H->M messages: the order
        // TR3AnaSettings::Texts expects. It differs from the group order ML, LM, HM, MH.
        const std::array<VSettingVarByteArray*, 8> texts = {
            l.Text(g.AinNames, i),  l.Text(g.AinStatesL, i), l.Text(g.AinStatesM, i), l.Text(g.AinStatesH, i),
            l.Text(g.AinMsgsLM, i), l.Text(g.AinMsgsML, i),  l.Text(g.AinMsgsMH, i),  l.Text(g.AinMsgsHM, i)};
        // The version-1 maps show no invert check, in the rows or the
        // details window, yet the flags go to the file and back: a file
        // holds what a read found, and a file that holds them writes them.
        const std::array<VSettingBit*, 7> bits = {
            l.Bit(r3AinInState, i), l.Bit(r3AinValueInState, i), l.Bit(R3Address(variant, TR3Array::Invert), i),
            l.Bit(r3AinLM, i),      l.Bit(r3AinML, i),           l.Bit(r3AinMH, i), l.Bit(r3AinHM, i)};
        // The range comes from the file RangeFile chooses; in 3.x that is kR3Ranges19D382v3.
        const TAnalogueRange range = ranges.Range(i);
        std::array<VUserList*, 4> users{};
        if (events) {
            for (int t = 0; t < 4; ++t) {
                const std::string caption = BuiltInText(transitions[t].caption);
                users[static_cast<std::size_t>(t)] =
                    MakeEvent(b, R3AinEventCode(i, t), "caEvent", transitions[t].key, caption.c_str(), i,
                              *l.SlotElements(r3v3AinUsers), *events);
            }
        }
        IRowRecord* row = nullptr;
        if (words) {
            TR3AnaSettings<VSettingWord> s{texts, {}, bits, users};
            for (int a = 0; a < 4; ++a) {
                // Level 1, hysteresis 1, level 2, hysteresis 2.
                const TR3Array arrays[] = {TR3Array::Level1, TR3Array::Hyst1, TR3Array::Level2, TR3Array::Hyst2};
                // Word arrays are 16 bytes long, so level 1 is at 150, hysteresis 1 at 182, level
                // 2 at 166 and hysteresis 2 at 198. Input i adds 2i; input 3's level 2 is at 172.
                s.Levels[static_cast<std::size_t>(a)] = l.Word(R3Address(variant, arrays[a]) + 2 * i);
            }
            auto* record = b.Host.EepSettings().Make<TR3AnaRecordW>(i, s, range, &node, kind);
            AnaInputsW[static_cast<std::size_t>(i)] = record;
            row = record;
        } else {
            TR3AnaSettings<VSettingByte> s{texts, {}, bits, users};
            for (int a = 0; a < 4; ++a) {
                const TR3Array arrays[] = {TR3Array::Level1, TR3Array::Hyst1, TR3Array::Level2, TR3Array::Hyst2};
                // Byte arrays are 8 long, so level 1 is at 150, level 2 at 158, hysteresis 1 at
                // 166 and hysteresis 2 at 174. Input i adds i; input 3's level 2 is at 161.
                s.Levels[static_cast<std::size_t>(a)] = l.Option(R3Address(variant, arrays[a]) + i);
            }
            auto* record = b.Host.EepSettings().Make<TR3AnaRecordB>(i, s, range, &node, kind, Version1Map());
            AnaInputsB[static_cast<std::size_t>(i)] = record;
            row = record;
        }
        // The reduced frame: the other inputs have no controls.
        if (!reduced_ || R3ReducedAnaRow(v3_, i)) b.Bindings.RowRecord(rows, i, row);
    }
}

void VPluggedMemoryMapRadoz3::BindCounters(const TModuleBuild& b) {
    const TPointerTableLayout& l = b.Layout;
    const TRowSpec& rows = kR3CounterRows;
    VOrvXmlNode& list = b.List(b.Configuration, rows.List);
    for (int i = 0; i < kR3Counters; ++i) {
        VOrvXmlNode& node = *list.AddChild(rows.Row);
        node.SetAttributeStr("name", R3Key(i));
        // The counter names are group 18 in 3.x and group 18 in 1.x and 2.x, yet the two enums are
        // kept apart.
        VSettingVarByteArray* name = l.Text(v3_ ? int{r3v3CntNames} : int{r3CntNames}, i);
        name->SetXmlNode(node.AddChild("Name"));
        // Bit i of the counter byte (143); its check is numbered from 1.
        auto* inState = l.Bit(r3CntInState, i)->MakeDependant<VSettingBit2Check>(nullptr, "", "", i + 1);
        inState->SetXmlNode(node.AddChild("InStateMessage"));
        auto* record = b.Host.EepSettings().Make<TR3CounterRecord>(i, name, inState);
        CounterChannels[static_cast<std::size_t>(i)] = record;
        if (!reduced_) b.Bindings.RowRecord(rows, i, record);
    }
}

void VPluggedMemoryMapRadoz3::BindInits(const TModuleBuild& b, VOrvXmlNode& general, VOrvXmlNode* events) {
    const TPointerTableLayout& l = b.Layout;
    // The "eeInits" group: its index differs between 3.x and the older layouts.
    const int group = events ? int{r3v3Inits} : int{r3Inits};
    VOrvXmlNode& inits = *general.AddChild("InitStrings");
    VSettingVarByteArray* station = l.Text(group, r3StationName);
    station_ = station;
    b.Edit("EditStationName", station, inits, "StationName");
    // Spaces and the character 0 go (a length-prefixed text would keep it).
    station->MakeDependant<VSVBA_ConstraintSubChars>("", std::string(" \0", 2), true);
    VSettingVarByteArray* pin = l.Text(group, r3Pin);
    // The limit 8 is passed to the PIN edit, and the next constraint keeps only digits.
    b.Edit("EditPIN", pin, inits, "PIN", 8);
    pin->MakeDependant<VSVBA_ConstraintSubChars>("0123456789", "", false);
    VSettingVarByteArray* sca = l.Text(group, r3Sca);
    b.Bindings.Combo("ComboSCA", sca->MakeDependant<TScaComboBinding>())->SetXmlNode(inits.AddChild("SCA"));
    sca->MakeDependant<VSVBA_ConstraintSubChar>('\0');
    const struct {
        const char* control;
        int text;
        const char* element;
        std::u32string_view caption;
    } messages[] = {{"EditPowerUp", r3MsgPowerUp, "MsgOnPowerUp", U"Zpráva o zapnutí napájení"},
                    {"EditPowerDown", r3MsgPowerDown, "MsgOnPowerDown", U"Zpráva o vypnutí napájení"},
                    {"EditSwitchOn", r3MsgSwitchOn, "MsgOnSwitchOn", U"Zpráva o zapnutí zařízení"},
                    {"EditSwitchOff", r3MsgSwitchOff, "MsgOnSwitchOff", U"Zpráva o vypnutí zařízení"}};
    // The message events take 0x82 (power up) to 0x85 (switch off) in the order of messages; k
    // indexes the matching button spec.
    int code = kR3PowerUpCode;
    int k = 0;
    for (const auto& m : messages) {
        VSettingVarByteArray* text = l.Text(group, m.text);
        // The reduced frame has no message edits, yet the texts still get their constraint.
        if (!reduced_) b.Edit(m.control, text, inits, m.element);
        text->MakeDependant<VSVBA_ConstraintSubChar>('\0');
        if (events) {
            const std::string caption = BuiltInText(m.caption);
            VUserList* users = MakeEvent(b, code++, "caEvent", m.element, caption.c_str(), 0,
                                         *l.SlotElements(r3v3MsgUsers), *events);
            if (!reduced_) {
                // The module owns the buttons, so they outlive the binding that uses their raw
                // pointers until Unplug clears them.
                auto& button =
                    messageButtons_.emplace_back(std::make_unique<TMessageButton>(kR3MessageButtons[k], users));
                b.Bindings.RowRecord(kR3MessageButtons[k], 0, button.get());
            }
        }
        // k advances for every message, so each message keeps its button spec whether or not a
        // button was made.
        ++k;
    }
}

}  // namespace qv
