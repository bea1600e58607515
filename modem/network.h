// The network handler of the GSM modem component: it follows the network the
// phone is registered with. It reads the signal ("+CSQ"), keeps the
// registration reports at the wanted mode ("+CREG", or "+CGREG" on a
// packet-attached modem, told by "+CGATT"), follows the operator and its
// names and applies the operator wishes ("+COPS"), and keeps the bearer
// service of data calls ("+CBST"). A data call is dialled only once the
// phone is registered, the signal is fresh and the operator is settled.
//
// On request it finds the prepaid credit of the SIM (network_credit.cpp), by
// the current operator's method: a call to a service code or a USSD request,
// both answered by "+CUSD: ", or the call meters ("+CACM", "+CAMM", or EF
// ACM and EF ACMmax of the SIM) times the price per unit ("+CPUC"). No data
// call is dialled while the credit is wanted or its request runs.
//
// Each optional command has a support state (untested, supported, refused);
// a refused command is not sent again before the next restart, and "+CGATT"
// and the "+CGREG" test never again.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "modem/dect_modem.h"
#include "modem/gsm_perif.h"

namespace qv {

class VOrvSIMfileE;

enum VOrvModemPerifRecord_NetworkOptions : std::uint8_t {
    vsmpNet_workCOPS,  // follow and select the operator
};

// A set of the options.
class TNetworkOptions {
public:
    constexpr TNetworkOptions() = default;
    constexpr TNetworkOptions(std::initializer_list<VOrvModemPerifRecord_NetworkOptions> options) {
        for (const auto o : options) Include(o);
    }
    constexpr bool Has(VOrvModemPerifRecord_NetworkOptions o) const { return (bits_ >> o) & 1u; }
    constexpr void Include(VOrvModemPerifRecord_NetworkOptions o) { bits_ |= static_cast<std::uint8_t>(1u << o); }
    constexpr void Exclude(VOrvModemPerifRecord_NetworkOptions o) {
        bits_ &= static_cast<std::uint8_t>(~(1u << o));
    }
    constexpr bool operator==(const TNetworkOptions&) const = default;

private:
    std::uint8_t bits_ = 0;
};

// The "+CREG" reporting modes -2 (the highest the modem has), -1, 0, 1, 2.
enum VOrvModemPerifNetwork_CREGSolic : std::uint8_t {
    vsmpNetwork_CREGSolic_Auto,
    vsmpNetwork_CREGSolic_Unknown,
    vsmpNetwork_CREGSolicNo,
    vsmpNetwork_CREGSolicYes,
    vsmpNetwork_CREGSolicFull,
};

// The registration state 0 to 5 of the modem, plus one.
enum VOrvModemPerifNetwork_CREGValue : std::uint8_t {
    vsmpNetwork_CREGValue_Unknown,
    vsmpNetwork_CREGValueNotSearch,  // not registered, not searching
    vsmpNetwork_CREGValueRegist,     // registered at home
    vsmpNetwork_CREGValueWorking,    // searching
    vsmpNetwork_CREGValueDenied,
    vsmpNetwork_CREGValueUnknown,
    vsmpNetwork_CREGValueRoaming,  // registered abroad
};

// The "+COPS" modes -1, 0 to 4.
enum VOrvModemPerifNetwork_COPSMode : std::uint8_t {
    vsmpNetwork_COPSMode_Unknown,
    vsmpNetwork_COPSModeAuto,
    vsmpNetwork_COPSModeManual,
    vsmpNetwork_COPSModeUnreg,
    vsmpNetwork_COPSModeSetFormat,
    vsmpNetwork_COPSModeManAuto,
};

// The "+COPS" name formats -1, 0, 1, 2.
enum VOrvModemPerifNetwork_COPSFormat : std::uint8_t {
    vsmpNetwork_COPSFormat_Unknown,
    vsmpNetwork_COPSFormatLong,
    vsmpNetwork_COPSFormatShort,
    vsmpNetwork_COPSFormatNumeric,
};

// The modem's numbers of the values.
inline int CREGSolicNumber(VOrvModemPerifNetwork_CREGSolic Solic) { return static_cast<int>(Solic) - 2; }
inline int COPSModeNumber(VOrvModemPerifNetwork_COPSMode Mode) { return static_cast<int>(Mode) - 1; }
inline int COPSFormatNumber(VOrvModemPerifNetwork_COPSFormat Format) { return static_cast<int>(Format) - 1; }

// An operator of the network, as the modem names it in its three formats.
class VOrvModemPerif_Network_Operator {
public:
    // 0 not reported, 1 available, 2 current, 3 forbidden.
    std::uint8_t Status = 0;

    const std::string& Name(VOrvModemPerifNetwork_COPSFormat Format) const;
    bool Known(VOrvModemPerifNetwork_COPSFormat Format) const;
    const std::string& LongName() const { return names_[0]; }
    const std::string& ShortName() const { return names_[1]; }
    const std::string& Numeric() const { return names_[2]; }
    // Marks the format known; true when the name changed. A long name
    // beginning with "CC" keeps a stored long name; a numeric code "?????"
    // is ignored altogether.
    bool SetName(VOrvModemPerifNetwork_COPSFormat Format, const std::string& Name);

private:
    std::array<std::string, 3> names_;
    std::array<bool, 3> known_{};
};

class VOrvModemPerif_Network;

// A call meter value as read, with its tick.
struct TCallMeterValue {
    std::uint32_t Value = 0;
    std::uint32_t Tick = 0;
};

using TNotifyNetwork_SQEvent = std::function<void(const void* Sender, int Signal, int ErrorRate)>;
using TNotifyNetwork_REGEvent = std::function<void(const void* Sender, VOrvModemPerifNetwork_CREGSolic Solic,
                                                   VOrvModemPerifNetwork_CREGValue Value, int LocArea, int CellID)>;
using TNotifyNetwork_OPSEvent =
    std::function<void(const void* Sender, VOrvModemPerifNetwork_COPSMode Mode, VOrvModemPerifNetwork_COPSFormat Fmt,
                       const VOrvModemPerif_Network_Operator* CurrOper)>;
using TNotifyNetwork_BSTEvent = std::function<void(const void* Sender, int Speed, int Name, int Ce)>;

class VOrvModemPerifRecord_Network {
public:
    VOrvModemPerifRecord_Network() = default;
    VOrvModemPerifRecord_Network(const VOrvModemPerifRecord_Network&) = delete;
    VOrvModemPerifRecord_Network& operator=(const VOrvModemPerifRecord_Network&) = delete;

    // ---------------------------------------------------------- published

    TNetworkOptions Options{vsmpNet_workCOPS};
    VOrvModemPerifNetwork_CREGSolic WantedCREGSolic = vsmpNetwork_CREGSolic_Auto;
    VOrvModemPerifNetwork_COPSMode WantedCOPSMode = vsmpNetwork_COPSMode_Unknown;
    VOrvModemPerifNetwork_COPSFormat WantedCOPSFormat = vsmpNetwork_COPSFormat_Unknown;
    // The period of "+CSQ"; 0: only while the signal is not known.
    std::uint32_t RepeatCSQ = 15000;
    // The bearer wanted; -1 keeps the modem's value. A new value makes the
    // handler work out its bearer targets at once.
    int WantedCBSTspeed() const { return wantedCBST_[0]; }
    int WantedCBSTname() const { return wantedCBST_[1]; }
    int WantedCBSTce() const { return wantedCBST_[2]; }
    void SetWantedCBSTspeed(int Value) { SetWantedCBST(0, Value); }
    void SetWantedCBSTname(int Value) { SetWantedCBST(1, Value); }
    void SetWantedCBSTce(int Value) { SetWantedCBST(2, Value); }

    // ----------------------------------------------------- what was learnt

    int Signal() const { return signal_; }        // 99: not reported
    int ErrorRate() const { return errorRate_; }  // 99: not reported
    VOrvModemPerifNetwork_CREGSolic CREGSolic() const { return cregSolic_; }
    VOrvModemPerifNetwork_CREGValue CREGValue() const { return cregValue_; }
    int LocArea() const { return locArea_; }  // -1: not reported
    int CellID() const { return cellId_; }    // -1: not reported
    bool Registered() const {
        return cregValue_ == vsmpNetwork_CREGValueRegist || cregValue_ == vsmpNetwork_CREGValueRoaming;
    }
    VOrvModemPerifNetwork_COPSMode COPSMode() const { return copsMode_; }
    VOrvModemPerifNetwork_COPSFormat COPSFormat() const { return copsFormat_; }
    const std::vector<std::unique_ptr<VOrvModemPerif_Network_Operator>>& Operators() const { return operators_; }
    // The operator with status 2, or nullptr.
    VOrvModemPerif_Network_Operator* CurrentOperator() const;
    int CBSTspeed() const { return cbst_[0]; }  // -1: not read
    int CBSTname() const { return cbst_[1]; }
    int CBSTce() const { return cbst_[2]; }

    // An application asks for the list of operators; the answer clears it.
    bool ListWanted = false;
    // The operator to select by hand; cleared once selected.
    VOrvModemPerif_Network_Operator* WantedOperator() const { return wantedOperator_; }
    void SetWantedOperator(VOrvModemPerif_Network_Operator* Operator) { wantedOperator_ = Operator; }

    // ------------------------------------------------------------ credit

    // An application asks for the prepaid credit; cleared when a credit text
    // is produced (or the credit cannot be had).
    bool CreditWanted = false;
    // The last credit text; a change is told (ChangedNetworkCredit).
    const std::string& Credit() const { return credit_; }
    void SetCredit(const std::string& Text);
    // The accumulated call meter and its maximum, each with the tick it was
    // read at.
    TCallMeterValue CallMeter, CallMeterMax;
    // The price per call meter unit, and its currency.
    std::string Currency;
    double PricePerUnit = 0;
    // What a restart leaves of the credit: no wish, no price, both meters
    // read long enough before RestartTime to count as stale.
    void ClearCredit(std::uint32_t RestartTime);

    // ------------------------------------------------- changes, to notify

    void SetSignal(int Signal, int ErrorRate);
    void SetCREGSolic(VOrvModemPerifNetwork_CREGSolic Value);
    void SetCREGValue(VOrvModemPerifNetwork_CREGValue Value);
    void SetLocation(int LocArea, int CellID);
    void SetCOPSMode(VOrvModemPerifNetwork_COPSMode Value);
    void SetCOPSFormat(VOrvModemPerifNetwork_COPSFormat Value);
    void SetCBST(int Speed, int Name, int Ce);
    // A new operator, appended.
    VOrvModemPerif_Network_Operator& AddOperator();
    // The operators' statuses or names changed: the list notice, at once.
    void OperatorsChanged();
    // The current operator changed (notified through the update counter).
    void CurrentOperatorChanged() { Mark(kCOPS); }

    // While an update runs, changes only mark their notices; the last end
    // gives them in the order CSQ, CREG, COPS, CBST, Credit.
    void BeginUpdate() { ++updates_; }
    void EndUpdate();

    // Copies the options, RepeatCSQ, the bearer wishes and the wanted CREG
    // mode, COPS mode and COPS format.
    void Assign(const VOrvModemPerifRecord_Network& Source);
    // What a restart leaves: nothing learnt, no operator, the COPS wishes
    // back to their first values.
    void Clear();

    std::function<void()> OnCSQ, OnCREG, OnCOPS, OnCOPSList, OnCBST, OnCredit;
    std::function<void()> OnWantedChange;

private:
    enum : std::uint8_t { kCSQ = 1, kCREG = 2, kCOPS = 4, kCBST = 8, kCredit = 16 };
    void Mark(std::uint8_t Which);
    void SetWantedCBST(std::size_t Index, int Value);

    std::array<int, 3> wantedCBST_{-1, -1, -1};
    int signal_ = 99, errorRate_ = 99;
    VOrvModemPerifNetwork_CREGSolic cregSolic_ = vsmpNetwork_CREGSolic_Unknown;
    VOrvModemPerifNetwork_CREGValue cregValue_ = vsmpNetwork_CREGValue_Unknown;
    int locArea_ = -1, cellId_ = -1;
    VOrvModemPerifNetwork_COPSMode copsMode_ = vsmpNetwork_COPSMode_Unknown;
    VOrvModemPerifNetwork_COPSFormat copsFormat_ = vsmpNetwork_COPSFormat_Unknown;
    std::vector<std::unique_ptr<VOrvModemPerif_Network_Operator>> operators_;
    VOrvModemPerif_Network_Operator* wantedOperator_ = nullptr;
    std::array<int, 3> cbst_{-1, -1, -1};
    std::string credit_;
    int updates_ = 0;
    std::uint8_t pending_ = 0;
};

// The queries, numbered as the handler keeps them (15 to 26 serve the
// credit query).
enum : int {
    kNetNone = 0,
    kNetCSQ = 1,
    kNetCSQTest = 2,
    kNetREGRead = 3,
    kNetREGSet = 4,
    kNetREGTest = 5,
    kNetCOPSRead = 6,
    kNetCOPSSet = 7,
    kNetCOPSTest = 8,
    kNetCGATTRead = 9,
    kNetCGATTSet = 10,
    kNetCGATTTest = 11,
    kNetCBSTRead = 12,
    kNetCBSTSet = 13,
    kNetCBSTTest = 14,
    kNetCACMRead = 15,
    kNetCACMSet = 16,
    kNetCACMTest = 17,
    kNetCAMMRead = 18,
    kNetCAMMSet = 19,
    kNetCAMMTest = 20,
    kNetCPUCRead = 21,
    kNetCPUCSet = 22,
    kNetCPUCTest = 23,
    kNetCUSDRead = 24,
    kNetCUSDSet = 25,
    kNetCUSDTest = 26,
    kNetAnswered = 27,
};

// Where the registration comes from.
enum class TRegSource : std::uint8_t { Undecided = 0, CGREG = 1, CREG = 2 };

// The support states: 0 untested, 1 supported, 2 refused.
struct TNetworkSupport {
    std::uint8_t csq = 0;
    std::uint8_t cregTest = 0;
    std::array<std::uint8_t, 3> creg{};  // the values 0, 1, 2
    std::uint8_t cgregTest = 0;
    std::array<std::uint8_t, 3> cgreg{};
    std::uint8_t cgatt = 0;
    std::uint8_t cops = 0;
    std::array<std::uint8_t, 5> copsModes{};    // 0 to 4
    std::array<std::uint8_t, 3> copsFormats{};  // 0 to 2
    std::uint8_t cbstTest = 0;
};

// The component's events the handler fires.
struct TNetworkEvents {
    TNotifyNetwork_SQEvent* CSQ = nullptr;
    TNotifyNetwork_REGEvent* CREG = nullptr;
    TNotifyNetwork_OPSEvent* COPS = nullptr;
    TNotifyModemEvent* COPSList = nullptr;
    TNotifyNetwork_BSTEvent* CBST = nullptr;
    std::function<void(const void*, const std::string&)>* Credit = nullptr;
};

// How the credit is found, by the current operator's numeric code.
enum class TCreditMethod : std::uint8_t {
    ServiceCall,  // a voice call to the service code; the answer comes as "+CUSD: "
    Ussd,         // a USSD request of the service code
    CallMeters,   // computed from the call meters and the price per unit
};
struct TCreditMethodRow {
    std::string_view numeric;
    TCreditMethod method;
    std::string_view serviceCode;
};
// The row of an operator, or nullptr for one outside the table.
const TCreditMethodRow* FindCreditMethod(std::string_view Numeric);

// The credit text: Amount in its shortest form of up to 15 significant
// digits with DecimalSeparator, a blank and Currency ("12,5 CZK").
std::string FormatCredit(double Amount, char DecimalSeparator, const std::string& Currency);

// The bearer target of one "+CBST" parameter: the wish, stepped down while
// the modem's list (a range list) lacks it; a negative result keeps Current.
// The speed steps 75 to 71, 71 to 70, 70 to 68, 7 to 6, 4, 6, 14 and 68 to
// 0, 0 to -1, any other value to the first of the list; the name and the
// connection element step to the first of their lists, and 0 to -1.
int BearerTarget(int Wanted, const std::string& Supported, int Current, bool Speed);

class VOrvModemPerif_Network : public VOrvModemPerif {
public:
    VOrvModemPerif_Network(VOrvModem& Modem, const TNetworkEvents& Events, VOrvModemPerifRecord_Network& Record);
    ~VOrvModemPerif_Network() override;

    void PollActive(std::uint32_t TheTime) override;
    void CommandDone(std::uint32_t TheTime, std::string& Commands) override;
    void ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance, bool& Handled) override;
    void EstimateReplyTime(std::uint32_t& Ms, std::string& Commands) override;
    void ModelQuirks(const std::string& Manufacturer, const std::string& Model) override;
    void Restart(std::uint32_t TheTime) override;
    // Follows the call meter files of the tree the restart built.
    void AfterRestart(std::uint32_t TheTime) override;
    // Ends a credit request that got no answer.
    void Tick(std::uint32_t TheTime) override;
    void ResetComm(std::uint32_t TheTime) override;
    void Detach() override;
    void AssignFrom(const VOrvDECTModemPerif* Source) override;
    std::string GetHint() const override;
    bool IsReady() const override;
    bool IsReadyToGo() const override;
    bool IsBusy() const override { return IsWaiting() || query_ != kNetNone; }

    int Query() const { return query_; }
    const TNetworkSupport& Support() const { return support_; }
    TRegSource RegSource() const { return regSource_; }
    bool LocationReported() const { return locationReported_; }
    bool MC35() const { return mc35_; }
    // The mode the registration reports are kept at.
    VOrvModemPerifNetwork_CREGSolic TargetSolic() const;
    const std::array<int, 3>& BearerTargets() const { return bearerTargets_; }
    // Works the bearer targets out from the wishes and the modem's lists.
    void RecomputeBearerTargets();
    // The operator is settled: known in every format the modem has, and as
    // the wishes want it.
    bool OperatorSettled() const;
    // Which of the eight conditions of IsReadyToGo fails first (1 to 8);
    // 0 when all hold.
    int FirstUnmetCondition() const;
    // The service code of the credit request running (hold "C"), or empty.
    const std::string& RunningCredit() const { return runningCredit_; }
    // Credit requests ended unanswered in a row.
    int CreditTimeouts() const { return creditTimeouts_; }
    // The credit step of the active poll, after the registration step.
    void CreditStep(std::uint32_t TheTime);

private:
    void SetQuery(int Query);
    void OperatorStep(std::uint32_t TheTime);
    void RegistrationLine(const std::string& Name, const std::string& Value, std::uint32_t TheTime, bool& Advance,
                          bool& Handled);
    void CopsLine(const std::string& Value, std::uint32_t TheTime, bool& Handled);
    void CopsListLine(const std::string& Value);
    void Final(VOrvDECTModemResult Result, bool& Handled);
    void RestartTicks(std::uint32_t TheTime);
    // The credit (network_credit.cpp).
    // Claims a command of the credit; Query stays kNetNone for the service
    // code's dial, which is cut off without a query.
    bool ClaimCredit(std::uint32_t TheTime, std::string& Commands, int& Query);
    // A "+CUSD: ", "+CACM: ", "+CAMM: " or "+CPUC: " line: true when it was one.
    bool CreditLine(const std::string& Text, std::uint32_t TheTime, bool& Advance, bool& Handled);
    void CreditError();
    void SetRunningCredit(const std::string& Code, std::uint32_t TheTime);
    void MeterFileChanged(const VOrvSIMfileE& File);
    void RecomputeCredit(std::uint32_t TheTime);
    // The wish is dropped: the credit cannot be had.
    void DropCreditWish(const std::string& Why);

    VOrvModemPerifRecord_Network& record_;
    TNetworkEvents events_;
    int query_ = kNetNone;
    TNetworkSupport support_;
    TRegSource regSource_ = TRegSource::Undecided;
    bool queryIsG_ = false;  // the registration command in flight is "+CGREG"
    VOrvModemPerifNetwork_CREGSolic solicSent_ = vsmpNetwork_CREGSolic_Unknown;
    int cgattSent_ = -1;
    std::array<int, 3> cbstSent_{-1, -1, -1};
    bool locationReported_ = false;
    bool mc35_ = true;
    bool ericsson_ = false;
    std::string cbstSpeeds_, cbstNames_, cbstCes_;
    std::array<int, 3> bearerTargets_{-1, -1, -1};
    // The "+COPS=" in flight and the operator of the last accepted one.
    VOrvModemPerifNetwork_COPSMode copsModeSent_ = vsmpNetwork_COPSMode_Unknown;
    VOrvModemPerifNetwork_COPSFormat copsFormatSent_ = vsmpNetwork_COPSFormat_Unknown;
    VOrvModemPerif_Network_Operator* copsOperatorSent_ = nullptr;
    VOrvModemPerif_Network_Operator* copsSelected_ = nullptr;
    bool copsReread_ = false;
    std::uint32_t lastCsq_ = 0, lastCops_ = 0, lastReg_ = 0;
    std::string runningCredit_;
    std::uint32_t creditStart_ = 0;
    int creditTimeouts_ = 0;
};

}  // namespace qv
