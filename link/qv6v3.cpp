#include "link/qv6v3.h"

#include <algorithm>
#include <climits>

#include "core/ticks.h"
#include "link/frame.h"
#include "platform/wall_clock.h"

namespace qv {

namespace {

constexpr std::int32_t kJustConnected = INT32_MAX;
constexpr std::int32_t kWriteBlock = 20;  // bytes per write block
constexpr std::uint32_t kBeginModeWait = 1000;
constexpr std::uint32_t kReadSumWait = 1000;
constexpr std::uint32_t kReadSlotTimeout = 1000;
constexpr std::uint32_t kStatusWaitBeforeJob = 5000;
constexpr std::uint32_t kCommitTimeout = 30000;

}  // namespace

// -------------------------------------------------------------------- TQV6v3

TQV6v3::TQV6v3(TQVComponentKey key) : TQVMemoryComponent(key) { Engine = std::make_unique<TQV6v3Internal>(this); }

// The items go first, with the engine's references to them; the base then
// tells a monitoring window to drop its own.
TQV6v3::~TQV6v3() { Engine3().ClearMonInfo(true); }

// ------------------------------------------------------------ TQV6v3Internal

TQV6v3Internal::TQV6v3Internal(TQV6v3* owner) : TQVStepEngine(owner, kStates), Owner3(owner) {}

void TQV6v3Internal::DataPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                              std::string_view Data, bool& processed) {
    if (processed || Channel != nullptr) return;
    if (Data.size() >= 5 && FrameByte(Data, 0) == qvcmd::StatusReply) {
        DeviceStatus = DecodeParams(Data);
        DeviceStatusTime = LocalNow();
    }
    TQVStepEngine<S>::DataPoll(Sender, Channel, TheTime, Data, processed);
}

void TQV6v3Internal::RecvDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) {
    CutReceivedFrame(*Sender, Channel);
}

void TQV6v3Internal::SendDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) {
    CutSentFrame(*Sender, Channel);
}

void TQV6v3Internal::RunState(std::uint32_t t, std::string_view f, bool& again) {
    // The states are numbered by phase.
    const S state = GetState();
    if (state <= S::Announce) return Connecting(t, f, again);
    if (state <= S::AwaitClose) return Connected(t, f, again);
    if (state <= S::InfoDone) return Monitoring(t, f, again);
    if (state <= S::WriteReport) return Writing(t, f, again);
    return Reading(t, f, again);
}

// ----------------------------------------------------------------- helpers

bool TQV6v3Internal::OverModem() const { return Owner->GetActivity() == qvuniOverModem; }

bool TQV6v3Internal::GoAhead(std::string_view f) const { return OverModem() || IsFrame(f, qvcmd::StatusReply); }

void TQV6v3Internal::SendEndExchange() { SendCommand(qvcmd::EndExchange, {}); }

void TQV6v3Internal::SendBeginMode(std::uint8_t mode) {
    const std::uint8_t p[1] = {mode};
    SendCommand(qvcmd::BeginMode, p);
}

void TQV6v3Internal::SendGetSum(std::uint8_t area, std::int32_t length) {
    // Area, start address 0, length: as the other parameters, low first.
    const auto len = static_cast<std::uint16_t>(length);
    const std::uint8_t p[5] = {area, 0, 0, static_cast<std::uint8_t>(len & 0xFF),
                               static_cast<std::uint8_t>(len >> 8)};
    SendCommand(qvcmd::GetSum, p);
}

bool TQV6v3Internal::SumMatches(std::string_view f) const {
    return SumDigitsMatch(f, SumDigitsPos(2), Hex4(SumAccumulator & 0xFFFF));
}

void TQV6v3Internal::SumShowing(std::int32_t from, std::int32_t to) {
    for (std::int32_t a = from; a < to; ++a)
        SumAccumulator = (SumAccumulator + Owner3->GetShowingByte(a)) & 0xFFFF;
}

void TQV6v3Internal::SumMirror(std::int32_t from, std::int32_t to) {
    for (std::int32_t a = from; a < to; ++a)
        SumAccumulator = (SumAccumulator + Owner3->GetMirrorByte(a)) & 0xFFFF;
}

void TQV6v3Internal::GiveUp(const std::string& key, int severity) {
    if (!ErrorKey.empty()) return;
    ErrorSeverity = severity;
    ErrorKey = key;
}

bool TQV6v3Internal::ReportError() {
    Owner->DoError(ErrorSeverity, ErrorKey);
    if (ErrorSeverity == 0) {
        // Reported: a later error of this component is reported too.
        ErrorKey.clear();
        return true;
    }
    return false;
}

void TQV6v3Internal::GiveUpConnecting(const std::string& key, int severity) {
    GiveUp(key, severity);
    SetState(S::GivenUp);
    Owner->DropMonitoringRequest();
}

void TQV6v3Internal::SendReadBlock(std::uint8_t area, const TransferSlot& s) {
    const std::uint8_t p[4] = {area, static_cast<std::uint8_t>(s.address & 0xFF),
                               static_cast<std::uint8_t>((s.address >> 8) & 0xFF), static_cast<std::uint8_t>(s.count)};
    SendCommand(qvcmd::ReadBlock, p);
}

bool TQV6v3Internal::FreeSlot(std::int32_t address) {
    for (auto& s : TransferSlots)
        if (s.state == 1 && s.address == address) {
            s.state = 0;
            return true;
        }
    return false;
}

bool TQV6v3Internal::RunWindow(std::uint32_t t, std::uint32_t timeout, bool requestLasts,
                               const std::function<void(TransferSlot&)>& next,
                               const std::function<void(TransferSlot&)>& send) {
    for (auto& s : TransferSlots)
        if (s.state == 1 && TicksElapsed(s.sent, timeout, t)) s.state = 2;
    if (requestLasts)
        for (auto& s : TransferSlots)
            if (s.state == 0) next(s);
    bool sent = false, waiting = false;
    for (auto& s : TransferSlots) {
        if (requestLasts && (s.state == 0 || s.state == 2) && s.count > 0) {
            send(s);
            s.state = 1;
            s.sent = t;
            sent = true;
        }
        if (s.state == 1) waiting = true;
    }
    return !waiting && !sent;
}

// -------------------------------------------------------------- connecting

void TQV6v3Internal::Connecting(std::uint32_t t, std::string_view f, bool& again) {
    switch (GetState()) {
        case S::GivenUp:
            SetState(S::Idle);
            again = true;
            return;
        case S::Idle:
            if (ErrorSeverity != 0) {
                if (!ReportError()) {
                    const std::string key = ErrorKey;
                    const auto flags = static_cast<unsigned>(ErrorSeverity);
                    ErrorKey.clear();
                    ErrorSeverity = 0;
                    if (Owner3->ShowMessage) Owner3->ShowMessage(key, "Chyba", flags);
                }
            } else if (AnyRequest()) {
                SetState(S::AskProtocol);
                Retries = 4;
                Stamp = t;
            }
            return;
        case S::AskProtocol:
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
                AskAgainOrGiveUp(t, [] {}, [&] {
                    ErrorSeverity = kSeverityError;
                    ErrorKey = "QVuni_DeviceDead";
                    SetState(S::GivenUp);
                    Owner->DoScriptNotifyConnect(TConnState::Idle);
                    Stamp = t;
                });
            }
            return;
        case S::AwaitProtocol:
            if (IsReply(f, qvcmd::GetProtocol, 5)) {
                if (ProtocolGeneration(f) == 3) {
                    SetState(S::AskVersion);
                    Retries = 4;
                    Stamp = t;
                } else {
                    GiveUp("QVuni_ProtNot3", kSeverityError);
                    SetState(S::GivenUp);
                }
            } else if (Elapsed(ReplyTimeout(), t)) {
                AskAgainOrGiveUp(t, AskFrom(S::AskProtocol),
                                 [&] { GiveUpConnecting("QVuni_NoProtocol", kSeverityWarning); });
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
            if (Elapsed(IdleTimeout(), t)) {
                Owner->DoScriptNotifyConnect(TConnState::Idle);
                Stamp = t;
            }
            return;
        case S::AwaitVersion:
            if (IsReply(f, qvcmd::GetVersion, 13)) {
                VersionReply = f;
                SetState(S::Identify);
            } else if (Elapsed(ReplyTimeout(), t)) {
                AskAgainOrGiveUp(t, AskFrom(S::AskVersion), [&] { GiveUpConnecting("QVuni_NoVersion", kSeverityError); });
            }
            return;
        case S::Identify: {
            if (!f.empty()) return;
            const TDeviceVersion device = DecodeVersionReply(VersionReply);
            Owner->SetDevice(device.id, device.version);
            if (AnyRequest()) {
                SetState(S::AskParameters);
                Retries = 4;
                Stamp = t;
            } else {
                SetState(S::GivenUp);
            }
            return;
        }
        case S::AskParameters:
            if (GoAhead(f)) {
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
                Owner3->ParameterA = p[0] + 256u * p[1];
                Owner3->WriteSegmentSize = p[2] + 256 * p[3];
                MonInfoLength = static_cast<std::uint16_t>(p[4] + 256 * p[5]);
                SetState(S::Announce);
                Retries = kJustConnected;
                Stamp = t;
                again = true;
            } else if (Elapsed(ReplyTimeout(), t)) {
                AskAgainOrGiveUp(t, AskFrom(S::AskParameters), [&] {
                    GiveUp("QVuni_NoParameters", kSeverityError);
                    Owner->StopRequests(true);
                    SetState(S::GivenUp);
                });
            }
            return;
        case S::Announce:
            SetState(S::Connected);
            Owner->DoScriptNotifyConnect(TConnState::Connected);
            again = true;
            return;
        default:
            SetState(S::Idle);
            return;
    }
}

// -------------------------------------------------- connected and closing

void TQV6v3Internal::Connected(std::uint32_t t, std::string_view f, bool& again) {
    if (GetState() == S::CloseExchange) {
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
    if (Retries != kJustConnected) {
        if (!OverModem() && !Elapsed(100, t)) return;
        if (OverModem() && !Owner->GetReadRequest() && !Owner->GetWriteRequest() && !Elapsed(2000, t)) return;
    }
    if (Owner->GetWriteRequest()) {
        SetState(S::WriteGoAhead);
        Stamp = t;
        Owner->SetPosition(0);
        WriteOffset = 0;
        Owner->ClearProgress();
        WriteResult = TScriptState::Started;
        Owner->DoScriptNotifyWrite(TScriptState::Started);
        return;
    }
    if (Owner->GetReadRequest()) {
        SetState(S::ReadGoAhead);
        Stamp = t;  // the wait for the go-ahead is bounded
        Owner->SetPosition(0);
        ReadAddress = 0;
        Owner->ClearProgress();
        Owner->DoScriptNotifyRead(TScriptState::Started);
        return;
    }
    if (IsFrame(f, qvcmd::StatusReply) || (OverModem() && Elapsed(500, t))) {
        Stamp = t;
        Retries = 4;
        if (Owner->GetWantMonitoring()) {
            SetState(S::MonitorStart);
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
        SetState(S::AskProtocol);
    }
}

// ----------------------------------------------------------------- reading

void TQV6v3Internal::Reading(std::uint32_t t, std::string_view f, bool&) {
    switch (GetState()) {
        case S::ReadGoAhead:
            if (GoAhead(f)) {
                Retries = 4;
                Ask(t, S::ReadBeginMode, [&] {
                    if (!OverModem()) SendBeginMode(0x00);
                });
                CycleStart = t;
            } else if (Elapsed(kStatusWaitBeforeJob, t)) {
                // No status frame came to start the read: it fails instead of
                // waiting for ever.
                Owner->DoScriptNotifyRead(TScriptState::Failed);
                SetState(S::ReadEnd);
            }
            return;
        case S::ReadBeginMode:
            if (!Owner->GetReadRequest()) {
                SetState(S::CloseExchange);
                return;
            }
            if (OverModem() || IsReply(f, qvcmd::BeginMode)) {
                Owner->SetPosition(0);
                ReadAddress = 0;
                TransferSlots.assign(TransferWindow(), {});
                SetState(S::ReadBlocks);
            } else if (Elapsed(kBeginModeWait, t)) {
                SendBeginMode(0x00);
                Stamp = t;
            }
            return;
        case S::ReadBlocks: {
            if (IsReply(f, qvcmd::ReadBlock, 9) && AreaIs(f, qvareaConfig)) {
                const auto p = DecodeParams(f);
                const std::int32_t address = p[1] + 256 * p[2];
                std::int32_t count = 0;
                for (auto& s : TransferSlots)
                    if (s.state == 1 && s.address == address) {
                        s.state = 0;
                        count = s.count;
                        break;
                    }
                // Only the bytes that were asked for.
                if (count > 0 && Owner->GetReadRequest())
                    for (std::int32_t k = 0; k < count && 3 + static_cast<std::size_t>(k) < p.size(); ++k)
                        Owner3->SetMirrorByte(address + k, p[3 + static_cast<std::size_t>(k)], 0);
            }
            const std::int32_t length = Owner->GetLengthReading();
            std::int32_t progress = length;
            for (const auto& s : TransferSlots)
                if (s.state == 1) progress = std::min(progress, s.address);
            Owner->SetProgress(length > 0 ? static_cast<std::int32_t>(std::int64_t{progress} * 100 / length) : 50);
            const bool complete = RunWindow(
                t, kReadSlotTimeout, Owner->GetReadRequest(),
                [&](TransferSlot& s) {
                    Owner3->SkipMaskedAddresses(ReadAddress);
                    s.count = std::max(0, std::min(kReadBlock, Owner->GetLengthReading() - ReadAddress));
                    s.address = ReadAddress;
                    ReadAddress += s.count;
                },
                [&](TransferSlot& s) { SendReadBlock(qvareaConfig, s); });
            if (!complete) return;
            if (Owner->GetReadRequest()) {
                ReadAddress = Owner->GetLengthReading();
                Retries = 4;
                Ask(t, S::ReadSum, [&] { SendGetSum(qvareaConfig, ReadAddress); });
            } else {
                SetState(S::ReadEnd);
                Owner->DoScriptNotifyRead(TScriptState::Interrupted);
            }
            return;
        }
        case S::ReadSum:
            if (!Owner->GetReadRequest()) {
                Owner->DoScriptNotifyRead(TScriptState::Interrupted);
                SetState(S::CloseExchange);
                return;
            }
            if (f.size() < 9) {
                if (Elapsed(kReadSumWait, t)) {
                    AskAgainOrGiveUp(t, [&] { SendGetSum(qvareaConfig, ReadAddress); }, [&] {
                        SetState(S::ReadEnd);
                        Owner->DoScriptNotifyRead(TScriptState::Failed);
                    });
                }
                return;
            }
            if (IsReply(f, qvcmd::GetSum) && AreaIs(f, qvareaConfig)) {
                SumAccumulator = 0;
                SumMirror(0, ReadAddress);
                if (!SumMatches(f)) {
                    SetState(S::ReadEnd);
                    Owner->DoScriptNotifyRead(TScriptState::Failed);
                    return;
                }
                // The confirming second pass over the bytes read.
                for (std::int32_t a = 0; a < ReadAddress; ++a) Owner3->SetMirrorByte(a, Owner3->GetMirrorByte(a), 0);
                if (ReadAddress < Owner->GetLengthReading()) {
                    SetState(S::ReadBlocks);
                    Stamp = t;
                } else {
                    Owner3->GetPosition();  // moves the position past the bytes that need no reading
                    SetState(S::ReadEnd);
                    Owner->DoScriptNotifyRead(TScriptState::Finished);
                }
            }
            return;
        case S::ReadEnd:
            Owner->EndReadRequest();
            SetState(S::CloseExchange);
            Owner->DoScriptNotifyRead(TScriptState::Idle);
            return;
        default:
            SetState(S::CloseExchange);
            return;
    }
}

// ----------------------------------------------------------------- writing

void TQV6v3Internal::EndWrite(std::uint32_t t, TScriptState result) {
    Ask(t, S::WriteEnd, [&] { SendEndExchange(); });
    WriteResult = result;
    Retries = 4;
}

void TQV6v3Internal::Writing(std::uint32_t t, std::string_view f, bool& again) {
    switch (GetState()) {
        case S::WriteGoAhead:
            if (!Owner->GetWriteRequest()) {
                SetState(S::WriteEnd);
                WriteResult = TScriptState::Interrupted;
            } else if (GoAhead(f)) {
                Retries = 4;
                VerifyRetries = 3;
                Ask(t, S::WriteBeginMode, [&] { SendBeginMode(0x01); });
                CycleStart = t;
            } else if (Elapsed(kStatusWaitBeforeJob, t)) {
                EndWrite(t, TScriptState::Failed);
            }
            return;
        case S::WriteBeginMode:
            if (!Owner->GetWriteRequest()) {
                SetState(S::WriteEnd);
                WriteResult = TScriptState::Interrupted;
            } else if (OverModem() || IsReply(f, qvcmd::BeginMode)) {
                if (Owner3->WriteSegmentSize <= 0) {
                    // A device without a write buffer cannot take the image.
                    EndWrite(t, TScriptState::Failed);
                    return;
                }
                // The segment starts at the first address still to be
                // written, also when the write starts again after a sum
                // mismatch: the segments committed before are done.
                Owner->SetPosition(0);
                SegmentBase = Owner->GetPosition();
                WriteOffset = 0;
                TransferSlots.assign(TransferWindow(), {});
                SetState(S::WriteBlocks);
            } else if (Elapsed(kBeginModeWait, t)) {
                SetState(S::WriteGoAhead);
                Stamp = t;
            }
            return;
        case S::WriteBlocks: {
            if (IsReply(f, qvcmd::WriteBlock, 7) && AreaIs(f, qvareaWriteBuffer)) {
                // A damaged offset frees no slot: the block is sent again.
                if (const auto offset = CheckedDigitsLowFirst(f, 3, 4)) FreeSlot(static_cast<std::int32_t>(*offset));
            }
            const std::int32_t segment = Owner3->WriteSegmentSize;
            const std::int32_t length = Owner->GetLengthWriting();
            std::int32_t progress = std::min(segment, length - SegmentBase);
            for (const auto& s : TransferSlots)
                if (s.state == 1) progress = std::min(progress, s.address);
            if (length > 0)
                Owner->SetProgress(
                    static_cast<std::int32_t>((std::int64_t{SegmentBase} * 10 + std::int64_t{progress} * 5) * 100 /
                                              (std::int64_t{length} * 10)));
            const bool complete = RunWindow(
                t, BlockTimeout(), Owner->GetWriteRequest(),
                [&](TransferSlot& s) {
                    std::int32_t a = SegmentBase + WriteOffset;
                    Owner3->SkipMaskedAddresses(a);
                    if (a > SegmentBase + WriteOffset) {
                        if (WriteOffset > 0) {
                            // The commit copies the buffer whole: bytes skipped inside a
                            // segment would take whatever the buffer held. End it here.
                            s.count = 0;
                            return;
                        }
                        // Nothing in the buffer yet: the segment starts at the first
                        // byte that must be written.
                        SegmentBase = std::min(a, length);
                    }
                    // Never past the device's buffer.
                    WriteOffset = std::min(a - SegmentBase, segment);
                    s.count = std::max(0, std::min({kWriteBlock, length - SegmentBase - WriteOffset,
                                                    segment - WriteOffset}));
                    s.address = WriteOffset;
                    WriteOffset += s.count;
                },
                [&](TransferSlot& s) {
                    std::vector<std::uint8_t> p = {qvareaWriteBuffer, static_cast<std::uint8_t>(s.address & 0xFF),
                                                   static_cast<std::uint8_t>((s.address >> 8) & 0xFF)};
                    for (std::int32_t i = 0; i < s.count; ++i)
                        p.push_back(Owner3->GetShowingByte(SegmentBase + s.address + i));
                    SendCommand(qvcmd::WriteBlock, p);
                });
            if (!complete) return;
            if (Owner->GetWriteRequest() && WriteOffset == 0) {
                // Nothing is left to write: committing an empty buffer at the
                // end of the range would only risk an error for a done write.
                EndWrite(t, TScriptState::Finished);
            } else if (Owner->GetWriteRequest()) {
                Retries = 4;
                Ask(t, S::WriteBufferSum, [&] { SendGetSum(qvareaWriteBuffer, WriteOffset); });
            } else {
                SetState(S::WriteEnd);
                WriteResult = TScriptState::Interrupted;
            }
            return;
        }
        case S::WriteBufferSum:
        case S::WriteCommit:
            if (GetState() == S::WriteCommit && Elapsed(kCommitTimeout, t)) {
                EndWrite(t, TScriptState::Failed);
                return;
            }
            if (IsFrame(f, qvcmd::ErrorReply, 5)) {
                ErrorSeverity = kSeverityWarning;
                ErrorKey = ErrorReplyText(f, 3);
                Owner->DoDebug(0, ErrorKey);
                EndWrite(t, TScriptState::Failed);
                return;
            }
            if (GetState() == S::WriteCommit) {
                // The commit's state: 1 in progress (with the bytes copied
                // so far), 0 done.
                const auto commit = IsReply(f, qvcmd::CommitBlock, 5) ? ParamAt(f, 0) : std::nullopt;
                if (commit == 1 && f.size() >= 9) {
                    const std::int32_t done = static_cast<std::int32_t>(CheckedDigitsLowFirst(f, 3, 4).value_or(0));
                    const std::int32_t length = Owner->GetLengthWriting();
                    if (done >= 1 && length > 0) {
                        const std::int32_t r = std::min(Owner3->WriteSegmentSize, length - SegmentBase);
                        Owner->SetProgress(static_cast<std::int32_t>(
                            (std::int64_t{SegmentBase} * 10 + std::int64_t{done} * 4 + std::int64_t{r} * 6) * 100 /
                            (std::int64_t{length} * 10)));
                    }
                } else if (commit == 0) {
                    for (std::size_t i = 0; i < Committing.size(); ++i)
                        Owner3->SetMirrorByte(SegmentBase + static_cast<std::int32_t>(i), Committing[i], 2);
                    // The controller moves the position back below the
                    // segment when it sends the head of the memory last: the
                    // write goes on from there.
                    const bool movedBack = Owner->StoredPosition() < SegmentBase;
                    if (SegmentBase + WriteOffset < Owner->GetLengthWriting() || movedBack) {
                        // Step over the bytes up to the committed end that need
                        // no writing: one the image still marks to be read
                        // would start the same segments over and over. A byte
                        // edited meanwhile still stops it.
                        const std::int32_t end = SegmentBase + WriteOffset;
                        std::int32_t p = Owner->StoredPosition();
                        while (p < end && !(Owner3->GetActionMask(p) & 1)) ++p;
                        Owner->SetPosition(p);
                        SegmentBase = Owner->GetPosition();
                        SetState(S::WriteBlocks);
                        WriteOffset = 0;
                    } else {
                        EndWrite(t, TScriptState::Finished);
                    }
                }
                return;
            }
            // The sum of the buffer.
            if (f.size() < 9) {
                if (Elapsed(IdleTimeout(), t))
                    AskAgainOrGiveUp(t, [&] { SendGetSum(qvareaWriteBuffer, WriteOffset); },
                                     [&] { EndWrite(t, TScriptState::Failed); });
                return;
            }
            if (IsReply(f, qvcmd::GetSum) && AreaIs(f, qvareaWriteBuffer)) {
                SumAccumulator = 0;
                SumShowing(SegmentBase, SegmentBase + WriteOffset);
                if (SumMatches(f)) {
                    Committing.clear();
                    for (std::int32_t i = 0; i < WriteOffset; ++i)
                        Committing.push_back(Owner3->GetShowingByte(SegmentBase + i));
                    const auto p = CommitBlockParams(static_cast<std::uint16_t>(SegmentBase),
                                                     static_cast<std::uint16_t>(WriteOffset));
                    SendCommand(qvcmd::CommitBlock, p);
                    SetState(S::WriteCommit);
                } else if (--VerifyRetries < 1) {
                    EndWrite(t, TScriptState::Failed);
                } else {
                    if (!OverModem()) SendBeginMode(0x01);
                    SetState(S::WriteBeginMode);
                }
            }
            return;
        case S::WriteEnd:
            if (IsReply(f, qvcmd::EndExchange)) {
                SetState(S::WriteEnded);
            } else if (Elapsed(ReplyTimeout(), t)) {
                AskAgainOrGiveUp(t, [&] { SendEndExchange(); }, [&] {
                    SetState(S::WriteEnded);
                    WriteResult = TScriptState::Failed;
                });
            }
            return;
        case S::WriteEnded:
            if (!f.empty()) return;
            SetState(S::WriteReport);
            again = true;
            return;
        case S::WriteReport:
            if (!f.empty()) return;
            SetState(S::Connected);
            Owner->EndWriteRequest();
            if (ErrorSeverity != 0) ReportError();
            Owner->DoScriptNotifyWrite(WriteResult);
            Owner->DoScriptNotifyWrite(TScriptState::Idle);
            return;
        default:
            SetState(S::WriteEnd);
            WriteResult = TScriptState::Failed;
            return;
    }
}

}  // namespace qv
