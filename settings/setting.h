// The settings graph: every value, binding, constraint and list of a device
// configuration is a VSetting; VSettingTop is the root of one configuration.
// Nodes talk by broadcasting one operation code down the graph (table in
// VSettingOperation); the root runs the revert / constrain / repaint / commit
// cycle on every tick of the device controller. Every node is made and owned
// by its owner, and reaches the application's services through its root.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/color.h"
#include "settings/settings_services.h"

namespace qv {

enum VSettingOperation : int {
    OpRevertIfClean = 0,
    OpApplyConstraint = 1,
    OpRevertAndShow = 2,
    OpCommitAndShow = 3,
    OpRefresh = 4,
    OpShowReadOnly = 5,
    OpShowEditable = 6,
    OpLanguageChanged = 7,
    OpLoadFromXml = 8,
    OpSaveToXml = 9,
};

class VSettingTop;
class VOrvXmlNode;
struct TListWindows;
template <typename TDependant>
class TDependantList;

class VSetting {
public:
    static constexpr TColor ColorBlack = RGBColor(0, 0, 0);
    static constexpr TColor ColorRed = RGBColor(255, 0, 0);
    static constexpr TColor ColorBlue = RGBColor(0, 0, 255);

    // Settings are made by their owner, which holds and frees them: the
    // root (VSettingTop::Make), a value (MakeDependant) or a setting made of
    // parts of its own. Every constructor takes the owner first. Derived
    // classes that paint run ApplyColor at the end of their own constructor
    // (a base constructor cannot reach their override).
    explicit VSetting(VSetting* owner);
    virtual ~VSetting();
    VSetting(const VSetting&) = delete;
    VSetting& operator=(const VSetting&) = delete;

    VSetting* GetOwner() const { return Owner; }
    // The root of the configuration this setting belongs to (taken from its
    // owner when it is made), or none: the way to the application's services.
    VSettingTop* GetTop() const { return Top; }
    TColor GetColor() const { return Color; }
    bool IsDirty() const { return Dirty; }
    bool GetErrorFlag() const { return ErrorFlag; }

    virtual void RequestCommit();
    virtual void RequestRevert();
    // A dependant or child reports a change; `sender` is that node.
    virtual void Changed(VSetting* sender);
    virtual bool IsClean() const;
    virtual void MarkDirty();
    // The value as display text for reports.
    virtual void getAsText(int data, std::string& text) const;
    virtual bool AcceptsOperation(VSettingOperation op) const;
    virtual bool DoOperation(VSettingOperation op);
    virtual bool RevertIfClean();
    virtual bool ApplyConstraint();
    virtual bool RevertAndShow();
    virtual bool CommitAndShow();
    virtual bool ShowReadOnly();
    virtual bool ShowEditable();
    virtual bool LanguageChanged();
    virtual void Refresh();
    virtual void Unbind();
    virtual bool IsModified() const;
    virtual bool Commit();
    virtual bool Revert();
    virtual bool HasError(bool strict) const;
    virtual bool UpdateView();
    virtual bool ReadView();
    virtual void ApplyColor();
    virtual bool LoadFromXml();
    virtual bool SaveToXml();
    // The node the setting loads its value from, or none.
    virtual const VOrvXmlNode* ValueNode() const { return nullptr; }

protected:
    // Called before a parse of the configuration image changes this setting
    // (value, view value or flags): while the root's load guard is open, the
    // setting is remembered as it is, so that a refused parse puts it back.
    void RememberForLoad();
    // What a refused parse restores; classes with values add them.
    virtual std::function<void()> LoadUndo();

    bool Clean = true;
    VSetting* Owner;
    VSettingTop* Top;
    bool ErrorFlag = false;
    TColor Color = ColorBlack;
    TColor NormalColor = ColorBlack;
    bool Dirty = true;

private:
    friend class VSettingTop;
    template <typename TDependant>
    friend class TDependantList;
    // Where the owner's list holds this setting; -1 in none.
    int Slot = -1;
};

// Operation `op` on every setting of an owned list that accepts it (by
// index: a handler may make settings); whether any changed.
template <typename TList>
bool BroadcastOperation(const TList& settings, VSettingOperation op) {
    bool changed = false;
    for (size_t i = 0; i < settings.size(); ++i) {
        if (settings[i]->AcceptsOperation(op)) changed = settings[i]->DoOperation(op) || changed;
    }
    return changed;
}

class VSettingTop : public VSetting {
public:
    explicit VSettingTop(const TSettingServices& services);
    ~VSettingTop() override;

    const TSettingServices& Services() const { return services_; }
    // A caption or hint for a control: `key` of `section` ("EEPROM" when
    // empty) in the plugged device's suffixed sections; `def` without a
    // language.
    void GetEepromText(const std::string& key, const std::string& def, std::string& text,
                       const std::string& section = "") const;

    // Makes a setting owned by this root (its constructor gets the root as
    // owner, then `args`). Operations reach the registered settings in the
    // order they were made: a list loaded from XML before the settings that
    // refer to it relies on it.
    template <typename T, typename... Args>
    T* Make(Args&&... args) {
        auto setting = std::make_unique<T>(this, std::forward<Args>(args)...);
        T* made = setting.get();
        Register(std::move(setting));
        return made;
    }
    // Frees a setting made here at once; the others keep their order.
    void Destroy(VSetting* setting);

    virtual void BroadcastLanguageChange();

    // The list editor windows and the analogue input details window the
    // application made (settings/list_windows.h), or none: reports and
    // layouts run without them.
    TListWindows* GetListWindows() const { return ListWindows; }
    void SetListWindows(TListWindows* windows) { ListWindows = windows; }

    void RequestCommit() override;
    void RequestRevert() override;
    void Changed(VSetting* sender) override;
    bool DoOperation(VSettingOperation op) override;
    // The refresh cycle; does nothing unless something was changed or a
    // commit or revert was requested, so it is cheap on every tick.
    void Refresh() override;
    // Something was changed, or a commit or revert requested: the next
    // refresh has work.
    bool RefreshPending() const { return Dirty || CommitAllRequested || RevertAllRequested; }
    // The running refresh ends in a commit of everything (the user left an
    // edit or pressed Enter).
    bool CommitRequested() const { return CommitAllRequested; }

    int RegisteredCount() const { return static_cast<int>(Registry.size()) - FreedSlots; }

    // A value of a file that its setting could not read (the setting kept
    // what it had): where the file holds it and its text.
    struct TRefusedValue {
        std::string Where;
        std::string Text;
        bool operator==(const TRefusedValue&) const = default;
    };
    // Noted by a setting whose node held a text it refused to load; an
    // empty node (an element the file does not have) is no value.
    void NoteRefusedValue(const VOrvXmlNode& node);
    // The same for a value the file gives as an attribute of `node`.
    void NoteRefusedValue(const VOrvXmlNode& node, const std::string& attribute, std::string text);
    // The refused values noted since the last call, in the order the
    // settings load.
    std::vector<TRefusedValue> TakeRefusedValues() { return std::exchange(RefusedValues, {}); }
    // The running constraint pass (-1 outside the passes).
    int GetPass() const { return Pass; }
    // Constraints warn only in the first pass of a cycle, never while the
    // configuration image lays the settings out and never while values that
    // came from a file or the device are taken (TQuiet).
    bool WarningsAllowed() const { return Pass == 0 && BusyCount == 0 && QuietCount == 0; }
    // Raised while the image writes the final copy of a layout (TBusy): a
    // setting that warns while it is written has warned in the pass before.
    bool MessagesSuppressed() const { return BusyCount > 0; }

    // Open while the image parses bytes into the settings: every setting the
    // parse changes is remembered first (VSetting::RememberForLoad) and put
    // back as it was, value and flags, unless the parse is kept. The main
    // window hears of the change only when it is kept. Without a root, or
    // inside another guard, it does nothing.
    class TLoadGuard {
    public:
        explicit TLoadGuard(VSettingTop* top);
        ~TLoadGuard() { Undo(); }
        TLoadGuard(const TLoadGuard&) = delete;
        TLoadGuard& operator=(const TLoadGuard&) = delete;
        void Keep();
        void Undo();

    private:
        VSettingTop* top_ = nullptr;
    };

    // Held by the image around its final layout write: no refresh cycle runs
    // and no warning is shown meanwhile.
    class TBusy {
    public:
        explicit TBusy(VSettingTop* top) : top_(top) {
            if (top_) ++top_->BusyCount;
        }
        ~TBusy() {
            if (top_) --top_->BusyCount;
        }
        TBusy(const TBusy&) = delete;
        TBusy& operator=(const TBusy&) = delete;

    private:
        VSettingTop* top_;
    };

    // Held while the settings take values from a file or the device: the
    // constraints keep them consistent, but none warns the user of what he
    // did not do.
    class TQuiet {
    public:
        explicit TQuiet(VSettingTop* top) : top_(top) {
            if (top_) ++top_->QuietCount;
        }
        ~TQuiet() {
            if (top_) --top_->QuietCount;
        }
        TQuiet(const TQuiet&) = delete;
        TQuiet& operator=(const TQuiet&) = delete;

    private:
        VSettingTop* top_;
    };

private:
    friend class VSetting;
    class TWalk;
    struct TLoadJournal {
        std::vector<std::function<void()>> undo;
        std::unordered_set<const VSetting*> seen;
        bool configChanged = false;
    };
    void Register(std::unique_ptr<VSetting> setting);
    void Remember(VSetting* setting);

    bool Busy = false;
    int BusyCount = 0;
    int QuietCount = 0;
    bool RevertAllRequested = false;
    bool CommitAllRequested = false;
    // In the order the settings were made. A freed setting leaves its slot
    // empty (a walk over the registry may be running); the slots are packed
    // again once most are empty and no walk runs.
    std::vector<std::unique_ptr<VSetting>> Registry;
    int FreedSlots = 0;
    int Walks = 0;
    int Pass = 0;
    std::unique_ptr<TLoadJournal> Journal;
    std::vector<TRefusedValue> RefusedValues;
    TSettingServices services_;
    TListWindows* ListWindows = nullptr;
};

}  // namespace qv
