/*
 * Keeps the device's user table in memory and moves it between the byte image, the XML file and
 * edits from the trees and windows. Each user holds four texts twice, as edited (Current) and as
 * last committed (Committed), plus one index byte per field. RebuildIndexColumn gives equal texts
 * the same index, so the four text-table elements write each distinct text once and the record
 * element writes only index bytes. When parsing, the records must come first, because the text
 * tables hand out their entries by those index bytes. Selections register their entry counts here,
 * so DeleteUser can renumber them.
 */
#include "settings/global_users.h"

#include <algorithm>
#include <span>

#include "core/diagnostics.h"
#include "core/ascii.h"
#include "core/language.h"
#include "core/xml_tree.h"
#include "settings/codecs.h"
#include "settings/config_image.h"
#include "settings/list_texts.h"
#include "settings/user_lists.h"

namespace qv {
namespace {

// Ends the record list and every text table; readers stop at the first 255 found where an index or
// a length byte is expected.
constexpr std::uint8_t kEndMark = 255;

// What an absent element's pointer holds.
bool IsAbsent(int address) { return address == kAddrAbsent || address == kAddrUnset; }


// In TUserField order, so kFieldTags[ufPhone] is "Phone"; used as XML attribute names and,
// upper-cased, to match child element tags.
const char* const kFieldTags[kUserFields] = {"Name", "Phone", "Prefix", "Code"};

// True only for exactly four ASCII digits: "0123" passes, but "123", "12a4" and "01234" do not.
bool IsFourDigits(std::string_view text) {
    return text.size() == 4 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Keeps the first 254 bytes so a table length byte stays below the end mark; shorter text is
// copied whole.
std::string CutText(std::string_view text) { return std::string(text.substr(0, kMaxUserTextBytes)); }

// Text returns a reference, so a position naming no user needs an object that outlives the call.
const std::string kNoText;

}  // namespace

// Columns show code before prefix, unlike the field order: column 2 gives ufCode (3), column 3
// gives ufPrefix (2), and any column outside 0 to 3 gives -1.
int UserFieldOfColumn(int column) {
    static constexpr int kFields[kUserFields] = {ufName, ufPhone, ufCode, ufPrefix};
    return column >= 0 && column < kUserFields ? kFields[column] : -1;
}

// --- user records -----------------------------------------------------------

bool VGlobalUserList2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    // Writes each user's Index bytes in user order, four per user, then the end mark. With
    // measureOnly only position advances, so measuring and writing move it by the same amount: 3
    // users take 13 bytes.
    PointAt(image, position, measureOnly);
    for (const TGlobalUser& user : list_.Users) {
        for (int f = 0; f < kUserFields; ++f) {
            if (!measureOnly) image.setShowingByte(position, user.Index[static_cast<size_t>(f)]);
            ++position;
        }
    }
    if (!measureOnly) image.setShowingByte(position, kEndMark);
    ++position;
    return true;
}

// Counts from position to just past the end mark, starting at this element's address and reading
// only bytes whose status matches mask. An absent element, or one lying before position once an
// error is already set, counts 0.
int VGlobalUserList2Eep::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    const int address = pointer_->GetAddress();
    if (IsAbsent(address) || (error && address < position)) return 0;
    // Only the first byte of each four-byte record is tested, since the end mark can only follow a
    // whole record: address 100 with two users finds 255 at 108 and returns 109 minus position.
    for (int at = address;; at += kUserFields) {
        // Running past the image, or onto a byte outside mask, sets error and returns the bytes
        // counted up to that point.
        if (at >= image.GetAllocSize() || !(image.GetByteStatus(at) & mask)) {
            error = true;
            return at - position;
        }
        if (image.GetByte(mask, at) == kEndMark) return at + 1 - position;
    }
}

// Rebuilds Users from the record bytes with empty texts; only Index is set here, and the text
// tables fill in the texts from it afterwards.
TParseResult VGlobalUserList2Eep::Parse(VConfigByteArray& image, int& position, int /*length*/) {
    const int address = pointer_->GetAddress();
    if (IsAbsent(address)) return TParseResult::Parsed;
    list_.Users.clear();
    int at = address;
    // Stops at the end mark, at the end of the image, or at 254 users.
    while (at < image.GetAllocSize() && image.GetShowingByte(at) != kEndMark &&
           list_.UserCount() < kMaxGlobalUsers) {
        TGlobalUser user;
        for (int f = 0; f < kUserFields; ++f) user.Index[static_cast<size_t>(f)] = image.GetShowingByte(at + f);
        list_.Users.push_back(std::move(user));
        at += kUserFields;
    }
    // Moves position past the list's end but never back, so elements parsed earlier keep their
    // place.
    position = std::max(position, at + 1);
    return TParseResult::Parsed;
}

// --- text tables ------------------------------------------------------------

std::string VGlobalUserXXX2Eep::StoredText(const std::string& text, bool& whole) const {
    // Texts other than the phone are only cut to 254 bytes and count as whole.
    whole = true;
    if (field_ != ufPhone) return text.substr(0, kMaxUserTextBytes);
    std::vector<std::uint8_t> bytes;
    // The phone's semi-octet bytes are inverted bit by bit; ShownText reads them back the same
    // way.
    whole = PhoneWrittenWhole(text, bytes);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(~b);
    return {bytes.begin(), bytes.end()};
}

std::string VGlobalUserXXX2Eep::ShownText(std::string_view stored) const {
    // The reverse of StoredText for phones; other fields are shown exactly as stored.
    return field_ == ufPhone ? DecodePhoneSemiOctetsInverted(BytesOf(stored)) : std::string(stored);
}

// Writes one entry per distinct index, taking the text of the first user that holds it, so it
// relies on the index column being current.
bool VGlobalUserXXX2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    PointAt(image, position, measureOnly);
    const auto f = static_cast<size_t>(field_);
    int maximum = -1;
    for (const TGlobalUser& user : list_.Users) {
        // Indices are handed out in order of first appearance, so each new one is the previous
        // maximum plus one and entries come out in index order: indices 0,1,0,2 write the texts of
        // users 0, 1 and 3.
        if (user.Index[f] <= maximum) continue;
        maximum = user.Index[f];
        bool whole = true;
        const std::string stored = StoredText(user.Current[f], whole);
        if (!whole && !measureOnly) {
            // A phone is never written cut: the layout is refused with its
            // number.
            image.Messages().ShowError(PhoneNotWrittenText(image.Services().Texts, user.Current[f]));
            return false;
        }
        if (!measureOnly) {
            // Each entry is its length byte followed by its bytes; position moves by the same
            // amount whether or not anything is written.
            image.setShowingByte(position, static_cast<std::uint8_t>(stored.size()));
            for (size_t i = 0; i < stored.size(); ++i) {
                image.setShowingByte(position + 1 + static_cast<int>(i), static_cast<std::uint8_t>(stored[i]));
            }
        }
        position += 1 + static_cast<int>(stored.size());
    }
    if (!measureOnly) image.setShowingByte(position, kEndMark);
    ++position;
    return true;
}

// Walks the entries by their length bytes: a length of 5 at address a puts the next length byte at
// a + 6, and a byte outside the image or mask sets error as in the records' Measure.
int VGlobalUserXXX2Eep::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    const int address = pointer_->GetAddress();
    if (IsAbsent(address) || (error && address < position)) return 0;
    for (int at = address;;) {
        if (at >= image.GetAllocSize() || !(image.GetByteStatus(at) & mask)) {
            error = true;
            return at - position;
        }
        const std::uint8_t length = image.GetByte(mask, at);
        if (length == kEndMark) return at + 1 - position;
        at += length + 1;
    }
}

// Reads the Index bytes set by the records parse. Every user's text for this field is cleared
// first, so a user whose index has no entry ends up with an empty text.
TParseResult VGlobalUserXXX2Eep::Parse(VConfigByteArray& image, int& position, int /*length*/) {
    const int address = pointer_->GetAddress();
    if (IsAbsent(address)) return TParseResult::Parsed;
    const auto f = static_cast<size_t>(field_);
    // The users of each table entry, so that one pass over the table names
    // them all.
    std::vector<std::vector<size_t>> usersOf(256);
    for (size_t u = 0; u < list_.Users.size(); ++u) {
        TGlobalUser& user = list_.Users[u];
        usersOf[user.Index[f]].push_back(u);
        user.Committed[f].clear();
        user.Current[f].clear();
    }
    int at = address;
    // Walks until the end mark or the end of the image; an entry's bytes are read even when no
    // user refers to it, so the next length byte can be found.
    for (int entry = 0; at < image.GetAllocSize(); ++entry) {
        const std::uint8_t length = image.GetShowingByte(at);
        if (length == kEndMark) break;
        std::string stored;
        for (int i = 0; i < length; ++i) stored.push_back(static_cast<char>(image.GetShowingByte(at + 1 + i)));
        at += length + 1;
        // An index byte is never 255, so entries from 255 on are stepped over but given to nobody.
        if (entry >= 255) continue;
        const std::string text = ShownText(stored);
        for (const size_t u : usersOf[static_cast<size_t>(entry)]) {
            // Both texts are set, so a freshly parsed field does not count as modified.
            list_.Users[u].Committed[f] = text;
            list_.Users[u].Current[f] = text;
        }
    }
    position = std::max(position, at + 1);
    return TParseResult::Parsed;
}

// --- the list ---------------------------------------------------------------

VGlobalUserList::VGlobalUserList(VSetting* owner)
    : VSetting(owner),
      Records(std::make_unique<VGlobalUserList2Eep>(*this)),
      Names(std::make_unique<VGlobalUserNames2Eep>(*this)),
      PrefixesEep(std::make_unique<VGlobalUserPrefixes2Eep>(*this)),
      Phones(std::make_unique<VGlobalUserPhones2Eep>(*this)),
      Codes(std::make_unique<VGlobalUserCodes2Eep>(*this)) {}

// The bindings are moved out before they are destroyed, so any DestroyBinding their destruction
// sets off finds Bindings empty and does nothing.
VGlobalUserList::~VGlobalUserList() {
    std::vector<std::unique_ptr<VSetting>> bindings = std::move(Bindings);
    Bindings.clear();
    bindings.clear();
    for (auto& [selection, count] : Selections) selection->ForgetGlobalList();
}

void VGlobalUserList::SetXmlNode(VOrvXmlNode* node) {
    XmlNode = node;
    if (node) node->SetReplaceOnLoad(true);
}

const std::string& VGlobalUserList::Text(int user, int field) const {
    if (!IsUser(user) || field < 0 || field >= kUserFields) return kNoText;
    return Users[static_cast<size_t>(user)].Current[static_cast<size_t>(field)];
}

// Encoding and then decoding gives the form the stored bytes read back as, so an edited phone
// matches what a later parse shows; an encoding error gives none.
std::optional<std::string> VGlobalUserList::NormalisePhone(std::string_view text) {
    bool error = false;
    const std::vector<std::uint8_t> bytes = EncodeTypedPhone(text, error);
    if (error) return std::nullopt;
    return DecodePhoneSemiOctets(bytes);
}

bool VGlobalUserList::SetCurrentText(int user, int field, std::string_view text) {
    if (!IsUser(user) || field < 0 || field >= kUserFields) return false;
    TGlobalUser& edited = Users[static_cast<size_t>(user)];
    std::string& current = edited.Current[static_cast<size_t>(field)];
    bool taken = true;
    if (field == ufPhone) {
        // A number is never taken cut: while the typed text stands for none
        // the phone is the one stored before.
        std::optional<std::string> phone = NormalisePhone(text);
        taken = phone.has_value();
        current = taken ? *phone : edited.Committed[static_cast<size_t>(field)];
    } else {
        current = CutText(text);
    }
    // Rebuilt even for a refused phone, since current may have gone back to the committed text.
    RebuildIndexColumn(field);
    Changed(this);
    return taken;
}

// Only Committed changes: no index column is rebuilt and no change is reported, so IsModified then
// sees a difference for that user.
bool VGlobalUserList::SetCommittedText(int user, int field, std::string_view text) {
    if (!IsUser(user) || field < 0 || field >= kUserFields) return false;
    std::string stored = CutText(text);
    // The phone is normalised from the uncut text; a refused phone returns before Committed is
    // touched.
    if (field == ufPhone) {
        std::optional<std::string> phone = NormalisePhone(text);
        if (!phone) return false;
        stored = *phone;
    }
    Users[static_cast<size_t>(user)].Committed[static_cast<size_t>(field)] = std::move(stored);
    return true;
}

std::string VGlobalUserList::DefaultUserCode() const {
    const VSettingTop* top = GetTop();
    std::string code = top ? top->Services().Options.DefaultUserCode() : std::string();
    // A configured code is used only when it is four digits; otherwise, or when there is no top,
    // the built-in code is used.
    return IsFourDigits(code) ? code : std::string(kBuiltInUserCode);
}

bool VGlobalUserList::AddNewUser() {
    // With 3 users the new one is "N4" with phone "4". Committed equals Current, so the new user
    // alone does not make IsModified true; RequestCommit passes the addition on.
    if (UserCount() >= kMaxGlobalUsers) return false;
    TGlobalUser user;
    const std::string count = std::to_string(UserCount() + 1);
    user.Current = {"N" + count, count, std::string(), DefaultUserCode()};
    user.Committed = user.Current;
    Users.push_back(std::move(user));
    RebuildIndexColumns();
    Changed(this);
    RequestCommit();
    return true;
}

bool VGlobalUserList::DeleteUser(int index) {
    if (!IsUser(index)) return false;
    bool referred = false;
    // A renumbered selection may unregister itself: walk a copy.
    std::vector<VUserList*> selections;
    selections.reserve(Selections.size());
    for (const auto& [selection, count] : Selections) selections.push_back(selection);
    // The call comes before ||, so every selection is renumbered even after one has answered true.
    for (VUserList* selection : selections) referred = selection->RenumberAfterDelete(index) || referred;
    Users.erase(Users.begin() + index);
    RebuildIndexColumns();
    RequestCommit();
    return referred;
}

// A selection's first entry gives it the next slot with count 1; later calls only raise the count,
// so three calls leave it at 3.
void VGlobalUserList::incRefCount(VUserList* selection, int /*user*/) {
    auto it = SelectionSlots.find(selection);
    if (it != SelectionSlots.end()) {
        ++Selections[it->second].second;
        return;
    }
    SelectionSlots[selection] = Selections.size();
    Selections.emplace_back(selection, 1);
}

void VGlobalUserList::decRefCount(VUserList* selection, int /*user*/) {
    auto it = SelectionSlots.find(selection);
    if (it == SelectionSlots.end()) {
        // A selection that was never registered only raises a debug alert, and nothing changes.
        DebugAlert("VGlobalUserList.decRefCount: tenhle ujec tady nebyl, coz je asi chyba");
        return;
    }
    const size_t slot = it->second;
    if (--Selections[slot].second > 0) return;
    SelectionSlots.erase(it);
    // The freed slot takes the last selection and that selection's map entry is updated, so
    // SelectionSlots keeps naming each slot: removing slot 0 of three moves the selection in slot
    // 2 to slot 0.
    if (slot + 1 < Selections.size()) {
        Selections[slot] = Selections.back();
        SelectionSlots[Selections[slot].first] = slot;
    }
    Selections.pop_back();
}

int VGlobalUserList::RefCount(const VUserList* selection) const {
    auto it = SelectionSlots.find(selection);
    return it == SelectionSlots.end() ? 0 : Selections[it->second].second;
}

// The binding is moved out before the erase and destroyed when freed goes, so Bindings no longer
// holds it if its destruction reaches back into the list. A pointer not owned here is ignored.
void VGlobalUserList::DestroyBinding(VSetting* binding) {
    auto it = std::find_if(Bindings.begin(), Bindings.end(), [binding](const auto& b) { return b.get() == binding; });
    if (it == Bindings.end()) return;
    std::unique_ptr<VSetting> freed = std::move(*it);
    Bindings.erase(it);
}

void VGlobalUserList::RebuildIndexColumns() {
    for (int f = 0; f < kUserFields; ++f) RebuildIndexColumn(f);
}

// Texts with the same CaseKeyCp1250 key share an index, numbered in order of first appearance:
// names "Ann", "Bob", "ANN" get 0, 1, 0.
void VGlobalUserList::RebuildIndexColumn(int field) {
    const auto f = static_cast<size_t>(field);
    std::unordered_map<std::string, std::uint8_t> seen;
    seen.reserve(Users.size());
    for (TGlobalUser& user : Users) {
        const auto [it, added] = seen.try_emplace(CaseKeyCp1250(user.Current[f]), static_cast<std::uint8_t>(seen.size()));
        user.Index[f] = it->second;
    }
    // Refresh passes this on to the records element and then clears it.
    PendingLayoutChange = true;
}

bool VGlobalUserList::DoOperation(VSettingOperation op) {
    // The base runs first and the broadcast is called before ||, so the bindings get every
    // operation.
    const bool changed = VSetting::DoOperation(op);
    return BroadcastOperation(Bindings, op) || changed;
}

// Bindings refresh before the list itself. The records element is flagged changed only when an
// index column was rebuilt since the last refresh.
void VGlobalUserList::Refresh() {
    for (size_t i = 0; i < Bindings.size(); ++i) Bindings[i]->Refresh();
    VSetting::Refresh();
    Records->SetChanged(PendingLayoutChange);
    PendingLayoutChange = false;
}

bool VGlobalUserList::IsModified() const {
    return std::any_of(Users.begin(), Users.end(), [](const TGlobalUser& u) { return u.Current != u.Committed; });
}

// No index column needs rebuilding, since Current is not touched.
bool VGlobalUserList::Commit() {
    bool changed = false;
    for (TGlobalUser& user : Users) {
        if (user.Committed == user.Current) continue;
        user.Committed = user.Current;
        changed = true;
    }
    return changed;
}

// Only columns whose texts moved back are rebuilt, so reverting an unmodified list leaves
// PendingLayoutChange as it was.
bool VGlobalUserList::Revert() {
    bool changed = false;
    for (int f = 0; f < kUserFields; ++f) {
        bool fieldChanged = false;
        for (TGlobalUser& user : Users) {
            auto& current = user.Current[static_cast<size_t>(f)];
            const auto& committed = user.Committed[static_cast<size_t>(f)];
            if (current == committed) continue;
            current = committed;
            fieldChanged = true;
        }
        if (fieldChanged) RebuildIndexColumn(f);
        changed = changed || fieldChanged;
    }
    return changed;
}

// Children other than User elements are passed over, and Users is replaced only once every User
// element has been read.
bool VGlobalUserList::LoadFromXml() {
    if (!XmlNode) return true;
    std::vector<TGlobalUser> loaded;
    for (size_t i = 0; i < XmlNode->ChildCount(); ++i) {
        const VOrvXmlNode& child = *XmlNode->Child(static_cast<ptrdiff_t>(i));
        if (child.UpperName() != "USER") continue;
        if (loaded.size() >= static_cast<size_t>(kMaxGlobalUsers)) {
            ErrorFlag = true;
            return false;
        }
        TGlobalUser user;
        // Attribute values are converted through the language first; a child element whose tag
        // matches a field name in any letter case then overrides the attribute with its text as it
        // stands.
        for (int f = 0; f < kUserFields; ++f) {
            user.Committed[static_cast<size_t>(f)] =
                VOrvLanguage::WideToAnsiForLanguage(child.GetAttribute(kFieldTags[f]), -1);
        }
        const VOrvXmlNode* phoneNode = nullptr;
        for (size_t k = 0; k < child.ChildCount(); ++k) {
            const VOrvXmlNode& field = *child.Child(static_cast<ptrdiff_t>(k));
            const std::string tag = field.UpperName();
            for (int f = 0; f < kUserFields; ++f) {
                std::string upper = kFieldTags[f];
                std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
                if (tag != upper) continue;
                user.Committed[static_cast<size_t>(f)] = field.GetText();
                if (f == ufPhone) phoneNode = &field;
            }
        }
        // A number written as people write it reads as its digits. One that
        // stands for none, or holds more digits than a number keeps, is not
        // loaded (the user has no number) and is named: the device would
        // get it cut.
        std::string& phone = user.Committed[static_cast<size_t>(ufPhone)];
        if (std::optional<std::string> number = NormalisePhone(phone)) {
            phone = std::move(*number);
        } else {
            if (Top && phoneNode) Top->NoteRefusedValue(*phoneNode);
            // The refused value is noted on the phone element when there is one, otherwise on the
            // User element's Phone attribute.
            if (Top && !phoneNode) Top->NoteRefusedValue(child, kFieldTags[ufPhone], phone);
            phone.clear();
        }
        // The length check runs after phone normalisation, so it applies to the normalised number.
        for (const std::string& text : user.Committed) {
            if (text.size() > kMaxUserTextBytes) {
                ErrorFlag = true;
                return false;
            }
        }
        loaded.push_back(std::move(user));
    }
    // Current starts equal to Committed, so a freshly loaded list is unmodified.
    for (TGlobalUser& user : loaded) user.Current = user.Committed;
    Users = std::move(loaded);
    RebuildIndexColumns();
    MarkDirty();
    return true;
}

// Writes each user's Current texts into the existing User elements in document order, each with
// globalID set to its position counted from 0.
bool VGlobalUserList::SaveToXml() {
    if (!XmlNode) return true;
    // Into the user elements in order; other children stay where they are.
    size_t next = 0;
    auto nextUserChild = [&]() -> VOrvXmlNode* {
        for (; next < XmlNode->ChildCount(); ++next) {
            VOrvXmlNode* child = XmlNode->Child(static_cast<ptrdiff_t>(next));
            if (child->UpperName() == "USER") return XmlNode->Child(static_cast<ptrdiff_t>(next++));
        }
        // When no User element is left, a new one is appended; ++next keeps next just past it, so
        // the cleanup below does not delete it.
        ++next;
        return XmlNode->AddChild("User");
    };
    for (size_t u = 0; u < Users.size(); ++u) {
        VOrvXmlNode* child = nextUserChild();
        child->Clear(true);
        child->SetAttribute("globalID", VOrvLanguage::AnsiToWideForLanguage(std::to_string(u), -1));
        for (int f = 0; f < kUserFields; ++f) {
            child->AddChild(kFieldTags[f])->SetText(Users[u].Current[static_cast<size_t>(f)]);
        }
    }
    // User elements past the last one written are deleted, going backwards so deletions do not
    // shift those still to be visited: 3 elements and 2 users delete the third.
    for (size_t i = XmlNode->ChildCount(); i-- > next;) {
        if (XmlNode->Child(static_cast<ptrdiff_t>(i))->UpperName() == "USER") XmlNode->DeleteChild(static_cast<ptrdiff_t>(i));
    }
    // A list emptied (at load or by the user) is written as a new one.
    XmlNode->DropEmptyChildList();
    return true;
}

}  // namespace qv
