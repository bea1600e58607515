/*
 * Binds the 07/08-D3-02 layout to controls and file elements for two modules that differ only in
 * how many inputs they bind, 24 or 8. BindQV4X builds General with its temperature, credit and
 * init settings, then the input, output and bypass lists. Each input and output becomes a record
 * registered with a row spec, and the record connects its settings to whichever visible row
 * controls the frame hands it. kModule08D302 carries the ForVersion hook, which sends ids whose
 * variant byte is 1 to kModule08D302Variant.
 */
#include "devices/basic/qv4x_module.h"

#include <array>
#include <string>
#include <vector>

#include "core/xml_tree.h"
#include "devices/basic/communicator.h"
#include "devices/basic/qv4x_layout.h"
#include "devices/basic/report_07d302.h"
#include "settings/channel_groups.h"
#include "settings/choice_bindings.h"
#include "settings/constraints.h"
#include "settings/edit_bindings.h"
#include "settings/phone_lists.h"
#include "settings/string_bindings.h"
#include "settings/time_values.h"
#include "settings/validators.h"

namespace qv {
namespace {

using V = TRowValue;

// The fields of an input row, in the order of the row's controls.
enum TQV4XInputField : int { qv4xFieldMessage, qv4xFieldSms, qv4xFieldFax, qv4xFieldPhones, qv4xFieldDisplay };
// Both enums index their field arrays by position, so each enum must list the same fields in the
// same order as its array.
enum TQV4XOutputField : int { qv4xFieldImpulse, qv4xFieldNegate };

// The flags of an input sit in runs of three option bytes, one bit per input, and Source is the
// first byte of each run.
constexpr TRowField kQV4XInputFields[] = {
    {.Control = "EditDinMessLH%1", .Template = "DInTemplMsgLH", .Element = "MessageLH", .Value = V::Text,
     .Source = qv4xMessInLH, .Rules = rrNoNul},
    {.Control = "CheckDinMessLH%1", .Template = "DInTemplCheckLH", .Element = "SendOnTransitionLH", .Value = V::Bit,
     .Source = qv4xSmsLH, .HintKey = "HintDigInLH", .HintDefault = "Dig. vstup %1 L->H"},
    {.Control = "CheckDinFaxLH%1", .Template = "DInTemplCheckFaxLH", .Element = "SendFaxOnTransitionLH",
     .Value = V::Bit, .Source = qv4xFaxLH, .HintKey = "HintDigInFaxLH", .HintDefault = "Dig. vstup %1 L->H (Fax)"},
    {.Control = "ButtonDinPhones%1", .Template = "DInTemplTels", .Element = "Phones", .Value = V::List,
     .Source = qv4xPhoneLists},
    {.Control = "CheckDinNadisp%1", .Template = "DInTemplNadisp", .Element = "SendToDisplay", .Value = V::Bit,
     .Source = qv4xDisplay, .HintKey = "DInXTemplComboNaDisp", .HintDefault = "Zaslat na displej"},
};

constexpr TRowField kQV4XOutputFields[] = {
    {.Control = "EditDoutPulse%1", .Template = "DOutTemplImp", .Element = "ImpulseCommand", .Value = V::Text,
     .Source = qv4xOutImp, .Rules = rrNoNul, .ReportKey = "DOUT_IMPULSE", .Report = TReportValue::Text},
    {.Control = "CheckDigOutCpl%1", .Template = "DOutTemplCpl", .Element = "Negate", .Value = V::Bit,
     .Source = qv4xNegateOut, .HintKey = "HintDigOutCpl", .HintDefault = "Negovat dig. v\xFDstup %1",
     .ReportKey = "DOUT_NEGATE", .Report = TReportValue::YesNo},
};

// The control of field `field` in visible row `row`.
std::string QV4XRowControl(const TRowSpec& rows, int field, int row) { return RowText(rows.Field(field).Control, row); }

// An input as a whole row of the frame: its message, its SMS and fax
// flags, its phone-list button and its display flag. Made with the layout
// elements, so it lives until the module is unplugged.
class TQV4XInputRecord final : public VOneDigInput, public IRowRecord {
public:
    // Passes only the phone list, the message, the check pointers and the name on to VOneDigInput.
    // The name is "din" plus the zero-based index, so input 1 is "din0".
    TQV4XInputRecord(IMessageSink& messages, int index, const std::vector<std::string>* words, VPhoneList* phones,
                     VSettingVarByteArray* message, std::array<VSettingBit2Check*, 8> checks)
        : VOneDigInput(messages, index, words, nullptr, phones, nullptr, nullptr, nullptr, nullptr, message, nullptr,
                       nullptr, checks, {0, 0, 0}, {}, "din" + std::to_string(index), nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr) {}

    // Looks up the five controls of visible row row, not of the input's own index. Checks[0..2]
    // must follow the order of the checks array built in BindQV4XInputs: SMS, fax, display. A null
    // source binds an empty row and returns true. Otherwise the row is bound even when controls
    // are missing, but then false is returned.
    bool BindRow(IControlSource* controls, int row) override {
        TRow r;
        if (controls) {
            const TRowSpec& rows = kQV4XInputRows;
            r.TextLH = controls->Text(QV4XRowControl(rows, qv4xFieldMessage, row));
            r.Checks[0] = controls->Check(QV4XRowControl(rows, qv4xFieldSms, row));
            r.Checks[1] = controls->Check(QV4XRowControl(rows, qv4xFieldFax, row));
            r.Phones = controls->Button(QV4XRowControl(rows, qv4xFieldPhones, row));
            r.Checks[2] = controls->Check(QV4XRowControl(rows, qv4xFieldDisplay, row));
        }
        const bool found = !controls || (r.TextLH && r.Checks[0] && r.Checks[1] && r.Phones && r.Checks[2]);
        BindControls(std::move(r));
        return found;
    }
};

// An output as a row: its impulse command and its negate flag.
class TQV4XOutputRecord final : public VOneDigOutput, public IRowRecord {
public:
    TQV4XOutputRecord(IMessageSink& messages, int index, const std::vector<std::string>* words,
                      VSettingVarByteArray* impulse, VSettingBit2Check* negate)
        : VOneDigOutput(messages, index, words, nullptr, nullptr, nullptr, nullptr, impulse, nullptr, {negate}, {},
                        "dout" + std::to_string(index), nullptr, nullptr) {}

    // Same scheme for an output: null controls give an empty row and true, and a missing impulse
    // edit or negate check gives false.
    bool BindRow(IControlSource* controls, int row) override {
        TRow r;
        if (controls) {
            r.Impulse = controls->Text(QV4XRowControl(kQV4XOutputRows, qv4xFieldImpulse, row));
            r.Checks[0] = controls->Check(QV4XRowControl(kQV4XOutputRows, qv4xFieldNegate, row));
        }
        const bool found = !controls || (r.Impulse && r.Checks[0]);
        BindControls(std::move(r));
        return found;
    }
};

// The temperature scale over both bounds, bound to its paint box after it
// was made.
class TQV4XTempScale final : public VSB22PaintBox {
public:
    // Spans the low and high bounds over -55 to 125 with no middle value, drawn in PaintBoxTemps.
    TQV4XTempScale(VSettingByte* low, VSettingByte* high)
        : VSB22PaintBox(low, nullptr, high, kQV4XTempMin, kQV4XTempMax, "PaintBoxTemps") {}

    // Releases any earlier control before taking the new one. A null box leaves the scale unbound
    // and nothing is shown.
    void BindControl(TControlPtr<IPaintControl> box) {
        LetGo();
        TakeOver(std::move(box));
        if (!Control) return;
        Control->SetVisible(true);
        Control->Invalidate();
    }
};

// The device code's edit is enabled while the code is used.
class TQV4XCodeEnable final : public VSettingBitDependant {
public:
    TQV4XCodeEnable(VSettingBit* bit, VSVBA2TEdit* edit) : VSettingBitDependant(bit), Edit(edit) {}
    // The view value is the switch bit itself.
    std::uint8_t GetViewValue() const override { return static_cast<const VSettingBit*>(GetOwner())->GetValue(); }
    // Refuses every write, so this dependant never changes the bit.
    bool SetViewValue(std::uint8_t) override { return false; }
    // Only refreshes the edit's enabled state, and reports that nothing changed.
    bool ApplyConstraint() override {
        CommitAndShow();
        return false;
    }
    // Runs the base step first, then enables the code edit exactly when the bit is nonzero.
    bool CommitAndShow() override {
        const bool changed = VSettingBitDependant::CommitAndShow();
        Edit->SetEnabled(GetViewValue() != 0);
        return changed;
    }

private:
    VSVBA2TEdit* Edit;
};

// The temperature transitions as the controls and the file name them.
constexpr const char* kQV4XTransitions[qv4xTransitionCount] = {"LM", "MH", "HM", "ML"};

// A week window: its start and stop times (each a day combo and hour and
// minute edits), its enable bit, the bit that says it crosses the week end
// and, for a bypass, its source and destination inputs.
struct TQV4XWindow {
    const char* Name;  // the "name" of its "Bypass" element
    int Number;        // of its controls
    // Option addresses of the four-byte start and stop week times.
    int Start, Stop;
    // The bit in qv4xWindows that enables the window; the bit above it marks a run over the week
    // end.
    int EnableBit;
    // Option addresses of the bypass inputs. The value -1 marks a window without them, and its
    // binding ends early.
    int Source = -1, Dest = -1;
};

// Control numbers 1 to 3 and enable bits 0, 2 and 4; the quiet window keeps Source and Dest at -1.
constexpr TQV4XWindow kQV4XWindows[] = {
    {"1", 1, qv4xBypass1Start, qv4xBypass1Stop, 0, qv4xBypass1Source, qv4xBypass1Dest},
    {"2", 2, qv4xBypass2Start, qv4xBypass2Stop, 2, qv4xBypass2Source, qv4xBypass2Dest},
    {"quiet1", 3, qv4xQuietStart, qv4xQuietStop, 4},
};

// Appends n in decimal, so ("CheckBypassMaster", 3) gives "CheckBypassMaster3".
std::string QV4XNumbered(const char* name, int n) { return name + std::to_string(n); }

// One time of a window, edited in its day, hour and minute parts; the
// seconds keep what was read or loaded.
VSVBA_42BypassTime* BindQV4XWeekTime(const TModuleBuild& b, VSVBA_4* time, const char* which, int n,
                                 VOrvXmlNode& node) {
    // Part 3 is the day, part 2 the hour and part 1 the minute of the four bytes; part 0, the
    // second, gets no control. For the start of window 1 the controls are ComboBypassStartDow1,
    // BypassStartHours1 and BypassStartMins1, with hours limited to 0-23 and minutes to 0-59.
    auto* view = time->MakeDependant<VSVBA_42BypassTime>();
    view->SetXmlNode(node.AddChild(which));
    const std::string part = std::string("Bypass") + which;
    b.Bindings.Combo(QV4XNumbered(("Combo" + part + "Dow").c_str(), n),
                     view->GetPart(3)->MakeDependant<VSettingByte2TComboIndex>(false, nullptr, 1, "",
                                                                               std::uint8_t{0xFF}));
    b.Bindings.Text(QV4XNumbered((part + "Hours").c_str(), n),
                    view->GetPart(2)->MakeDependant<VSettingByte2IntervalBCD>(nullptr, 0, 23));
    b.Bindings.Text(QV4XNumbered((part + "Mins").c_str(), n),
                    view->GetPart(1)->MakeDependant<VSettingByte2IntervalBCD>(nullptr, 0, 59));
    return view;
}

// For each window, adds a named Bypass element with its enable check, both week times, the
// week-end validator and the warnings on equal times. The two bypasses also get source and
// destination combos.
void BindQV4XWindows(const TModuleBuild& b, VOrvXmlNode& bypasses) {
    const TPointerTableLayout& l = b.Layout;
    // All three windows share this byte. The week-end mask is 2u << EnableBit, for example 0x08
    // for window 2 with enable bit 2.
    VSettingByte* flags = l.Option(qv4xWindows);
    for (const TQV4XWindow& w : kQV4XWindows) {
        VOrvXmlNode& node = *bypasses.AddChild("Bypass");
        node.SetAttributeStr("name", w.Name);
        b.Check(QV4XNumbered("CheckBypassMaster", w.Number).c_str(), l.Bit(qv4xWindows, w.EnableBit), node, "master");
        // The week times are reached as four-byte arrays at their option addresses.
        auto* start = static_cast<VSVBA_4*>(l.Bytes(w.Start));
        auto* stop = static_cast<VSVBA_4*>(l.Bytes(w.Stop));
        BindQV4XWeekTime(b, start, "Start", w.Number, node);
        BindQV4XWeekTime(b, stop, "Stop", w.Number, node);
        // The bit after the enable bit: the window runs over the week end.
        flags->MakeDependant<VSettingBitValidatorBypassOverSunday>(static_cast<std::uint8_t>(2u << w.EnableBit),
                                                                   start, stop);
        // Each time warns when the user makes it equal to the other.
        start->MakeDependant<VSVBA_ConstraintDifValsWarn>(std::vector<VSettingVarByteArray*>{stop}, "Texts",
                                                          "BypassTimesShouldDiffer");
        stop->MakeDependant<VSVBA_ConstraintDifValsWarn>(std::vector<VSettingVarByteArray*>{start}, "Texts",
                                                         "BypassTimesShouldDiffer");
        // The quiet window has Source -1 and stops here.
        if (w.Source < 0) continue;
        VSettingByte* source = l.Option(w.Source);
        VSettingByte* dest = l.Option(w.Dest);
        // Each end is paired with the other, so the constraint on either byte can see its partner.
        const struct {
            const char* control;
            const char* element;
            VSettingByte* byte;
            VSettingByte* other;
        } ends[] = {{"ComboBypassInputFrom", "Source", source, dest},
                    {"ComboBypassInputTo", "Destination", dest, source}};
        // Combos are named per window, for example ComboBypassInputFrom2 and ComboBypassInputTo2.
        // The constraint range runs from 0 to kQV4XInputs - 1, which is 23.
        for (const auto& e : ends) {
            b.Bindings
                .Combo(QV4XNumbered(e.control, w.Number),
                       e.byte->MakeDependant<VSettingByte2TComboIndex>(false, nullptr, 0, "", std::uint8_t{0xFF}))
                ->SetXmlNode(node.AddChild(e.element));
            // The other one moves on to the next input, wrapping within the
            // inputs the device has.
            e.byte->MakeDependant<VSB_ConstraintDifVals>(std::vector<VSettingByte*>{e.other}, 0, kQV4XInputs - 1);
        }
    }
}

// Binds the signed bounds to edits limited to -55..125 and hangs the scale and the pulling
// constraints on them. Then come the SMS and fax checks and the four messages, each named by its
// transition's two letters.
void BindQV4XTemperature(const TModuleBuild& b, VOrvXmlNode& temperature) {
    const TPointerTableLayout& l = b.Layout;
    VSettingByte* low = l.Option(qv4xTempLow);
    VSettingByte* high = l.Option(qv4xTempHigh);
    b.Bindings.Text("EditTempBoundLo", low->MakeDependant<VSettingByte2Interval2>(nullptr, kQV4XTempMin, kQV4XTempMax))
        ->SetXmlNode(temperature.AddChild("BoundLow"));
    b.Bindings.Text("EditTempBoundHi", high->MakeDependant<VSettingByte2Interval2>(nullptr, kQV4XTempMin, kQV4XTempMax))
        ->SetXmlNode(temperature.AddChild("BoundHigh"));
    // The scale is a dependant of the low bound that also holds the high one.
    b.Bindings.Paint("PaintBoxTemps", low->MakeDependant<TQV4XTempScale>(high));
    // A bound moved past the other pulls the other one along.
    low->MakeDependant<VSB_ConstraintLEGE>(high, true, true);
    high->MakeDependant<VSB_ConstraintLEGE>(low, false, true);

    VOrvXmlNode& options = *temperature.AddChild("Options");
    // The SMS checks take bits 0-3 of qv4xTempSms in transition order, so CheckSendTempHM is bit
    // 2. Bit 7 is the separate send-on-event check.
    for (int t = 0; t < qv4xTransitionCount; ++t) {
        b.Check(("CheckSendTemp" + std::string(kQV4XTransitions[t])).c_str(), l.Bit(qv4xTempSms, t), options,
                ("SendOnTransition" + std::string(kQV4XTransitions[t])).c_str());
    }
    b.Check("CheckSendTemp", l.Bit(qv4xTempSms, 7), options, "SendOnEvent");
    for (int t = 0; t < qv4xTransitionCount; ++t) {
        b.Check(("CheckSendTempFax" + std::string(kQV4XTransitions[t])).c_str(), l.Bit(qv4xTempFax, t),
                options, ("SendFaxOnTransition" + std::string(kQV4XTransitions[t])).c_str());
    }
    // The temperature messages keep their letters.
    for (int t = 0; t < qv4xTransitionCount; ++t) {
        b.Edit(("EditTempMess" + std::string(kQV4XTransitions[t])).c_str(), l.Text(qv4xTemperTexts, t),
               temperature, ("MessageText" + std::string(kQV4XTransitions[t])).c_str());
    }
}

// Binds the credit test, question and destination under Credit, and the PIN, SCA, fax prefix, fax
// gateway and device code under InitStrings.
void BindQV4XInits(const TModuleBuild& b, VOrvXmlNode& credit, VOrvXmlNode& inits) {
    const TPointerTableLayout& l = b.Layout;
    b.Bindings.RadioEdit("RBtnCreditTestDisable", "RBtnCreditTestEnable", "EditCreditTestAfter",
                         l.Option(qv4xCreditTest)->MakeDependant<VSettingByte2ButButEdit>(nullptr, nullptr, nullptr,
                                                                                          std::uint8_t{255}))
        ->SetXmlNode(credit.AddChild("TestAfter"));
    VSettingVarByteArray* question = l.Text(qv4xInits, qv4xCreditQuestion);
    b.Edit("EditCreditQuestion", question, credit, "Question");
    question->MakeDependant<VSVBA_ConstraintSubChar>('\0');
    // Numbers are stored as semi-octets: they are not folded.
    b.Bindings.Text("EditCreditDestination",
                    l.Text(qv4xInits, qv4xCreditDestination)->MakeDependant<VSVBA_TelNumPDU2TEdit>(nullptr))
        ->SetXmlNode(credit.AddChild("Destination"));

    VSettingVarByteArray* pin = l.Text(qv4xInits, qv4xPin);
    b.Edit("EditPIN", pin, inits, "PIN", 8);
    pin->MakeDependant<VSVBA_ConstraintSubChars>("0123456789", "", false);
    VSettingVarByteArray* sca = l.Text(qv4xInits, qv4xSca);
    b.Bindings.Combo("ComboSCA", sca->MakeDependant<TScaComboBinding>())->SetXmlNode(inits.AddChild("SCA"));
    sca->MakeDependant<VSVBA_ConstraintSubChar>('\0');
    VSettingVarByteArray* prefix = l.Text(qv4xInits, qv4xFaxPrefix);
    b.Edit("EditFaxPrefix", prefix, inits, "FaxPrefix");
    prefix->MakeDependant<VSVBA_ConstraintSubChar>('\0');
    // The fax gateway is a PDU phone number bound as text, even though its control is named as a
    // combo.
    b.Bindings.Text("ComboFaxGateway", l.Text(qv4xInits, qv4xFaxGateway)->MakeDependant<VSVBA_TelNumPDU2TEdit>(nullptr))
        ->SetXmlNode(inits.AddChild("FaxGateway"));

    // The device code is laid out only while it is used, and it is used
    // whenever it is empty.
    VSettingBit* use = l.SwitchBit(qv4xInits, qv4xDeviceCode);
    // The device code's switch bit is both a check in the file and the source that enables the
    // code's edit.
    b.Check("CheckDeviceCode", use, inits, "DeviceCodeEnable");
    VSettingVarByteArray* code = l.Text(qv4xInits, qv4xDeviceCode);
    VSVBA2TEdit* codeEdit = b.Edit("EditDeviceCode", code, inits, "DeviceCode");
    code->MakeDependant<VSVBA_ConstraintSubChar>('\0');
    use->MakeDependant<TQV4XCodeEnable>(codeEdit);
    l.Switch(qv4xInits, qv4xDeviceCode)
        ->MakeDependant<VSB_ConstraintNStr2Bit>(std::uint8_t{0x01}, std::uint8_t{0x01},
                                                std::vector<VSettingVarByteArray*>{code}, false);
}

// The inputs with records and file elements: all 24, or the variant's 8.
void BindQV4XInputs(const TModuleBuild& b, VOrvXmlNode& list, int inputs) {
    const TPointerTableLayout& l = b.Layout;
    const TRowSpec& rows = kQV4XInputRows;
    // i runs up to inputs, which is 8 for the variant and 24 otherwise.
    for (int i = 0; i < inputs; ++i) {
        VOrvXmlNode& node = *list.AddChild(rows.Row);
        node.SetAttributeStr("name", RowText(rows.KeyPattern, i + rows.KeyBase));
        VSettingVarByteArray* message = l.Text(qv4xMessInLH, i);
        message->SetXmlNode(node.AddChild(rows.Field(qv4xFieldMessage).Element));
        // Only checks[0..2] are filled; the other five stay null.
        std::array<VSettingBit2Check*, 8> checks{};
        // The flags in the order of the row's check boxes, their elements
        // in the order of the file.
        const int flagFields[] = {qv4xFieldSms, qv4xFieldFax, qv4xFieldDisplay};
        for (std::size_t k = 0; k < std::size(flagFields); ++k) {
            const TRowField& f = rows.Field(flagFields[k]);
            // A flag's byte is Source + i / 8 and its bit is i % 8. Input 19 (i = 18) lands in
            // 0x42 + 2 = 0x44, bit 2, for SMS, and in 0x5A, bit 2, for the display.
            checks[k] = l.Bit(f.Source + i / 8, i % 8)
                            ->MakeDependant<VSettingBit2Check>(nullptr, f.HintKey, f.HintDefault, i + rows.HintBase);
            checks[k]->SetXmlNode(node.AddChild(f.Element));
        }
        VPhoneList* phones = l.PhoneList(qv4xPhoneLists, i);
        phones->SetXmlNode(node.AddChild(rows.Field(qv4xFieldPhones).Element));
        // The record is made by the host's EepSettings and gets the module's keywords by pointer.
        auto* record = b.Host.EepSettings().Make<TQV4XInputRecord>(i, &b.Keywords, phones, message, checks);
        b.Bindings.RowRecord(rows, i, record);
    }
}

// Binds the pulse length, then for each of the 8 outputs its impulse text and bit j of
// qv4xNegateOut.
void BindQV4XOutputs(const TModuleBuild& b, VOrvXmlNode& list) {
    const TPointerTableLayout& l = b.Layout;
    const TRowSpec& rows = kQV4XOutputRows;
    b.Bindings
        .Text("EditPulseTime",
              l.Option(qv4xPulseLength)->MakeDependant<VSettingByte2Interval>(nullptr, "", 0, std::uint8_t{1},
                                                                              std::uint8_t{255}))
        ->SetXmlNode(list.AddChild("PulseLength"));
    for (int j = 0; j < kQV4XOutputs; ++j) {
        VOrvXmlNode& node = *list.AddChild(rows.Row);
        node.SetAttributeStr("name", RowText(rows.KeyPattern, j + rows.KeyBase));
        VSettingVarByteArray* impulse = l.Text(qv4xOutImp, j);
        impulse->SetXmlNode(node.AddChild(rows.Field(qv4xFieldImpulse).Element));
        const TRowField& f = rows.Field(qv4xFieldNegate);
        auto* negate = l.Bit(f.Source, j)->MakeDependant<VSettingBit2Check>(nullptr, f.HintKey, f.HintDefault,
                                                                            j + rows.HintBase);
        negate->SetXmlNode(node.AddChild(f.Element));
        auto* record = b.Host.EepSettings().Make<TQV4XOutputRecord>(j, &b.Keywords, impulse, negate);
        b.Bindings.RowRecord(rows, j, record);
    }
}

// General gets the show-time check, the validity period and the send attempts, then Temperature,
// Credit and InitStrings in that order. The three lists follow.
void BindQV4X(const TModuleBuild& b, int inputs) {
    const TPointerTableLayout& l = b.Layout;
    VOrvXmlNode& general = *b.Configuration.AddChild("General");
    b.Check("CheckShowTime", l.Bit(qv4xGeneral, 2), general, "InMessageSendTime");
    // Bit 1 is always set, the bits the firmware does not know are clear.
    l.Option(qv4xGeneral)->MakeDependant<VSettingByteMask>(std::uint8_t{0xFB}, std::uint8_t{0x02});
    b.Bindings.Text("EditVP", l.Option(qv4xValidityPeriod)->MakeDependant<VSettingByte2ValidityPeriod>(nullptr))
        ->SetXmlNode(general.AddChild("ValidityPeriod"));
    b.Bindings.RadioEdit("RBtnSMSTriesFull", "RBtnSMSTriesNumber", "EditNrAttempts",
                         l.Option(qv4xSendAttempts)
                             ->MakeDependant<VSettingByte2ButButEdit>(nullptr, nullptr, nullptr, std::uint8_t{31}))
        ->SetXmlNode(general.AddChild("SmsSendAttempts"));
    BindQV4XTemperature(b, *general.AddChild("Temperature"));
    // Credit is created on its own line, so it is added to General before InitStrings, whose
    // AddChild happens inside the next call.
    VOrvXmlNode& credit = *general.AddChild("Credit");
    BindQV4XInits(b, credit, *general.AddChild("InitStrings"));

    BindQV4XInputs(b, b.List(b.Configuration, "DigitalInputs"), inputs);
    BindQV4XOutputs(b, b.List(b.Configuration, "DigitalOutputs"));
    BindQV4XWindows(b, b.List(b.Configuration, "Bypasses"));
}

void BindQV4X24(const TModuleBuild& b) { BindQV4X(b, kQV4XInputs); }
void BindQV4X8(const TModuleBuild& b) { BindQV4X(b, kQV4XVariantInputs); }

// The two old ids carry a trailing false. New and old entries share names and the version pair {7,
// 0}.
constexpr TDeviceEntry kQV4XDevices[] = {
    {kQV4XId, "BX4607/4616 (24)", {{7, 0}}},
    {kQV4XVariantId, "BX4607/4616 (8)", {{7, 0}}},
    {kQV4XOldId, "BX4607/4616 (24)", {{7, 0}}, false},
    {kQV4XOldVariantId, "BX4607/4616 (8)", {{7, 0}}, false},
};

// Declared ahead so that QV4XForVersion can point to it before its definition below.
extern const TModuleSpec kModule08D302Variant;

// The variant byte 01 marks the 8-input devices.
const TModuleSpec* QV4XForVersion(std::uint32_t id, int, int) {
    // Any other variant byte, 0 included, gives the 24-input spec.
    return IdVariant(id) == 1 ? &kModule08D302Variant : &kModule08D302;
}

// Same table, layout and report as kModule08D302. It differs only in binding 8 inputs and in
// having no ForVersion hook.
const TModuleSpec kModule08D302Variant = {.Table = {"08__D3__02", kQV4XDevices, ListedVersionsScore, false},
                                          .Layout = &kQV4XLayout,
                                          .ReservedWords = kCommunicatorReservedWords,
                                          .Bind = BindQV4X8,
                                          .Report = &kReport07D302,
                                          .MakeReport = MakeReport07D302,
                                          .ConfigName = "QV4X"};

}  // namespace

// Inputs 1 to 24 in rows of eight moved by "SBarDigIn"; outputs 1 to 8.
constexpr TRowSpec kQV4XInputRows = DigitalInputRows(kQV4XInputs, 8, kQV4XInputFields, "SBarDigIn");
constexpr TRowSpec kQV4XOutputRows = DigitalOutputRows(kQV4XOutputs, kQV4XOutputFields);

// The only spec carrying ForVersion, so lookups through it can hand over to the variant.
const TModuleSpec kModule08D302 = {.Table = {"08__D3__02", kQV4XDevices, ListedVersionsScore, false},
                                   .Layout = &kQV4XLayout,
                                   .ReservedWords = kCommunicatorReservedWords,
                                   .Bind = BindQV4X24,
                                   .Report = &kReport07D302,
                                   .ForVersion = QV4XForVersion,
                                   .MakeReport = MakeReport07D302,
                                   .ConfigName = "QV4X"};

}  // namespace qv
