#include "link/qv_detect.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "link/frame.h"

namespace qv {

namespace {

// What the detection puts on the line besides framed commands. The frames of
// Hello and GetParameters, and the probe GetProtocol, go out ready-made.
constexpr std::string_view kLineClear = "\r";
constexpr std::string_view kHelloFrame = "\x01\x02\r";
constexpr std::string_view kGetParametersFrame = "\x03\x04\r";
constexpr std::string_view kGetProtocolFrame = "\x07\x08\r";
constexpr std::string_view kAt = "AT\r";
constexpr std::string_view kAti = "ATI\r";

constexpr std::uint32_t kProbeGap = 100;
constexpr std::uint32_t kIdentGap = 300;
constexpr std::uint32_t kPauseBeforeAttempt = 300;
constexpr std::int32_t kAttempts = 10;      // probe attempts of a detection
constexpr std::int32_t kIdentAttempts = 3;  // identification requests

// A generation-2 device is known by its first parameters, as they stand on
// the line after the reply code.
constexpr std::array<std::string_view, 4> kGen2Parameters = {"4040", "4030", "4020", "4010"};

struct ModemRow {
    std::string_view text;
    std::int32_t kind;
};
// Searched in order; the first matching row wins, and the last one counts
// only while no kind is known yet.
constexpr std::array<ModemRow, 11> kModemTable = {{
    {"SIEMENS", kDetectGsmModem},
    {"032\r", kDetectGsmModem},
    {"WAVECOM", kDetectGsmModem},
    {"NOKIA", kDetectGsmModem},
    {"ERICSSON", kDetectGsmModem},
    {"T39\r", kDetectGsmModem},
    {"MOTOROLA", kDetectGsmModem},
    {"ALCATEL", kDetectGsmModem},
    {"ORV MODEM SIMULATOR", kDetectGsmModem},
    {"AGERE", kDetectAgereModem},
    {"MODEM", kDetectOtherModem},
}};

// Cuts at the first of the given end bytes, that byte included.
void CutAt(VOrvGeneralDistributor* node, TDistributorChannel channel, int direction,
           std::string_view ends) {
    const std::string_view buffer = node->GetComBuffer(channel, direction)->View();
    const std::size_t end = buffer.find_first_of(ends);
    if (end == std::string_view::npos) return;
    node->SetWantedLength(channel, direction, static_cast<std::int32_t>(end + 1));
    node->SetCutFailed(channel, direction, false);
}

}  // namespace

TQvDetectInternal::TQvDetectInternal(TQvDetect* owner) : TQVStepEngine(owner, kStates), owner(owner) {}

std::uint32_t TQvDetectInternal::ReplyTimeout() const {
    return owner->GetActivity() == qvuniOverModem ? 2500 : 500;
}

void TQvDetectInternal::RecvDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) {
    // Modem answers are lines: a frame ends at CR, LF or 0, unchecked.
    CutAt(Sender, Channel, kDirRecv, std::string_view("\0\n\r", 3));
}

void TQvDetectInternal::SendDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) {
    CutAt(Sender, Channel, kDirSend, "\r");
}

void TQvDetectInternal::RunState(std::uint32_t TheTime, std::string_view frame, bool& again) {
    const bool overModem = owner->GetActivity() == qvuniOverModem;
    switch (GetState()) {
    case S::GivenUp:
        SetState(S::Idle);
        break;
    case S::Idle:
        if (owner->GetActivity() != qvuniOff && AnyRequest()) {
            SetState(S::Start);
            Stamp = TheTime;
        }
        break;
    case S::Start:
        owner->SetDetectResult(0);
        if (AnyRequest()) {
            owner->DoScriptNotifyConnect(TConnState::Connecting);
            SetState(S::OpenAttempt);
            Stamp = TheTime;
            Retries = kAttempts - 1;
        } else {
            SetState(S::Idle);
        }
        again = true;
        break;
    case S::Pause:
        if (Elapsed(kPauseBeforeAttempt, TheTime)) SetState(S::OpenAttempt);
        break;
    case S::OpenAttempt:
        Ask(TheTime, S::AwaitAnswer, [&] {
            SendRaw(kLineClear);
            // A device that announces itself with a status frame, and any
            // device behind a modem, is asked for its generation at once.
            if (overModem || IsFrame(frame, qvcmd::StatusReply)) {
                SendCommand(qvcmd::GetProtocol, {});
            } else {
                SendRaw(kHelloFrame);
                ProbeStep = 0;
            }
        });
        break;
    case S::AwaitAnswer:
        AwaitAnswer(TheTime, frame, again);
        break;
    case S::DeviceFound:
        if (overModem) {
            SetState(S::Report);
            again = true;
        } else {
            // Lets the device go back to its own work.
            Ask(TheTime, S::AwaitEndExchange, [&] { SendCommand(qvcmd::EndExchange, {}); });
        }
        break;
    case S::AwaitEndExchange:
        if (IsReply(frame, qvcmd::EndExchange)) {
            SetState(S::Report);
            again = true;
        } else if (Elapsed(ReplyTimeout(), TheTime)) {
            SetState(S::Report);
        }
        break;
    case S::Report:
        SetState(S::Connected);
        owner->DoScriptNotifyConnect(TConnState::Connected);
        again = true;
        break;
    case S::IdentifyModem:
        IdentifyModem(TheTime, frame);
        break;
    case S::Connected:
        if (!AnyRequest()) {
            SetState(S::GivenUp);
            again = true;
        } else if (!overModem && IsFrame(frame, qvcmd::StatusReply) && Elapsed(kProbeGap, TheTime)) {
            SendCommand(qvcmd::EndExchange, {});
            Stamp = TheTime;
        }
        break;
    default:
        break;
    }
}

void TQvDetectInternal::AwaitAnswer(std::uint32_t TheTime, std::string_view frame, bool& again) {
    if (!AnyRequest()) {
        SetState(S::Idle);
        again = true;
    } else if (IsFrame(frame, qvcmd::StatusReply)) {
        SendRaw(kLineClear);
        SendCommand(qvcmd::GetProtocol, {});
        Stamp = TheTime;
    } else if (IsReply(frame, qvcmd::GetProtocol, 5)) {
        // A digit that is none turns the result negative.
        owner->SetDetectResult(ProtocolGeneration(frame));
        SetState(S::DeviceFound);
        Stamp = TheTime;
    } else if (IsReply(frame, qvcmd::GetParameters, 6) &&
               std::find(kGen2Parameters.begin(), kGen2Parameters.end(), frame.substr(1, 4)) !=
                   kGen2Parameters.end()) {
        owner->SetDetectResult(2);
        SetState(S::DeviceFound);
        Stamp = TheTime;
    } else if (frame == "OK\r") {
        IdentRetries = kIdentAttempts - 1;
        Ask(TheTime, S::IdentifyModem, [&] { SendRaw(kAti); });
    } else {
        // On a direct link the probes for the other kinds follow 100 ms
        // apart. The attempt's time-out runs from the GetParameters probe:
        // the GetProtocol probe after it does not restart it.
        if (owner->GetActivity() == qvuniActive) {
            if (ProbeStep == 0 && Elapsed(kProbeGap, TheTime)) {
                SendRaw(kAt);
                ProbeStep = 1;
                Stamp = TheTime;
            }
            if (ProbeStep == 1 && Elapsed(kProbeGap, TheTime)) {
                SendRaw(kGetParametersFrame);
                ProbeStep = 2;
                Stamp = TheTime;
            }
            if (ProbeStep == 2 && Elapsed(kProbeGap, TheTime)) {
                SendRaw(kGetProtocolFrame);
                ProbeStep = 3;
            }
        }
        if (Elapsed(ReplyTimeout(), TheTime))
            AskAgainOrGiveUp(TheTime, AskFrom(S::OpenAttempt), [&] { SetState(S::GivenUp); });
    }
}

void TQvDetectInternal::IdentifyModem(std::uint32_t TheTime, std::string_view frame) {
    if (frame.empty()) {
        if (Elapsed(kIdentGap, TheTime))
            AskAgainOrGiveUp(TheTime, IdentRetries, [&] { SendRaw(kAti); }, [&] { SetState(S::GivenUp); });
        return;
    }
    // Each frame is one answer line.
    std::string line(frame);
    for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (line.starts_with("AT") && line.ends_with('\r') && line != kAti) {
        // The echo of another command: start over.
        SetState(S::OpenAttempt);
        ModemKind = 0;
    } else if (line.find("OK\r") != std::string::npos) {
        if (IsModemResult(ModemKind)) {
            SetState(S::Report);
            owner->SetDetectResult(ModemKind);
        } else {
            SetState(S::Pause);
            Stamp = TheTime;
        }
    } else if (line.find("ERROR\r") != std::string::npos) {
        SetState(S::OpenAttempt);
        ModemKind = 0;
    } else {
        const auto row = std::find_if(kModemTable.begin(), kModemTable.end(), [&](const ModemRow& r) {
            return line.find(r.text) != std::string::npos;
        });
        if (row != kModemTable.end() && (row + 1 != kModemTable.end() || ModemKind == 0))
            ModemKind = row->kind;
    }
}

TQvDetect::TQvDetect(TQVComponentKey key) : TQVUniversal(key) { Engine = std::make_unique<TQvDetectInternal>(this); }

}  // namespace qv
