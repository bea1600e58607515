// The device's table of users: each user has a name, a phone, a prefix and a
// code. Five layout elements store it compactly: the users as four index
// bytes each, and four tables holding each distinct text once (texts that
// differ only in letter case share an entry). User selections (user_lists.h)
// refer to users by position; the list knows them through their entry
// counts, so that deleting a user renumbers every selection.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "settings/layout.h"
#include "settings/setting.h"

namespace qv {

class VGlobalUserList;
class VOrvXmlNode;
class VUserList;

// Field numbers of a user, in the order of the records.
enum TUserField : int { ufName = 0, ufPhone = 1, ufPrefix = 2, ufCode = 3 };
inline constexpr int kUserFields = 4;
// Positions 0 to 253: an entry is one byte and 255 ends every index list.
inline constexpr int kMaxGlobalUsers = 254;
// A table text's length byte of 255 would read as the end mark.
inline constexpr size_t kMaxUserTextBytes = 254;
inline constexpr std::string_view kBuiltInUserCode = "4852";
// The column of the user trees that shows a field: name, phone, code, prefix.
int UserFieldOfColumn(int column);

struct TGlobalUser {
    std::array<std::string, kUserFields> Current;
    std::array<std::string, kUserFields> Committed;
    std::array<std::uint8_t, kUserFields> Index{};
};

// The user records: four index bytes per user, then 255.
class VGlobalUserList2Eep : public VESPointed {
public:
    explicit VGlobalUserList2Eep(VGlobalUserList& list) : list_(list) {}
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;

private:
    VGlobalUserList& list_;
};

// One text table: per entry, in index order, a length byte and the text;
// then 255. Phones are stored in the bit-inverted semi-octet form.
class VGlobalUserXXX2Eep : public VESPointed {
public:
    VGlobalUserXXX2Eep(VGlobalUserList& list, TUserField field) : list_(list), field_(field) {}
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;
    TUserField GetField() const { return field_; }

private:
    // `whole` false for a phone that would not be written whole.
    std::string StoredText(const std::string& text, bool& whole) const;
    std::string ShownText(std::string_view stored) const;

    VGlobalUserList& list_;
    TUserField field_;
};

class VGlobalUserNames2Eep : public VGlobalUserXXX2Eep {
public:
    explicit VGlobalUserNames2Eep(VGlobalUserList& list) : VGlobalUserXXX2Eep(list, ufName) {}
};
class VGlobalUserPhones2Eep : public VGlobalUserXXX2Eep {
public:
    explicit VGlobalUserPhones2Eep(VGlobalUserList& list) : VGlobalUserXXX2Eep(list, ufPhone) {}
};
class VGlobalUserPrefixes2Eep : public VGlobalUserXXX2Eep {
public:
    explicit VGlobalUserPrefixes2Eep(VGlobalUserList& list) : VGlobalUserXXX2Eep(list, ufPrefix) {}
};
class VGlobalUserCodes2Eep : public VGlobalUserXXX2Eep {
public:
    explicit VGlobalUserCodes2Eep(VGlobalUserList& list) : VGlobalUserXXX2Eep(list, ufCode) {}
};

class VGlobalUserList : public VSetting {
public:
    explicit VGlobalUserList(VSetting* owner);
    // Every registered selection forgets the list.
    ~VGlobalUserList() override;

    VGlobalUserList2Eep* GetEep() { return Records.get(); }
    VGlobalUserXXX2Eep* GetNamesEep() { return Names.get(); }
    VGlobalUserXXX2Eep* GetPhonesEep() { return Phones.get(); }
    VGlobalUserXXX2Eep* GetPrefixesEep() { return PrefixesEep.get(); }
    VGlobalUserXXX2Eep* GetCodesEep() { return Codes.get(); }
    // Attaches the node of the "User" elements; a file load replaces it.
    void SetXmlNode(VOrvXmlNode* node);

    int UserCount() const { return static_cast<int>(Users.size()); }
    const TGlobalUser& User(int index) const { return Users[static_cast<size_t>(index)]; }
    bool IsUser(int index) const { return index >= 0 && index < UserCount(); }
    // The current text of a field (empty for a position naming no user).
    const std::string& Text(int user, int field) const;
    // The tree's edit of a current text (a phone normalised through its
    // stored form, a name or prefix cut at 254 bytes): the field's index
    // column is rebuilt and the list reports the change. A phone that
    // stands for no number is not taken: the user's phone is the committed
    // one again, and the answer is false.
    bool SetCurrentText(int user, int field, std::string_view text);
    // The user-list window's edit: the committed text, which the current
    // one follows at the next revert; false for a phone not taken (nothing
    // changes).
    bool SetCommittedText(int user, int field, std::string_view text);
    // Normalises a typed phone (blanks and separators go) through its
    // stored form; none when the text stands for no number.
    static std::optional<std::string> NormalisePhone(std::string_view text);

    // Appends "N<count>" with the phone "<count>", no prefix and the
    // configured default user code; false at 254 users.
    bool AddNewUser();
    // Removes the user from the table and from every selection (the entries
    // above it move down one); true when a selection referred to the user or
    // above it.
    bool DeleteUser(int index);
    // One entry more or less of a selection (the user is not used).
    void incRefCount(VUserList* selection, int user);
    void decRefCount(VUserList* selection, int user);
    // The entry count registered for a selection (0 when not registered).
    int RefCount(const VUserList* selection) const;
    int RegisteredSelections() const { return static_cast<int>(Selections.size()); }

    // Makes a binding owned by this list (the tree binding of the frame).
    template <typename T, typename... Args>
    T* MakeBinding(Args&&... args) {
        auto binding = std::make_unique<T>(this, std::forward<Args>(args)...);
        T* made = binding.get();
        Bindings.push_back(std::move(binding));
        return made;
    }
    void DestroyBinding(VSetting* binding);

    // The index columns, from the current texts.
    void RebuildIndexColumns();
    void RebuildIndexColumn(int field);

    bool DoOperation(VSettingOperation op) override;
    void Refresh() override;
    bool IsModified() const override;
    bool Commit() override;
    bool Revert() override;
    // Refuses a file with more than 254 users or a text over 254 bytes: the
    // error flag is set and the list keeps what it had.
    bool LoadFromXml() override;
    bool SaveToXml() override;

private:
    friend class VGlobalUserList2Eep;
    friend class VGlobalUserXXX2Eep;
    std::string DefaultUserCode() const;

    VOrvXmlNode* XmlNode = nullptr;
    bool PendingLayoutChange = false;
    std::unique_ptr<VGlobalUserList2Eep> Records;
    std::unique_ptr<VGlobalUserXXX2Eep> Names;
    std::unique_ptr<VGlobalUserXXX2Eep> PrefixesEep;
    std::unique_ptr<VGlobalUserXXX2Eep> Phones;
    std::unique_ptr<VGlobalUserXXX2Eep> Codes;
    std::vector<TGlobalUser> Users;
    // Registered selections with their entry counts; where each stands.
    std::vector<std::pair<VUserList*, int>> Selections;
    std::unordered_map<const VUserList*, size_t> SelectionSlots;
    std::vector<std::unique_ptr<VSetting>> Bindings;
};

}  // namespace qv
