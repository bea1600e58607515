/*
 * Lays the action list into configuration memory and keeps its two position sequences, its owned
 * actions and its window bindings in step. Each layout pass writes the reference from the list's
 * own state, and the body's Write hands its position to the reference as the body's address.
 * Parsing runs the other way: the reference's Parse reads the body address, and the body's Parse
 * starts from that address. The current and committed sequences are always edited together so
 * their lengths match, and every action leaves `Owned` only through FreeAction. While a parse's
 * undo step is alive, FreeAction moves actions into the graveyard instead of destroying them, so
 * the undo can restore them.
 */
#include "devices/qv6/action_list.h"

#include <algorithm>
#include <unordered_set>

#include "core/diagnostics.h"
#include "core/format.h"
#include "core/text_source.h"
#include "core/xml_tree.h"
#include "devices/qv6/actions.h"
#include "devices/qv6/qv6_windows.h"
#include "settings/config_image.h"

namespace qv {
namespace {

// Linear search by pointer identity; a null `action` matches any empty position.
bool Holds(const std::vector<VAction*>& actions, const VAction* action) {
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

// True when the byte at `pos` carries any status bit of `mask`, that is, when that byte is known
// for this kind of read.
bool HasMask(const VConfigByteArray& image, int pos, TByteStatus mask) {
    return (image.GetByteStatus(pos) & mask) != 0;
}

// Low byte first: showing bytes 0x34 then 0x12 give 0x1234.
int ShowingWord(const VConfigByteArray& image, int pos) {
    return image.GetShowingByte(pos) | image.GetShowingByte(pos + 1) << 8;
}

}  // namespace

// --- reference record -------------------------------------------------------

bool VActionList2EepRef::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    // Cleared on every pass; only the body sets its own changed flag, through the reference's
    // client address.
    changed = false;
    // Whether there is a body is known now; only its address comes from the
    // pass before. So every pass from the first on lays out the same sizes,
    // and the pointers laid out before the bodies (the users' lists among
    // them) learn their final addresses in the second measuring pass.
    if (!list_.HasBody()) return true;
    // A measuring pass writes nothing but still advances by the full record, so both kinds of pass
    // give the same sizes.
    if (!measureOnly) {
        const std::uint16_t id = list_.Id;
        // Only the low 16 bits of the address fit the two address bytes.
        const int address = address_ & 0xFFFF;
        image.setShowingByte(position, static_cast<std::uint8_t>(id & 0xFF));
        image.setShowingByte(position + 1, static_cast<std::uint8_t>(id >> 8));
        image.setShowingByte(position + 2, static_cast<std::uint8_t>(address & 0xFF));
        image.setShowingByte(position + 3, static_cast<std::uint8_t>(address >> 8));
        // The last two bytes of the reference are always zero.
        image.setShowingByte(position + 4, 0);
        image.setShowingByte(position + 5, 0);
    }
    position += kActionRefBytes;
    return true;
}

// Reads the reference through `mask`. A byte without the status stops the read with the error
// flagged.
int VActionList2EepRef::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    for (int i = 0; i < kActionRefBytes; ++i) {
        if (!HasMask(image, position + i, mask)) {
            image.FlagError(error);
            return 2;
        }
    }
    // The id is read low byte first, just as Write stores it.
    const int id = image.GetByte(mask, position) | image.GetByte(mask, position + 1) << 8;
    // Another list's id means this list has no reference here. Returning 0 leaves the position for
    // the next list's reference.
    if (id != list_.Id) {
        address_ = 0;
        return 0;
    }
    address_ = image.GetByte(mask, position + 2) | image.GetByte(mask, position + 3) << 8;
    // A zero address counts as no body, so no bytes are taken.
    return address_ != 0 ? kActionRefBytes : 0;
}

// Reads showing bytes directly. An entry that does not match never fails; it just leaves the list
// without a body.
TParseResult VActionList2EepRef::Parse(VConfigByteArray& image, int& position, int /*length*/) {
    if (ShowingWord(image, position) != list_.Id) {
        // Another list's entry, or the end of the table.
        address_ = 0;
        return TParseResult::Parsed;
    }
    address_ = ShowingWord(image, position + 2);
    // The position moves past the record only for a nonzero address, matching Measure's 0 for a
    // zero one. The memory then agrees with the list, so the record is not marked changed.
    if (address_ != 0) {
        position += kActionRefBytes;
        SetChanged(false);
    }
    return TParseResult::Parsed;
}

// --- body record ------------------------------------------------------------

bool VActionList2EepBody::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    // Runs in every pass, measuring or writing.
    VActionList& list = list_;
    changed = false;
    // Without a body, the reference's address becomes 0, and the body is marked changed when that
    // call reports a change.
    if (!list.HasBody()) {
        if (list.Ref->setClientAddress(image, 0, measureOnly)) SetChanged(true);
        return true;
    }
    // Only present actions are counted and written; empty positions (actions removed since the
    // commit) take no bytes.
    const int count = list.ActionCount();
    // The count byte cannot say more; nothing is cut.
    if (count > kMaxListActions) return false;
    // The body's own start becomes the reference's address. This is set again in each pass, so the
    // reference sees it on the next pass.
    if (list.Ref->setClientAddress(image, position, measureOnly)) SetChanged(true);
    if (!measureOnly) {
        image.setShowingByte(position, static_cast<std::uint8_t>(count));
        image.setShowingByte(position + 1, list.Flags);
    }
    // The action records follow the two header bytes (count, flags).
    int pos = position + 2;
    for (const VAction* action : list.CurrentActions) {
        if (!action) continue;
        std::string data = action->GetEepData();
        // The length byte holds at most 255. A 300-byte string is cut to 255 bytes, so its record
        // takes 256 bytes.
        if (static_cast<int>(data.size()) > kMaxActionString) {
            DebugAlert("moc dlouhy eepString");
            data.resize(kMaxActionString);
        }
        if (!measureOnly) {
            image.setShowingByte(pos, static_cast<std::uint8_t>(data.size()));
            for (std::size_t i = 0; i < data.size(); ++i)
                image.setShowingByte(pos + 1 + static_cast<int>(i), static_cast<std::uint8_t>(data[i]));
        }
        // Each record takes its length byte plus the string. "AB" takes 3 bytes, and this counts
        // in measuring passes too.
        pos += 1 + static_cast<int>(data.size());
    }
    position = pos;
    return true;
}

// No body address means nothing of the body stands in memory, so the measure is 0.
int VActionList2EepBody::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    if (!VESAddr::IsSet(list_.Ref->GetAddress())) return 0;
    // Up to the first byte that is not there yet.
    const auto missing = [&](int at) {
        image.FlagError(error);
        return at - position;
    };
    // The count and flags bytes must both be known before any record is read.
    for (int i = 0; i < 2; ++i) {
        if (!HasMask(image, position + i, mask)) return missing(position + i);
    }
    // Each record is a length byte `n` followed by `n` bytes, walked to check every byte.
    const int count = image.GetByte(mask, position);
    int pos = position + 2;
    for (int r = 0; r < count; ++r) {
        if (!HasMask(image, pos, mask)) return missing(pos);
        const int n = image.GetByte(mask, pos);
        for (int i = 1; i <= n; ++i) {
            if (!HasMask(image, pos + i, mask)) return missing(pos + i);
        }
        pos += 1 + n;
    }
    // Count 2, with records of length 3 and 0, gives 2 + 4 + 1 = 7 bytes.
    return pos - position;
}

// RememberForLoad is called before any part of the list changes.
TParseResult VActionList2EepBody::Parse(VConfigByteArray& image, int& position, int /*length*/) {
    VActionList& list = list_;
    list.RememberForLoad();
    // A reference with no address means the memory holds no body, so the list becomes a new,
    // enabled, empty list.
    if (!VESAddr::IsSet(list.Ref->GetAddress())) {
        list.ParseEmpty();
        SetChanged(true);
        return TParseResult::Parsed;
    }
    // The position is taken from the reference inside ParseBody, not from the caller's layout.
    return list.ParseBody(image, position) ? TParseResult::Parsed : TParseResult::Failed;
}

// --- dependants -------------------------------------------------------------

VActionListDependant::VActionListDependant(VActionList* list) : VSetting(list), List(list) {}

// By default a binding ignores the removal.
void VActionListDependant::ActionRemoved(VAction* /*action*/) {}

// --- the list ---------------------------------------------------------------

VActionList::VActionList(VSetting* owner, std::uint16_t id, VMostGlobalUserList* userList, std::string titleKey,
                         int titleNumber, std::string titleDefault)
    : VActionListP(owner),
      Ref(std::make_unique<VActionList2EepRef>(*this)),
      Body(std::make_unique<VActionList2EepBody>(*this)),
      Id(id),
      TitleKey(std::move(titleKey)),
      TitleNumber(titleNumber),
      TitleDefault(std::move(titleDefault)),
      UserList(userList) {}

// Moving the bindings out first leaves `Dependants` empty while they are destroyed. Resetting
// `Graveyard` before FreeAll makes FreeAction destroy the actions at once instead of keeping them
// for an undo.
VActionList::~VActionList() {
    // The bindings first: one showing this list lets the window go without
    // committing a list that is being freed.
    std::vector<std::unique_ptr<VActionListDependant>> dependants = std::move(Dependants);
    Dependants.clear();
    dependants.clear();
    Graveyard.reset();
    FreeAll();
    Body.reset();
    Ref.reset();
}

// A null node detaches the list, and Load/SaveToXml then do nothing.
void VActionList::SetXmlNode(VOrvXmlNode* node) {
    XmlNode = node;
    if (node) node->SetReplaceOnLoad(true);
}

// Without a top setting, the built-in default text is used. With a text such as "Event %1" and a
// number of 3, the title is "Event 3".
std::string VActionList::GetTitle() const {
    const VSettingTop* top = GetTop();
    const std::string text = top ? top->Services().Texts.SuffixedText("EEPROM", TitleKey, TitleDefault) : TitleDefault;
    return FormatMsg(text, {TitleNumber});
}

TQV6Windows* VActionList::GetWindows() const { return UserList ? UserList->GetWindows() : nullptr; }

// Any edit marks the body for the next layout. The check on `Body` matters because the body is
// reset in the destructor.
void VActionList::LayoutChanged() {
    if (Body) Body->SetChanged(true);
}

// --- positions --------------------------------------------------------------

int VActionList::ActionCount() const {
    // Empty positions are skipped.
    return static_cast<int>(std::count_if(CurrentActions.begin(), CurrentActions.end(), [](const VAction* a) { return a; }));
}

// With current [A, null, B] and n = 1: A takes n to 0, the null is skipped without a decrement,
// and B matches, returning 2.
int VActionList::ActionIndex(int n) const {
    if (n < 0) return -1;
    for (std::size_t i = 0; i < CurrentActions.size(); ++i) {
        if (CurrentActions[i] && n-- == 0) return static_cast<int>(i);
    }
    return -1;
}

VAction* VActionList::ActionAt(int n) const {
    const int position = ActionIndex(n);
    return position < 0 ? nullptr : CurrentActions[static_cast<std::size_t>(position)];
}

// Only SMS and DTMF make an action; every other kind gives null.
std::unique_ptr<VAction> VActionList::MakeAction(TActionKind kind) {
    switch (kind) {
        case akSMS: return std::make_unique<VActionSMS>(this, UserList);
        case akDTMF: return std::make_unique<VActionDTMF>(this, UserList);
        default: return nullptr;
    }
}

// A null action is passed through and not stored.
VAction* VActionList::Adopt(std::unique_ptr<VAction> action) {
    VAction* made = action.get();
    if (made) Owned.push_back(std::move(action));
    return made;
}

// Only actions in `Owned` are freed; any other pointer is ignored. The caller must first take the
// action out of both sequences.
void VActionList::FreeAction(VAction* action) {
    const auto it = std::find_if(Owned.begin(), Owned.end(), [action](const auto& a) { return a.get() == action; });
    if (it == Owned.end()) return;
    std::unique_ptr<VAction> freed = std::move(*it);
    Owned.erase(it);
    // During a parse the action goes to the graveyard, where the undo step can bring it back.
    if (const auto graveyard = Graveyard.lock()) {
        graveyard->push_back(std::move(freed));
        return;
    }
    freed.reset();
}

// The orphans are collected first, because FreeAction erases from `Owned`, and erasing while
// iterating `Owned` would invalidate the loop.
bool VActionList::FreeOrphans() {
    std::vector<VAction*> orphans;
    for (const auto& action : Owned) {
        if (!Holds(CurrentActions, action.get()) && !Holds(CommittedActions, action.get()))
            orphans.push_back(action.get());
    }
    for (VAction* action : orphans) FreeAction(action);
    return !orphans.empty();
}

void VActionList::FreeAll() {
    CurrentActions.clear();
    CommittedActions.clear();
    FreeOrphans();
}

// Indexes both sequences by the same position, so their lengths must match. Current [A, null,
// null] with committed [A, B, null] becomes [A, null] and [A, B].
bool VActionList::Compact() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < CurrentActions.size(); ++i) {
        if (!CurrentActions[i] && !CommittedActions[i]) continue;
        CurrentActions[kept] = CurrentActions[i];
        CommittedActions[kept] = CommittedActions[i];
        ++kept;
    }
    const bool dropped = kept != CurrentActions.size();
    CurrentActions.resize(kept);
    CommittedActions.resize(kept);
    return dropped;
}

// --- edits ------------------------------------------------------------------

bool VActionList::SetEnabled(bool enabled) {
    // Only bit 0 changes; the other flag bits are kept as read.
    const std::uint8_t flags = enabled ? Flags | kActionListEnabled : Flags & ~kActionListEnabled;
    if (flags == Flags) return false;
    Flags = flags;
    LayoutChanged();
    return true;
}

VAction* VActionList::AddAction(TActionKind kind) {
    // Kept within what the count byte of the body can say.
    if (ActionCount() >= kMaxListActions) return nullptr;
    std::unique_ptr<VAction> action = MakeAction(kind);
    if (!action) return nullptr;
    // The new action goes just after the last present one, before any trailing positions held by
    // removed committed actions.
    int last = -1;
    for (std::size_t i = 0; i < CurrentActions.size(); ++i) {
        if (CurrentActions[i]) last = static_cast<int>(i);
    }
    const auto at = static_cast<std::ptrdiff_t>(last + 1);
    VAction* made = Adopt(std::move(action));
    CurrentActions.insert(CurrentActions.begin() + at, made);
    // With current [A, null] and committed [A, B], the new action N gives [A, N, null] and [A,
    // null, B], so the lengths still match.
    CommittedActions.insert(CommittedActions.begin() + at, nullptr);
    LayoutChanged();
    return made;
}

// `position` indexes the raw sequence, empty positions included, not the n-th present action.
void VActionList::RemoveAt(int position) {
    if (position < 0 || position >= static_cast<int>(CurrentActions.size())) return;
    VAction* action = CurrentActions[static_cast<std::size_t>(position)];
    if (!action) return;
    CurrentActions[static_cast<std::size_t>(position)] = nullptr;
    LayoutChanged();
    // A committed action stays in the committed sequence for a revert; one
    // never committed goes with its position, as if never added (an empty
    // list lays out nothing again).
    if (!action->CommittedOnce() || !Holds(CommittedActions, action)) {
        // Clearing its committed slot too leaves that position empty in both sequences, so Compact
        // drops it.
        std::replace(CommittedActions.begin(), CommittedActions.end(), action, static_cast<VAction*>(nullptr));
        FreeAction(action);
        Compact();
    }
}

// `order[k]` names which old present action fills the k-th present slot. With A, B, C at positions
// 0, 2, 3 and order [2, 0, 1], those positions get C, A, B.
void VActionList::ReorderPresent(const std::vector<int>& order) {
    std::vector<int> positions;
    std::vector<VAction*> present;
    for (std::size_t i = 0; i < CurrentActions.size(); ++i) {
        if (!CurrentActions[i]) continue;
        positions.push_back(static_cast<int>(i));
        present.push_back(CurrentActions[i]);
    }
    if (order.size() != present.size()) {
        DebugAlert("VActionList.ReorderPresent: not a permutation of the actions");
        return;
    }
    // The whole order is checked before anything moves, so an invalid order leaves the list
    // untouched.
    std::vector<bool> taken(present.size(), false);
    for (const int from : order) {
        if (from < 0 || from >= static_cast<int>(present.size()) || taken[static_cast<std::size_t>(from)]) {
            DebugAlert("VActionList.ReorderPresent: not a permutation of the actions");
            return;
        }
        taken[static_cast<std::size_t>(from)] = true;
    }
    for (std::size_t k = 0; k < order.size(); ++k)
        CurrentActions[static_cast<std::size_t>(positions[k])] = present[static_cast<std::size_t>(order[k])];
    LayoutChanged();
}

// --- dependants -------------------------------------------------------------

void VActionList::RemoveDependant(VActionListDependant* dependant) {
    // The order of the bindings is not kept: the last one takes the removed slot.
    const auto it = std::find_if(Dependants.begin(), Dependants.end(),
                                 [dependant](const auto& d) { return d.get() == dependant; });
    if (it == Dependants.end()) return;
    // The binding is destroyed when the function returns, after it has left the vector.
    std::unique_ptr<VActionListDependant> freed = std::move(*it);
    *it = std::move(Dependants.back());
    Dependants.pop_back();
}

void VActionList::NotifyActionRemoved(VAction* action) {
    // By index: a binding may go meanwhile.
    for (std::size_t i = 0; i < Dependants.size(); ++i) Dependants[i]->ActionRemoved(action);
}

// --- settings graph ---------------------------------------------------------

bool VActionList::HasBody() const { return Flags != kActionListEnabled || !CurrentActions.empty(); }

// A disabled list counts as empty even when it has actions.
bool VActionList::isEmpty() const { return !IsEnabled() || ActionCount() == 0; }

bool VActionList::AcceptsOperation(VSettingOperation op) const {
    if (op == OpRevertAndShow || op == OpCommitAndShow) {
        // An action being edited there is not disturbed by a commit or
        // revert of the whole configuration.
        const TQV6Windows* windows = GetWindows();
        // The check covers only the two "and show" operations; all others go to the base class.
        if (windows && windows->UserLists && windows->UserLists->IsVisible()) return false;
    }
    return VActionListP::AcceptsOperation(op);
}

bool VActionList::DoOperation(VSettingOperation op) {
    // The base runs first, then the bindings. Both always run, whatever the base returns.
    const bool changed = VActionListP::DoOperation(op);
    return BroadcastOperation(Dependants, op) || changed;
}

void VActionList::Changed(VSetting* sender) {
    LayoutChanged();
    VActionListP::Changed(sender);
}

void VActionList::Refresh() {
    // Bindings refresh before the list's own refresh.
    for (std::size_t i = 0; i < Dependants.size(); ++i) Dependants[i]->Refresh();
    VActionListP::Refresh();
}

// Returns whether the flags, the sequences, any action or the positions changed.
bool VActionList::Commit() {
    bool changed = CommittedFlags != Flags;
    CommittedFlags = Flags;
    if (CommittedActions.size() != CurrentActions.size()) {
        DebugAlert("mezery maji byt vyplnene nily");
        CommittedActions.resize(CurrentActions.size(), nullptr);
        changed = true;
    }
    changed = CommittedActions != CurrentActions || changed;
    // Actions removed since the last commit now stand in neither sequence, so FreeOrphans frees
    // them next.
    CommittedActions = CurrentActions;
    // What no longer stands anywhere is freed.
    changed = FreeOrphans() || changed;
    for (VAction* action : CurrentActions) {
        if (action) changed = action->Commit() || changed;
    }
    // After the assignment the sequences are equal, so the positions empty in both are exactly the
    // empty ones.
    changed = Compact() || changed;
    if (changed) LayoutChanged();
    return changed;
}

// Works like Commit in the other direction: actions added since the commit become orphans and are
// freed.
bool VActionList::Revert() {
    bool changed = CommittedFlags != Flags;
    Flags = CommittedFlags;
    if (CommittedActions.size() != CurrentActions.size()) {
        DebugAlert("mezery maji byt vyplnene nily");
        CurrentActions.resize(CommittedActions.size(), nullptr);
        changed = true;
    }
    changed = CommittedActions != CurrentActions || changed;
    CurrentActions = CommittedActions;
    changed = FreeOrphans() || changed;
    for (VAction* action : CurrentActions) {
        if (action) changed = action->Revert() || changed;
    }
    changed = Compact() || changed;
    if (changed) LayoutChanged();
    return changed;
}

bool VActionList::LoadFromXml() {
    if (!XmlNode) return true;
    // A missing attribute reads as "1"; only "0" disables the list.
    const std::string enabled = XmlNode->GetAttributeStr("Enabled", "1");
    Flags = enabled == "0" ? Flags & ~kActionListEnabled : Flags | kActionListEnabled;
    // The loaded children replace every current and committed action.
    FreeAll();
    for (std::size_t k = 0; k < XmlNode->ChildCount(); ++k) {
        VOrvXmlNode* child = XmlNode->Child(static_cast<ptrdiff_t>(k));
        const std::string name = child->UpperName();
        // Children other than SMS and DTMF are skipped, so MakeAction never returns null here.
        const TActionKind kind = name == "SMS" ? akSMS : name == "DTMF" ? akDTMF : akNone;
        if (kind == akNone) continue;
        VAction* action = Adopt(MakeAction(kind));
        CurrentActions.push_back(action);
        action->LoadFromXml(child);
    }
    // Loaded actions stand only in the current sequence until the next commit.
    CommittedActions.assign(CurrentActions.size(), nullptr);
    Changed(this);
    MarkDirty();
    return true;
}

// Writes the present actions in position order. Empty positions and the committed sequence are not
// saved.
bool VActionList::SaveToXml() {
    if (!XmlNode) return true;
    XmlNode->Clear(false);
    XmlNode->SetAttributeStr("Enabled", IsEnabled() ? "1" : "0");
    for (VAction* action : CurrentActions) {
        if (action) action->SaveToXml(XmlNode);
    }
    return true;
}

// --- parse ------------------------------------------------------------------

void VActionList::ParseEmpty() {
    // A list that held anything else changes, so that the commit after the
    // read keeps the memory's state, not the one an earlier read brought.
    const bool held = Flags != kActionListEnabled || CommittedFlags != kActionListEnabled ||
                      !CurrentActions.empty() || !CommittedActions.empty();
    // The state is recorded in `held` before the reset, because afterwards every list looks new.
    Flags = kActionListEnabled;
    FreeAll();
    LayoutChanged();
    // The layout is always marked, but the list is reported changed and dirty only when it held
    // something.
    if (!held) return;
    Changed(this);
    MarkDirty();
}

// Kind 0 keeps whatever stands at the position, possibly nothing; the same kind reuses the present
// action and its users.
VAction* VActionList::ParseRecordAction(int position, int kind) {
    const auto p = static_cast<std::size_t>(position);
    VAction* present = CurrentActions[p];
    if (kind == akNone || (present && present->Kind() == kind)) return present;
    if (present) {
        // Never given a record of the other kind: replaced by a new action.
        std::replace(CurrentActions.begin(), CurrentActions.end(), present, static_cast<VAction*>(nullptr));
        std::replace(CommittedActions.begin(), CommittedActions.end(), present, static_cast<VAction*>(nullptr));
        FreeAction(present);
    }
    VAction* made = Adopt(MakeAction(static_cast<TActionKind>(kind)));
    CurrentActions[p] = made;
    return made;
}

// The body is read where the reference points, even if the layout's position differs.
bool VActionList::ParseBody(VConfigByteArray& image, int& position) {
    const int address = Ref->GetAddress();
    if (position != address) {
        DebugAlert("je to oki?");
        position = address;
    }
    const int count = image.GetShowingByte(position);
    Flags = image.GetShowingByte(position + 1);
    int pos = position + 2;
    const auto c = static_cast<std::size_t>(count);
    // Truncating first and then freeing orphans drops the actions past the new count, unless they
    // still stand elsewhere.
    if (CurrentActions.size() > c) {
        CurrentActions.resize(c);
        CommittedActions.resize(c);
        FreeOrphans();
    }
    // Extra positions are filled with nulls in both sequences, keeping their lengths equal.
    CurrentActions.resize(c, nullptr);
    CommittedActions.resize(c, nullptr);
    bool parsed = true;
    for (int i = 0; i < count; ++i) {
        const int n = image.GetShowingByte(pos);
        // A record without its kind byte.
        if (n == 0) {
            parsed = false;
            ++pos;
            continue;
        }
        // The first byte of a record is its kind, and the action gets the remaining `n - 1` bytes.
        // For n = 4 the data is at pos+2 to pos+4, and the next record starts at pos+5.
        const int kind = image.GetShowingByte(pos + 1);
        if (kind != akNone && kind != akSMS && kind != akDTMF) {
            DebugAlert("neznamy typ");
            parsed = false;
            // An unknown kind stops the read, so the later records stay unread and `position` ends
            // at this record.
            break;
        }
        VAction* action = ParseRecordAction(i, kind);
        std::string data;
        data.reserve(static_cast<std::size_t>(n - 1));
        for (int k = 2; k <= n; ++k) data.push_back(static_cast<char>(image.GetShowingByte(pos + k)));
        // A failed record still moves the position past itself.
        if (!action || !action->SetEepData(data)) parsed = false;
        pos += n + 1;
    }
    position = pos;
    // The commit that follows a kept parse makes what was read committed.
    Changed(this);
    MarkDirty();
    return parsed;
}

// The undo step holds the only shared owner of the graveyard, while the list holds a weak
// reference. Actions freed during the parse live exactly as long as the undo step does.
std::function<void()> VActionList::LoadUndo() {
    auto graveyard = std::make_shared<std::vector<std::unique_ptr<VAction>>>();
    Graveyard = graveyard;
    std::vector<VAction*> owned;
    std::vector<std::function<void()>> actions;
    for (const auto& action : Owned) {
        owned.push_back(action.get());
        actions.push_back(action->LoadUndo());
    }
    // Snapshots the owned action pointers, each action's own undo, and the flags and both
    // sequences as they stand before the parse.
    return [this, base = VActionListP::LoadUndo(), graveyard, owned = std::move(owned), actions = std::move(actions),
            flags = Flags, committedFlags = CommittedFlags, current = CurrentActions,
            committed = CommittedActions]() {
        // Resetting `Graveyard` first makes the FreeAction calls below destroy at once instead of
        // filling the graveyard again.
        Graveyard.reset();
        // The actions freed by the parse come back; those it made go.
        for (auto& action : *graveyard) Owned.push_back(std::move(action));
        graveyard->clear();
        Flags = flags;
        CommittedFlags = committedFlags;
        CurrentActions = current;
        CommittedActions = committed;
        // An owned action missing from the snapshot was made by the parse. With the sequences
        // restored it stands nowhere, so it is freed.
        const std::unordered_set<const VAction*> before(owned.begin(), owned.end());
        std::vector<VAction*> made;
        for (const auto& action : Owned) {
            if (!before.count(action.get())) made.push_back(action.get());
        }
        for (VAction* action : made) FreeAction(action);
        // Each action's undo and then the base undo run only after the list's own state is back.
        for (const auto& undo : actions) undo();
        base();
        LayoutChanged();
    };
}

}  // namespace qv
