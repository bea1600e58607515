// The device module of the analogue-input unit 19-D3-82 ("RADOZ3", the
// module class VPluggedMemoryMap19__D3__82): eight digital inputs, four
// outputs, eight three-level analogue inputs, a counter, and either eight
// phone numbers (firmware 1.x with byte levels, 2.x with word levels,
// radoz3_layout.h) or a global user list with a selection of users an event
// (3.x, radoz3_layout_v3.h).
//
// Every channel is a record that binds a whole row of the frame (the input,
// analogue and counter rows through their scroll bars, the outputs fixed).
// The levels are shown in the units of the range file of the firmware line
// (analogue_ranges.h). The version-1 maps of the relatives are this class
// with IsQVA37 set (8 outputs, fewer option bits, no counters sheet) and,
// for one of them, IsQVA37K (its own range file); they are made by their
// own classes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "devices/analogue/radoz3_layout.h"
#include "devices/analogue/radoz3_layout_v3.h"
#include "devices/basic/analogue_ranges.h"
#include "devices/kit/device_module.h"
#include "devices/kit/row_spec.h"

namespace qv {

class VGlobalUserList;
class VOneAnaInputB;
class VOneAnaInputW;
class VOneCounter;
class VOneDigInput;
class VOneDigOutput;
class VSettingVarByteArray;
class VUserList;

inline constexpr std::uint32_t kR3Id = 0x19D382;

// What the module asks of its frame beyond the controls by name: the tree
// of the global user list and its three buttons (3.x).
class IRadoz3Frame {
public:
    virtual ~IRadoz3Frame() = default;
    // The tree and its buttons edit `users`; none lets them go.
    virtual void BindGlobalUsers(VGlobalUserList* users) = 0;
};

// The rows: inputs (8, "SBarDigIn"), with the two user-list buttons in 3.x;
// outputs (4, or the 8 of the version-1 maps), with a pulse-length edit a
// row in 3.x; analogue inputs (8, "SBarAnaIn"), without the invert column
// in the version-1 maps; the counter ("SBarCounters"); the phones (1.x, 2.x).
extern const TRowSpec kR3InputRows;
extern const TRowSpec kR3InputRowsV3;
extern const TRowSpec kR3OutputRows;
extern const TRowSpec kR3OutputRows8;
extern const TRowSpec kR3OutputRowsV3;
extern const TRowSpec kR3AnaRows;
extern const TRowSpec kR3AnaRowsQva37;
// The reduced frame's: the mention-value check and the name, for inputs 1,
// 5 and 8 (3.x: 1, 4 and 8) only.
extern const TRowSpec kR3AnaRowsReduced;
constexpr bool R3ReducedAnaRow(bool v3, int input) {
    return input == 0 || input == 7 || input == (v3 ? 3 : 4);
}
extern const TRowSpec kR3CounterRows;
extern const TRowSpec kR3PhoneRows;
// The buttons of the four messages' selections (3.x): power up, power
// down, switch on, switch off.
extern const TRowSpec kR3MessageButtons[4];

// Fields of the rows, in the order of a row's controls: the inputs' as
// TUnitInputField (unit_records.h), the users' buttons in 3.x only.
enum TR3OutputField : int {
    r3OutName,
    r3OutStateL,
    r3OutStateH,
    r3OutImpulse,
    r3OutNegate,
    r3OutInState,
    r3OutPulse,  // 3.x
};
enum TR3AnaField : int {
    r3AnaValueInState,
    r3AnaInState,
    r3AnaName,
    r3AnaStateL,
    r3AnaLevel1,
    r3AnaHyst1,
    r3AnaStateM,
    r3AnaLevel2,
    r3AnaHyst2,
    r3AnaStateH,
    r3AnaDetail,
    r3AnaInvert,  // not in the version-1 maps
};

// The module as the program registers it, and the specification of each
// firmware line it builds: 1.x, 2.x (also every version above 3.x) and 3.x.
extern const TModuleSpec kModule19D382;
extern const TModuleSpec kR3ModuleV1;
extern const TModuleSpec kR3ModuleV2;
extern const TModuleSpec kR3ModuleV3;

// The builders the family shares: the 19-D3-82 module and its version-1
// relatives show the whole frame; the customer variant 23-D3-82 lays out the
// same memory behind a reduced frame (`reducedFrame`): only the "state to
// T1" option bound, no input, counter or user rows, every output with its own
// pulse length, three analogue rows with the mention check and the name.
// The score of the family's device table: major 0 older (lowest 1.0), 1 to
// 3 supported, anything newer built with the 2.x layout.
int R3Score(const TDeviceEntry& entry, int major, int minor);

class VPluggedMemoryMapRadoz3 : public VDeviceModule {
public:
    ~VPluggedMemoryMapRadoz3() override;

    void Unplug() override;
    std::string ConfigName() override;
    // The station name the configuration holds (its report keeps the
    // device's name: ConfigName).
    std::string StationText() override;

    // Non-zero exactly while a configuration is built.
    int DInCount() const { return dinCount_; }
    int DOutCount() const { return doutCount_; }
    int AInCount() const { return ainCount_; }
    int PhoneCount() const { return phoneCount_; }
    int CounterCount() const { return counterCount_; }
    // Whether the plugged configuration is of firmware 3.x.
    bool IsV3() const { return v3_; }

    // While plugged: the records by index; none outside them.
    VOneDigInput* DigInputRecord(int index) const;
    VOneDigOutput* DigOutputRecord(int index) const;
    VOneAnaInputB* AnaInputB(int index) const;
    VOneAnaInputW* AnaInputW(int index) const;
    VOneCounter* CounterRecord(int index) const;
    // 3.x: the global user list, and the selection of an event by its code.
    VGlobalUserList* GlobalUsers() const { return globalUsers_; }
    VUserList* EventUsers(int code) const;
    const TRangeFolders& RangeFolders() const { return ranges_; }
    // The range file the analogue inputs of a build read.
    virtual const TRangeFileSpec& RangeFile(TR3Variant variant) const;

protected:
    VPluggedMemoryMapRadoz3(IDeviceController& owner, int edition, const TModuleSpec& spec, TFrameMaker frameMaker,
                            TRangeFolders ranges, bool reducedFrame);

    // A version-1 map: eight outputs, fewer option bits, no invert column.
    virtual bool Version1Map() const { return false; }
    bool ReducedFrame() const { return reduced_; }

    // 3.x lists the users of each event and the user accounts; the other
    // lines the phone book.
    std::unique_ptr<ISettingsReport> MakeReport(VOrvLanguage& language, const TModuleSpec& built, std::uint32_t id,
                                                int major, int minor) override;
    void MakeBindings(const TModuleBuild& build) override;

private:
    class TMessageButton;

    void BuildConfiguration(const TModuleBuild& b, TR3Variant variant);
    void BuildConfigurationV3(const TModuleBuild& b);
    void BindOptions(const TModuleBuild& b, VOrvXmlNode& general);
    void BindInputs(const TModuleBuild& b, VOrvXmlNode* events);
    void BindOutputs(const TModuleBuild& b);
    void BindAnaInputs(const TModuleBuild& b, TR3Variant variant, VOrvXmlNode* events);
    void BindCounters(const TModuleBuild& b);
    void BindInits(const TModuleBuild& b, VOrvXmlNode& general, VOrvXmlNode* events);
    // 3.x: a selection with its event record in "caEvents" and its "Event"
    // element; the selection's bytes go where `place` stands.
    VUserList* MakeEvent(const TModuleBuild& b, int code, const char* prefix, const char* captionKey,
                         const char* captionDefault, int listNumber, VEepSettingGroup& place, VOrvXmlNode& events);
    void Forget();

    TRangeFolders ranges_;
    const bool reduced_;
    bool v3_ = false;
    int dinCount_ = 0, doutCount_ = 0, ainCount_ = 0, phoneCount_ = 0, counterCount_ = 0;
    std::array<VOneDigInput*, kR3Inputs> DigInputs{};
    std::array<VOneDigOutput*, kR3OutputsQva37> DigOutputs{};
    std::array<VOneAnaInputB*, kR3AnaInputs> AnaInputsB{};
    std::array<VOneAnaInputW*, kR3AnaInputs> AnaInputsW{};
    std::array<VOneCounter*, kR3Counters> CounterChannels{};
    VGlobalUserList* globalUsers_ = nullptr;
    VSettingVarByteArray* station_ = nullptr;
    VESGZeltGroup* events_ = nullptr;
    std::vector<std::pair<int, VUserList*>> eventUsers_;
    std::vector<std::unique_ptr<TMessageButton>> messageButtons_;
};

class VPluggedMemoryMap19__D3__82 : public VPluggedMemoryMapRadoz3 {
public:
    VPluggedMemoryMap19__D3__82(IDeviceController& owner, int edition, const TModuleSpec& spec,
                                TFrameMaker frameMaker, TRangeFolders ranges = {});

    // Set only by the version-1 maps' classes before a build.
    bool IsQVA37 = false;
    bool IsQVA37K = false;

    const TRangeFileSpec& RangeFile(TR3Variant variant) const override;

protected:
    bool Version1Map() const override { return IsQVA37; }
};

// Makes the module with the range folders the composition root gives.
TModuleMaker R3ModuleMaker(TRangeFolders ranges);

}  // namespace qv
