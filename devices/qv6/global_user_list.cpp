/*
 * Keeps the users of a configuration together with the reference lists that other settings use to
 * name users by index, and carries both through editing, commit, revert, XML load and save, and
 * load undo. Each user has a Current and a Committed set of fields: Commit copies Current over
 * Committed and erases users marked deleted, and a revert copies back and erases users who were
 * never committed. Because list entries are user indexes, DeleteUser renumbers every list and
 * tells each owner. CompactRefLists drops lists nobody owns and gives holders their new index
 * through SetRefIndex. Any change to what the block stores calls LayoutChanged, so the layout
 * element lays the block out again.
 */
#include "devices/qv6/global_user_list.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "core/diagnostics.h"
#include "core/language.h"
#include "core/text_source.h"
#include "core/tokenizer.h"
#include "core/xml_tree.h"
#include "settings/codecs.h"

namespace qv {

// Indexed by column: the group or item, the read right and the change right.
const std::array<std::u32string_view, kRightsColumns> UserRightsColumn = {U"Oprávnění", U"Čtení", U"Změna"};

// Items is the length InitUserRights gives each group. Group 3 has 0 items, so SaveToXml never
// writes it and UserRightsItemCaption returns empty for every item of it.
const std::array<TUserRightsGroup, kRightsGroups> UserRightsGroup = {{
    {U"Log. vstupy", 11},
    {U"Log. výstupy", 8},
    {U"An. vstupy", 13},
    {U"Analogové výstupy", 0},
    {U"Další oprávnění", 3},
}};

namespace {

// The only group whose items are captioned by name. kOtherRightsItems needs one name for each of
// its 3 Items.
constexpr int kOtherRightsGroup = 4;
constexpr std::u32string_view kOtherRightsItems[] = {U"Konfigurace", U"Historie", U"Stav zařízení"};

// The user fields hold narrow strings, while the XML node takes and returns UTF-16, so every
// attribute passes through these two conversions.
std::u16string Wide(const std::string& text) { return VOrvLanguage::AnsiToWideForLanguage(text, -1); }
std::string Ansi(const std::u16string& text) { return VOrvLanguage::WideToAnsiForLanguage(text, -1); }

// A whole decimal number (an optional "-" and digits, nothing else).
std::optional<int> ReadDecimal(std::string_view text) {
    int value = 0;
    // from_chars accepts no leading "+" or spaces. For "12a" it stops at "a", so the end check
    // returns nullopt; a value too big for int gives an error code and also nullopt.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "FF,01,..." from a group's items.
std::string RightsText(const std::vector<std::uint8_t>& items) {
    std::string text;
    for (const std::uint8_t item : items) {
        char hex[3];
        // "%02X" writes two upper-case digits and a terminator, which exactly fills hex[3]. For
        // items {255, 1} the loop builds "FF,01".
        std::snprintf(hex, sizeof hex, "%02X", item);
        if (!text.empty()) text += ',';
        text += hex;
    }
    return text;
}

// The items of a "rights" text: hexadecimal numbers, each followed by one
// separator; values outside 0..255 are skipped, items past the group's
// length ignored.
void ReadRightsText(const std::string& text, std::vector<std::uint8_t>& items) {
    std::size_t pos = 0;
    std::size_t next = 0;
    while (pos < text.size()) {
        const std::size_t before = pos;
        // If the scan consumes nothing, the loop ends; a text that starts with a non-hex character
        // leaves every item as it was.
        const int value = ScanNumber(pos, text, -1, 16);
        if (pos == before) break;
        // Steps over exactly one character after the number, whatever that character is.
        ++pos;
        // A value that is skipped takes no item slot. For example "FF,1FF,02" sets items[0]=0xFF
        // and items[1]=0x02.
        if (value < 0 || value > 255) continue;
        // Values past the group's length are counted but not stored. Items the text does not reach
        // keep their earlier values, which LoadFromXml sets to kAllRights.
        if (next < items.size()) items[next] = static_cast<std::uint8_t>(value);
        ++next;
    }
}

}  // namespace

std::string UserRightsGroupCaption(const ITextSource& texts, int group) {
    if (group < 0 || group >= kRightsGroups) return {};
    // The key carries the group number, so group 2 is looked up as "UserRightsGroup_2" in section
    // "EEPROM".
    return texts.SuffixedText("EEPROM", "UserRightsGroup_" + std::to_string(group),
                              BuiltInText(UserRightsGroup[static_cast<std::size_t>(group)].Caption));
}

std::string UserRightsItemCaption(const ITextSource& texts, int group, int item) {
    // Checking against the group's own Items makes every item of a 0-item group empty.
    if (group < 0 || group >= kRightsGroups || item < 0 || item >= UserRightsGroup[static_cast<std::size_t>(group)].Items)
        return {};
    if (group == kOtherRightsGroup) {
        return texts.SuffixedText("EEPROM", "UserRightsOther_" + std::to_string(item),
                                  BuiltInText(kOtherRightsItems[item]));
    }
    // Items of the other groups are captioned by their 1-based number: item 0 gives "1".
    return std::to_string(item + 1);
}

// --- the list ---------------------------------------------------------------

VMostGlobalUserList::VMostGlobalUserList(VSetting* owner, bool withRights)
    : VSetting(owner), WithRights_(withRights), Eep(std::make_unique<VMostGlobalUserList2Eep>(*this)) {}

VMostGlobalUserList::~VMostGlobalUserList() {
    // The layout element goes first, so LayoutChanged does nothing while the views and holders are
    // torn down.
    Eep.reset();
    // A view freed here may still ask the list for something: it finds no
    // views left.
    std::vector<std::unique_ptr<VSetting>> views = std::move(Views);
    // The member is emptied before any view is destroyed. A view that calls back while it is being
    // freed therefore sees ViewCount() == 0.
    Views.clear();
    views.clear();
    // This runs after the views are freed, so each holder still owning a list hears -1 last.
    for (TMostUserRefList& list : RefLists) {
        if (list.Owner) list.Owner->SetRefIndex(-1);
    }
}

void VMostGlobalUserList::SetXmlNode(VOrvXmlNode* node) {
    XmlNode = node;
    if (!node) return;
    // Users are matched by "id", and a file load replaces the node's content.
    node->SetKeyAttribute("id");
    node->SetReplaceOnLoad(true);
}

void VMostGlobalUserList::DestroyView(VSetting* view) {
    // Swap-and-pop, so the order of the views is not kept.
    auto it = std::find_if(Views.begin(), Views.end(), [view](const auto& v) { return v.get() == view; });
    if (it == Views.end()) return;
    // The view stays alive in freed until the function returns, so it is destroyed only after it
    // has left Views.
    std::unique_ptr<VSetting> freed = std::move(*it);
    *it = std::move(Views.back());
    Views.pop_back();
}

void VMostGlobalUserList::LayoutChanged() {
    // Eep is null only during destruction.
    if (Eep) Eep->SetChanged(true);
}

// --- users ------------------------------------------------------------------

bool VMostGlobalUserList::DeleteUser(int user) {
    // A negative index would renumber every reference.
    if (!IsUser(user)) {
        // The alert names the index, and the user lists stay untouched.
        DebugAlert("VMostGlobalUserList.DeleteUser: no user " + std::to_string(user));
        return false;
    }
    bool changed = false;
    // Deleting user 2 turns {0, 2, 3, kUserNotFound} into {0, 2, kUserNotFound}: entry 2 goes, 3
    // becomes 2, and the sentinel, which is above every index, stays as it is.
    for (TMostUserRefList& list : RefLists) {
        std::vector<int> kept;
        kept.reserve(list.Users.size());
        for (int entry : list.Users) {
            if (entry == user) {
                changed = true;
                continue;
            }
            if (entry > user && entry != kUserNotFound) {
                --entry;
                changed = true;
            }
            kept.push_back(entry);
        }
        list.Users = std::move(kept);
    }
    // Lists nobody holds (given up, not yet laid out) have nobody to tell.
    for (int i = 0; i < RefListCount(); ++i) {
        if (RefLists[static_cast<std::size_t>(i)].Owner) NotifyRefListOwner(i);
    }
    // The record is only marked here and Commit erases it. The result reports only changes to
    // references, not this mark.
    Users_[static_cast<std::size_t>(user)].Current.Deleted = true;
    LayoutChanged();
    return changed;
}

void VMostGlobalUserList::InitUserRights(TMostGlobalUser& user) {
    for (int g = 0; g < kRightsGroups; ++g) {
        const auto items = static_cast<std::size_t>(UserRightsGroup[static_cast<std::size_t>(g)].Items);
        // Current and Committed get equal rights, so the rights alone never make a new user look
        // modified.
        user.Current.Rights[static_cast<std::size_t>(g)].assign(items, kAllRights);
        user.Committed.Rights[static_cast<std::size_t>(g)].assign(items, kAllRights);
    }
}

void VMostGlobalUserList::InitUserRights(int user) {
    if (!IsUser(user)) return;
    InitUserRights(Users_[static_cast<std::size_t>(user)]);
    LayoutChanged();
}

// --- reference lists --------------------------------------------------------

bool VMostGlobalUserList::ValidRefIndex(int index, const char* operation) const {
    if (IsRefList(index)) return true;
    // The alert names the operation that got the bad index.
    DebugAlert(std::string("VMostGlobalUserList.") + operation + ": no reference list " + std::to_string(index));
    return false;
}

const TMostUserRefList& VMostGlobalUserList::RefList(int index) const {
    // Every out-of-range index gets the same shared empty list.
    static const TMostUserRefList kNone;
    return IsRefList(index) ? RefLists[static_cast<std::size_t>(index)] : kNone;
}

std::vector<int>& VMostGlobalUserList::EditRefListUsers(int index) {
    if (!ValidRefIndex(index, "EditRefListUsers")) {
        // Reset on each bad call, so edits left from an earlier bad call do not carry over.
        Scratch = {};
        return Scratch.Users;
    }
    return RefLists[static_cast<std::size_t>(index)].Users;
}

int VMostGlobalUserList::AddRefList(IMostUserRefHolder* owner) {
    TMostUserRefList list;
    list.Owner = owner;
    // Made only grows, so creation order survives compaction and is what CompactRefLists(true)
    // sorts by.
    list.Made = MadeLists++;
    RefLists.push_back(std::move(list));
    LayoutChanged();
    // The index stays valid until the next CompactRefLists renumbers the lists.
    return RefListCount() - 1;
}

void VMostGlobalUserList::ReleaseRefList(int index, IMostUserRefHolder* owner) {
    if (!ValidRefIndex(index, "ReleaseRefList")) return;
    TMostUserRefList& list = RefLists[static_cast<std::size_t>(index)];
    // Its owner would never hear that the list is freed.
    if (list.Owner != owner) {
        DebugAlert("VMostGlobalUserList.ReleaseRefList: the list has another owner");
        return;
    }
    // The list stays in place with no owner; CompactRefLists drops it.
    list.Owner = nullptr;
    LayoutChanged();
}

void VMostGlobalUserList::SetRefListAddress(int index, int address) {
    if (!ValidRefIndex(index, "SetRefListAddress")) return;
    RememberForLoad();
    RefLists[static_cast<std::size_t>(index)].Address = address;
}

bool VMostGlobalUserList::AdoptParsedRefList(int index) {
    if (!ValidRefIndex(index, "AdoptParsedRefList")) return false;
    const auto i = static_cast<std::size_t>(index);
    // The alert does not stop the adoption.
    if (!RefLists[i].Owner) DebugAlert("VMostGlobalUserList.AdoptParsedRefList: the list has no owner");
    // Only lists from the last parse are searched, skipping this list itself, owned lists and
    // other addresses. For example, if the parse appended an unowned list at address 120, a holder
    // that set address 120 gets a copy of its entries. The source list stays until compaction
    // drops it.
    for (std::size_t j = static_cast<std::size_t>(std::max(FirstParsedList, 0)); j < RefLists.size(); ++j) {
        if (j == i || RefLists[j].Owner || RefLists[j].Address != RefLists[i].Address) continue;
        RememberForLoad();
        RefLists[i].Users = RefLists[j].Users;
        LayoutChanged();
        return true;
    }
    return false;
}

bool VMostGlobalUserList::IsRefListModified(int index) const {
    if (!ValidRefIndex(index, "IsRefListModified")) return false;
    const TMostUserRefList& list = RefLists[static_cast<std::size_t>(index)];
    // Order and repeated entries both count, so {1, 2} differs from {2, 1}.
    return list.Users != list.Committed;
}

bool VMostGlobalUserList::CommitRefList(int index) {
    if (!ValidRefIndex(index, "CommitRefList")) return false;
    TMostUserRefList& list = RefLists[static_cast<std::size_t>(index)];
    // Nothing changes when the two already match. Unlike the revert, commit leaves the current
    // entries alone and calls no LayoutChanged.
    if (list.Committed == list.Users) return false;
    list.Committed = list.Users;
    return true;
}

bool VMostGlobalUserList::RevertRefList(int index) {
    if (!ValidRefIndex(index, "RevertRefList")) return false;
    TMostUserRefList& list = RefLists[static_cast<std::size_t>(index)];
    if (list.Users == list.Committed) return false;
    list.Users = list.Committed;
    LayoutChanged();
    return true;
}

void VMostGlobalUserList::SaveRefListSnapshot(int index) {
    if (!ValidRefIndex(index, "SaveRefListSnapshot")) return;
    TMostUserRefList& list = RefLists[static_cast<std::size_t>(index)];
    list.Snapshot = list.Users;
}

void VMostGlobalUserList::RestoreRefListSnapshot(int index) {
    if (!ValidRefIndex(index, "RestoreRefListSnapshot")) return;
    TMostUserRefList& list = RefLists[static_cast<std::size_t>(index)];
    // The entries are replaced and a relayout is requested even when the snapshot equals the
    // current entries.
    list.Users = list.Snapshot;
    LayoutChanged();
}

bool VMostGlobalUserList::LoadRefListFromXml(VOrvXmlNode* node, int index) {
    // A bad index counts as success with nothing loaded.
    if (!ValidRefIndex(index, "LoadRefListFromXml")) return true;
    std::vector<int>& users = RefLists[static_cast<std::size_t>(index)].Users;
    // The entries are emptied before the node is checked, so a null node leaves an empty list.
    users.clear();
    LayoutChanged();
    if (!node) return true;
    for (std::size_t k = 0; k < node->ChildCount(); ++k) {
        const VOrvXmlNode& child = *node->Child(static_cast<ptrdiff_t>(k));
        if (child.UpperName() != "USER") continue;
        // Only a whole decimal id naming an existing user is kept; duplicates are kept too.
        const std::optional<int> id = ReadDecimal(Ansi(child.GetAttribute("id")));
        if (!id || !IsUser(*id)) {
            DebugAlert("VMostGlobalUserList.LoadRefListFromXml: a reference to no user is skipped");
            continue;
        }
        users.push_back(*id);
    }
    return true;
}

bool VMostGlobalUserList::SaveRefListToXml(VOrvXmlNode* node, int index) {
    // A null node or a bad index writes nothing and still reports success.
    if (!node || !ValidRefIndex(index, "SaveRefListToXml")) return true;
    node->Clear(false);
    for (const int entry : RefLists[static_cast<std::size_t>(index)].Users) {
        // Entries naming no user, such as kUserNotFound, are left out of the file.
        if (!IsUser(entry)) continue;
        const TMostUserFields& user = Users_[static_cast<std::size_t>(entry)].Current;
        VOrvXmlNode* child = node->AddChild("User");
        child->SetAttribute("id", Wide(std::to_string(entry)));
        // The name is written when present, else the phone; an entry whose user has neither gets
        // only its id.
        if (!user.Name.empty()) {
            child->SetAttribute("x-name", Wide(user.Name));
        } else if (!user.Phone.empty()) {
            child->SetAttribute("x-phone", Wide(user.Phone));
        }
    }
    return true;
}

void VMostGlobalUserList::NotifyRefListOwner(int index) {
    if (!ValidRefIndex(index, "NotifyRefListOwner")) return;
    // Requested even when no owner is told.
    LayoutChanged();
    IMostUserRefHolder* owner = RefLists[static_cast<std::size_t>(index)].Owner;
    if (!owner) {
        DebugAlert("VMostGlobalUserList.NotifyRefListOwner: the list has no owner");
        return;
    }
    owner->RefListChanged();
}

int VMostGlobalUserList::RefIndexOf(const IMostUserRefHolder* holder) const {
    // Linear search by pointer; a null holder or a holder without a list gives -1.
    if (!holder) return -1;
    for (std::size_t i = 0; i < RefLists.size(); ++i) {
        if (RefLists[i].Owner == holder) return static_cast<int>(i);
    }
    return -1;
}

void VMostGlobalUserList::CompactRefLists(bool madeOrder) {
    // Where the last parse found its lists, in the memory's order: a holder
    // whose list stands there keeps that place, so that a configuration read
    // or loaded from a dump and written unchanged gives back its bytes. The
    // lists made since follow, in the order they were made.
    std::vector<int> parsed;
    // Collects the sorted addresses of the unowned lists from the last parse, so that place() can
    // look them up by binary search.
    if (OrderFromParse && !madeOrder) {
        for (std::size_t j = static_cast<std::size_t>(std::max(FirstParsedList, 0)); j < RefLists.size(); ++j) {
            if (!RefLists[j].Owner) parsed.push_back(RefLists[j].Address);
        }
        std::sort(parsed.begin(), parsed.end());
    }
    // Cleared at once, so only the first compaction after a parse follows the memory order.
    OrderFromParse = false;
    std::vector<std::size_t> kept;
    kept.reserve(RefLists.size());
    // Owned lists in their current order; unowned ones are dropped here.
    for (std::size_t i = 0; i < RefLists.size(); ++i) {
        if (RefLists[i].Owner) kept.push_back(i);
    }
    if (madeOrder) {
        std::stable_sort(kept.begin(), kept.end(),
                         [this](std::size_t a, std::size_t b) { return RefLists[a].Made < RefLists[b].Made; });
    } else if (!parsed.empty()) {
        // A list standing at a parsed address sorts by that address, and the others share
        // kAddrUnset. Lists at 200 and 100 end up as 100, 200, and the stable sort keeps equal
        // places in their current order.
        const auto place = [&](std::size_t i) {
            const int address = RefLists[i].Address;
            return std::binary_search(parsed.begin(), parsed.end(), address) ? address : kAddrUnset;
        };
        std::stable_sort(kept.begin(), kept.end(), [&](std::size_t a, std::size_t b) { return place(a) < place(b); });
    }
    std::vector<TMostUserRefList> lists;
    lists.reserve(kept.size());
    // Only the entries of kept are moved out; the moved-from RefLists is then replaced.
    for (const std::size_t i : kept) lists.push_back(std::move(RefLists[i]));
    RefLists = std::move(lists);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        // Only holders whose index changed are told.
        if (kept[k] != k) RefLists[k].Owner->SetRefIndex(static_cast<int>(k));
    }
    // From now on no list counts as parsed, so AdoptParsedRefList finds nothing until a parse
    // appends lists.
    FirstParsedList = RefListCount();
}

bool VMostGlobalUserList::EntriesValid(const std::vector<int>& entries) const {
    // True for an empty list.
    return std::all_of(entries.begin(), entries.end(), [this](int e) { return IsUser(e); });
}

// --- settings graph ---------------------------------------------------------

bool VMostGlobalUserList::DoOperation(VSettingOperation op) {
    const bool changed = VSetting::DoOperation(op);
    // The broadcast is the left operand, so the views get every operation even when the base call
    // already reported a change.
    return BroadcastOperation(Views, op) || changed;
}

void VMostGlobalUserList::Refresh() {
    // Views refresh before the list itself.
    for (std::size_t i = 0; i < Views.size(); ++i) Views[i]->Refresh();
    VSetting::Refresh();
}

bool VMostGlobalUserList::IsModified() const {
    for (const TMostGlobalUser& user : Users_) {
        // A user never committed counts as modified, even with equal fields.
        if (!user.CommittedOnce || user.Current != user.Committed) return true;
    }
    for (int i = 0; i < RefListCount(); ++i) {
        const TMostUserRefList& list = RefLists[static_cast<std::size_t>(i)];
        // Lists owned by actions are left out, because actions report their own; unowned lists do
        // count.
        if ((!list.Owner || !list.Owner->IsAction()) && list.Users != list.Committed) return true;
    }
    return false;
}

bool VMostGlobalUserList::Commit() {
    bool changed = false;
    // Erased from the back, so indexes not yet visited stay valid.
    for (std::size_t i = Users_.size(); i-- > 0;) {
        if (!Users_[i].Current.Deleted) continue;
        Users_.erase(Users_.begin() + static_cast<ptrdiff_t>(i));
        changed = true;
    }
    for (TMostGlobalUser& user : Users_) {
        if (user.CommittedOnce && user.Current == user.Committed) continue;
        user.CommittedOnce = true;
        user.Committed = user.Current;
        changed = true;
    }
    // Actions commit their own lists.
    for (int i = 0; i < RefListCount(); ++i) {
        const IMostUserRefHolder* owner = RefLists[static_cast<std::size_t>(i)].Owner;
        // Owned lists of actions are skipped, since actions commit them themselves.
        if (!owner || !owner->IsAction()) CommitRefList(i);
    }
    if (changed) LayoutChanged();
    return changed;
}

bool VMostGlobalUserList::RevertIfClean() {
    if (!IsClean()) return false;
    // A holder changed while the users did not keeps its change: it reverts
    // its list itself when it is clean. Lists nobody holds follow the users.
    bool changed = RevertUsers();
    for (int i = 0; i < RefListCount(); ++i) {
        if (!RefLists[static_cast<std::size_t>(i)].Owner) changed = RevertRefList(i) || changed;
    }
    return changed;
}

bool VMostGlobalUserList::Revert() {
    // Only the users decide the result; list reverts do not change it.
    bool changed = RevertUsers();
    for (int i = 0; i < RefListCount(); ++i) {
        const IMostUserRefHolder* owner = RefLists[static_cast<std::size_t>(i)].Owner;
        if (!owner || !owner->IsAction()) RevertRefList(i);
    }
    return changed;
}

bool VMostGlobalUserList::RevertUsers() {
    bool changed = false;
    // Users added since the last commit are always the last ones (users are
    // appended; moves and deletions commit or revert at once), and no
    // committed list names them: they go rather than stay as empty records.
    for (std::size_t i = Users_.size(); i-- > 0;) {
        // Keeps users committed at least once and not committed as deleted; the rest are erased
        // from the back.
        if (Users_[i].CommittedOnce && !Users_[i].Committed.Deleted) continue;
        Users_.erase(Users_.begin() + static_cast<ptrdiff_t>(i));
        changed = true;
    }
    for (TMostGlobalUser& user : Users_) {
        if (user.Current == user.Committed) continue;
        user.Current = user.Committed;
        changed = true;
    }
    if (changed) LayoutChanged();
    return changed;
}

bool VMostGlobalUserList::LoadFromXml() {
    if (!XmlNode) return true;
    // Every reference list empties; its holder loads it again afterwards.
    for (int u = UserCount() - 1; u >= 0; --u) DeleteUser(u);
    // This also clears entries DeleteUser leaves, such as kUserNotFound.
    for (TMostUserRefList& list : RefLists) list.Users.clear();
    // The lists are laid out in the order their holders were made and load
    // them, whatever order a memory read before gave them: a file lays out
    // the same bytes whenever it is loaded.
    CompactRefLists(true);
    // The records marked deleted by the loop above are dropped here without a commit.
    Users_.clear();
    for (std::size_t k = 0; k < XmlNode->ChildCount(); ++k) {
        const VOrvXmlNode& child = *XmlNode->Child(static_cast<ptrdiff_t>(k));
        if (child.UpperName() != "USER") continue;
        TMostGlobalUser user;
        // Every item starts at kAllRights; the file's "rights" texts overwrite only the items they
        // reach.
        InitUserRights(user);
        // Users take the order of the file; their "id" is not read.
        user.Current.Name = Ansi(child.GetAttribute("name"));
        // A number written as people write it reads as its digits. One that
        // stands for none, or holds more digits than a number keeps, is not
        // loaded (the user has no number) and is named: the device would
        // get it cut.
        const std::string phone = Ansi(child.GetAttribute("phone"));
        bool refused = false;
        const std::vector<std::uint8_t> bytes = EncodeTypedPhone(phone, refused);
        // The refused value is noted only when Top is set; the user is loaded either way.
        if (refused && Top) Top->NoteRefusedValue(child, "phone", phone);
        // The phone is stored as the decode of its own encoding, so a loaded number always matches
        // what the codec would write.
        user.Current.Phone = refused ? std::string() : DecodePhoneSemiOctets(bytes);
        user.Current.Prefix = Ansi(child.GetAttribute("prefix"));
        user.Current.Code = Ansi(child.GetAttribute("code"));
        for (std::size_t r = 0; r < child.ChildCount(); ++r) {
            const VOrvXmlNode& rights = *child.Child(static_cast<ptrdiff_t>(r));
            if (rights.UpperName() != "RIGHTS") continue;
            // A missing or non-numeric group reads as -1 and is skipped.
            const int group = ReadDecimal(rights.GetAttributeStr("group")).value_or(-1);
            if (group < 0 || group >= kRightsGroups) continue;
            ReadRightsText(rights.GetText(), user.Current.Rights[static_cast<std::size_t>(group)]);
        }
        Users_.push_back(std::move(user));
    }
    // Committed is left alone and CommittedOnce is false, so the loaded users show as modified
    // until a commit.
    Changed(this);
    MarkDirty();
    LayoutChanged();
    return true;
}

bool VMostGlobalUserList::SaveToXml() {
    if (!XmlNode) return true;
    XmlNode->Clear(false);
    for (std::size_t i = 0; i < Users_.size(); ++i) {
        const TMostUserFields& user = Users_[i].Current;
        VOrvXmlNode* child = XmlNode->AddChild("User");
        // The id is the position; LoadFromXml ignores it, so only the order of the "User" children
        // carries over.
        child->SetAttribute("id", Wide(std::to_string(i)));
        child->SetAttribute("name", Wide(user.Name));
        child->SetAttribute("phone", Wide(user.Phone));
        child->SetAttribute("prefix", Wide(user.Prefix));
        child->SetAttribute("code", Wide(user.Code));
        for (int g = 0; g < kRightsGroups; ++g) {
            const std::vector<std::uint8_t>& items = user.Rights[static_cast<std::size_t>(g)];
            // Empty groups, group 3 among them, write no "rights" child.
            if (items.empty()) continue;
            VOrvXmlNode* rights = child->AddChild("rights");
            rights->SetAttribute("group", Wide(std::to_string(g)));
            rights->SetText(RightsText(items));
        }
    }
    return true;
}

std::function<void()> VMostGlobalUserList::LoadUndo() {
    // Captures copies of the users, the lists, FirstParsedList and OrderFromParse as they are when
    // LoadUndo is called, together with the base class's undo.
    return [this, base = VSetting::LoadUndo(), users = Users_, lists = RefLists, first = FirstParsedList,
            fromParse = OrderFromParse]() mutable {
        // Lists made since by a holder stay, after the restored ones.
        for (std::size_t i = lists.size(); i < RefLists.size(); ++i) {
            if (RefLists[i].Owner) lists.push_back(std::move(RefLists[i]));
        }
        RefLists = std::move(lists);
        Users_ = std::move(users);
        // Clamped so it never points past the restored lists.
        FirstParsedList = std::min(first, RefListCount());
        OrderFromParse = fromParse;
        for (std::size_t i = 0; i < RefLists.size(); ++i) {
            // Every owner hears its index, because the restored order may differ from the current
            // one.
            if (RefLists[i].Owner) RefLists[i].Owner->SetRefIndex(static_cast<int>(i));
        }
        // The base undo runs after the list state is back.
        base();
        LayoutChanged();
    };
}

}  // namespace qv
