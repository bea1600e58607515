// The device module of the DEDORU terminals (the module class
// VPluggedMemoryMap31__D3__82): 31-D3-82 "DEDORU Simple" (firmware 1.7, 2.0,
// 3.0) and its customer variant 32-D3-82 "DEDORU RHV" (2.0). Both share the
// layout of dedorus_layout.h and differ only in their send events.
//
// Beyond what the kit does for every module, this one keeps the eight
// digital outputs as records the monitoring window names (they have no rows:
// the output page is never shown) and, from firmware 2, one send-event
// record a code, of which the events the device reports are shown eight at a
// time on scrolled rows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devices/basic/dedorus_layout.h"
#include "devices/basic/send_events.h"
#include "devices/kit/device_module.h"
#include "devices/kit/row_spec.h"

namespace qv {

class VOneDigOutput;
class VOneSendEvent;

inline constexpr std::uint32_t kDedorusSimple = 0x31D382;
inline constexpr std::uint32_t kDedorusRhv = 0x32D382;
// The send-event rows a frame shows.
inline constexpr int kSendEventRows = 8;

// The phone book: firmware 1 with the send-events column, later ones
// without (their events say where they go).
extern const TRowSpec kDedorusPhonesV1;
extern const TRowSpec kDedorusPhonesV2;
// The send-event rows of each catalogue: a code label, the event's text and
// a check box a phone, over the events the device reports.
extern const TRowSpec kSendEventRows31;
extern const TRowSpec kSendEventRows32;

// The module as the program registers it, and the specification of each
// device and generation it is built from.
extern const TModuleSpec kModule31D382;
extern const TModuleSpec kDedorusV1;
extern const TModuleSpec kDedorusSimpleV2;
extern const TModuleSpec kDedorusSimpleV3;
extern const TModuleSpec kDedorusRhvV2;
extern const TModuleSpec kDedorusRhvV3;

// The send-event rows of a device.
const TRowSpec& SendEventRowsOf(std::uint32_t id);

class VPluggedMemoryMap31__D3__82 : public VDeviceModule {
public:
    VPluggedMemoryMap31__D3__82(IDeviceController& owner, int edition, const TModuleSpec& spec,
                                TFrameMaker frameMaker);
    ~VPluggedMemoryMap31__D3__82() override;

    // The display name of the first device ("DEDORU Simple"), whatever is
    // plugged.
    std::string ConfigName() override;
    // The kit's, then the send-event rows bound again at their position,
    // with the room of the longest event text.
    void UpdateView() override;
    void Unplug() override;
    // Outputs 1 .. 8 at 0 .. 7; none for any other index.
    VOneDigOutput* GetDigOutput(int index) override;

    // While plugged with firmware 2 or later: the catalogue and its records,
    // in code order; empty otherwise.
    const std::vector<SendEventRecord>& SendEventTable() const { return SendEventTable_; }
    const std::vector<VOneSendEvent*>& SendEvents() const { return SendEvents_; }
    // Binds the reported events from the rows' scroll position on to the
    // send-event rows again.
    void SendEventsScroll();

protected:
    std::unique_ptr<ISettingsReport> MakeReport(VOrvLanguage& language, const TModuleSpec& built, std::uint32_t id,
                                                int major, int minor) override;
    void MakeBindings(const TModuleBuild& build) override;

private:
    void BindOptions(const TModuleBuild& b, VOrvXmlNode& general, int generation);
    void BindOutputs(const TModuleBuild& b);
    void BindInits(const TModuleBuild& b, VOrvXmlNode& general, int generation);
    void BindPhones(const TModuleBuild& b, VOrvXmlNode& general, int generation);
    void BindSendEvents(const TModuleBuild& b);

    std::array<VOneDigOutput*, kDedorusOutputs> DigOutputs{};
    std::vector<SendEventRecord> SendEventTable_;
    std::vector<VOneSendEvent*> SendEvents_;
    const TRowSpec* SendEventRows_ = nullptr;
    int DOutCount = 0;
    int PhoneCount = 0;
};

}  // namespace qv
