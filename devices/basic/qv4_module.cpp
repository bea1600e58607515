#include "devices/basic/qv4_module.h"

#include <vector>

#include "app/device_controller.h"
#include "core/language.h"
#include "core/xml_tree.h"
#include "devices/basic/module_parts.h"
#include "devices/basic/report_03d302.h"
#include "settings/byte_strings.h"
#include "settings/config_image.h"
#include "settings/constraints.h"
#include "settings/edit_bindings.h"
#include "settings/validators.h"
#include "settings/values.h"

namespace qv {
namespace {

constexpr TVersionNumber kSupported{1, 5};
constexpr const char* kDisplayName = "QV4";

// "Přijímat SMS z T%1", "Události na T%1", "Uvádět dig. vstup %1",
// "Negovat dig. výstup %1", "Uvádět dig. výstup %1" (Windows-1250).
constexpr THint kAcceptHint{"HintAcceptSMSfrom", "P\xF8ij\xEDmat SMS z T%1"};
constexpr THint kEventsHint{"HintEventsTo", "Ud\xE1losti na T%1"};
constexpr THint kDinInStateHint{"HintDigInMentS", "Uv\xE1" "d\xECt dig. vstup %1"};
constexpr THint kDoutNegateHint{"HintDigOutCpl", "Negovat dig. v\xFDstup %1"};
constexpr THint kDoutInStateHint{"HintDigOutMentS", "Uv\xE1" "d\xECt dig. v\xFDstup %1"};

}  // namespace

VPluggedMemoryMap03__D3__02::VPluggedMemoryMap03__D3__02(IDeviceController& owner, int edition)
    : VPluggedMemoryMap(owner, edition) {}

VPluggedMemoryMap03__D3__02::~VPluggedMemoryMap03__D3__02() = default;

std::uint32_t VPluggedMemoryMap03__D3__02::DeviceId(int i) { return i == 0 ? kId : kNoDevice; }

int VPluggedMemoryMap03__D3__02::VersionCode(std::uint32_t id, int i) {
    return IdBytes(id) == kId && i == 0 ? kSupported.Major * 256 + kSupported.Minor : -1;
}

void VPluggedMemoryMap03__D3__02::DeviceName(std::uint32_t id, int, bool& known, std::string& name) {
    known = IdBytes(id) == kId;
    name = known ? kDisplayName : "";
}

int VPluggedMemoryMap03__D3__02::construct(std::uint32_t id, int major, int minor, bool build) {
    if (IdBytes(id) != kId) return 0;
    const int score = SingleVersionScore(kSupported, major, minor);
    if (build && score >= kScoreNewer) Build();
    VPluggedMemoryMap::construct(id, major, minor, build);
    return score;
}

void VPluggedMemoryMap03__D3__02::Build() {
    VOrvLanguage* language = Owner.Context().Language ? Owner.Context().Language : VOrvLanguage::ProcessInstance();
    if (language) Report = std::make_unique<TReport_03D302_01_06>(*language);
    frame_ = MakeFrame();

    VOrvXmlNode& configuration = *Owner.XmlRoot().GetNode("configuration", true);
    configuration.Clear(false);
    Keywords = std::make_unique<std::vector<std::string>>(CommunicatorReservedWords());

    VConfigByteArray& image = Owner.Image();
    layout_ = std::make_unique<TQV4Layout>();
    layout_->Build(*Owner.Settings(), Owner.EepSettings(), image, image.GetMemorySize());
    bindings_ = std::make_unique<TQV4Bindings>();
    TQV4Bindings& b = *bindings_;
    const TQV4Layout& l = *layout_;

    BindGeneral(configuration);
    VOrvXmlNode& inputs = *KeyedList(configuration, "DigitalInputs");
    VOrvXmlNode& outputs = *KeyedList(configuration, "DigitalOutputs");
    BindPhones(configuration);

    auto groupCheck = [&](TQV4Option offset) { return l.Option(offset)->MakeDependant<TGroupCheckBinding>(); };
    b.CheckDinLHAll = groupCheck(qv4DinLH);
    b.CheckDinHLAll = groupCheck(qv4DinHL);
    b.CheckDinCplAll = groupCheck(qv4DinNegate);
    b.CheckDinMentionAll = groupCheck(qv4DinInState);
    TDinStorage din;
    din.Names = &l.Texts[qv4DinNames];
    din.StateL = &l.Texts[qv4DinStateL];
    din.StateH = &l.Texts[qv4DinStateH];
    din.MessLH = &l.Texts[qv4MessInLH];
    din.MessHL = &l.Texts[qv4MessInHL];
    din.LH = l.BitsOf(qv4DinLH);
    din.HL = l.BitsOf(qv4DinHL);
    din.Negate = l.BitsOf(qv4DinNegate);
    din.InState = l.BitsOf(qv4DinInState);
    din.InStateHint = kDinInStateHint;
    b.Inputs = BindDinRows(din, inputs, *Keywords);

    b.CheckDoutCplAll = groupCheck(qv4DoutNegate);
    b.CheckDoutMentionAll = groupCheck(qv4DoutInState);
    TDoutStorage dout;
    dout.Names = &l.Texts[qv4DOutNames];
    dout.StateL = &l.Texts[qv4OutStateL];
    dout.StateH = &l.Texts[qv4OutStateH];
    dout.Negate = l.BitsOf(qv4DoutNegate);
    dout.InState = l.BitsOf(qv4DoutInState);
    dout.NegateHint = kDoutNegateHint;
    dout.InStateHint = kDoutInStateHint;
    b.Outputs = BindDoutRows(dout, outputs, *Keywords);
    BindDoutNamesApart(l.Texts[qv4DOutNames]);

    // National numbers become international while the bit is set (or always
    // at the basic level).
    b.AllPhonesInternational = Owner.Settings()->Make<VSettingBit>();
    b.AllPhonesInternational->LoadValue(1);
    b.CheckAlwaysInterNumber = BindCheck(b.AllPhonesInternational, *general_, "AllPhonesInternational");
    AddSetting(b.CheckAlwaysInterNumber);
    const std::string prefix = Owner.IntlPrefix().GetBytes();
    for (VSVBA_TelNumOpen* number : l.Numbers) {
        b.AllPhonesInternational->MakeDependant<VValidatorNumToInternumOpen>(number, prefix);
    }

    if (frame_) {
        frame_->Bind(*bindings_, Owner.IntlPrefixEdit());
        UpdateView();
    }
    Owner.Settings()->RequestCommit();
    Owner.Settings()->BroadcastLanguageChange();
}

void VPluggedMemoryMap03__D3__02::BindGeneral(VOrvXmlNode& configuration) {
    TQV4Bindings& b = *bindings_;
    const TQV4Layout& l = *layout_;
    general_ = configuration.AddChild("General");
    VOrvXmlNode& general = *general_;
    b.CheckNotAuth2 = BindCheck(l.Bit(qv4FlagsA, 0), general, "SendNotAuthToT0");
    b.CheckStateToT0 = BindCheck(l.Bit(qv4FlagsA, 5), general, "SendStateToT0");
    b.CheckPINAuth = BindCheck(l.Bit(qv4FlagsA, 7), general, "AuthenticationByPIN");
    b.EditVP = l.Option(qv4ValidityPeriod)->MakeDependant<VSettingByte2ValidityPeriod>(nullptr);
    b.EditVP->SetXmlNode(general.AddChild("ValidityPeriod"));

    VOrvXmlNode& inits = *general.AddChild("InitStrings");
    VSVBA_ZeltString* station = l.Inits[qv4StationName];
    b.EditStationName = BindText(station, inits, "StationName");
    station->MakeDependant<VSVBA_ConstraintSubChars>("", std::string(1, '\0'), true);
    VSVBA_ZeltString* pin = l.Inits[qv4Pin];
    b.EditPIN = pin->MakeDependant<TLimitedEdit>(8);
    b.EditPIN->SetXmlNode(inits.AddChild("PIN"));
    pin->MakeDependant<VSVBA_ConstraintSubChars>("0123456789", "", false);
    VSVBA_ZeltString* sca = l.Inits[qv4Sca];
    b.ComboSCA = sca->MakeDependant<TScaComboBinding>();
    b.ComboSCA->SetXmlNode(inits.AddChild("SCA"));
    sca->MakeDependant<VSVBA_ConstraintSubChar>('\0');
    b.CheckNotAuthorized = BindCheck(l.Bit(qv4FlagsA, 6), inits, "SendNotAuthorized");
    b.EditNotAuthorized = BindMessageText(l.Inits[qv4TextNotAuthorized], inits, "TextNotAuthorized");

    for (VSetting* fixed : std::initializer_list<VSetting*>{b.CheckNotAuth2, b.CheckStateToT0, b.CheckPINAuth,
                                                           b.EditVP, b.EditStationName, b.EditPIN, b.ComboSCA,
                                                           b.CheckNotAuthorized, b.EditNotAuthorized}) {
        AddSetting(fixed);
    }
}

void VPluggedMemoryMap03__D3__02::BindPhones(VOrvXmlNode& configuration) {
    TQV4Bindings& b = *bindings_;
    const TQV4Layout& l = *layout_;
    VOrvXmlNode& phones = *KeyedList(configuration, "Phones");
    for (int i = 0; i < kRowCount; ++i) {
        const auto at = static_cast<size_t>(i);
        TPhoneRow& r = b.Phones[at];
        VOrvXmlNode& row = *KeyedRow(phones, "Phone", "T" + std::to_string(i + 1));
        VSVBA_TelNumOpen* number = l.Numbers[at];
        r.EditPhoneNumber = number->MakeDependant<VSVBA_TelNumOpen2TEdit>(nullptr);
        r.EditPhoneNumber->SetXmlNode(row.AddChild("Phone"));
        // A phone without a number neither commands nor hears of events.
        const auto bit = static_cast<std::uint8_t>(1u << i);
        r.CheckAcceptSMSfrom = BindCheck(l.Bit(qv4AcceptCommands, i), row, "AcceptSMSFrom", kAcceptHint, i + 1);
        l.Option(qv4AcceptCommands)
            ->MakeDependant<VSB_ConstraintNStr2Bit>(bit, 0, std::vector<VSettingVarByteArray*>{number}, false);
        r.CheckEventsTo = BindCheck(l.Bit(qv4SendEvents, i), row, "SendEventsTo", kEventsHint, i + 1);
        l.Option(qv4SendEvents)
            ->MakeDependant<VSB_ConstraintNStr2Bit>(bit, 0, std::vector<VSettingVarByteArray*>{number}, false);
    }
    b.CheckTelAcceptSMSAll = l.Option(qv4AcceptCommands)->MakeDependant<TGroupCheckBinding>();
    b.CheckTelSendEventsAll = l.Option(qv4SendEvents)->MakeDependant<TGroupCheckBinding>();
}

void VPluggedMemoryMap03__D3__02::Unplug() {
    Report.reset();
    bindings_.reset();
    general_ = nullptr;
    VPluggedMemoryMap::Unplug();
    layout_.reset();
    frame_.reset();
}

std::string VPluggedMemoryMap03__D3__02::ConfigName() {
    if (!layout_) return VPluggedMemoryMap::ConfigName();
    return StationConfigName(layout_->Inits[qv4StationName]->GetBytes());
}

void VPluggedMemoryMap03__D3__02::UpdateView() {
    VPluggedMemoryMap::UpdateView();
    if (!bindings_) return;
    if (ICheckControl* check = bindings_->CheckAlwaysInterNumber->GetControl()) {
        check->SetVisible(Owner.Context().Options.UserLevel() > 0);
    }
}

}  // namespace qv
