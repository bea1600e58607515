// The device module of the 03-D3-02 communicator ("QV4", firmware 1.5 and
// later 1.x).
//
// The frame finds its bindings through Bindings(): every field is named as
// the control it serves ("CheckNotAuth2", "EditVP", row i's
// "EditPhoneNumber%d" is Phones[i].EditPhoneNumber), and BindControl binds
// the control. The bindings work without controls, so the module reads,
// writes, saves and reports a configuration without a window.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/plugged_memory_map.h"
#include "devices/basic/qv4_layout.h"
#include "devices/basic/row_bindings.h"

namespace qv {

class VSettingByte2ValidityPeriod;

struct TQV4Bindings {
    // Sheet "Obecné".
    VSettingBit2Check* CheckNotAuth2 = nullptr;
    VSettingBit2Check* CheckStateToT0 = nullptr;
    VSettingBit2Check* CheckPINAuth = nullptr;
    VSettingByte2ValidityPeriod* EditVP = nullptr;
    VSVBA2TEdit* EditStationName = nullptr;
    TLimitedEdit* EditPIN = nullptr;  // at most 8 characters
    TScaComboBinding* ComboSCA = nullptr;
    VSettingBit2Check* CheckNotAuthorized = nullptr;
    VSVBA2TEdit* EditNotAuthorized = nullptr;
    // Sheet "Telefonní seznam" (rows T1 to T8; no message prefixes).
    VSettingBit2Check* CheckAlwaysInterNumber = nullptr;
    std::array<TPhoneRow, kRowCount> Phones{};
    TGroupCheckBinding* CheckTelAcceptSMSAll = nullptr;
    TGroupCheckBinding* CheckTelSendEventsAll = nullptr;
    // Sheet "Logické vstupy".
    std::array<TDinRow, kRowCount> Inputs{};
    TGroupCheckBinding* CheckDinLHAll = nullptr;
    TGroupCheckBinding* CheckDinHLAll = nullptr;
    TGroupCheckBinding* CheckDinCplAll = nullptr;
    TGroupCheckBinding* CheckDinMentionAll = nullptr;
    // Sheet "Logické výstupy" (no pulse commands).
    std::array<TDoutRow, kRowCount> Outputs{};
    TGroupCheckBinding* CheckDoutCplAll = nullptr;
    TGroupCheckBinding* CheckDoutMentionAll = nullptr;

    // The program-side bit "AllPhonesInternational" (default set).
    VSettingBit* AllPhonesInternational = nullptr;
};

// Where AdjustLayout puts the group box "GroupMsgSendOn" on its sheet.
inline constexpr int kQV4MsgSendOnLeft = 2;
inline constexpr int kQV4MsgSendOnTop = 2;

// The window half of the module: made at every build, it binds its controls
// to the bindings once they are made.
class IQV4Frame {
public:
    virtual ~IQV4Frame() = default;
    virtual IModuleFrame* Frame() = 0;
    // `prefixEdit`: the controller's binding of the international prefix,
    // or none.
    virtual void Bind(const TQV4Bindings& bindings, VSetting* prefixEdit) = 0;
    virtual void AdjustLayout() = 0;
};

class VPluggedMemoryMap03__D3__02 : public VPluggedMemoryMap {
public:
    static constexpr std::uint32_t kId = 0x03D302;

    VPluggedMemoryMap03__D3__02(IDeviceController& owner, int edition);
    ~VPluggedMemoryMap03__D3__02() override;

    std::uint32_t DeviceId(int i) override;
    int VersionCode(std::uint32_t id, int i) override;
    void DeviceName(std::uint32_t id, int versionCode, bool& known, std::string& name) override;
    int construct(std::uint32_t id, int major, int minor, bool build) override;
    void Unplug() override;
    // The station name without ".", "<", ">", '"' and "'".
    std::string ConfigName() override;
    IModuleFrame* GetFrame() override { return frame_ ? frame_->Frame() : nullptr; }
    void AdjustLayout() override {
        if (frame_) frame_->AdjustLayout();
    }
    // The base, then "AllPhonesInternational" shown above the basic level.
    void UpdateView() override;

    // The values of the plugged configuration; none while unplugged.
    const TQV4Layout* Layout() const { return layout_.get(); }
    const TQV4Bindings* Bindings() const { return bindings_.get(); }

protected:
    // Makes the frame when the module is built; without one (the base) the
    // bindings have no controls.
    virtual std::unique_ptr<IQV4Frame> MakeFrame() { return nullptr; }

private:
    void Build();
    void BindGeneral(VOrvXmlNode& configuration);
    void BindPhones(VOrvXmlNode& configuration);

    std::unique_ptr<TQV4Layout> layout_;
    std::unique_ptr<TQV4Bindings> bindings_;
    std::unique_ptr<IQV4Frame> frame_;
    VOrvXmlNode* general_ = nullptr;
};

}  // namespace qv
