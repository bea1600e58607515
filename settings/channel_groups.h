// Per-channel groups: the settings of one digital input, digital output,
// counter, send-event flag set or event, bundled by a layout group that
// writes the channel's record only when it carries something (a record that
// is not there is recognised by its leading channel index and its settings
// take their defaults), binds the whole channel to one row of controls, and
// enables or disables the row. A group made without a texts group is a
// binding bundle only and lays out nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/choice_bindings.h"
#include "settings/controls.h"
#include "settings/edit_bindings.h"
#include "settings/layout.h"
#include "settings/list_windows.h"
#include "settings/string_bindings.h"

namespace qv {

class VPhoneXList;
class VPXL2TListView;
class VUserList;
class VUserList2VTV;
class VOrvXmlNode;

// clBtnFace: the colour of a button that is up.
inline constexpr TColor kButtonFace = kReadOnlyBackground;

// A row button bound to a list: down and red while the list's window shows
// the list, up and in the button colour otherwise.
class TListRowButton {
public:
    // Lets the old button go (up, in the button colour, when the window
    // showed the list) and takes the new one; `shown` says whether the
    // window shows the list now.
    void Bind(TControlPtr<IButtonControl> button, bool shown, const std::string& hint, std::function<void()> click);
    // The window took (true) or let go of (false) the list.
    void ListShown(bool shown);
    IButtonControl* Get() const { return Button.get(); }

private:
    TControlPtr<IButtonControl> Button;
    bool Shown = false;
};

// What the channel records share (inputs, outputs, counters and analogue
// inputs): the record begins with the channel index and the 2-byte address
// of the channel's texts group. It is laid out only when needed (else its
// texts group is disabled); a record whose address is 0 or whose index is
// another channel's is absent, and parsing it gives the defaults. Without a
// texts group the record is a binding bundle and lays out nothing.
class VOneChannelRecord : public VEepSettingGroup {
public:
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;

    int GetIndex() const { return Index; }
    VESGZeltGroup* TextsGroup() const { return Texts; }

protected:
    // `unreadLength` is what Measure reports when the record's head is not
    // read yet.
    VOneChannelRecord(IMessageSink& messages, std::string groupName, int index, VESGZeltGroup* textsGroup,
                      int unreadLength);
    virtual bool Needed(const VConfigByteArray& image) const = 0;
    // The settings of an absent record take their defaults.
    virtual void LoadDefaults() = 0;

    int Index;
    VESGZeltGroup* Texts;

private:
    int UnreadLength;
};

// Digital input. Every object argument may be absent; the texts group, the
// name, the state texts and the flag byte are required when the group is
// laid out.
class VOneDigInput : public VOneChannelRecord {
public:
    VOneDigInput(IMessageSink& messages, int index, const std::vector<std::string>* forbiddenWords,
                 VESGZeltGroup* textsGroup, VPhoneXList* phones, VSettingVarByteArray* name,
                 VSettingVarByteArray* stateL, VSettingVarByteArray* stateH, VSettingVarByteArray* fourth,
                 VSettingVarByteArray* textLH, VSettingVarByteArray* textHL, VSettingByte* flags,
                 std::array<VSettingBit2Check*, 8> checks, std::array<std::uint8_t, 3> masks,
                 std::array<VSettingBit2TComboIndex*, 8> combos, std::string groupName, VUserList* usersLH,
                 VUserList* usersHL, VSettingWord2TEdit* logTimeLH, VSettingWord2TEdit* logTimeHL,
                 VSettingWord* timeLH, VSettingWord* timeHL);
    ~VOneDigInput() override;

    // The 28 controls of one frame row, each may be absent.
    struct TRow {
        TControlPtr<ITextControl> NumberLabel, Name, StateL, StateH, Fourth, TextLH, TextHL;
        TControlPtr<IButtonControl> Phones;
        std::array<TControlPtr<ICheckControl>, 8> Checks;
        std::array<TControlPtr<IComboControl>, 8> Combos;
        TControlPtr<IButtonControl> UsersLH, UsersHL;
        TControlPtr<ITextControl> LogTimeLH, LogTimeHL;
    };
    // Moves every binding to this row; absent controls unbind.
    void BindControls(TRow row);
    // The further edits of the two log-time displays (minutes, seconds).
    void BindLogTimes(TControlPtr<ITextControl> minutesLH, TControlPtr<ITextControl> secondsLH,
                      TControlPtr<ITextControl> minutesHL, TControlPtr<ITextControl> secondsHL);
    void SetEnabled(bool enabled);
    // Shown in the number label instead of the channel number when set.
    void SetRowCaption(const std::string& caption);
    const std::string& RowCaption() const { return RowCaptionText; }
    std::string NumberText() const;
    // The name and the state texts as stored (empty when absent).
    std::string NameText() const;
    std::string StateText(bool active) const;

    // The row buttons' clicks and the windows' close notifications.
    void PhonesClick();
    void UsersLHClick();
    void UsersHLClick();

    VSVBA2TEdit* NameEdit() const { return Edits[0]; }
    VPXL2TListView* PhonesEditor() const { return PhonesView; }
    IButtonControl* PhonesButton() const { return PhonesBtn.Get(); }
    IButtonControl* UsersButton(int which) const { return (which == 0 ? UsersLHBtn : UsersHLBtn).Get(); }

    // Flag bits that keep the record on their own, so that a write does not
    // lose them; none by default.
    std::uint8_t KeepFlags = 0;
    // The delay code an absent record reads as; negative: the delays keep
    // their values.
    int AbsentTime = -1;

protected:
    bool Needed(const VConfigByteArray& image) const override;
    void LoadDefaults() override;

private:
    bool PhonesShown() const;
    bool UsersShown(const VUserList* users) const;
    void UpdateNumberLabel();

    VPhoneXList* Phones;
    std::array<VSettingVarByteArray*, 6> Strings;  // name, L, H, fourth, L->H, H->L
    VSettingByte* Flags;
    std::array<VSVBA2TEdit*, 6> Edits{};
    VPXL2TListView* PhonesView = nullptr;
    std::array<VSettingBit2Check*, 8> Checks;
    std::array<VSettingBit2TComboIndex*, 8> Combos;
    std::array<std::uint8_t, 3> Masks;
    VUserList* UsersLH;
    VUserList* UsersHL;
    VUserList2VTV* UsersLHEditor = nullptr;
    VUserList2VTV* UsersHLEditor = nullptr;
    VSettingWord2TEdit* LogTimeLH;
    VSettingWord2TEdit* LogTimeHL;
    VSettingWord* TimeLH;
    VSettingWord* TimeHL;
    TListRowButton PhonesBtn, UsersLHBtn, UsersHLBtn;
    TControlPtr<ITextControl> NumberLabel;
    std::string RowCaptionText;
    bool Enabled = true;
};

// Digital output.
class VOneDigOutput : public VOneChannelRecord {
public:
    VOneDigOutput(IMessageSink& messages, int index, const std::vector<std::string>* forbiddenWords,
                  VESGZeltGroup* textsGroup, VSettingVarByteArray* name, VSettingVarByteArray* stateL,
                  VSettingVarByteArray* stateH, VSettingVarByteArray* impulse, VSettingByte* flags,
                  std::array<VSettingBit2Check*, 8> checks, std::array<VSettingByte2TrackBar*, 4> trackBars,
                  std::string groupName, VSetting* duration, VSettingByte2TComboIndex* combo,
                  bool impulseApart = true);

    struct TRow {
        TControlPtr<ITextControl> NumberLabel, Name, StateL, StateH, Impulse;
        std::array<TControlPtr<ICheckControl>, 8> Checks;
        std::array<TControlPtr<ISliderControl>, 4> TrackBars;
        TControlPtr<ITextControl> Duration;
        TControlPtr<IComboControl> Combo;
    };
    void BindControls(TRow row);
    void BindLogTime(TControlPtr<ITextControl> minutes, TControlPtr<ITextControl> seconds);
    // The name, the off and on texts and the pulse text as stored (empty
    // when absent).
    std::string NameText() const;
    std::string StateText(bool on) const;
    std::string ImpulseText() const;

    // Flag bits that keep the record on their own; none by default.
    std::uint8_t KeepFlags = 0;
    // The pulse length an absent record reads as (`AbsentPulse`'s code);
    // none: it keeps its value.
    VSettingWord* AbsentPulse = nullptr;
    std::uint16_t AbsentPulseCode = 0;

protected:
    bool Needed(const VConfigByteArray& image) const override;
    void LoadDefaults() override;

private:

    std::array<VSettingVarByteArray*, 4> Strings;  // name, L, H, impulse
    VSettingByte* Flags;
    std::array<VSVBA2TEdit*, 4> Edits{};
    std::array<VSettingBit2Check*, 8> Checks;
    std::array<VSettingByte2TrackBar*, 4> TrackBars;
    VSetting* Duration;
    VSettingByte2TComboIndex* Combo;
    TControlPtr<ITextControl> NumberLabel;
};

// Counter.
class VOneCounter : public VOneChannelRecord {
public:
    VOneCounter(IMessageSink& messages, int index, VESGZeltGroup* textsGroup, VSettingVarByteArray* name,
                VSettingVarByteArray* second, VSettingVarByteArray* third, VSettingByte* flags,
                std::array<VSettingBit2Check*, 8> checks, std::string groupName);

    struct TRow {
        TControlPtr<ITextControl> NumberLabel, Name, Second, Third;
        std::array<TControlPtr<ICheckControl>, 8> Checks;
    };
    void BindControls(TRow row);

protected:
    bool Needed(const VConfigByteArray& image) const override;
    void LoadDefaults() override;

private:
    std::array<VSettingVarByteArray*, 3> Strings;
    VSettingByte* Flags;
    std::array<VSVBA2TEdit*, 3> Edits{};
    std::array<VSettingBit2Check*, 8> Checks;
    TControlPtr<ITextControl> NumberLabel;
};

// The eight send-event flags of one event source.
class VOneSendEvent : public VEepSettingGroup {
public:
    // `unused` is a text the group does not use.
    VOneSendEvent(IMessageSink& messages, int index, std::string captionKey, std::string captionDefault,
                  std::string hintKey, std::string unused, VSettingBitByte* flags, VOrvXmlNode* node,
                  std::string groupName);

    struct TRow {
        TControlPtr<ITextControl> IndexLabel, CaptionLabel;
        std::array<TControlPtr<ICheckControl>, 8> Checks;
    };
    void BindControls(TRow row);
    VSettingBit2Check* Check(int bit) const { return Checks[static_cast<size_t>(bit)]; }
    int GetIndex() const { return Index; }
    // The event's text in the language now chosen, as its row shows it.
    std::string Caption() const;

    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;

private:
    int Index;
    std::string CaptionKey, CaptionDefault;
    std::array<VSettingBit2Check*, 8> Checks{};
    VSettingBitByte* Flags;
    TControlPtr<ITextControl> IndexLabel, CaptionLabel;
};

// One event with its user selection.
class VOneEvent : public VEepSettingGroup {
public:
    VOneEvent(IMessageSink& messages, int index, VUserList* users, std::string groupName);

    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;

private:
    int Index;
    VUserList* Users;
};

}  // namespace qv
