/*
 * Implements SMS and DTMF-call actions. Each keeps its text in three copies (current, committed,
 * and a snapshot for the editor window) and its users as one reference list in the global user
 * list, reached through RefIndex. An action is written to and read from its action string and an
 * XML element. When bound, it shows its text in a label and an editor; each edit is validated by
 * ReadView and reported to the owning list. Opening the users window swaps the text controls (and
 * a DTMF action's play button) for the window's, and closing it brings the old ones back.
 */
#include "devices/qv6/actions.h"

#include <algorithm>

#include "controls/sound_queue.h"
#include "core/color.h"
#include "core/format.h"
#include "core/text_source.h"
#include "core/xml_tree.h"
#include "devices/qv6/dtmf_wave.h"
#include "devices/qv6/qv6_windows.h"
#include "devices/qv6/user_texts.h"

namespace qv {
namespace {

// The sound-queue name PlayTones uses, and the users button's glyphs while its editor window is
// open or closed.
constexpr char kSoundName[] = "AudioLoop1";
constexpr char kGlyphOpen[] = "GLYPH_KLIC_PRESSED";
constexpr char kGlyphClosed[] = "GLYPH_KLIC_NORMAL";
// The users' address and the length byte before the text.
constexpr std::size_t kActionHead = 3;

// Uppercases ASCII letters only; every other byte stays as it is.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Lets a label and an editor go: emptied, disabled, the editor's hooks cut.
void LetTextsGo(ITextControl* label, ITextControl* editor, int& updateCounter) {
    if (label) {
        label->SetText({});
        label->SetEnabled(false);
    }
    // Raising updateCounter around SetText makes EditorChange ignore the change event this empties
    // the editor with.
    if (editor) {
        if (editor->IsBoundHere()) editor->Disconnect();
        ++updateCounter;
        editor->SetText({});
        --updateCounter;
        editor->SetEnabled(false);
    }
}

// Unhooks only when IsBoundHere reports true, then disables the button in every case.
void LetButtonGo(IButtonControl* button) {
    if (!button) return;
    if (button->IsBoundHere()) button->Disconnect();
    button->SetEnabled(false);
}

}  // namespace

std::string ValidateSmsText(std::string_view text) { return FoldGsmText(text); }

// Example: "12Ab p#x" gives "12ab,#". A becomes a, p becomes ",", and the space and x are dropped.
std::string FilterDtmfTones(std::string_view text) {
    std::string tones;
    tones.reserve(text.size());
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || c == '*' || c == '#' || c == ',' || (c >= 'a' && c <= 'd')) {
            tones.push_back(c);
        } else if (c >= 'A' && c <= 'D') {
            tones.push_back(static_cast<char>(c - 'A' + 'a'));
        } else if (c == 'P' || c == 'p') {
            tones.push_back(',');
        }
    }
    return tones;
}

// --- VAction ----------------------------------------------------------------

VAction::~VAction() {
    // The owning list is told before the action's members go.
    if (Owner) Owner->NotifyActionRemoved(this);
}

// An action without data of its own is a single zero byte.
std::string VAction::GetEepData() const { return std::string(1, '\0'); }

bool VAction::Commit() {
    // The base has no data of its own, so it reports no change.
    CommittedOnce_ = true;
    Clean_ = true;
    return false;
}

std::function<void()> VAction::LoadUndo() {
    // Saves both flags by value. The closure holds `this`, so it must not outlive the action.
    return [this, once = CommittedOnce_, clean = Clean_] {
        CommittedOnce_ = once;
        Clean_ = clean;
    };
}

// --- VActionWithUsers -------------------------------------------------------

VActionWithUsers::VActionWithUsers(VActionList* owner, VMostGlobalUserList* userList)
    : VAction(owner), UserList(userList) {
    // Without a user list RefIndex stays -1, and the methods below check it before using the
    // reference list.
    if (UserList) RefIndex = UserList->AddRefList(this);
}

VActionWithUsers::~VActionWithUsers() {
    // Both text pairs are let go, the bound one and the pair set aside while the users window is
    // open, before the binding and then the reference list are given up.
    ReleaseTexts();
    LetTextsGo(SavedLabel.get(), SavedEditor.get(), UpdateCounter);
    FreeUsersBinding();
    if (UserList && RefIndex >= 0) UserList->ReleaseRefList(RefIndex, this);
}

void VActionWithUsers::SetRefIndex(int index) {
    RefIndex = index;
    // A non-negative index is only stored.
    if (index >= 0) return;
    // The user list is going and has freed its views, the binding among them.
    UserList = nullptr;
    UsersBinding = nullptr;
}

void VActionWithUsers::RefListChanged() {
    if (Owner) Owner->Changed(Owner);
}

const std::vector<int>& VActionWithUsers::Users() const {
    // A static empty vector keeps the returned reference valid after the user list is gone.
    static const std::vector<int> kNone;
    return UserList ? UserList->RefList(RefIndex).Users : kNone;
}

std::string VActionWithUsers::EepromText(const char* key, std::u32string_view def) const {
    const VSettingTop* top = Owner ? Owner->GetTop() : nullptr;
    // The built-in default is looked up as key `key` of section "EEPROM" in the top setting's
    // texts. Without a top, the default itself is used.
    const std::string text = BuiltInText(def);
    return top ? top->Services().Texts.Text("EEPROM", key, text) : text;
}

std::string VActionWithUsers::GetDisplayText() const {
    // The first placeholder gets the number of users, the second the current text.
    return FormatMsg(EepromText(VisualKey(), VisualDefault()), {static_cast<int>(Users().size()), Text_});
}

void VActionWithUsers::SetText(std::string text) { Text_ = std::move(text); }

// --- action string ----------------------------------------------------------

std::string VActionWithUsers::GetEepData() const {
    // Example: an SMS action (kind 1) with reference-list address 0x1234 and text "AB" gives the
    // bytes 1, 0x34, 0x12, 2, 'A', 'B'. A text longer than 251 characters is cut to 251.
    const int address = UserList ? UserList->RefList(RefIndex).Address : 0;
    const std::size_t n = std::min(Text_.size(), kMaxActionText);
    std::string data;
    data.reserve(kActionHead + 1 + n);
    data.push_back(static_cast<char>(Kind()));
    data.push_back(static_cast<char>(address & 0xFF));
    data.push_back(static_cast<char>(address >> 8 & 0xFF));
    data.push_back(static_cast<char>(n));
    data.append(Text_, 0, n);
    return data;
}

bool VActionWithUsers::SetEepData(std::string_view data) {
    // The users' address and the length byte are always there.
    if (data.size() < kActionHead || !UserList || RefIndex < 0) return false;
    // Example: 0x34, 0x12, 2, 'A', 'B' gives address 0x1234 and text "AB".
    const int address = static_cast<std::uint8_t>(data[0]) | static_cast<std::uint8_t>(data[1]) << 8;
    UserList->SetRefListAddress(RefIndex, address);
    const bool adopted = UserList->AdoptParsedRefList(RefIndex);
    // The length byte is not trusted: the record's length counts.
    Text_ = std::string(data.substr(kActionHead));
    // The text is taken even when the reference list is refused. Only that refusal makes the
    // result false.
    return adopted;
}

// --- commit and revert ------------------------------------------------------

bool VActionWithUsers::IsModified() const {
    // Modified when either the text or the users differ from what was committed.
    return Text_ != CommittedText_ || (UserList && UserList->IsRefListModified(RefIndex));
}

bool VActionWithUsers::Revert() {
    // Both parts are always reverted, and the result is true when either changed.
    const bool users = UserList && RefIndex >= 0 && UserList->RevertRefList(RefIndex);
    const bool text = Text_ != CommittedText_;
    Text_ = CommittedText_;
    return users || text;
}

bool VActionWithUsers::Commit() {
    VAction::Commit();
    // The base sets the committed-once and clean flags before the users and the text are
    // committed.
    const bool users = UserList && RefIndex >= 0 && UserList->CommitRefList(RefIndex);
    const bool text = Text_ != CommittedText_;
    CommittedText_ = Text_;
    return users || text;
}

void VActionWithUsers::SaveSnapshot() {
    // Taken when the editor window opens, so it can be put back when the window closes without
    // "OK".
    if (UserList && RefIndex >= 0) UserList->SaveRefListSnapshot(RefIndex);
    SnapshotText_ = Text_;
}

void VActionWithUsers::RestoreSnapshot() {
    if (UserList && RefIndex >= 0) UserList->RestoreRefListSnapshot(RefIndex);
    Text_ = SnapshotText_;
}

std::function<void()> VActionWithUsers::LoadUndo() {
    // Chains the base's undo, so both flags and all three text copies come back together.
    return [this, base = VAction::LoadUndo(), text = Text_, committed = CommittedText_, snapshot = SnapshotText_] {
        base();
        Text_ = text;
        CommittedText_ = committed;
        SnapshotText_ = snapshot;
    };
}

// --- XML --------------------------------------------------------------------

bool VActionWithUsers::LoadFromXml(VOrvXmlNode* node) {
    // A missing node counts as loaded, and a missing text child leaves the text as it was.
    if (!node) return true;
    if (UserList && RefIndex >= 0) UserList->LoadRefListFromXml(node, RefIndex);
    if (const VOrvXmlNode* text = node->FirstChildNamed(Upper(TextElementName()))) Text_ = text->GetText();
    return true;
}

void VActionWithUsers::SaveToXml(VOrvXmlNode* parent) {
    if (!parent) return;
    // The users go first, then the text child.
    VOrvXmlNode* node = parent->AddChild(ElementName());
    SaveUsersToXml(node);
    node->AddChild(TextElementName())->SetText(Text_);
}

void VActionWithUsers::SaveUsersToXml(VOrvXmlNode* node) {
    if (UserList && RefIndex >= 0) UserList->SaveRefListToXml(node, RefIndex);
}

// --- controls ---------------------------------------------------------------

void VActionWithUsers::ReleaseTexts() {
    LetTextsGo(Label.get(), Editor.get(), UpdateCounter);
    // The references are dropped after the controls are emptied and disabled.
    Label.reset();
    Editor.reset();
}

void VActionWithUsers::FreeUsersBinding() {
    VQV6UserList2Form* binding = UsersBinding;
    // Cleared before the view is destroyed, so nothing reached during destruction sees this
    // binding.
    UsersBinding = nullptr;
    if (!binding) return;
    // The binding goes without telling this action again.
    binding->OnShown = nullptr;
    if (IButtonControl* button = binding->GetButton()) button->SetEnabled(false);
    // Without a user list the view is not destroyed here, since SetRefIndex(-1) means the list has
    // already freed its views.
    if (UserList) UserList->DestroyView(binding);
}

void VActionWithUsers::BindTexts(TControlPtr<ITextControl> label, TControlPtr<ITextControl> editor) {
    // Captions and value are written before the editor is hooked, so that SetText is not taken for
    // an edit.
    ReleaseTexts();
    Label = std::move(label);
    Editor = std::move(editor);
    UpdateCaptions();
    UpdateView();
    if (Label) Label->SetEnabled(true);
    if (Editor) {
        TControlEvents events;
        events.OnChange = [this] { EditorChange(); };
        events.OnFocusExit = [this] { EditorExit(); };
        Editor->Connect(std::move(events));
        Editor->SetEnabled(true);
    }
}

void VActionWithUsers::BindControls(TControlPtr<ITextControl> label, TControlPtr<ITextControl> editor,
                                    TControlPtr<IButtonControl> usersButton, TControlPtr<IButtonControl> playButton) {
    // An SMS action has no tones to play.
    if (playButton) playButton->SetEnabled(false);
    BindTexts(std::move(label), std::move(editor));
    // A binding serves one button: the one bound before goes with it (and
    // lets an editor window it had open go).
    FreeUsersBinding();
    if (!usersButton || !UserList) return;
    usersButton->SetEnabled(true);
    UsersBinding = UserList->MakeView<VQV6UserList2Form>(GetEditorFormClass(), Owner, this, this,
                                                         std::move(usersButton), kGlyphOpen, kGlyphClosed);
    UsersBinding->OnShown = [this](bool shown) {
        // Closing counts as cancelled unless the binding reports that the window was accepted.
        // Opening clears the flag.
        EditCancelled_ = !shown && !(UsersBinding && UsersBinding->WasAccepted());
        UsersWindowShown(shown);
    };
}

void VActionWithUsers::UpdateCaptions() {
    // The label gets the action's description, and the users binding refreshes its own captions.
    if (Label) Label->SetText(EepromText(DescKey(), DescDefault()));
    if (UsersBinding) UsersBinding->Refresh();
}

void VActionWithUsers::Edit() {
    // Last: the modal window may outlive this action.
    if (UsersBinding) UsersBinding->ButtonClick();
}

IQV6UserListWindow* VActionWithUsers::UsersWindow() const {
    // Null unless the binding is attached to its window.
    return UsersBinding && UsersBinding->IsAttached() ? UsersBinding->GetWindow() : nullptr;
}

void VActionWithUsers::SwapWindowTexts(bool shown, const char* editorName) {
    if (shown) {
        IQV6UserListWindow* window = UsersWindow();
        // Without the window nothing is swapped, so closing rebinds the saved pair, which then
        // holds no controls.
        if (!window) return;
        LetTextsGo(Label.get(), Editor.get(), UpdateCounter);
        SavedLabel = std::move(Label);
        SavedEditor = std::move(Editor);
        BindTexts(window->Text(qv6uw::kLabelMain), window->Text(editorName));
        return;
    }
    // BindTexts lets the window's pair go and takes back the saved one.
    BindTexts(std::move(SavedLabel), std::move(SavedEditor));
}

// --- view -------------------------------------------------------------------

bool VActionWithUsers::ReadView() {
    if (!Editor) return false;
    const std::string shown = Editor->GetText();
    ViewText = Validate(shown);
    const bool invalid = ViewText != shown;
    // Example for DTMF: the editor holds "12x" and the value becomes "12". The text shows red and
    // Text_ becomes "12", so the result is true. The editor's own text is replaced only by
    // UpdateView (on leaving the editor).
    Editor->SetFontColor(invalid ? VSetting::ColorRed : ViewText != CommittedText_ ? VSetting::ColorBlue : clWindowText);
    if (ViewText != Text_) {
        Text_ = ViewText;
        return true;
    }
    return invalid;
}

bool VActionWithUsers::UpdateView() {
    if (!Editor) return false;
    const std::string shown = Editor->GetText();
    const bool invalid = Validate(shown) != shown;
    ++UpdateCounter;
    // UpdateCounter keeps this SetText from reaching EditorChange.
    Editor->SetText(Text_);
    --UpdateCounter;
    Editor->SetFontColor(clWindowText);
    ViewText = Text_;
    return invalid || shown != Text_;
}

void VActionWithUsers::EditorChange() {
    // A change the form made itself, or one that leaves the value unchanged and valid, is not
    // reported.
    if (UpdateCounter > 0 || !ReadView()) return;
    Clean_ = false;
    if (Owner) Owner->Changed(Owner);
}

void VActionWithUsers::EditorExit() { UpdateView(); }

// --- SMS --------------------------------------------------------------------

std::string VActionSMS::GetEditorFormClass() const { return qv6ae::kSmsClass; }

// Looked up as key "ActionSMShint", with the literal as the default.
std::string VActionSMS::GetHint() const { return EepromText("ActionSMShint", U"Zaslat uživatelům"); }

void VActionSMS::UsersWindowShown(bool shown) { SwapWindowTexts(shown, qv6ae::kMemo1); }

// --- DTMF -------------------------------------------------------------------

VActionDTMF::~VActionDTMF() {
    // The base destructor then lets the texts and the users binding go.
    LetButtonGo(PlayButton.get());
    LetButtonGo(SavedPlayButton.get());
}

std::string VActionDTMF::GetEditorFormClass() const { return qv6ae::kDtmfClass; }

std::string VActionDTMF::GetHint() const { return EepromText("ActionDTMFhint", U"Volat uživatelům"); }

void VActionDTMF::BindPlayButton(TControlPtr<IButtonControl> button) {
    LetButtonGo(PlayButton.get());
    PlayButton = std::move(button);
    // A null button only lets the old one go.
    if (!PlayButton) return;
    TControlEvents events;
    events.OnChange = [this] { PlayTones(); };
    PlayButton->Connect(std::move(events));
    PlayButton->SetEnabled(true);
}

void VActionDTMF::BindControls(TControlPtr<ITextControl> label, TControlPtr<ITextControl> editor,
                               TControlPtr<IButtonControl> usersButton, TControlPtr<IButtonControl> playButton) {
    // Bound here so the base, which is passed null, does not disable it.
    BindPlayButton(std::move(playButton));
    VActionWithUsers::BindControls(std::move(label), std::move(editor), std::move(usersButton), nullptr);
}

void VActionDTMF::UsersWindowShown(bool shown) {
    if (shown) {
        IQV6UserListWindow* window = UsersWindow();
        if (!window) return;
        // On open, the frame's play button is set aside and the window's one takes over. On close,
        // the saved one comes back.
        LetButtonGo(PlayButton.get());
        SavedPlayButton = std::move(PlayButton);
        BindPlayButton(window->Button(qv6ae::kBBtnPlay));
    } else {
        BindPlayButton(std::move(SavedPlayButton));
    }
    SwapWindowTexts(shown, qv6ae::kMemo2);
}

bool VActionDTMF::LoadFromXml(VOrvXmlNode* node) {
    const bool loaded = VActionWithUsers::LoadFromXml(node);
    // What an action string holds; a longer string of tones is cut.
    if (Text().size() > kMaxActionText) SetText(Text().substr(0, kMaxActionText));
    return loaded;
}

void VActionDTMF::PlayTones() {
    // Plays the current value, not the committed one. It needs the user list to reach the windows,
    // and nothing plays without a sound queue.
    const TQV6Windows* windows = UserList ? UserList->GetWindows() : nullptr;
    if (!windows || !windows->Sound) return;
    windows->Sound->AddSound(kSoundName, MakeDtmfWave(Text()));
    windows->Sound->PlaySound(kSoundName);
}

}  // namespace qv
