/*
 * Defines the QV6 version 2 device module. MakeBindings lays out the configuration image: a
 * checksummed boot group, a whole group with its static data, input, output, analogue and event
 * records and the action lists. It also creates the settings, binds them to frame controls and
 * gives them XML nodes. Row records map the frame's rows and event columns onto the input, output
 * and list records they show. Every list is kept in an entry found by its id through Entry.
 * ReservedInputsChanged enables inputs and lists from the reserved count. Clear resets the member
 * pointers at the start of a build and after Unplug, and RegisterQv6Devices registers the texts
 * and the module.
 */
#include "devices/qv6/qv6v2_module.h"

#include <cstdint>
#include <utility>

#include "app/module_table.h"
#include "core/text_source.h"
#include "core/xml_tree.h"
#include "devices/qv6/action_list.h"
#include "devices/qv6/action_list_form.h"
#include "devices/qv6/global_user_list.h"
#include "devices/qv6/qv6v1_import.h"
#include "devices/qv6/qv6v2_texts.h"
#include "devices/qv6/report_a0d302_v2.h"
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

// The names of editions 2 and 3 are never offered: the controller makes
// every module with edition 0.
constexpr TDeviceEntry kQv6Devices[] = {
    {kQv6Id, "QV6", {{2, 0}}},
    {kQv6Id, "TK9RV", {{2, 0}}, false, 2},
    {kQv6Id, "WRQ7", {{2, 0}}, false, 3},
};

// The module spec's own maker. It passes no windows, while RegisterQv6Devices registers a maker
// built with the caller's windows.
std::unique_ptr<VDeviceModule> MakeQv6v2(IDeviceController& owner, int edition, const TModuleSpec& spec,
                                         TDeviceFrameMaker frameMaker) {
    return std::make_unique<VPluggedMemoryMapA0__D3__02_v2>(owner, edition, spec, std::move(frameMaker), nullptr);
}

// The delay and pulse code of 0.1 s, which an absent record reads as.
constexpr std::uint16_t kDefaultLogTime = 16;
// Bits of an input's or output's flags: mention the state, negate.
constexpr std::uint8_t kMentionBit = 5;
// As masks, the mention bit is 0x20 and the negate bit 0x80. KeepFlags uses the negate mask.
constexpr std::uint8_t kNegateBit = 7;

// One entry per internal input following the digital inputs, indexed by n - DigInputCount().
// Caption becomes the record's row caption. The keys and defaults give the hints of the mention
// and negate checks, which get no channel number.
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

// A special event list. Its place in the table gives its list id, kListSpecial + index. The PWR
// WATCH row opens the first two entries as its L->H and H->L lists, so their order matters.
struct TSpecialList {
    const char* TitleKey;
    const char32_t* Title;
    const char* Element;
    const char* Button;  // its fixed button, if it has one
};
constexpr TSpecialList kSpecialListTable[kSpecialLists] = {
    {"HintSpecialActionsPowerLH", U"Obnovení napájení", "PowerOn", nullptr},
    {"HintSpecialActionsPowerHL", U"Výpadek napájení", "PowerOff", nullptr},
    {"HintSpecialActionsSwitchLH", U"Zapnutí zařízení", "DeviceOn", "SBtnSwitchOn"},
    {"HintSpecialActionsSwitchHL", U"Vypnutí zařízení", "DeviceOff", "SBtnSwitchOff"},
    {"HintSpecialActionsLowCredit", U"Nízký kredit", "LowCredit", "SBtnLowCredit"},
    {"HintSpecialActionsBatteryLH", U"Obnovení baterie", "BatteryOK", nullptr},
    {"HintSpecialActionsLowBattery", U"Vybití baterie", "LowBattery", "SBtnBatteryLow"},
    {"HintSpecialActionsBoxpwrLH", U"Obnovení napájení z BOXu", "BoxpwrOn", "SBtnPwrBoxLH"},
    {"HintSpecialActionsBoxpwrHL", U"Výpadek napájení z BOXu", "BoxpwrOff", "SBtnPwrBoxHL"},
};

// The modem strings' memo, one string a line, bound after it was made.
class TModemInitsMemo : public VHaskStringList2TMemoLines {
public:
    // No control is given at construction. The memo arrives later through BindControl.
    explicit TModemInitsMemo(VSettingVarByteArray* value) : VHaskStringList2TMemoLines(value, nullptr) {}
    void BindControl(TControlPtr<ITextControl> memo) { Attach(std::move(memo), true); }
};

// What a row control does for its channel's record.
enum TRowRole : std::uint8_t {
    // The values up to rrStartup index the arrays of TRoleControls, which hold rrSeparator
    // entries. Every role that is bound must therefore stay before rrSeparator.
    rrLabel,
    rrNegate,
    rrName,
    rrStateL,
    rrStateH,
    rrMention,
    rrImpulse,
    rrTimeLH1,  // an output's pulse length too
    rrTimeLH2,
    rrTimeLH3,
    rrTimeHL1,
    rrTimeHL2,
    rrTimeHL3,
    rrActionLH,  // a numbered event's button too
    rrActionHL,
    rrRemember,  // an input's third check
    rrStartup,   // an output's combo box
    rrSeparator,  // the ":" between the parts of a time: no binding
};

// Gives a field with no element and source 0. The value defaults to Text, so ControlsOfRow looks
// up a text control unless the field's role or value picks another kind.
constexpr TRowField RoleField(const char* control, const char* templ, TRowValue value = TRowValue::Text) {
    return {.Control = control, .Template = templ, .Element = "", .Value = value, .Source = 0};
}

// Paired by position with kInputRoles: ControlsOfRow reads roles[f] for field f. Both tables must
// keep the same length (18) and order.
constexpr TRowField kInputFields[] = {
    RoleField("LabelDin%1", "DInTemplLabel"),
    RoleField("CheckDinCpl%1", "DInTemplCpl", TRowValue::Bit),
    RoleField("EditDinName%1", "DInTemplName"),
    RoleField("EditDinStateL%1", "DInTemplStateL"),
    RoleField("EditDinStateH%1", "DInTemplStateH"),
    RoleField("CheckDinMent%1", "DInTemplMent", TRowValue::Bit),
    RoleField("EditDinLH1_%1", "DInTemplTimeLH1"),
    RoleField("LabelDinLHS1_%1", "DInTemplLHS1"),
    RoleField("EditDinLH2_%1", "DInTemplTimeLH2"),
    RoleField("LabelDinLHS2_%1", "DInTemplLHS2"),
    RoleField("EditDinLH3_%1", "DInTemplTimeLH3"),
    RoleField("SBtnDinLH%1", "DInTemplActLH", TRowValue::List),
    RoleField("EditDinHL1_%1", "DInTemplTimeHL1"),
    RoleField("LabelDinHLS1_%1", "DInTemplHLS1"),
    RoleField("EditDinHL2_%1", "DInTemplTimeHL2"),
    RoleField("LabelDinHLS2_%1", "DInTemplHLS2"),
    RoleField("EditDinHL3_%1", "DInTemplTimeHL3"),
    RoleField("SBtnDinHL%1", "DInTemplActHL", TRowValue::List),
};
// The ":" labels between the three parts of a transition time get rrSeparator. They are held and
// shown, but no setting binds them.
constexpr TRowRole kInputRoles[] = {rrLabel,   rrNegate,    rrName,    rrStateL,    rrStateH,   rrMention,
                                    rrTimeLH1, rrSeparator, rrTimeLH2, rrSeparator, rrTimeLH3, rrActionLH,
                                    rrTimeHL1, rrSeparator, rrTimeHL2, rrSeparator, rrTimeHL3, rrActionHL};

// A table of fields or roles with one more at its end.
template <typename T, std::size_t N>
constexpr std::array<T, N + 1> WithOneMore(const T (&items)[N], T more) {
    // Value-initialised first so that every element of the constexpr array is set. For example,
    // the 18 input fields become 19, with the added field at index 18.
    std::array<T, N + 1> all{};
    for (std::size_t i = 0; i < N; ++i) all[i] = items[i];
    all[N] = more;
    return all;
}
// The startup check is the 19th field and pairs with rrRemember at the same index in
// kInputRolesRemember.
constexpr auto kInputFieldsRemember =
    WithOneMore(kInputFields, RoleField("CheckDinStartup%1", "DinTemplStartup", TRowValue::Bit));
constexpr auto kInputRolesRemember = WithOneMore(kInputRoles, rrRemember);

// The event fields are laid out as columns (see kQv6v2EventColumns). The button uses rrActionLH,
// as the enum notes.
constexpr TRowField kEventFields[] = {
    RoleField("LabelVDin%1", "VDInTemplLabel"),
    RoleField("SBtnVDin%1", "VDInTemplTels", TRowValue::List),
};
constexpr TRowRole kEventRoles[] = {rrLabel, rrActionLH};

// 12 fields paired with the 12 kOutputRoles. The pulse length's first part uses rrTimeLH1, as the
// enum notes.
constexpr TRowField kOutputFields[] = {
    RoleField("LabelDout%1", "DOutTemplLabel"),
    RoleField("CheckDoutCpl%1", "DOutTemplCpl", TRowValue::Bit),
    RoleField("EditDoutName%1", "DOutTemplName"),
    RoleField("EditDoutStateL%1", "DOutTemplStateL"),
    RoleField("EditDoutStateH%1", "DOutTemplStateH"),
    RoleField("CheckDoutMent%1", "DOutTemplMent", TRowValue::Bit),
    RoleField("EditDoutImp%1", "DOutTemplImp"),
    RoleField("EditDoutImpLen1_%1", "DOutTemplImpLen1"),
    RoleField("LabelDoutImpS1_%1", "DOutTemplImpS1"),
    RoleField("EditDoutImpLen2_%1", "DOutTemplImpLen2"),
    RoleField("LabelDoutImpS2_%1", "DOutTemplImpS2"),
    RoleField("EditDoutImpLen3_%1", "DOutTemplImpLen3"),
};
constexpr TRowRole kOutputRoles[] = {rrLabel,   rrNegate,  rrName,      rrStateL,  rrStateH,    rrMention,
                                     rrImpulse, rrTimeLH1, rrSeparator, rrTimeLH2, rrSeparator, rrTimeLH3};
// The combo's field keeps the Text value. ControlsOfRow tests rrStartup before the value, so it is
// still looked up as a combo.
constexpr auto kOutputFieldsStartup = WithOneMore(kOutputFields, RoleField("ComboDoutStartup%1", "DOutTemplStartup"));
constexpr auto kOutputRolesStartup = WithOneMore(kOutputRoles, rrStartup);

// BOX PWR and BATT: fixed controls; the negate checks, BATT's L->H time and
// the battery-restored list have none.
constexpr TRowField kBoxPwrFields[] = {
    RoleField("LabelPwrBoxLabel", nullptr),   RoleField("EditPwrBoxName", nullptr),
    RoleField("EditPwrBoxStateL", nullptr),   RoleField("EditPwrBoxStateH", nullptr),
    RoleField("CheckPwrBoxMentS", nullptr, TRowValue::Bit),
    RoleField("EditPwrBoxLH1", nullptr),      RoleField("EditPwrBoxLH2", nullptr),
    RoleField("EditPwrBoxLH3", nullptr),      RoleField("EditPwrBoxHL1", nullptr),
    RoleField("EditPwrBoxHL2", nullptr),      RoleField("EditPwrBoxHL3", nullptr),
};
constexpr TRowRole kBoxPwrRoles[] = {rrLabel,   rrName,    rrStateL,  rrStateH,  rrMention, rrTimeLH1,
                                     rrTimeLH2, rrTimeLH3, rrTimeHL1, rrTimeHL2, rrTimeHL3};
// 8 fields matching the 8 kBattRoles. The L->H parts are absent, so BATT's L->H time edits stay
// unbound.
constexpr TRowField kBattFields[] = {
    RoleField("LabelBattLabel", nullptr), RoleField("EditBattName", nullptr),
    RoleField("EditBattStateL", nullptr), RoleField("EditBattStateH", nullptr),
    RoleField("CheckBattMentS", nullptr, TRowValue::Bit),
    RoleField("EditBattHL1", nullptr),    RoleField("EditBattHL2", nullptr),
    RoleField("EditBattHL3", nullptr),
};
constexpr TRowRole kBattRoles[] = {rrLabel, rrName, rrStateL, rrStateH, rrMention, rrTimeHL1, rrTimeHL2, rrTimeHL3};

// Channels and Shown are given separately. The numbered events give 128 channels with 16 shown and
// a scroll bar, while inputs and outputs give equal counts. Keys and hints count from 1.
constexpr TRowSpec RoleRows(const char* list, const char* row, int channels, int shown,
                            std::span<const TRowField> fields, const char* scrollBar, bool rightward = false) {
    return {.List = list,
            .Row = row,
            .KeyPattern = "%1",
            .KeyBase = 1,
            .Channels = channels,
            .Shown = shown,
            .HintBase = 1,
            .LabelTemplate = nullptr,
            .LabelControl = nullptr,
            .LabelCaption = nullptr,
            .LabelBase = 0,
            .Fields = fields,
            .Rightward = rightward,
            .ScrollBar = scrollBar};
}

// The controls of one row, by role; a role the row lacks stays empty. False
// when a control of the row is missing.
struct TRoleControls {
    // Each array has rrSeparator slots, indexed by role. A role whose kind differs leaves its slot
    // in the other arrays empty.
    std::array<TControlPtr<ITextControl>, rrSeparator> Texts;
    std::array<TControlPtr<ICheckControl>, rrSeparator> Checks;
    std::array<TControlPtr<IButtonControl>, rrSeparator> Buttons;
    TControlPtr<IComboControl> Combo;
    // Starts true and is ANDed with every field's lookup, so a single missing control makes the
    // row report false.
    bool Found = true;
};

// The labels of a row (its number, the ":" of its times), taken by the
// record that shows the row while it does.
class THeldLabels {
public:
    // Destroying a record gives back the labels it still holds.
    ~THeldLabels() { Release(); }
    void Release() {
        for (TControlPtr<ITextControl>& label : labels_) {
            // A label is disconnected only while it is still bound here, so a label since taken by
            // another record is left alone.
            if (label && label->IsBoundHere()) label->Disconnect();
        }
        labels_.clear();
    }
    // Takes the label; whether the row has it.
    bool Hold(TControlPtr<ITextControl> label) {
        // A missing label is not held and counts as a missing control of the row.
        if (!label) return false;
        label->Connect({});
        label->SetVisible(true);
        labels_.push_back(std::move(label));
        return true;
    }

private:
    std::vector<TControlPtr<ITextControl>> labels_;
};

// Releases the labels held for the previous row first, so a record moving to a new row lets the
// old row's labels go. Each field's control name comes from RowControlName. The role decides first
// between separator, label and combo. After that the field's value decides between check, button
// and text.
TRoleControls ControlsOfRow(const TRowSpec& rows, std::span<const TRowRole> roles, IControlSource& c, int row,
                            THeldLabels& held) {
    held.Release();
    TRoleControls out;
    for (int f = 0; f < rows.FieldCount(); ++f) {
        const std::string name = RowControlName(rows, f, row);
        // `roles` must be at least as long as the spec's field count. The tables above pair both
        // one to one.
        const TRowRole role = roles[static_cast<size_t>(f)];
        bool found = false;
        if (role == rrSeparator) {
            found = held.Hold(c.Text(name));
        } else if (role == rrLabel) {
            // The label is fetched twice: one copy is held and the other is handed to the record
            // through Texts. If holding fails, && skips the second lookup and Texts[rrLabel] stays
            // empty.
            found = held.Hold(c.Text(name)) && (out.Texts[role] = c.Text(name)) != nullptr;
        } else if (role == rrStartup) {
            found = (out.Combo = c.Combo(name)) != nullptr;
        } else if (rows.Field(f).Value == TRowValue::Bit) {
            found = (out.Checks[role] = c.Check(name)) != nullptr;
        } else if (rows.Field(f).Value == TRowValue::List) {
            found = (out.Buttons[role] = c.Button(name)) != nullptr;
        } else {
            found = (out.Texts[role] = c.Text(name)) != nullptr;
        }
        out.Found = out.Found && found;
    }
    return out;
}

// Chosen by the spec object's address, so only kQv6v2InputRowsRemember itself gets the 19 roles.
// Any other spec, including a copy of it, gets the 18.
std::span<const TRowRole> RolesOfInputs(const TRowSpec& rows) {
    return &rows == &kQv6v2InputRowsRemember ? std::span<const TRowRole>(kInputRolesRemember)
                                              : std::span<const TRowRole>(kInputRoles);
}

// An input's row: its record, and the action lists its two buttons open
// (the main buttons of an input's transitions; PWR WATCH's row opens the
// power lists as their second buttons).
class TInputRowRecord : public IRowRecord {
public:
    TInputRowRecord(const TRowSpec& rows, std::span<const TRowRole> roles, VOneDigInput& input,
                    VActionList2Form* lh, VActionList2Form* hl, bool second)
        : rows_(rows), roles_(roles), input_(input), lists_{lh, hl}, second_(second) {}

    // A null source releases the held labels and binds an empty TRow. The input then drops the
    // controls of its previous row.
    bool BindRow(IControlSource* controls, int row) override {
        if (!controls) held_.Release();
        TRoleControls c = controls ? ControlsOfRow(rows_, roles_, *controls, row, held_) : TRoleControls{};
        VOneDigInput::TRow r;
        r.NumberLabel = std::move(c.Texts[rrLabel]);
        r.Name = std::move(c.Texts[rrName]);
        r.StateL = std::move(c.Texts[rrStateL]);
        r.StateH = std::move(c.Texts[rrStateH]);
        // The order of the checks matches the array given to VOneDigInput in MakeBindings:
        // mention, negate, then the extra check from AddInputSettings.
        r.Checks[0] = std::move(c.Checks[rrMention]);
        r.Checks[1] = std::move(c.Checks[rrNegate]);
        r.Checks[2] = std::move(c.Checks[rrRemember]);
        // The first part of each transition time goes into TRow. The other parts follow through
        // BindLogTimes, after BindControls.
        r.LogTimeLH = std::move(c.Texts[rrTimeLH1]);
        r.LogTimeHL = std::move(c.Texts[rrTimeHL1]);
        input_.BindControls(std::move(r));
        input_.BindLogTimes(std::move(c.Texts[rrTimeLH2]), std::move(c.Texts[rrTimeLH3]),
                            std::move(c.Texts[rrTimeHL2]), std::move(c.Texts[rrTimeHL3]));
        // Slot 0 is the L->H list and slot 1 the H->L list. Internal rows pass null lists and
        // leave the buttons unbound.
        for (std::size_t i = 0; i < lists_.size(); ++i) {
            if (!lists_[i]) continue;
            TControlPtr<IButtonControl> button = std::move(c.Buttons[i == 0 ? rrActionLH : rrActionHL]);
            // Only the PWR WATCH row sets second_. Its buttons become the power lists' second
            // buttons, and their main buttons are left as they are.
            if (second_) {
                lists_[i]->SetSecondButton(std::move(button));
            } else {
                lists_[i]->SetMainButton(std::move(button));
            }
        }
        // False tells the caller that at least one control of the row was missing. The found
        // controls are bound regardless.
        return c.Found;
    }

private:
    const TRowSpec& rows_;
    std::span<const TRowRole> roles_;
    VOneDigInput& input_;
    std::array<VActionList2Form*, 2> lists_;
    bool second_;
    THeldLabels held_;
};

class TOutputRowRecord : public IRowRecord {
public:
    TOutputRowRecord(const TRowSpec& rows, std::span<const TRowRole> roles, VOneDigOutput& output)
        : rows_(rows), roles_(roles), output_(output) {}
    // A null source releases the held labels and binds an empty TRow.
    bool BindRow(IControlSource* controls, int row) override {
        if (!controls) held_.Release();
        TRoleControls c = controls ? ControlsOfRow(rows_, roles_, *controls, row, held_) : TRoleControls{};
        VOneDigOutput::TRow r;
        r.NumberLabel = std::move(c.Texts[rrLabel]);
        r.Name = std::move(c.Texts[rrName]);
        r.StateL = std::move(c.Texts[rrStateL]);
        r.StateH = std::move(c.Texts[rrStateH]);
        r.Impulse = std::move(c.Texts[rrImpulse]);
        r.Checks[0] = std::move(c.Checks[rrMention]);
        r.Checks[1] = std::move(c.Checks[rrNegate]);
        // For outputs, rrTimeLH1 is the pulse length's first part. The remaining parts go through
        // BindLogTime.
        r.Duration = std::move(c.Texts[rrTimeLH1]);
        r.Combo = std::move(c.Combo);
        output_.BindControls(std::move(r));
        output_.BindLogTime(std::move(c.Texts[rrTimeLH2]), std::move(c.Texts[rrTimeLH3]));
        return c.Found;
    }

private:
    const TRowSpec& rows_;
    std::span<const TRowRole> roles_;
    VOneDigOutput& output_;
    THeldLabels held_;
};

// A numbered event's column: its number and the button of its list.
class TEventColumnRecord : public IRowRecord {
public:
    TEventColumnRecord(int event, VActionList2Form& list) : event_(event), list_(list) {}
    // Always looks up kQv6v2EventColumns with kEventRoles, whichever spec the column was
    // registered with.
    bool BindRow(IControlSource* controls, int column) override {
        if (!controls) held_.Release();
        TRoleControls c =
            controls ? ControlsOfRow(kQv6v2EventColumns, kEventRoles, *controls, column, held_) : TRoleControls{};
        // Shows the number given at construction, which MakeBindings passes as the 0-based event
        // index.
        if (c.Texts[rrLabel]) c.Texts[rrLabel]->SetText(std::to_string(event_));
        list_.SetMainButton(std::move(c.Buttons[rrActionLH]));
        return c.Found;
    }

private:
    int event_;
    VActionList2Form& list_;
    THeldLabels held_;
};

// The reserved-input byte in the static data: the byte itself, but a read
// refuses a count of more inputs than the device has, as the file does.
class TReservedInputsEep : public VEepSetting {
public:
    explicit TReservedInputsEep(VSettingByte& value) : value_(value) {}
    // Write and Measure pass through to the byte's own EEP setting unchanged. Only Parse adds a
    // check.
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override {
        return value_.GetEep()->Write(image, position, measureOnly);
    }
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override {
        return value_.GetEep()->Measure(image, position, error, mask);
    }
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override {
        // A byte above the largest entry of kReservedInputValues fails the parse before the
        // wrapped setting reads it.
        if (image.GetShowingByte(position) > kReservedInputValues.back()) return TParseResult::Failed;
        return value_.GetEep()->Parse(image, position, length);
    }

private:
    VSettingByte& value_;
};

// A special list's fixed button.
class TListButton : public VActionList2Form {
public:
    // The form starts without a control. The button comes only through BindControl, which makes it
    // the main button.
    explicit TListButton(VActionList* list) : VActionList2Form(list, nullptr) {}
    void BindControl(TControlPtr<IButtonControl> button) { SetMainButton(std::move(button)); }
    IButtonControl* GetControl() const { return nullptr; }
};

// A button the module's own frame binds elsewhere (the user subsets' buttons,
// bound with the user table): its name is served, its control left alone.
class TBoundWithThePage : public VSetting {
public:
    explicit TBoundWithThePage(VSetting* owner) : VSetting(owner) {}
    // Takes and ignores the button, so the binding only gives the control's name a setting.
    void BindControl(TControlPtr<IButtonControl>) {}
    IButtonControl* GetControl() const { return nullptr; }
};

// The explanation of the reserved inputs' "*", shown while any are reserved.
class TExplainLabel : public VSetting {
public:
    explicit TExplainLabel(VSetting* owner) : VSetting(owner) {}
    // Drops any earlier label first. The new label then shows the state last set by Show, even
    // when Show ran before binding.
    void BindControl(TControlPtr<ITextControl> label) {
        Unbind();
        Label = std::move(label);
        if (!Label) return;
        Label->Connect({});
        Label->SetVisible(Shown);
    }
    ITextControl* GetControl() const { return Label.get(); }
    void Show(bool shown) {
        // The state is kept without a label, for a label bound later.
        Shown = shown;
        if (Label) Label->SetVisible(shown);
    }
    void Unbind() override {
        if (Label && Label->IsBoundHere()) Label->Disconnect();
        Label.reset();
    }

private:
    TControlPtr<ITextControl> Label;
    bool Shown = false;
};

}  // namespace

// Nine input rows, all nine given as shown. The other input spec adds the startup field.
constexpr TRowSpec kQv6v2InputRows = RoleRows("DigitalInputs", "DigitalInput", 9, 9, kInputFields, "SBarDigIn");
// Event columns use the "Event" rows of "NumberedEvents", laid out rightward, with 128 channels
// and 16 shown.
constexpr TRowSpec kQv6v2EventColumns =
    RoleRows("NumberedEvents", "Event", 128, 16, kEventFields, "SBarVDigIn", true);
constexpr TRowSpec kQv6v2OutputRows = RoleRows("DigitalOutputs", "DigitalOutput", 8, 8, kOutputFields, "SBarDigOut");
constexpr TRowSpec kQv6v2InputRowsRemember =
    RoleRows("DigitalInputs", "DigitalInput", 9, 9, kInputFieldsRemember, "SBarDigIn");
constexpr TRowSpec kQv6v2OutputRowsStartup =
    RoleRows("DigitalOutputs", "DigitalOutput", 8, 8, kOutputFieldsStartup, "SBarDigOut");
// BOX PWR and BATT share the list and row names "SpecialInput" with one channel each, and are
// bound at index 0. Neither has a scroll bar.
constexpr TRowSpec kQv6v2BoxPwrRow = RoleRows("DigitalInputs", "SpecialInput", 1, 1, kBoxPwrFields, nullptr);
constexpr TRowSpec kQv6v2BattRow = RoleRows("DigitalInputs", "SpecialInput", 1, 1, kBattFields, nullptr);

// The module's table entry, report and maker. There is no layout or bind function of its own,
// because MakeBindings builds the bindings.
const TModuleSpec kModuleA0D302v2 = {.Table = {"A0__D3__02_v2", kQv6Devices},
                                     .Layout = nullptr,
                                     .ReservedWords = {},
                                     .Bind = nullptr,
                                     .Report = &kReportA0D302v2,
                                     .MakeReport = MakeReportA0D302v2,
                                     .MakeModule = MakeQv6v2};

// `windows` may be null, as MakeQv6v2 passes it. It is kept for the user list built in
// MakeBindings.
VPluggedMemoryMapA0__D3__02_v2::VPluggedMemoryMapA0__D3__02_v2(IDeviceController& owner, int edition,
                                                               const TModuleSpec& spec, TFrameMaker frameMaker,
                                                               TQV6Windows* windows)
    : VDeviceModule(owner, edition, spec, std::move(frameMaker)), Windows(windows) {}

VPluggedMemoryMapA0__D3__02_v2::~VPluggedMemoryMapA0__D3__02_v2() = default;

std::string VPluggedMemoryMapA0__D3__02_v2::ConfigName() {
    // Falls back to the base name whenever the station setting is absent: before a build and after
    // Clear.
    return Station ? StationConfigName(Station->GetBytes()) : VDeviceModule::ConfigName();
}

std::string VPluggedMemoryMapA0__D3__02_v2::StationText() {
    return Station ? Station->GetBytes() : VDeviceModule::StationText();
}

// Forgets every pointer into the built settings, so the accessors fall back to their base versions
// or return null. It runs at the start of MakeBindings and at the end of Unplug. RowRecords and
// Windows are not touched.
void VPluggedMemoryMapA0__D3__02_v2::Clear() {
    Station = nullptr;
    ReservedByte = nullptr;
    ReservedImage = nullptr;
    Explain = nullptr;
    PinText = Sca = nullptr;
    InputValues_.fill({});
    OutputValues_.fill({});
    UserList = nullptr;
    UsersNotify = UsersCanConfig = nullptr;
    Inputs.fill(nullptr);
    Outputs.fill(nullptr);
    std::fill(Lists.begin(), Lists.end(), TListEntry{});
    std::fill(AnalogueLists.begin(), AnalogueLists.end(), TListEntry{});
    std::fill(Specials.begin(), Specials.end(), TListEntry{});
    Reserved = 0;
}

int VPluggedMemoryMapA0__D3__02_v2::construct(std::uint32_t id, int major, int minor, bool build) {
    // Monitoring is shown only on a real build that scores at least kScoreNewer.
    const int score = VDeviceModule::construct(id, major, minor, build);
    if (build && score >= kScoreNewer) ShowMonitoring();
    return score;
}

void VPluggedMemoryMapA0__D3__02_v2::Unplug() {
    // Undoes the length mode set by MakeBindings.
    Host().Image().LengthByPointer = false;
    // The kit lets the rows go first; the records go with the build.
    VDeviceModule::Unplug();
    RowRecords.clear();
    Clear();
}

VOneDigInput* VPluggedMemoryMapA0__D3__02_v2::GetDigInput(int index) {
    // Out-of-range indexes give null, as do all indexes before a build and after Clear.
    if (index < 0 || index >= static_cast<int>(Inputs.size())) return nullptr;
    return Inputs[static_cast<size_t>(index)];
}

VOneDigOutput* VPluggedMemoryMapA0__D3__02_v2::GetDigOutput(int index) {
    if (index < 0 || index >= static_cast<int>(Outputs.size())) return nullptr;
    return Outputs[static_cast<size_t>(index)];
}

bool VPluggedMemoryMapA0__D3__02_v2::ImportXml(VOrvXmlNode& root, std::istream& stream,
                                               const VConfigByteArray_EEPROMid& header) {
    // A version 1 file is parsed again from its start into a separate tree and converted into
    // `root`, using the default user code from the options.
    if (IsQv6v1File(header)) {
        // A file that does not parse converts nothing; the merge reports it.
        std::unique_ptr<VOrvXmlNode> old = CreateXmlNode("EEPROMmap");
        stream.clear();
        stream.seekg(0);
        if (old->LoadFromStream(stream)) {
            ConvertQv6v1Tree(*old, root, Host().SettingsRoot().Services().Options.DefaultUserCode());
        }
    }
    // clear() resets eof and fail flags left by an earlier read, so the seek to the start succeeds
    // before the base import reads the stream.
    stream.clear();
    stream.seekg(0);
    return VDeviceModule::ImportXml(root, stream, header);
}

// Three id ranges, tested in order. Ids below Lists.size() go to Lists, and ids from 0x8000 up to
// 0x8000 + AnalogueLists.size() go to AnalogueLists. Ids from kListSpecial go to Specials. For
// example, 0x8001 gives AnalogueLists[1] when it is not already below Lists.size(). Other ids give
// null.
VPluggedMemoryMapA0__D3__02_v2::TListEntry* VPluggedMemoryMapA0__D3__02_v2::Entry(std::uint16_t id) {
    if (id < Lists.size()) return &Lists[id];
    if (id >= 0x8000 && id < 0x8000 + AnalogueLists.size()) return &AnalogueLists[id - 0x8000u];
    if (id >= kListSpecial) return &Specials[id - kListSpecial];
    return nullptr;
}

const VPluggedMemoryMapA0__D3__02_v2::TListEntry* VPluggedMemoryMapA0__D3__02_v2::Entry(std::uint16_t id) const {
    // Reuses the non-const lookup, which only reads and returns a pointer.
    return const_cast<VPluggedMemoryMapA0__D3__02_v2*>(this)->Entry(id);
}

void VPluggedMemoryMapA0__D3__02_v2::SetList(VActionList* list, VActionList2Form* window) {
    // A list whose id falls in no range is not stored.
    if (TListEntry* e = Entry(list->GetId())) *e = {list, window};
}

VActionList* VPluggedMemoryMapA0__D3__02_v2::List(std::uint16_t id) const {
    // Null both for ids outside every range and for entries not yet filled.
    const TListEntry* e = Entry(id);
    return e ? e->List : nullptr;
}

VActionList2Form* VPluggedMemoryMapA0__D3__02_v2::ListWindow(std::uint16_t id) const {
    const TListEntry* e = Entry(id);
    return e ? e->Window : nullptr;
}

// The track bar calls this on every view change, and MakeBindings calls it once with 0 after
// building the rows.
void VPluggedMemoryMapA0__D3__02_v2::ReservedInputsChanged(VSettingByte2TrackBar*, std::uint8_t count) {
    Reserved = count;
    const int c = count;
    // Explain holds the TExplainLabel bound in MakeBindings, which the cast depends on.
    if (Explain) static_cast<TExplainLabel*>(Explain)->Show(c > 0);
    for (int i = 0; i < static_cast<int>(Inputs.size()); ++i) {
        // Input i is enabled when i >= c - 1. With c = 3, inputs 0 and 1 are disabled. With 0 or 1
        // reserved, all inputs are enabled.
        if (Inputs[static_cast<size_t>(i)]) Inputs[static_cast<size_t>(i)]->SetEnabled(i >= c - 1);
    }
    // c reserved inputs number 2^(c - 1) events, a 32-bit shift by c - 1
    // modulo 32 taken as signed: none reserved (1 shifted by 31) numbers none.
    const auto events = static_cast<std::int32_t>(std::uint32_t{1} << ((c - 1) & 31));
    // Ids without a list give no window and are skipped. The transition lists of inputs 0..c-1 are
    // disabled, while numbered event i is enabled only below the event count: c = 3 gives 4
    // events.
    for (int i = 0; i < 256; ++i) {
        for (const int id : {kListInputLH + i, kListInputHL + i}) {
            if (VActionList2Form* w = ListWindow(static_cast<std::uint16_t>(id))) w->SetEnabled(i >= c);
        }
        if (VActionList2Form* w = ListWindow(static_cast<std::uint16_t>(kListNumbered + i))) w->SetEnabled(i < events);
    }
}

void VPluggedMemoryMapA0__D3__02_v2::MakeBindings(const TModuleBuild& b) {
    // Starts from cleared pointers so that nothing from a previous build is reached.
    Clear();
    TEepSettingList& E = b.Host.EepSettings();
    VSettingTop& S = b.Settings;
    VConfigByteArray& image = b.Host.Image();
    VOrvXmlNode& config = b.Configuration;
    // A one-character string holding a zero byte; a literal "" would be empty.
    const std::string nul(1, '\0');

    // Unplug resets this.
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
    for (const std::uint8_t fixed : BootIdentity()) boot->addSubSetting(E.Make<VESFixedByte>(fixed));
    auto* bootInits = E.Make<VESGZeltGroup>("eeBootInits");
    // Both address pointers come before the groups' bodies, which are added at the end of the boot
    // group.
    boot->addSubSetting(bootInits->GetAddrPointer());
    auto* pin = PinText = S.Make<VSVBA_HaskString>();
    b.Edit("EditPIN", pin, general, "PIN", 8);
    bootInits->addSubSetting(pin->GetEep());
    // Limits the PIN to the digits 0 to 9.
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
    // The whole group starts with pointers: to the static data, the start of each of the four
    // record arrays, the user list wrap and the inits group. Their bodies follow later in the
    // order of the steps below.
    whole->addSubSetting(staticData->GetAddrPointer());
    auto* dinArray = E.Make<VESG8Group>("dinArray", 8, 3);
    auto* doutArray = E.Make<VESG8Group>("doutArray", 6, 3);
    auto* ainArray = E.Make<VESG8Group>("ainArray", AinRecordSize(), 3);
    auto* evtArray = E.Make<VESG8Group>("evtArray", 6, 4);
    for (VESG8Group* array : {dinArray, doutArray, ainArray, evtArray}) whole->addSubSetting(array->GetStartPointer());
    auto* wrap = E.Make<VESGZeltGroup>("mostGlobalUserListWrap");
    whole->addSubSetting(wrap->GetAddrPointer());
    // `Windows` may be null when the module came from MakeQv6v2.
    UserList = S.Make<VMostGlobalUserList>(UsersWithRights());
    UserList->SetWindows(Windows);
    wrap->addSubSetting(UserList->GetEep());
    UserList->SetXmlNode(config.AddChild("UserList"));
    auto* inits = E.Make<VESGZeltGroup>("eeInits");
    whole->addSubSetting(inits->GetAddrPointer());

    // ---- eeStaticData
    whole->addSubSetting(E.Make<VESReserved>(16));
    whole->addSubSetting(staticData);
    auto* options = S.Make<VSettingByte>();
    // 0x40 is bit 6 alone, so the station-name bit starts set. The mask 0xBF is every bit but bit
    // 6.
    options->LoadValue(0x40);
    options->MakeDependant<VSettingByteMask>(0xBF, std::uint8_t{0});
    VSettingBit* useStation = options->MakeDependant<VSettingBitByte>()->GetBit(6);
    b.Bindings
        .Check("CheckStationName",
               useStation->MakeDependant<VSettingBit2Check>(nullptr, "", "", -1, false, false, "CheckStationName",
                                                            "Uv\xE1" "d\xECt ve zpr\xE1v\xE1" "ch jm\xE9no stanice"))
        ->SetXmlNode(general.AddChild("UseStationName"));
    // The station name edit follows the same bit, with 1 as its argument.
    b.Bindings.Text("EditStationName", useStation->MakeDependant<VSettingBit2Enable>(nullptr, 1));
    staticData->addSubSetting(options->GetEep());
    staticData->addSubSetting(E.Make<VESFixedByteWA>(0xFF));
    // One byte per kind of attempt, bound to a pair of radio buttons and an edit, with 31 as the
    // last argument. The bytes go into the static data in call order: SMS, then DTMF.
    const auto attempts = [&](const char* full, const char* number, const char* edit, const char* element) {
        auto* byte = S.Make<VSettingByte>();
        b.Bindings.RadioEdit(full, number, edit, byte->MakeDependant<VSettingByte2ButButEdit>(nullptr, nullptr, nullptr, 31))
            ->SetXmlNode(general.AddChild(element));
        staticData->addSubSetting(byte->GetEep());
    };
    attempts("RBtnSMSTriesFull", "RBtnSMSTriesNumber", "EditNrAttempts", "SMSSendAttempts");
    attempts("RBtnSMSTriesFullC", "RBtnSMSTriesNumberC", "EditNrAttemptsC", "DTMFCallAttempts");
    UsersNotify = S.Make<VQV6UserList>(UserList, "HintUsersNotify", BuiltInText(U"Zasílat kopie STATUS"));
    // Each user list puts its address pointer in the static data, followed by its body.
    staticData->addSubSetting(UsersNotify->GetEep()->GetAddrPointer());
    staticData->addSubSetting(UsersNotify->GetEep());
    UsersNotify->SetXmlNode(userLists.AddChild("UsersNotify"));
    UsersCanConfig = S.Make<VQV6UserList>(UserList, "HintUsersCanConfigure", BuiltInText(U"Mohou konfigurovat"));
    // Only the configuring users' list requires passwords.
    UsersCanConfig->RequirePasswords = true;
    staticData->addSubSetting(UsersCanConfig->GetEep()->GetAddrPointer());
    staticData->addSubSetting(UsersCanConfig->GetEep());
    UsersCanConfig->SetXmlNode(userLists.AddChild("UsersCanConfig"));
    // Null when the frame is not an IQV6v2Frame. The users page is still made with that null.
    IQV6v2Frame* own = dynamic_cast<IQV6v2Frame*>(Frame());
    MakeQV6UsersPage(*UserList, *UsersNotify, *UsersCanConfig, own);
    // With its own frame, the two subset buttons get only a name binding, because the users page
    // binds them.
    if (own) {
        for (const char* button : {"SBtnUsersNotify", "SBtnUsersCanConfig"}) {
            b.Bindings.Button(button, S.Make<TBoundWithThePage>(), {.Registered = false});
        }
    }
    ReservedByte = S.Make<VSettingByte>();
    const std::vector<std::uint8_t> reserved(kReservedInputValues.begin(), kReservedInputValues.end());
    auto* track = b.Bindings.Slider(
        "VDinTBarReserved", ReservedByte->MakeDependant<VSettingByte2TrackBar>(nullptr, std::uint8_t{0x0F}, 8, reserved));
    track->SetXmlNode(general.AddChild("VDigInCfg"));
    // Each change of the track bar's view updates the enabled inputs and lists at once.
    track->OnViewChange = [this](VSettingByte2TrackBar* sender, std::uint8_t value) {
        ReservedInputsChanged(sender, value);
    };
    b.Bindings.Text("VDinEditReserved", ReservedByte->MakeDependant<VSettingByte2IntervalGap>(
                                            nullptr, std::uint8_t{0}, std::uint8_t{8}, std::uint8_t{1},
                                            std::uint8_t{1}));
    ReservedImage = ReservedByte->MakeDependant<VSettingByte2OrvImageIndex>(own ? own->Image("VDinImage") : nullptr,
                                                                         std::uint8_t{0xFF}, 8, reserved);
    // The byte is written through TReservedInputsEep, which rejects too high a count on reading.
    staticData->addSubSetting(E.Make<TReservedInputsEep>(*ReservedByte));
    Explain = b.Bindings.Text("LabelReservedExplain", S.Make<TExplainLabel>());

    // ---- the fixed middle of wholeEEP
    whole->addSubSetting(E.Make<VESReserved>(16));
    whole->addSubSetting(E.Make<VESFixedByte>(0xFF));
    whole->addSubSetting(E.Make<VESFixedByte>(0xF1));
    VOrvXmlNode& inputs = b.List(config, "DigitalInputs");
    VOrvXmlNode& outputs = b.List(config, "DigitalOutputs");
    AddAnalogueNode(config);
    VOrvXmlNode& events = *config.AddChild("NumberedEvents");
    // Events are keyed by their "id" attribute, which is set 1-based below.
    events.SetKeyAttribute("id");
    VOrvXmlNode& specials = *config.AddChild("SpecialEvents");
    for (VEepSetting* e : std::initializer_list<VEepSetting*>{dinArray, doutArray, ainArray, evtArray, wrap, inits}) {
        whole->addSubSetting(e);
    }
    whole->addSubSetting(E.Make<VESFixedByte>(0xFF));
    whole->addSubSetting(E.Make<VESFixedByte>(0xF2));

    // Entry(id) must give a slot, so every id used here must fall in one of Entry's ranges. The
    // window is filled in later.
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
        // Inputs use three of these names and outputs four. Unused slots of `strings` stay null.
        static constexpr const char* kElements[] = {"Name", "StateL", "StateH", "Impulse"};
        std::array<VSVBA_HaskString*, 4> strings{};
        for (std::size_t t = 0; t < count; ++t) {
            strings[t] = S.Make<VSVBA_HaskString>();
            strings[t]->SetXmlNode(node.AddChild(kElements[t]));
            texts.addSubSetting(strings[t]->GetEep());
        }
        // Each channel's text group is appended to the whole group at once, so the groups follow
        // the fixed part in channel order: inputs first, then outputs.
        whole->addSubSetting(&texts);
        return strings;
    };
    const auto channelFlags = [](VSettingByte& flags, std::uint8_t forced) {
        // Forces the given bits and returns the bit view used for the checks.
        flags.MakeDependant<VSettingByteMask>(forced, std::uint8_t{0});
        return flags.MakeDependant<VSettingBitByte>();
    };

    // ---- inputs, with their transitions' lists
    for (int n = 0; n < static_cast<int>(Inputs.size()); ++n) {
        // Digital inputs come first. The remaining entries are the internal inputs in
        // kInternalInputs order: PWR WATCH, BOX PWR, BATT.
        const bool digital = n < DigInputCount();
        const std::string number = std::to_string(n);
        VOrvXmlNode& node = *inputs.AddChild(digital ? "DigitalInput" : "SpecialInput");
        // XML channel names count from 1; the EEP group names, such as "din-strings0", count from
        // 0.
        node.SetAttributeStr("name", std::to_string(n + 1));
        auto* texts = E.Make<VESGZeltGroup>((digital ? "din-strings" : "spec-strings") + number);
        const auto strings = channelTexts(node, *texts, 3);
        auto* flags = S.Make<VSettingByte>();
        auto* bits = channelFlags(*flags, InputFlagsForced());
        // Extras holds the input's extra check and any bits it adds to KeepFlags.
        const TChannelExtras extras = AddInputSettings(b, n, *bits, node);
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
            // Both transition times start at the 0.1 s code 16.
            times[t]->LoadValue(kDefaultLogTime);
            logTimes[t] = times[t]->MakeDependant<VSettingWord2LogTime>();
            logTimes[t]->SetXmlNode(node.AddChild(timeElements[t]));
        }
        // Only digital inputs get transition lists. PWR WATCH's row uses two special lists
        // instead.
        if (digital) {
            makeList(static_cast<std::uint16_t>(kListInputLH + n), "HintDigInLHactions", n + 1,
                     U"Přechod L->H digitálního vstupu %1", node.AddChild("ActionsLH"));
            makeList(static_cast<std::uint16_t>(kListInputHL + n), "HintDigInHLactions", n + 1,
                     U"Přechod H->L digitálního vstupu %1", node.AddChild("ActionsHL"));
        }
        auto* record = E.Make<VOneDigInput>(
            n, nullptr, texts, nullptr, strings[0], strings[1], strings[2], nullptr, nullptr, nullptr, flags,
            std::array<VSettingBit2Check*, 8>{mention, negate, extras.Check},
            std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(1u << kMentionBit), 0, 0},
            std::array<VSettingBit2TComboIndex*, 8>{}, "din" + number, nullptr, nullptr, logTimes[0], logTimes[1],
            times[0], times[1]);
        // A negated input keeps its record, or a write would lose the bit;
        // an absent one holds the device's defaults.
        record->KeepFlags = static_cast<std::uint8_t>(1u << kNegateBit | extras.Keep);
        record->AbsentTime = kDefaultLogTime;
        if (internal) record->SetRowCaption(internal->Caption);
        dinArray->addSubSetting(record);
        // Record layout: the channel index byte, the pointer to its texts, the flags, then the
        // L->H and H->L time words.
        record->addSubSetting(E.Make<VESFixedByte>(static_cast<std::uint8_t>(n)));
        record->addSubSetting(texts->GetAddrPointer());
        record->addSubSetting(flags->GetEep());
        record->addSubSetting(times[0]->GetEep());
        record->addSubSetting(times[1]->GetEep());
        Inputs[static_cast<size_t>(n)] = record;
        // Keeps the input's values for use outside the bindings.
        InputValues_[static_cast<size_t>(n)] = {{strings[0], strings[1], strings[2], nullptr}, flags, times};
    }

    // ---- numbered events
    for (int i = 0; i < NumberedEventCount(); ++i) {
        VOrvXmlNode* node = events.AddChild("Event");
        // The XML id counts from 1, while the list's number passed to makeList counts from 0.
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
        // Outputs add the pulse command as their fourth text.
        const auto strings = channelTexts(node, *texts, 4);
        auto* flags = S.Make<VSettingByte>();
        auto* bits = channelFlags(*flags, OutputFlagsForced());
        // Gets the flags byte itself rather than the bit view. Extras.Combo is the startup combo
        // handed to the record.
        const TChannelExtras extras = AddOutputSettings(b, n, *flags, node);
        auto* mention = bits->GetBit(kMentionBit)->MakeDependant<VSettingBit2Check>(
            nullptr, "HintDigOutMentS", "Uv\xE1" "d\xECt dig. v\xFDstup %1 ve zpr\xE1v\xEC o stavu", n + 1);
        mention->SetXmlNode(node.AddChild("InStateMessage"));
        auto* negate = bits->GetBit(kNegateBit)->MakeDependant<VSettingBit2Check>(
            nullptr, "HintDigOutCpl", "Negovat dig. v\xFDstup %1", n + 1);
        negate->SetXmlNode(node.AddChild("Negate"));
        auto* pulse = S.Make<VSettingWord>();
        // The pulse length also starts at code 16, and an absent record reads as this code.
        pulse->LoadValue(kDefaultLogTime);
        auto* pulseTime = pulse->MakeDependant<VSettingWord2LogTime>();
        pulseTime->SetXmlNode(node.AddChild("ImpulseDuration"));
        auto* record = E.Make<VOneDigOutput>(n, nullptr, texts, strings[0], strings[1], strings[2], strings[3], flags,
                                             std::array<VSettingBit2Check*, 8>{mention, negate},
                                             std::array<VSettingByte2TrackBar*, 4>{}, "dout" + number, pulseTime,
                                             extras.Combo);
        record->KeepFlags = static_cast<std::uint8_t>(1u << kNegateBit | extras.Keep);
        record->AbsentPulse = pulse;
        record->AbsentPulseCode = kDefaultLogTime;
        doutArray->addSubSetting(record);
        // Record layout: the channel index byte, the pointer to its texts, the flags, then the
        // pulse word.
        record->addSubSetting(E.Make<VESFixedByte>(static_cast<std::uint8_t>(n)));
        record->addSubSetting(texts->GetAddrPointer());
        record->addSubSetting(flags->GetEep());
        record->addSubSetting(pulse->GetEep());
        Outputs[static_cast<size_t>(n)] = record;
        OutputValues_[static_cast<size_t>(n)] = {{strings[0], strings[1], strings[2], strings[3]}, flags, {pulse, nullptr}};
        names.push_back(strings[0]);
    }
    // Made after the loop so that the constraint covers every output's name.
    S.Make<VSVBA_ConstraintDifPrefAll>(names, false);
    // Analogue inputs add their records to ainArray and their parts to the whole group, after the
    // outputs.
    AddAnalogueInputs({b, *whole, *ainArray, config});

    // ---- eeInits: station name, service centre, clock
    Station = S.Make<VSVBA_HaskString>();
    b.Edit("EditStationName", Station, general, "StationName");
    // Uses the one-byte zero string built at the start.
    Station->MakeDependant<VSVBA_ConstraintSubChars>("", nul, true);
    inits->addSubSetting(Station->GetEep());
    auto* sca = Sca = S.Make<VSVBA_HaskString>();
    b.Bindings.Combo("ComboSCA", sca->MakeDependant<TScaComboBinding>())->SetXmlNode(general.AddChild("SCA"));
    inits->addSubSetting(sca->GetEep());
    inits->addSubSetting(S.Make<VSVBA_TimeATCCLK>(false, false)->GetEep());

    // ---- special events, some with a button of their own
    for (int s = 0; s < kSpecialLists; ++s) {
        const TSpecialList& l = kSpecialListTable[s];
        // Special lists carry number 0. Each gets a TListButton as its window straight away, so
        // the later loop keeps it.
        VActionList* list = makeList(static_cast<std::uint16_t>(kListSpecial + s), l.TitleKey, 0, l.Title,
                                     specials.AddChild(l.Element));
        auto* window = list->MakeDependant<TListButton>();
        Entry(list->GetId())->Window = window;
        // The button is bound only where the table names one. Other special lists are opened from
        // their row, as the PWR WATCH lists are.
        if (l.Button) b.Bindings.Button(l.Button, window, {.Registered = false});
    }

    // ---- every list's reference, then its body after the user block
    for (std::size_t id = 0; id < Lists.size(); ++id) {
        TListEntry& e = Lists[id];
        if (!e.List) continue;
        // Digital and numbered lists get their forms only here, so ListWindow finds their windows
        // only after this loop. The row records below rely on that.
        e.Window = e.List->MakeDependant<VActionList2Form>(nullptr);
        // References go into the event array, while the bodies are appended to the whole group
        // after everything added so far.
        evtArray->addSubSetting(e.List->GetEepRef());
        whole->addSubSetting(e.List->GetEepBody());
    }
    for (TListEntry& e : AnalogueLists) {
        if (!e.List) continue;
        // An analogue list keeps a window it already has and gets a new form only when it has
        // none.
        if (!e.Window) e.Window = e.List->MakeDependant<VActionList2Form>(nullptr);
        evtArray->addSubSetting(e.List->GetEepRef());
        whole->addSubSetting(e.List->GetEepBody());
    }
    for (TListEntry& e : Specials) {
        if (!e.List) continue;
        evtArray->addSubSetting(e.List->GetEepRef());
        whole->addSubSetting(e.List->GetEepBody());
    }
    // ---- the frame's rows: inputs 0..8 scroll (PWR WATCH opens the power
    // lists), BOX PWR and BATT have their fixed rows
    for (int n = 0; n < static_cast<int>(Inputs.size()); ++n) {
        // PWR WATCH is the first entry after the digital inputs. It still uses the ordinary input
        // rows, but opens special lists 0 and 1 as second buttons.
        const bool pwrWatch = n == DigInputCount();
        const std::uint16_t lh = pwrWatch ? kListSpecial : static_cast<std::uint16_t>(kListInputLH + n);
        const std::uint16_t hl = pwrWatch ? kListSpecial + 1 : static_cast<std::uint16_t>(kListInputHL + n);
        // Only BOX PWR (DigInputCount() + 1) and BATT (DigInputCount() + 2) count as internal
        // here. They get their fixed one-channel rows and no lists.
        const bool internal = n > DigInputCount();
        const TRowSpec& rows = !internal ? InputRows() : n == DigInputCount() + 1 ? kQv6v2BoxPwrRow : kQv6v2BattRow;
        const std::span<const TRowRole> roles = !internal ? RolesOfInputs(rows)
                                                : n == DigInputCount() + 1 ? std::span<const TRowRole>(kBoxPwrRoles)
                                                                           : std::span<const TRowRole>(kBattRoles);
        RowRecords.push_back(std::make_unique<TInputRowRecord>(rows, roles, *Inputs[static_cast<size_t>(n)],
                                                               internal ? nullptr : ListWindow(lh),
                                                               internal ? nullptr : ListWindow(hl), pwrWatch));
        // Internal inputs sit at index 0 of their own specs, and the others at their channel
        // number.
        b.Bindings.RowRecord(rows, internal ? 0 : n, RowRecords.back().get());
    }
    for (int i = 0; i < NumberedEventCount(); ++i) {
        RowRecords.push_back(
            std::make_unique<TEventColumnRecord>(i, *ListWindow(static_cast<std::uint16_t>(kListNumbered + i))));
        b.Bindings.RowRecord(kQv6v2EventColumns, i, RowRecords.back().get());
    }
    for (int n = 0; n < DigOutputCount(); ++n) {
        // The output roles are chosen by the spec's address, as RolesOfInputs does for inputs.
        const TRowSpec& rows = OutputRows();
        RowRecords.push_back(std::make_unique<TOutputRowRecord>(
            rows, &rows == &kQv6v2OutputRowsStartup ? std::span<const TRowRole>(kOutputRolesStartup)
                                                     : std::span<const TRowRole>(kOutputRoles),
            *Outputs[static_cast<size_t>(n)]));
        b.Bindings.RowRecord(rows, n, RowRecords.back().get());
    }
    // Sets the initial state once the windows and rows exist. All inputs and transition lists are
    // enabled, the explanation is hidden and no numbered list is enabled.
    ReservedInputsChanged(nullptr, 0);
    root->MarkChanged();
}

void RegisterQv6Devices(TModuleFactories& factories, TQV6Windows* windows) {
    // Registers with an empty frame maker.
    RegisterQv6Devices(factories, windows, {});
}

void RegisterQv6Devices(TModuleFactories& factories, TQV6Windows* windows, VDeviceModule::TFrameMaker frameMaker) {
    // The texts are added before the module is registered.
    factories.AddTexts(Qv6v2Texts());
    RegisterDeviceModule(factories, kModuleA0D302v2, std::move(frameMaker),
                         Qv6ModuleMaker<VPluggedMemoryMapA0__D3__02_v2>(windows));
}

}  // namespace qv
