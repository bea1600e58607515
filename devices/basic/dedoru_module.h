// The device module of the 30-D3-82 terminal unit ("DE Doru", the module
// class VPluggedMemoryMap30__D3__82), firmware 1.0; a newer device is built
// with the same layout (dedoru_layout.h).
//
// Each of the 32 digital inputs, 8 outputs and 9 analogue inputs is a record
// that binds a whole row of the frame: eight input rows that a scroll bar
// moves over the inputs, output rows for outputs 1 to 5 only (6 to 8 keep
// their values and file elements without a row), nine analogue rows. The
// analogue levels are shown in the units of the range file "Cf30D382.cfg"
// in the current directory (analogue_ranges.h). The report is the one of
// the 07/08-D3-02 communicators, which finds none of its elements here and
// gives its error page.
#pragma once

#include <array>
#include <cstdint>

#include "devices/basic/analogue_ranges.h"
#include "devices/basic/dedoru_layout.h"
#include "devices/kit/device_module.h"
#include "devices/kit/row_spec.h"

namespace qv {

class VOneAnaInputW;
class VOneDigInput;
class VOneDigOutput;

inline constexpr std::uint32_t kD30Id = 0x30D382;
// The output rows bound; the others stay hidden.
inline constexpr int kD30OutputRowsShown = 5;

// The rows: inputs (32 channels, 8 rows, "SBarDigIn"), outputs (8 rows, the
// first five bound), analogue inputs (9, "SBarAnaIn" hidden) and phones.
extern const TRowSpec kD30InputRows;
extern const TRowSpec kD30OutputRows;
extern const TRowSpec kD30AnaRows;
extern const TRowSpec kD30PhoneRows;

// Field indexes of the rows, in the order of a row's controls: the inputs'
// as TUnitInputField (unit_records.h) without the users' buttons.
enum TD30OutputField : int {
    d30OutName,
    d30OutStateL,
    d30OutStateH,
    d30OutImpulse,
    d30OutImpulseLength,
    d30OutNegate,
    d30OutInState,
};
enum TD30AnaField : int {
    d30AnaValueInState,
    d30AnaInState,
    d30AnaName,
    d30AnaInvert,
    d30AnaStateL,
    d30AnaLM,
    d30AnaML,
    d30AnaLevel1,
    d30AnaHyst1,
    d30AnaStateM,
    d30AnaMH,
    d30AnaHM,
    d30AnaLevel2,
    d30AnaHyst2,
    d30AnaStateH,
    d30AnaDetail,
};

// The module made from its specification reads its range file from the
// process's working directory.
extern const TModuleSpec kModule30D382;

class VPluggedMemoryMap30__D3__82 : public VDeviceModule {
public:
    VPluggedMemoryMap30__D3__82(IDeviceController& owner, int edition, const TModuleSpec& spec,
                                TFrameMaker frameMaker, TRangeFolders ranges = {});
    ~VPluggedMemoryMap30__D3__82() override;

    void Unplug() override;

    // While plugged: the records by index; none outside them.
    VOneDigInput* DigInputRecord(int index) const;
    VOneDigOutput* DigOutputRecord(int index) const;
    VOneAnaInputW* AnaInputRecord(int index) const;
    const TRangeFolders& RangeFolders() const { return ranges_; }

protected:
    void MakeBindings(const TModuleBuild& build) override;

private:
    void BindOptions(const TModuleBuild& b, VOrvXmlNode& general);
    void BindInputs(const TModuleBuild& b);
    void BindOutputs(const TModuleBuild& b);
    void BindAnaInputs(const TModuleBuild& b);
    void BindInits(const TModuleBuild& b, VOrvXmlNode& general);
    void BindPhones(const TModuleBuild& b, VOrvXmlNode& general);

    TRangeFolders ranges_;
    std::array<VOneDigInput*, kD30Inputs> DigInputs{};
    std::array<VOneDigOutput*, kD30Outputs> DigOutputs{};
    std::array<VOneAnaInputW*, kD30AnaInputs> AnaInputsW{};
};

// Makes the module with the range folders the composition root gives.
TModuleMaker D30ModuleMaker(TRangeFolders ranges);

}  // namespace qv
