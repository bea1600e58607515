// The device module of the QV6 GSM communicator with firmware 1.x (A0-D3-02,
// the module class VPluggedMemoryMapA0__D3__02): eight inputs, eight
// outputs, eight phone numbers.
//
//   0  12 group pointers, low byte first (input names ... "eeTelNumbers",
//      then "eeOptions", always 32), the fixed bytes 1A 37, the checksum of
//      bytes 0-25
//  27  3 reserved bytes
//  30  used length, high byte first           (the 32-byte head ends here)
//  32  12 option bytes ("eeOptions")
//  44  the text groups, each 8 zero-terminated texts; "eeInits" the station
//      name, the PIN, a text no control shows (kept as read) and the texts
//      on main power on and off and on device on and off; "eeTelNumbers" 8
//      numbers as hexadecimal digit text; then two bytes FF
//
// Each input and output is a record that binds its whole row of the frame
// and names the channel for the monitoring window.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "devices/kit/communicator_report.h"
#include "devices/kit/device_module.h"
#include "devices/kit/row_spec.h"

namespace qv {

class TModuleFactories;
class VOneDigInput;
class VOneDigOutput;

inline constexpr std::uint32_t kQV6Id = 0xA0D302;

// Addresses of the option bytes.
enum TQV6V1Option : int {
    qv6FlagsA = 32,      // bit 5 state message also to T0, bit 7 PIN required
    qv6Events = 33,      // bits 0-3 device on, device off, main power on, off
    qv6Unnamed34 = 34,   // no control; carried from a read to a write
    qv6AcceptSms = 35,
    qv6SendEvents = 36,
    qv6DinInState = 37,
    qv6DinLH = 38,
    qv6DinHL = 39,
    qv6DinNegate = 40,
    qv6DoutInState = 41,
    qv6DoutNegate = 42,
    qv6PulseLength = 43,  // tenths of a second
};

// The groups, in the order of their pointers.
enum TQV6V1Group : int {
    qv6DinNames,
    qv6DOutNames,
    qv6DinStateH,
    qv6DinStateL,
    qv6OutStateH,
    qv6OutStateL,
    qv6OutImp,
    qv6MessInLH,
    qv6MessInHL,
    qv6Inits,
    qv6TelNumbers,
};

// Texts of "eeInits", in memory order.
enum TQV6V1Init : int {
    qv6StationName,
    qv6Pin,
    qv6Unnamed,  // no control, no element; carried from a read to a write
    qv6TextMainPowerOn,
    qv6TextMainPowerOff,
    qv6TextDeviceOn,
    qv6TextDeviceOff,
    qv6InitCount,
};

inline constexpr int kQV6V1Rows = 8;
inline constexpr int kQV6V1EmptyLength = 133;
inline constexpr std::uint8_t kQV6V1Default34 = 169;

// The fields of an input row and of an output row, in the order of the
// file's elements (and of the report's rows).
enum TQV6V1InputField : int {
    qv6InName,
    qv6InStateL,
    qv6InStateH,
    qv6InMention,
    qv6InNegate,
    qv6InSendLH,
    qv6InTextLH,
    qv6InSendHL,
    qv6InTextHL,
};
enum TQV6V1OutputField : int {
    qv6OutFName,
    qv6OutFStateL,
    qv6OutFStateH,
    qv6OutFImpulse,
    qv6OutFNegate,
    qv6OutFMention,
};

extern const TPointerTableSpec kQV6V1Layout;
extern const TReportSpec kQV6V1Report;
extern const TRowSpec kQV6V1Phones;
extern const TRowSpec kQV6V1Inputs;
extern const TRowSpec kQV6V1Outputs;
extern const TModuleSpec kModuleA0D302;

class VPluggedMemoryMapA0__D3__02 : public VDeviceModule {
public:
    VPluggedMemoryMapA0__D3__02(IDeviceController& owner, int edition, const TModuleSpec& spec,
                                TFrameMaker frameMaker);
    ~VPluggedMemoryMapA0__D3__02() override;

    void Unplug() override;
    // Channels 0 .. 7 while plugged; none for any other index.
    VOneDigInput* GetDigInput(int index) override;
    VOneDigOutput* GetDigOutput(int index) override;

protected:
    void MakeBindings(const TModuleBuild& build) override;

private:
    void BindInputs(const TModuleBuild& b, VOrvXmlNode& list);
    void BindOutputs(const TModuleBuild& b, VOrvXmlNode& list);

    std::array<VOneDigInput*, kQV6V1Rows> DigInputs{};
    std::array<VOneDigOutput*, kQV6V1Rows> DigOutputs{};
};

// The module of the QV6 with firmware 1.x, with its built-in texts; the
// window library registers it with its frame.
void RegisterQv6V1Devices(TModuleFactories& factories);

}  // namespace qv
