// The device module of the QV6 (A0-D3-02) with firmware 2.x, the class
// VPluggedMemoryMapA0__D3__02_v2: eight digital inputs, the three internal
// ones (PWR WATCH, BOX PWR, BATT), eight outputs, the global user list with
// its two subsets and an action list for every input transition, for 128
// numbered events and for nine special events.
//
// Its memory is no pointer table: the module lays it out itself, from
// address 0:
//
//   0  the address of "wholeEEP2", low byte first
//   2  "bootEEP" under a CRC-16: 02 D3 A0 02 00 00, the addresses of the
//      SIM PIN and of the modem strings, then the two
//      "wholeEEP2": the used length, then "wholeEEP" under a CRC-16: the
//      addresses of the static data, of the four record arrays, of the user
//      block and of "eeInits"; 16 reserved bytes; the static data; 16
//      reserved bytes; FF F1; the arrays of input, output and analogue
//      records and of the action lists' references; the user block;
//      "eeInits" (station name, service centre, clock); FF F2; the texts of
//      the input and output records present; the action lists' bodies.
//
// Strings are a length byte and the text. Both CRCs are the MODBUS CRC-16
// of what follows them in their group, written low byte first at every
// write and not checked on a read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "devices/kit/device_module.h"
#include "devices/kit/row_spec.h"
#include "devices/qv6/users_page.h"
#include "settings/controls.h"

namespace qv {

class VActionList;
class VActionList2Form;
class VMostGlobalUserList;
class VOneDigInput;
class VOneDigOutput;
class VQV6UserList;
class VSetting;
class VSettingByte;
class VSettingByte2OrvImageIndex;
class VSettingBitByte;
class VSettingByte2TrackBar;
class VSettingByte2TComboIndex;
class VSettingBit2Check;
class VESG8Group;
class VESGNewCRC2;
class VOrvXmlNode;
class VSettingVarByteArray;
class VSettingWord;
struct TQV6Windows;

inline constexpr std::uint32_t kQv6Id = 0xA0D302;

// The module as the program registers it (without the QV6 windows).
extern const TModuleSpec kModuleA0D302v2;

// The rows of the frame: the eight digital inputs and PWR WATCH, the 128
// numbered events in 16 columns, the eight outputs, and the fixed rows of
// BOX PWR and BATT (one channel each, not cloned).
extern const TRowSpec kQv6v2InputRows;
extern const TRowSpec kQv6v2EventColumns;
extern const TRowSpec kQv6v2OutputRows;
// The same rows with one more column: a remember check per input (cloned
// from "DinTemplStartup"), a start-up combo per output ("DOutTemplStartup").
extern const TRowSpec kQv6v2InputRowsRemember;
extern const TRowSpec kQv6v2OutputRowsStartup;
extern const TRowSpec kQv6v2BoxPwrRow;
extern const TRowSpec kQv6v2BattRow;

// What the module's own frame gives beyond the kit's controls: the user
// table and its buttons, and pictures.
class IQV6v2Frame : public IQV6UsersPageControls {
public:
    virtual TControlPtr<IImageControl> Image(const std::string& name) = 0;
};

// The track-bar position a click at `x` on the reserved-input picture of
// `width` pixels selects: the picture is a second track bar of 8 positions.
constexpr int ReservedPicturePosition(int x, int width) {
    if (width <= 0) return 0;
    const int position = x * 8 / width;
    return position < 0 ? 0 : position > 7 ? 7 : position;
}

// The reserved-input values, in track-bar order: so many digital inputs
// make the number of a numbered event.
inline constexpr std::array<std::uint8_t, 8> kReservedInputValues = {0, 2, 3, 4, 5, 6, 7, 8};

// Action-list identifiers.
inline constexpr std::uint16_t kListInputLH = 0x0000;
inline constexpr std::uint16_t kListInputHL = 0x0100;
inline constexpr std::uint16_t kListNumbered = 0x1000;
inline constexpr std::uint16_t kListSpecial = 0xFF00;
inline constexpr int kSpecialLists = 9;

class VPluggedMemoryMapA0__D3__02_v2 : public VDeviceModule {
public:
    // `windows`: the QV6 list windows the program made; none without
    // windows (the lists' buttons then do nothing).
    VPluggedMemoryMapA0__D3__02_v2(IDeviceController& owner, int edition, const TModuleSpec& spec,
                                   TFrameMaker frameMaker, TQV6Windows* windows);
    ~VPluggedMemoryMapA0__D3__02_v2() override;

    static constexpr int DigInputCount() { return 8; }
    static constexpr int NumberedEventCount() { return 128; }
    static constexpr int DigOutputCount() { return 8; }
    static constexpr int AnaInputCount() { return 0; }

    // A build ends with the monitoring window shown as a page of the frame.
    int construct(std::uint32_t id, int major, int minor, bool build) override;
    // The station name without ".", "<", ">", '"' and "'".
    std::string ConfigName() override;
    std::string StationText() override;
    void Unplug() override;
    // Inputs 0..10 (8 PWR WATCH, 9 BOX PWR, 10 BATT); none otherwise.
    VOneDigInput* GetDigInput(int index) override;
    // Outputs 0..7; none otherwise.
    VOneDigOutput* GetDigOutput(int index) override;
    // A firmware 1.x file of this device is converted into the tree first
    // (its phones become users, its messages action lists); then the file
    // is merged as any other.
    bool ImportXml(VOrvXmlNode& root, std::istream& stream, const VConfigByteArray_EEPROMid& header) override;

    // The reserved-input count as shown (0, 2..8; 1 through the edit): the
    // inputs below count - 1 and the action lists of the inputs below count
    // are disabled, numbered event i is enabled while i < 2^(count - 1) (no
    // event for 0).
    void ReservedInputsChanged(VSettingByte2TrackBar* sender, std::uint8_t count);
    int ReservedCount() const { return Reserved; }

    // While plugged: the action list of an identifier and its window
    // binding; none for an identifier without a list.
    VActionList* List(std::uint16_t id) const;
    VActionList2Form* ListWindow(std::uint16_t id) const;
    VMostGlobalUserList* Users() const { return UserList; }
    VQV6UserList* Subset(int which) const { return which == 0 ? UsersNotify : UsersCanConfig; }
    VSettingVarByteArray* StationName() const { return Station; }
    VSettingByte* ReservedInputs() const { return ReservedByte; }
    VSettingVarByteArray* Pin() const { return PinText; }
    VSettingVarByteArray* ServiceCentre() const { return Sca; }

    // The values of an input (texts: name, state L, state H; times: L->H,
    // H->L) or an output (texts: name, state L, state H, pulse command;
    // times: the pulse length), while plugged.
    struct TChannelValues {
        std::array<VSettingVarByteArray*, 4> Texts{};
        VSettingByte* Flags = nullptr;
        std::array<VSettingWord*, 2> Times{};
    };
    const TChannelValues& InputValues(int index) const { return InputValues_.at(static_cast<size_t>(index)); }
    const TChannelValues& OutputValues(int index) const { return OutputValues_.at(static_cast<size_t>(index)); }

protected:
    // Insertion points of the build for a device that extends this one; the
    // defaults build this device unchanged.
    struct TBuildParts {
        const TModuleBuild& Build;
        VESGNewCRC2& Whole;
        VESG8Group& AinArray;
        VOrvXmlNode& Configuration;
    };
    // The six identification bytes at the start of "bootEEP".
    virtual std::array<std::uint8_t, 6> BootIdentity() const { return {0x02, 0xD3, 0xA0, 0x02, 0x00, 0x00}; }
    virtual bool UsersWithRights() const { return false; }
    virtual int AinRecordSize() const { return 8; }
    // The bits of the input and output flags bytes that are forced to 0.
    virtual std::uint8_t InputFlagsForced() const { return 0x5F; }
    virtual std::uint8_t OutputFlagsForced() const { return 0x5F; }
    // Settings of an input or output beyond the texts, made before its
    // mention check: the flag bits that keep its record too, and the
    // binding of the row's extra column (an input's check, an output's
    // combo box), bound with the row.
    struct TChannelExtras {
        std::uint8_t Keep = 0;
        VSettingBit2Check* Check = nullptr;
        VSettingByte2TComboIndex* Combo = nullptr;
    };
    virtual TChannelExtras AddInputSettings(const TModuleBuild&, int /*input*/, VSettingBitByte&, VOrvXmlNode&) {
        return {};
    }
    virtual TChannelExtras AddOutputSettings(const TModuleBuild&, int /*output*/, VSettingByte&, VOrvXmlNode&) {
        return {};
    }
    // The rows of inputs 0..8 and of the outputs the frame shows.
    virtual const TRowSpec& InputRows() const { return kQv6v2InputRows; }
    virtual const TRowSpec& OutputRows() const { return kQv6v2OutputRows; }
    // After "DigitalOutputs" is added to the configuration node.
    virtual void AddAnalogueNode(VOrvXmlNode& /*configuration*/) {}
    // After the outputs' records and texts.
    virtual void AddAnalogueInputs(const TBuildParts&) {}
    // Registers a list made by a derived build (its window is made with the
    // others unless it has one).
    void SetList(VActionList* list, VActionList2Form* window = nullptr);

    void MakeBindings(const TModuleBuild& build) override;

private:
    struct TListEntry {
        VActionList* List = nullptr;
        VActionList2Form* Window = nullptr;
    };
    TListEntry* Entry(std::uint16_t id);
    const TListEntry* Entry(std::uint16_t id) const;
    void Clear();

    TQV6Windows* Windows;
    VSettingVarByteArray* Station = nullptr;
    VSettingByte* ReservedByte = nullptr;
    // The picture of the reserved inputs, bound by the frame.
    VSettingByte2OrvImageIndex* ReservedImage = nullptr;
    // "LabelReservedExplain"'s binding.
    VSetting* Explain = nullptr;
    VMostGlobalUserList* UserList = nullptr;
    VQV6UserList* UsersNotify = nullptr;
    VQV6UserList* UsersCanConfig = nullptr;
    VSettingVarByteArray* PinText = nullptr;
    VSettingVarByteArray* Sca = nullptr;
    std::array<TChannelValues, 11> InputValues_{};
    std::array<TChannelValues, 8> OutputValues_{};
    std::array<VOneDigInput*, 11> Inputs{};
    std::array<VOneDigOutput*, 8> Outputs{};
    // The records that bind the frame's rows.
    std::vector<std::unique_ptr<IRowRecord>> RowRecords;
    // By identifier: 0x0000..0x10FF, 0x8000..0x85FF (analogue inputs) and
    // 0xFF00..0xFFFF.
    std::vector<TListEntry> Lists = std::vector<TListEntry>(0x1100);
    std::vector<TListEntry> AnalogueLists = std::vector<TListEntry>(0x600);
    std::vector<TListEntry> Specials = std::vector<TListEntry>(0x100);
    int Reserved = 0;
};

// Makes a version-2 module of class `TModule` whose lists' buttons reach
// `windows`.
template <class TModule>
TModuleMaker Qv6ModuleMaker(TQV6Windows* windows) {
    return [windows](IDeviceController& owner, int edition, const TModuleSpec& spec,
                     TDeviceFrameMaker frameMaker) -> std::unique_ptr<VDeviceModule> {
        return std::make_unique<TModule>(owner, edition, spec, std::move(frameMaker), windows);
    };
}

// Registers the module; the windows reach its lists' buttons.
void RegisterQv6Devices(TModuleFactories& factories, TQV6Windows* windows = nullptr);
// The same with its frame, which `frameMaker` makes at every build.
void RegisterQv6Devices(TModuleFactories& factories, TQV6Windows* windows, VDeviceModule::TFrameMaker frameMaker);

}  // namespace qv
