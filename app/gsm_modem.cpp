/*
 * Wraps the GSM modem component for the device controller: the constructor names and sets up the
 * component and routes its events to this object's handlers, with this object as the sender.
 * Activity and bypass calls pass straight through to the component. Calls are reached through
 * TCall wrappers kept in calls_ by the call's serial. Wrap creates a wrapper on first use. The
 * freed report drops it after the owner's handler has seen it, and Forget makes any pointer still
 * held answer with defaults.
 */
#include "app/gsm_modem.h"

#include "modem/gsm_modem.h"

namespace qv {

namespace {

// The component's name on the main window; its nodes take it.
constexpr const char* kModemName = "VOrvModem1";

}  // namespace

// Each method checks call_, so a forgotten wrapper does nothing and answers as a freed call.
class TGsmModem::TCall final : public IModemCall {
public:
    explicit TCall(VOrvModemPerifRecord_Call& Call) : call_(&Call) {}

    void SetWantedPhone(const std::string& Number) override {
        if (call_) call_->WantedPhone = Number;
    }
    std::string WantedPhone() const override { return call_ ? call_->WantedPhone : std::string(); }
    void SetWantedCallType(int Type) override {
        if (call_) call_->WantedCallType = static_cast<VOrvModem_CallType>(Type);
    }
    void Dial() override {
        if (call_) call_->Dial();
    }
    void Hangup() override {
        if (call_) call_->Hangup();
    }
    // After Forget, State reports vsmcsFreed and FinishReason reports vsmcfNone.
    int State() const override { return call_ ? call_->State() : vsmcsFreed; }
    int FinishReason() const override { return call_ ? call_->FinishReason() : vsmcfNone; }
    std::string FinishText() const override { return call_ ? call_->FinishText() : std::string(); }

    // The call is gone once its last report has returned.
    void Forget() { call_ = nullptr; }

private:
    VOrvModemPerifRecord_Call* call_;
};

TGsmModem::TGsmModem(ITextSource* Language, IMessageBox* Boxes) : modem_(std::make_unique<VOrvModem>()) {
    VOrvModem& m = *modem_;
    m.Name = kModemName;
    m.SetLanguage(Language);
    m.SetAppInfo(Boxes);
    SetUpProgramModem(m);
    // Forwarded with this object as the sender instead of the component.
    m.Changed_Present = [this](const void*, Tristate Value) {
        if (Changed_Present) Changed_Present(this, Value);
    };
    m.ChangedCall = [this](const void*, VOrvModemPerifRecord_Call* Call, const std::string& Phone,
                           VOrvModem_CallType Type, VOrvModem_CallState State, int) {
        if (!Call) return;
        TCall* wrapper = Wrap(*Call);
        // The serial is read before the owner's handler runs and is the key used to drop the
        // wrapper afterwards.
        const std::uint64_t serial = Call->Serial();
        if (ChangedCall) ChangedCall(this, wrapper, Phone, Type, State);
        // Only the freed state removes the wrapper; every other state leaves it in calls_.
        if (State != vsmcsFreed) return;
        // Its last report has returned: the wrapper goes with the call.
        if (const auto it = calls_.find(serial); it != calls_.end()) {
            it->second->Forget();
            calls_.erase(it);
        }
    };
    m.OnIdle = [this](const void*, std::uint32_t Time) {
        if (OnIdle) OnIdle(this, Time);
    };
    // The line type is passed on as an int and placed before LineBreak in the forwarded arguments.
    m.OnComTransferData = [this](const void*, std::uint32_t Time, std::string_view Data, bool LineBreak,
                                 VOrvTerminal_LineType Type) {
        if (OnComTransferData) OnComTransferData(this, Time, static_cast<int>(Type), LineBreak, Data);
    };
    // The data of a call is the device protocol's to cut.
    m.OnComDecodeRecvData = [](VOrvDECTModem*, VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t) {};
    m.OnComDecodeSendData = [](VOrvDECTModem*, VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t) {};
}

// Clearing the handler first keeps the component's teardown from reporting calls into this
// half-destroyed object and its map. The wrappers are cleared only after the component is gone.
TGsmModem::~TGsmModem() {
    // The component clears its calls as it goes; nobody hears of it.
    modem_->ChangedCall = nullptr;
    modem_.reset();
    calls_.clear();
}

void TGsmModem::SetDistributor(VOrvTopDistributor* Top) { modem_->SetDistributor(Top); }

TModemActivity TGsmModem::GetActivity() const {
    // Any value not handled by a case falls through to Off.
    switch (modem_->GetActivity()) {
    case VOrvDECTModemActivity_Off: return TModemActivity::Off;
    case VOrvDECTModemActivity_Passive: return TModemActivity::Passive;
    case VOrvDECTModemActivity_Active: return TModemActivity::Active;
    }
    return TModemActivity::Off;
}

void TGsmModem::SetActivity(TModemActivity Activity) {
    switch (Activity) {
    case TModemActivity::Off: modem_->SetActivity(VOrvDECTModemActivity_Off); break;
    case TModemActivity::Passive: modem_->SetActivity(VOrvDECTModemActivity_Passive); break;
    case TModemActivity::Active: modem_->SetActivity(VOrvDECTModemActivity_Active); break;
    }
}

void TGsmModem::Restart() { modem_->Restart(); }

bool TGsmModem::IsReadyToGo() const { return modem_->IsReadyToGo(); }

// Gives the hint of the first handler that is not ready; it is empty when all handlers are ready
// or there are none.
std::string TGsmModem::ReadyHint() const {
    for (const auto& handler : modem_->Handlers())
        if (!handler->IsReadyToGo()) return handler->GetHint();
    return {};
}

bool TGsmModem::GetBypass() const { return modem_->DataMode().GetBypass(); }

void TGsmModem::SetBypass(bool Bypass) { modem_->DataMode().SetBypass(Bypass); }

// The data mode reads 1 with the bypass on.
bool TGsmModem::CarriesData() const { return modem_->DataMode().GetValue() == 1; }

int TGsmModem::CallCount() const { return modem_->Calls().Count(); }

IModemCall* TGsmModem::GetCall(int Index) {
    // An index the component does not return gives nullptr, with no wrapper made.
    VOrvModemPerifRecord_Call* call = modem_->Calls().GetItem(Index);
    return call ? Wrap(*call) : nullptr;
}

IModemCall* TGsmModem::AddCall() {
    VOrvModemPerifRecord_Call* call = modem_->Calls().Add();
    return call ? Wrap(*call) : nullptr;
}

// operator[] inserts an empty slot for a new serial, which is then filled; asking twice for the
// same call returns the same wrapper.
TGsmModem::TCall* TGsmModem::Wrap(VOrvModemPerifRecord_Call& Call) {
    std::unique_ptr<TCall>& wrapper = calls_[Call.Serial()];
    if (!wrapper) wrapper = std::make_unique<TCall>(Call);
    return wrapper.get();
}

}  // namespace qv
