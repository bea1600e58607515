/*
 * Polls a controller's registers over a node of the distribution tree and parses and formats
 * register names and values. On each timer poll, when no reply is awaited and the line has been
 * quiet long enough, Poll sends one framed request: pending writes first, then a run of
 * consecutive reads, then mixed reads. The decode handlers cut frames out of both buffers. The
 * send poll keeps the last good request in lastRequest_, and the receive poll matches each reply
 * against it before TakeValues hands the values to ValueReceived. waiting_, sentAt_, allowance_,
 * quietNeeded_ and lastRequest_ carry that exchange from call to call, and values_ stays sorted by
 * name so that Find can search it and consecutive registers lie next to each other.
 */
#include "core/ascii.h"
#include "link/fatek.h"

#include <algorithm>

#include "core/hex_text.h"
#include "core/ticks.h"
#include "link/frame.h"
#include "platform/clock.h"

namespace qv {

namespace {

constexpr char kStx = 0x02, kEtx = 0x03;
// STX, station, command code, error character, checksum, ETX.
constexpr std::size_t kMinFatekFrame = 9;
// Bytes before an STX are cut off at most this many at a time.
constexpr std::size_t kMaxNoise = 300;
// No request counts more registers than its two count digits can say.
constexpr std::int32_t kMaxCount = 255;

// ASCII only: letters outside a to z, and every non-letter byte, pass unchanged.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Sums every byte as unsigned, including the STX when a whole frame is given; Hex2 turns the whole
// sum into the text that FrameIsGood compares by its first two digits.
std::string Checksum(std::string_view bytes) {
    unsigned sum = 0;
    for (const char c : bytes) sum += static_cast<unsigned char>(c);
    return Hex2(sum);
}

// Two hexadecimal digits from `pos`, or -1.
int HexByte(std::string_view text, std::size_t pos) {
    // A field cut short gives -1, so a truncated checksum never equals a computed one.
    if (pos + 2 > text.size()) return -1;
    const int high = HexDigitValue(text[pos], -1), low = HexDigitValue(text[pos + 1], -1);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// A register is read while it was never seen or WatchRegister asked again; ValueReceived clears
// both conditions.
bool Candidate(const VOrvFatek_Value& v) { return !v.Known || v.ReadPending; }
// A 32-bit register counts twice against the C46 register limit.
std::int32_t Units(const VOrvFatek_Value& v) { return v.Kind == vof_k32 ? 2 : 1; }
std::int32_t Width(const VOrvFatek_Value& v) { return static_cast<std::int32_t>(RegisterValueWidth(v.Kind)); }

// What the register can hold of a value, as it reads back.
std::int32_t Held(std::uint8_t kind, std::int32_t value) {
    // Truncates the way the read-back does, so WritePending can clear: 70000 for a 16-bit register
    // becomes 4464, and any nonzero bit value becomes 1.
    switch (kind) {
        case vof_kBit: return value != 0 ? 1 : 0;
        case vof_k16: return static_cast<std::int16_t>(value);
        default: return value;
    }
}

}  // namespace

// ------------------------------------------------------------------ names

bool ParseRegisterName(std::string_view text, std::size_t& pos, std::string& name, std::uint8_t& kind) {
    // Reading past the end gives '\0', so empty or one-letter text fails the tests below instead
    // of indexing out of range.
    auto at = [&](std::size_t i) { return pos + i < text.size() ? Upper(text[pos + i]) : '\0'; };
    const char a = at(0), b = at(1);
    std::string prefix(1, a);
    std::size_t digits = 4;
    std::uint8_t k = vof_k16;
    // DD and DR are tested first, so they become 32-bit names before the plain D case (D followed
    // by a digit, 16-bit) can match; D followed by anything else fails, because D is not among the
    // bit letters.
    if (a == 'D' && (b == 'D' || b == 'R')) {
        prefix += b;
        digits = 5;
        k = vof_k32;
    } else if ((a == 'D' && IsDigit(b)) || a == 'R') {
        digits = 5;
    } else if (a == 'W' && (b == 'M' || b == 'X' || b == 'Y')) {
        prefix += b;
    } else if (a != '\0' && std::string_view("CMSTXY").find(a) != std::string_view::npos) {
        k = vof_kBit;
    } else {
        return false;
    }
    std::size_t p = pos + prefix.size();
    std::string number;
    while (number.size() < digits && p < text.size() && IsDigit(text[p])) number += text[p++];
    name = prefix + std::string(digits - number.size(), '0') + number;
    kind = k;
    pos = p;
    return true;
}

// Widths in hex digits: bit 1, 16-bit 4, 32-bit 8.
std::size_t RegisterValueWidth(std::uint8_t kind) { return kind == vof_kBit ? 1 : kind == vof_k16 ? 4 : 8; }

std::string FormatRegisterValue(std::uint8_t kind, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    switch (kind) {
        case vof_kBit: return value != 0 ? "1" : "0";
        case vof_k16: return Hex4(v & 0xFFFF);
        // High half first; the unsigned cast writes negative values in two's complement.
        default: return Hex4(v >> 16) + Hex4(v & 0xFFFF);
    }
}

bool ParseRegisterValue(std::string_view text, std::size_t& pos, std::uint8_t kind, std::int32_t& value) {
    const std::size_t width = RegisterValueWidth(kind);
    // The first test keeps size() - pos from wrapping around.
    if (pos > text.size() || text.size() - pos < width) return false;
    if (kind == vof_kBit) {
        if (text[pos] != '0' && text[pos] != '1') return false;
        value = text[pos++] - '0';
        return true;
    }
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const int digit = HexDigitValue(text[pos + i], -1);
        if (digit < 0) return false;
        v = v * 16 + static_cast<std::uint32_t>(digit);
    }
    // 16-bit values are sign-extended, as Held does, so an "FFFF" reply reads as -1 and matches a
    // written -1.
    value = kind == vof_k16 ? static_cast<std::int16_t>(v) : static_cast<std::int32_t>(v);
    pos += width;
    return true;
}

// Decimal increment with carry from the right: "M0019" gives "M0020". "M9999" carries into the
// prefix and gives an empty string, which ends the runs in ConsecutivePass and TakeValues.
std::string IncrementRegisterName(std::string_view name) {
    std::string next(name);
    for (std::size_t i = next.size(); i-- > 0;) {
        if (!IsDigit(next[i])) return {};
        if (next[i] < '9') {
            ++next[i];
            return next;
        }
        next[i] = '0';
    }
    return {};
}

// ------------------------------------------------------------- component

VOrvFatek::VOrvFatek() : node_(std::make_unique<VOrvDistributor>("VOrvFatek_Distr")) {
    // node_ is owned by the component, so these handlers capturing this go away together with it.
    node_->OnTimerPoll = [this](VOrvGeneralDistributor* sender, std::uint32_t time) { Poll(sender, time); };
    node_->OnComRecvDecode = [this](VOrvGeneralDistributor* sender, std::uint32_t time) { RecvDecode(sender, time); };
    node_->OnComSendDecode = [this](VOrvGeneralDistributor* sender, std::uint32_t time) { SendDecode(sender, time); };
    node_->OnComRecvPoll = [this](VOrvGeneralDistributor* sender, std::uint32_t time, std::string_view data,
                                  bool& processed) { DataPoll(sender, time, data, processed); };
    node_->OnComSendPoll = [this](VOrvGeneralDistributor* sender, std::uint32_t time, std::string_view data,
                                  bool& processed) { StoreRequest(sender, time, data, processed); };
    // Whatever arrives while the line must fall quiet starts the quiet anew.
    node_->OnComRecvTransfer = [this](VOrvGeneralDistributor*, std::uint32_t time, std::string_view data,
                                      VOrvGeneralDistributor*, bool) {
        if (quietNeeded_ && !data.empty()) quietFrom_ = time;
    };
}

VOrvFatek::~VOrvFatek() = default;

void VOrvFatek::SetAddress(std::string_view text) {
    // Short or non-hex text leaves the old address; only the first two characters are kept.
    if (text.size() < 2 || HexDigitValue(text[0], -1) < 0 || HexDigitValue(text[1], -1) < 0) return;
    address_.assign(text.substr(0, 2));
}

VOrvFatek_Value* VOrvFatek::Find(std::string_view name) {
    // Binary search; it relies on Add keeping values_ sorted.
    const auto it = std::lower_bound(values_.begin(), values_.end(), name,
                                     [](const VOrvFatek_Value& v, std::string_view n) { return v.Name < n; });
    return it != values_.end() && it->Name == name ? &*it : nullptr;
}

const VOrvFatek_Value* VOrvFatek::FindValue(std::string_view name) const {
    return const_cast<VOrvFatek*>(this)->Find(name);
}

VOrvFatek_Value* VOrvFatek::Add(std::string_view text) {
    std::size_t pos = 0;
    std::string name;
    std::uint8_t kind = vof_kBit;
    // The whole text must be the name.
    if (!ParseRegisterName(text, pos, name, kind) || pos != text.size()) return nullptr;
    // A known name returns its entry. Inserting can move the vector's elements, so a pointer from
    // an earlier Add or Find holds only until a new name is added.
    if (VOrvFatek_Value* known = Find(name)) return known;
    // Kept in name order as it grows.
    const auto it = std::lower_bound(values_.begin(), values_.end(), name,
                                     [](const VOrvFatek_Value& v, const std::string& n) { return v.Name < n; });
    VOrvFatek_Value value;
    value.Name = name;
    value.Kind = kind;
    return &*values_.insert(it, std::move(value));
}

bool VOrvFatek::WatchRegister(std::string_view name) {
    VOrvFatek_Value* v = Add(name);
    if (!v) return false;
    // Makes the register a read candidate again even when its value is known.
    v->ReadPending = true;
    return true;
}

bool VOrvFatek::WriteRegister(std::string_view name, std::int32_t value) {
    VOrvFatek_Value* v = Add(name);
    if (!v) return false;
    // Compared with what the controller reports back, which clears it.
    v->ValueToWrite = Held(v->Kind, value);
    // While set, each poll writes the register again, until a read-back or the acknowledged write
    // request carries this value.
    v->WritePending = true;
    return true;
}

void VOrvFatek::SetState(std::uint8_t state) {
    state_ = state;
    // Reported on every call, even when the state did not change.
    if (OnChangeState) OnChangeState(this, state);
}

void VOrvFatek::Error(const std::string& text) {
    if (OnError) OnError(this, text);
}

// ---------------------------------------------------------------- sending

void VOrvFatek::SendRequest(std::string_view request, std::int32_t allowance) {
    Send(request, allowance, GetTickCount());
}

void VOrvFatek::Send(std::string_view request, std::int32_t allowance, std::uint32_t TheTime) {
    // STX, station, request, the checksum of everything so far (STX included), then ETX.
    std::string frame(1, kStx);
    frame += address_;
    frame += request;
    frame += Checksum(frame);
    frame += kEtx;
    waiting_ = true;
    sentAt_ = TheTime;
    // Without an allowance, one and a half times the frame length is used: a 16-byte frame allows
    // 24, and Poll adds kQuietMs before giving up.
    allowance_ = allowance >= 0 ? allowance : static_cast<std::int32_t>(frame.size() * 3 / 2);
    quietNeeded_ = false;
    // SendComData takes the time by reference, so a copy is passed.
    std::uint32_t time = TheTime;
    node_->SendComData(time, frame);
}

void VOrvFatek::Poll(VOrvGeneralDistributor* Sender, std::uint32_t TheTime) {
    // Only an active component sends; a listener just decodes.
    if (activity_ != vof_amActive) return;
    if (waiting_) {
        if (TicksElapsed(sentAt_, static_cast<std::uint32_t>(allowance_) + kQuietMs, TheTime)) {
            // The request is given up, and forgotten: a reply that comes
            // after all is no reply to the next one, which waits until the
            // line has been quiet.
            waiting_ = false;
            lastRequest_.clear();
            quietNeeded_ = true;
            quietFrom_ = TheTime;
            SetState(0);
        }
        return;
    }
    // Set when a request was given up; any received byte restarts quietFrom_ through the receive
    // transfer handler.
    if (quietNeeded_) {
        if (!TicksElapsed(quietFrom_, kQuietMs, TheTime)) return;
        quietNeeded_ = false;
    }
    // One request per poll, in this order of priority; OnAdditionalQuery gets the poll only when
    // nothing is due.
    if (WritePass(TheTime) || ConsecutivePass(TheTime) || MixedPass(TheTime)) return;
    if (OnAdditionalQuery) OnAdditionalQuery(Sender, TheTime);
}

bool VOrvFatek::WritePass(std::uint32_t TheTime) {
    // Command 49: count, then name and value pairs. Two 16-bit D writes make 20 data bytes, and
    // S49 must be at least 22. An item that would go over is skipped, but a shorter one after it
    // may still fit.
    const auto& limits = Options.MaxCommLengths;
    std::string data;
    std::int32_t count = 0;
    for (const auto& v : values_) {
        if (!v.WritePending || count >= kMaxCount) continue;
        const std::string item = v.Name + FormatRegisterValue(v.Kind, v.ValueToWrite);
        if (static_cast<std::int32_t>(data.size() + item.size()) + 2 > limits.S49) continue;
        data += item;
        ++count;
    }
    if (count == 0) return false;
    Send("49" + Hex2(static_cast<unsigned>(count)) + data, static_cast<std::int32_t>(data.size()), TheTime);
    return true;
}

bool VOrvFatek::ConsecutivePass(std::uint32_t TheTime) {
    const auto& limits = Options.MaxCommLengths;
    struct Run {
        const VOrvFatek_Value* first = nullptr;
        std::string last;
        std::int32_t count = 0, units = 0, size = 0;
        bool full = false;  // ended by a limit
    } run;
    auto start = [&](const VOrvFatek_Value& v) {
        run = {&v, v.Name, 1, Units(v), Width(v), false};
        run.full = run.units >= limits.C46;
    };
    // Walks the sorted values for a run of read candidates whose names follow each other. A gap or
    // a non-candidate ends a run of three or more; a shorter one is dropped and a new one starts.
    // D00010 to D00012 due and D00013 known gives a count of three from "D00010" with 12 reply
    // digits.
    for (const auto& v : values_) {
        if (run.full) break;
        if (!Candidate(v)) {
            if (run.count >= 3) break;
            continue;
        }
        if (run.first && v.Name == IncrementRegisterName(run.last)) {
            // The controller's limits: data expected, registers (a 32-bit
            // one counts two) and the count's two digits.
            if (run.size + Width(v) + 2 >= limits.R46 || run.units + Units(v) > limits.C46 || run.count >= kMaxCount) {
                run.full = true;
                break;
            }
            run.last = v.Name;
            ++run.count;
            run.units += Units(v);
            run.size += Width(v);
            run.full = run.units >= limits.C46;
            continue;
        }
        if (run.count >= 3) break;
        start(v);
    }
    // A run is worth a request of its own from three registers on; fewer go
    // with the others.
    if (!run.first || (run.count < 3 && !run.full)) return false;
    Send("46" + Hex2(static_cast<unsigned>(run.count)) + run.first->Name, run.size, TheTime);
    return true;
}

bool VOrvFatek::MixedPass(std::uint32_t TheTime) {
    const auto& limits = Options.MaxCommLengths;
    // Collects every candidate the run did not take, up to min(C48, 255). A name that would go
    // over S48 (request) or R48 (reply digits) is skipped, and the search goes on for smaller
    // ones.
    const std::int32_t maxCount = std::min(limits.C48, kMaxCount);
    std::string names;
    std::int32_t count = 0, size = 0;
    for (const auto& v : values_) {
        if (!Candidate(v)) continue;
        if (count >= maxCount) break;
        if (static_cast<std::int32_t>(names.size() + v.Name.size()) + 2 > limits.S48 || size + Width(v) > limits.R48)
            continue;
        names += v.Name;
        size += Width(v);
        ++count;
    }
    if (count == 0) return false;
    Send("48" + Hex2(static_cast<unsigned>(count)) + names, static_cast<std::int32_t>(names.size()) + size, TheTime);
    return true;
}

// --------------------------------------------------------------- decoding

bool VOrvFatek::FrameIsGood(std::string_view frame, bool checkError) const {
    // At least nine bytes, this station and a matching checksum over every byte before it.
    if (frame.size() < kMinFatekFrame || frame.substr(1, 2) != address_) return false;
    const std::size_t sumAt = frame.size() - 3;
    if (HexByte(frame, sumAt) != HexByte(Checksum(frame.substr(0, sumAt)), 0)) return false;
    // frame[5] is the error character of a reply, where '0' passes; in a request it is a count
    // digit, so it is checked only on request.
    return !checkError || frame[5] == '0';
}

void VOrvFatek::Decode(int direction) {
    if (activity_ == vof_amOff) return;
    const std::string_view buffer = node_->GetComBufferByIndex(direction)->View();
    if (buffer.empty()) return;
    // Decode handlers see the real bytes, so mask characters never stand in the way of the cut.
    const std::size_t stx = buffer.find(kStx);
    if (stx != 0) {
        // Noise before a frame: a piece of its own, marked failed, once the
        // frame's STX shows where it ends (or it grows too long to wait for).
        if (stx == std::string_view::npos && buffer.size() < kMaxNoise) return;
        // 350 bytes without an STX: 300 are cut now as a failed piece, and the other 50 wait.
        node_->SetWantedLength(nullptr, direction, static_cast<std::int32_t>(std::min(stx, kMaxNoise)));
        return;
    }
    const std::size_t etx = buffer.find(kEtx, 1);
    // No ETX yet: no length is wanted, so the tree waits for more bytes.
    if (etx == std::string_view::npos) return;
    const std::string_view frame = buffer.substr(0, etx + 1);
    node_->SetWantedLength(nullptr, direction, static_cast<std::int32_t>(frame.size()));
    // Received frames are replies only when the component is active; a listener also sees requests
    // from others.
    const bool checkError = direction == kDirRecv && activity_ != vof_amListening;
    // A frame that is not good keeps its cut flag as the tree set it; DataPoll gets it with
    // processed set.
    if (FrameIsGood(frame, checkError)) node_->SetCutFailed(nullptr, direction, false);
}

void VOrvFatek::RecvDecode(VOrvGeneralDistributor*, std::uint32_t) { Decode(kDirRecv); }

void VOrvFatek::SendDecode(VOrvGeneralDistributor*, std::uint32_t) { Decode(kDirSend); }

void VOrvFatek::StoreRequest(VOrvGeneralDistributor*, std::uint32_t, std::string_view Data, bool& processed) {
    // processed marks a failed cut, so only good requests become the reference for the reply.
    if (activity_ == vof_amOff || processed) return;
    lastRequest_.assign(Data);
}

void VOrvFatek::DataPoll(VOrvGeneralDistributor*, std::uint32_t, std::string_view Data, bool& processed) {
    if (activity_ == vof_amOff) return;
    if (processed) {
        Error("Chybne CRC nebo vracena chyba: " + std::string(Data));
        return;
    }
    const bool listening = activity_ == vof_amListening;
    // A listener treats a received frame whose sixth byte is not '0' as a request instead of a
    // reply.
    const bool asRequest = listening && Data.size() > 5 && Data[5] != '0';
    bool understood = false;
    if (!asRequest) {
        if (!listening && !waiting_) {
            // The request it answered was given up: its values may belong to
            // registers the client asks for no longer.
            Error("Odpoved bez dotazu: " + std::string(Data));
            return;
        }
        // The first five bytes (STX, station, command) must repeat those of the request.
        if (lastRequest_.size() < 5 || Data.substr(0, 5) != std::string_view(lastRequest_).substr(0, 5)) {
            Error("Zacatek odpovedi (" + BinToHexSpaced(Data.substr(0, 5)) + ") nesouhlasi se zacatkem dotazu (" +
                  BinToHexSpaced(std::string_view(lastRequest_).substr(0, std::min<std::size_t>(5, lastRequest_.size()))) +
                  ")");
            // Not the reply to the request: the request's own may still come.
            if (!listening) return;
        } else {
            understood = TakeValues(Data, lastRequest_);
        }
    }
    // Any accepted frame ends the wait. When active, lastRequest_ is cleared so a second reply
    // counts as one without a request. A listener keeps a frame it could not use as the next
    // reference, so it pairs each frame with the one before.
    waiting_ = false;
    if (listening && (asRequest || !understood))
        lastRequest_.assign(Data);
    else
        lastRequest_.clear();
    SetState(2);
}

bool VOrvFatek::TakeValues(std::string_view frame, std::string_view request) {
    // Request: STX, station, command, count, data, checksum, ETX. Reply:
    // STX, station, command, error character, data, checksum, ETX.
    if (request.size() < kMinFatekFrame + 1) return false;
    const std::string_view command = request.substr(3, 2);
    const int count = HexByte(request, 5);
    // Seven bytes before the names (STX, station, command, count) and three after (checksum, ETX):
    // a 16-byte request for "D00010" gives substr(7, 6). Reply data starts after six bytes and
    // ends before three; frames here passed FrameIsGood, so they have at least nine.
    const std::string_view names = request.substr(7, request.size() - 10);
    const std::string_view data = frame.substr(6, frame.size() - 9);
    if (count < 0) return false;
    std::size_t at = 0, dataAt = 0;
    std::string name;
    std::uint8_t kind = vof_kBit;
    std::int32_t value = 0;
    int taken = 0;
    if (command == "46" || command == "47") {
        // Consecutive registers from the first name; their values in the
        // reply (46) or in the request after the name (47).
        if (!ParseRegisterName(names, at, name, kind)) return false;
        const std::string_view values = command == "46" ? data : names;
        std::size_t& pos = command == "46" ? dataAt : at;
        // Values go out as they are parsed, so a frame that fails the final check has still
        // delivered those before the mismatch.
        while (taken < count && !name.empty() && ParseRegisterValue(values, pos, kind, value)) {
            ValueReceived(name, value);
            ++taken;
            name = IncrementRegisterName(name);
        }
    } else if (command == "48") {
        // The names from the request, the values from the reply, in pairs.
        while (taken < count && ParseRegisterName(names, at, name, kind) &&
               ParseRegisterValue(data, dataAt, kind, value)) {
            ValueReceived(name, value);
            ++taken;
        }
    } else if (command == "49") {
        // Names and values from the request.
        while (taken < count && ParseRegisterName(names, at, name, kind) && ParseRegisterValue(names, at, kind, value)) {
            ValueReceived(name, value);
            ++taken;
        }
    } else {
        return false;
    }
    const bool replyData = command == "46" || command == "48";
    // True only when every announced register was taken, every name was read, and reply data was
    // used exactly for reads or is empty for writes.
    return taken == count && at == names.size() && dataAt == (replyData ? data.size() : dataAt) &&
           (replyData || data.empty());
}

void VOrvFatek::ValueReceived(const std::string& name, std::int32_t value) {
    // Values of registers not in values_ are still reported, as a listener sees them.
    if (VOrvFatek_Value* v = Find(name)) {
        // Cleared only when the read-back equals the written value as Held truncated it.
        if (v->WritePending && value == v->ValueToWrite) v->WritePending = false;
        v->ReadPending = false;
        // A listener reports every value it sees.
        if (v->Known && v->LastValue == value && activity_ != vof_amListening) return;
        v->LastValue = value;
        v->Known = true;
    }
    if (OnChangeValue) OnChangeValue(this, name, value);
}

}  // namespace qv
