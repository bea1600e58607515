#include "modem/obex.h"

#include "core/ticks.h"
#include "modem/gsm_modem.h"
#include "modem/line_cut.h"
#include "modem/obex_packet.h"

namespace qv {

// ------------------------------------------------------------------ record

VOrvOBEXObject& VOrvModemPerifRecord_OBEX::Request(const std::string& Name) {
    if (VOrvOBEXObject* found = Find(Name)) return *found;
    objects_.push_back(std::make_unique<VOrvOBEXObject>(Name));
    return *objects_.back();
}

VOrvOBEXObject* VOrvModemPerifRecord_OBEX::Find(std::string_view Name) const {
    for (const auto& o : objects_)
        if (o->Name() == Name) return o.get();
    return nullptr;
}

VOrvOBEXObject* VOrvModemPerifRecord_OBEX::FirstMissing() const {
    for (const auto& o : objects_)
        if (o->Missing()) return o.get();
    return nullptr;
}

void VOrvModemPerifRecord_OBEX::Store(VOrvOBEXObject& Object, std::string Content) {
    Object.content_ = std::move(Content);
    Object.fetched_ = true;
    if (OnStored) OnStored(Object.Name());
}

void VOrvModemPerifRecord_OBEX::ForgetFailures() {
    for (const auto& o : objects_) o->failed_ = false;
}

// ----------------------------------------------------------------- handler

VOrvModemPerif_OBEX::VOrvModemPerif_OBEX(VOrvModem& Modem, TNotifyStringEvent* Event,
                                         VOrvModemPerifRecord_OBEX& Record)
    : VOrvModemPerif(Modem), record_(Record), event_(Event) {
    record_.OnStored = [this](const std::string& name) {
        if (event_ && *event_) (*event_)(&this->Modem(), name);
    };
}

VOrvModemPerif_OBEX::~VOrvModemPerif_OBEX() { record_.OnStored = nullptr; }

void VOrvModemPerif_OBEX::PollActive(std::uint32_t TheTime) {
    if (!WaitOver(TheTime)) return;
    // One "AT*EOBEX" a session: its answer moves the step on.
    if (step_ != TObexStep::Idle || support_ == 2 || otherMaker_) return;
    if (!record_.FirstMissing() || !MaySend(TheTime)) return;
    SendRawLine(TheTime, "AT*EOBEX");
}

void VOrvModemPerif_OBEX::CommandDone(std::uint32_t, std::string& Commands) {
    if (!HeadIs(Commands, "*EOBEX")) return;
    CutFirstCommand(Commands);
    step_ = TObexStep::CommandSent;
}

void VOrvModemPerif_OBEX::ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance,
                                      bool& Handled) {
    using R = VOrvDECTModemResult;
    R result = Engine().CurrentResult();
    if (result == R::Dropped) result = Modem().ClassifyResult(Line);
    if (result == R::Intermediate) return;
    if (result == R::Connect) {
        if (step_ == TObexStep::CommandSent) {
            support_ = 1;
            step_ = TObexStep::ConnectDue;
        } else {
            Advance = true;
        }
        return;
    }
    // Any other answer to "AT*EOBEX" (OK, NO CARRIER ...) opened no session
    // either: asked again, it would be asked at every poll.
    if (step_ == TObexStep::CommandSent) {
        support_ = 2;
        SetStartTick(TheTime);
        Handled = true;
    }
    step_ = TObexStep::Idle;
    closing_ = false;
}

void VOrvModemPerif_OBEX::Send(std::uint32_t TheTime, const std::string& Packet, TObexStep Next) {
    step_ = Next;
    sentTick_ = TheTime;
    SendRaw(TheTime, Packet);
}

void VOrvModemPerif_OBEX::PollOBEX(std::uint32_t TheTime) {
    switch (step_) {
    case TObexStep::CommandSent:
        // The tracker took the link at the CR of the phone's "CONNECT"; when
        // a read cut the line there, the line never reached the engine. The
        // session has begun all the same.
        support_ = 1;
        Engine().EndCurrentCommand();
        [[fallthrough]];
    case TObexStep::ConnectDue:
        Send(TheTime, ObexConnectPacket(), TObexStep::ConnectSent);
        break;
    case TObexStep::SessionOpen:
        for (VOrvOBEXObject* next = closing_ ? nullptr : record_.FirstMissing(); next;
             next = record_.FirstMissing()) {
            if (const auto get = ObexGetPacket(next->Name())) {
                name_ = next->Name();
                body_.clear();
                Send(TheTime, *get, TObexStep::GetSent);
                return;
            }
            // A name no packet can carry.
            record_.MarkFailed(*next);
        }
        closing_ = false;
        Send(TheTime, ObexDisconnectPacket(), TObexStep::DisconnectSent);
        break;
    case TObexStep::ContinueDue:
        Send(TheTime, ObexContinueGetPacket(), TObexStep::GetSent);
        break;
    default:
        break;
    }
}

void VOrvModemPerif_OBEX::OBEXReceived(std::uint32_t Now, std::string_view Data) {
    TObexResponse response;
    if (!ReadObexResponse(Data, response)) return;
    const bool good = response.code == kObexContinue || response.code == kObexSuccess;
    switch (step_) {
    case TObexStep::ConnectSent:
        if (!good) {
            SessionFailed();
            return;
        }
        if (const auto max = ObexConnectMaxPacket(response.rest)) record_.SetMaxPacketLength(*max);
        step_ = TObexStep::SessionOpen;
        break;
    case TObexStep::GetSent: {
        if (!good) {
            SessionFailed();
            return;
        }
        std::string_view rest = response.rest;
        TObexHeader header;
        while (NextObexHeader(rest, header)) {
            if (header.id == kObexBody) {
                body_ += header.value;
            } else if (header.id == kObexEndOfBody) {
                body_ += header.value;
                Got(body_);
                return;
            }
        }
        // Continue asks for the next GET, also when it brought no Body;
        // Success ends the object, also without an End-of-Body, unless a
        // header was broken (its GET then runs out of time).
        if (response.code == kObexContinue)
            step_ = TObexStep::ContinueDue;
        else if (rest.empty())
            Got(body_);
        break;
    }
    case TObexStep::DisconnectSent:
        step_ = TObexStep::Idle;
        record_.SetMaxPacketLength(-1);
        // Only Success brings the phone (and the tracker) back to commands.
        if (response.code != kObexSuccess) {
            ModeLost();
        } else {
            closed_ = true;
            sentTick_ = Now;
        }
        break;
    default:
        break;
    }
}

void VOrvModemPerif_OBEX::Got(std::string_view Content) {
    const std::string content(Content);
    body_.clear();
    step_ = TObexStep::SessionOpen;
    record_.Store(record_.Request(name_), content);
}

void VOrvModemPerif_OBEX::SessionFailed() {
    if (step_ == TObexStep::GetSent) {
        if (VOrvOBEXObject* o = record_.Find(name_)) record_.MarkFailed(*o);
    } else {
        // No session: nothing can be fetched until the next restart.
        while (VOrvOBEXObject* o = record_.FirstMissing()) record_.MarkFailed(*o);
    }
    body_.clear();
    closing_ = true;
    step_ = TObexStep::SessionOpen;
}

void VOrvModemPerif_OBEX::ModeLost() {
    auto& mode = Engine().DataMode();
    if (!mode.IsKnown()) return;
    Engine().FireError(VOrvDECTModemError::Trace, "DataMode " + std::to_string(mode.GetValue()) + " -> " +
                                                      std::to_string(VOrvRecordIRO::kUnknown) + ": OBEX.timeout");
    mode.SetValue(VOrvRecordIRO::kUnknown);
}

void VOrvModemPerif_OBEX::Tick(std::uint32_t TheTime) {
    // A link that left the OBEX mode has taken the session with it.
    const auto& mode = Engine().DataMode();
    if (closed_) {
        // The tracker missed the DISCONNECT's response (on a real port the
        // report of the sent request may come after it): the link is found
        // again as after a failed DISCONNECT.
        if (!mode.IsKnown() || mode.GetValue() != VOrvModem::kObexNode || step_ != TObexStep::Idle) {
            closed_ = false;
        } else if (TicksElapsed(sentTick_, Engine().Timeouts().AfterError, TheTime)) {
            closed_ = false;
            ModeLost();
        }
    }
    if (step_ >= TObexStep::ConnectDue && mode.IsKnown() && mode.GetValue() != VOrvModem::kObexNode) {
        step_ = TObexStep::Idle;
        closing_ = false;
        record_.SetMaxPacketLength(-1);
        return;
    }
    if (step_ != TObexStep::ConnectSent && step_ != TObexStep::GetSent && step_ != TObexStep::DisconnectSent) return;
    if (!TicksElapsed(sentTick_, Engine().Timeouts().AfterError, TheTime)) return;
    if (step_ != TObexStep::DisconnectSent) {
        SessionFailed();
        return;
    }
    step_ = TObexStep::Idle;
    record_.SetMaxPacketLength(-1);
    ModeLost();
}

void VOrvModemPerif_OBEX::ModelQuirks(const std::string& Manufacturer, const std::string&) {
    if (Manufacturer.empty()) return;
    otherMaker_ = Manufacturer != "ERICSSON";
    if (otherMaker_) support_ = 2;
}

void VOrvModemPerif_OBEX::Restart(std::uint32_t TheTime) {
    step_ = TObexStep::Idle;
    closed_ = false;
    closing_ = false;
    body_.clear();
    record_.SetMaxPacketLength(-1);
    record_.ForgetFailures();
    VOrvModemPerif::Restart(TheTime);
}

void VOrvModemPerif_OBEX::ResetComm(std::uint32_t TheTime) {
    VOrvModemPerif::ResetComm(TheTime);
    support_ = otherMaker_ ? 2 : 0;
    // "AT*EOBEX" is forgotten with the rest of the command stream.
    if (step_ == TObexStep::CommandSent) step_ = TObexStep::Idle;
}

void VOrvModemPerif_OBEX::Detach() {
    VOrvModemPerif::Detach();
    event_ = nullptr;
}

}  // namespace qv
