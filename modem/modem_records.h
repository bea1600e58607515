// The value records of the modem engine: what a handler learnt from the
// modem ("unknown" until then), what the application wants, and the change
// handler through which the owning handler fires the component's event.
//
// VOrvRecordB is a tristate Boolean, VOrvRecordIRO a read-only integer whose
// unknown marker is -100, VOrvRecordI an integer with a wanted value. The
// engine's own two records, presence and data mode, derive from them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/comm_port.h"  // Tristate

namespace qv {

class VOrvDECTModem;

// ------------------------------------------------------------- VOrvRecordB

class VOrvRecordB {
public:
    using TChangeHandler = std::function<void(VOrvRecordB* Sender, Tristate Value)>;

    explicit VOrvRecordB(VOrvDECTModem* Engine);
    // CreateWithHandler.
    VOrvRecordB(VOrvDECTModem* Engine, TChangeHandler Handler);
    virtual ~VOrvRecordB() = default;
    VOrvRecordB(const VOrvRecordB&) = delete;
    VOrvRecordB& operator=(const VOrvRecordB&) = delete;

    // Forgets the value; the change handler hears TristateUnkn once.
    virtual void SetUnknown();
    // False (and nothing fires) when the value was known and equal.
    virtual bool SetValue(bool Value);
    virtual void SetWantedValue(bool Value);

    bool IsKnown() const { return known_; }
    bool GetValue() const { return value_; }
    Tristate GetTristate() const { return known_ ? (value_ ? TristateTrue : TristateFalse) : TristateUnkn; }
    // TristateTrue and TristateFalse set the value, anything else clears it.
    void SetTristate(Tristate Value);
    // The tristate (firing on a change), the wanted value, then WantedValid
    // as a plain copy.
    void Assign(const VOrvRecordB& Source);

    bool WantedValid = false;
    bool WantedValue = false;
    TChangeHandler OnChange;

protected:
    VOrvDECTModem* engine_;
    bool known_ = false;
    bool value_ = false;
};

// ----------------------------------------------------------- VOrvRecordIRO

class VOrvRecordIRO {
public:
    using TChangeHandler = std::function<void(VOrvRecordIRO* Sender, int Value)>;
    static constexpr std::int32_t kUnknown = -100;

    explicit VOrvRecordIRO(VOrvDECTModem* Engine);
    VOrvRecordIRO(VOrvDECTModem* Engine, TChangeHandler Handler);
    virtual ~VOrvRecordIRO() = default;
    VOrvRecordIRO(const VOrvRecordIRO&) = delete;
    VOrvRecordIRO& operator=(const VOrvRecordIRO&) = delete;

    virtual bool IsKnown() const { return value_ != unknown_; }
    virtual std::int32_t GetValue() const { return value_; }
    // Nothing when the value is the same; otherwise stores it and tells the
    // change handler.
    virtual void SetValue(std::int32_t Value);
    std::int32_t UnknownMarker() const { return unknown_; }

    TChangeHandler OnChange;

protected:
    VOrvDECTModem* engine_;
    std::int32_t value_ = kUnknown;
    std::int32_t unknown_ = kUnknown;
};

// ------------------------------------------------------------- VOrvRecordI

class VOrvRecordI : public VOrvRecordIRO {
public:
    // May replace a new wanted value before it is stored.
    using TWantedCheck = std::function<void(VOrvRecordI* Sender, std::int32_t& Value)>;

    using VOrvRecordIRO::VOrvRecordIRO;

    std::int32_t GetWantedValue() const { return wanted_; }
    // The unknown marker means that nothing is wanted.
    virtual void SetWantedValue(std::int32_t Value);
    bool GetWantedValid() const { return wanted_ != unknown_; }
    // False drops the wanted value; True wants the default (0) when nothing
    // was wanted.
    void SetWantedValid(bool Valid);
    std::int32_t DefaultWantedValue() const { return defaultWanted_; }

    TWantedCheck OnWantedChange;

protected:
    std::int32_t wanted_ = kUnknown;
    std::int32_t defaultWanted_ = 0;
};

// ----------------------------------------------------- the engine's records

// Whether a modem answers (the presence handler keeps it).
class VOrvDECTModemPerif_RecordPresent : public VOrvRecordB {
public:
    explicit VOrvDECTModemPerif_RecordPresent(VOrvDECTModem* Engine);

    // The presence handler lets other handlers send their commands.
    bool Usable = false;
    // The presence handler holds the engine (reason "A").
    bool HoldPlaced = false;
};

// The mode of the link: -100 unknown, 0 command lines, 1 a data call, 2 SMS
// PDU entry, 3 OBEX. The value is the index of the engine's active sub-node:
// a change selects that node (none while unknown) before the change handler
// runs. With Bypass the link is used directly and the record reads 1.
class VOrvDECTModemPerif_RecordDataMode : public VOrvRecordI {
public:
    using TBypassHook = std::function<void(VOrvDECTModemPerif_RecordDataMode* Sender)>;

    explicit VOrvDECTModemPerif_RecordDataMode(VOrvDECTModem* Engine);

    bool IsKnown() const override { return bypass_ || VOrvRecordIRO::IsKnown(); }
    std::int32_t GetValue() const override { return bypass_ ? 1 : value_; }
    // Ignored while Bypass is on.
    void SetValue(std::int32_t Value) override;
    // The value as learnt, whatever Bypass says.
    std::int32_t StoredValue() const { return value_; }

    bool GetBypass() const { return bypass_; }
    // On a change: the bypass hook, then the sub-node and the change handler
    // for the value the record now reads.
    void SetBypass(bool Bypass);

    // Port configurations tried in turn when the modem does not answer
    // (the texts of VOrvCommunicationComponent::GetConfigAsString).
    std::vector<std::string> CommConfigs;
    // A configuration text kept with the component; nothing reads it.
    std::string CommConfigAdditional;
    TBypassHook OnBypassChange;

private:
    void Changed();

    bool bypass_ = false;
};

}  // namespace qv
