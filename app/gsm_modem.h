// The program's modem: the GSM modem component (modem/gsm_modem.h) set up as
// the main window has it, behind the device controller's IModem. It owns the
// component, hangs its branch into the port's channel tree, passes its
// events on and gives the controller one IModemCall for each of its calls.
//
// A call's wrapper lives until the report that the call was freed has
// returned; the controller must not keep a call after that report.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/modem.h"

namespace qv {

class IMessageBox;
class ITextSource;
class VOrvModem;
class VOrvModemPerifRecord_Call;
class VOrvTopDistributor;

class TGsmModem final : public IModem {
public:
    // The component as the program sets it up, with the language's texts
    // and the message boxes it may ask through (either may be null).
    TGsmModem(ITextSource* Language, IMessageBox* Boxes);
    ~TGsmModem() override;
    TGsmModem(const TGsmModem&) = delete;
    TGsmModem& operator=(const TGsmModem&) = delete;

    // Hangs the component's branch under the root of the port's channel tree
    // (nullptr: under none).
    void SetDistributor(VOrvTopDistributor* Top) override;
    VOrvModem& Component() { return *modem_; }

    TModemActivity GetActivity() const override;
    void SetActivity(TModemActivity Activity) override;
    void Restart() override;
    bool IsReadyToGo() const override;
    std::string ReadyHint() const override;
    bool GetBypass() const override;
    void SetBypass(bool Bypass) override;
    bool CarriesData() const override;
    int CallCount() const override;
    IModemCall* GetCall(int Index) override;
    IModemCall* AddCall() override;

private:
    class TCall;
    // The wrapper of a call, made when it is first asked for.
    TCall* Wrap(VOrvModemPerifRecord_Call& Call);

    std::unique_ptr<VOrvModem> modem_;
    std::map<std::uint64_t, std::unique_ptr<TCall>> calls_;
};

}  // namespace qv
