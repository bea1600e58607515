/*
 * Drives the connection and connected phases of this component's engine through a state machine
 * that the shared base steps, each step given the time and the frame received, if any. Connecting
 * goes from AskProtocol to AskVersion, Identify and AskParameters; the parameters reply fills the
 * owner's sizes and leads to Announce. Connected closes an exchange when asked to, starts a write
 * before a read, enters monitoring on a status frame, and probes again from AskProtocol after the
 * idle timeout. DataPoll keeps the latest status frame's decoded values and when it came.
 */
#include "link/qv6v3.h"

#include "link/frame.h"
#include "link/qv6v3_shared_impl.h"
#include "platform/wall_clock.h"

namespace qv {

// The shared engine's member definitions, included from the shared header, are generated here for
// this component's states.
template class TQVGen34Internal<TQV6v3State>;

// -------------------------------------------------------------------- TQV6v3

TQV6v3::TQV6v3(TQVComponentKey key) : TQVGen34Component(key) { Engine = std::make_unique<TQV6v3Internal>(this); }

// The items go first, with the engine's references to them; the base then
// tells a monitoring window to drop its own.
TQV6v3::~TQV6v3() { Engine3().ClearMonInfo(true); }

// ------------------------------------------------------------ TQV6v3Internal

TQV6v3Internal::TQV6v3Internal(TQV6v3* owner) : TQVGen34Internal(owner, kStates, 3) {}

void TQV6v3Internal::DataPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                              std::string_view Data, bool& processed) {
    // Frames already taken, and any channel other than the null one, skip the base's DataPoll as
    // well.
    if (processed || Channel != nullptr) return;
    // The frame is still handed on to the base after its values are kept.
    if (Data.size() >= 5 && FrameByte(Data, 0) == qvcmd::StatusReply) {
        DeviceStatus = DecodeParams(Data);
        DeviceStatusTime = LocalNow();
    }
    TQVGen34Internal::DataPoll(Sender, Channel, TheTime, Data, processed);
}


// -------------------------------------------------------------- connecting

void TQV6v3Internal::Connecting(std::uint32_t t, std::string_view f, bool& again) {
    switch (GetState()) {
        case S::AskProtocol:
            // With no request pending, the engine drops to Idle and steps again at once.
            if (!AnyRequest()) {
                SetState(S::Idle);
                again = true;
            } else if (GoAhead(f)) {
                Owner->DoScriptNotifyConnect(TConnState::Connecting);
                Ask(t, S::AwaitProtocol, [&] {
                    SendRaw("\r");
                    SendCommand(qvcmd::GetProtocol, {});
                    if (!OverModem()) SendEndExchange();
                });
            } else if (Elapsed(IdleTimeout(), t)) {
                // No status frame: wait for the next, or take the device for dead.
                AskAgainOrGiveUp(t, [] {}, [&] { DeviceDead(); });
            }
            return;
        case S::AskVersion:
            if (!AnyRequest()) {
                SetState(S::Idle);
                again = true;
                return;
            }
            if (GoAhead(f)) {
                Ask(t, S::AwaitVersion, [&] {
                    SendCommand(qvcmd::GetVersion, {});
                    if (!OverModem()) SendEndExchange();
                });
            }
            // The check runs even on a step that just asked; restamping repeats the Idle notice
            // once per idle timeout rather than on every step.
            if (Elapsed(IdleTimeout(), t)) {
                Owner->DoScriptNotifyConnect(TConnState::Idle);
                Stamp = t;
            }
            return;
        case S::Identify:
            // Identification runs only on a step without a frame.
            if (f.empty()) IdentifyDevice(t, S::AskParameters);
            return;
        case S::AskParameters:
            if (GoAhead(f)) {
                // The old monitoring info is dropped before the parameters reply sets a new
                // MonInfoLength.
                ClearMonInfo(true);
                Owner->DoChangeMonitoring(true);
                Ask(t, S::AwaitParameters, [&] {
                    SendCommand(qvcmd::GetParameters, {});
                    if (!OverModem()) SendEndExchange();
                });
            }
            if (Elapsed(IdleTimeout(), t)) {
                Owner->DoScriptNotifyConnect(TConnState::Idle);
                Stamp = t;
            }
            return;
        case S::AwaitParameters:
            if (IsReply(f, qvcmd::GetParameters, 15)) {
                const auto p = DecodeParams(f);
                // Each value is a low byte then a high byte: p[2] = 0x00 and p[3] = 0x02 give a
                // segment size of 512.
                Owner34->ParameterA = p[0] + 256u * p[1];
                Owner34->WriteSegmentSize = p[2] + 256 * p[3];
                MonInfoLength = static_cast<std::uint16_t>(p[4] + 256 * p[5]);
                SetState(S::Announce);
                // The kJustConnected mark lets the first Connected step skip the pacing below.
                Retries = kJustConnected;
                Stamp = t;
                again = true;
            } else if (Elapsed(ReplyTimeout(), t)) {
                AskAgainOrGiveUp(t, AskFrom(S::AskParameters), [&] { GiveUpAndStop("QVuni_NoParameters"); });
            }
            return;
        case S::Announce:
            return Announce(again);
        default:
            SetState(S::Idle);
            return;
    }
}

// -------------------------------------------------- connected and closing

void TQV6v3Internal::Connected(std::uint32_t t, std::string_view f, bool& again) {
    if (GetState() == S::CloseExchange) {
        // Over a modem no end of exchange is sent, so closing returns to Connected at once.
        if (OverModem()) {
            SetState(S::Connected);
            again = true;
            return;
        }
        Ask(t, S::AwaitClose, [&] { SendEndExchange(); });
        Retries = 4;
        return;
    }
    if (GetState() == S::AwaitClose) {
        if (IsReply(f, qvcmd::EndExchange)) {
            SetState(S::Connected);
            again = true;
        } else if (Elapsed(ReplyTimeout(), t)) {
            // Even when the retries run out, the engine goes back to Connected rather than
            // failing.
            AskAgainOrGiveUp(t, [&] { SendEndExchange(); }, [&] { SetState(S::Connected); });
        }
        return;
    }
    // State 12.
    if (!AnyRequest() && Owner->GetCallDepth() == 1) {
        SetState(S::GivenUp);
        again = true;
        return;
    }
    // Pacing: on a direct line a step acts once 100 ms have elapsed; over a modem with no job
    // pending, once 2000 ms have.
    if (Retries != kJustConnected) {
        if (!OverModem() && !Elapsed(100, t)) return;
        if (OverModem() && !Owner->GetReadRequest() && !Owner->GetWriteRequest() && !Elapsed(2000, t)) return;
    }
    // Held, the engine only keeps the exchange going.
    const bool held = Owner->GetJobsHeld();
    // A pending write goes before a pending read.
    if (!held && Owner->GetWriteRequest()) return StartWrite(t);
    if (!held && Owner->GetReadRequest()) return StartRead(t);
    // Over a modem, where no status frames are awaited, 500 ms elapsing takes the place of a
    // status frame.
    if (IsFrame(f, qvcmd::StatusReply) || (OverModem() && Elapsed(500, t))) {
        Stamp = t;
        Retries = 4;
        if (!held && Owner->GetWantMonitoring()) {
            SetState(S::MonitorStart);
            // The begin-mode frame goes only over a direct line.
            if (!OverModem()) SendBeginMode(0x00);
            Owner->ClearProgress();
            CycleStart = t;
            again = true;
            return;
        }
        if (!OverModem() && Owner->GetActivity() == qvuniActive) SendEndExchange();
    }
    if (Elapsed(IdleTimeout(), t)) {
        // A device silent since the connection still counts its time-outs.
        if (Retries == kJustConnected) Retries = 4;
        // Going back to AskProtocol checks again that the device answers.
        SetState(S::AskProtocol);
    }
}

}  // namespace qv
