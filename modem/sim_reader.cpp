/*
 * Handles restricted SIM access (+CRSM) for the modem's file record. Each permitted poll queues a
 * STATUS request for each file that asks for one and reads elementary files from where each read
 * stands, in pieces or by record. It also scans file ids 1000h to 1FFFh, one id at a time, for
 * files not yet known. CommandDone keeps the parameters of each outgoing +CRSM command in
 * parameters_; ReceiveLine pairs the +CRSM: answer with them, so Answer can store status or
 * contents in the right file or mark it refused. support_ is 0 after a restart, 1 once status
 * words arrive and 2 after an error showing no SIM access, which stops polling.
 */
#include "modem/sim_reader.h"

#include <algorithm>

#include "core/ascii.h"
#include "core/hex_text.h"
#include "core/tokenizer.h"
#include "modem/gsm_modem.h"

namespace qv {

namespace {

// The answer of a successful command that reads: hexadecimal digits in
// pairs, at least one pair.
bool IsHexBytes(std::string_view text) {
    // Non-empty with an even count of hex digits, two digits per byte.
    if (text.empty() || text.size() % 2 != 0) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return HexDigitValue(c, -1) >= 0; });
}

// A plain decimal number of at most six digits, else -1.
int DecimalItem(std::string_view item) {
    // Six digits at most keeps the value at or below 999999, well inside int; signs, spaces or an
    // empty item give -1.
    if (item.empty() || item.size() > 6 || !std::all_of(item.begin(), item.end(), IsDigit)) return -1;
    int value = 0;
    for (const char c : item) value = value * 10 + (c - '0');
    return value;
}

bool IsByte(int value) { return value >= 0 && value <= 255; }

// STATUS, READ BINARY and READ RECORD of 27.007 restricted SIM access.
constexpr int kCrsmStatus = 242;
constexpr int kCrsmReadBinary = 176;
constexpr int kCrsmReadRecord = 178;
constexpr int kCrsmUpdateBinary = 214;
constexpr int kCrsmUpdateRecord = 220;
// READ RECORD mode: the record whose number P1 gives.
constexpr int kRecordAbsolute = 4;

}  // namespace

TCrsmParameters ReadCrsmParameters(const std::string& Parameters) {
    TCrsmParameters p;
    std::string rest = Parameters;
    int* const fields[] = {&p.command, &p.fileId, &p.p1, &p.p2, &p.p3};
    // Items are cut at commas and trimmed. The first five fill command, file id, P1, P2 and P3,
    // with -1 where an item is not a plain number, and count counts every item. Example:
    // 176,28542,0,0,255 is READ BINARY of file 28542 from offset 0 for 255 bytes, count 5;
    // 242,28542 gives count 2.
    while (!rest.empty()) {
        const std::string item = TrimControls(CutItem(rest, true, ","));
        if (p.count < 5) *fields[p.count] = DecimalItem(item);
        ++p.count;
    }
    return p;
}

VOrvModemPerif_SIM::VOrvModemPerif_SIM(VOrvModem& Modem, TNotifyVOrvSIMFileEvent* Event,
                                       VOrvModemPerifRecord_SIM& Record)
    : VOrvModemPerif(Modem), record_(Record), event_(Event) {
    // Record notices reach the external event with the modem as sender, only while an event
    // pointer is attached and holds a target.
    record_.OnNotify = [this](VOrvSIMfile* file) {
        if (event_ && *event_) (*event_)(&this->Modem(), file);
    };
}

void VOrvModemPerif_SIM::SetCommand(int Command) {
    command_ = Command;
    if (Command == kSimNone || Command == kSimAnswered) Engine().EndCurrentCommand();
}

void VOrvModemPerif_SIM::NoSimAccess(std::uint32_t TheTime) {
    // Value 2 keeps PollActive from queueing anything until Restart sets support_ back to 0.
    support_ = 2;
    record_.SetAvailability(kSIMAccessNotSupported);
    SetStartTick(TheTime);
}

void VOrvModemPerif_SIM::PollActive(std::uint32_t TheTime) {
    if (!WaitOver(TheTime)) return;
    if (support_ == 2 || !MaySend(TheTime)) return;
    for (const auto& file : record_.Files()) {
        // A refused file gets no more requests. The others get a STATUS request while they ask for
        // one and, if they are elementary files, their next read.
        if (file->StatusRefused()) continue;
        if (file->StatusRequest()) AddCommand("+CRSM=242," + std::to_string(file->FileId()), false, false);
        auto* ef = dynamic_cast<VOrvSIMfileE*>(file.get());
        if (ef && (ef->ContentsRequest() || ef->ReadFromStart() != 0)) QueueRead(*ef);
    }
    QueueScan();
}

void VOrvModemPerif_SIM::QueueRead(VOrvSIMfileE& File) {
    const std::string id = std::to_string(File.FileId());
    switch (File.Structure()) {
    case vsfsTransparent: {
        // P3 is one byte: a longer file goes in pieces, each from where the
        // read stands (from the start while that is asked for).
        const int offset = File.ReadFromStart() != 0 ? 0 : File.ReadLength();
        // The count is what is left of the file, capped at one piece. An offset above FFFFh does
        // not fit P1 and P2; example: offset 300 goes out as P1 1, P2 44.
        const int count = std::min(kSIMReadPiece, File.FileSize() - offset);
        if (count <= 0 || offset > 0xFFFF) return;
        AddCommand("+CRSM=176," + id + "," + std::to_string(offset >> 8) + "," + std::to_string(offset & 0xFF) + "," +
                       std::to_string(count),
                   false, false);
        return;
    }
    case vsfsLinearFixed:
    case vsfsCyclic: {
        const int length = File.RecordLength();
        // P3 is one byte, so a record of unknown length or longer than 255 bytes is not read.
        if (length <= 0 || length > 255) return;
        // Record 0 is the current record, which the card gives first; its
        // answer is stored as record 1.
        const int record = File.ReadFromStart() != 0 ? (File.ReadFromStart() - 1) / length
                                                     : File.ReadLength() / length + 1;
        // Example: record length 20 with 40 bytes read asks for record 3, which Answer stores at
        // offset (3 - 1) * 20 = 40. A record number above 255 does not fit P1.
        if (record > 255) return;
        AddCommand("+CRSM=178," + id + "," + std::to_string(record) + ",4," + std::to_string(length), false, false);
        return;
    }
    case vsfsUnknown: return;
    }
}

void VOrvModemPerif_SIM::QueueScan() {
    int position = record_.ScanPosition();
    // A negative position means the scan is over.
    if (position < 0) return;
    int candidate = 0;
    do {
        candidate = 0x1000 + position;
        // Each step moves one id on, and ids the record already holds are skipped. Example:
        // position 0 gives candidate 1000h and next position 1; position 4096 gives (4098 % 4098)
        // - 1 = -1.
        position = (position + 2) % 4098 - 1;
    } while (position >= 0 && record_.FindFile(static_cast<std::uint16_t>(candidate)));
    // The step past 1FFFh ends the scan without asking it.
    if (position < 0) {
        record_.SetScanPosition(-1);
        return;
    }
    // The position moves on only when the command was queued, so a candidate that could not go out
    // is tried again on the next poll.
    if (AddCommand("+CRSM=242," + std::to_string(candidate), false, true)) record_.SetScanPosition(position);
}

void VOrvModemPerif_SIM::CommandDone(std::uint32_t, std::string& Commands) {
    if (!HeadIs(Commands, "+CRSM")) return;
    std::string rest = Commands;
    std::string parameters;
    // ClaimCommand works on a copy. Commands is replaced by what follows the claimed command only
    // when the form is kept, and a set form without parameters is left unclaimed.
    switch (ClaimCommand(rest, "+CRSM", &parameters)) {
    case TCommandForm::Read: command_ = kSimRead; break;
    case TCommandForm::Test: command_ = kSimTest; break;
    case TCommandForm::Set:
        if (parameters.empty()) return;
        command_ = kSimCommand;
        parameters_ = std::move(parameters);
        break;
    default: return;
    }
    Commands = std::move(rest);
}

void VOrvModemPerif_SIM::Answer(std::uint32_t TheTime, const std::string& Text) {
    std::string rest = Text;
    // The answer reads sw1,sw2,response; a missing or non-numeric status word becomes -1.
    const int sw1 = DecimalItem(TrimControls(CutItem(rest, true, ",")));
    const int sw2 = DecimalItem(TrimControls(CutItem(rest, true, ",")));
    const std::string response = TrimControls(CutItem(rest, true, ","));
    const TCrsmParameters p = ReadCrsmParameters(parameters_);
    const bool idInRange = p.fileId >= 1 && p.fileId <= 0xFFFF;
    // The file is found from the parameters of the command in flight; an id out of range finds
    // none.
    VOrvSIMfile* file = idInRange ? record_.FindFile(static_cast<std::uint16_t>(p.fileId)) : nullptr;
    const bool words = IsByte(sw1) && IsByte(sw2);
    // Any pair of byte-sized status words shows that SIM access works, whether or not the card
    // succeeded.
    if (words) {
        support_ = 1;
        record_.SetAvailability(kSIMAccessWorks);
    }
    const bool reads = p.command == kCrsmStatus || p.command == kCrsmReadBinary || p.command == kCrsmReadRecord;
    // A refusal of the card, any other status word, or a success without
    // the data asked for: the file gets no more requests (the same request
    // would otherwise go out on every poll).
    const bool success = words && sw1 == 0x90 && sw2 <= 0x0F;
    if (!success || (reads && !IsHexBytes(response))) {
        if (file) file->SetStatusRefused(true);
        return;
    }
    switch (p.command) {
    case kCrsmStatus:
        if (!idInRange) return;
        (file ? *file : record_.AddFile(static_cast<std::uint16_t>(p.fileId), {}, {})).SetStatus(response);
        return;
    case kCrsmReadBinary:
        if (IsByte(p.p1) && IsByte(p.p2) && p.p3 >= 0)
            if (auto* ef = dynamic_cast<VOrvSIMfileE*>(file)) ef->StoreContents(TheTime, p.p1 * 256 + p.p2, response);
        return;
    case kCrsmReadRecord:
        if (IsByte(p.p1) && p.p2 == kRecordAbsolute) {
            auto* ef = dynamic_cast<VOrvSIMfileE*>(file);
            // Record 0, the current record, is stored as record 1, matching how QueueRead numbers
            // a read from the start.
            const int record = p.p1 == 0 ? 1 : p.p1;
            if (ef && ef->RecordLength() > 0) ef->StoreContents(TheTime, (record - 1) * ef->RecordLength(), response);
        }
        return;
    // A successful update stores nothing.
    default: return;
    }
}

void VOrvModemPerif_SIM::ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance, bool& Handled) {
    const TFinalKind final = FinalKind(Line);
    if (final == TFinalKind::None) {
        bool error = false;
        const std::string text = ExtractBetweenTextEx(Line, "+CRSM: ", "\r\n", error);
        if (error) return;
        // A +CRSM: line while no set command is current belongs to a later command.
        if (command_ != kSimCommand) {
            Advance = true;
            return;
        }
        Handled = true;
        // The command is ended before the answer is stored.
        SetCommand(kSimAnswered);
        Answer(TheTime, text);
        return;
    }
    if (final == TFinalKind::Error) {
        // Which refusals mean that the modem has no SIM access at all: of the
        // test command, of a bare STATUS, of a READ BINARY inside the file.
        bool noAccess = command_ == kSimTest;
        // Example: P1 0, P2 0, P3 255 on a known 300-byte transparent file lies inside it, so an
        // error to that read means no access.
        if (command_ == kSimCommand) {
            const TCrsmParameters p = ReadCrsmParameters(parameters_);
            VOrvSIMfile* file =
                p.fileId >= 1 && p.fileId <= 0xFFFF ? record_.FindFile(static_cast<std::uint16_t>(p.fileId)) : nullptr;
            auto* ef = dynamic_cast<VOrvSIMfileE*>(file);
            if (file && p.command == kCrsmStatus && p.count == 2) noAccess = true;
            if (ef && p.command == kCrsmReadBinary && ef->Structure() == vsfsTransparent && p.p3 > 0 &&
                IsByte(p.p1) && p.p2 >= 0 && p.p1 * 256 + p.p2 + p.p3 <= ef->FileSize())
                noAccess = true;
        }
        if (noAccess) {
            NoSimAccess(TheTime);
            Handled = true;
        }
    }
    // Any final line ends the command.
    if (command_ != kSimNone) SetCommand(kSimNone);
}

void VOrvModemPerif_SIM::EstimateReplyTime(std::uint32_t& Ms, std::string& Commands) {
    if (!HeadIs(Commands, "+CRSM=")) return;
    std::string rest = Commands.substr(6);
    const TCrsmParameters p = ReadCrsmParameters(ReadParameterList(rest));
    if (p.command == kCrsmUpdateBinary || p.command == kCrsmUpdateRecord) Ms += 10000;
    // A read takes 2 s plus 3 ms per byte of P3, and an update adds 10 s. Example: P3 255 gives
    // 2765 ms for a read and 12765 ms for an update.
    Ms += 2000 + 3 * static_cast<std::uint32_t>(std::max(p.p3, 0));
    // Commands keeps what ReadParameterList left after this command's parameters.
    Commands = std::move(rest);
}

void VOrvModemPerif_SIM::Restart(std::uint32_t TheTime) {
    // command_ is cleared before the base restart; afterwards support is unknown again and the
    // record is rebuilt.
    command_ = kSimNone;
    VOrvModemPerif::Restart(TheTime);
    support_ = 0;
    record_.Rebuild();
}

void VOrvModemPerif_SIM::Detach() {
    VOrvModemPerif::Detach();
    // The OnNotify hook stays set but forwards nothing once the event pointer is cleared.
    event_ = nullptr;
}

}  // namespace qv
