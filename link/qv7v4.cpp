#include "link/qv7v4.h"

#include <string.h>

#include <algorithm>

#include "core/hex_text.h"
#include "link/frame.h"
#include "link/qv6v3_shared_impl.h"

namespace qv {

template class TQVGen34Internal<TQV7v4State>;

namespace {

bool InLogin(TQV7v4State s) { return s >= TQV7v4State::RequestChallenge && s <= TQV7v4State::AwaitLoginResult; }

// A GetParameters value: a value above 0x6FFFFFFF is taken as -1.
std::int32_t ParameterValue(std::span<const std::uint8_t> p, std::size_t index) {
    const std::uint32_t v = ReadLittleEndian(p, 4 * index, 4).value_or(0);
    return v > 0x6FFFFFFFu ? -1 : static_cast<std::int32_t>(v);
}

// The parameter byte at `index` as the general decoder reads it (a
// character that is no digit counts as 0), without a copy of the frame.
std::uint8_t ParamByte(std::string_view f, std::size_t index) {
    return static_cast<std::uint8_t>(DigitsLowFirst(f, 1 + 2 * index, 2));
}

}  // namespace

void ComputeLoginAnswer(const TQvLoginBytes& challenge, std::string_view password, TQvLoginBytes& answer) {
    answer[0] = challenge[0];
    const std::size_t period = password.size() + 1;
    for (std::size_t i = 0; i + 1 < answer.size(); ++i) {
        const std::size_t k = i % period;
        const auto q = k < password.size() ? static_cast<std::uint8_t>(password[k]) : std::uint8_t{0};
        answer[1 + i] = static_cast<std::uint8_t>(challenge[1 + i] ^ q);
    }
}

// -------------------------------------------------------------------- TQV7v4

TQV7v4::TQV7v4(TQVComponentKey key) : TQVGen34Component(key) { Engine = std::make_unique<TQV7v4Internal>(this); }

// The items go first, with the engine's references to them; the base then
// tells a monitoring window to drop its own.
TQV7v4::~TQV7v4() { Engine4().ClearMonInfo(true); }

void TQV7v4::AskPassword(int method, TQvSecretString& password) {
    if (!OnGetPassword) return;
    // A copy: the handler may replace itself while it runs.
    const TQvUniversalGetPassword handler = OnGetPassword;
    askingPassword_ = true;
    struct Done {
        bool& asking;
        ~Done() { asking = false; }
    } done{askingPassword_};
    handler(this, method, password);
}

void TQV7v4::RecvPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                      std::string_view Data, bool& processed) {
    // The question is asked from inside a step: a frame its message loop
    // lets through would step the engine inside that step.
    if (askingPassword_) return;
    TQVGen34Component::RecvPoll(Sender, Channel, TheTime, Data, processed);
}

// ------------------------------------------------------------ TQV7v4Internal

TQV7v4Internal::TQV7v4Internal(TQV7v4* owner) : TQVGen34Internal(owner, kStates, 4), Owner4(owner) {}

TQV7v4Internal::~TQV7v4Internal() { WipeLogin(); }

void TQV7v4Internal::WipeLogin() noexcept {
    ::explicit_bzero(Challenge.data(), Challenge.size());
    ::explicit_bzero(Answer.data(), Answer.size());
}

void TQV7v4Internal::StateChanged(S before) {
    const bool was = InLogin(before), is = InLogin(GetState());
    if (is != was) {
        Owner->Node()->SetReceiveMasked(nullptr, is);
        if (was) WipeLogin();
    }
    TQVGen34Internal::StateChanged(before);
}

// -------------------------------------------------------------- connecting

void TQV7v4Internal::Connecting(std::uint32_t t, std::string_view f, bool& again) {
    switch (GetState()) {
        case S::AskProtocol:
            if (!AnyRequest()) {
                SetState(S::Idle);
                again = true;
                return;
            }
            Owner->DoScriptNotifyConnect(TConnState::Connecting);
            Ask(t, S::AwaitProtocol, [&] {
                SendRaw("\r");
                SendCommand(qvcmd::GetProtocol, {});
            });
            return;
        case S::AskVersion:
            if (!AnyRequest()) {
                SetState(S::Idle);
                again = true;
                return;
            }
            Ask(t, S::AwaitVersion, [&] { SendCommand(qvcmd::GetVersion, {}); });
            return;
        case S::Identify: {
            if (!f.empty()) return;
            // A text the device adds after its identification and version.
            const auto p = DecodeParams(VersionReply);
            if (p.size() > 5) Owner->DoDebug(1, std::string(p.begin() + 5, p.end()));
            if (IdentifyDevice(t, S::RequestChallenge)) {
                LoginTries = 3;
                BusyAnswers = 0;
            }
            return;
        }
        case S::RequestChallenge:
        case S::AwaitChallenge:
        case S::GetPassword:
        case S::LoginBusy:
        case S::SendAnswer:
        case S::AwaitLoginResult:
            return Login(t, f, again);
        case S::AskParameters:
            ClearMonInfo(true);
            Owner->DoChangeMonitoring(true);
            Ask(t, S::AwaitParameters, [&] { SendCommand(qvcmd::GetParameters, {}); });
            return;
        case S::AwaitParameters:
            if (IsReply(f, qvcmd::GetParameters, 35)) {
                const auto p = DecodeParams(f);
                Owner34->ParameterA = static_cast<std::uint32_t>(ParameterValue(p, 0));
                Owner34->WriteSegmentSize = ParameterValue(p, 1);
                MonInfoLength = static_cast<std::uint16_t>(ParameterValue(p, 2));
                SetState(S::AskAttach);
                // The attach has its five attempts, whatever the parameters took.
                Retries = 4;
                Stamp = t;
                again = true;
            } else if (Elapsed(ReplyTimeout(), t)) {
                AskAgainOrGiveUp(t, AskFrom(S::AskParameters), [&] { GiveUpAndStop("QVuni_NoParameters"); });
            }
            return;
        case S::AskAttach: {
            const std::uint8_t p[3] = {0x90, 0x00, 0x02};
            Ask(t, S::AwaitAttach, [&] { SendCommand(qvcmd::Attach, p); });
            return;
        }
        case S::AwaitAttach:
            if (IsReply(f, qvcmd::Attach, 9)) {
                SetState(S::Announce);
                Stamp = t;
                again = true;
            } else if (Elapsed(ReplyTimeout(), t)) {
                AskAgainOrGiveUp(t, AskFrom(S::AskAttach), [&] {
                    // The connection goes on without the attach.
                    GiveUp("QVuni_NoAttach", kSeverityError);
                    SetState(S::Announce);
                    Stamp = t;
                    again = true;
                });
            }
            return;
        case S::Announce:
            Retries = kJustConnected;
            MonitoringDue = true;
            return Announce(again);
        default:
            SetState(S::Idle);
            return;
    }
}

// ------------------------------------------------------------------- login

void TQV7v4Internal::SendLoginAnswer() {
    // Built and sent in storage that is wiped, and masked on the line.
    TQvSecretString frame;
    frame.reserve(1 + 2 * (1 + Answer.size()) + 2);
    frame.push_back(static_cast<char>(qvcmd::LoginAnswer));
    auto put = [&frame](std::uint8_t b) {
        frame.push_back(HexDigitChar(b & 0x0F));
        frame.push_back(HexDigitChar(b >> 4));
    };
    put(static_cast<std::uint8_t>(0x80 + Retries));
    for (const std::uint8_t b : Answer) put(b);
    frame.push_back(static_cast<char>(FrameChecksum(frame)));
    frame.push_back(static_cast<char>(kFrameEnd));
    if (Owner->LinkOpen()) Owner->Node()->SendComDataMasked(frame);
    WipeSecret(frame);
}

void TQV7v4Internal::Login(std::uint32_t t, std::string_view f, bool& again) {
    switch (GetState()) {
        case S::RequestChallenge: {
            // The controller holds the jobs until it has settled whether the
            // device it was told of may be served. A refused device gets no
            // login request and nobody is asked for its password; meanwhile
            // the engine waits on the controller, not on the device.
            if (Owner->GetJobsHeld()) {
                SilenceFromNextStep();
                return;
            }
            if (!AnyRequest()) {
                SetState(S::GivenUp);
                return;
            }
            std::uint8_t p[34] = {static_cast<std::uint8_t>(0x70 + Retries)};
            Ask(t, S::AwaitChallenge, [&] { SendCommand(qvcmd::LoginRequest, p); });
            return;
        }
        case S::AwaitChallenge:
            if (IsReply(f, qvcmd::LoginRequest, 7)) {
                const unsigned tag = ParamByte(f, 0), expected = static_cast<std::uint8_t>(0x70 + Retries);
                if (tag > expected) {
                    // The reply to an earlier request: this one's may follow.
                    Stamp = t;
                } else if (tag == expected) {
                    const std::size_t count = (f.size() - 3) / 2;
                    if (ParamByte(f, 1) != 1 || count <= Challenge.size()) {
                        GiveUpConnecting("QVuni_UnknownAuthent", kSeverityError);
                        return;
                    }
                    for (std::size_t i = 0; i < Challenge.size(); ++i) Challenge[i] = ParamByte(f, 1 + i);
                    SetState(S::GetPassword);
                    Retries = 4;
                    Stamp = t;
                    again = true;
                }
            } else if (Elapsed(ReplyTimeout(), t)) {
                AskAgainOrGiveUp(t, AskFrom(S::RequestChallenge), [&] { GiveUpAndStop("QVuni_NoAuthent"); });
            }
            return;
        case S::GetPassword: {
            if (!f.empty()) return;
            // Nothing asked of the device any more: nobody is asked either.
            if (!AnyRequest()) {
                SetState(S::GivenUp);
                return;
            }
            TQvSecretString password;
            struct Wipe {
                TQvSecretString& secret;
                ~Wipe() { WipeSecret(secret); }
            } wipe{password};
            Owner4->AskPassword(Challenge[0], password);
            // However long the user took, the device is not silent for it.
            SilenceFromNextStep();
            // The question's message loop may have reset or released the
            // component meanwhile.
            if (GetState() != S::GetPassword || Owner->IsReleasePending()) return;
            if (password.empty()) {
                // Declined: a refused login that needs no report, and no new
                // attempt that would ask again.
                Owner->StopRequests(true);
                SetState(S::GivenUp);
                return;
            }
            if (!AnyRequest()) {
                SetState(S::GivenUp);
                return;
            }
            ComputeLoginAnswer(Challenge, password, Answer);
            WipeSecret(password);
            // Sent by the next step: `t` is the time before the question,
            // and the reply's time-out runs from the moment the answer goes.
            SetState(S::SendAnswer);
            Retries = 4;
            return;
        }
        case S::LoginBusy:
            if (!AnyRequest()) {
                SetState(S::Idle);
                again = true;
            } else if (Elapsed(1000, t)) {
                SetState(S::SendAnswer);
                again = true;
            }
            return;
        case S::SendAnswer:
            Ask(t, S::AwaitLoginResult, [&] { SendLoginAnswer(); });
            return;
        case S::AwaitLoginResult:
            if (IsReply(f, qvcmd::LoginAnswer, 9)) {
                const auto p = DecodeParams(f);
                if (p[1] != Answer[0]) {
                    GiveUpConnecting("QVuni_UnknownAuthent", kSeverityError);
                    return;
                }
                switch (p[2]) {
                    case 0x00:
                        Rights.assign(p.begin() + 3, p.end());
                        SetState(S::AskParameters);
                        Retries = 4;
                        return;
                    case 0x81:
                        // Busy: the same answer with the same tag, a second
                        // later. A device that stays busy ends the attempt as
                        // a silent one does, or an unattended job never ends.
                        if (BusyAnswers++ == 0) BusySince = t;
                        if (BusyAnswers >= kBusyAnswers || TicksElapsed(BusySince, kBusyTime, t)) {
                            GiveUpAndStop("QVuni_DeviceBusy");
                            return;
                        }
                        SetState(S::LoginBusy);
                        Stamp = t;
                        return;
                    default:
                        GiveUpConnecting("QVuni_BadAuthent", kSeverityError);
                        return;
                }
            }
            if (Elapsed(ReplyTimeout(), t)) {
                if (--LoginTries > 0) {
                    SetState(S::RequestChallenge);
                    Stamp = t;
                } else {
                    GiveUpAndStop("QVuni_NoAuthent");
                }
            }
            return;
        default:
            SetState(S::GivenUp);
            return;
    }
}

// --------------------------------------------------- connected, keep-alive

bool TQV7v4Internal::CycleDue() const {
    if (!Owner->GetMonitoringRequest() || !Owner->GetWantMonitoring() || Owner->GetJobsHeld() || !MonInfoLoaded)
        return false;
    return std::any_of(Owner34->MonitoringItems.begin(), Owner34->MonitoringItems.end(), [](const auto& item) {
        const auto* out = dynamic_cast<const TQvUniversal_Monitoring_DOut*>(item->Value.get());
        return out && (out->HasRequest() || out->PulseRunning);
    });
}

void TQV7v4Internal::Connected(std::uint32_t t, std::string_view f, bool& again) {
    switch (GetState()) {
        case S::Connected: {
            if (!AnyRequest() && Owner->GetCallDepth() == 1) {
                SetState(S::GivenUp);
                again = true;
                return;
            }
            // Held, the engine only keeps the connection alive.
            const bool held = Owner->GetJobsHeld();
            const bool job = !held && (Owner->GetReadRequest() || Owner->GetWriteRequest());
            if (Retries != kJustConnected && !job && !Elapsed(ConnectGap(), t)) return;
            if (job && Owner->GetWriteRequest()) return StartWrite(t);
            if (job) return StartRead(t);
            if (!held && (MonitoringDue || CycleDue()) && Elapsed(ConnectGap(), t)) {
                // The monitoring cycle of this connection, or one that sends
                // an output's request or follows its pulse.
                MonitoringDue = false;
                Stamp = t;
                Retries = 4;
                if (Owner->GetWantMonitoring()) {
                    SetState(S::MonitorStart);
                    Owner->ClearProgress();
                    CycleStart = t;
                    again = true;
                }
                return;
            }
            if (Elapsed(kKeepAliveInterval, t)) {
                SetState(S::KeepAlive);
                Retries = 4;
            }
            return;
        }
        case S::KeepAlive:
            if (!AnyRequest()) {
                SetState(S::Connected);
                again = true;
                return;
            }
            Ask(t, S::AwaitKeepAlive, [&] { SendCommand(qvcmd::GetParameters, {}); });
            return;
        case S::AwaitKeepAlive:
            if (IsReply(f, qvcmd::GetParameters, 35)) {
                Stamp = t;
                SetState(S::Connected);
            } else if (Elapsed(ReplyTimeout(), t)) {
                // Counted per reply time-out: a late reply or one that comes
                // in pieces keeps the connection; a silent device is
                // connected again.
                AskAgainOrGiveUp(t, [&] { SendCommand(qvcmd::GetParameters, {}); },
                                 [&] { SetState(S::AskProtocol); });
            }
            return;
        default:
            SetState(S::Connected);
            return;
    }
}

}  // namespace qv
