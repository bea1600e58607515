// The users of a QV6 version 2 or QVA7 configuration and every list of users
// the configuration refers to. Each user has a name, a phone, a message
// prefix, a code and (QVA7) rights in five groups. The user subsets
// (user_subsets.h) and the SMS and DTMF actions name users through reference
// lists held here, by user index: deleting or moving a user renumbers every
// reference at once, and the layout element stores the users, their rights
// and all lists as one block of the configuration memory, equal rights
// records and equal lists once.
//
// What a device module relies on:
// - the list is made before the subsets and the action lists
//   (`settings.Make<VMostGlobalUserList>(withRights)`): the settings root
//   loads XML in the order settings were made, and loading the users empties
//   every reference list, which the holders then load again;
// - `GetEep()` goes into a layout group of its own;
// - its node is "UserList" under the module's configuration node
//   (`SetXmlNode`).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "settings/layout.h"
#include "settings/setting.h"

namespace qv {

class ITextSource;
class VMostGlobalUserList;
class VOrvXmlNode;

// An entry of a reference list that names no user record: what a parse of
// inconsistent data leaves before it refuses the block.
inline constexpr int kUserNotFound = std::numeric_limits<std::int32_t>::max();

// The stored lengths of the texts; longer texts are cut when written.
inline constexpr std::size_t kMaxUserCodeBytes = 20;
inline constexpr std::size_t kMaxUserTextBytes = 254;
// What the block format can count.
inline constexpr int kMaxMostUsers = 65535;
inline constexpr int kMaxRefListEntries = 255;
inline constexpr int kMaxUserBlockBytes = 65535;

// Rights: five groups of items, one byte an item.
inline constexpr int kRightsGroups = 5;
// Bit 0 of an item: the right to read it; bit 1: to change it. The other
// bits are kept as they are.
inline constexpr std::uint8_t kRightRead = 0x01;
inline constexpr std::uint8_t kRightChange = 0x02;
// What every item of a new user holds.
inline constexpr std::uint8_t kAllRights = 0xFF;
using TUserRights = std::array<std::vector<std::uint8_t>, kRightsGroups>;

// The rights groups as the rights tree shows them, with their Czech
// captions.
struct TUserRightsGroup {
    std::u32string_view Caption;
    int Items;
};
extern const std::array<TUserRightsGroup, kRightsGroups> UserRightsGroup;
// Windows-1250 captions of a group and of one of its items ("1".."n", the
// named items of group 4) in the language of `texts` (section "EEPROM",
// keys "UserRightsGroup_<group>" and "UserRightsOther_<item>"); empty
// outside the table.
std::string UserRightsGroupCaption(const ITextSource& texts, int group);
std::string UserRightsItemCaption(const ITextSource& texts, int group, int item);
// The rights tree's columns: the group or item, the read right and the
// change right, with their Czech captions (the main window's translation
// gives them the language, keys "VSTUserRights_<column>").
inline constexpr int kRightsColumns = 3;
extern const std::array<std::u32string_view, kRightsColumns> UserRightsColumn;

// What a commit keeps of a user and a revert brings back.
struct TMostUserFields {
    // Deleted, and still in the list until the commit.
    bool Deleted = false;
    // Windows-1250 texts; the phone as the phone codec normalises it.
    std::string Phone, Prefix, Code, Name;
    TUserRights Rights;
    bool operator==(const TMostUserFields&) const = default;
};

struct TMostGlobalUser {
    // Address of the user's record, from the last layout pass or parse.
    int Address = 0;
    // Address of the user's rights record (rights form).
    int RightsAddress = 0;
    // Committed at least once; a revert removes a user who never was.
    bool CommittedOnce = false;
    TMostUserFields Current;
    TMostUserFields Committed;
};

// What holds a reference list: a user subset or an action with users.
class IMostUserRefHolder {
public:
    // The holder's list moved to `index` (the lists were compacted), or -1:
    // the global list is being freed, and the holder must never reach it,
    // nor a view it freed, again.
    virtual void SetRefIndex(int index) = 0;
    // The list's entries changed under the holder (a user deleted or moved):
    // a subset reports its own change, an action that of its owner list.
    virtual void RefListChanged() = 0;
    // Actions commit and revert their lists themselves.
    virtual bool IsAction() const = 0;

protected:
    ~IMostUserRefHolder() = default;
};

struct TMostUserRefList {
    // Address of the list in the configuration memory: set by the layout,
    // or by the holder when it parses its pointer.
    int Address = kAddrUnset;
    // None once given up, and for a list parsed and adopted by nobody yet.
    IMostUserRefHolder* Owner = nullptr;
    // User indexes; order matters and a user may appear more than once.
    std::vector<int> Committed;
    std::vector<int> Users;
    // Kept while the user-selection window edits the list.
    std::vector<int> Snapshot;
    // Used only while the block is laid out.
    int Canonical = 0;
    // When its holder made it, counted from the first list: a file loads
    // the lists in this order.
    unsigned Made = 0;
};

class VMostGlobalUserList2Eep;
struct TQV6Windows;

class VMostGlobalUserList : public VSetting {
public:
    VMostGlobalUserList(VSetting* owner, bool withRights);
    // Frees the layout element and the views, then tells every holder -1.
    ~VMostGlobalUserList() override;

    bool WithRights() const { return WithRights_; }
    VMostGlobalUserList2Eep* GetEep() const { return Eep.get(); }
    // The "UserList" node: its users are told apart by "id", and a file
    // load replaces it.
    void SetXmlNode(VOrvXmlNode* node);
    VOrvXmlNode* GetXmlNode() const { return XmlNode; }
    // The program's windows for the lists' editors, handed over by the
    // device builder; none without windows (headless layouts, reports,
    // unattended runs), where the editors' buttons do nothing.
    void SetWindows(TQV6Windows* windows) { Windows = windows; }
    TQV6Windows* GetWindows() const { return Windows; }

    // --- views: the user table and the user-selection bindings -------------
    // Makes a view owned by this list (its constructor gets the list as
    // owner first); the list passes it every operation and refresh.
    template <typename T, typename... Args>
    T* MakeView(Args&&... args) {
        auto view = std::make_unique<T>(this, std::forward<Args>(args)...);
        T* made = view.get();
        Views.push_back(std::move(view));
        return made;
    }
    // Frees a view made here; the last view takes its place.
    void DestroyView(VSetting* view);
    int ViewCount() const { return static_cast<int>(Views.size()); }

    // --- users ---------------------------------------------------------------
    // The editors change users directly, then report `Changed` and
    // `MarkDirty`.
    const std::vector<TMostGlobalUser>& Users() const { return Users_; }
    std::vector<TMostGlobalUser>& EditUsers() { return Users_; }
    int UserCount() const { return static_cast<int>(Users_.size()); }
    bool IsUser(int index) const { return index >= 0 && index < UserCount(); }
    // Every reference list loses the user and renumbers the users above it;
    // the user itself stays, marked deleted, until the commit. True when an
    // entry was removed or renumbered. Several users go highest first.
    bool DeleteUser(int user);
    // The five groups of a new user (11, 8, 13, 0 and 3 items, all rights),
    // committed copies included.
    void InitUserRights(int user);
    static void InitUserRights(TMostGlobalUser& user);

    // --- reference lists ----------------------------------------------------
    int RefListCount() const { return static_cast<int>(RefLists.size()); }
    bool IsRefList(int index) const { return index >= 0 && index < RefListCount(); }
    // The list at `index` (an empty one outside the table).
    const TMostUserRefList& RefList(int index) const;
    // Its current entries, for the editors; their changes are reported to the
    // holder with `NotifyRefListOwner`. Holds at most 255 entries to be laid
    // out. Outside the table: a scratch list no layout sees.
    std::vector<int>& EditRefListUsers(int index);

    // Appends an empty list held by `owner`; its index.
    int AddRefList(IMostUserRefHolder* owner);
    // The holder gives its list up; it goes at the next layout pass. Another
    // holder's list stays (a developer diagnostic).
    void ReleaseRefList(int index, IMostUserRefHolder* owner);
    // The holder parsed its pointer: its list stands at `address`.
    void SetRefListAddress(int index, int address);
    // The first list of the last parse that no holder owns and stands at
    // this list's address gives its entries. False when there is none (the
    // entries stay as they were).
    bool AdoptParsedRefList(int index);
    bool IsRefListModified(int index) const;
    bool CommitRefList(int index);
    bool RevertRefList(int index);
    void SaveRefListSnapshot(int index);
    void RestoreRefListSnapshot(int index);
    // The "User" children of `node` by their "id"; ids naming no user are
    // skipped.
    bool LoadRefListFromXml(VOrvXmlNode* node, int index);
    // One "User" child an entry, with "id" and, for readers of the file,
    // "x-name" or else "x-phone".
    bool SaveRefListToXml(VOrvXmlNode* node, int index);
    void NotifyRefListOwner(int index);
    // The list `holder` holds now, or -1: the lists are renumbered by every
    // layout pass, and a holder that is gone holds none.
    int RefIndexOf(const IMostUserRefHolder* holder) const;

    // --- settings graph ----------------------------------------------------
    bool DoOperation(VSettingOperation op) override;
    void Refresh() override;
    bool IsModified() const override;
    bool Commit() override;
    bool Revert() override;
    bool RevertIfClean() override;
    bool LoadFromXml() override;
    bool SaveToXml() override;

protected:
    std::function<void()> LoadUndo() override;

private:
    friend class VMostGlobalUserList2Eep;
    bool ValidRefIndex(int index, const char* operation) const;
    // The block must be laid out again.
    void LayoutChanged();
    // Drops the lists nobody holds and tells the holders that moved. The
    // others keep their order; after a parse they take the order the memory
    // stored them in; with `madeOrder` the order their holders made them in.
    void CompactRefLists(bool madeOrder = false);
    bool EntriesValid(const std::vector<int>& entries) const;
    bool RevertUsers();

    bool WithRights_;
    std::unique_ptr<VMostGlobalUserList2Eep> Eep;
    std::vector<std::unique_ptr<VSetting>> Views;
    VOrvXmlNode* XmlNode = nullptr;
    TQV6Windows* Windows = nullptr;
    std::vector<TMostGlobalUser> Users_;
    std::vector<TMostUserRefList> RefLists;
    // Where the lists of the last parse begin.
    int FirstParsedList = 0;
    // A parse was kept and no layout has placed the lists since: the next
    // one places them as the memory held them.
    bool OrderFromParse = false;
    unsigned MadeLists = 0;
    TMostUserRefList Scratch;
};

// The block of the global user list in the configuration memory:
//   length L (2 bytes, itself included), user count N (2 bytes),
//   N user records: phone, prefix, code, name (plain form), or code,
//     rights address (2 bytes), phone, prefix, name (rights form); each text
//     a length byte and the bytes, the phone in the semi-octet form;
//   rights form: the distinct rights records, each group g, n and n items,
//     then 0xFF;
//   the distinct reference lists: a count byte and a user record address an
//     entry.
// Numbers low byte first, addresses absolute. Holders write their own
// pointers from the addresses laid out here.
class VMostGlobalUserList2Eep : public VEepSetting {
public:
    explicit VMostGlobalUserList2Eep(VMostGlobalUserList& list) : list_(list) {}
    // Fails (in measuring and writing passes alike) when the block cannot
    // hold the model: more than 65535 users, a list of more than 255
    // entries, a block of more than 65535 bytes.
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    // Refuses a block that is inconsistent: a record running past the block
    // or the memory, lists not ending at the block's end, an entry naming no
    // user record, a subset's pointer naming no list.
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;

private:
    VMostGlobalUserList& list_;
};

}  // namespace qv
