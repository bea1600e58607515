/*
 * Ties a user subset to a reference list of the global user list and to the configuration image.
 * The subset registers its list when it is built and releases it when it is destroyed. Its
 * modified state, commit, revert and XML load and save all go to the global list at the subset's
 * current index. Its layout element takes no bytes of its own: when writing, it points the 2-byte
 * pointer at the list's address, and when parsing, it hands the address just read back to the
 * list.
 */
#include "devices/qv6/user_subsets.h"

#include "core/text_source.h"
#include "core/xml_tree.h"
#include "settings/config_image.h"

namespace qv {

// --- layout element ---------------------------------------------------------

VQV6UserList2Eep::VQV6UserList2Eep(VQV6UserList& subset)
    : subset_(subset), pointer_(std::make_unique<VESAddrWordLH>()) {}

bool VQV6UserList2Eep::Write(VConfigByteArray& image, int& /*position*/, bool measureOnly) {
    VMostGlobalUserList* list = subset_.List;
    // With no list or a stale index nothing is written, and it still reports success.
    if (!list || !list->IsRefList(subset_.RefIndex)) return true;
    // The element counts as changed only when the pointer's address changed.
    if (pointer_->setClientAddress(image, list->RefList(subset_.RefIndex).Address, measureOnly)) SetChanged(true);
    CheckCodes(measureOnly);
    return true;
}

void VQV6UserList2Eep::CheckCodes(bool measureOnly) {
    // Shown once, in the writing pass that precedes the final one.
    VSettingTop* top = subset_.GetTop();
    // It is skipped when only measuring, when messages are suppressed, or when the subset needs no
    // passwords.
    if (measureOnly || !top || top->MessagesSuppressed() || !subset_.RequirePasswords) return;
    const std::vector<int>& members = subset_.Members();
    if (members.empty()) return;
    const VMostGlobalUserList& list = *subset_.List;
    bool everyCode = true;
    for (const int member : members) {
        // Members missing from the global list are ignored; with members 1 and 3, where only user
        // 3 lacks a code, the warning shows.
        if (list.IsUser(member) && list.Users()[static_cast<std::size_t>(member)].Current.Code.empty()) everyCode = false;
    }
    if (everyCode) {
        // Once every member has a code, the flag resets, so a later empty code warns again.
        subset_.NoPwdWarned = false;
        return;
    }
    if (subset_.NoPwdWarned) return;
    subset_.NoPwdWarned = true;
    const TSettingServices& services = top->Services();
    services.Messages.ShowWarning(services.Texts.SuffixedText(
        "EEPROM", "UserNoPwd",
        BuiltInText(U"Jeden z uživatelů má prázdné heslo. Nebude moci posílat SMS na zařízení.")));
}

int VQV6UserList2Eep::Measure(VConfigByteArray& /*image*/, int /*position*/, bool& /*error*/, TByteStatus /*mask*/) {
    return 0;
}

TParseResult VQV6UserList2Eep::Parse(VConfigByteArray& /*image*/, int& /*position*/, int /*length*/) {
    VMostGlobalUserList* list = subset_.List;
    if (!list) return TParseResult::Parsed;
    // Only the address is recorded here; the entries arrive when the global user block is parsed.
    list->SetRefListAddress(subset_.RefIndex, pointer_->GetAddress());
    subset_.Changed(&subset_);
    subset_.MarkDirty();
    return TParseResult::Parsed;
}

// --- the subset -------------------------------------------------------------

VQV6UserList::VQV6UserList(VSetting* owner, VMostGlobalUserList* list, std::string captionKey,
                           std::string defaultCaption)
    : VSetting(owner),
      List(list),
      Eep(std::make_unique<VQV6UserList2Eep>(*this)),
      CaptionKey(std::move(captionKey)),
      DefaultCaption(std::move(defaultCaption)) {
    // Without a list, the index stays -1.
    if (List) RefIndex = List->AddRefList(this);
}

VQV6UserList::~VQV6UserList() {
    // The element goes first, before the list is released.
    Eep.reset();
    if (List && RefIndex >= 0) List->ReleaseRefList(RefIndex, this);
}

void VQV6UserList::SetRefIndex(int index) {
    RefIndex = index;
    // A negative index means the list was freed; clearing List makes the later calls do nothing.
    if (index < 0) List = nullptr;
}

void VQV6UserList::SetXmlNode(VOrvXmlNode* node) {
    XmlNode = node;
    if (node) node->SetReplaceOnLoad(true);
}

std::string VQV6UserList::GetCaption() const {
    const VSettingTop* top = GetTop();
    return top ? top->Services().Texts.Text("EEPROM", CaptionKey, DefaultCaption) : DefaultCaption;
}

const std::vector<int>& VQV6UserList::Members() const {
    // A freed list yields this shared empty vector, so the returned reference stays valid.
    static const std::vector<int> kNone;
    return List ? List->RefList(RefIndex).Users : kNone;
}

bool VQV6UserList::IsModified() const { return List && List->IsRefListModified(RefIndex); }

bool VQV6UserList::Commit() { return List && List->CommitRefList(RefIndex); }

bool VQV6UserList::Revert() { return List && List->RevertRefList(RefIndex); }

bool VQV6UserList::LoadFromXml() {
    if (!XmlNode || !List) return true;
    const bool loaded = List->LoadRefListFromXml(XmlNode, RefIndex);
    // The subset is marked changed and dirty even when the load failed.
    Changed(this);
    MarkDirty();
    return loaded;
}

bool VQV6UserList::SaveToXml() {
    if (!XmlNode || !List) return true;
    return List->SaveRefListToXml(XmlNode, RefIndex);
}

}  // namespace qv
