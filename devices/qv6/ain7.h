// The multi-level analogue inputs of a QVA7 configuration. An input divides
// its value into 1 to 4 states by the levels of the transitions between
// neighbouring states; each input has a kind, a linearisation table from
// raw to user value, a number format, its state names and, per transition,
// a level, a hysteresis, two delays (log-time words) and an action list for
// each direction.
//
// VMostGlobalAinExtract owns the per-input tables of every input (the
// transition, state and linearisation tables; VAinLevels, VAinStates and
// VAinLinear are their handles). They have no committed copy: an edit
// takes effect at once and marks the configuration modified. A parse that
// is refused puts them back as they were.
//
// Memory (numbers low byte first):
//   input record, 12 bytes: index, address of the input's strings group,
//     addresses of its transition, state and linearisation tables, state
//     count s, kind, format;
//   shared area: every distinct transition table (s - 1 records of level,
//     hysteresis, upward and downward delay), then every distinct state
//     table (s names, each a length byte and its bytes), then every
//     distinct linearisation table (a count byte and the points, raw and
//     user value); a table equal to an earlier input's is stored once and
//     the later record carries the earlier table's address.
//
// What a device module relies on:
// - `settings.Make<VMostGlobalAinExtract>()`, then per input n its strings
//   (name, prefix, postfix) in a strings group, a state-count byte (loaded
//   with 1), a kind byte, a format byte with its bit view, the tables
//   `NewLevels(count)`, `NewStates(count)`, `NewLinear()`, its six action
//   list bindings and its XML node, and `elements.Make<VOneAnaInput7>(...)`
//   with them all (the constructor's order), which registers itself with
//   the owner;
// - the records are placed before the shared area, and `GetEep()` after
//   them: its reading needs the table addresses the records hold;
// - `SetWindows` gives the program's windows (the input window among them).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "settings/channel_groups.h"
#include "settings/controls.h"
#include "settings/layout.h"
#include "settings/setting.h"

namespace qv {

class VActionList2Form;
class VMostGlobalAinExtract;
class VOneAnaInput7;
class VOrvXmlNode;
class VSettingBitByte;
class VSettingByte;
class VSettingByte2TComboIndex;
class VSettingBit2Check;
class VSettingVarByteArray;
class VSVBA2TEdit;
class VSVBA2TLabel;
struct TQV6Windows;

inline constexpr int kAinMaxStates = 4;
inline constexpr int kAinMaxTransitions = kAinMaxStates - 1;
// What the count byte of a linearisation table can say.
inline constexpr int kAinMaxPoints = 255;
// What a state name's length byte holds at most.
inline constexpr int kAinMaxNameBytes = 254;
inline constexpr int kAinRecordBytes = 12;
// A handle's address while its table is not laid out.
inline constexpr int kAinLevelsUnplaced = 70001;
inline constexpr int kAinStatesUnplaced = 70002;
inline constexpr int kAinLinearUnplaced = 70001;
// Format byte: bits 0-2 decimal places, bit 3 remember the state over
// power-off, bit 5 mention the state, bit 6 mention the value in the status
// message; bits 4 and 7 are carried.
inline constexpr std::uint8_t kAinDecimalsMask = 0x07;
inline constexpr int kAinRememberBit = 3;
inline constexpr int kAinSendStateBit = 5;
inline constexpr int kAinSendValueBit = 6;

// Transition k lies between state k and state k + 1 (from the lowest).
// Level and hysteresis are signed user values kept as their 16 bits.
struct TAinTransition {
    std::uint16_t Level = 0;
    std::uint16_t Hyst = 0;
    std::uint16_t DelayUp = 0;
    std::uint16_t DelayDown = 0;
    bool operator==(const TAinTransition&) const = default;
};

// Raw value (offset binary over the kind's range) and signed user value.
struct TAinPoint {
    std::uint16_t Raw = 0;
    std::uint16_t User = 0;
    bool operator==(const TAinPoint&) const = default;
};

// The defaults: what a new or absent input holds.
inline const TAinPoint kAinLowPoint{0x8000, 0x8000};
inline const TAinPoint kAinHighPoint{0x7FFF, 0x7FFF};

// A table's handle: its owner, its index (the input's) and its address in
// the configuration memory.
class VAinTable {
public:
    VAinTable(VMostGlobalAinExtract* owner, int index, int unplaced)
        : Owner(owner), Index(index), Address(unplaced), Unplaced(unplaced) {}
    virtual ~VAinTable() = default;
    VAinTable(const VAinTable&) = delete;
    VAinTable& operator=(const VAinTable&) = delete;

    VMostGlobalAinExtract* GetOwner() const { return Owner; }
    int GetIndex() const { return Index; }
    int GetAddress() const { return Address; }
    void SetAddress(int address) { Address = address; }
    // Not laid out: the shared area neither measures nor reads it.
    bool IsPlaced() const { return Address != Unplaced; }
    void Unplace() { Address = Unplaced; }

private:
    VMostGlobalAinExtract* Owner;
    int Index;
    int Address;
    int Unplaced;
};

// The transition table; the state-count byte sizes it when it is read.
class VAinLevels : public VAinTable {
public:
    VAinLevels(VMostGlobalAinExtract* owner, int index, VSettingByte* count)
        : VAinTable(owner, index, kAinLevelsUnplaced), Count(count) {}
    VSettingByte* GetCount() const { return Count; }

private:
    VSettingByte* Count;
};

class VAinStates : public VAinTable {
public:
    VAinStates(VMostGlobalAinExtract* owner, int index, VSettingByte* count)
        : VAinTable(owner, index, kAinStatesUnplaced), Count(count) {}
    VSettingByte* GetCount() const { return Count; }

private:
    VSettingByte* Count;
};

class VAinLinear : public VAinTable {
public:
    VAinLinear(VMostGlobalAinExtract* owner, int index) : VAinTable(owner, index, kAinLinearUnplaced) {}
};

// The shared area.
class VMostGlobalAinExtract2Eep : public VEepSetting {
public:
    explicit VMostGlobalAinExtract2Eep(VMostGlobalAinExtract& owner) : owner_(owner) {}
    // Fails when a table's size does not match its state count, when a
    // linearisation table has more points than its count byte says (nothing
    // is cut), or when the writing pass puts a table elsewhere than the
    // measuring pass did.
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    // Fails on a table above the position (a gap), a state count of 0 and
    // a table that does not read.
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;

private:
    VMostGlobalAinExtract& owner_;
};

// The input window: shows one input at a time (none hides it).
class IAnaIn7Window {
public:
    virtual ~IAnaIn7Window() = default;
    // Leaves the input shown (asking the settings graph to commit) and
    // shows `input`; none hides the window.
    virtual void ShowInput(VOneAnaInput7* input) = 0;
    virtual VOneAnaInput7* ShownInput() const = 0;
    // The input is being freed: the window lets it go without a commit.
    virtual void ReleaseInput(VOneAnaInput7* input) = 0;
};

class VMostGlobalAinExtract : public VSetting {
public:
    explicit VMostGlobalAinExtract(VSetting* owner);
    ~VMostGlobalAinExtract() override;

    // The next table of each kind (the n-th input's is the n-th); a new
    // transition table is empty, a state table holds one empty name and a
    // linearisation table the two end points.
    VAinLevels* NewLevels(VSettingByte* count);
    VAinStates* NewStates(VSettingByte* count);
    VAinLinear* NewLinear();
    VMostGlobalAinExtract2Eep* GetEep() const { return Eep.get(); }

    // The tables of input i, edited in place; after an edit call
    // TablesChanged.
    std::vector<TAinTransition>& Transitions(int i) { return Levels[static_cast<std::size_t>(i)].Records; }
    std::vector<std::string>& Names(int i) { return States[static_cast<std::size_t>(i)].Names; }
    std::vector<TAinPoint>& Points(int i) { return Linear[static_cast<std::size_t>(i)].Points; }
    const std::vector<TAinTransition>& Transitions(int i) const {
        return Levels[static_cast<std::size_t>(i)].Records;
    }
    const std::vector<std::string>& Names(int i) const { return States[static_cast<std::size_t>(i)].Names; }
    const std::vector<TAinPoint>& Points(int i) const { return Linear[static_cast<std::size_t>(i)].Points; }
    int TableCount() const { return static_cast<int>(Levels.size()); }
    VAinLevels* LevelsHandle(int i) const { return Levels[static_cast<std::size_t>(i)].Handle.get(); }
    VAinStates* StatesHandle(int i) const { return States[static_cast<std::size_t>(i)].Handle.get(); }
    VAinLinear* LinearHandle(int i) const { return Linear[static_cast<std::size_t>(i)].Handle.get(); }
    // Input i's tables take their defaults.
    void LoadDefaultTables(int i);
    // A table was edited: the shared area is laid out again and the
    // configuration counts as modified.
    void TablesChanged();

    void AddInput(VOneAnaInput7* input);
    void RemoveInput(VOneAnaInput7* input);
    const std::vector<VOneAnaInput7*>& Inputs() const { return InputList; }

    void SetWindows(TQV6Windows* windows) { Windows = windows; }
    TQV6Windows* GetWindows() const { return Windows; }

    bool LoadFromXml() override;
    bool SaveToXml() override;

protected:
    std::function<void()> LoadUndo() override;

private:
    friend class VMostGlobalAinExtract2Eep;
    friend class VOneAnaInput7;
    struct TLevelsEntry {
        std::unique_ptr<VAinLevels> Handle;
        int Representative = 0;
        std::vector<TAinTransition> Records;
    };
    struct TStatesEntry {
        std::unique_ptr<VAinStates> Handle;
        int Representative = 0;
        std::vector<std::string> Names;
    };
    struct TLinearEntry {
        std::unique_ptr<VAinLinear> Handle;
        int Representative = 0;
        std::vector<TAinPoint> Points;
    };
    // Called before a parse changes the tables.
    void RememberTables() { RememberForLoad(); }

    std::vector<TLevelsEntry> Levels;
    std::vector<TStatesEntry> States;
    std::vector<TLinearEntry> Linear;
    std::unique_ptr<VMostGlobalAinExtract2Eep> Eep;
    std::vector<VOneAnaInput7*> InputList;
    TQV6Windows* Windows = nullptr;
};

// One input: its 12-byte record (always written), the bindings of its
// settings to a frame row and to XML, and its details button.
class VOneAnaInput7 : public VOneChannelRecord {
public:
    // `bindings` in the order up 0, down 0, up 1, down 1, up 2, down 2.
    VOneAnaInput7(IMessageSink& messages, VMostGlobalAinExtract* owner, int index, VSettingVarByteArray* name,
                  VSettingVarByteArray* prefix, VSettingVarByteArray* postfix, VAinLevels* levels,
                  VAinStates* states, VAinLinear* linear, VSettingByte* count, VSettingByte* kind,
                  const IPictureList* kindPictures, VSettingByte* format, VSettingBitByte* formatBits,
                  std::array<VActionList2Form*, 6> bindings, VOrvXmlNode* node, std::string groupName,
                  VESFixedByte* indexElement, VESGZeltGroup* stringsGroup);
    // Leaves the owner and the window.
    ~VOneAnaInput7() override;

    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    // Fails on a state count other than 1 to 4.
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;

    // Called by the owner.
    void LoadTablesFromXml();
    void SaveTablesToXml();

    // The frame row; each control may be absent.
    void BindFrameControls(TControlPtr<ITextControl> numberLabel, TControlPtr<ITextControl> nameEdit,
                           TControlPtr<ICheckControl> sendState, TControlPtr<ICheckControl> sendValue,
                           TControlPtr<ICheckControl> remember, TControlPtr<IButtonControl> details);
    // The details button's click: the window shows this input.
    void DetailsClick();
    // The window took (true) or left (false) this input: the details button
    // follows.
    void WindowShows(bool shown);
    bool IsShown() const;

    VMostGlobalAinExtract* GetOwnerTables() const { return Owner; }
    int StateCount() const;
    int Kind() const;
    int Decimals() const;
    std::string Prefix() const;
    std::string Postfix() const;
    std::vector<TAinTransition>& Transitions() { return Owner->Transitions(Index); }
    std::vector<std::string>& Names() { return Owner->Names(Index); }
    std::vector<TAinPoint>& Points() { return Owner->Points(Index); }
    VAinLevels* LevelsHandle() const { return Levels; }
    VAinStates* StatesHandle() const { return States; }
    VAinLinear* LinearHandle() const { return Linear; }
    VSettingByte* CountByte() const { return Count; }
    VSettingByte* KindByte() const { return KindValue; }
    VSettingByte* FormatByte() const { return Format; }
    VSettingVarByteArray* NameString() const { return Name; }
    VSettingVarByteArray* PrefixString() const { return PrefixValue; }
    VSettingVarByteArray* PostfixString() const { return PostfixValue; }
    const IPictureList* KindPictures() const { return Pictures; }
    VActionList2Form* ListBinding(int which) const { return Bindings[static_cast<std::size_t>(which)]; }
    VSettingByte2TComboIndex* KindBinding() const { return KindCombo; }
    VSettingByte2TComboIndex* DecimalsBinding() const { return DecimalsCombo; }
    VSVBA2TEdit* PrefixEdit() const { return PrefixEditB; }
    VSVBA2TEdit* PostfixEdit() const { return PostfixEditB; }
    VSVBA2TLabel* PrefixLabel() const { return PrefixLabelB; }
    VSVBA2TLabel* PostfixLabel() const { return PostfixLabelB; }
    IButtonControl* DetailsButton() const { return Details.get(); }
    // The settings root, or none.
    VSettingTop* SettingsTop() const;

protected:
    bool Needed(const VConfigByteArray&) const override { return true; }
    void LoadDefaults() override;

private:
    friend class VMostGlobalAinExtract;
    void ShowGlyph();

    VMostGlobalAinExtract* Owner;
    VSettingVarByteArray* Name;
    VSettingVarByteArray* PrefixValue;
    VSettingVarByteArray* PostfixValue;
    VAinLevels* Levels;
    VAinStates* States;
    VAinLinear* Linear;
    VSettingByte* Count;
    VSettingByte* KindValue;
    const IPictureList* Pictures;
    VSettingByte* Format;
    VSettingBitByte* FormatBits;
    std::array<VActionList2Form*, 6> Bindings;
    VOrvXmlNode* Node;
    VOrvXmlNode* TransformationNode = nullptr;
    VOrvXmlNode* StatesEventsNode = nullptr;
    VESFixedByte* IndexElement;

    VSVBA2TEdit* NameEdit = nullptr;
    VSVBA2TEdit* PrefixEditB = nullptr;
    VSVBA2TEdit* PostfixEditB = nullptr;
    VSVBA2TLabel* PrefixLabelB = nullptr;
    VSVBA2TLabel* PostfixLabelB = nullptr;
    VSettingByte2TComboIndex* DecimalsCombo = nullptr;
    VSettingByte2TComboIndex* KindCombo = nullptr;
    std::array<VSettingBit2Check*, 3> Checks{};  // send state, send value, remember
    TControlPtr<ITextControl> NumberLabel;
    TControlPtr<IButtonControl> Details;
    // Where the window was found: the settings may be gone when the input
    // goes.
    TQV6Windows* KnownWindows = nullptr;
};

}  // namespace qv
