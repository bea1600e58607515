#include "settings/analogue_inputs.h"

#include "core/format.h"
#include "core/text_source.h"
#include "core/xml_tree.h"
#include "settings/byte_strings.h"
#include "settings/config_image.h"
#include "settings/constraints.h"

namespace qv {
namespace {

bool IsSet(const VSettingBit* b) { return b && b->GetValue() != 0; }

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

}  // namespace

VOneAnaInput::VOneAnaInput(IMessageSink& messages, int index, VESGZeltGroup* textsGroup,
                           std::array<VSettingVarByteArray*, kTexts> texts, std::array<VSettingBit*, kBits> bits,
                           VSettingByte* extra, std::string groupName)
    : VOneChannelRecord(messages, std::move(groupName), index, textsGroup, 8),
      Strings(texts),
      Bits(bits),
      Extra(extra) {}

VOneAnaInput::~VOneAnaInput() = default;

IAnaInWindow* VOneAnaInput::DetailsWindow() const {
    for (const VSetting* s : Strings) {
        if (s && s->GetTop() && s->GetTop()->GetListWindows()) return s->GetTop()->GetListWindows()->FormAnaIn;
    }
    return nullptr;
}

void VOneAnaInput::MakeBindings(VOrvXmlNode* node, const char* mentionValueKey, const char* mentionStateKey) {
    // The XML children in the order the files hold them.
    auto child = [node](const char* name) { return node ? node->AddChild(name) : nullptr; };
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

    for (int t = tName; t <= tStateH; ++t) {
        if (!Strings[static_cast<size_t>(t)]) continue;
        VSVBA2TEdit* edit = Strings[static_cast<size_t>(t)]->MakeDependant<VSVBA2TEdit>(TControlPtr<ITextControl>());
        edit->SetXmlNode(textNodes[static_cast<size_t>(t)]);
        TextEdits[static_cast<size_t>(t)] = edit;
    }
    for (int b = 0; b < kBits; ++b) {
        VSettingBit* bit = Bits[static_cast<size_t>(b)];
        if (!bit) continue;
        VSettingBit2Check* check = bit->MakeDependant<VSettingBit2Check>(
            TControlPtr<ICheckControl>(), kCheckHints[b].key, BuiltInText(kCheckHints[b].text), Index + 1);
        check->SetXmlNode(bitNodes[static_cast<size_t>(b)]);
        Checks[static_cast<size_t>(b)] = check;
    }
    if (Extra) ExtraEdit = Extra->MakeDependant<VSettingByte2Interval>(TControlPtr<ITextControl>(), "", 0, 0, 255);
    MakeLevelEdits(levelNodes);
}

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
    std::string hint = BuiltInText(U"Podrobnosti pro analogový vstup %1");
    for (const VSetting* s : Strings) {
        if (s && s->GetTop()) {
            s->GetTop()->GetEepromText("HintAnaInDetails", hint, hint);
            break;
        }
    }
    Detail->SetHint(FormatMsg(hint, {Index + 1}));
}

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
    MakeBindings(node, "InStateMessage", "InStateMessageState");
    if (level1 && hyst1 && level2 && hyst2) {
        level1->MakeDependant<VSB_ConstraintAnaInputLMLevel>(hyst1, level2, hyst2);
        hyst1->MakeDependant<VSB_ConstraintAnaInputLMHyst>(level1, level2, hyst2);
        level2->MakeDependant<VSB_ConstraintAnaInputMHLevel>(level1, hyst1, hyst2);
        hyst2->MakeDependant<VSB_ConstraintAnaInputMHHyst>(level1, hyst1, level2);
    }
}

VOneAnaInputB::~VOneAnaInputB() {
    if (IAnaInWindow* window = DetailsWindow(); window && window->ShownInput() == this) window->ShowInputB(nullptr);
}

void VOneAnaInputB::DetailClick() {
    if (IAnaInWindow* window = DetailsWindow()) window->ShowInputB(this);
}

void VOneAnaInputB::MakeLevelEdits(const std::array<VOrvXmlNode*, 4>& nodes) {
    for (size_t i = 0; i < LevelValues.size(); ++i) {
        if (!LevelValues[i]) continue;
        LevelEdits[i] = LevelValues[i]->MakeDependant<VSettingByte2IntervalShrinked>(
            TControlPtr<ITextControl>(), Range.Low, Range.High, Range.Unit, Range.Decimals, 0, 255);
        LevelEdits[i]->SetXmlNode(nodes[i]);
    }
}

void VOneAnaInputB::BindLevelEdit(int which, TControlPtr<ITextControl> edit) {
    if (LevelEdits[static_cast<size_t>(which)]) LevelEdits[static_cast<size_t>(which)]->BindControl(std::move(edit));
}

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
                             std::string groupName)
    : VOneAnaInput(messages, index, textsGroup, {name, stateL, stateM, stateH, textLM, textML, textMH, textHM},
                   {mentionValue, mentionState, swap, sendLM, sendML, sendMH, sendHM}, extra, std::move(groupName)),
      LevelValues{level1, hyst1, level2, hyst2},
      Range(std::move(range)),
      RawMin(rawMin),
      RawMax(rawMax) {
    MakeBindings(node, "ValueInState", "MentionInState");
    if (level1 && hyst1 && level2 && hyst2) {
        level1->MakeDependant<VSW_ConstraintAnaInputLMLevel>(hyst1, level2, hyst2, rawMin, rawMax);
        hyst1->MakeDependant<VSW_ConstraintAnaInputLMHyst>(level1, level2, hyst2, rawMin, rawMax);
        level2->MakeDependant<VSW_ConstraintAnaInputMHLevel>(level1, hyst1, hyst2, rawMin, rawMax);
        hyst2->MakeDependant<VSW_ConstraintAnaInputMHHyst>(level1, hyst1, level2, rawMin, rawMax);
    }
}

VOneAnaInputW::~VOneAnaInputW() {
    if (IAnaInWindow* window = DetailsWindow(); window && window->ShownInput() == this) window->ShowInputW(nullptr);
}

void VOneAnaInputW::DetailClick() {
    if (IAnaInWindow* window = DetailsWindow()) window->ShowInputW(this);
}

void VOneAnaInputW::MakeLevelEdits(const std::array<VOrvXmlNode*, 4>& nodes) {
    for (size_t i = 0; i < LevelValues.size(); ++i) {
        if (!LevelValues[i]) continue;
        // Levels map the raw range onto the shown one; hystereses its width.
        const bool level = i % 2 == 0;
        LevelEdits[i] = LevelValues[i]->MakeDependant<VSettingWord2IntervalShrinked>(
            TControlPtr<ITextControl>(), Range.Unit, Range.Decimals, level ? Range.Low : 0,
            level ? Range.High : Range.High - Range.Low, level ? RawMin : 0, level ? RawMax : RawMax - RawMin);
        LevelEdits[i]->SetXmlNode(nodes[i]);
    }
}

void VOneAnaInputW::BindLevelEdit(int which, TControlPtr<ITextControl> edit) {
    if (LevelEdits[static_cast<size_t>(which)]) LevelEdits[static_cast<size_t>(which)]->BindControl(std::move(edit));
}

void VOneAnaInputW::LoadDefaultLevels() {
    for (size_t i = 0; i < LevelValues.size(); ++i) {
        if (LevelValues[i]) LevelValues[i]->LoadValue(static_cast<std::uint16_t>(kDefaultLevels[i]));
    }
}

}  // namespace qv
