#include "link/gen2_line.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <limits>

#include "core/hex_text.h"
#include "link/comm_port.h"
#include "link/frame.h"
#include "platform/serial_port.h"

namespace qv {

namespace {

// Generation-2 commands that a fence may be made of, in the order they are
// taken: each is answered without changing anything in the device.
constexpr std::uint8_t kLineFences[] = {qvcmd::GetParameters, qvcmd::GetVersion, 0x01 /* Hello */};

constexpr std::uint8_t kLineReadReply = 0x84;
constexpr std::uint8_t kLineWriteReply = 0x85;
constexpr std::uint8_t kLineVersionReply = 0x82;

// A block read answers its 8 bytes as 16 digits; GetVersion six digits of
// identification and four of version.
constexpr std::size_t kLineReadReplyLength = 1 + 2 * 8 + 2;
constexpr std::size_t kLineVersionReplyLength = 1 + 6 + 4 + 2;

std::size_t LeastReplyLength(std::uint8_t reply) {
    switch (reply) {
    case kLineReadReply: return kLineReadReplyLength;
    case kLineVersionReply: return kLineVersionReplyLength;
    default: return kMinFrame;
    }
}

// Unix98 pseudo-terminal slaves: character majors 136 to 143.
bool IsPseudoTerminal(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const unsigned major = ::major(st.st_rdev);
    return major >= 136 && major <= 143;
}

}  // namespace

TGen2Reply TGen2Reply::Decode(std::string_view frame) {
    TGen2Reply reply;
    reply.frame.assign(frame);
    reply.code = FrameByte(frame, 0);
    reply.bytes = DecodeParams(frame);
    reply.whole = TGen2Line::ReplyFits(frame);
    return reply;
}

bool TGen2Reply::Holds(const std::vector<std::uint8_t>& expected) const {
    return code == kLineReadReply && bytes.size() >= expected.size() &&
           std::equal(expected.begin(), expected.end(), bytes.begin());
}

void TGen2Line::SetRate(std::uint32_t bitsPerSecond, std::uint32_t bitsPerByte) {
    bitsPerSecond_ = bitsPerSecond;
    bitsPerByte_ = bitsPerByte;
}

std::uint8_t TGen2Line::ReplyCode(std::string_view frame) { return ReplyTo(FrameByte(frame, 0)); }

bool TGen2Line::ReplyFits(std::string_view frame) {
    const std::uint8_t code = FrameByte(frame, 0);
    bool fits = false;
    switch (code) {
    case kLineReadReply: fits = frame.size() == kLineReadReplyLength; break;
    case kLineWriteReply: fits = frame.size() == kMinFrame; break;
    case kLineVersionReply: fits = frame.size() >= kLineVersionReplyLength; break;
    case 0x81:
    case 0x83:
    case 0x86: fits = frame.size() >= kMinFrame; break;
    default: return false;
    }
    if (!fits) return false;
    // Between the command byte and the checksum only digits stand.
    const std::string_view digits = frame.substr(1, frame.size() - kMinFrame);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return HexDigitValue(c, -1) >= 0; });
}

std::uint32_t TGen2Line::WireUs(std::string_view request) const {
    if (bitsPerSecond_ == 0) return 0;
    const std::uint64_t bits =
        static_cast<std::uint64_t>(request.size() + LeastReplyLength(ReplyCode(request))) * bitsPerByte_;
    return static_cast<std::uint32_t>(bits * 1000000 / bitsPerSecond_);
}

void TGen2Line::Sent(std::string_view frame, std::uint32_t nowUs) {
    const std::uint8_t reply = ReplyCode(frame);
    owed_.push_back({std::string(frame), reply, ++seq_, nowUs, batch_, WireUs(frame), nowUs});
    if (!sent_) sentBatch_ = batch_;
    sent_ = true;
}

bool TGen2Line::TooSoon(const TGen2Request& request, std::uint32_t nowUs, std::uint32_t from) const {
    // A reply whose first byte was handed over with the bytes during whose
    // reading the request went out, or before, was on the line before it;
    // one sooner than the wire time cannot have come back yet (the readings
    // may lie one clock step closer than the moments). Either is a copy of
    // an earlier reply.
    return static_cast<std::int32_t>(request.batch - from) >= 0 ||
           static_cast<std::uint64_t>(nowUs - request.sentUs) + clockStepUs_ < request.wireUs;
}

bool TGen2Line::Refuses(std::string_view reply, std::uint32_t nowUs, std::uint32_t fromHandOver) const {
    const std::uint8_t code = FrameByte(reply, 0);
    const auto it = std::find_if(owed_.begin(), owed_.end(), [&](const TGen2Request& r) { return r.reply == code; });
    const std::uint32_t from = static_cast<std::int32_t>(fromHandOver - batch_) < 0 ? fromHandOver : batch_;
    return it != owed_.end() && TooSoon(*it, nowUs, from);
}

TGen2Answer TGen2Line::Take(std::string_view reply, std::uint32_t nowUs, std::uint32_t fromHandOver) {
    TGen2Answer answer;
    const std::uint8_t code = FrameByte(reply, 0);
    const auto it = std::find_if(owed_.begin(), owed_.end(), [&](const TGen2Request& r) { return r.reply == code; });
    const std::uint32_t from = static_cast<std::int32_t>(fromHandOver - batch_) < 0 ? fromHandOver : batch_;
    if (it == owed_.end() || TooSoon(*it, nowUs, from)) {
        // On the line before anything sent since the last proof could be
        // answered: a copy from before the proof.
        answer.refused = it != owed_.end();
        if (sent_ && static_cast<std::int32_t>(sentBatch_ - from) < 0) {
            ++strays_;
            answer.stray = true;
            // A request of an earlier connection, or one taken for lost,
            // answered late, as long as such a reply may still come.
            auto stale = [&](const TGen2Request& r) { return nowUs - r.keptFromUs > keepUs_; };
            std::erase_if(earlier_, stale);
            std::erase_if(takenLost_, stale);
            auto ofKind = [&](const TGen2Request& r) { return r.reply == code; };
            answer.late = true;
            if (const auto late = std::find_if(earlier_.begin(), earlier_.end(), ofKind); late != earlier_.end())
                earlier_.erase(late);
            else if (const auto lost = std::find_if(takenLost_.begin(), takenLost_.end(), ofKind); lost != takenLost_.end())
                takenLost_.erase(lost);
            else
                answer.late = false;
            if (!answer.late) ++copies_;
            lastLate_ = answer.late;
        }
        return answer;
    }
    answer.request = *it;
    // Replies of one kind look alike: this one may have been an earlier
    // connection's, late, and this request's own still be to come. The
    // request left owed is taken for the younger one, so that its reply is
    // not taken for a copy once the older one is past waiting for.
    const auto ofKind = [&](const TGen2Request& r) { return r.reply == code; };
    if (const auto older = std::find_if(earlier_.begin(), earlier_.end(), ofKind); older != earlier_.end())
        older->keptFromUs = it->sentUs;
    answer.lost = static_cast<int>(it - owed_.begin());
    lostSince_.insert(lostSince_.end(), owed_.begin(), it);
    takenLost_.insert(takenLost_.end(), owed_.begin(), it);
    while (takenLost_.size() > 64) takenLost_.pop_front();
    if (answer.lost > 0) lost_ = true;
    owed_.erase(owed_.begin(), it + 1);
    return answer;
}

bool TGen2Line::Unsure() const { return damaged_ || strays_ > 0; }

bool TGen2Line::MayStillCome(std::uint8_t reply, std::uint32_t nowUs) const {
    auto due = [&](const TGen2Request& r) { return r.reply == reply && nowUs - r.keptFromUs <= keepUs_; };
    return std::any_of(earlier_.begin(), earlier_.end(), due) || std::any_of(takenLost_.begin(), takenLost_.end(), due);
}

void TGen2Line::Excuse() {
    if (strays_ > 0) --strays_;
    if (!lastLate_ && copies_ > 0) --copies_;
}

void TGen2Line::Proved() {
    lostBefore_.insert(lostBefore_.end(), lostSince_.begin(), lostSince_.end());
    lostSince_.clear();
    // Only the last ones can be within an interval.
    while (lostBefore_.size() > 64) lostBefore_.pop_front();
    sent_ = damaged_ = lost_ = false;
    strays_ = copies_ = 0;
}

bool TGen2Line::Quiet() const { return owed_.empty() && !Unsure() && !lost_ && !sent_; }

void TGen2Line::NewConnection(std::uint32_t nowUs, std::uint32_t keepUs) {
    lostSince_.clear();
    lostBefore_.clear();
    earlier_.insert(earlier_.end(), takenLost_.begin(), takenLost_.end());
    takenLost_.clear();
    keepUs_ = keepUs;
    std::erase_if(earlier_, [&](const TGen2Request& r) { return nowUs - r.keptFromUs > keepUs_; });
    earlier_.insert(earlier_.end(), owed_.begin(), owed_.end());
    owed_.clear();
    Proved();
}

bool TGen2Line::MaySend(std::string_view frame) const {
    const std::uint8_t code = ReplyCode(frame);
    return std::none_of(owed_.begin(), owed_.end(),
                        [&](const TGen2Request& r) { return r.reply == code && r.frame != frame; });
}

bool TGen2Line::Owes(std::uint8_t reply) const {
    return std::any_of(owed_.begin(), owed_.end(), [&](const TGen2Request& r) { return r.reply == reply; });
}

bool TGen2Line::OwesFrame(std::string_view frame) const {
    return std::any_of(owed_.begin(), owed_.end(), [&](const TGen2Request& r) { return r.frame == frame; });
}

bool TGen2Line::OwesFrameWithin(std::string_view frame, std::uint32_t nowUs, std::uint32_t withinUs) const {
    // An earlier connection's request counts too: its reply may still come.
    auto within = [&](const TGen2Request& r) { return r.frame == frame && nowUs - r.sentUs < withinUs; };
    return std::any_of(owed_.begin(), owed_.end(), within) || std::any_of(earlier_.begin(), earlier_.end(), within) ||
           std::any_of(lostBefore_.begin(), lostBefore_.end(), within) ||
           std::any_of(lostSince_.begin(), lostSince_.end(), within);
}

TGen2Line::TFence TGen2Line::FenceFor(std::string_view frame) const {
    const std::uint8_t code = ReplyCode(frame);
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    // The last owed request that keeps `frame` back.
    std::size_t last = 0;
    for (std::size_t i = 0; i < owed_.size(); ++i)
        if (owed_[i].reply == code && owed_[i].frame != frame) last = i;
    auto earliest = [&](std::uint8_t command) {
        for (std::size_t i = 0; i < owed_.size(); ++i)
            if (owed_[i].reply == ReplyTo(command)) return i;
        return kNone;
    };
    TFence latest{kLineFences[0], false};
    std::size_t latestAt = 0;
    for (const std::uint8_t command : kLineFences) {
        const std::size_t at = earliest(command);
        if (at == kNone || at > last) return {command, true};
        if (at >= latestAt) {
            latest.command = command;
            latestAt = at;
        }
    }
    return latest;
}

TGen2Line::TFence TGen2Line::Fence(std::uint8_t avoid) const {
    // A kind not owed at all: its reply answers this fence. Not the kind of
    // the fence before, where another can be had: an extra reply of that
    // kind then answers nothing and shows.
    for (const std::uint8_t command : kLineFences)
        if (command != avoid && !Owes(ReplyTo(command))) return {command, true};
    if (avoid != 0 && !Owes(ReplyTo(avoid))) return {avoid, true};
    // Every fence kind owed: the one whose earliest owed request is latest.
    TFence latest{kLineFences[0], false};
    std::size_t latestAt = 0;
    for (const std::uint8_t command : kLineFences) {
        for (std::size_t i = 0; i < owed_.size(); ++i) {
            if (owed_[i].reply != ReplyTo(command)) continue;
            if (i >= latestAt) {
                latest.command = command;
                latestAt = i;
            }
            break;
        }
    }
    return latest;
}

TLineRate LineRateOf(const VOrvCommunicationComponent* link) {
    const auto* port = dynamic_cast<const TVRQComm32*>(link);
    if (!port) return {};
    const std::optional<std::string> path = SerialDevicePath(port->CommPort());
    if (path && IsPseudoTerminal(*path)) return {};
    TLineRate rate;
    rate.bitsPerSecond = BaudRateValue(port->BaudRate());
    // A start bit, the data bits, the parity bit and at least one stop bit.
    rate.bitsPerByte = 1 + (4 + static_cast<std::uint32_t>(port->DataBits())) +
                       (port->Parity() == TParity::None ? 0 : 1) + 1;
    return rate;
}

}  // namespace qv
