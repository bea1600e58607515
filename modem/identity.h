// The identity handler of the GSM modem component: once per start of the
// modem it reads the manufacturer, model, revision, IMEI, IMSI and SIM card
// number, and tells every GSM handler the manufacturer and model. The PIN
// handler looks its codes up by the card number or the IMEI.
//
// Each value has a command and, for most, a twin: the "+G" forms of V.250
// and the "+CG" forms of 27.007, and three vendors' forms of the card
// number. A refused command is not asked again before the next restart; its
// twin is asked instead.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "modem/gsm_perif.h"

namespace qv {

class VOrvDECTModem;

class VOrvModemPerifRecord_Identity {
public:
    explicit VOrvModemPerifRecord_Identity(VOrvDECTModem* Engine) : engine_(Engine) {}
    VOrvModemPerifRecord_Identity(const VOrvModemPerifRecord_Identity&) = delete;
    VOrvModemPerifRecord_Identity& operator=(const VOrvModemPerifRecord_Identity&) = delete;

    // False: the handler asks nothing and counts as ready.
    bool Enabled = true;

    const std::string& Manufacturer() const { return manufacturer_; }
    const std::string& Model() const { return model_; }
    const std::string& Revision() const { return revision_; }
    const std::string& IMEI() const { return imei_; }
    const std::string& IMSI() const { return imsi_; }
    const std::string& ICCID() const { return iccid_; }
    // Each stores a different value and notifies.
    void SetManufacturer(const std::string& Value) { Store(manufacturer_, Value); }
    void SetModel(const std::string& Value) { Store(model_, Value); }
    void SetRevision(const std::string& Value) { Store(revision_, Value); }
    void SetIMEI(const std::string& Value) { Store(imei_, Value); }
    void SetIMSI(const std::string& Value) { Store(imsi_, Value); }
    void SetICCID(const std::string& Value) { Store(iccid_, Value); }

    // Ask again although a value is known. Set, each holds the engine with
    // its letter ("E", "S", "I") until the answer clears it.
    bool RereadIMEI() const { return rereadIMEI_; }
    bool RereadIMSI() const { return rereadIMSI_; }
    bool RereadICCID() const { return rereadICCID_; }
    void SetRereadIMEI(bool Value) { SetReread(rereadIMEI_, Value, 'E'); }
    void SetRereadIMSI(bool Value) { SetReread(rereadIMSI_, Value, 'S'); }
    void SetRereadICCID(bool Value) { SetReread(rereadICCID_, Value, 'I'); }

    // Copies Enabled only.
    void Assign(const VOrvModemPerifRecord_Identity& Source) { Enabled = Source.Enabled; }
    // Empties the six texts, each with its notification.
    void Clear();
    void Notify() const {
        if (OnNotify) OnNotify();
    }

    std::function<void()> OnNotify;

private:
    void Store(std::string& Field, const std::string& Value);
    void SetReread(bool& Flag, bool Value, char Reason);

    VOrvDECTModem* engine_;
    std::string manufacturer_, model_, revision_, imei_, imsi_, iccid_;
    bool rereadIMEI_ = false, rereadIMSI_ = false, rereadICCID_ = false;
};

// The queries, numbered as the handler keeps them.
enum : int {
    kIdNone = 0,
    kIdGMI = 1,
    kIdCGMI = 2,
    kIdGMM = 3,
    kIdCGMM = 4,
    kIdGMR = 5,
    kIdCGMR = 6,
    kIdGSN = 7,
    kIdCGSN = 8,
    kIdCIMI = 9,
    kIdCCID = 10,
    kIdCXXCID = 11,
    kIdSCID = 12,
    kIdAnswered = 13,  // the answer line was taken; the final result is still to come
};

class VOrvModemPerif_Identity : public VOrvModemPerif {
public:
    VOrvModemPerif_Identity(VOrvModem& Modem, TNotifyModemEvent* Event, VOrvModemPerifRecord_Identity& Record);
    ~VOrvModemPerif_Identity() override { record_.OnNotify = nullptr; }

    void PollActive(std::uint32_t TheTime) override;
    void CommandDone(std::uint32_t TheTime, std::string& Commands) override;
    void ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance, bool& Handled) override;
    void ModelQuirks(const std::string& Manufacturer, const std::string& Model) override;
    // Base; everything untested; the record cleared, then one notice more.
    void Restart(std::uint32_t TheTime) override;
    void ResetComm(std::uint32_t TheTime) override;
    void Detach() override;
    void AssignFrom(const VOrvDECTModemPerif* Source) override;
    std::string GetHint() const override;
    bool IsReadyToGo() const override;
    bool IsBusy() const override;

    int Query() const { return query_; }
    // 0 untested, 1 answered, 2 refused.
    int Support(int Query) const { return support_.at(static_cast<std::size_t>(Query)); }
    bool OneAtATime() const { return oneAtATime_; }

private:
    void SetQuery(int Query);
    void Store(int Query, const std::string& Text);

    VOrvModemPerifRecord_Identity& record_;
    TNotifyModemEvent* event_;
    int query_ = kIdNone;
    std::array<std::uint8_t, 13> support_{};
    bool oneAtATime_ = false;
};

}  // namespace qv
