// The settings graph: every value, binding, constraint and list of a device
// configuration is a VSetting; VSettingTop is the root of one configuration.
// Nodes talk by broadcasting one operation code down the graph (table in
// VSettingOperation); the root runs the revert / constrain / repaint / commit
// cycle on every tick of the device controller.
#pragma once

#include <cstdint>
#include <string>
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
template <typename TDependant>
class TDependantList;

class VSetting {
public:
    static constexpr TColor ColorBlack = RGBColor(0, 0, 0);
    static constexpr TColor ColorRed = RGBColor(255, 0, 0);
    static constexpr TColor ColorBlue = RGBColor(0, 0, 255);

    // A setting created with the root as owner registers with it and is
    // freed by it; one created under another setting belongs to that one.
    // Derived classes that paint run ApplyColor at the end of their own
    // constructor (a base constructor cannot reach their override).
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
    virtual bool IsClean();
    virtual void MarkDirty();
    // The value as display text for reports.
    virtual void getAsText(int data, std::string& text);
    virtual bool AcceptsOperation(int op);
    virtual bool DoOperation(int op);
    virtual bool RevertIfClean();
    virtual bool ApplyConstraint();
    virtual bool RevertAndShow();
    virtual bool CommitAndShow();
    virtual bool ShowReadOnly();
    virtual bool ShowEditable();
    virtual bool LanguageChanged();
    virtual void Refresh();
    virtual void Unbind();
    virtual bool IsModified();
    virtual bool Commit();
    virtual bool Revert();
    virtual bool HasError(bool strict);
    virtual bool UpdateView();
    virtual bool ReadView();
    virtual void ApplyColor();
    virtual bool LoadFromXml();
    virtual bool SaveToXml();

protected:
    // Frees a setting owned by this one without it reporting back.
    static void DestroyOwned(VSetting* setting);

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
};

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

    virtual int RegisterSetting(VSetting* setting);
    virtual void BroadcastLanguageChange();

    void RequestCommit() override;
    void RequestRevert() override;
    void Changed(VSetting* sender) override;
    bool DoOperation(int op) override;
    // The refresh cycle; does nothing unless something was changed or a
    // commit or revert was requested, so it is cheap on every tick.
    void Refresh() override;

    int RegisteredCount() const { return static_cast<int>(Registry.size()); }
    // The running constraint pass (-1 outside the passes).
    int GetPass() const { return Pass; }
    // Constraints warn only in the first pass of a cycle, and never while
    // the configuration image lays the settings out.
    bool WarningsAllowed() const { return Pass == 0 && BusyCount == 0; }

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

private:
    friend class VSetting;
    void Unregister(VSetting* setting);

    bool Busy = false;
    int BusyCount = 0;
    bool RevertAllRequested = false;
    bool CommitAllRequested = false;
    std::vector<VSetting*> Registry;  // owned
    int Pass = 0;
    TSettingServices services_;
};

}  // namespace qv
