/*
 * Keeps a selection of users from a global user list, stored as one byte per user position. In the
 * configuration image the entries sit behind a pointer and end with the byte 255; in XML each one
 * is a "User" child carrying a globalID attribute. VUserList keeps Current and Committed entry
 * lists and holds one reference in the global list for each Current entry. Parse and LoadFromXml
 * fill Committed, and Revert then carries it into Current while moving the references.
 * VUserList2VTV attaches the shared user-list window to a selection and passes the window's edits
 * on to it.
 */
#include "settings/user_lists.h"

#include <algorithm>
#include <charconv>

#include "core/language.h"
#include "core/xml_tree.h"
#include "settings/config_image.h"
#include "settings/global_users.h"
#include "settings/list_texts.h"

namespace qv {
namespace {

constexpr std::uint8_t kEndMark = 255;

}  // namespace

// --- layout element ---------------------------------------------------------

bool VUserList2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    // When the image is not written in full, an empty list takes no bytes. The pointer is set to
    // kAddrUnset, and the element is marked changed when StoreAddress reports true.
    if (!image.GetWriteFull() && list_.IsEmpty()) {
        if (pointer_->StoreAddress(kAddrUnset)) SetChanged(true);
        return true;
    }
    PointAt(image, position, measureOnly);
    // One byte per entry, then the end mark, so the entries {3, 7} take the three bytes 03 07 FF.
    // A measuring pass only advances the position.
    for (const std::uint8_t entry : list_.Entries()) {
        if (!measureOnly) image.setShowingByte(position, entry);
        ++position;
    }
    if (!measureOnly) image.setShowingByte(position, kEndMark);
    ++position;
    return true;
}

int VUserList2Eep::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    // An unset pointer means the list takes no bytes in the image.
    if (pointer_->GetAddress() == kAddrUnset) return 0;
    for (int at = position;; ++at) {
        // Running past the image, or reaching a byte outside `mask`, sets `error`. That byte is
        // still counted.
        if (at >= image.GetAllocSize() || !(image.GetByteStatus(at) & mask)) {
            error = true;
            return at + 1 - position;
        }
        // The count includes the end mark: starting at 100 with the mark at 102 gives 3.
        if (image.GetByte(mask, at) == kEndMark) return at + 1 - position;
    }
}

TParseResult VUserList2Eep::Parse(VConfigByteArray& image, int& position, int /*length*/) {
    // Cleared first, so an unset pointer parses as an empty list.
    list_.ClearParsedEntries();
    if (pointer_->GetAddress() == kAddrUnset) return TParseResult::Parsed;
    // Reads until the end mark or the image's end, ignoring `length`. The position is left just
    // past the mark.
    while (position < image.GetAllocSize()) {
        const std::uint8_t byte = image.GetShowingByte(position++);
        if (byte == kEndMark) break;
        list_.AddParsedEntry(byte);
    }
    return TParseResult::Parsed;
}

// --- editor binding ---------------------------------------------------------

VUserList2VTV::VUserList2VTV(VUserList* selection) : VSetting(selection), selection_(selection) {}

VUserList2VTV::~VUserList2VTV() {
    // Without the window's reaction: the binding is going.
    if (IUserListWindow* window = Window(); window && Attached && window->GetModel() == selection_) {
        window->SetModel(nullptr, nullptr);
    }
}

IUserListWindow* VUserList2VTV::Window() const {
    const VSettingTop* top = GetTop();
    // Null when there is no top setting or no list windows.
    return top && top->GetListWindows() ? top->GetListWindows()->FormUserList : nullptr;
}

std::string VUserList2VTV::GetCaption() const { return selection_->GetCaption(); }

void VUserList2VTV::Attach(bool flag) {
    IUserListWindow* window = Window();
    // Always detaches first. Attached becomes true only when `flag` is set and a window exists.
    if (window) window->SetModel(nullptr, nullptr);
    Attached = false;
    if (!flag || !window) return;
    Attached = true;
    window->SetModel(selection_, this);
    UpdateView();
}

void VUserList2VTV::ShowEditor(TListOwnerNotify notify) {
    IUserListWindow* window = Window();
    if (!window) return;
    window->SetOwner(std::move(notify));
    window->UpdateCaption();
    window->ShowWindow();
}

void VUserList2VTV::EditClick() {
    Attach(true);
    // Attaches the window and shows it with a notification that ignores its argument.
    ShowEditor([](bool) {});
}

std::string VUserList2VTV::GlobalTreeGetText(int node, int column) const {
    const VGlobalUserList* global = selection_->GetGlobalList();
    return global ? global->Text(node, UserFieldOfColumn(column)) : std::string();
}

void VUserList2VTV::GlobalTreeNewText(int node, int column, std::string_view text) {
    VGlobalUserList* global = selection_->GetGlobalList();
    if (!global) return;
    // When the global list refuses the text, nothing is marked changed or committed. A warning
    // appears only if the global list has a top setting.
    if (!global->SetCommittedText(node, UserFieldOfColumn(column), text)) {
        // A phone that stands for no number: the stored one stays, and the
        // user hears why.
        if (const VSettingTop* top = global->GetTop())
            top->Services().Messages.ShowWarning(PhoneNotStoredText(*global, std::string(text)));
        return;
    }
    selection_->Changed(selection_);
    selection_->RequestCommit();
    UpdateView();
}

std::string VUserList2VTV::SelectionTreeGetText(int node, int column) const {
    const VGlobalUserList* global = selection_->GetGlobalList();
    // UserOf yields -1 for entries that name no user, which then show empty text.
    const int user = selection_->UserOf(node);
    return global && user >= 0 ? global->Text(user, UserFieldOfColumn(column)) : std::string();
}

bool VUserList2VTV::UpdateView() {
    IUserListWindow* window = Window();
    // Does nothing unless this binding is attached and the window shows this selection. The
    // selection count includes entries that name no user.
    if (!Attached || !window || window->GetModel() != selection_) return false;
    const VGlobalUserList* global = selection_->GetGlobalList();
    window->ShowCounts(global ? global->UserCount() : 0, static_cast<int>(selection_->Entries().size()));
    return true;
}

bool VUserList2VTV::HasError(bool /*strict*/) const {
    IUserListWindow* window = Window();
    return Attached && window && window->GetModel() == selection_;
}

bool VUserList2VTV::LanguageChanged() {
    IUserListWindow* window = Window();
    // The caption is only updated; a change is never reported.
    if (Attached && window && window->GetModel() == selection_) window->SetCaption(GetCaption());
    return false;
}

// --- the selection ----------------------------------------------------------

VUserList::VUserList(VSetting* owner, VGlobalUserList* globalList, std::string captionSection,
                     std::string captionKey, std::string captionDefault, int listNumber)
    : VSetting(owner),
      Eep(std::make_unique<VUserList2Eep>(*this)),
      GlobalList(globalList),
      CaptionSection(std::move(captionSection)),
      CaptionKey(std::move(captionKey)),
      CaptionDefault(std::move(captionDefault)),
      ListNumber(listNumber) {}

VUserList::~VUserList() {
    // Editors is emptied before the editors are destroyed, so nothing reached during their
    // destruction sees them in the list. The references of the Current entries are given back
    // afterwards.
    std::vector<std::unique_ptr<VUserList2VTV>> editors = std::move(Editors);
    Editors.clear();
    editors.clear();
    if (GlobalList) {
        for (size_t i = 0; i < Current.size(); ++i) GlobalList->decRefCount(this, Current[i]);
    }
}

std::string VUserList::GetCaption() const {
    return ListCaption(*this, CaptionSection, CaptionKey, CaptionDefault, ListNumber);
}

void VUserList::SetXmlNode(VOrvXmlNode* node) {
    XmlNode = node;
    // Marks the node so that loading a file replaces its children instead of merging them.
    if (node) node->SetReplaceOnLoad(true);
}

int VUserList::UserOf(int index) const {
    // -1 for an index outside Current, for a missing global list, or for a position at which the
    // global list has no user.
    if (index < 0 || index >= static_cast<int>(Current.size()) || !GlobalList) return -1;
    const int user = Current[static_cast<size_t>(index)];
    return GlobalList->IsUser(user) ? user : -1;
}

bool VUserList::AddUser(int position) {
    // The stored entry is clamped into a byte, 0 to 255. The new entry changes the selection and
    // asks for a commit.
    Current.push_back(static_cast<std::uint8_t>(std::clamp(position, 0, 255)));
    if (GlobalList) GlobalList->incRefCount(this, position);
    Changed(this);
    RequestCommit();
    return true;
}

void VUserList::DeleteUser(int index) {
    if (index < 0 || index >= static_cast<int>(Current.size())) return;
    if (GlobalList) GlobalList->decRefCount(this, Current[static_cast<size_t>(index)]);
    Current.erase(Current.begin() + index);
    Changed(this);
    RequestCommit();
}

bool VUserList::AddNewGlobalUser() {
    // Adds a user to the global list only, not to this selection, and then reports the selection
    // as changed.
    if (!GlobalList || !GlobalList->AddNewUser()) return false;
    Changed(this);
    return true;
}

bool VUserList::DeleteGlobalUser(int position) { return GlobalList && GlobalList->DeleteUser(position); }

int VUserList::FindUser(std::string_view name, std::string_view phone, std::string_view prefix,
                        std::string_view code) const {
    if (!GlobalList) return -1;
    // Returns the first global user whose four fields all match exactly, or -1 if there is none.
    for (int u = 0; u < GlobalList->UserCount(); ++u) {
        if (GlobalList->Text(u, ufName) == name && GlobalList->Text(u, ufPhone) == phone &&
            GlobalList->Text(u, ufPrefix) == prefix && GlobalList->Text(u, ufCode) == code) {
            return u;
        }
    }
    return -1;
}

void VUserList::GetRowText(int index, std::string& text) const {
    const int user = UserOf(index);
    text.clear();
    // Fields are separated by tabs and the row ends with CR LF. An entry that names no user still
    // gives the tabs with empty fields.
    for (int f = 0; f < kUserFields; ++f) {
        if (f > 0) text += '\t';
        if (user >= 0) text += GlobalList->Text(user, f);
    }
    text += "\r\n";
}

bool VUserList::RenumberAfterDelete(int index) {
    // Current becomes the committed baseline. Entries naming the deleted user are dropped and
    // higher ones move down one: with index 2, {1, 2, 4} becomes {1, 3} and the result is true.
    Committed = Current;
    bool referred = false;
    std::vector<std::uint8_t> kept;
    kept.reserve(Committed.size());
    for (const std::uint8_t entry : Committed) {
        if (entry >= index) referred = true;
        if (entry == index) continue;
        kept.push_back(entry > index ? static_cast<std::uint8_t>(entry - 1) : entry);
    }
    Committed = std::move(kept);
    // The current entries follow at once, so the entry counts stay right
    // whether or not the selection is clean.
    Revert();
    return referred;
}

void VUserList::ClearParsedEntries() {
    Committed.clear();
    // Current follows at once, giving back the references of its old entries.
    Revert();
}

void VUserList::AddParsedEntry(std::uint8_t position) {
    Committed.push_back(position);
    Changed(this);
    // Each parsed entry reaches Current at once, through Revert, with its reference taken.
    Revert();
}

VUserList2VTV* VUserList::MakeEditor() {
    // The selection owns the editor. The returned pointer stays valid until DestroyEditor or the
    // selection's destruction.
    Editors.push_back(std::make_unique<VUserList2VTV>(this));
    return Editors.back().get();
}

void VUserList::DestroyEditor(VUserList2VTV* editor) {
    auto it = std::find_if(Editors.begin(), Editors.end(), [editor](const auto& e) { return e.get() == editor; });
    if (it == Editors.end()) return;
    // The editor is moved out of the list before the erase, so it is destroyed only when the
    // function returns.
    std::unique_ptr<VUserList2VTV> freed = std::move(*it);
    Editors.erase(it);
}

bool VUserList::DoOperation(VSettingOperation op) {
    const bool changed = VSetting::DoOperation(op);
    // The broadcast comes first in the expression, so it runs even when the base already reported
    // a change.
    return BroadcastOperation(Editors, op) || changed;
}

void VUserList::Refresh() {
    for (size_t i = 0; i < Editors.size(); ++i) Editors[i]->Refresh();
    VSetting::Refresh();
    // The layout element learns of an entry change only here. Revert sets PendingLayoutChange and
    // this clears it.
    Eep->SetChanged(PendingLayoutChange);
    PendingLayoutChange = false;
}

bool VUserList::Commit() {
    if (Committed == Current) return false;
    Committed = Current;
    return true;
}

bool VUserList::Revert() {
    if (Current == Committed) return false;
    if (GlobalList) {
        // References move from the old entries to the committed ones, so each Current entry holds
        // exactly one reference.
        for (const std::uint8_t entry : Current) GlobalList->decRefCount(this, entry);
    }
    Current = Committed;
    if (GlobalList) {
        for (const std::uint8_t entry : Current) GlobalList->incRefCount(this, entry);
    }
    PendingLayoutChange = true;
    return true;
}

bool VUserList::LoadFromXml() {
    if (!XmlNode) return true;
    std::vector<std::uint8_t> loaded;
    bool dropped = false;
    for (size_t i = 0; i < XmlNode->ChildCount(); ++i) {
        const VOrvXmlNode& child = *XmlNode->Child(static_cast<ptrdiff_t>(i));
        // Only children named "user", in any case, are read. Other children are skipped.
        if (child.UpperName() != "USER") continue;
        // An entry without a usable position would become the end mark and
        // lose every entry after it on the device: it is dropped.
        const std::string text = VOrvLanguage::WideToAnsiForLanguage(child.GetAttribute("globalID"), -1);
        int value = -1;
        // The globalID must be decimal digits only and lie in 0 to kMaxGlobalUsers-1. "-1", "+5",
        // "5x" and "" are all dropped.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0 ||
            value >= kMaxGlobalUsers) {
            dropped = true;
            continue;
        }
        loaded.push_back(static_cast<std::uint8_t>(value));
    }
    // Only Committed is set here. Current follows when the value is reverted.
    Committed = std::move(loaded);
    // A dropped entry sets the error flag; a clean load never clears it.
    ErrorFlag = ErrorFlag || dropped;
    MarkDirty();
    return true;
}

bool VUserList::SaveToXml() {
    if (!XmlNode) return true;
    size_t next = 0;
    for (const std::uint8_t entry : Current) {
        VOrvXmlNode* child = nullptr;
        // Existing user children are reused in order, so for three entries and five such children
        // the first three are rewritten.
        for (; next < XmlNode->ChildCount() && !child; ++next) {
            VOrvXmlNode* candidate = XmlNode->Child(static_cast<ptrdiff_t>(next));
            if (candidate->UpperName() == "USER") child = candidate;
        }
        if (!child) {
            child = XmlNode->AddChild("User");
            // Once the children run out, `next` points past the end, so every later entry appends
            // a new child.
            next = XmlNode->ChildCount();
        }
        child->SetAttribute("globalID", VOrvLanguage::AnsiToWideForLanguage(std::to_string(entry), -1));
    }
    // Leftover user children are deleted from the back so that the remaining indices stay valid.
    // Other children are left untouched.
    for (size_t i = XmlNode->ChildCount(); i-- > next;) {
        if (XmlNode->Child(static_cast<ptrdiff_t>(i))->UpperName() == "USER") {
            XmlNode->DeleteChild(static_cast<ptrdiff_t>(i));
        }
    }
    // A list emptied (at load or by the user) is written as a new one.
    XmlNode->DropEmptyChildList();
    return true;
}

void VUserList::getAsText(int /*data*/, std::string& text) const {
    text.clear();
    if (IsEmpty()) return;
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < Current.size(); ++i) {
        const int user = UserOf(static_cast<int>(i));
        // Entries that name no user are left out of the table.
        if (user < 0) continue;
        rows.push_back({GlobalList->Text(user, ufPhone), GlobalList->Text(user, ufName),
                        GlobalList->Text(user, ufCode).empty() ? std::string() : std::string("****"),
                        GlobalList->Text(user, ufPrefix)});
    }
    text = ListReportTable(ListText(*this, "FormPhonePrefixList", "UserList", U"Seznam uživatelů"),
                           {ListText(*this, "FormUserList", "VST_0", U"Telefonní číslo"),
                            ListText(*this, "FormUserList", "VST_1", U"Jméno"),
                            ListText(*this, "FormUserList", "VST_2", U"Heslo"),
                            ListText(*this, "FormUserList", "VST_3", U"Prefix")},
                           rows, "  <tr bgcolor=\"#E0E0E0\">");
}

}  // namespace qv
