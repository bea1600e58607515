/*
 * Implements the per-channel setting groups. Each digital input, digital output or counter record
 * starts with the channel index and the two-byte address of its texts group. VOneChannelRecord
 * asks the subclass's Needed whether to write the record, recognises an absent record while
 * measuring, and has the subclass load defaults when Parse gets a length of 0. The same classes
 * move one row of controls onto their settings, and TListRowButton keeps a row's list button down
 * and red while a list window shows that channel's list. VOneSendEvent and VOneEvent lay out a
 * single byte, or a leading index byte followed by their children.
 */
#include "settings/channel_groups.h"

#include <cstdio>

#include "core/diagnostics.h"
#include "core/format.h"
#include "core/text_source.h"
#include "core/xml_tree.h"
#include "settings/byte_strings.h"
#include "settings/config_image.h"
#include "settings/constraints.h"
#include "settings/phone_lists.h"
#include "settings/user_lists.h"

namespace qv {
namespace {

// The texts address follows the one-byte channel index, so it occupies bytes 1 and 2 of the
// record.
constexpr int kAddressOffset = 1;
// A group used only as a binding bundle has no record to lay out.
constexpr char kBundleOnly[] = "a binding bundle has no record";


// The stored text, up to a 0 byte that ends it.
std::string Stored(const VSettingVarByteArray* s) {
    if (!s) return {};
    const std::string& bytes = s->GetBytes();
    // When there is no 0 byte, find gives npos and substr keeps the whole string; for example,
    // stored bytes "Door\0\0" give "Door".
    return bytes.substr(0, bytes.find('\0'));
}

VSVBA2TEdit* MakeEdit(VSettingVarByteArray* s) {
    // The edit starts with an empty control and gets its real one in BindControls; a null setting
    // gives a null edit, which the bind and enable loops skip.
    return s ? s->MakeDependant<VSVBA2TEdit>(TControlPtr<ITextControl>()) : nullptr;
}

// The bytes of a record's head are all there (the index and the address of
// its texts).
bool HeadReadable(const VConfigByteArray& image, int position, TByteStatus mask) {
    // The three bytes are the index at position and the two address bytes after it; any of them
    // not read under mask makes the head unreadable.
    for (int i = 0; i < 3; ++i) {
        if (!(image.GetByteStatus(position + i) & mask)) return false;
    }
    return true;
}

// A record counts as absent when its texts address is 0 or it belongs to
// another channel.
bool RecordPresent(const VConfigByteArray& image, int position, TByteStatus mask, int index) {
    // The address counts as zero only when both bytes are 0. For example, bytes 0x00 0x10 give a
    // nonzero address, and the record is then present if its index byte matches.
    const bool zeroAddress = image.GetByte(mask, position + kAddressOffset) == 0 &&
                             image.GetByte(mask, position + kAddressOffset + 1) == 0;
    return !zeroAddress && image.GetByte(mask, position) == index;
}

void BindText(VSVBA2TEdit* edit, TControlPtr<ITextControl> control) {
    if (edit) edit->BindControl(std::move(control));
}

template <typename TBinding, typename TControl, size_t N>
void BindAll(const std::array<TBinding*, N>& bindings, std::array<TControlPtr<TControl>, N>& controls) {
    // Bindings and controls pair up by position; a null binding leaves its control in the row, not
    // moved.
    for (size_t i = 0; i < N; ++i) {
        if (bindings[i]) bindings[i]->BindControl(std::move(controls[i]));
    }
}

void ShowNumber(ITextControl* label, const std::string& text) {
    if (label) label->SetText(text);
}

std::string EepromText(const VSetting* setting, const std::string& key, const std::string& def) {
    std::string text = def;
    // def is both the fallback passed down and the starting value, so without a top setting the
    // caller gets def unchanged.
    if (setting && setting->GetTop()) setting->GetTop()->GetEepromText(key, def, text);
    return text;
}

const TListWindows* WindowsOf(const VSetting* setting) {
    return setting && setting->GetTop() ? setting->GetTop()->GetListWindows() : nullptr;
}

}  // namespace

// --- row buttons ------------------------------------------------------------

void TListRowButton::Bind(TControlPtr<IButtonControl> button, bool shown, const std::string& hint,
                          std::function<void()> click) {
    // Only a button this row connected is disconnected and reset, so a button that another row has
    // taken over keeps its state.
    if (Button && Button->IsBoundHere()) {
        Button->Disconnect();
        // The old button was down and red while its list was shown; it goes back up in the button
        // colour before it is released.
        if (Shown) {
            Button->SetDown(false);
            Button->SetBackgroundColor(kButtonFace);
        }
    }
    Button = std::move(button);
    Shown = shown;
    // A null button leaves the row without a button, while Shown still records the window's state.
    if (!Button) return;
    TControlEvents events;
    events.OnChange = std::move(click);
    Button->Connect(std::move(events));
    Button->SetHint(hint);
    // A bound button shows, as every bound row control does.
    Button->SetVisible(true);
    // The button is pressed and turned red only when the window already shows the list.
    if (shown) ListShown(true);
}

void TListRowButton::ListShown(bool shown) {
    Shown = shown;
    if (!Button) return;
    Button->SetDown(shown);
    Button->SetBackgroundColor(shown ? VSetting::ColorRed : kButtonFace);
}

// --- channel records --------------------------------------------------------

VOneChannelRecord::VOneChannelRecord(IMessageSink& messages, std::string groupName, int index,
                                     VESGZeltGroup* textsGroup, int unreadLength)
    : VEepSettingGroup(messages, std::move(groupName)), Index(index), Texts(textsGroup), UnreadLength(unreadLength) {}

bool VOneChannelRecord::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    // Without a texts group nothing is laid out, and returning true lets the surrounding write go
    // on.
    if (!Texts) {
        DebugAlert(kBundleOnly);
        return true;
    }
    const bool needed = Needed(image);
    // The texts group is enabled or disabled together with the record, so it follows whether the
    // record is written.
    Texts->SetEnabled(needed);
    return needed ? VEepSettingGroup::Write(image, position, measureOnly) : true;
}

int VOneChannelRecord::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    if (!Texts) {
        DebugAlert(kBundleOnly);
        return 0;
    }
    // An unread head sets the error flag and reports UnreadLength as the length: 3 for inputs and
    // outputs, 8 for counters.
    if (!HeadReadable(image, position, mask)) {
        error = true;
        return UnreadLength;
    }
    if (!RecordPresent(image, position, mask, Index)) {
        // An absent record has no texts group in the image, so the texts address is reset and the
        // record's length is 0.
        Texts->SetAddress(kAddrUnset);
        return 0;
    }
    return VEepSettingGroup::Measure(image, position, error, mask);
}

TParseResult VOneChannelRecord::Parse(VConfigByteArray& image, int& position, int length) {
    if (!Texts) {
        DebugAlert(kBundleOnly);
        return TParseResult::Parsed;
    }
    // A length of 0 is what Measure reports for an absent record; its settings then take their
    // defaults instead of being parsed.
    if (length != 0) return VEepSettingGroup::Parse(image, position, length);
    LoadDefaults();
    return TParseResult::Parsed;
}

// --- digital input ----------------------------------------------------------

VOneDigInput::VOneDigInput(IMessageSink& messages, int index, const std::vector<std::string>* forbiddenWords,
                           VESGZeltGroup* textsGroup, VPhoneXList* phones, VSettingVarByteArray* name,
                           VSettingVarByteArray* stateL, VSettingVarByteArray* stateH, VSettingVarByteArray* fourth,
                           VSettingVarByteArray* textLH, VSettingVarByteArray* textHL, VSettingByte* flags,
                           std::array<VSettingBit2Check*, 8> checks, std::array<std::uint8_t, 3> masks,
                           std::array<VSettingBit2TComboIndex*, 8> combos, std::string groupName,
                           VUserList* usersLH, VUserList* usersHL, VSettingWord2TEdit* logTimeLH,
                           VSettingWord2TEdit* logTimeHL, VSettingWord* timeLH, VSettingWord* timeHL)
    : VOneChannelRecord(messages, std::move(groupName), index, textsGroup, 3),
      Phones(phones),
      Strings{name, stateL, stateH, fourth, textLH, textHL},
      Flags(flags),
      Checks(checks),
      Combos(combos),
      Masks(masks),
      UsersLH(usersLH),
      UsersHL(usersHL),
      LogTimeLH(logTimeLH),
      LogTimeHL(logTimeHL),
      TimeLH(timeLH),
      TimeHL(timeHL) {
    // Edits line up with Strings by index, and BindControls relies on that order.
    for (size_t i = 0; i < Strings.size(); ++i) Edits[i] = MakeEdit(Strings[i]);
    if (name && forbiddenWords) name->MakeDependant<VSVBA_ConstraintSubstrIC>(*forbiddenWords);
    // Every text but the fourth is folded to plain letters.
    for (size_t i : {0u, 1u, 2u, 4u, 5u}) {
        if (Strings[i]) Strings[i]->MakeDependant<VSVBA_ConstraintSubChar>('\0');
    }
    // The prefix-list cast is tried first so that a prefix list gets its own view. Any other phone
    // list gets the plain view, and no list gives no view, which makes PhonesClick do nothing.
    if (auto* list = dynamic_cast<VPhonePrefixList*>(phones)) {
        PhonesView = list->MakeView<VPPL2TListView>();
    } else if (phones) {
        PhonesView = phones->MakeView<VPL2TListView>();
    }
    if (usersLH) UsersLHEditor = usersLH->MakeEditor();
    if (usersHL) UsersHLEditor = usersHL->MakeEditor();
}

VOneDigInput::~VOneDigInput() = default;

bool VOneDigInput::PhonesShown() const {
    // The windows are found through the phone list's top setting. The list counts as shown when
    // either the phone list window or the phone prefix list window has this channel's list as its
    // model.
    const TListWindows* windows = WindowsOf(Phones);
    if (!windows || !Phones) return false;
    for (IPhoneListWindow* w : {windows->FormPhoneList, windows->FormPhonePrefixList}) {
        if (w && w->GetModel() == Phones) return true;
    }
    return false;
}

bool VOneDigInput::UsersShown(const VUserList* users) const {
    const TListWindows* windows = WindowsOf(users);
    return users && windows && windows->FormUserList && windows->FormUserList->GetModel() == users;
}

std::string VOneDigInput::NumberText() const {
    // For example, Index 0 with no caption and the group disabled gives "1*"; the star is added
    // only when a name edit exists.
    std::string text = RowCaptionText.empty() ? std::to_string(Index + 1) : RowCaptionText;
    if (Edits[0] && !Enabled) text += "*";
    return text;
}

void VOneDigInput::UpdateNumberLabel() { ShowNumber(NumberLabel.get(), NumberText()); }

void VOneDigInput::SetRowCaption(const std::string& caption) {
    RowCaptionText = caption;
    UpdateNumberLabel();
}

void VOneDigInput::BindControls(TRow row) {
    NumberLabel = std::move(row.NumberLabel);
    UpdateNumberLabel();
    // The order matches Strings and Edits, so each edit gets the control for its own text.
    TControlPtr<ITextControl>* edits[] = {&row.Name, &row.StateL, &row.StateH, &row.Fourth, &row.TextLH, &row.TextHL};
    for (size_t i = 0; i < Edits.size(); ++i) BindText(Edits[i], std::move(*edits[i]));
    BindAll(Checks, row.Checks);
    BindAll(Combos, row.Combos);
    if (LogTimeLH) LogTimeLH->BindControl(std::move(row.LogTimeLH));
    if (LogTimeHL) LogTimeHL->BindControl(std::move(row.LogTimeHL));

    // The hint text is looked up through the name setting, or through the phone list when there is
    // no name.
    const VSetting* anchor = Strings[0] ? static_cast<const VSetting*>(Strings[0]) : Phones;
    // Without a phone list the row's button is not taken, and the null that is bound releases the
    // previous button. The hint's %1 becomes the one-based channel number.
    PhonesBtn.Bind(Phones ? std::move(row.Phones) : nullptr, PhonesShown(),
                   FormatMsg(EepromText(anchor, "HintDigInPhones", BuiltInText(U"Telefonní čísla pro digitální vstup %1")),
                             {Index + 1}),
                   [this] { PhonesClick(); });
    UsersLHBtn.Bind(UsersLH ? std::move(row.UsersLH) : nullptr, UsersShown(UsersLH),
                    FormatMsg(EepromText(UsersLH, "HintDigInLHevent",
                                         BuiltInText(U"Uživatelé pro přechod L->H digitálního vstupu %1")),
                              {Index + 1}),
                    [this] { UsersLHClick(); });
    UsersHLBtn.Bind(UsersHL ? std::move(row.UsersHL) : nullptr, UsersShown(UsersHL),
                    FormatMsg(EepromText(UsersHL, "HintDigInHLevent",
                                         BuiltInText(U"Uživatelé pro přechod H->L digitálního vstupu %1")),
                              {Index + 1}),
                    [this] { UsersHLClick(); });
}

void VOneDigInput::BindLogTimes(TControlPtr<ITextControl> minutesLH, TControlPtr<ITextControl> secondsLH,
                                TControlPtr<ITextControl> minutesHL, TControlPtr<ITextControl> secondsHL) {
    // Only log-time settings take minute and second edits; for any other kind of log-time binding
    // these controls are ignored.
    if (auto* lh = dynamic_cast<VSettingWord2LogTime*>(LogTimeLH)) lh->BindMinutesSeconds(std::move(minutesLH), std::move(secondsLH));
    if (auto* hl = dynamic_cast<VSettingWord2LogTime*>(LogTimeHL)) hl->BindMinutesSeconds(std::move(minutesHL), std::move(secondsHL));
}

void VOneDigInput::SetEnabled(bool enabled) {
    Enabled = enabled;
    // Only the name and state edits, the checks and the log times follow the enabled state; the
    // fourth text, the transition texts and the combos are left as they are.
    for (size_t i : {0u, 1u, 2u}) {
        if (Edits[i]) Edits[i]->SetEnabled(enabled);
    }
    for (VSettingBit2Check* check : Checks) {
        if (check) check->SetEnabled(enabled);
    }
    if (LogTimeLH) LogTimeLH->SetEnabled(enabled);
    if (LogTimeHL) LogTimeHL->SetEnabled(enabled);
    // Refreshes the star that marks a disabled channel on the number label.
    UpdateNumberLabel();
}

void VOneDigInput::PhonesClick() {
    if (!PhonesView) return;
    // The view is attached and the button pressed before the editor shows; the callback then keeps
    // the button in step when the window takes or lets go of the list.
    PhonesView->Attach(true);
    PhonesBtn.ListShown(true);
    PhonesView->ShowEditor([this](bool taken) { PhonesBtn.ListShown(taken); });
}

void VOneDigInput::UsersLHClick() {
    if (!UsersLHEditor) return;
    UsersLHEditor->Attach(true);
    UsersLHBtn.ListShown(true);
    UsersLHEditor->ShowEditor([this](bool taken) { UsersLHBtn.ListShown(taken); });
}

void VOneDigInput::UsersHLClick() {
    if (!UsersHLEditor) return;
    UsersHLEditor->Attach(true);
    UsersHLBtn.ListShown(true);
    UsersHLEditor->ShowEditor([this](bool taken) { UsersHLBtn.ListShown(taken); });
}

bool VOneDigInput::Needed(const VConfigByteArray& image) const {
    if (image.GetWriteFull()) return true;
    const std::uint8_t v = Flags ? Flags->GetValue() : 0;
    if (v & KeepFlags) return true;
    // Each mask picks flag bits that count only together with a text: Masks[0] needs the name and
    // one state text, Masks[1] the L->H text and Masks[2] the H->L text. For example, flags 0x01
    // with Masks[0] 0x01, a name and only the H text keep the record.
    if ((v & Masks[0]) && HasBytes(Strings[0]) && (HasBytes(Strings[1]) || HasBytes(Strings[2]))) return true;
    if ((v & Masks[1]) && HasBytes(Strings[4])) return true;
    if ((v & Masks[2]) && HasBytes(Strings[5])) return true;
    if (Phones && !Phones->IsEmpty()) return true;
    // A delay other than 16 on either transition keeps the record, so that a changed delay is
    // written.
    constexpr std::uint16_t kDefaultTime = 16;
    return (TimeLH && TimeLH->GetValue() != kDefaultTime) || (TimeHL && TimeHL->GetValue() != kDefaultTime);
}

void VOneDigInput::LoadDefaults() {
    for (size_t i : {0u, 1u, 2u, 4u, 5u}) {
        // The fourth text is not cleared; it keeps its value.
        if (Strings[i]) Strings[i]->LoadBytes("");
    }
    if (Flags) Flags->LoadValue(0);
    // Address 0 marks the phone list as absent along with the record.
    if (Phones) Phones->GetEep()->SetAddress(0);
    // With AbsentTime negative, both delays keep the values they had.
    if (AbsentTime >= 0) {
        for (VSettingWord* time : {TimeLH, TimeHL}) {
            if (time) time->LoadValue(static_cast<std::uint16_t>(AbsentTime));
        }
    }
}

// --- digital output ---------------------------------------------------------

VOneDigOutput::VOneDigOutput(IMessageSink& messages, int index, const std::vector<std::string>* forbiddenWords,
                             VESGZeltGroup* textsGroup, VSettingVarByteArray* name, VSettingVarByteArray* stateL,
                             VSettingVarByteArray* stateH, VSettingVarByteArray* impulse, VSettingByte* flags,
                             std::array<VSettingBit2Check*, 8> checks, std::array<VSettingByte2TrackBar*, 4> trackBars,
                             std::string groupName, VSetting* duration, VSettingByte2TComboIndex* combo,
                             bool impulseApart)
    : VOneChannelRecord(messages, std::move(groupName), index, textsGroup, 3),
      Strings{name, stateL, stateH, impulse},
      Flags(flags),
      Checks(checks),
      TrackBars(trackBars),
      Duration(duration),
      Combo(combo) {
    // As for inputs, Edits line up with Strings by index.
    for (size_t i = 0; i < Strings.size(); ++i) Edits[i] = MakeEdit(Strings[i]);
    if (name && forbiddenWords) name->MakeDependant<VSVBA_ConstraintSubstrIC>(*forbiddenWords);
    // Commands go without spaces; the impulse text is only folded.
    for (size_t i : {0u, 1u, 2u}) {
        if (Strings[i]) Strings[i]->MakeDependant<VSVBA_ConstraintSubChar>(' ');
    }
    if (impulse) impulse->MakeDependant<VSVBA_ConstraintSubChar>('\0');
    // No command text may be a prefix of another (the impulse text only
    // where the device compares it with the state texts).
    const std::pair<size_t, size_t> pairs[] = {{1, 2}, {1, 3}, {2, 3}};
    for (const auto& [a, b] : pairs) {
        // With impulseApart false, the pairs {1,3} and {2,3} are skipped, and only the two state
        // texts are kept apart from each other.
        if (!impulseApart && b == 3) continue;
        if (Strings[a] && Strings[b]) Strings[a]->MakeDependant<VSVBA_ConstraintDifPref>(Strings[b]);
    }
}

void VOneDigOutput::BindControls(TRow row) {
    NumberLabel = std::move(row.NumberLabel);
    ShowNumber(NumberLabel.get(), std::to_string(Index + 1));
    TControlPtr<ITextControl>* edits[] = {&row.Name, &row.StateL, &row.StateH, &row.Impulse};
    for (size_t i = 0; i < Edits.size(); ++i) BindText(Edits[i], std::move(*edits[i]));
    BindAll(Checks, row.Checks);
    BindAll(TrackBars, row.TrackBars);
    // Duration may be a byte edit or a word edit, and whichever cast matches gets the control; a
    // duration of any other kind does not take it.
    if (auto* byteEdit = dynamic_cast<VSettingByte2TEdit*>(Duration)) byteEdit->BindControl(std::move(row.Duration));
    if (auto* wordEdit = dynamic_cast<VSettingWord2TEdit*>(Duration)) wordEdit->BindControl(std::move(row.Duration));
    if (Combo) Combo->BindControl(std::move(row.Combo));
}

void VOneDigOutput::BindLogTime(TControlPtr<ITextControl> minutes, TControlPtr<ITextControl> seconds) {
    if (auto* logTime = dynamic_cast<VSettingWord2LogTime*>(Duration)) {
        logTime->BindMinutesSeconds(std::move(minutes), std::move(seconds));
    }
}

bool VOneDigOutput::Needed(const VConfigByteArray& image) const {
    if (image.GetWriteFull()) return true;
    if (Flags && (Flags->GetValue() & KeepFlags)) return true;
    const auto& [name, stateL, stateH, impulse] = Strings;
    // With OutputTextsNeedName set, the name is required and any one of the three texts is enough;
    // for example, a pulse text without a name writes nothing. Without that flag, a pulse text
    // alone keeps the record.
    if (image.OutputTextsNeedName) return HasBytes(name) && (HasBytes(stateL) || HasBytes(stateH) || HasBytes(impulse));
    if (name && stateL && stateH && HasBytes(name) && (HasBytes(stateL) || HasBytes(stateH))) return true;
    return HasBytes(impulse);
}

void VOneDigOutput::LoadDefaults() {
    for (VSettingVarByteArray* s : Strings) {
        if (s) s->LoadBytes("");
    }
    if (Flags) Flags->LoadValue(0);
    // Without AbsentPulse, the pulse length keeps its value.
    if (AbsentPulse) AbsentPulse->LoadValue(AbsentPulseCode);
}

// --- counter ----------------------------------------------------------------

VOneCounter::VOneCounter(IMessageSink& messages, int index, VESGZeltGroup* textsGroup, VSettingVarByteArray* name,
                         VSettingVarByteArray* second, VSettingVarByteArray* third, VSettingByte* flags,
                         std::array<VSettingBit2Check*, 8> checks, std::string groupName)
    : VOneChannelRecord(messages, std::move(groupName), index, textsGroup, 8),
      Strings{name, second, third},
      Flags(flags),
      Checks(checks) {
    for (size_t i = 0; i < Strings.size(); ++i) Edits[i] = MakeEdit(Strings[i]);
}

void VOneCounter::BindControls(TRow row) {
    NumberLabel = std::move(row.NumberLabel);
    ShowNumber(NumberLabel.get(), std::to_string(Index + 1));
    TControlPtr<ITextControl>* edits[] = {&row.Name, &row.Second, &row.Third};
    for (size_t i = 0; i < Edits.size(); ++i) BindText(Edits[i], std::move(*edits[i]));
    BindAll(Checks, row.Checks);
}

bool VOneCounter::Needed(const VConfigByteArray& image) const {
    // A counter is written only in write-full mode or when its name has bytes; its other texts and
    // flags alone do not keep it.
    return image.GetWriteFull() || HasBytes(Strings[0]);
}

void VOneCounter::LoadDefaults() {
    for (VSettingVarByteArray* s : Strings) {
        if (s) s->LoadBytes("");
    }
    if (Flags) Flags->LoadValue(0);
}

// --- send event -------------------------------------------------------------

VOneSendEvent::VOneSendEvent(IMessageSink& messages, int index, std::string captionKey, std::string captionDefault,
                             std::string hintKey, std::string /*unused*/, VSettingBitByte* flags, VOrvXmlNode* node,
                             std::string groupName)
    : VEepSettingGroup(messages, std::move(groupName)),
      Index(index),
      CaptionKey(std::move(captionKey)),
      CaptionDefault(std::move(captionDefault)),
      Flags(flags) {
    // Without a flag byte no checks are made; Checks stays all null, which BindAll skips.
    if (!flags) return;
    for (int b = 0; b < 8; ++b) {
        // Bit b gets a check whose hint number is b+1, so bits 0 to 7 show as 1 to 8.
        VSettingBit2Check* check = flags->GetBit(b)->MakeDependant<VSettingBit2Check>(
            TControlPtr<ICheckControl>(), hintKey, "HintDefaultFormat", b + 1, false, false, "", "", -2,
            "SendEvents", CaptionKey, CaptionDefault);
        // Bit b is tied to the XML child "T" followed by b+1; for example, bit 0 goes to "T1".
        if (node) check->SetXmlNode(node->GetNode(FormatMsg("T%1", {b + 1}), true));
        Checks[static_cast<size_t>(b)] = check;
    }
}

void VOneSendEvent::BindControls(TRow row) {
    // The labels are only written, but marked as bound here like every
    // bound control, so that a row taken over by another event is left alone.
    for (TControlPtr<ITextControl>* label : {&IndexLabel, &CaptionLabel}) {
        // A label is released only if this group connected it, so a label another event has taken
        // over is left alone.
        if (*label && (*label)->IsBoundHere()) (*label)->Disconnect();
    }
    IndexLabel = std::move(row.IndexLabel);
    CaptionLabel = std::move(row.CaptionLabel);
    for (TControlPtr<ITextControl>* label : {&IndexLabel, &CaptionLabel}) {
        if (!*label) continue;
        (*label)->Connect({});
        (*label)->SetVisible(true);
    }
    char hex[3];
    // The index is shown as two uppercase hex digits; for example, Index 10 shows "0A". Masking
    // with 0xFF keeps the text within two digits and the ending 0 of the three-byte buffer.
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(Index & 0xFF));
    ShowNumber(IndexLabel.get(), hex);
    if (CaptionLabel) CaptionLabel->SetText(Caption());
    BindAll(Checks, row.Checks);
}

std::string VOneSendEvent::Caption() const {
    // Without a flag byte or a top setting, the built-in default text is shown.
    if (!Flags || !Flags->GetTop()) return CaptionDefault;
    return Flags->GetTop()->Services().Texts.SuffixedText("SendEvents", CaptionKey, CaptionDefault);
}

bool VOneSendEvent::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    return VEepSettingGroup::Write(image, position, measureOnly);
}

int VOneSendEvent::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    // The record is always one byte long; an unread byte sets the error flag, but 1 is still
    // reported.
    if (!(image.GetByteStatus(position) & mask)) error = true;
    return 1;
}

TParseResult VOneSendEvent::Parse(VConfigByteArray& image, int& position, int length) {
    if (length == 0) DebugAlert("jak muzes?");
    return VEepSettingGroup::Parse(image, position, length);
}

// --- event ------------------------------------------------------------------

VOneEvent::VOneEvent(IMessageSink& messages, int index, VUserList* users, std::string groupName)
    : VEepSettingGroup(messages, std::move(groupName)), Index(index), Users(users) {}

bool VOneEvent::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    // The event is written in write-full mode or when its user list holds anyone; otherwise the
    // group is disabled and nothing is laid out.
    const bool needed = image.GetWriteFull() || (Users && !Users->IsEmpty());
    SetEnabled(needed);
    if (!needed) return true;
    // In measure-only mode only position advances, so the size is counted without touching the
    // image.
    if (!measureOnly) image.setShowingByte(position, static_cast<std::uint8_t>(Index));
    ++position;
    WriteChildren(image, position, measureOnly);
    return true;
}

int VOneEvent::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    if (!(image.GetByteStatus(position) & mask)) {
        error = true;
        return 0;
    }
    // A matching index byte counts as 1, plus the children measured from the next byte.
    if (image.GetByte(mask, position) == Index) return 1 + VEepSettingGroup::Measure(image, position + 1, error, mask);
    // Another index means the event is absent: the user list's address is reset and the length is
    // 0.
    if (Users) Users->GetEep()->SetAddress(kAddrUnset);
    return 0;
}

TParseResult VOneEvent::Parse(VConfigByteArray& image, int& position, int length) {
    // A different index byte means this event was not stored; nothing is consumed and position
    // stays where it was.
    if (image.GetShowingByte(position) != Index) return TParseResult::Parsed;
    ++position;
    // The index byte is consumed here, so the children get the remaining length - 1.
    return VEepSettingGroup::Parse(image, position, length - 1);
}

std::string VOneDigInput::NameText() const { return Stored(Strings[0]); }
// active selects the H text (index 2), otherwise the L text (index 1).
std::string VOneDigInput::StateText(bool active) const { return Stored(Strings[active ? 2 : 1]); }
std::string VOneDigOutput::NameText() const { return Stored(Strings[0]); }
// on selects the H text (index 2), off the L text (index 1).
std::string VOneDigOutput::StateText(bool on) const { return Stored(Strings[on ? 2 : 1]); }
std::string VOneDigOutput::ImpulseText() const { return Stored(Strings[3]); }

}  // namespace qv
