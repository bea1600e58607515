// The action list of one event of a QV6 version 2 or QVA7 device: an
// enabled flag and an ordered sequence of SMS and DTMF-call actions
// (actions.h), each sent to its own selection of the global user list's
// users. The list is a setting like any other (commit, revert, refresh, XML)
// and lays itself into the configuration memory as two records:
//
//   reference (6 bytes, in a table of references): list id (2), address of
//     the body (2), 0, 0; present only for a list that has a body;
//   body (at that address): count c, flags (bit 0: enabled), then c action
//     records, each a length byte n and n bytes of the action string.
//
// An enabled list without actions (a new list) has neither record; a
// disabled empty list has a body "00 00". Numbers low byte first.
//
// What a device module relies on:
// - the lists are made after the global user list, with it
//   (`settings.Make<VActionList>(id, users, titleKey, number, default)`);
// - `GetEepRef()` goes into the reference table and `GetEepBody()` into a
//   group of bodies laid out after the global user block (an action takes
//   its users from the block when its record is parsed);
// - `SetXmlNode` attaches the list's node (a file load replaces it);
// - `MakeDependant<VActionList2Form>(button)` binds the frame's buttons.
//
// Positions: the current and the committed sequence have the same length;
// an action added since the last commit stands only in the current one, an
// action removed since only in the committed one. Moves rotate the current
// sequence only. The list owns every action once, whatever its positions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "settings/layout.h"
#include "settings/setting.h"

namespace qv {

class VAction;
class VActionList;
class VMostGlobalUserList;
class VOrvXmlNode;
struct TQV6Windows;

// Bit 0 of the flags: the device executes the list.
inline constexpr std::uint8_t kActionListEnabled = 0x01;
// What the body's count byte can say.
inline constexpr int kMaxListActions = 255;
inline constexpr int kActionRefBytes = 6;
// The longest action string a record holds.
inline constexpr int kMaxActionString = 255;

enum TActionKind : std::uint8_t { akNone = 0, akSMS = 1, akDTMF = 2 };

class VActionListP : public VSetting {
public:
    using VSetting::VSetting;
    // Disabled, or without any action.
    virtual bool isEmpty() const = 0;
};

// The 6-byte reference record; its address is the body's, 0 when the list
// has no body. Whether it is laid out follows the list, so a layout's sizes
// do not change between its passes; the body sets the address in each pass.
class VActionList2EepRef : public VESAddr {
public:
    explicit VActionList2EepRef(VActionList& list) : list_(list) {}
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    // The record when the id read is the list's; otherwise nothing (the list
    // has no body, and the next list's reference may stand here).
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;

private:
    VActionList& list_;
};

class VActionList2EepBody : public VEepSetting {
public:
    explicit VActionList2EepBody(VActionList& list) : list_(list) {}
    // Refuses (in every pass) a list of more actions than the count byte
    // says; nothing is cut.
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    // Fails on an action kind other than 0, 1 and 2, a record of kind 0
    // where no action stands, a record without its kind byte or too short
    // for its users' address, and users at an address the global user block
    // did not hold. A refused parse of the configuration puts the list back
    // as it was, actions and texts included.
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;

private:
    VActionList& list_;
};

// What is bound to one action list (its window bindings); owned by the list.
class VActionListDependant : public VSetting {
public:
    explicit VActionListDependant(VActionList* list);
    VActionList* GetList() const { return List; }
    // One of the list's actions is being freed.
    virtual void ActionRemoved(VAction* action);

protected:
    VActionList* List;
};

class VActionList : public VActionListP {
public:
    // Enabled, without actions. The title is `titleKey` of section "EEPROM"
    // (the device's suffixed sections first), `titleDefault` (Windows-1250)
    // without a language, with "%1" standing for `titleNumber`.
    VActionList(VSetting* owner, std::uint16_t id, VMostGlobalUserList* userList, std::string titleKey,
                int titleNumber, std::string titleDefault);
    // Frees the window bindings, then the actions.
    ~VActionList() override;

    VActionList2EepRef* GetEepRef() const { return Ref.get(); }
    VActionList2EepBody* GetEepBody() const { return Body.get(); }
    // The list's node; a file load replaces it.
    void SetXmlNode(VOrvXmlNode* node);
    VOrvXmlNode* GetXmlNode() const { return XmlNode; }
    std::string GetTitle() const;
    std::uint16_t GetId() const { return Id; }
    // The global user list; its actions' users live there.
    VMostGlobalUserList* GetUserList() const { return UserList; }
    // The program's windows, through the global user list; none without.
    TQV6Windows* GetWindows() const;

    // --- positions ---------------------------------------------------------
    std::uint8_t GetFlags() const { return Flags; }
    std::uint8_t GetCommittedFlags() const { return CommittedFlags; }
    bool IsEnabled() const { return (Flags & kActionListEnabled) != 0; }
    // The sequences by position; a position may be empty.
    const std::vector<VAction*>& Current() const { return CurrentActions; }
    const std::vector<VAction*>& Committed() const { return CommittedActions; }
    // The actions present in the current sequence.
    int ActionCount() const;
    // The position of the n-th present action (from 0), -1 past the last.
    int ActionIndex(int n) const;
    // The n-th present action, or none.
    VAction* ActionAt(int n) const;
    // Every action the list holds (current, committed or both).
    int OwnedCount() const { return static_cast<int>(Owned.size()); }
    // A list enabled and without positions (a new list) lays out no body
    // and no reference.
    bool HasBody() const;

    // --- edits of the action list window -------------------------------------
    // Bit 0 of the flags; whether it changed.
    bool SetEnabled(bool enabled);
    // A new action after the last present one (position 0 in an empty list);
    // none for another kind or when the list holds as many as a body can
    // count.
    VAction* AddAction(TActionKind kind);
    // The action at the position leaves the current sequence; one never
    // committed is freed at once with its position, a committed one stays
    // for a revert.
    void RemoveAt(int position);
    // The present actions of the current sequence take the order given, as
    // indexes into the old order of present actions (a permutation).
    void ReorderPresent(const std::vector<int>& order);

    // --- window bindings ---------------------------------------------------
    template <typename T, typename... Args>
    T* MakeDependant(Args&&... args) {
        auto dependant = std::make_unique<T>(this, std::forward<Args>(args)...);
        T* made = dependant.get();
        Dependants.push_back(std::move(dependant));
        return made;
    }
    // Frees a binding made here; the last one takes its slot.
    void RemoveDependant(VActionListDependant* dependant);
    int DependantCount() const { return static_cast<int>(Dependants.size()); }
    // Every binding hears that the action is being freed.
    void NotifyActionRemoved(VAction* action);

    // --- settings graph ----------------------------------------------------
    bool isEmpty() const override;
    // Refuses the revert-and-show and commit-and-show passes while the
    // user-selection window (an action's editor) is visible.
    bool AcceptsOperation(VSettingOperation op) const override;
    bool DoOperation(VSettingOperation op) override;
    void Changed(VSetting* sender) override;
    void Refresh() override;
    bool Commit() override;
    bool Revert() override;
    bool LoadFromXml() override;
    bool SaveToXml() override;

protected:
    std::function<void()> LoadUndo() override;

private:
    friend class VActionList2EepRef;
    friend class VActionList2EepBody;

    std::unique_ptr<VAction> MakeAction(TActionKind kind);
    VAction* Adopt(std::unique_ptr<VAction> action);
    // Frees an action in no sequence; during a parse it is kept until the
    // parse is kept (a refused parse brings it back).
    void FreeAction(VAction* action);
    // Frees the actions that stand in neither sequence; whether any went.
    bool FreeOrphans();
    void FreeAll();
    // Drops the positions empty in both sequences; whether any went.
    bool Compact();
    void LayoutChanged();
    // The parse's steps.
    void ParseEmpty();
    bool ParseBody(VConfigByteArray& image, int& position);
    VAction* ParseRecordAction(int position, int kind);

    std::vector<std::unique_ptr<VActionListDependant>> Dependants;
    std::unique_ptr<VActionList2EepRef> Ref;
    std::unique_ptr<VActionList2EepBody> Body;
    std::uint16_t Id;
    std::string TitleKey;
    int TitleNumber;
    std::string TitleDefault;
    std::uint8_t Flags = kActionListEnabled;
    std::vector<VAction*> CurrentActions;
    std::uint8_t CommittedFlags = kActionListEnabled;
    std::vector<VAction*> CommittedActions;
    VMostGlobalUserList* UserList;
    VOrvXmlNode* XmlNode = nullptr;
    std::vector<std::unique_ptr<VAction>> Owned;
    // While a parse runs under the load guard: the actions it frees, owned by
    // the guard's undo step, so that they go only when the parse is kept.
    std::weak_ptr<std::vector<std::unique_ptr<VAction>>> Graveyard;
};

}  // namespace qv
