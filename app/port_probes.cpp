/*
 * Runs the side-by-side port search: List sorts the ports and SetUp makes one TPortProbe each, and
 * Go opens the ticked ones. Detector reports land in ProbeStateChanged as pending stops and
 * closes. PollProbes carries those out, steps each ticked tree and, once AllSettled holds, reports
 * Best through OnChosen, while ProbeScore ranks the answers and ResultText, ResultColor and Hint
 * render a row.
 */
#include "app/port_probes.h"

#include "app/port_list.h"
#include "link/port_failure_text.h"

namespace qv {

TPortProbe::~TPortProbe() {
    Detector.reset();
    if (Distributor) Distributor->SetComHandler(nullptr);
    PortHook.reset();
    if (Port) Port->Close();
}

bool TPortProbe::InUse() const { return Port && Port->GetState() == TCommState::Lost; }

int ProbeScore(std::uint16_t result) {
    // Example: result 5 scores 261 and 0x0107 scores 7, so any answer with high byte 0 outranks
    // any with high byte 1; other high bytes score -1 and are never chosen.
    switch (result >> 8) {
        case 0:
            return 256 + result;
        case 1:
            return result & 0xFF;
        default:
            return -1;
    }
}

TPortProbes::TPortProbes(const TVRQComm32& mainPort) : mainPort_(mainPort) {}

TPortProbes::~TPortProbes() { Free(); }

void TPortProbes::List(std::vector<TSerialDeviceEntry> ports) {
    SortPortList(ports);
    std::erase_if(ports, [](const TSerialDeviceEntry& e) { return e.DevicePath.empty(); });
    // Free empties probes_ before SetUp reads their ticks, so every row of a new list starts
    // ticked.
    Free();
    ports_ = std::move(ports);
    SetUp();
}

std::unique_ptr<TPortProbe> TPortProbes::MakeProbe(const TSerialDeviceEntry& entry, bool ticked) {
    auto probe = std::make_unique<TPortProbe>();
    probe->PortName = entry.DevicePath;
    probe->DriverName = entry.DriverName;
    probe->Ticked = ticked;
    probe->Port = std::make_unique<TVRQComm32>();
    // Only "Auto" opens a probe's port, and only a ticked one: the copied
    // settings are only stored.
    probe->Port->BeginLoad();
    probe->Port->Assign(mainPort_);
    probe->Port->SetAutoReconnect(false);
    probe->Port->SetOnStateChange(nullptr);
    probe->Port->SetOnAdvancedStateChange(nullptr);
    probe->Port->SetCommPort(entry.DevicePath);
    probe->Port->Loaded();
    probe->Distributor = std::make_unique<VOrvTopDistributor>("autodetect");
    probe->Distributor->SetComHandler(probe->Port.get());
    if (OnPortMade) probe->PortHook = OnPortMade(*probe->Port);
    probe->Detector = MakeComponent<TQvDetect>();
    probe->Detector->SetDistributor(probe->Distributor.get());
    // The callback holds this, so a probe must not outlive its TPortProbes; probes_ owns them all.
    probe->Detector->OnConnStateChanged = [this](TQVUniversal* sender, TConnState state) {
        ProbeStateChanged(sender, state);
    };
    return probe;
}

void TPortProbes::SetUp() {
    // Ticks are kept by row index; rows past the old count start ticked.
    std::vector<bool> ticked;
    for (const auto& p : probes_) ticked.push_back(p->Ticked);
    Free();
    for (std::size_t i = 0; i < ports_.size(); ++i)
        probes_.push_back(MakeProbe(ports_[i], i < ticked.size() ? ticked[i] : true));
}

void TPortProbes::Free() {
    waiting_ = false;
    probes_.clear();
}

void TPortProbes::Stop() {
    running_ = false;
    Free();
}

void TPortProbes::Go() {
    // A second Go throws away the finished probes and makes fresh ones, keeping the ticks, so
    // every ticked port is probed from the start.
    if (running_) SetUp();
    running_ = true;
    waiting_ = true;
    for (const auto& p : probes_) {
        // Unticked rows stay closed and are never stepped.
        if (!p->Ticked) continue;
        p->Port->Open();
        p->Detector->StartMonitoring();
    }
    if (OnChange) OnChange();
}

void TPortProbes::ProbeStateChanged(TQVUniversal* sender, TConnState state) {
    // Only the first probe whose detector sent the report is updated; OnChange fires even if none
    // matched.
    for (const auto& p : probes_) {
        if (p->Detector.get() != sender) continue;
        p->State = static_cast<std::uint8_t>(state);
        p->Result = static_cast<std::uint16_t>(p->Detect().GetDetectResult());
        // Stopping and closing wait for the tick: the detector's step and
        // the port's delivery are still running.
        if (state == TConnState::Idle) p->StopPending = p->ClosePending = true;
        // A connected probe only has its port closed, its State staying Connected so Best can
        // still pick it.
        if (state == TConnState::Connected) p->ClosePending = true;
        break;
    }
    if (OnChange) OnChange();
}

void TPortProbes::RunPending() {
    for (const auto& p : probes_) {
        if (p->StopPending) p->Detector->StopRequests(true);
        if (p->ClosePending) p->Port->Close();
        // The flags are cleared for every probe, so each pending action runs once.
        p->StopPending = p->ClosePending = false;
    }
}

bool TPortProbes::AllSettled() const {
    // Unticked rows are ignored; an empty or all-unticked list counts as settled at once.
    for (const auto& p : probes_)
        if (p->Ticked && p->State != static_cast<std::uint8_t>(TConnState::Idle) &&
            p->State != static_cast<std::uint8_t>(TConnState::Connected))
            return false;
    return true;
}

int TPortProbes::Best() const {
    int best = -1, bestScore = -1;
    for (std::size_t i = 0; i < probes_.size(); ++i) {
        const TPortProbe& p = *probes_[i];
        if (!p.Ticked || p.State != static_cast<std::uint8_t>(TConnState::Connected)) continue;
        const int score = ProbeScore(p.Result);
        // The strict comparison keeps the earlier row on a tie, and a score of -1 never beats the
        // starting -1.
        if (score > bestScore) best = static_cast<int>(i), bestScore = score;
    }
    return best;
}

void TPortProbes::PollProbes() {
    // Pending stops and closes run even when no search is running.
    RunPending();
    if (!running_) return;
    // A detector's tick may free nothing here: the probes stay while it runs.
    for (std::size_t i = 0; i < probes_.size(); ++i)
        if (probes_[i]->Ticked) probes_[i]->Distributor->TimerTick();
    if (waiting_ && AllSettled()) {
        // This second pass closes the ports of probes that settled during this tick before
        // OnChosen runs, and clearing waiting_ makes OnChosen fire once per Go.
        RunPending();
        waiting_ = false;
        if (OnChosen) OnChosen(Best());
    }
}

std::string TPortProbes::ResultText(std::size_t row, const TProbeTranslate& translate) const {
    const TPortProbe& p = *probes_[row];
    // A blocked port outranks everything, and an unopened row that was never probed reads as
    // untested even with no search running.
    if (p.InUse()) return translate("PortInUse", "Port je pou\x9E\xEDv\xE1n");
    if (!p.Port->IsOpen() && p.State == 2) return translate("Untested", "Nezkou\x9A" "eno");
    if (!running_) return {};
    switch (p.State) {
        case 0:
        case 2:
            return translate("Working", "Pracuji...");
        case 1:
            return translate("NotFound", "Nenalezeno");
        case 3:
            // Example: Result 6 reads "QVx v6.0"; the two named modem codes are tested before the
            // generic high-byte-1 case.
            if ((p.Result >> 8) == 0) return "QVx v" + std::to_string(p.Result) + ".0";
            if (p.Result == kDetectGsmModem) return "GSM Modem";
            if (p.Result == kDetectAgereModem) return "Winmodem";
            if ((p.Result >> 8) == 1) return "Modem";
            return "[Internal error]";
        case 4:
            return "???";
        default:
            return "????";
    }
}

TProbeColor TPortProbes::ResultColor(std::size_t row) const {
    const TPortProbe& p = *probes_[row];
    if (p.InUse()) return TProbeColor::GrayText;
    if (!p.Port->IsOpen() && p.State == 2) return TProbeColor::Black;
    switch (p.State) {
        case 0:
        case 2:
            return TProbeColor::Blue;
        case 3:
            return TProbeColor::WindowText;
        default:
            return TProbeColor::GrayText;
    }
}

std::string TPortProbes::Hint(std::size_t row, const TProbeTranslate& texts) const {
    const TPortProbe& p = *probes_[row];
    return p.InUse() ? PortFailureText(*p.Port, texts) : std::string();
}

}  // namespace qv
