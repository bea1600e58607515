// Three-level analogue inputs: two levels with a hysteresis each sort the
// input into the states L, M and H. One object per input bundles its
// settings (made by the device module), makes their bindings to one frame
// row and to XML, ties the four level and hysteresis constraints together
// and, where a device map lays it out, writes its record only when the
// device has something to say about the input. Byte levels (raw 0 to 255)
// or 16-bit levels over a raw range.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "settings/channel_groups.h"
#include "settings/choice_bindings.h"
#include "settings/controls.h"
#include "settings/edit_bindings.h"
#include "settings/layout.h"
#include "settings/list_windows.h"
#include "settings/string_bindings.h"

namespace qv {

class VOrvXmlNode;
class VUserList;
class VUserList2VTV;
class VSVBA2TMemo;

// The values of an analogue input when the details window took it, put back
// when the user cancels. Plain data: texts by name, states L, M, H and the
// messages L->M, M->L, M->H, H->M; flags by mention value, mention state,
// swap and the four sends; raw levels as L/M level, L/M hysteresis, M/H
// level, M/H hysteresis.
struct TAnaInSnapshot {
    std::array<std::string, 8> Texts;
    std::array<std::uint8_t, 7> Flags{};
    std::array<std::uint16_t, 4> Levels{};
    // The swap check was bound (a hidden one is neither bound nor restored).
    bool SwapBound = false;
};

// What both variants share; the levels and their edits are the variant's.
class VOneAnaInput : public VOneChannelRecord {
public:
    // The shown range: unit, decimals, lower and upper end in units of the
    // last decimal.
    struct TRange {
        std::string Unit;
        int Decimals = 0;
        int Low = 0;
        int High = 255;
    };
    // Raw defaults of an absent record: L/M level, L/M hysteresis, M/H
    // level, M/H hysteresis.
    static constexpr std::array<int, 4> kDefaultLevels = {76, 25, 178, 25};

    ~VOneAnaInput() override;

    // The controls of one frame row, each may be absent.
    struct TRow {
        TControlPtr<ITextControl> NumberLabel;
        TControlPtr<ICheckControl> MentionValue, MentionState;
        TControlPtr<ITextControl> Name;
        TControlPtr<ICheckControl> Swap;
        TControlPtr<ITextControl> StateL;
        TControlPtr<ICheckControl> SendLM, SendML;
        TControlPtr<ITextControl> Level1, Hyst1, StateM;
        TControlPtr<ICheckControl> SendMH, SendHM;
        TControlPtr<ITextControl> Level2, Hyst2, StateH, Extra;
        TControlPtr<IButtonControl> Detail;
    };
    // Binds every binding to this row; absent controls unbind and an absent
    // detail button only lets the old one go.
    void BindRow(TRow row);
    // The detail button's click: the details window shows this input.
    virtual void DetailClick() = 0;

    IButtonControl* DetailButton() const { return Detail.get(); }

    // The details window shows this input: its caption, bindings from the
    // settings to the window's controls, a snapshot of the values, the
    // user-list buttons of the selections, then a commit that paints them.
    void BindDialog(IAnaInWindow& window);
    // Frees what BindDialog made and hides the user-list buttons.
    void UnbindDialog(IAnaInWindow& window);
    // Cancel: the snapshot goes back into the settings and is committed.
    void RestoreSnapshot(IAnaInWindow& window);
    bool IsDialogBound() const { return Dialog != nullptr; }
    // The snapshot of the bound dialog, or none.
    const TAnaInSnapshot* Snapshot() const { return Dialog ? &Dialog->Snapshot : nullptr; }
    // The configuration the settings belong to (none without settings).
    VSettingTop* SettingsTop() const;

protected:
    enum TText { tName, tStateL, tStateM, tStateH, tTextLM, tTextML, tTextMH, tTextHM, kTexts };
    enum TBit { bMentionValue, bMentionState, bSwap, bSendLM, bSendML, bSendMH, bSendHM, kBits };

    VOneAnaInput(IMessageSink& messages, int index, VESGZeltGroup* textsGroup, std::array<VSettingVarByteArray*, kTexts> texts,
                 std::array<VSettingBit*, kBits> bits, VSettingByte* extra, std::string groupName);
    // The bindings all variants make, with the XML node names of the variant.
    void MakeBindings(VOrvXmlNode* node, const char* mentionValueKey, const char* mentionStateKey);
    // The variant's level and hysteresis edits (L/M level, L/M hysteresis,
    // M/H level, M/H hysteresis), made with their XML nodes.
    virtual void MakeLevelEdits(const std::array<VOrvXmlNode*, 4>& nodes) = 0;
    virtual void BindLevelEdit(int which, TControlPtr<ITextControl> edit) = 0;
    virtual void LoadDefaultLevels() = 0;
    // Raw levels in the order of the level edits; absent ones read 0.
    virtual std::uint16_t GetLevel(int which) const = 0;
    virtual void LoadLevel(int which, std::uint16_t raw) = 0;
    // The details window's level edits, made and freed by the variant.
    virtual void MakeDialogLevelEdit(int which, TControlPtr<ITextControl> edit) = 0;
    virtual void FreeDialogLevelEdits() = 0;
    // The selections of the transitions, and whether the swap check of the
    // details window is hidden.
    virtual std::array<VUserList*, 4> Selections() const { return {}; }
    virtual bool SwapHidden() const { return false; }
    // The details window, when the application made it.
    IAnaInWindow* DetailsWindow() const;
    // The details window as last found: the settings root, through which it
    // is found, may be gone when the input goes.
    IAnaInWindow* KnownDetailsWindow() const;

    bool Needed(const VConfigByteArray& image) const override;
    void LoadDefaults() override;

    std::array<VSettingVarByteArray*, kTexts> Strings;
    std::array<VSettingBit*, kBits> Bits;
    VSettingByte* Extra;
    std::array<VSVBA2TEdit*, 4> TextEdits{};
    std::array<VSettingBit2Check*, kBits> Checks{};
    VSettingByte2Interval* ExtraEdit = nullptr;
    TControlPtr<ITextControl> NumberLabel;
    TControlPtr<IButtonControl> Detail;

private:
    // What exists while the details window shows this input.
    struct TDialog {
        std::array<VSVBA2TEdit*, 4> Edits{};  // name, states L, M, H
        std::array<VSVBA2TMemo*, 4> Memos{};
        std::array<VSettingBit2Check*, kBits> Checks{};
        std::array<VUserList2VTV*, 4> UserEditors{};
        std::array<TControlPtr<IButtonControl>, 4> UserButtons;
        TAnaInSnapshot Snapshot;
    };
    void RequestRootCommit() const;

    std::unique_ptr<TDialog> Dialog;
    // Where the details window was found.
    mutable TListWindows* Windows = nullptr;
};

class VOneAnaInputB : public VOneAnaInput {
public:
    VOneAnaInputB(IMessageSink& messages, int index, VESGZeltGroup* textsGroup, VSettingVarByteArray* name,
                  VSettingVarByteArray* stateL, VSettingByte* level1, VSettingByte* hyst1,
                  VSettingVarByteArray* textLM, VSettingVarByteArray* textML, VSettingVarByteArray* stateM,
                  VSettingByte* level2, VSettingByte* hyst2, VSettingVarByteArray* textMH,
                  VSettingVarByteArray* textHM, VSettingVarByteArray* stateH, VSettingBit* mentionState,
                  VSettingBit* mentionValue, VSettingBit* swap, std::nullptr_t, VSettingBit* sendLM,
                  VSettingBit* sendML, VSettingBit* sendMH, VSettingBit* sendHM, VSettingByte* extra, TRange range,
                  VOrvXmlNode* node, VUserList* usersLM, VUserList* usersMH, VUserList* usersHM,
                  VUserList* usersML, std::string groupName);
    ~VOneAnaInputB() override;

    void DetailClick() override;
    // The device module hides the swap check of the details window.
    void SetHideSwap(bool hide) { HideSwap = hide; }
    bool GetHideSwap() const { return HideSwap; }
    // The selections of the transitions L->M, M->L, M->H, H->M (each may be
    // absent).
    std::array<VUserList*, 4> UserLists() const { return Users; }
    std::array<VSettingByte*, 4> Levels() const { return LevelValues; }

protected:
    void MakeLevelEdits(const std::array<VOrvXmlNode*, 4>& nodes) override;
    void BindLevelEdit(int which, TControlPtr<ITextControl> edit) override;
    void LoadDefaultLevels() override;
    std::uint16_t GetLevel(int which) const override;
    void LoadLevel(int which, std::uint16_t raw) override;
    void MakeDialogLevelEdit(int which, TControlPtr<ITextControl> edit) override;
    void FreeDialogLevelEdits() override;
    std::array<VUserList*, 4> Selections() const override { return Users; }
    bool SwapHidden() const override { return HideSwap; }

private:
    VSettingByte2IntervalShrinked* MakeLevelEdit(size_t which, TControlPtr<ITextControl> edit);

    std::array<VSettingByte*, 4> LevelValues;
    std::array<VSettingByte2IntervalShrinked*, 4> LevelEdits{};
    std::array<VSettingByte2IntervalShrinked*, 4> DialogLevelEdits{};
    TRange Range;
    std::array<VUserList*, 4> Users;
    bool HideSwap = false;
};

// How the level rules of word levels meet an input whose four levels all
// stand at 0.
enum class TZeroLevels {
    Ruled,  // put in order like any others
    Kept,   // the device's new configuration, its levels not yet set: left so
};

class VOneAnaInputW : public VOneAnaInput {
public:
    // Without a node no XML bindings are made; `reserved` is not used.
    VOneAnaInputW(IMessageSink& messages, int index, VESGZeltGroup* textsGroup, VSettingVarByteArray* name,
                  VSettingVarByteArray* stateL, VSettingWord* level1, VSettingWord* hyst1,
                  VSettingVarByteArray* textLM, VSettingVarByteArray* textML, VSettingVarByteArray* stateM,
                  VSettingWord* level2, VSettingWord* hyst2, VSettingVarByteArray* textMH,
                  VSettingVarByteArray* textHM, VSettingVarByteArray* stateH, VSettingBit* mentionState,
                  VSettingBit* mentionValue, VSettingBit* swap, std::nullptr_t, VSettingBit* sendLM,
                  VSettingBit* sendML, VSettingBit* sendMH, VSettingBit* sendHM, VSettingByte* extra, TRange range,
                  int rawMin, int rawMax, VOrvXmlNode* node, int reserved, std::string groupName,
                  TZeroLevels zeroLevels = TZeroLevels::Ruled);
    ~VOneAnaInputW() override;

    void DetailClick() override;
    std::array<VSettingWord*, 4> Levels() const { return LevelValues; }

protected:
    void MakeLevelEdits(const std::array<VOrvXmlNode*, 4>& nodes) override;
    void BindLevelEdit(int which, TControlPtr<ITextControl> edit) override;
    void LoadDefaultLevels() override;
    std::uint16_t GetLevel(int which) const override;
    void LoadLevel(int which, std::uint16_t raw) override;
    void MakeDialogLevelEdit(int which, TControlPtr<ITextControl> edit) override;
    void FreeDialogLevelEdits() override;

private:
    // The edit of a level or hysteresis, on the frame row or in the window.
    VSettingWord2IntervalShrinked* MakeLevelEdit(size_t which, TControlPtr<ITextControl> edit);

    std::array<VSettingWord*, 4> LevelValues;
    std::array<VSettingWord2IntervalShrinked*, 4> LevelEdits{};
    std::array<VSettingWord2IntervalShrinked*, 4> DialogLevelEdits{};
    TRange Range;
    int RawMin;
    int RawMax;
};

}  // namespace qv
