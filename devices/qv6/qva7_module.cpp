/*
 * Builds the QVA7 device module on top of the QV6 version 2 memory map: it adds a remember check
 * to the digital inputs and PWR WATCH, a start-up choice to each output, and 13 analogue inputs,
 * each with its record, three texts and six level-transition action lists. The Add overrides
 * create these settings inside the build and put their XML nodes under the nodes they are given.
 * Pointers to what was made are kept in fixed arrays for the accessors, and Unplug resets them so
 * the accessors return null. AddAnalogueNode stores the "AnalogInputs" node that AddAnalogueInputs
 * dereferences, so it must run first. Each analogue input gets a TAnaInRowRecord that binds the
 * controls of its frame row.
 */
#include "devices/qv6/qva7_module.h"

#include <string>
#include <utility>

#include "app/module_table.h"
#include "core/text_source.h"
#include "core/xml_tree.h"
#include "devices/qv6/action_list.h"
#include "devices/qv6/action_list_form.h"
#include "devices/qv6/ain7.h"
#include "devices/qv6/qva7_texts.h"
#include "devices/qv6/report_a0d302_v2.h"
#include "settings/byte_strings.h"
#include "settings/choice_bindings.h"
#include "settings/layout.h"
#include "settings/values.h"

namespace qv {
namespace {

// The module's only device entry: the QVA7 identifier with the version pair {2, 0}.
constexpr TDeviceEntry kQva7Devices[] = {
    {kQva7Id, "QVA7", {{2, 0}}},
};

// The input flag that makes the device compare the input's state at power-on
// with the last one it knew.
constexpr std::uint8_t kRememberBit = 3;
// Bits 0..1 of an output's flags byte, which hold its TOutputStartup value.
constexpr std::uint8_t kStartupMask = 0x03;

// One analogue level transition: the key of its list's title, the title literal passed through
// BuiltInText, and the name of its list's XML element.
struct TQva7Transition {
    // One of "HintAnaInAction80".."HintAnaInAction85", matching the keys in Qva7Texts; "%1" takes
    // the 1-based input number.
    const char* TitleKey;
    const char32_t* Title;
    // Even transitions rise and odd ones fall, so transition t is stored as "ActionsLH" or
    // "ActionsHL" followed by t / 2.
    const char* Element;
};
// Indexed by transition number: entry t yields the list identifier AnalogueListId(n, t) and the
// node order under each input.
constexpr TQva7Transition kQva7Transitions[kAnalogueTransitions] = {
    {"HintAnaInAction80", U"Přechod L0->L1 analogového vstupu %1", "ActionsLH0"},
    {"HintAnaInAction81", U"Přechod L1->L0 analogového vstupu %1", "ActionsHL0"},
    {"HintAnaInAction82", U"Přechod L1->L2 analogového vstupu %1", "ActionsLH1"},
    {"HintAnaInAction83", U"Přechod L2->L1 analogového vstupu %1", "ActionsHL1"},
    {"HintAnaInAction84", U"Přechod L2->L3 analogového vstupu %1", "ActionsLH2"},
    {"HintAnaInAction85", U"Přechod L3->L2 analogového vstupu %1", "ActionsHL2"},
};

// A field of an analogue row: its control name and template carry "%1" for the row, and it has no
// element and source 0.
constexpr TRowField Qva7AinField(const char* control, const char* templ, TRowValue value) {
    return {.Control = control, .Template = templ, .Element = "", .Value = value, .Source = 0};
}
// The order matters: BindRow fetches the controls by these indices (0 label, 1 name, 2 and 3 the
// two mention checks, 4 start-up, 5 levels button).
constexpr TRowField kQva7AinFields[] = {
    Qva7AinField("LabelAin%1", "AInTemplLabel", TRowValue::Text),
    Qva7AinField("EditAinName%1", "AInTemplName", TRowValue::Text),
    Qva7AinField("CheckAinMentS%1", "AInTemplMentS", TRowValue::Bit),
    Qva7AinField("CheckAinMentV%1", "AInTemplMentV", TRowValue::Bit),
    Qva7AinField("CheckAinStartup%1", "AinTemplStartup", TRowValue::Bit),
    Qva7AinField("SBtnAinLev%1", "SBtnAInTemplLev", TRowValue::List),
};

// An analogue input's row: the record binds the controls itself.
class TAnaInRowRecord : public IRowRecord {
public:
    // Holds a reference to the input's record, so the record must outlive this row record.
    explicit TAnaInRowRecord(VOneAnaInput7& input) : input_(input) {}
    // Disconnects the kept label if it is still bound to this row, so a destroyed row record
    // leaves no label connected.
    ~TAnaInRowRecord() override { ReleaseLabel(); }
    // Rebinds the row's controls to the input. Any label kept from an earlier binding is released
    // first, so only one row holds it at a time.
    bool BindRow(IControlSource* controls, int row) override {
        ReleaseLabel();
        // Null controls unbind all six of the input's controls, and the call counts as a success.
        if (!controls) {
            input_.BindFrameControls(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            return true;
        }
        const auto name = [row](int field) { return RowControlName(kQva7AnalogueRows, field, row); };
        // The number label is this row's while the input shows in it.
        label_ = controls->Text(name(0));
        // The label is connected with an empty handler and made visible, so the number shows even
        // though the record does not track its changes.
        if (label_) {
            label_->Connect({});
            label_->SetVisible(true);
        }
        // The label is fetched again because label_ keeps its own handle for releasing; this
        // second handle is moved into the input.
        auto label = controls->Text(name(0));
        auto edit = controls->Text(name(1));
        auto state = controls->Check(name(2));
        auto value = controls->Check(name(3));
        auto startup = controls->Check(name(4));
        auto levels = controls->Button(name(5));
        // The input is bound even when some controls are missing. It gets those that exist, and
        // the result only reports whether all six were found.
        const bool found = label && edit && state && value && startup && levels;
        input_.BindFrameControls(std::move(label), std::move(edit), std::move(state), std::move(value),
                                 std::move(startup), std::move(levels));
        return found;
    }

private:
    // Disconnects only when the label is still bound here, which leaves a label that another
    // binding has taken over alone.
    void ReleaseLabel() {
        if (label_ && label_->IsBoundHere()) label_->Disconnect();
        label_.reset();
    }

    VOneAnaInput7& input_;
    TControlPtr<ITextControl> label_;
};

// Creates the module without the QV6 windows, as kModuleA2D380 is registered; RegisterQva7Devices
// passes its windows through its own maker instead.
std::unique_ptr<VDeviceModule> MakeQva7(IDeviceController& owner, int edition, const TModuleSpec& spec,
                                        TDeviceFrameMaker frameMaker) {
    return std::make_unique<VPluggedMemoryMapA2__D3__80>(owner, edition, spec, std::move(frameMaker), nullptr);
}

}  // namespace

// One row per analogue input: 13 channels with 1-based keys and hints, and the scroll bar
// "SBarAnaIn". There is no separate label template, because the label is field 0 of
// kQva7AinFields.
constexpr TRowSpec kQva7AnalogueRows = {.List = "AnalogInputs",
                                        .Row = "AnalogInput",
                                        .KeyPattern = "%1",
                                        .KeyBase = 1,
                                        .Channels = 13,
                                        .Shown = 13,
                                        .HintBase = 1,
                                        .LabelTemplate = nullptr,
                                        .LabelControl = nullptr,
                                        .LabelCaption = nullptr,
                                        .LabelBase = 0,
                                        .Fields = kQva7AinFields,
                                        .ScrollBar = "SBarAnaIn"};

// Registers the module under "A2__D3__80" with no layout or bind step. Its report is built by the
// version 2 report class, using the QVA7's identity bytes.
const TModuleSpec kModuleA2D380 = {.Table = {"A2__D3__80", kQva7Devices},
                                   .Layout = nullptr,
                                   .ReservedWords = {},
                                   .Bind = nullptr,
                                   .Report = &kReportA2D380,
                                   .MakeReport = MakeReportA0D302v2,
                                   .MakeModule = MakeQva7};

VPluggedMemoryMapA2__D3__80::VPluggedMemoryMapA2__D3__80(IDeviceController& owner, int edition,
                                                         const TModuleSpec& spec, TFrameMaker frameMaker,
                                                         TQV6Windows* windows)
    : VPluggedMemoryMapA0__D3__02_v2(owner, edition, spec, std::move(frameMaker), windows) {}

VPluggedMemoryMapA2__D3__80::~VPluggedMemoryMapA2__D3__80() = default;

// Nulls every pointer handed out by the accessors, and the pointer AddAnalogueInputs needs, so
// nothing points into a build that is gone.
void VPluggedMemoryMapA2__D3__80::ClearQva7() {
    AnalogueNode = nullptr;
    AinTables = nullptr;
    AnaInputs.fill(nullptr);
    RememberChecks.fill(nullptr);
    StartupCombos.fill(nullptr);
}

// The base unplugs first. Clearing AnalogueRows destroys the row records, and each one releases
// its label.
void VPluggedMemoryMapA2__D3__80::Unplug() {
    VPluggedMemoryMapA0__D3__02_v2::Unplug();
    AnalogueRows.clear();
    ClearQva7();
}

// Bounds-checked: an index outside 0..12 yields null, as does any index while unplugged.
VOneAnaInput7* VPluggedMemoryMapA2__D3__80::AnaInput(int index) const {
    return index >= 0 && index < AnaInputCount() ? AnaInputs[static_cast<size_t>(index)] : nullptr;
}

VSettingBit2Check* VPluggedMemoryMapA2__D3__80::Remember(int input) const {
    return input >= 0 && input < RememberInputCount() ? RememberChecks[static_cast<size_t>(input)] : nullptr;
}

VSettingByte2TComboIndex* VPluggedMemoryMapA2__D3__80::Startup(int output) const {
    return output >= 0 && output < DigOutputCount() ? StartupCombos[static_cast<size_t>(output)] : nullptr;
}

// Adds the remember check on bit kRememberBit of the input's flag bits, with the node "Remember",
// for the digital inputs and PWR WATCH.
VPluggedMemoryMapA2__D3__80::TChannelExtras VPluggedMemoryMapA2__D3__80::AddInputSettings(const TModuleBuild&,
                                                                                         int input,
                                                                                         VSettingBitByte& bits,
                                                                                         VOrvXmlNode& node) {
    // BOX PWR and BATT have no remember option.
    if (input >= RememberInputCount()) return {};
    // PWR WATCH is the input that directly follows the digital ones; it gets its own hint with no
    // number (-1). Digital inputs get the 1-based number, for example input 0 shows as 1.
    const bool pwrWatch = input == DigInputCount();
    auto* check = bits.GetBit(kRememberBit)->MakeDependant<VSettingBit2Check>(
        nullptr, pwrWatch ? "HintPWRWATCHStartup" : "HintDigInStartup",
        pwrWatch ? "Po zapnut\xED za\xF8\xEDzen\xED zjistit zm\xECny stavu vstupu PWR proti posledn\xED zn\xE1m\xE9 "
                   "hodnot\xEC"
                 : "Po zapnut\xED za\xF8\xEDzen\xED zjistit zm\xECny stavu vstupu %1 proti posledn\xED zn\xE1m\xE9 "
                   "hodnot\xEC",
        pwrWatch ? -1 : input + 1);
    // The check's node is added under the input's node, so it follows whatever the base put there.
    check->SetXmlNode(node.AddChild("Remember"));
    RememberChecks[static_cast<size_t>(input)] = check;
    // A remembered input keeps its record, or a write would lose the option.
    return {.Keep = 1u << kRememberBit, .Check = check};
}

// Binds bits 0..1 of the output's flags to a combo whose items come from
// "DOutTemplStartup_0".."_2", which are State L, State H and Remember in the texts. It is built
// without a control, which the frame binds later.
VPluggedMemoryMapA2__D3__80::TChannelExtras VPluggedMemoryMapA2__D3__80::AddOutputSettings(const TModuleBuild&,
                                                                                          int output,
                                                                                          VSettingByte& flags,
                                                                                          VOrvXmlNode& node) {
    // The file holds the state's number, which any language reads back; a
    // file holding the item's words of any language loads too.
    auto* startup = flags.MakeDependant<VSettingByte2TComboIndex>(true, TControlPtr<IComboControl>(), 0,
                                                                  "DOutTemplStartup", kStartupMask);
    // The node is "Startup" under the output's node, and its pointer goes where Startup(output)
    // finds it.
    startup->SetXmlNode(node.AddChild("Startup"));
    StartupCombos[static_cast<size_t>(output)] = startup;
    // A start-up state other than L keeps the record.
    return {.Keep = kStartupMask, .Combo = startup};
}

// The pictures come only from a frame that implements IQva7Frame. A missing frame, or a frame of
// another kind, gives null.
const IPictureList* VPluggedMemoryMapA2__D3__80::AnalogueKindPictures() {
    auto* own = dynamic_cast<IQva7Frame*>(Frame());
    return own ? own->AnalogueKindPictures() : nullptr;
}

void VPluggedMemoryMapA2__D3__80::AddAnalogueNode(VOrvXmlNode& configuration) {
    // Children are keyed by their "name" attribute, which AddAnalogueInputs sets to the 1-based
    // input number.
    AnalogueNode = configuration.AddChild("AnalogInputs");
    AnalogueNode->SetKeyAttribute("name");
}

// The order of addSubSetting calls sets the EEPROM order. The shared tables go into the whole
// first, then each input's text group in turn, while the records go into "ainArray".
void VPluggedMemoryMapA2__D3__80::AddAnalogueInputs(const TBuildParts& parts) {
    TEepSettingList& E = parts.Build.Host.EepSettings();
    VSettingTop& S = parts.Build.Settings;
    // A single table set is shared by all 13 inputs; each input takes its levels, states and
    // linear parts from it.
    AinTables = S.Make<VMostGlobalAinExtract>();
    // The inputs' levels buttons open the program's window through the tables.
    AinTables->SetWindows(Users()->GetWindows());
    parts.Whole.addSubSetting(AinTables->GetEep());
    const IPictureList* pictures = AnalogueKindPictures();
    for (int n = 0; n < AnaInputCount(); ++n) {
        // The 0-based number names the EEPROM pieces ("ain-strings0", "ain7_0"), while the XML
        // name is 1-based ("1").
        const std::string number = std::to_string(n);
        VOrvXmlNode* node = AnalogueNode->AddChild("AnalogInput");
        node->SetAttributeStr("name", std::to_string(n + 1));
        auto* index = E.Make<VESFixedByte>(static_cast<std::uint8_t>(n));
        auto* strings = E.Make<VESGZeltGroup>("ain-strings" + number);
        // The three texts are the name, the value prefix and the value postfix, in the order the
        // record receives them.
        std::array<VSVBA_HaskString*, 3> texts{};
        for (VSVBA_HaskString*& text : texts) {
            text = S.Make<VSVBA_HaskString>();
            strings->addSubSetting(text->GetEep());
        }
        parts.Whole.addSubSetting(strings);
        auto* count = S.Make<VSettingByte>();
        // Starts the level count at 1 before the levels and states are made from it.
        count->LoadValue(1);
        auto* kind = S.Make<VSettingByte>();
        auto* format = S.Make<VSettingByte>();
        auto* formatBits = format->MakeDependant<VSettingBitByte>();
        VAinLevels* levels = AinTables->NewLevels(count);
        VAinStates* states = AinTables->NewStates(count);
        VAinLinear* linear = AinTables->NewLinear();
        // The record makes the input's value nodes; the lists' nodes follow.
        std::array<VActionList*, kAnalogueTransitions> lists{};
        std::array<VActionList2Form*, kAnalogueTransitions> windows{};
        // Each list gets identifier 0x8000 + 0x100 t + n. For example, input 2 with transition 3
        // (L2->L1) gets 0x8302. Its title is numbered n + 1.
        for (int t = 0; t < kAnalogueTransitions; ++t) {
            const TQva7Transition& tr = kQva7Transitions[t];
            lists[static_cast<size_t>(t)] =
                S.Make<VActionList>(AnalogueListId(n, t), Users(), tr.TitleKey, n + 1, BuiltInText(tr.Title));
            windows[static_cast<size_t>(t)] = lists[static_cast<size_t>(t)]->MakeDependant<VActionList2Form>(nullptr);
            // Registers the list together with its window, so the module finds them by identifier.
            SetList(lists[static_cast<size_t>(t)], windows[static_cast<size_t>(t)]);
        }
        // The record is built before the lists get their nodes, because it adds the input's value
        // nodes first; the list elements must follow them under the input's node.
        auto* record = E.Make<VOneAnaInput7>(AinTables, n, texts[0], texts[1], texts[2], levels, states, linear,
                                             count, kind, pictures, format, formatBits, windows, node,
                                             "ain7_" + number, index, strings);
        for (int t = 0; t < kAnalogueTransitions; ++t) {
            lists[static_cast<size_t>(t)]->SetXmlNode(node->AddChild(kQva7Transitions[t].Element));
        }
        parts.AinArray.addSubSetting(record);
        AnaInputs[static_cast<size_t>(n)] = record;
        AnalogueRows.push_back(std::make_unique<TAnaInRowRecord>(*record));
        // The row record binds row n of kQva7AnalogueRows; AnalogueRows owns it for the rest of
        // the plugged time.
        parts.Build.Bindings.RowRecord(kQva7AnalogueRows, n, AnalogueRows.back().get());
    }
}

// Registers without a frame maker.
void RegisterQva7Devices(TModuleFactories& factories, TQV6Windows* windows) {
    RegisterQva7Devices(factories, windows, {});
}

void RegisterQva7Devices(TModuleFactories& factories, TQV6Windows* windows, VDeviceModule::TFrameMaker frameMaker) {
    // Adds the QVA7's texts, then registers the module with a maker that creates
    // VPluggedMemoryMapA2__D3__80 with the given windows.
    factories.AddTexts(Qva7Texts());
    RegisterDeviceModule(factories, kModuleA2D380, std::move(frameMaker),
                         Qv6ModuleMaker<VPluggedMemoryMapA2__D3__80>(windows));
}

}  // namespace qv
