/*
 * Follows the modem's network state: the signal ("+CSQ"), the registration ("+CREG" or "+CGREG",
 * with "+CGATT" choosing which), operator selection and names ("+COPS"), the data-call bearer
 * ("+CBST") and the credit steps. PollActive queues commands through AddCommand. CommandDone
 * claims each command sent, sets query_ and remembers what a set command carried. ReceiveLine
 * routes answer lines by their prefix and query_, and Final turns OK and ERROR into knowledge.
 * Support flags hold 0 while untested, 1 once a command worked and 2 once it failed. Learnt values
 * go into VOrvModemPerifRecord_Network, whose setters batch changes into callbacks that the
 * handler forwards to the component's events.
 */
#include "modem/network.h"

#include <algorithm>

#include "core/hex_text.h"
#include "core/range_list.h"
#include "core/ticks.h"
#include "core/tokenizer.h"
#include "modem/gsm_modem.h"
#include "modem/line_cut.h"
#include "modem/modem_texts.h"
#include "modem/sim_pin.h"

namespace qv {

namespace {

// The signal is asked again this soon while it is not known.
constexpr std::uint32_t kUnknownSignalMs = 2000;
// An operator is read again this soon while none is current on a network.
constexpr std::uint32_t kNoOperatorMs = 500;
// Without reports the registration is read this often: while searching or
// roaming, and otherwise.
constexpr std::uint32_t kRegSearchingMs = 2000;
constexpr std::uint32_t kRegIdleMs = 10000;
// A "+CSQ" signal above this, or a negative one, is stored as kNotReported.
constexpr int kBestSignal = 31;
// Clear puts both the signal and the error rate at this value, and the poll and
// FirstUnmetCondition treat a signal equal to it as unknown.
constexpr int kNotReported = 99;

// The support arrays have no slot for the Unknown value, so these subtract one. Callers test for
// Unknown before indexing.
constexpr std::size_t FormatIndex(VOrvModemPerifNetwork_COPSFormat f) { return static_cast<std::size_t>(f) - 1; }
constexpr std::size_t ModeIndex(VOrvModemPerifNetwork_COPSMode m) { return static_cast<std::size_t>(m) - 1; }

// The number of a "+COPS" mode, and back (false for one that is none).
bool COPSModeFromNumber(int number, VOrvModemPerifNetwork_COPSMode& mode) {
    // A modem number n maps to enumerator n+1, so ModeIndex gives back n. For example, mode 1
    // becomes enumerator 2, whose ModeIndex is 1, matching the modem's numbering in copsModes.
    if (number < 0 || number > 4) return false;
    mode = static_cast<VOrvModemPerifNetwork_COPSMode>(number + 1);
    return true;
}

bool COPSFormatFromNumber(int number, VOrvModemPerifNetwork_COPSFormat& format) {
    if (number < 0 || number > 2) return false;
    format = static_cast<VOrvModemPerifNetwork_COPSFormat>(number + 1);
    return true;
}

// A value of an answer: blanks, then an integer; Default when there is none.
int LeadingInteger(std::string& rest, int Default) {
    CutBlanks(rest);
    return CutInteger(rest, Default);
}

// Removes blanks and one comma; false when no comma follows.
bool CutComma(std::string& rest) {
    // Lets a reader step between answer fields with blanks around the comma, as in "+CSQ: 20 ,
    // 99".
    CutBlanks(rest);
    if (rest.empty() || rest[0] != ',') return false;
    rest.erase(0, 1);
    CutBlanks(rest);
    return true;
}

// A location area or cell: hexadecimal, its quotes already gone.
int HexWord(const std::string& word, bool swapLowBytes) {
    std::size_t pos = 0;
    const int value = ScanNumber(pos, word, -1, 16);
    // With swapLowBytes the two low bytes trade places and higher bits stay. For example, 0x1234
    // becomes 0x3412. A word that does not scan gives -1, unchanged.
    if (value < 0 || !swapLowBytes) return value;
    return (value & ~0xFFFF) | ((value & 0xFF) << 8) | ((value >> 8) & 0xFF);
}

// A numeric operator code the modem may be given: the country and network
// code, five or six digits.
bool IsOperatorCode(const std::string& code) {
    return (code.size() == 5 || code.size() == 6) &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first value of a range list; -1 for an empty one.
int FirstOfRangeList(const std::string& list) {
    int pos = 1, low = -1, high = -1;
    NextRange(list, pos, low, high);
    // high stays -1 when NextRange finds no range, which yields -1.
    return high < 0 ? -1 : low;
}

}  // namespace

// ------------------------------------------------------------------ operator

const std::string& VOrvModemPerif_Network_Operator::Name(VOrvModemPerifNetwork_COPSFormat Format) const {
    static const std::string kNone;
    // The static empty string lets the Unknown format return a reference as well.
    return Format == vsmpNetwork_COPSFormat_Unknown ? kNone : names_[FormatIndex(Format)];
}

bool VOrvModemPerif_Network_Operator::Known(VOrvModemPerifNetwork_COPSFormat Format) const {
    return Format != vsmpNetwork_COPSFormat_Unknown && known_[FormatIndex(Format)];
}

bool VOrvModemPerif_Network_Operator::SetName(VOrvModemPerifNetwork_COPSFormat Format, const std::string& Name) {
    if (Format == vsmpNetwork_COPSFormat_Unknown) return false;
    // Returns before known_ is set, so this placeholder leaves the numeric name unknown and it is
    // asked for again.
    if (Format == vsmpNetwork_COPSFormatNumeric && Name == "?????") return false;
    const std::size_t i = FormatIndex(Format);
    // The format counts as known even when the name below is refused or unchanged.
    known_[i] = true;
    // A name beginning with "CC" stands for a country code some phones give
    // while they have no name; it never replaces a real one.
    if (Format == vsmpNetwork_COPSFormatLong && !names_[i].empty() && Name.compare(0, 2, "CC") == 0) return false;
    // True only on a real change; callers OR it into their listChanged flag.
    if (names_[i] == Name) return false;
    names_[i] = Name;
    return true;
}

// -------------------------------------------------------------------- record

VOrvModemPerif_Network_Operator* VOrvModemPerifRecord_Network::CurrentOperator() const {
    // Status 2 marks the current operator, and the first such entry is returned.
    for (const auto& op : operators_)
        if (op->Status == 2) return op.get();
    return nullptr;
}

void VOrvModemPerifRecord_Network::Mark(std::uint8_t Which) {
    pending_ |= Which;
    // With no update open, the event fires at once; inside BeginUpdate it waits for the last
    // EndUpdate.
    if (updates_ == 0) EndUpdate();
}

void VOrvModemPerifRecord_Network::EndUpdate() {
    if (updates_ > 0) --updates_;
    if (updates_ > 0) return;
    // pending_ is cleared before firing, so a Mark made by an event handler starts a fresh round
    // instead of being mixed into this one.
    const std::uint8_t pending = pending_;
    pending_ = 0;
    static const std::pair<std::uint8_t, std::function<void()> VOrvModemPerifRecord_Network::*> kOrder[] = {
        {kCSQ, &VOrvModemPerifRecord_Network::OnCSQ},
        {kCREG, &VOrvModemPerifRecord_Network::OnCREG},
        {kCOPS, &VOrvModemPerifRecord_Network::OnCOPS},
        {kCBST, &VOrvModemPerifRecord_Network::OnCBST},
        {kCredit, &VOrvModemPerifRecord_Network::OnCredit},
    };
    // Events fire in a fixed order, each at most once however many setters marked it.
    for (const auto& [which, event] : kOrder)
        if ((pending & which) && this->*event) (this->*event)();
}

void VOrvModemPerifRecord_Network::SetWantedCBST(std::size_t Index, int Value) {
    if (wantedCBST_[Index] == Value) return;
    wantedCBST_[Index] = Value;
    // The network handler wires OnWantedChange to RecomputeBearerTargets, so a new wish moves the
    // bearer targets at once.
    if (OnWantedChange) OnWantedChange();
}

void VOrvModemPerifRecord_Network::SetSignal(int Signal, int ErrorRate) {
    if (Signal == signal_ && ErrorRate == errorRate_) return;
    signal_ = Signal;
    errorRate_ = ErrorRate;
    Mark(kCSQ);
}

void VOrvModemPerifRecord_Network::SetCREGSolic(VOrvModemPerifNetwork_CREGSolic Value) {
    if (Value == cregSolic_) return;
    cregSolic_ = Value;
    Mark(kCREG);
}

void VOrvModemPerifRecord_Network::SetCREGValue(VOrvModemPerifNetwork_CREGValue Value) {
    if (Value == cregValue_) return;
    cregValue_ = Value;
    Mark(kCREG);
}

void VOrvModemPerifRecord_Network::SetLocation(int LocArea, int CellID) {
    if (LocArea == locArea_ && CellID == cellId_) return;
    locArea_ = LocArea;
    cellId_ = CellID;
    Mark(kCREG);
}

void VOrvModemPerifRecord_Network::SetCOPSMode(VOrvModemPerifNetwork_COPSMode Value) {
    if (Value == copsMode_) return;
    copsMode_ = Value;
    Mark(kCOPS);
}

void VOrvModemPerifRecord_Network::SetCOPSFormat(VOrvModemPerifNetwork_COPSFormat Value) {
    if (Value == copsFormat_) return;
    copsFormat_ = Value;
    Mark(kCOPS);
}

void VOrvModemPerifRecord_Network::SetCBST(int Speed, int Name, int Ce) {
    const std::array<int, 3> value{Speed, Name, Ce};
    // All three fields are compared together, and one Mark covers any of them changing.
    if (value == cbst_) return;
    cbst_ = value;
    Mark(kCBST);
}

VOrvModemPerif_Network_Operator& VOrvModemPerifRecord_Network::AddOperator() {
    // Entries are held by unique_ptr, so raw pointers to an operator (the wish, copsSelected_,
    // copsOperatorSent_) stay valid while the list grows. Clear drops them all.
    operators_.push_back(std::make_unique<VOrvModemPerif_Network_Operator>());
    return *operators_.back();
}

void VOrvModemPerifRecord_Network::OperatorsChanged() {
    if (OnCOPSList) OnCOPSList();
}

void VOrvModemPerifRecord_Network::Assign(const VOrvModemPerifRecord_Network& Source) {
    // Only options and wishes are copied, never what the modem reported. The CBST wishes go
    // through their setters, so OnWantedChange recomputes the targets.
    Options = Source.Options;
    RepeatCSQ = Source.RepeatCSQ;
    SetWantedCBSTspeed(Source.WantedCBSTspeed());
    SetWantedCBSTname(Source.WantedCBSTname());
    SetWantedCBSTce(Source.WantedCBSTce());
    WantedCOPSFormat = Source.WantedCOPSFormat;
    WantedCOPSMode = Source.WantedCOPSMode;
    WantedCREGSolic = Source.WantedCREGSolic;
}

void VOrvModemPerifRecord_Network::Clear() {
    // Fields are set directly without Mark, so no event fires here except the operator-list one.
    // Restart fires OnCREG itself afterwards. The COPS wishes are cleared, while the CBST and CREG
    // wishes stay.
    signal_ = errorRate_ = kNotReported;
    cregSolic_ = vsmpNetwork_CREGSolic_Unknown;
    cregValue_ = vsmpNetwork_CREGValue_Unknown;
    locArea_ = cellId_ = -1;
    ListWanted = false;
    copsMode_ = WantedCOPSMode = vsmpNetwork_COPSMode_Unknown;
    copsFormat_ = WantedCOPSFormat = vsmpNetwork_COPSFormat_Unknown;
    wantedOperator_ = nullptr;
    cbst_ = {-1, -1, -1};
    if (!operators_.empty()) {
        operators_.clear();
        OperatorsChanged();
    }
}

// ------------------------------------------------------------ bearer targets

int BearerTarget(int Wanted, const std::string& Supported, int Current, bool Speed) {
    // A wish below zero skips the loop and the current value is kept. Speed example: wanting 75
    // from a list holding 70 but not 75 or 71 goes 75 to 71 to 70 and returns 70. A name or ce
    // value outside its list becomes the list's first value, and an unmatched 0 becomes -1, which
    // returns Current.
    int target = Wanted;
    // Every step either reaches the list's first value, which is in the
    // list, or goes down a fixed chain to -1.
    for (int guard = 0; target >= 0 && !InRangeList(Supported, target) && guard < 8; ++guard) {
        if (target == 0) {
            target = -1;
        } else if (!Speed) {
            target = FirstOfRangeList(Supported);
        } else {
            switch (target) {
            case 75: target = 71; break;
            case 71: target = 70; break;
            case 70: target = 68; break;
            case 7: target = 6; break;
            case 4:
            case 6:
            case 14:
            case 68: target = 0; break;
            default: target = FirstOfRangeList(Supported); break;
            }
        }
    }
    return target < 0 ? Current : target;
}

// ------------------------------------------------------------------- handler

VOrvModemPerif_Network::VOrvModemPerif_Network(VOrvModem& Modem, const TNetworkEvents& Events,
                                               VOrvModemPerifRecord_Network& Record)
    : VOrvModemPerif(Modem), record_(Record), events_(Events) {
    // Each callback captures this and forwards to the component's event only when both the event
    // pointer and its function are set.
    record_.OnCSQ = [this] {
        if (events_.CSQ && *events_.CSQ) (*events_.CSQ)(&this->Modem(), record_.Signal(), record_.ErrorRate());
    };
    record_.OnCREG = [this] {
        if (events_.CREG && *events_.CREG)
            (*events_.CREG)(&this->Modem(), record_.CREGSolic(), record_.CREGValue(), record_.LocArea(),
                            record_.CellID());
    };
    record_.OnCOPS = [this] {
        if (events_.COPS && *events_.COPS)
            (*events_.COPS)(&this->Modem(), record_.COPSMode(), record_.COPSFormat(), record_.CurrentOperator());
    };
    record_.OnCOPSList = [this] {
        if (events_.COPSList && *events_.COPSList) (*events_.COPSList)(&this->Modem());
    };
    record_.OnCBST = [this] {
        if (events_.CBST && *events_.CBST)
            (*events_.CBST)(&this->Modem(), record_.CBSTspeed(), record_.CBSTname(), record_.CBSTce());
    };
    record_.OnWantedChange = [this] { RecomputeBearerTargets(); };
    record_.OnCredit = [this] {
        if (events_.Credit && *events_.Credit) (*events_.Credit)(&this->Modem(), record_.Credit());
    };
}

VOrvModemPerif_Network::~VOrvModemPerif_Network() {
    // The lambdas capture this, so the record must stop calling them once the handler is gone.
    record_.OnCSQ = record_.OnCREG = record_.OnCOPS = record_.OnCOPSList = record_.OnCBST = record_.OnCredit = nullptr;
    record_.OnWantedChange = nullptr;
}

void VOrvModemPerif_Network::SetQuery(int Query) {
    query_ = Query;
    // Both the idle and the answered state end the engine's current command, which lets the next
    // one go.
    if (Query == kNetNone || Query == kNetAnswered) Engine().EndCurrentCommand();
}

void VOrvModemPerif_Network::RecomputeBearerTargets() {
    // Only the speed uses the step-down chain; the name and ce fall back to their lists' first
    // values.
    bearerTargets_[0] = BearerTarget(record_.WantedCBSTspeed(), cbstSpeeds_, record_.CBSTspeed(), true);
    bearerTargets_[1] = BearerTarget(record_.WantedCBSTname(), cbstNames_, record_.CBSTname(), false);
    bearerTargets_[2] = BearerTarget(record_.WantedCBSTce(), cbstCes_, record_.CBSTce(), false);
}

VOrvModemPerifNetwork_CREGSolic VOrvModemPerif_Network::TargetSolic() const {
    // Auto means Full, and the loop steps down past each mode the test showed failing (2). For
    // example, with creg[2] at 2 and creg[1] at 1, Full gives Yes. With all three failing, Unknown
    // results and PollActive sends no set command.
    auto solic = record_.WantedCREGSolic == vsmpNetwork_CREGSolic_Auto ? vsmpNetwork_CREGSolicFull
                                                                       : record_.WantedCREGSolic;
    const auto& values = regSource_ == TRegSource::CGREG ? support_.cgreg : support_.creg;
    while (solic > vsmpNetwork_CREGSolic_Unknown && values[static_cast<std::size_t>(CREGSolicNumber(solic))] == 2)
        solic = static_cast<VOrvModemPerifNetwork_CREGSolic>(solic - 1);
    return solic;
}

// ----------------------------------------------------------------- the poll

void VOrvModemPerif_Network::PollActive(std::uint32_t TheTime) {
    if (!WaitOver(TheTime) || !MaySend(TheTime)) return;
    // The lambdas return whether AddCommand queued, which OperatorStep uses to hold its later
    // steps.
    auto middle = [this](const std::string& command) { return AddCommand(command, false, false); };
    // A command without an answer line goes last: an ERROR that ends the
    // line is then its own or an earlier command's, never a later one's.
    auto silent = [this](const std::string& command) { return AddCommand(command, false, true); };

    // The bearer of data calls; an old modem wants these first on the line.
    auto bearer = [this](const std::string& command) { AddCommand(command, mc35_, false); };
    const bool listsEmpty = cbstSpeeds_.empty() || cbstNames_.empty() || cbstCes_.empty();
    // The lists are tested first, the current bearer is read while any target is unresolved (-1),
    // and a set is sent only when the targets differ from what the modem reports.
    if (support_.cbstTest == 0 || (support_.cbstTest == 1 && listsEmpty)) {
        bearer("+CBST=?");
    } else if (support_.cbstTest == 1) {
        const std::array<int, 3> current{record_.CBSTspeed(), record_.CBSTname(), record_.CBSTce()};
        if (std::find(bearerTargets_.begin(), bearerTargets_.end(), -1) != bearerTargets_.end())
            bearer("+CBST?");
        else if (bearerTargets_ != current)
            bearer("+CBST=" + std::to_string(bearerTargets_[0]) + "," + std::to_string(bearerTargets_[1]) + "," +
                   std::to_string(bearerTargets_[2]));
    }

    // A modem without SIM functions has no network to follow.
    if (!Engine().FindHandler<VOrvModemPerif_CPIN>()) return;

    // The signal.
    if (support_.csq == 0 ||
        (support_.csq == 1 &&
         ((record_.Signal() == kNotReported && TicksElapsed(lastCsq_, kUnknownSignalMs, TheTime)) ||
          (record_.RepeatCSQ != 0 && TicksElapsed(lastCsq_, record_.RepeatCSQ, TheTime)))))
        middle("+CSQ");

    // Operator work needs the option and a "+COPS" that has not failed.
    if (record_.Options.Has(vsmpNet_workCOPS) && support_.cops != 2) OperatorStep(TheTime);

    // Where the registration comes from.
    if (support_.cgatt == 0) AddCommand("+CGATT?", false, true);
    // "+CGREG" is only tested once "+CGATT" has worked.
    if (support_.cgatt == 1 && support_.cgregTest == 0) middle("+CGREG=?");
    if (support_.cregTest == 0) middle("+CREG=?");

    // The registration: its reports kept at the target mode, read while
    // they do not tell enough.
    if (regSource_ == TRegSource::Undecided) return;
    const bool g = regSource_ == TRegSource::CGREG;
    // Once the chosen source's test failed, no registration command or credit step follows.
    if ((g ? support_.cgregTest : support_.cregTest) == 2) return;
    const std::string name = g ? "+CGREG" : "+CREG";
    const auto target = TargetSolic();
    const auto solic = record_.CREGSolic();
    const auto value = record_.CREGValue();
    // The report mode is set first, and reads wait for a later poll once it matches.
    if (target != vsmpNetwork_CREGSolic_Unknown && target != solic) {
        silent(name + "=" + std::to_string(CREGSolicNumber(target)));
        return;
    }
    const bool locating = solic == vsmpNetwork_CREGSolicYes || solic == vsmpNetwork_CREGSolicFull;
    const bool searching = value == vsmpNetwork_CREGValueWorking || value == vsmpNetwork_CREGValueRoaming;
    // A read goes out when the state is unknown, when a locating mode has not yet shown a
    // location, when Full lacks the area or cell while registered, or when reports are off and the
    // period has passed (2 s while searching or roaming, 10 s otherwise).
    if (value == vsmpNetwork_CREGValue_Unknown || (locating && !locationReported_) ||
        (solic == vsmpNetwork_CREGSolicFull && record_.Registered() &&
         (record_.LocArea() == -1 || record_.CellID() == -1)) ||
        (solic == vsmpNetwork_CREGSolicNo &&
         TicksElapsed(lastReg_, searching ? kRegSearchingMs : kRegIdleMs, TheTime))) {
        middle(name + "?");
        return;
    }
    // Credit is reached only on a poll that needed no registration command.
    CreditStep(TheTime);
}

void VOrvModemPerif_Network::OperatorStep(std::uint32_t TheTime) {
    auto middle = [this](const std::string& command) { return AddCommand(command, false, false); };
    auto silent = [this](const std::string& command) { return AddCommand(command, false, true); };
    bool queued = false;
    bool listQueued = false;
    // The operator list has priority, and queued stops every step below for this poll.
    if (record_.ListWanted) queued = listQueued = AddCommand("+COPS=?", true, true);
    VOrvModemPerif_Network_Operator* current = record_.CurrentOperator();
    // The mode and operator are read when the mode is unknown (unless the list is going), after a
    // selection (copsReread_), or every 500 ms while registered with no current operator.
    if ((record_.COPSMode() == vsmpNetwork_COPSMode_Unknown && !listQueued) || copsReread_ ||
        (TicksElapsed(lastCops_, kNoOperatorMs, TheTime) && !current && record_.Registered()))
        queued = middle("+COPS?") || queued;
    if (queued) return;

    // The current operator's names, one format after the other.
    const auto format = record_.COPSFormat();
    if (current && format != vsmpNetwork_COPSFormat_Unknown) {
        using F = VOrvModemPerifNetwork_COPSFormat;
        // One row for each current format, naming the other two to fetch. A "+COPS=3,n" that gets
        // OK makes n the record's format in Final, and the next poll reads the name in it through
        // the Known check above.
        static constexpr F kOthers[3][2] = {
            {vsmpNetwork_COPSFormatShort, vsmpNetwork_COPSFormatNumeric},
            {vsmpNetwork_COPSFormatLong, vsmpNetwork_COPSFormatNumeric},
            {vsmpNetwork_COPSFormatLong, vsmpNetwork_COPSFormatShort},
        };
        if (!current->Known(format)) {
            middle("+COPS?");
            return;
        }
        for (const F other : kOthers[FormatIndex(format)]) {
            if (support_.copsFormats[FormatIndex(other)] == 2 || current->Known(other)) continue;
            silent("+COPS=3," + std::to_string(COPSFormatNumber(other)));
            return;
        }
    }

    // The selection the wishes ask for.
    auto sendFormat = record_.WantedCOPSFormat;
    // The wish is used when known and not failing, and the current format otherwise.
    if (sendFormat == vsmpNetwork_COPSFormat_Unknown || support_.copsFormats[FormatIndex(sendFormat)] == 2)
        sendFormat = format;
    const auto wantedMode = record_.WantedCOPSMode;
    const auto mode = record_.COPSMode();
    const VOrvModemPerif_Network_Operator* wanted = record_.WantedOperator();
    std::string operatorParam;
    // A selection is needed when another operator is wanted, or when manual mode is wanted but not
    // in force. In the latter case the current operator is chosen again.
    if ((wanted && wanted != current) || (wantedMode == vsmpNetwork_COPSModeManual && wantedMode != mode)) {
        const VOrvModemPerif_Network_Operator* chosen = wanted ? wanted : current;
        // Only a code as modems give it goes into the command.
        const std::string code = chosen ? chosen->Numeric() : std::string();
        // Without a five- or six-digit numeric code nothing is sent this poll, so the request
        // waits until the operator list supplies one.
        if (!IsOperatorCode(code)) return;
        operatorParam = ",\"" + code + "\"";
        sendFormat = vsmpNetwork_COPSFormatNumeric;
    }
    std::string params;
    // The format goes in when it works and either an operator is named or it differs from the
    // current format.
    if (sendFormat != vsmpNetwork_COPSFormat_Unknown && support_.copsFormats[FormatIndex(sendFormat)] != 2 &&
        (!operatorParam.empty() || sendFormat != format))
        params.append(",").append(std::to_string(COPSFormatNumber(sendFormat)));
    params += operatorParam;
    auto selecting = [](VOrvModemPerifNetwork_COPSMode m) {
        return m == vsmpNetwork_COPSModeAuto || m == vsmpNetwork_COPSModeManual || m == vsmpNetwork_COPSModeUnreg;
    };
    // Nothing is sent when there are no parameters and no change to a supported selecting mode.
    if (params.empty() &&
        !(selecting(wantedMode) && support_.copsModes[ModeIndex(wantedMode)] != 2 && wantedMode != mode))
        return;
    // A change of format alone uses "+COPS=3" and keeps the mode.
    if (operatorParam.empty() && (wantedMode == mode || wantedMode == vsmpNetwork_COPSMode_Unknown)) {
        silent("+COPS=3" + params);
        return;
    }
    const auto sendMode = selecting(wantedMode) ? wantedMode : mode;
    if (!selecting(sendMode)) return;
    // For example, a manual wish for code 23001 while in automatic mode sends the manual mode
    // number, the numeric format and "23001".
    silent("+COPS=" + std::to_string(COPSModeNumber(sendMode)) + params);
}

// ---------------------------------------------------------------- claiming

void VOrvModemPerif_Network::CommandDone(std::uint32_t TheTime, std::string& Commands) {
    using F = TCommandForm;
    // The copy restores Commands when nothing here is claimed, and lets the CGREG head be told
    // from CREG after the claim.
    const std::string before = Commands;
    std::string params;
    int query = kNetNone;
    F f = F::None;
    if ((f = ClaimCommand(Commands, "+COPS", &params)) != F::None) {
        if (f == F::Read) {
            query = kNetCOPSRead;
        } else if (f == F::Test) {
            query = kNetCOPSTest;
        } else if (f == F::Set) {
            query = kNetCOPSSet;
            // A set command first forgets the last one, so fields that do not parse stay Unknown
            // or null for Final.
            copsModeSent_ = vsmpNetwork_COPSMode_Unknown;
            copsFormatSent_ = vsmpNetwork_COPSFormat_Unknown;
            copsOperatorSent_ = nullptr;
            std::string rest = params;
            COPSModeFromNumber(CutInteger(rest, -1), copsModeSent_);
            if (!rest.empty() && rest[0] == ',') {
                rest.erase(0, 1);
                COPSFormatFromNumber(CutInteger(rest, -1), copsFormatSent_);
                if (!rest.empty() && rest[0] == ',') {
                    rest.erase(0, 1);
                    // The operator is remembered as the entry whose name in the sent format
                    // matches, so CopsLine can drop the wish it met.
                    const std::string name = CutItem(rest, true, ",");
                    for (const auto& op : record_.Operators()) {
                        if (op->Known(copsFormatSent_) && op->Name(copsFormatSent_) == name) {
                            copsOperatorSent_ = op.get();
                            break;
                        }
                    }
                }
            }
        }
    } else if ((f = ClaimCommand(Commands, "+CREG", &params)) != F::None ||
               (f = ClaimCommand(Commands, "+CGREG", &params)) != F::None) {
        // CREG and CGREG share the query codes, and this flag says which one Final and
        // RegistrationLine deal with.
        queryIsG_ = HeadIs(before, "+CGREG");
        if (f == F::Read) {
            query = kNetREGRead;
        } else if (f == F::Test) {
            query = kNetREGTest;
        } else if (f == F::Set) {
            query = kNetREGSet;
            static constexpr VOrvModemPerifNetwork_CREGSolic kSolics[] = {
                vsmpNetwork_CREGSolicNo, vsmpNetwork_CREGSolicYes, vsmpNetwork_CREGSolicFull};
            std::string rest = params;
            const int n = CutInteger(rest, -1);
            // For example, "+CREG=2" gives Full. A number outside 0 to 2 gives Unknown, which
            // Final's ERROR case does not blame.
            solicSent_ = n >= 0 && n <= 2 ? kSolics[n] : vsmpNetwork_CREGSolic_Unknown;
        }
    } else if ((f = ClaimCommand(Commands, "+CSQ", &params)) != F::None) {
        query = f == F::Test ? kNetCSQTest : kNetCSQ;
    } else if ((f = ClaimCommand(Commands, "+CGATT", &params)) != F::None) {
        query = f == F::Read ? kNetCGATTRead : f == F::Test ? kNetCGATTTest : f == F::Set ? kNetCGATTSet : kNetNone;
        if (f == F::Set) {
            std::string rest = params;
            cgattSent_ = CutInteger(rest, -1);
        }
    } else if ((f = ClaimCommand(Commands, "+CBST", &params)) != F::None) {
        query = f == F::Read ? kNetCBSTRead : f == F::Test ? kNetCBSTTest : f == F::Set ? kNetCBSTSet : kNetNone;
        if (f == F::Set) {
            std::string rest = params;
            // For example, "+CBST=71,0,1" gives {71,0,1}, and a missing field gives -1.
            for (int& v : cbstSent_) {
                v = CutInteger(rest, -1);
                if (!rest.empty() && rest[0] == ',') rest.erase(0, 1);
            }
        }
    } else if (ClaimCredit(TheTime, Commands, query) && query == kNetNone) {
        return;
    }
    if (query == kNetNone) {
        // Not a command of this handler (or a form of one it never sends).
        Commands = before;
        return;
    }
    query_ = query;
    // The start tick times the reply of the command just claimed.
    SetStartTick(TheTime);
}

// --------------------------------------------------------------- the answers

void VOrvModemPerif_Network::ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance,
                                         bool& Handled) {
    const VOrvDECTModemResult result = Engine().CurrentResult();
    if (result == VOrvDECTModemResult::Dropped) {
        // A result that ended a combined line early. A query whose answer
        // line has not come is the command that failed; a set command, which
        // has no answer line, may have gone well and a later one failed: that
        // proves nothing, and it goes again (alone, as the engine then sends).
        const VOrvDECTModemResult own = Modem().ClassifyResult(Line);
        switch (query_) {
        case kNetCSQ:
        case kNetREGRead:
        case kNetREGTest:
        case kNetCOPSRead:
        case kNetCOPSTest:
        case kNetCGATTRead:
        case kNetCBSTRead:
        case kNetCBSTTest:
        case kNetCACMRead:
        case kNetCAMMRead:
        case kNetCPUCRead:
        case kNetCUSDRead:
            // Final judges the line's own result, with the query still set, so ERROR marks that
            // command's support.
            Final(own, Handled);
            return;
        default:
            break;
        }
        // A set command that met Busy still makes the handler wait before sending again.
        if (query_ != kNetNone && own == VOrvDECTModemResult::Busy) SetWaiting(true);
        if (query_ != kNetNone) SetQuery(kNetNone);
        return;
    }
    // OK, ERROR and other final results go to Final. Only intermediate lines are parsed below.
    if (result != VOrvDECTModemResult::Intermediate) {
        Final(result, Handled);
        return;
    }
    const std::string text = LineText(Line);
    // While a query is pending, a line this handler does not expect belongs to a later command on
    // the same line, and Advance passes it on.
    const bool another = query_ > kNetNone && query_ < kNetAnswered;
    auto value = [&](std::string_view prefix) { return text.substr(prefix.size()); };

    if (StartsWith(text, "+COPS: ")) {
        // Any "+COPS:" line proves the command works.
        support_.cops = 1;
        if (query_ == kNetCOPSRead)
            CopsLine(value("+COPS: "), TheTime, Handled);
        else if (query_ == kNetCOPSTest) {
            Handled = true;
            CopsListLine(value("+COPS: "));
        } else if (another)
            Advance = true;
        return;
    }
    for (const std::string_view name : {std::string_view("+CREG"), std::string_view("+CGREG")}) {
        const std::string prefix = std::string(name) + ": ";
        if (StartsWith(text, prefix)) {
            RegistrationLine(std::string(name), value(prefix), TheTime, Advance, Handled);
            return;
        }
    }
    if (StartsWith(text, "+CSQ: ")) {
        support_.csq = 1;
        if (query_ == kNetCSQ) {
            Handled = true;
            std::string rest = value("+CSQ: ");
            // -1000 marks a missing number. "+CSQ: 18,0" stores 18 and 0, "+CSQ: 40" stores
            // kNotReported with error rate 99, and a missing number stores nothing.
            const int signal = LeadingInteger(rest, -1000);
            if (signal != -1000) {
                int errorRate = kNotReported;
                if (CutComma(rest)) errorRate = CutInteger(rest, kNotReported);
                record_.SetSignal(signal >= 0 && signal <= kBestSignal ? signal : kNotReported, errorRate);
            }
            // The time is taken even when nothing was stored, so an unreadable answer is not asked
            // again at once.
            lastCsq_ = TheTime;
            SetQuery(kNetAnswered);
        } else if (query_ == kNetCSQTest) {
            Handled = true;
            SetQuery(kNetAnswered);
        } else if (another) {
            Advance = true;
        }
        return;
    }
    if (StartsWith(text, "+CGATT: ")) {
        if (query_ == kNetCGATTRead) {
            Handled = true;
            std::string rest = value("+CGATT: ");
            const int attached = LeadingInteger(rest, -1000);
            if (attached == -1000) {
                support_.cgatt = 2;
            } else {
                support_.cgatt = 1;
                // 0 means detached, so "+CREG" is followed; any other number means "+CGREG".
                regSource_ = attached == 0 ? TRegSource::CREG : TRegSource::CGREG;
            }
            SetQuery(kNetAnswered);
        } else if (query_ == kNetCGATTTest) {
            Handled = true;
            SetQuery(kNetAnswered);
        } else if (another) {
            Advance = true;
        }
        return;
    }
    if (StartsWith(text, "+CBST: ")) {
        std::string rest = value("+CBST: ");
        CutBlanks(rest);
        if (query_ == kNetCBSTRead) {
            Handled = true;
            std::array<int, 3> bearer{-1, -1, -1};
            // Each field is cut at its comma, and a missing or unreadable one gives -1.
            for (int& v : bearer) {
                std::string item = CutItem(rest, true, ",");
                CutBlanks(item);
                v = CutInteger(item, -1);
            }
            // The update brackets the targets' recomputation, so the CBST event fires once, after
            // it.
            record_.BeginUpdate();
            record_.SetCBST(bearer[0], bearer[1], bearer[2]);
            RecomputeBearerTargets();
            record_.EndUpdate();
            SetQuery(kNetAnswered);
        } else if (query_ == kNetCBSTTest) {
            Handled = true;
            support_.cbstTest = 1;
            // The answer holds three lists in turn. A parenthesised group is handed to
            // ParseRangeList wrapped in parentheses, and a bare value as it is.
            for (std::string* list : {&cbstSpeeds_, &cbstNames_, &cbstCes_}) {
                CutBlanks(rest);
                const bool grouped = !rest.empty() && rest[0] == '(';
                const std::string item = CutItem(rest, true, ",");
                bool error = false;
                *list = ParseRangeList(grouped ? "(" + item + ")" : item, error);
            }
            RecomputeBearerTargets();
            SetQuery(kNetAnswered);
        } else if (another) {
            Advance = true;
        }
        return;
    }
    // Credit answers are tried last, once no network prefix matched.
    if (CreditLine(text, TheTime, Advance, Handled)) return;
    // A set command has no answer line: a line that nobody took belongs to
    // a command after it, which the modem only runs once this one went well.
    const bool silent = query_ == kNetREGSet || query_ == kNetCOPSSet || query_ == kNetCGATTSet || query_ == kNetCBSTSet;
    if (silent && !Handled) Advance = true;
}

void VOrvModemPerif_Network::RegistrationLine(const std::string& Name, const std::string& Value,
                                              std::uint32_t TheTime, bool& Advance, bool& Handled) {
    const bool g = Name == "+CGREG";
    // Each report mode in the listed range is marked 1 and every other 2. For example, "(0,1)"
    // leaves Full marked 2.
    if (query_ == kNetREGTest && g == queryIsG_) {
        Handled = true;
        const std::string list = TestValueList(Value);
        auto& values = g ? support_.cgreg : support_.creg;
        for (std::size_t v = 0; v < values.size(); ++v) values[v] = InRangeList(list, static_cast<int>(v)) ? 1 : 2;
        (g ? support_.cgregTest : support_.cregTest) = 1;
        SetQuery(kNetAnswered);
        return;
    }
    // Without a pending read, a line is taken as an unsolicited report. A line that comes while
    // another query is pending is passed on.
    const bool unsolicited = query_ == kNetNone || query_ == kNetAnswered;
    if (!unsolicited && query_ != kNetREGRead) {
        Advance = true;
        return;
    }
    std::vector<std::string> words;
    std::string rest = Value;
    CutBlanks(rest);
    // At most four words are taken: mode, stat, area and cell.
    while (!rest.empty() && words.size() < 4) {
        words.push_back(CutWord(rest));
        CutBlanks(rest);
    }
    auto isNumber = [](std::string word) {
        CutBlanks(word);
        return CutInteger(word, -1000) != -1000;
    };
    // A read answer of "+CREG?" that comes after this handler's command.
    if (unsolicited && ((words.size() == 1 && !isNumber(words[0])) || words.size() == 2)) {
        Advance = true;
        return;
    }
    Handled = true;
    lastReg_ = TheTime;
    const std::size_t n = words.size();
    // Read answers carry the mode first (2 or 4 words), reports do not (1 or 3). For example,
    // 2,1,"1A2B","3C4D" gives mode 2, stat 1, area 0x1A2B and cell 0x3C4D.
    const bool withMode = n == 2 || n == 4;
    auto word = [&](std::size_t i) -> std::string { return i < n ? words[i] : std::string(); };
    auto number = [](std::string text) {
        CutBlanks(text);
        return CutInteger(text, -1000);
    };
    const int stat = number(word(withMode ? 1 : 0));
    record_.BeginUpdate();
    // A three-word report carries a location, which shows that locating reports arrive.
    if (n == 3) locationReported_ = true;
    // A "+CGREG" stat of 1 or 5 makes "+CGREG" the source.
    if (g && (stat == 1 || stat == 5)) regSource_ = TRegSource::CGREG;
    // A mode from "+CGREG" counts only once it is the source.
    if (withMode && (!g || regSource_ == TRegSource::CGREG)) {
        switch (number(word(0))) {
        case 0:
            record_.SetCREGSolic(vsmpNetwork_CREGSolicNo);
            break;
        case 1:
            // A mode 1 from "+CREG" while the source is not CREG does not lower a record that is
            // already Full.
            if (g || regSource_ == TRegSource::CREG || record_.CREGSolic() != vsmpNetwork_CREGSolicFull) {
                record_.SetCREGSolic(vsmpNetwork_CREGSolicYes);
                locationReported_ = true;
            }
            break;
        case 2:
            record_.SetCREGSolic(vsmpNetwork_CREGSolicFull);
            locationReported_ = true;
            break;
        default:
            break;
        }
    }
    // Modem stat 0 to 5 maps to enumerator stat+1. Any other stat leaves the value as it was.
    if (stat >= 0 && stat <= 5) record_.SetCREGValue(static_cast<VOrvModemPerifNetwork_CREGValue>(stat + 1));
    const std::size_t at = withMode ? 2 : 1;
    // Area and cell follow the stat. For example, four words with the mode give a location, while
    // two give -1 for both.
    const bool located = n >= at + 2;
    record_.SetLocation(located ? HexWord(word(at), ericsson_) : -1, located ? HexWord(word(at + 1), ericsson_) : -1);
    record_.EndUpdate();
    if (query_ == kNetREGRead) SetQuery(kNetAnswered);
}

void VOrvModemPerif_Network::CopsLine(const std::string& Value, std::uint32_t TheTime, bool& Handled) {
    Handled = true;
    copsReread_ = false;
    lastCops_ = TheTime;
    record_.BeginUpdate();
    const bool hadCurrent = record_.CurrentOperator() != nullptr;
    bool listChanged = false;
    std::string rest = Value;
    VOrvModemPerifNetwork_COPSMode mode = vsmpNetwork_COPSMode_Unknown;
    // The set-format mode is never stored as the current mode.
    if (COPSModeFromNumber(LeadingInteger(rest, -1), mode) && mode != vsmpNetwork_COPSModeSetFormat) {
        record_.SetCOPSMode(mode);
        support_.copsModes[ModeIndex(mode)] = 1;
    }
    if (CutComma(rest)) {
        VOrvModemPerifNetwork_COPSFormat format = vsmpNetwork_COPSFormat_Unknown;
        const bool formatRead = COPSFormatFromNumber(CutInteger(rest, -1), format);
        if (formatRead && CutComma(rest)) {
            const std::string name = TrimControls(CutWord(rest));
            VOrvModemPerif_Network_Operator* op = nullptr;
            for (const auto& candidate : record_.Operators()) {
                // An entry already marked current is reused even under another name, so the
                // current operator keeps a single entry.
                if (candidate->Status == 2 || (candidate->Known(format) && candidate->Name(format) == name)) {
                    op = candidate.get();
                    break;
                }
            }
            if (!op) {
                op = &record_.AddOperator();
                listChanged = true;
            }
            if (op->Status != 2) {
                op->Status = 2;
                listChanged = true;
            }
            listChanged = op->SetName(format, name) || listChanged;
        }
        if (formatRead) {
            record_.SetCOPSFormat(format);
            support_.copsFormats[FormatIndex(format)] = 1;
        }
    } else {
        // The mode alone: the phone is on no network.
        record_.SetCREGValue(vsmpNetwork_CREGValueNotSearch);
    }
    // The current-operator notice fires only when there was none before this read.
    if (!hadCurrent && record_.CurrentOperator()) record_.CurrentOperatorChanged();
    // The first read after a successful selection drops the wish for the operator that selection
    // named.
    if (copsSelected_ && copsSelected_ == record_.WantedOperator()) record_.SetWantedOperator(nullptr);
    copsSelected_ = nullptr;
    if (listChanged) record_.OperatorsChanged();
    record_.EndUpdate();
    SetQuery(kNetAnswered);
}

void VOrvModemPerif_Network::CopsListLine(const std::string& Value) {
    const bool hadCurrent = record_.CurrentOperator() != nullptr;
    bool listChanged = false;
    std::string rest = Value;
    static constexpr VOrvModemPerifNetwork_COPSFormat kFormats[] = {
        vsmpNetwork_COPSFormatLong, vsmpNetwork_COPSFormatShort, vsmpNetwork_COPSFormatNumeric};
    while (true) {
        CutBlanks(rest);
        if (rest.empty()) break;
        // After the operators, an empty item precedes the supported modes and formats.
        if (rest[0] == ',') {
            // The empty item: the supported modes and formats follow.
            rest.erase(0, 1);
            const std::string modes = TestValueList(CutItem(rest, true, ","));
            const std::string formats = TestValueList(rest);
            for (std::size_t m = 0; m < support_.copsModes.size(); ++m)
                support_.copsModes[m] = InRangeList(modes, static_cast<int>(m)) ? 1 : 2;
            for (std::size_t f = 0; f < support_.copsFormats.size(); ++f)
                support_.copsFormats[f] = InRangeList(formats, static_cast<int>(f)) ? 1 : 2;
            break;
        }
        const bool grouped = rest[0] == '(';
        std::string item = CutItem(rest, true, ",");
        // Items outside parentheses are skipped.
        if (!grouped) continue;
        CutBlanks(item);
        const int status = CutInteger(item, -1);
        std::array<std::string, 3> names;
        if (CutComma(item))
            for (auto& name : names) name = TrimControls(CutItem(item, true, ","));
        VOrvModemPerif_Network_Operator* op = nullptr;
        for (const auto& candidate : record_.Operators()) {
            // An existing entry is matched by any non-empty name in a known format, and the order
            // is long, short, numeric.
            for (std::size_t f = 0; f < 3 && !op; ++f)
                if (!names[f].empty() && candidate->Known(kFormats[f]) && candidate->Name(kFormats[f]) == names[f])
                    op = candidate.get();
            if (op) break;
        }
        if (!op) {
            op = &record_.AddOperator();
            listChanged = true;
        }
        // A status outside 0 to 3 leaves the entry's status as it was.
        if (status >= 0 && status <= 3 && op->Status != status) {
            op->Status = static_cast<std::uint8_t>(status);
            listChanged = true;
        }
        for (std::size_t f = 0; f < 3; ++f)
            if (!names[f].empty()) listChanged = op->SetName(kFormats[f], names[f]) || listChanged;
    }
    if (listChanged) record_.OperatorsChanged();
    if (!hadCurrent && record_.CurrentOperator()) record_.CurrentOperatorChanged();
}

void VOrvModemPerif_Network::Final(VOrvDECTModemResult Result, bool& Handled) {
    using R = VOrvDECTModemResult;
    // Busy makes the handler wait before it sends again.
    if (Result == R::Busy && query_ != kNetNone) SetWaiting(true);
    if (Result == R::OK) {
        switch (query_) {
        case kNetREGSet: {
            const auto before = record_.CREGSolic();
            record_.BeginUpdate();
            record_.SetCREGSolic(solicSent_);
            // Switching to a locating mode from one that was not locating clears
            // locationReported_, so PollActive reads the registration for a location. Yes and No
            // also reset the area and cell to -1.
            const bool wasLocating = before == vsmpNetwork_CREGSolicYes || before == vsmpNetwork_CREGSolicFull;
            if (solicSent_ == vsmpNetwork_CREGSolicNo) {
                record_.SetLocation(-1, -1);
            } else if (solicSent_ == vsmpNetwork_CREGSolicYes) {
                if (!wasLocating) locationReported_ = false;
                record_.SetLocation(-1, -1);
            } else if (solicSent_ == vsmpNetwork_CREGSolicFull) {
                if (before != vsmpNetwork_CREGSolicFull) locationReported_ = false;
            }
            record_.EndUpdate();
            break;
        }
        case kNetCOPSSet: {
            record_.BeginUpdate();
            if (copsModeSent_ != vsmpNetwork_COPSMode_Unknown) support_.copsModes[ModeIndex(copsModeSent_)] = 1;
            if (copsFormatSent_ != vsmpNetwork_COPSFormat_Unknown) {
                support_.copsFormats[FormatIndex(copsFormatSent_)] = 1;
                record_.SetCOPSFormat(copsFormatSent_);
            }
            // A real selection, as opposed to a format change, makes the modem choose again.
            // copsSelected_ lets CopsLine clear the wish, the current entry loses Status 2, and
            // the mode goes Unknown so that OperatorStep reads it.
            if (copsModeSent_ != vsmpNetwork_COPSModeSetFormat) {
                record_.SetCOPSMode(copsModeSent_);
                copsSelected_ = copsOperatorSent_;
                copsReread_ = true;
                // The modem chooses anew: the current operator is read again.
                if (auto* current = record_.CurrentOperator()) {
                    current->Status = 0;
                    record_.OperatorsChanged();
                }
                // Both mode changes fall inside the update, so the COPS event fires once, with the
                // Unknown mode.
                record_.SetCOPSMode(vsmpNetwork_COPSMode_Unknown);
                record_.CurrentOperatorChanged();
            }
            record_.EndUpdate();
            copsOperatorSent_ = nullptr;
            break;
        }
        case kNetCOPSTest:
            // ListWanted is cleared only by OK, so a list answer that is still arriving keeps the
            // request pending.
            record_.ListWanted = false;
            break;
        case kNetCGATTRead:
        case kNetCGATTTest:
            support_.cgatt = 1;
            break;
        case kNetCGATTSet:
            support_.cgatt = 1;
            // The source follows what was set: 0 gives CREG, anything else CGREG.
            regSource_ = cgattSent_ == 0 ? TRegSource::CREG : TRegSource::CGREG;
            break;
        case kNetCBSTSet:
            record_.SetCBST(cbstSent_[0], cbstSent_[1], cbstSent_[2]);
            break;
        default:
            break;
        }
    } else if (Result == R::Error) {
        // A handler only ever sets the flag: another may have handled it.
        bool handled = true;
        switch (query_) {
        case kNetCSQ:
            support_.csq = 2;
            break;
        // A failed read marks the test failed but leaves Handled alone.
        case kNetREGRead:
            (queryIsG_ ? support_.cgregTest : support_.cregTest) = 2;
            handled = false;
            break;
        case kNetREGSet:
            // The sent mode is marked failing, so TargetSolic steps below it. For example, an
            // ERROR on "+CREG=2" makes the next target Yes.
            if (solicSent_ > vsmpNetwork_CREGSolic_Unknown)
                (queryIsG_ ? support_.cgreg : support_.creg)[static_cast<std::size_t>(CREGSolicNumber(solicSent_))] =
                    2;
            break;
        case kNetREGTest:
            // The failure counts only when there is a SIM handler. A failed "+CGREG" test falls
            // back to "+CREG".
            if (Engine().FindHandler<VOrvModemPerif_CPIN>()) {
                (queryIsG_ ? support_.cgregTest : support_.cregTest) = 2;
                (queryIsG_ ? support_.cgreg : support_.creg).fill(2);
                if (queryIsG_) regSource_ = TRegSource::CREG;
            }
            break;
        case kNetCOPSRead:
            support_.cops = 2;
            break;
        case kNetCOPSSet:
            // When the set carried a format, the format takes the blame, for a selecting or
            // format-only mode; otherwise the mode does.
            if (copsFormatSent_ != vsmpNetwork_COPSFormat_Unknown) {
                if (copsModeSent_ == vsmpNetwork_COPSModeAuto || copsModeSent_ == vsmpNetwork_COPSModeManual ||
                    copsModeSent_ == vsmpNetwork_COPSModeSetFormat)
                    support_.copsFormats[FormatIndex(copsFormatSent_)] = 2;
            } else if (copsModeSent_ != vsmpNetwork_COPSMode_Unknown) {
                support_.copsModes[ModeIndex(copsModeSent_)] = 2;
            }
            copsOperatorSent_ = nullptr;
            break;
        case kNetCGATTRead:
        case kNetCGATTTest:
            support_.cgatt = 2;
            regSource_ = TRegSource::CREG;
            break;
        case kNetCGATTSet:
            if (cgattSent_ == 0 || cgattSent_ == 1) {
                support_.cgatt = 2;
                regSource_ = TRegSource::CREG;
            }
            break;
        case kNetCBSTTest:
            support_.cbstTest = 2;
            break;
        case kNetCACMSet:
        case kNetCAMMSet:
        case kNetCPUCSet:
            break;
        case kNetCACMRead:
        case kNetCAMMRead:
        case kNetCPUCRead:
            CreditError();
            handled = false;
            break;
        default:
            handled = false;
            break;
        }
        if (handled) Handled = true;
    }
    // Every final result ends the query.
    if (query_ != kNetNone) SetQuery(kNetNone);
}

void VOrvModemPerif_Network::EstimateReplyTime(std::uint32_t& Ms, std::string& Commands) {
    // The answer time is lengthened for the slow forms. The list takes longest, and selections
    // take 30 s.
    static constexpr std::pair<std::string_view, std::uint32_t> kSlow[] = {
        {"+COPS=?", 60000}, {"+COPS=2", 5000}, {"+COPS=0", 30000}, {"+COPS=1", 30000}, {"+COPS=4", 30000}};
    for (const auto& [name, ms] : kSlow) {
        if (!HeadIs(Commands, name)) continue;
        Ms += ms;
        CutFirstCommand(Commands);
        return;
    }
    // Only the set form of "+CGATT" is slowed: the character after "=" must not be "?".
    if (HeadIs(Commands, "+CGATT=") && Commands.size() > 7 && Commands[7] != '?') {
        Ms += 10000;
        CutFirstCommand(Commands);
    }
}

void VOrvModemPerif_Network::ModelQuirks(const std::string& Manufacturer, const std::string& Model) {
    // An empty model counts as an MC35, so the bearer commands stay first until the model is
    // known.
    mc35_ = Model.empty() || Model.find("MC35") != std::string::npos;
    ericsson_ = Manufacturer == "ERICSSON";
}

void VOrvModemPerif_Network::RestartTicks(std::uint32_t TheTime) { lastCsq_ = lastCops_ = lastReg_ = TheTime; }

void VOrvModemPerif_Network::Restart(std::uint32_t TheTime) {
    VOrvModemPerif::Restart(TheTime);
    RestartTicks(TheTime);
    // What "+CGATT" and the "+CGREG" test showed stays for good.
    support_.csq = 0;
    support_.cregTest = 0;
    support_.creg.fill(0);
    support_.cops = 0;
    support_.copsModes.fill(0);
    support_.copsFormats.fill(0);
    support_.cbstTest = 0;
    locationReported_ = false;
    ericsson_ = false;
    // mc35_ starts true, as for an unknown model, until ModelQuirks runs.
    mc35_ = true;
    cbstSpeeds_.clear();
    cbstNames_.clear();
    cbstCes_.clear();
    copsOperatorSent_ = copsSelected_ = nullptr;
    copsReread_ = false;
    // Clear fires no value events, so OnCREG is fired at the end to report the emptied
    // registration.
    record_.Clear();
    record_.ClearCredit(TheTime);
    // The request of the wish just forgotten, with its hold and time-outs.
    SetRunningCredit({}, TheTime);
    creditTimeouts_ = 0;
    RecomputeBearerTargets();
    if (record_.OnCREG) record_.OnCREG();
}

void VOrvModemPerif_Network::ResetComm(std::uint32_t TheTime) {
    VOrvModemPerif::ResetComm(TheTime);
    query_ = kNetNone;
    // The operator mode and format are forgotten, so they are read again. Each setter fires the
    // COPS event on its own unless an update is open.
    record_.SetCOPSMode(vsmpNetwork_COPSMode_Unknown);
    record_.SetCOPSFormat(vsmpNetwork_COPSFormat_Unknown);
    SetWaiting(false);
}

void VOrvModemPerif_Network::Detach() {
    VOrvModemPerif::Detach();
    // The events are dropped, so the record's callbacks do nothing while the handler is detached.
    events_ = TNetworkEvents();
}

void VOrvModemPerif_Network::AssignFrom(const VOrvDECTModemPerif* Source) {
    VOrvModemPerif::AssignFrom(Source);
    // Only the record's options and wishes come from another network handler. Anything else is
    // left to the base class.
    if (const auto* other = dynamic_cast<const VOrvModemPerif_Network*>(Source)) record_.Assign(other->record_);
}

std::string VOrvModemPerif_Network::GetHint() const {
    return Engine().GetLanguageText("HintNetwork", ModemTextDefault("HintNetwork"));
}

bool VOrvModemPerif_Network::IsReady() const {
    // A fixed modem counts as ready, and otherwise a known report mode and a registration are
    // needed.
    return Modem().Operation().FixedModem ||
           (record_.CREGSolic() != vsmpNetwork_CREGSolic_Unknown && record_.Registered());
}

bool VOrvModemPerif_Network::OperatorSettled() const {
    // Without "+COPS" there is nothing to settle.
    if (support_.cops == 2) return true;
    if (record_.ListWanted || record_.COPSMode() == vsmpNetwork_COPSMode_Unknown) return false;
    const VOrvModemPerif_Network_Operator* current = record_.CurrentOperator();
    if (!current) return false;
    static constexpr VOrvModemPerifNetwork_COPSFormat kFormats[] = {
        vsmpNetwork_COPSFormatLong, vsmpNetwork_COPSFormatShort, vsmpNetwork_COPSFormatNumeric};
    for (const auto f : kFormats) {
        const std::uint8_t support = support_.copsFormats[FormatIndex(f)];
        // A format still untested, or one that works but lacks the current operator's name, keeps
        // the operator unsettled.
        if (support == 0 || (support == 1 && !current->Known(f))) return false;
    }
    const auto wantedFormat = record_.WantedCOPSFormat;
    if (wantedFormat != vsmpNetwork_COPSFormat_Unknown && support_.copsFormats[FormatIndex(wantedFormat)] != 2 &&
        wantedFormat != record_.COPSFormat())
        return false;
    const auto wantedMode = record_.WantedCOPSMode;
    // A manual wish is checked by OperatorStep's selection, not here.
    if ((wantedMode == vsmpNetwork_COPSModeAuto || wantedMode == vsmpNetwork_COPSModeUnreg) &&
        support_.copsModes[ModeIndex(wantedMode)] != 2 && wantedMode != record_.COPSMode())
        return false;
    return true;
}

int VOrvModemPerif_Network::FirstUnmetCondition() const {
    const auto solic = record_.CREGSolic();
    const auto value = record_.CREGValue();
    // The checks follow PollActive's order: 1 registration, 2 signal, 3 operator, 4 source tests,
    // 5 report mode, 6 location, 7 reports off while searching, and 8 credit. 0 means all are met.
    if (solic == vsmpNetwork_CREGSolic_Unknown || !record_.Registered()) return 1;
    if (record_.Signal() == kNotReported ||
        (record_.RepeatCSQ != 0 && TicksElapsed(lastCsq_, record_.RepeatCSQ, Engine().NodeTimeNow())))
        return 2;
    if (record_.Options.Has(vsmpNet_workCOPS) && !OperatorSettled()) return 3;
    if (support_.cgatt == 0 || (support_.cgatt == 1 && support_.cgregTest == 0) || support_.cregTest == 0 ||
        regSource_ == TRegSource::Undecided)
        return 4;
    const auto target = TargetSolic();
    if (target != vsmpNetwork_CREGSolic_Unknown && solic != target) return 5;
    const bool locating = solic == vsmpNetwork_CREGSolicYes || solic == vsmpNetwork_CREGSolicFull;
    if (locating && !locationReported_) return 6;
    if (solic == vsmpNetwork_CREGSolicFull && record_.Registered() &&
        (record_.LocArea() == -1 || record_.CellID() == -1))
        return 6;
    if (solic == vsmpNetwork_CREGSolicNo &&
        (value == vsmpNetwork_CREGValueWorking || value == vsmpNetwork_CREGValueRoaming))
        return 7;
    // A credit wish or a running credit request keeps the handler from being done.
    if (record_.CreditWanted || !runningCredit_.empty()) return 8;
    return 0;
}

bool VOrvModemPerif_Network::IsReadyToGo() const {
    // A failed "+CREG" test leaves no registration to follow, so the handler counts as ready to
    // go.
    return Modem().Operation().FixedModem || support_.cregTest == 2 || FirstUnmetCondition() == 0;
}

}  // namespace qv
