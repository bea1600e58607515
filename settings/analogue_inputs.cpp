/*
 * Ties the settings of one three-level analogue input to three sets of bindings: edits and checks
 * without controls that BindRow later fits to a frame row, XML nodes whose child order
 * MakeBindings fixes, and, while the details window shows the input, a second set that BindDialog
 * makes and UnbindDialog frees. BindDialog also takes a snapshot of every text, flag and raw
 * level, which RestoreSnapshot loads back on cancel before asking the settings root to commit.
 * Needed lets the record be written only when a set flag has the text it relies on, and
 * LoadDefaults fills an absent record. VOneAnaInputB and VOneAnaInputW supply the four level and
 * hysteresis values, their edits and the constraints that link the four, for 8-bit levels or for
 * 16-bit levels over a raw range.
 */
#include "settings/analogue_inputs.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/format.h"
#include "core/text_source.h"
#include "core/xml_tree.h"
#include "settings/byte_strings.h"
#include "settings/config_image.h"
#include "settings/constraints.h"
#include "settings/user_lists.h"

namespace qv {
namespace {

// An absent bit counts as clear, so a missing setting never makes a record needed.
bool IsSet(const VSettingBit* b) { return b && b->GetValue() != 0; }

// A word level rule as it is.
template <typename TRule>
using TRuledLevels = TRule;

// A word level rule that leaves the four levels alone while all of them
// stand at 0, and acts as the rule otherwise.
template <typename TRule>
class TZeroLevelsKept final : public TRule {
public:
    // Keeps the four values so that ApplyConstraint can look at all of them. The rule itself gets
    // the same arguments it would get without this wrapper.
    TZeroLevelsKept(VSettingWord* value, VSettingWord* a, VSettingWord* b, VSettingWord* c, int minimum,
                    int maximum)
        : TRule(value, a, b, c, minimum, maximum), Four{value, a, b, c} {}
    // With levels 0, 0, 0, 0 the rule is not run and false is returned, so the zeros stay. With 0,
    // 0, 5, 0 the wrapped rule runs and its result is returned.
    bool ApplyConstraint() override {
        const bool allZero =
            std::all_of(Four.begin(), Four.end(), [](const VSettingWord* w) { return w->GetValue() == 0; });
        return !allZero && TRule::ApplyConstraint();
    }

private:
    // The value the rule is made on comes first, then the other three in the order they were
    // passed.
    std::array<VSettingWord*, 4> Four;
};

// The four rules of word levels, each on its own value with the other three.
template <template <typename> class TLevelRule>
void MakeWordLevelRules(VSettingWord* level1, VSettingWord* hyst1, VSettingWord* level2, VSettingWord* hyst2,
                        int rawMin, int rawMax) {
    // Each of the four values gets a rule on itself together with the other three. The order
    // level1, hyst1, level2, hyst2 is kept, with the value itself left out. TLevelRule is either
    // TRuledLevels, which is the plain rule, or TZeroLevelsKept.
    level1->MakeDependant<TLevelRule<VSW_ConstraintAnaInputLMLevel>>(hyst1, level2, hyst2, rawMin, rawMax);
    hyst1->MakeDependant<TLevelRule<VSW_ConstraintAnaInputLMHyst>>(level1, level2, hyst2, rawMin, rawMax);
    level2->MakeDependant<TLevelRule<VSW_ConstraintAnaInputMHLevel>>(level1, hyst1, hyst2, rawMin, rawMax);
    hyst2->MakeDependant<TLevelRule<VSW_ConstraintAnaInputMHHyst>>(level1, hyst1, level2, rawMin, rawMax);
}

// A hint's key and built-in text are handed together to a check binding, with the input number
// Index + 1 passed alongside. Both tables are indexed by TBit, so their seven entries must stay in
// the order bMentionValue to bSendHM.
struct THint {
    const char* key;
    std::u32string_view text;
};
// The row's check hints, by TBit.
constexpr THint kCheckHints[] = {
    {"HintAnaInMentV", U"Uvádět hodnotu analog. vstupu %1 ve zprávě o stavu"},
    {"HintAnaInMentS", U"Uvádět stav analog. vstupu %1 ve zprávě o stavu"},
    {"HintAnaInCpl", U"Prohodit stavy L a H analog. vstupu %1"},
    {"HintAnaInLM", U"Oznámit přechod nízká->střední analog. vstupu %1"},
    {"HintAnaInML", U"Oznámit přechod střední->nízká analog. vstupu %1"},
    {"HintAnaInMH", U"Oznámit přechod střední->vysoká analog. vstupu %1"},
    {"HintAnaInHM", U"Oznámit přechod vysoká->střední analog. vstupu %1"},
};

// The details window's check hints, by TBit.
constexpr THint kDialogCheckHints[] = {
    {"HintAnaInSendVa", U"Ve zprávě o stavu uvádět hodnotu analogového vstupu %1"},
    {"HintAnaInSendSt", U"Ve zprávě o stavu uvádět název stavu analogového vstupu %1"},
    {"HintAnaInCpl", U"Prohodit stavy L a H analog. vstupu %1"},
    {"HintAnaInEvtLM", U"Analogový vstup %1: oznamovat přechod nízká->střední"},
    {"HintAnaInEvtML", U"Analogový vstup %1: oznamovat přechod střední->nízká"},
    {"HintAnaInEvtMH", U"Analogový vstup %1: oznamovat přechod střední->vysoká"},
    {"HintAnaInEvtHM", U"Analogový vstup %1: oznamovat přechod vysoká->střední"},
};

// Unbinds and frees the details window's level edits.
template <typename TValue, typename TEdit>
void FreeEdits(const std::array<TValue*, 4>& values, std::array<TEdit*, 4>& edits) {
    // Edits are unbound before their setting destroys them. std::exchange nulls the slot, so a
    // second call does nothing. A non-null edit implies a non-null value, because
    // MakeDialogLevelEdit only makes an edit where the value exists.
    for (size_t i = 0; i < edits.size(); ++i) {
        if (!edits[i]) continue;
        edits[i]->Unbind();
        values[i]->DestroyDependant(std::exchange(edits[i], nullptr));
    }
}

}  // namespace

// The text and bit arrays arrive in TText and TBit order, and any entry may be null.
VOneAnaInput::VOneAnaInput(IMessageSink& messages, int index, VESGZeltGroup* textsGroup,
                           std::array<VSettingVarByteArray*, kTexts> texts, std::array<VSettingBit*, kBits> bits,
                           VSettingByte* extra, std::string groupName)
    : VOneChannelRecord(messages, std::move(groupName), index, textsGroup, 8),
      Strings(texts),
      Bits(bits),
      Extra(extra) {}

VOneAnaInput::~VOneAnaInput() = default;

// Returns the top of the first string that has one, then the first bit that has one, or null.
// Extra and the level values are not consulted.
VSettingTop* VOneAnaInput::SettingsTop() const {
    for (const VSetting* s : Strings) {
        if (s && s->GetTop()) return s->GetTop();
    }
    for (const VSetting* b : Bits) {
        if (b && b->GetTop()) return b->GetTop();
    }
    return nullptr;
}

// Refreshes the cached window list whenever a root with list windows is found. Otherwise it falls
// back to the list found last, which is why Windows is mutable.
IAnaInWindow* VOneAnaInput::DetailsWindow() const {
    if (const VSettingTop* top = SettingsTop(); top && top->GetListWindows()) Windows = top->GetListWindows();
    return KnownDetailsWindow();
}

// Does no lookup, so the destructors can use it after the root has gone.
IAnaInWindow* VOneAnaInput::KnownDetailsWindow() const { return Windows ? Windows->FormAnaIn : nullptr; }

// Nothing is committed when no setting has a top.
void VOneAnaInput::RequestRootCommit() const {
    if (VSettingTop* top = SettingsTop()) top->RequestCommit();
}

// A second bind first tears down the earlier one; the window argument is not used by UnbindDialog.
// The caption is looked up under the key AnalogInput with the built-in text passed in, and then
// filled with Index + 1, so input 0 shows as 1.
void VOneAnaInput::BindDialog(IAnaInWindow& window) {
    if (Dialog) UnbindDialog(window);
    // Remembered for the input's going (the root may go first).
    DetailsWindow();
    std::string caption = BuiltInText(U"Analogový vstup %1");
    if (const VSettingTop* top = SettingsTop()) top->GetEepromText("AnalogInput", caption, caption);
    window.SetCaption(FormatMsg(caption, {Index + 1}));

    TAnaInControls controls = window.DialogControls();
    Dialog = std::make_unique<TDialog>();
    TDialog& d = *Dialog;
    // The order name, L, M, H equals tName to tStateH (0 to 3), so slot t binds Strings[t]. A
    // control whose setting is absent gets no binding.
    std::array<TControlPtr<ITextControl>, 4> edits = {std::move(controls.Name), std::move(controls.States[0]),
                                                      std::move(controls.States[1]), std::move(controls.States[2])};
    for (size_t t = 0; t < edits.size(); ++t) {
        if (Strings[t]) d.Edits[t] = Strings[t]->MakeDependant<VSVBA2TEdit>(std::move(edits[t]));
    }
    // Memo m binds Strings[tTextLM + m], so controls.Messages must follow the TText order LM, ML,
    // MH, HM.
    for (size_t m = 0; m < d.Memos.size(); ++m) {
        if (VSettingVarByteArray* text = Strings[tTextLM + m]) {
            d.Memos[m] = text->MakeDependant<VSVBA2TMemo>(std::move(controls.Messages[m]));
        }
    }
    // In TBit order, so index b pairs the control with Bits[b] and kDialogCheckHints[b].
    std::array<TControlPtr<ICheckControl>, kBits> checks = {
        std::move(controls.MentionValue), std::move(controls.MentionState), std::move(controls.Swap),
        std::move(controls.Sends[0]),     std::move(controls.Sends[1]),     std::move(controls.Sends[2]),
        std::move(controls.Sends[3])};
    // A hidden swap check is also released, so no binding is made for it. SwapBound then reads
    // false, and RestoreSnapshot leaves the swap bit alone.
    if (SwapHidden() && checks[bSwap]) {
        checks[bSwap]->SetVisible(false);
        checks[bSwap].reset();
    }
    for (size_t b = 0; b < checks.size(); ++b) {
        if (!Bits[b] || !checks[b]) continue;
        d.Checks[b] = Bits[b]->MakeDependant<VSettingBit2Check>(
            std::move(checks[b]), kDialogCheckHints[b].key, BuiltInText(kDialogCheckHints[b].text), Index + 1);
        d.Checks[b]->LanguageChanged();
    }
    // The variant skips a slot whose value or control is absent.
    for (int i = 0; i < 4; ++i) MakeDialogLevelEdit(i, std::move(controls.Levels[static_cast<size_t>(i)]));

    // Taken after the bindings exist. Absent texts stay empty, absent flags 0, and absent levels
    // read 0 through GetLevel.
    TAnaInSnapshot& snap = d.Snapshot;
    for (size_t t = 0; t < Strings.size(); ++t) {
        if (Strings[t]) snap.Texts[t] = Strings[t]->GetBytes();
    }
    for (size_t b = 0; b < Bits.size(); ++b) {
        if (Bits[b]) snap.Flags[b] = Bits[b]->GetValue();
    }
    for (int i = 0; i < 4; ++i) snap.Levels[static_cast<size_t>(i)] = GetLevel(i);
    snap.SwapBound = d.Checks[bSwap] != nullptr;

    // An absent selection hides its button. An editor is made for each present selection even
    // without a button, and it is stored so that UnbindDialog destroys it.
    const std::array<VUserList*, 4> selections = Selections();
    for (size_t i = 0; i < selections.size(); ++i) {
        TControlPtr<IButtonControl>& button = controls.UserLists[i];
        if (!selections[i]) {
            if (button) button->SetVisible(false);
            continue;
        }
        VUserList2VTV* editor = selections[i]->MakeEditor();
        d.UserEditors[i] = editor;
        if (!button) continue;
        TControlEvents events;
        // The details window does nothing when the user-list window closes.
        events.OnChange = [editor] { editor->EditClick(); };
        button->Connect(std::move(events));
        button->SetVisible(true);
        d.UserButtons[i] = std::move(button);
    }
    RequestRootCommit();
}

// Dialog is moved out first, so IsDialogBound reads false during the teardown and a nested call
// returns at once. Each binding is unbound before its owning setting destroys it, and the TDialog
// itself is freed on return.
void VOneAnaInput::UnbindDialog(IAnaInWindow& /*window*/) {
    if (!Dialog) return;
    const std::unique_ptr<TDialog> d = std::move(Dialog);
    for (size_t t = 0; t < d->Edits.size(); ++t) {
        if (!d->Edits[t]) continue;
        d->Edits[t]->Unbind();
        Strings[t]->DestroyDependant(d->Edits[t]);
    }
    for (size_t m = 0; m < d->Memos.size(); ++m) {
        if (!d->Memos[m]) continue;
        d->Memos[m]->Unbind();
        Strings[tTextLM + m]->DestroyDependant(d->Memos[m]);
    }
    for (size_t b = 0; b < d->Checks.size(); ++b) {
        if (!d->Checks[b]) continue;
        d->Checks[b]->Unbind();
        Bits[b]->DestroyDependant(d->Checks[b]);
    }
    FreeDialogLevelEdits();
    const std::array<VUserList*, 4> selections = Selections();
    for (size_t i = 0; i < selections.size(); ++i) {
        // A button that is no longer bound here is left as it is; only its editor is destroyed.
        if (TControlPtr<IButtonControl>& button = d->UserButtons[i]) {
            if (button->IsBoundHere()) {
                button->Disconnect();
                button->SetVisible(false);
            }
        }
        if (d->UserEditors[i]) selections[i]->DestroyEditor(d->UserEditors[i]);
    }
}

// Loads the texts, then the bits (the swap bit only when its check was bound), then the raw levels
// through the variant, and then asks for one commit.
void VOneAnaInput::RestoreSnapshot(IAnaInWindow& /*window*/) {
    if (!Dialog) return;
    const TAnaInSnapshot snap = Dialog->Snapshot;
    for (size_t t = 0; t < Strings.size(); ++t) {
        if (Strings[t]) Strings[t]->LoadBytes(snap.Texts[t]);
    }
    for (size_t b = 0; b < Bits.size(); ++b) {
        if (Bits[b] && (b != bSwap || snap.SwapBound)) Bits[b]->LoadValue(snap.Flags[b]);
    }
    for (int i = 0; i < 4; ++i) LoadLevel(i, snap.Levels[static_cast<size_t>(i)]);
    RequestRootCommit();
}

// Without a node, every child is null and the bindings are made without XML.
void VOneAnaInput::MakeBindings(VOrvXmlNode* node, const char* mentionValueKey, const char* mentionStateKey) {
    // The XML children in the order the files hold them.
    auto child = [node](const char* name) { return node ? node->AddChild(name) : nullptr; };
    // The four message texts take their XML nodes directly on the setting and get no row binding.
    const std::array<TText, 4> messages = {tTextLM, tTextML, tTextMH, tTextHM};
    const char* const messageKeys[] = {"TextOnTransitionLM", "TextOnTransitionML", "TextOnTransitionMH",
                                       "TextOnTransitionHM"};
    for (size_t i = 0; i < messages.size(); ++i) {
        VOrvXmlNode* n = child(messageKeys[i]);
        if (Strings[messages[i]] && n) Strings[messages[i]]->SetXmlNode(n);
    }
    std::array<VOrvXmlNode*, kBits> bitNodes{};
    std::array<VOrvXmlNode*, 4> textNodes{};
    std::array<VOrvXmlNode*, 4> levelNodes{};
    // The order of these child calls is the order of the children in the file, so it must not
    // change even though the slots are filled out of index order.
    bitNodes[bMentionValue] = child(mentionValueKey);
    bitNodes[bMentionState] = child(mentionStateKey);
    textNodes[tName] = child("Name");
    bitNodes[bSwap] = child("Negate");
    textNodes[tStateL] = child("StateL");
    bitNodes[bSendLM] = child("SendOnTransitionLM");
    bitNodes[bSendML] = child("SendOnTransitionML");
    levelNodes[0] = child("Level1");
    levelNodes[1] = child("Hyst1");
    textNodes[tStateM] = child("StateM");
    bitNodes[bSendMH] = child("SendOnTransitionMH");
    bitNodes[bSendHM] = child("SendOnTransitionHM");
    levelNodes[2] = child("Level2");
    levelNodes[3] = child("Hyst2");
    textNodes[tStateH] = child("StateH");

    // Name and state edits are made without a control, and BindRow fits the row's controls later.
    // A null node is passed on as it is.
    for (int t = tName; t <= tStateH; ++t) {
        if (!Strings[static_cast<size_t>(t)]) continue;
        VSVBA2TEdit* edit = Strings[static_cast<size_t>(t)]->MakeDependant<VSVBA2TEdit>(TControlPtr<ITextControl>());
        edit->SetXmlNode(textNodes[static_cast<size_t>(t)]);
        TextEdits[static_cast<size_t>(t)] = edit;
    }
    // Each present bit gets a check with the row's hint, not the details window's.
    for (int b = 0; b < kBits; ++b) {
        VSettingBit* bit = Bits[static_cast<size_t>(b)];
        if (!bit) continue;
        VSettingBit2Check* check = bit->MakeDependant<VSettingBit2Check>(
            TControlPtr<ICheckControl>(), kCheckHints[b].key, BuiltInText(kCheckHints[b].text), Index + 1);
        check->SetXmlNode(bitNodes[static_cast<size_t>(b)]);
        Checks[static_cast<size_t>(b)] = check;
    }
    // The extra byte gets an interval edit over 0 to 255 with an empty key and no XML node.
    if (Extra) ExtraEdit = Extra->MakeDependant<VSettingByte2Interval>(TControlPtr<ITextControl>(), "", 0, 0, 255);
    MakeLevelEdits(levelNodes);
}

// Bindings are made in row order. A row control whose binding is absent is not bound to anything,
// and an absent control given to a present binding unbinds it.
void VOneAnaInput::BindRow(TRow row) {
    NumberLabel = std::move(row.NumberLabel);
    if (NumberLabel) NumberLabel->SetText(std::to_string(Index + 1));
    auto bindCheck = [this](TBit b, TControlPtr<ICheckControl> control) {
        if (Checks[b]) Checks[b]->BindControl(std::move(control));
    };
    auto bindText = [this](TText t, TControlPtr<ITextControl> control) {
        if (TextEdits[t]) TextEdits[t]->BindControl(std::move(control));
    };
    bindCheck(bMentionValue, std::move(row.MentionValue));
    bindCheck(bMentionState, std::move(row.MentionState));
    bindText(tName, std::move(row.Name));
    bindCheck(bSwap, std::move(row.Swap));
    bindText(tStateL, std::move(row.StateL));
    bindCheck(bSendLM, std::move(row.SendLM));
    bindCheck(bSendML, std::move(row.SendML));
    BindLevelEdit(0, std::move(row.Level1));
    BindLevelEdit(1, std::move(row.Hyst1));
    bindText(tStateM, std::move(row.StateM));
    bindCheck(bSendMH, std::move(row.SendMH));
    bindCheck(bSendHM, std::move(row.SendHM));
    BindLevelEdit(2, std::move(row.Level2));
    BindLevelEdit(3, std::move(row.Hyst2));
    bindText(tStateH, std::move(row.StateH));
    if (ExtraEdit) ExtraEdit->BindControl(std::move(row.Extra));

    // The old button is unhooked only while it is still hooked here.
    if (Detail && Detail->IsBoundHere()) Detail->Disconnect();
    Detail = std::move(row.Detail);
    if (!Detail) return;
    TControlEvents events;
    events.OnChange = [this] { DetailClick(); };
    Detail->Connect(std::move(events));
    // The hint comes from the first string that has a top, under HintAnaInDetails, and is filled
    // with Index + 1.
    std::string hint = BuiltInText(U"Podrobnosti pro analogový vstup %1");
    for (const VSetting* s : Strings) {
        if (s && s->GetTop()) {
            s->GetTop()->GetEepromText("HintAnaInDetails", hint, hint);
            break;
        }
    }
    Detail->SetHint(FormatMsg(hint, {Index + 1}));
}

// A full write always needs the record. Otherwise the record is needed only when a set flag has
// the text it relies on. Mention value needs the name, and mention state needs the name and any
// state text. Each send needs its own message. For example, with only bSendMH set and tTextMH
// empty, the result is false.
bool VOneAnaInput::Needed(const VConfigByteArray& image) const {
    if (image.GetWriteFull()) return true;
    if (IsSet(Bits[bMentionValue]) && HasBytes(Strings[tName])) return true;
    if (IsSet(Bits[bMentionState]) && HasBytes(Strings[tName]) &&
        (HasBytes(Strings[tStateL]) || HasBytes(Strings[tStateH]) || HasBytes(Strings[tStateM]))) {
        return true;
    }
    const std::pair<TBit, TText> sends[] = {
        {bSendLM, tTextLM}, {bSendML, tTextML}, {bSendMH, tTextMH}, {bSendHM, tTextHM}};
    for (const auto& [bit, text] : sends) {
        if (IsSet(Bits[bit]) && HasBytes(Strings[text])) return true;
    }
    return false;
}

// Only the name and the state texts are emptied; the four message texts keep their bytes. Then
// come the levels, every bit and Extra.
void VOneAnaInput::LoadDefaults() {
    for (TText t : {tName, tStateL, tStateM, tStateH}) {
        if (Strings[t]) Strings[t]->LoadBytes("");
    }
    LoadDefaultLevels();
    for (VSettingBit* bit : Bits) {
        if (bit) bit->LoadValue(0);
    }
    if (Extra) Extra->LoadValue(0);
}

// --- byte levels ------------------------------------------------------------

VOneAnaInputB::VOneAnaInputB(IMessageSink& messages, int index, VESGZeltGroup* textsGroup, VSettingVarByteArray* name,
                             VSettingVarByteArray* stateL, VSettingByte* level1, VSettingByte* hyst1,
                             VSettingVarByteArray* textLM, VSettingVarByteArray* textML, VSettingVarByteArray* stateM,
                             VSettingByte* level2, VSettingByte* hyst2, VSettingVarByteArray* textMH,
                             VSettingVarByteArray* textHM, VSettingVarByteArray* stateH, VSettingBit* mentionState,
                             VSettingBit* mentionValue, VSettingBit* swap, std::nullptr_t, VSettingBit* sendLM,
                             VSettingBit* sendML, VSettingBit* sendMH, VSettingBit* sendHM, VSettingByte* extra,
                             TRange range, VOrvXmlNode* node, VUserList* usersLM, VUserList* usersMH,
                             VUserList* usersHM, VUserList* usersML, std::string groupName)
    : VOneAnaInput(messages, index, textsGroup, {name, stateL, stateM, stateH, textLM, textML, textMH, textHM},
                   {mentionValue, mentionState, swap, sendLM, sendML, sendMH, sendHM}, extra, std::move(groupName)),
      LevelValues{level1, hyst1, level2, hyst2},
      Range(std::move(range)),
      Users{usersLM, usersML, usersMH, usersHM} {
    // The base now holds the texts and bits in TText and TBit order. Users is kept as LM, ML, MH,
    // HM, although its parameters arrive as LM, MH, HM, ML.
    MakeBindings(node, "InStateMessage", "InStateMessageState");
    // The rules hold from the first commit on, a new configuration's levels
    // included: what it saves is what a load makes of it again.
    if (level1 && hyst1 && level2 && hyst2) {
        // These are made only when all four levels are present. Each rule gets the other three in
        // the order level1, hyst1, level2, hyst2.
        level1->MakeDependant<VSB_ConstraintAnaInputLMLevel>(hyst1, level2, hyst2);
        hyst1->MakeDependant<VSB_ConstraintAnaInputLMHyst>(level1, level2, hyst2);
        level2->MakeDependant<VSB_ConstraintAnaInputMHLevel>(level1, hyst1, hyst2);
        hyst2->MakeDependant<VSB_ConstraintAnaInputMHHyst>(level1, hyst1, level2);
    }
}

// The window is cleared only while it shows this input; another input it shows is left alone.
VOneAnaInputB::~VOneAnaInputB() {
    if (IAnaInWindow* window = KnownDetailsWindow(); window && window->ShownInput() == this) {
        window->ShowInputB(nullptr);
    }
}

// Without a details window the click does nothing.
void VOneAnaInputB::DetailClick() {
    if (IAnaInWindow* window = DetailsWindow()) window->ShowInputB(this);
}

// All four edits map the same shown range Range.Low to Range.High onto raw 0 to 255. The
// hystereses are not given a width range as the word levels are.
VSettingByte2IntervalShrinked* VOneAnaInputB::MakeLevelEdit(size_t which, TControlPtr<ITextControl> edit) {
    return LevelValues[which]->MakeDependant<VSettingByte2IntervalShrinked>(std::move(edit), Range.Low, Range.High,
                                                                            Range.Unit, Range.Decimals, 0, 255);
}

// Row edits are made without a control, each with its XML node, which may be null.
void VOneAnaInputB::MakeLevelEdits(const std::array<VOrvXmlNode*, 4>& nodes) {
    for (size_t i = 0; i < LevelValues.size(); ++i) {
        if (!LevelValues[i]) continue;
        LevelEdits[i] = MakeLevelEdit(i, TControlPtr<ITextControl>());
        LevelEdits[i]->SetXmlNode(nodes[i]);
    }
}

std::uint16_t VOneAnaInputB::GetLevel(int which) const {
    const VSettingByte* level = LevelValues[static_cast<size_t>(which)];
    return level ? level->GetValue() : 0;
}

// The value is narrowed to 8 bits, so a raw 300 would load as 44. Values taken through GetLevel
// always fit.
void VOneAnaInputB::LoadLevel(int which, std::uint16_t raw) {
    if (VSettingByte* level = LevelValues[static_cast<size_t>(which)]) level->LoadValue(static_cast<std::uint8_t>(raw));
}

// When the value or the control is absent, the slot stays null and FreeEdits skips it.
void VOneAnaInputB::MakeDialogLevelEdit(int which, TControlPtr<ITextControl> edit) {
    const auto i = static_cast<size_t>(which);
    if (LevelValues[i] && edit) DialogLevelEdits[i] = MakeLevelEdit(i, std::move(edit));
}

void VOneAnaInputB::FreeDialogLevelEdits() { FreeEdits(LevelValues, DialogLevelEdits); }

// Without a row edit, the control is dropped.
void VOneAnaInputB::BindLevelEdit(int which, TControlPtr<ITextControl> edit) {
    if (LevelEdits[static_cast<size_t>(which)]) LevelEdits[static_cast<size_t>(which)]->BindControl(std::move(edit));
}

// The raw defaults 76, 25, 178 and 25 all fit in a byte.
void VOneAnaInputB::LoadDefaultLevels() {
    for (size_t i = 0; i < LevelValues.size(); ++i) {
        if (LevelValues[i]) LevelValues[i]->LoadValue(static_cast<std::uint8_t>(kDefaultLevels[i]));
    }
}

// --- word levels ------------------------------------------------------------

VOneAnaInputW::VOneAnaInputW(IMessageSink& messages, int index, VESGZeltGroup* textsGroup, VSettingVarByteArray* name,
                             VSettingVarByteArray* stateL, VSettingWord* level1, VSettingWord* hyst1,
                             VSettingVarByteArray* textLM, VSettingVarByteArray* textML, VSettingVarByteArray* stateM,
                             VSettingWord* level2, VSettingWord* hyst2, VSettingVarByteArray* textMH,
                             VSettingVarByteArray* textHM, VSettingVarByteArray* stateH, VSettingBit* mentionState,
                             VSettingBit* mentionValue, VSettingBit* swap, std::nullptr_t, VSettingBit* sendLM,
                             VSettingBit* sendML, VSettingBit* sendMH, VSettingBit* sendHM, VSettingByte* extra,
                             TRange range, int rawMin, int rawMax, VOrvXmlNode* node, int /*reserved*/,
                             std::string groupName, TZeroLevels zeroLevels)
    : VOneAnaInput(messages, index, textsGroup, {name, stateL, stateM, stateH, textLM, textML, textMH, textHM},
                   {mentionValue, mentionState, swap, sendLM, sendML, sendMH, sendHM}, extra, std::move(groupName)),
      LevelValues{level1, hyst1, level2, hyst2},
      Range(std::move(range)),
      RawMin(rawMin),
      RawMax(rawMax) {
    // Same child order as the byte variant, with the word variant's names for the two mention
    // flags.
    MakeBindings(node, "ValueInState", "MentionInState");
    // As the byte levels': the rules hold from the first commit on, unless
    // the device keeps four levels at 0 as levels not yet set.
    if (level1 && hyst1 && level2 && hyst2) {
        // Kept wraps each rule so that four zero levels are left untouched. Otherwise the plain
        // rules apply.
        if (zeroLevels == TZeroLevels::Kept) {
            MakeWordLevelRules<TZeroLevelsKept>(level1, hyst1, level2, hyst2, rawMin, rawMax);
        } else {
            MakeWordLevelRules<TRuledLevels>(level1, hyst1, level2, hyst2, rawMin, rawMax);
        }
    }
}

// As with the byte variant, the window is cleared only when it shows this input.
VOneAnaInputW::~VOneAnaInputW() {
    if (IAnaInWindow* window = KnownDetailsWindow(); window && window->ShownInput() == this) {
        window->ShowInputW(nullptr);
    }
}

void VOneAnaInputW::DetailClick() {
    if (IAnaInWindow* window = DetailsWindow()) window->ShowInputW(this);
}

// Uses a different argument order from the byte edit: unit, decimals, shown low and high, then raw
// low and high.
VSettingWord2IntervalShrinked* VOneAnaInputW::MakeLevelEdit(size_t which, TControlPtr<ITextControl> edit) {
    // Levels map the raw range onto the shown one; hystereses its width.
    const bool level = which % 2 == 0;
    return LevelValues[which]->MakeDependant<VSettingWord2IntervalShrinked>(
        std::move(edit), Range.Unit, Range.Decimals, level ? Range.Low : 0,
        level ? Range.High : Range.High - Range.Low, level ? RawMin : 0, level ? RawMax : RawMax - RawMin);
}

// Same pattern as the byte variant: the row edits get no control, only their XML nodes.
void VOneAnaInputW::MakeLevelEdits(const std::array<VOrvXmlNode*, 4>& nodes) {
    for (size_t i = 0; i < LevelValues.size(); ++i) {
        if (!LevelValues[i]) continue;
        LevelEdits[i] = MakeLevelEdit(i, TControlPtr<ITextControl>());
        LevelEdits[i]->SetXmlNode(nodes[i]);
    }
}

std::uint16_t VOneAnaInputW::GetLevel(int which) const {
    const VSettingWord* level = LevelValues[static_cast<size_t>(which)];
    return level ? level->GetValue() : 0;
}

// The full 16 bits are loaded, with no narrowing.
void VOneAnaInputW::LoadLevel(int which, std::uint16_t raw) {
    if (VSettingWord* level = LevelValues[static_cast<size_t>(which)]) level->LoadValue(raw);
}

void VOneAnaInputW::MakeDialogLevelEdit(int which, TControlPtr<ITextControl> edit) {
    const auto i = static_cast<size_t>(which);
    // Only when both the value and the control exist; otherwise the slot stays null for FreeEdits.
    if (LevelValues[i] && edit) DialogLevelEdits[i] = MakeLevelEdit(i, std::move(edit));
}

void VOneAnaInputW::FreeDialogLevelEdits() { FreeEdits(LevelValues, DialogLevelEdits); }

void VOneAnaInputW::BindLevelEdit(int which, TControlPtr<ITextControl> edit) {
    if (LevelEdits[static_cast<size_t>(which)]) LevelEdits[static_cast<size_t>(which)]->BindControl(std::move(edit));
}

void VOneAnaInputW::LoadDefaultLevels() {
    for (size_t i = 0; i < LevelValues.size(); ++i) {
        // The defaults are loaded as raw values. They are not scaled into RawMin to RawMax.
        if (LevelValues[i]) LevelValues[i]->LoadValue(static_cast<std::uint16_t>(kDefaultLevels[i]));
    }
}

}  // namespace qv
