// A user selection: the users of the global user list (global_users.h) who
// are notified for one feature, as an ordered list of their positions, laid
// out behind an address pointer (the positions, then 255), saved as XML and
// written into the settings report. Its editor binding connects it to the
// user-list window through the window's interface (list_windows.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "settings/layout.h"
#include "settings/list_windows.h"
#include "settings/setting.h"

namespace qv {

class VGlobalUserList;
class VOrvXmlNode;
class VUserList;

class VUserList2Eep : public VESPointed {
public:
    explicit VUserList2Eep(VUserList& list) : list_(list) {}
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;

private:
    VUserList& list_;
};

// The editor binding of a selection: owned by it, registered with it while
// it lives; it reaches the user-list window through the settings root.
class VUserList2VTV : public VSetting {
public:
    explicit VUserList2VTV(VUserList* selection);
    // Detaches the binding from the window first.
    ~VUserList2VTV() override;

    std::string GetCaption() const;
    // The window is first given no selection; with true it takes this one.
    void Attach(bool flag);
    void ShowEditor(TListOwnerNotify notify);
    // A button's click: Attach(true), then ShowEditor without notification.
    void EditClick();
    bool IsAttached() const { return Attached; }
    VUserList* GetSelection() const { return selection_; }

    // The handlers the window gives its trees.
    std::string GlobalTreeGetText(int node, int column) const;
    void GlobalTreeNewText(int node, int column, std::string_view text);
    std::string SelectionTreeGetText(int node, int column) const;

    bool UpdateView() override;
    bool HasError(bool strict) const override;
    bool LanguageChanged() override;

private:
    IUserListWindow* Window() const;

    VUserList* selection_;
    bool Attached = false;
};

class VUserList : public VSetting {
public:
    // Device modules pass, for example, "EEPROM", "HintDigInLHevent" and
    // "Uživatelé pro přechod L->H digitálního vstupu %1".
    VUserList(VSetting* owner, VGlobalUserList* globalList, std::string captionSection, std::string captionKey,
              std::string captionDefault, int listNumber);
    ~VUserList() override;

    std::string GetCaption() const;
    VUserList2Eep* GetEep() { return Eep.get(); }
    VGlobalUserList* GetGlobalList() const { return GlobalList; }
    // The global list is being freed.
    void ForgetGlobalList() { GlobalList = nullptr; }
    // Attaches the node; a file load replaces the selection.
    void SetXmlNode(VOrvXmlNode* node);

    bool IsEmpty() const { return Current.empty(); }
    const std::vector<std::uint8_t>& Entries() const { return Current; }
    const std::vector<std::uint8_t>& CommittedEntries() const { return Committed; }
    // The global position of an entry when it names an existing user, else -1.
    int UserOf(int index) const;

    bool AddUser(int position);
    void DeleteUser(int index);
    bool AddNewGlobalUser();
    bool DeleteGlobalUser(int position);
    // The first global user whose four current texts equal these exactly;
    // -1 when none.
    int FindUser(std::string_view name, std::string_view phone, std::string_view prefix,
                 std::string_view code) const;
    // Name, phone, prefix and code of the entry's user, TAB-separated and
    // ended by CR LF (empty fields for an entry naming no user).
    void GetRowText(int index, std::string& text) const;

    // The global list deletes user `index`: the committed entries lose it
    // and the entries above it move down one; the current entries follow.
    // True when an entry was equal to or above it.
    bool RenumberAfterDelete(int index);
    // The layout element read this entry from the device.
    void AddParsedEntry(std::uint8_t position);
    void ClearParsedEntries();

    // Makes an editor binding owned by this selection.
    VUserList2VTV* MakeEditor();
    void DestroyEditor(VUserList2VTV* editor);

    bool DoOperation(VSettingOperation op) override;
    void Refresh() override;
    bool IsModified() const override { return Current != Committed; }
    bool Commit() override;
    bool Revert() override;
    bool LoadFromXml() override;
    bool SaveToXml() override;
    void getAsText(int data, std::string& text) const override;

private:
    std::vector<std::uint8_t> Current;
    std::vector<std::uint8_t> Committed;
    std::vector<std::unique_ptr<VUserList2VTV>> Editors;
    std::unique_ptr<VUserList2Eep> Eep;
    VGlobalUserList* GlobalList;
    bool PendingLayoutChange = false;
    std::string CaptionSection;
    std::string CaptionKey;
    std::string CaptionDefault;
    int ListNumber;
    VOrvXmlNode* XmlNode = nullptr;
};

}  // namespace qv
