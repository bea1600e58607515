// The device module of the QVA7 (A2-D3-80) with firmware 2.x, the class
// VPluggedMemoryMapA2__D3__80: the QV6 version 2 configuration with users
// that carry access rights, a remember option per digital input, a start-up
// state per output and 13 multi-level analogue inputs, each with six
// level-transition action lists.
//
// The memory is the QV6 version 2 layout with these differences: "bootEEP"
// begins 80 D3 A2 01 00 00; the user block holds the rights records after
// the users; "ainArray" holds the 13 analogue records (11 bytes each); after
// the outputs' texts come the shared analogue tables and each analogue
// input's texts (name, value prefix, value postfix); the analogue lists'
// references and bodies stand between the numbered and the special events'.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "devices/qv6/qv6v2_module.h"

namespace qv {

class IPictureList;
class VMostGlobalAinExtract;
class VOneAnaInput7;
class VSettingBit2Check;
class VSettingByte2TComboIndex;

inline constexpr std::uint32_t kQva7Id = 0xA2D380;

// The module as the program registers it (without the QV6 windows).
extern const TModuleSpec kModuleA2D380;

// The analogue inputs' action lists: transition t (L0->L1, L1->L0, L1->L2,
// L2->L1, L2->L3, L3->L2) of input n has the identifier 0x8000 + 0x100 t + n.
inline constexpr std::uint16_t kListAnalogue = 0x8000;
inline constexpr int kAnalogueTransitions = 6;
constexpr std::uint16_t AnalogueListId(int input, int transition) {
    return static_cast<std::uint16_t>(kListAnalogue + 0x100 * transition + input);
}

// The analogue inputs' rows on the frame: 8 shown over the 13 inputs, each
// with its number, name, the two mention checks, the start-up check and the
// levels button.
extern const TRowSpec kQva7AnalogueRows;

// What the module's own frame gives beyond the QV6 version 2 frame.
class IQva7Frame {
public:
    virtual ~IQva7Frame() = default;
    // The pictures of the analogue input kinds.
    virtual const IPictureList* AnalogueKindPictures() = 0;
};

// The output start-up states (bits 0..1 of the output flags byte).
enum class TOutputStartup : std::uint8_t { StateL = 0, StateH = 1, Remember = 2 };

class VPluggedMemoryMapA2__D3__80 : public VPluggedMemoryMapA0__D3__02_v2 {
public:
    VPluggedMemoryMapA2__D3__80(IDeviceController& owner, int edition, const TModuleSpec& spec,
                                TFrameMaker frameMaker, TQV6Windows* windows);
    ~VPluggedMemoryMapA2__D3__80() override;

    static constexpr int AnaInputCount() { return 13; }
    // The inputs with a remember option: the digital ones and PWR WATCH.
    static constexpr int RememberInputCount() { return DigInputCount() + 1; }

    void Unplug() override;

    // While plugged: the shared analogue tables, an analogue input's record,
    // an input's remember check (inputs 0..8) and an output's start-up
    // binding; none otherwise.
    VMostGlobalAinExtract* AnalogueTables() const { return AinTables; }
    VOneAnaInput7* AnaInput(int index) const;
    VSettingBit2Check* Remember(int input) const;
    VSettingByte2TComboIndex* Startup(int output) const;

protected:
    std::array<std::uint8_t, 6> BootIdentity() const override { return {0x80, 0xD3, 0xA2, 0x01, 0x00, 0x00}; }
    bool UsersWithRights() const override { return true; }
    int AinRecordSize() const override { return 11; }
    std::uint8_t InputFlagsForced() const override { return 0x57; }
    std::uint8_t OutputFlagsForced() const override { return 0x5C; }
    TChannelExtras AddInputSettings(const TModuleBuild& b, int input, VSettingBitByte& bits,
                                    VOrvXmlNode& node) override;
    TChannelExtras AddOutputSettings(const TModuleBuild& b, int output, VSettingByte& flags,
                                     VOrvXmlNode& node) override;
    const TRowSpec& InputRows() const override { return kQv6v2InputRowsRemember; }
    const TRowSpec& OutputRows() const override { return kQv6v2OutputRowsStartup; }
    void AddAnalogueNode(VOrvXmlNode& configuration) override;
    void AddAnalogueInputs(const TBuildParts& parts) override;
    // The pictures of the analogue input kinds, given by the frame; none
    // without one.
    virtual const IPictureList* AnalogueKindPictures();

private:
    void ClearQva7();

    VOrvXmlNode* AnalogueNode = nullptr;
    VMostGlobalAinExtract* AinTables = nullptr;
    std::array<VOneAnaInput7*, 13> AnaInputs{};
    std::array<VSettingBit2Check*, 9> RememberChecks{};
    std::array<VSettingByte2TComboIndex*, 8> StartupCombos{};
    // The records that bind the analogue rows.
    std::vector<std::unique_ptr<IRowRecord>> AnalogueRows;
};

// Registers the module; the windows reach its lists' buttons.
void RegisterQva7Devices(TModuleFactories& factories, TQV6Windows* windows = nullptr);
// The same with its frame, which `frameMaker` makes at every build.
void RegisterQva7Devices(TModuleFactories& factories, TQV6Windows* windows, VDeviceModule::TFrameMaker frameMaker);

}  // namespace qv
