// The operation handler of the GSM modem component: the modem's working
// conditions. It sets the extended error reporting ("+CMEE") and the phone
// functionality ("+CFUN", or the vendor's "^SMSO" to switch off), keeps the
// modem clock as an offset against the PC clock ("+CCLK", set on request)
// and reads the battery ("+CBC", "^SBC", "*EBCA" reports). The modem is
// ready to go only with the phone switched on (or asleep).
//
// It also follows the alarms of the phone's clock (operation_alarms.cpp):
// it reads them ("+CALA?"), sets an alarm's time, text or weekdays as a user
// of the record wishes ("+CALA=", 27.007's order <time>,<n>,<type>,<text>,
// <recurr>) and deletes one ("+CALD=", or "+CALA=" with the zero time when
// the modem has no "+CALD"). Texts go out with the string escapes of V.250.
//
// Each optional command has a support state (untested, supported, refused);
// a refused command is not sent again before the next restart, and the
// clock and battery commands never again.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "modem/gsm_perif.h"

namespace qv {

enum VOrvModemPerifRecord_OperationOptions : std::uint8_t {
    vsmpOpOp_detectFixed,  // recognise a modem without GSM functions
    vsmpOpOp_workCCLK,     // keep the clock
    vsmpOpOp_workCALA,     // keep the alarms
    vsmpOpOp_workCFUN,     // keep the phone functionality
    vsmpOpOp_workBatt,     // read the battery
};

// A set of the options.
using TOperationOptions = TModemOptionSet<VOrvModemPerifRecord_OperationOptions>;

enum VOrvModemPerifOperation_CFUNState : std::uint8_t {
    vsmpOperation_CFUNState_Unknown,  // -1
    vsmpOperation_CFUNStateOff,       // 0
    vsmpOperation_CFUNStateOn,        // 1
    vsmpOperation_CFUNStateSleep,     // 5
};

enum VOrvModemPerifOperation_CMEEValue : std::uint8_t {
    vsmpOperation_CMEEValue_Auto,     // -2
    vsmpOperation_CMEEValue_Unknown,  // -1
    vsmpOperation_CMEEValue0,
    vsmpOperation_CMEEValue1,
    vsmpOperation_CMEEValue2,
};

// The "+CFUN" and "+CMEE" numbers of the values, and back (false for a
// number that is none of them).
int CFUNNumber(VOrvModemPerifOperation_CFUNState State);
bool CFUNFromNumber(int Number, VOrvModemPerifOperation_CFUNState& State);
int CMEENumber(VOrvModemPerifOperation_CMEEValue Value);
bool CMEEFromNumber(int Number, VOrvModemPerifOperation_CMEEValue& Value);

// The value "+CCLK" keeps the clock alone with.
inline constexpr double kKeepModemClock = -10000;

class VOrvModemPerifRecord_Operation;

// An alarm time that stands for none: as WantedTime, delete the alarm.
inline constexpr double kAlarmNone = -10000;
// Alarm numbers above this are not followed.
inline constexpr int kLargestAlarmNumber = 255;

// An alarm of the modem's clock, numbered as in the modem. A user writes the
// wishes; the handler keeps the rest as the modem reports it, and each change
// of it is told through the record (ChangedOperationCALA).
class VOrvModemPerif_Operation_Alarm {
public:
    // The day flags: 0 not read, 1 set, 2 not set; Monday is day 1.
    using TDays = std::array<std::uint8_t, 7>;

    explicit VOrvModemPerif_Operation_Alarm(VOrvModemPerifRecord_Operation& Record) : record_(&Record) {}
    VOrvModemPerif_Operation_Alarm(const VOrvModemPerif_Operation_Alarm&) = delete;
    VOrvModemPerif_Operation_Alarm& operator=(const VOrvModemPerif_Operation_Alarm&) = delete;

    // ------------------------------------------------------------- wishes

    // A day count (as TDateTime); 0 no wish, kAlarmNone delete the alarm.
    double WantedTime = 0;
    std::string WantedText;
    // The weekdays 1 to 7 the alarm is to recur on, written as a range list
    // ("1-5", "1,3,7", parentheses allowed; other numbers are left out) and
    // read back as the days joined by commas ("1,2,3,4,5").
    std::string WantedDaysOfWeek() const;
    void SetWantedDaysOfWeek(std::string_view List);

    // ------------------------------------------------- what the modem has

    // 0 not read yet, 1 a single alarm with a text, 2 recurring on weekdays.
    std::uint8_t Kind() const { return kind_; }
    // The modem has reported the alarm, or its absence, at least once.
    bool Known() const { return known_; }
    // kAlarmNone: no alarm set.
    double Time() const { return time_; }
    const std::string& Text() const { return text_; }
    const TDays& Days() const { return days_; }
    const TDays& WantedDays() const { return wantedDays_; }
    int TextMin() const { return textMin_; }
    int TextMax() const { return textMax_; }
    // In the answer to the "+CALA?" in flight.
    bool Reported() const { return reported_; }

    // The handler's: each change of a value is told.
    void SetKind(std::uint8_t Value);
    void SetKnown(bool Value);
    void SetTime(double Value);
    void SetText(const std::string& Value);
    void SetDays(const TDays& Value);
    void SetTextRange(int Min, int Max) {
        textMin_ = Min;
        textMax_ = Max;
    }
    void SetReported(bool Value) { reported_ = Value; }
    void SetWantedDays(const TDays& Value) { wantedDays_ = Value; }

private:
    void Changed();

    VOrvModemPerifRecord_Operation* record_;
    std::uint8_t kind_ = 0;
    bool known_ = false;
    double time_ = 0;
    std::string text_;
    TDays days_{};
    TDays wantedDays_{};
    int textMin_ = 0, textMax_ = 0;
    bool reported_ = false;
};

// The day flags of a range list of weekdays: 1 for the days in it, 2 for the
// others.
VOrvModemPerif_Operation_Alarm::TDays AlarmDaysOf(std::string_view List);
// The days whose flag is 1, joined by commas.
std::string AlarmDaysText(const VOrvModemPerif_Operation_Alarm::TDays& Days);

struct VOrvModemPerif_Operation_Battery {
    int State = 0;    // 0 not read, 1 on the battery, 2 battery and external power, 3 no battery
    int Level = -1;   // -1 not read
    int Scale = 0;    // the level's maximum; 0 not read
    int Marker = -1;  // -1 no "*EBCA" report yet, 0 one came
};

class VOrvModemPerifRecord_Operation {
public:
    VOrvModemPerifRecord_Operation() = default;
    VOrvModemPerifRecord_Operation(const VOrvModemPerifRecord_Operation&) = delete;
    VOrvModemPerifRecord_Operation& operator=(const VOrvModemPerifRecord_Operation&) = delete;

    TOperationOptions Options{vsmpOpOp_workCCLK, vsmpOpOp_workCALA, vsmpOpOp_workCFUN, vsmpOpOp_workBatt};
    // The offset, in days, to give the modem clock against the PC clock;
    // kKeepModemClock leaves it alone.
    double WantedCCLKofs = kKeepModemClock;
    std::uint32_t RepeatCCLK = 300000;
    std::uint32_t RepeatCBC = 120000;
    std::uint32_t RepeatEBCA = 120000;
    // A modem without GSM functions was found.
    bool FixedModem = false;

    VOrvModemPerifOperation_CFUNState WantedCFUNState() const { return wantedCFUN_; }
    VOrvModemPerifOperation_CMEEValue WantedCMEEValue() const { return wantedCMEE_; }
    // A new value makes the handler work out its targets at once.
    void SetWantedCFUNState(VOrvModemPerifOperation_CFUNState Value);
    void SetWantedCMEEValue(VOrvModemPerifOperation_CMEEValue Value);

    VOrvModemPerifOperation_CFUNState CFUN() const { return cfun_; }
    double ClockOffset() const { return clockOffset_; }
    VOrvModemPerifOperation_CMEEValue CMEE() const { return cmee_; }
    const VOrvModemPerif_Operation_Battery& Battery() const { return battery_; }
    int EBCAReporting() const { return ebcaReporting_; }
    // By the modem's alarm numbers; an empty slot holds no alarm.
    std::vector<std::unique_ptr<VOrvModemPerif_Operation_Alarm>>& Alarms() { return alarms_; }
    // The alarm of that number, or nullptr.
    VOrvModemPerif_Operation_Alarm* Alarm(int Number) const;
    // The alarm of that number, made (and told) when there is none.
    VOrvModemPerif_Operation_Alarm& AlarmAt(int Number);

    // Each change notifies (through the update counter).
    void SetCFUN(VOrvModemPerifOperation_CFUNState Value);
    void SetClockOffset(double Days);
    void SetCMEE(VOrvModemPerifOperation_CMEEValue Value);
    void SetBatteryState(int Value);
    void SetBatteryLevel(int Value);
    // Notifies only while the level is above 0.
    void SetBatteryScale(int Value);
    void SetBatteryMarker(int Value) { battery_.Marker = Value; }
    void SetEBCAReporting(int Value);
    void AlarmsChanged() { Fire(kCALA); }

    // While an update runs, changes only mark their notices; the last end
    // gives them in the order CFUN, CCLK, CALA, Batt, CMEE.
    void BeginUpdate() { ++updates_; }
    void EndUpdate();

    // Copies Options, WantedCCLKofs and WantedCMEEValue.
    void Assign(const VOrvModemPerifRecord_Operation& Source);
    // What a restart leaves: nothing learnt, the clock alone.
    void Clear();

    std::function<void()> OnCFUN, OnCCLK, OnCALA, OnBatt;
    std::function<void(int)> OnCMEE;
    std::function<void()> OnWantedChange;

private:
    enum : std::uint8_t { kCFUN = 1, kCCLK = 2, kCALA = 4, kBatt = 8, kCMEE = 16 };
    void Fire(std::uint8_t Which);

    VOrvModemPerifOperation_CFUNState wantedCFUN_ = vsmpOperation_CFUNState_Unknown;
    VOrvModemPerifOperation_CMEEValue wantedCMEE_ = vsmpOperation_CMEEValue_Auto;
    VOrvModemPerifOperation_CFUNState cfun_ = vsmpOperation_CFUNState_Unknown;
    double clockOffset_ = 0;
    VOrvModemPerifOperation_CMEEValue cmee_ = vsmpOperation_CMEEValue_Unknown;
    VOrvModemPerif_Operation_Battery battery_;
    int ebcaReporting_ = -1;
    std::vector<std::unique_ptr<VOrvModemPerif_Operation_Alarm>> alarms_;
    int updates_ = 0;
    std::uint8_t pending_ = 0;
};

// The queries, numbered as the handler keeps them (10 to 14 serve the alarms).
enum : int {
    kOpCALARead = 10,
    kOpCALASet = 11,
    kOpCALATest = 12,
    kOpCALDSet = 13,
    kOpCALDTest = 14,
    kOpNone = 0,
    kOpCFUNRead = 1,
    kOpCFUNSet = 2,
    kOpCFUNTest = 3,
    kOpSMSO = 5,
    kOpSMSOTest = 6,
    kOpCCLKRead = 7,
    kOpCCLKSet = 8,
    kOpCCLKTest = 9,
    kOpCBC = 15,
    kOpCBCTest = 16,
    kOpSBCRead = 17,
    kOpSBCTest = 18,
    kOpEBCARead = 19,
    kOpEBCASet = 20,
    kOpEBCATest = 21,
    kOpCMEERead = 22,
    kOpCMEESet = 23,
    kOpCMEETest = 24,
    kOpAnswered = 25,
};

// The support states: 0 untested, 1 supported, 2 refused.
struct TOperationSupport {
    std::uint8_t cfunTest = 0;
    std::array<std::uint8_t, 3> cfun{};  // Off, On, Sleep
    std::uint8_t smso = 0;
    std::uint8_t cmeeTest = 0;
    std::array<std::uint8_t, 3> cmee{};  // 0, 1, 2
    std::uint8_t cclk = 0, cala = 0, cald = 0, cbc = 0, sbc = 0, ebca = 0;
};

using TNotifyIntegerModemEvent = std::function<void(const void* Sender, std::int32_t Value)>;

// The component's events the handler fires.
struct TOperationEvents {
    TNotifyModemEvent* CFUN = nullptr;
    TNotifyModemEvent* CCLK = nullptr;
    TNotifyModemEvent* CALA = nullptr;
    TNotifyModemEvent* Batt = nullptr;
    TNotifyIntegerModemEvent* CMEE = nullptr;
};

// The time zone of a clock answer as it may go back into "+CCLK=": a sign
// and one or two digits; anything else gives nothing.
std::string ClockZoneToSend(const std::string& Zone);
// The clock text of "+CCLK=": "yy/mm/dd,hh:mm:ss" of Time and the zone.
std::string FormatModemClock(double Time, const std::string& Zone);

// Two alarm times as the modem keeps them: to the second.
bool SameAlarmTime(double A, double B);
// The parameters of the "+CALA" command that brings alarm Number to its
// wishes ("=" and the parameters), or empty when it needs none.
std::string AlarmSetParameters(const VOrvModemPerif_Operation_Alarm& Alarm, int Number);

class VOrvModemPerif_Operation : public VOrvModemPerif {
public:
    VOrvModemPerif_Operation(VOrvModem& Modem, const TOperationEvents& Events, VOrvModemPerifRecord_Operation& Record);
    ~VOrvModemPerif_Operation() override;

    void PollActive(std::uint32_t TheTime) override;
    void CommandDone(std::uint32_t TheTime, std::string& Commands) override;
    void ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance, bool& Handled) override;
    void EstimateReplyTime(std::uint32_t& Ms, std::string& Commands) override;
    void ModelQuirks(const std::string& Manufacturer, const std::string& Model) override;
    void Restart(std::uint32_t TheTime) override;
    void ResetComm(std::uint32_t TheTime) override;
    void Detach() override;
    void AssignFrom(const VOrvDECTModemPerif* Source) override;
    std::string GetHint() const override;
    bool IsReadyToGo() const override;
    bool IsBusy() const override { return IsWaiting() || query_ != kOpNone; }

    int Query() const { return query_; }
    const TOperationSupport& Support() const { return support_; }
    VOrvModemPerifOperation_CFUNState TargetCFUN() const { return targetCFUN_; }
    VOrvModemPerifOperation_CMEEValue TargetCMEE() const { return targetCMEE_; }
    const std::string& ClockZone() const { return clockZone_; }
    // Works the targets out from the wishes and what the modem refused.
    void RecomputeTargets();
    // The alarm numbers the modem has ("+CALA=?"), as a range list.
    const std::string& AlarmNumbers() const { return alarmNumbers_; }
    // The alarm step of the active poll (with vsmpOpOp_workCALA).
    void AlarmStep(std::uint32_t TheTime);

private:
    void SetQuery(int Query);
    void Answer(int Query, const std::string& Value, std::uint32_t TheTime, bool& Handled);
    void Final(TFinalKind Kind, bool& Handled);
    // The alarms (operation_alarms.cpp).
    bool ClaimAlarm(std::string& Commands, int& Query);
    // A "+CALA: " or "+CALD: " line: true when it was one.
    bool AlarmLine(const std::string& Text, bool& Advance, bool& Handled);
    void AlarmTestAnswer(const std::string& Value);
    void AlarmFinal(TFinalKind Kind, bool& Handled);
    // The alarms the test named, made again after a restart.
    void MakeTestedAlarms();

    VOrvModemPerifRecord_Operation& record_;
    TOperationEvents events_;
    int query_ = kOpNone;
    TOperationSupport support_;
    VOrvModemPerifOperation_CFUNState targetCFUN_ = vsmpOperation_CFUNState_Unknown;
    VOrvModemPerifOperation_CMEEValue targetCMEE_ = vsmpOperation_CMEEValue_Unknown;
    VOrvModemPerifOperation_CFUNState cfunSent_ = vsmpOperation_CFUNState_Unknown;
    VOrvModemPerifOperation_CMEEValue cmeeSent_ = vsmpOperation_CMEEValue_Unknown;
    std::string clockSent_;  // the time of the "+CCLK=" in flight
    std::string ebcaSent_;   // the parameters of the "*EBCA=" in flight
    std::string calaSent_;   // the parameters of the "+CALA=" in flight
    int caldSent_ = -1;      // the number of the "+CALD=" in flight
    std::string alarmNumbers_;
    int alarmTextMin_ = 0, alarmTextMax_ = 0;
    std::string clockZone_;  // of the last clock answer
    std::uint32_t lastClock_ = 0, lastBattery_ = 0, lastReport_ = 0;
};

}  // namespace qv
