/*
 * Keeps the engine's value records: each holds what was learnt from the modem, with an unknown
 * state, and what the application wants, and reports a real change of the learnt value to
 * OnChange. A setter that gets the value already held returns without firing. VOrvRecordI adds a
 * wanted integer whose unknown marker means that nothing is wanted. The data-mode record also
 * selects the engine's sub-node on every change, before OnChange runs, and reads 1 while bypassed.
 */
#include "modem/modem_records.h"

#include "modem/dect_modem.h"

namespace qv {

// ------------------------------------------------------------- VOrvRecordB

VOrvRecordB::VOrvRecordB(VOrvDECTModem* Engine) : engine_(Engine) {}

VOrvRecordB::VOrvRecordB(VOrvDECTModem* Engine, TChangeHandler Handler) : VOrvRecordB(Engine) {
    OnChange = std::move(Handler);
}

void VOrvRecordB::SetUnknown() {
    // Returns at once when already unknown, so repeated calls fire nothing.
    if (!known_) return;
    known_ = false;
    value_ = false;
    if (OnChange) OnChange(this, TristateUnkn);
}

bool VOrvRecordB::SetValue(bool Value) {
    if (known_ && value_ == Value) return false;
    known_ = true;
    value_ = Value;
    if (OnChange) OnChange(this, GetTristate());
    return true;
}

void VOrvRecordB::SetWantedValue(bool Value) {
    if (WantedValid && WantedValue == Value) return;
    // While the engine is being set up, the wanted flag keeps what the set-up
    // gave it.
    if (!engine_ || !engine_->IsLoading()) WantedValid = true;
    WantedValue = Value;
}

void VOrvRecordB::SetTristate(Tristate Value) {
    if (Value == TristateTrue || Value == TristateFalse)
        SetValue(Value == TristateTrue);
    else
        SetUnknown();
}

void VOrvRecordB::Assign(const VOrvRecordB& Source) {
    SetTristate(Source.GetTristate());
    SetWantedValue(Source.WantedValue);
    // WantedValid is copied after SetWantedValue, so the source's flag wins even while the engine
    // is loading.
    WantedValid = Source.WantedValid;
}

// ----------------------------------------------------------- VOrvRecordIRO

VOrvRecordIRO::VOrvRecordIRO(VOrvDECTModem* Engine) : engine_(Engine) {}

VOrvRecordIRO::VOrvRecordIRO(VOrvDECTModem* Engine, TChangeHandler Handler) : VOrvRecordIRO(Engine) {
    OnChange = std::move(Handler);
}

void VOrvRecordIRO::SetValue(std::int32_t Value) {
    if (Value == value_) return;
    value_ = Value;
    if (OnChange) OnChange(this, Value);
}

// ------------------------------------------------------------- VOrvRecordI

void VOrvRecordI::SetWantedValue(std::int32_t Value) {
    if (Value == wanted_) return;
    // The handler gets the local Value by reference, so whatever it writes there is what gets
    // stored. For example, a check that turns 5 into 3 leaves wanted_ at 3. A value equal to the
    // default or to the unknown marker is stored without any check.
    if (Value != defaultWanted_ && Value != unknown_ && OnWantedChange) OnWantedChange(this, Value);
    wanted_ = Value;
}

void VOrvRecordI::SetWantedValid(bool Valid) {
    if (!Valid) {
        if (wanted_ != unknown_) SetWantedValue(unknown_);
    } else if (wanted_ == unknown_) {
        SetWantedValue(defaultWanted_);
    }
}

// ------------------------------------------------- the engine's two records

VOrvDECTModemPerif_RecordPresent::VOrvDECTModemPerif_RecordPresent(VOrvDECTModem* Engine)
    : VOrvRecordB(Engine) {
    WantedValid = true;
    WantedValue = true;
}

VOrvDECTModemPerif_RecordDataMode::VOrvDECTModemPerif_RecordDataMode(VOrvDECTModem* Engine)
    : VOrvRecordI(Engine) {
    // With wanted_ at 0 rather than the marker, GetWantedValid is true from the start.
    wanted_ = 0;
}

void VOrvDECTModemPerif_RecordDataMode::SetValue(std::int32_t Value) {
    if (bypass_ || Value == value_) return;
    value_ = Value;
    Changed();
}

void VOrvDECTModemPerif_RecordDataMode::SetBypass(bool Bypass) {
    if (Bypass == bypass_) return;
    bypass_ = Bypass;
    if (OnBypassChange) OnBypassChange(this);
    Changed();
}

void VOrvDECTModemPerif_RecordDataMode::Changed() {
    const std::int32_t now = GetValue();
    // GetValue gives 1 under bypass, so the node follows it. The unknown marker -100 becomes -1,
    // which selects no node.
    if (engine_) engine_->SelectDataNode(now == unknown_ ? -1 : now);
    if (OnChange) OnChange(this, now);
}

}  // namespace qv
