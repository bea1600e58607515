/*
 * Runs the simulated device on time its owner supplies. Receive spaces incoming bytes one byte
 * time apart on an input queue. Run hands due bytes to the persona, line by line or byte by byte
 * for raw personas, and then runs its tick. Each reply the persona gives through a Context goes
 * through Emit, where faults and drawn fates may drop, delay, double or damage it before Enqueue
 * paces it onto the output queue. The owner reads due output with DueOutput, confirms what left
 * the line with Sent, which logs it, and asks NextDue when to call Run again.
 */
#include "tests/sim/device_core.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "tests/sim/sim_frame.h"

namespace qv::sim {

namespace {

// A line longer than this without a CR is noise and is dropped.
constexpr std::size_t kMaxLine = 1024;

}  // namespace

// mt19937 with a fixed seed yields the same sequence on every platform, so the same seed gives the
// same memory; each byte keeps the low 8 bits of one draw.
Memory RandomMemory(unsigned seed) {
    std::mt19937 random(seed);
    Memory m;
    for (auto& b : m) b = static_cast<std::uint8_t>(random());
    return m;
}

// The default never asks for another tick: once stored in tick_due_, the negative value stops Run
// from calling OnTick.
double Persona::OnTick(SimContext&) { return -1; }

void Persona::OnByte(SimContext&, char) {}

// Each context carries one fixed time, and replies emitted through it are queued from that time.
// In Run this is either the run's now or a raw byte's own due time.
class DeviceCore::Context final : public SimContext {
public:
    Context(DeviceCore& core, double now) : core_(core), now_(now) {}
    void Reply(int request, std::string bytes) override { core_.Emit(request, std::move(bytes), true, now_); }
    void ReplySpaced(int request, std::string bytes, double gap_ms) override {
        core_.Emit(request, std::move(bytes), true, now_, gap_ms);
    }
    // Unsolicited bytes pass request -1 and counted false, so no fault or fate touches them.
    void SendUnsolicited(std::string bytes) override { core_.Emit(-1, std::move(bytes), false, now_); }
    Memory& memory() override { return core_.memory_; }
    double NowMs() const override { return now_; }

private:
    DeviceCore& core_;
    double now_;
};

DeviceCore::DeviceCore(std::unique_ptr<Persona> persona) : persona_(std::move(persona)) {
    // Memory reads 0xFF everywhere until a persona or a test writes it.
    memory_.fill(0xFF);
    if (const char* env = std::getenv("QV_SIM_TRACE"); env && *env) trace_ = true;
}

DeviceCore::~DeviceCore() = default;

void DeviceCore::Log(Direction direction, std::string_view bytes, double now) {
    traffic_.push_back({now, direction, std::string(bytes)});
    if (trace_)
        std::fprintf(stderr, "[sim %9.3f] %s %s\n", now, direction == Direction::ToDevice ? "<-" : "->",
                     Printable(bytes).c_str());
}

std::string DeviceCore::Bytes(Direction direction) const {
    std::string all;
    for (const auto& r : traffic_)
        if (r.direction == direction) all += r.bytes;
    return all;
}

void DeviceCore::Emit(int request, std::string bytes, bool counted, double now, double gap_ms) {
    if (silent_ || bytes.empty()) return;
    // The reply delay applies to every reply, counted or not.
    double due = now + reply_delay_ms_;
    if (counted) {
        // Every fault counts the reply before any of them acts on it.
        bool drop = false;
        bool twice = false;
        bool spoiled = false;
        int copyLateMs = 0;
        for (auto& fs : faults_) {
            const auto& start = fs.fault.start_on;
            // A fault with start_on stays idle until a reply to one of those commands arrives;
            // from then on it stays started, and that reply already counts.
            if (!fs.started && !start.empty() && std::find(start.begin(), start.end(), request) == start.end()) continue;
            fs.started = true;
            if (fs.fault.command != -1 && fs.fault.command != request) continue;
            // after is the reply's place relative to nth. With nth 2 and every 3, replies 2, 5, 8
            // act (after 0, 3, 6), while replies 1, 3 and 4 do not.
            const int after = ++fs.seen - fs.fault.nth;
            if (after < 0 || (after > 0 && (fs.fault.every <= 0 || after % fs.fault.every != 0))) continue;
            // times caps how often the fault acts; seen keeps growing past the cap.
            if (fs.fault.times > 0 && fs.acted >= fs.fault.times) continue;
            ++fs.acted;
            switch (fs.fault.kind) {
            case Fault::Kind::Drop:
                drop = true;
                break;
            case Fault::Kind::GoSilent:
                // silent_ makes the first check in Emit drop every later reply and unsolicited
                // frame as well.
                silent_ = true;
                drop = true;
                break;
            case Fault::Kind::Delay:
                due += fs.fault.delay_ms;
                break;
            case Fault::Kind::CorruptChecksum:
                Spoil(bytes);
                spoiled = true;
                break;
            case Fault::Kind::Double:
                twice = true;
                break;
            case Fault::Kind::LateCopy:
                twice = true;
                copyLateMs = fs.fault.delay_ms;
                break;
            case Fault::Kind::NoDigit:
                Spoil(bytes, Damage::FittingNonDigit, static_cast<unsigned>(fs.fault.delay_ms));
                spoiled = true;
                break;
            case Fault::Kind::Cut:
                Spoil(bytes, Damage::Cut, static_cast<unsigned>(fs.fault.delay_ms));
                spoiled = true;
                break;
            }
        }
        // A drawn fate adds to the faults: its drop, damage and lateness combine with theirs, and
        // its copy_late_ms replaces any that a LateCopy fault set.
        if (fates_) {
            const ReplyFate fate = fates_(request);
            drop = drop || fate.drop;
            if (fate.twice) {
                twice = true;
                copyLateMs = fate.copy_late_ms;
            }
            if (fate.damage != Damage::None) {
                Spoil(bytes, fate.damage, fate.where);
                spoiled = true;
            }
            due += fate.late_ms;
        }
        if (trace_)
            std::fprintf(stderr, "[sim %9.3f] fate of %s: %s%s late %+.0f copy %d\n", now, Printable(bytes).c_str(),
                         drop ? "dropped " : "", twice ? "twice" : "", due - now, copyLateMs);
        if (drop) {
            // Lost where it was, it may still come later, as a line that
            // holds a frame back delivers it.
            if (twice && copyLateMs > 0) late_copies_.push_back({due + copyLateMs, bytes});
            return;
        }
        // The request's own reply, whole, is out when its last byte is.
        const bool whole = !drop && answering_ >= 0 && requests_[static_cast<std::size_t>(answering_)].replyDue < 0 &&
                           bytes.size() >= 3 && bytes.back() == '\r' && !spoiled;
        if (twice && copyLateMs > 0) {
            Enqueue(bytes, due, gap_ms);
            if (whole) requests_[static_cast<std::size_t>(answering_)].replyDue = last_output_due_;
            // The copy leaves the line copyLateMs after its original has.
            late_copies_.push_back({last_output_due_ + copyLateMs, bytes});
            return;
        }
        Enqueue(bytes, due, gap_ms);
        if (whole) requests_[static_cast<std::size_t>(answering_)].replyDue = last_output_due_;
        // A plain double is queued right behind the original and paced the same way.
        if (twice) Enqueue(bytes, due, gap_ms);
        return;
    }
    Enqueue(bytes, due, gap_ms);
}

void DeviceCore::Spoil(std::string& bytes, Damage damage, unsigned where) {
    // Frames shorter than a command byte, checksum and CR are left as they are.
    if (bytes.size() < 3) return;
    const std::size_t digits = bytes.size() - 3;  // between the command byte and the checksum
    char& sum = bytes[bytes.size() - 2];
    // Flipping the low bit makes the checksum wrong; if the result would be a CR, which ends a
    // line, the second bit is flipped instead.
    auto wrongSum = [&] {
        char wrong = static_cast<char>(sum ^ 0x01);
        if (wrong == '\r') wrong = static_cast<char>(sum ^ 0x02);
        sum = wrong;
    };
    if (damage == Damage::Cut) {
        // At least the carriage return goes; what is left runs on.
        bytes.resize(where % (bytes.size() - 1) + 1);
        return;
    }
    // A frame without digits, or a checksum damage, gets a wrong checksum.
    if (digits == 0 || damage == Damage::Checksum) {
        wrongSum();
        return;
    }
    // where picks one of the bytes between the command and the checksum: with 4 digits and where 6
    // that is bytes[1 + 2] = bytes[3].
    char& digit = bytes[1 + where % digits];
    if (damage == Damage::Digit) {
        digit = digit == '7' ? 'C' : '7';
        // Never a frame that fits again: that would be a true reply.
        if (static_cast<std::uint8_t>(sum) == FrameChecksum(bytes.substr(0, bytes.size() - 2))) wrongSum();
        return;
    }
    static const char kNoDigits[] = {'G', 'x', ' ', '\x84', '\x03', '~'};
    // where / digits picks the replacement character, and the recomputed checksum fits, so only
    // the non-digit marks the frame as bad.
    digit = kNoDigits[(where / digits) % sizeof kNoDigits];
    sum = static_cast<char>(FrameChecksum(bytes.substr(0, bytes.size() - 2)));
}

void DeviceCore::Enqueue(const std::string& bytes, double start, double gap_ms) {
    // A device answers in order: a late reply holds back the ones after it.
    double due = std::max(last_output_due_, start);
    for (char c : bytes) {
        due += std::max(byte_ms_, gap_ms);
        output_.push_back({due, c});
    }
    last_output_due_ = due;
}

void DeviceCore::Receive(std::string_view bytes, double now) {
    if (bytes.empty()) return;
    Log(Direction::ToDevice, bytes, now);
    // Input bytes are paced the same way, so bytes given in separate calls still arrive one byte
    // time apart.
    double due = std::max(last_input_due_, now);
    for (const char c : bytes) {
        due += byte_ms_;
        input_.push_back({due, c});
    }
    last_input_due_ = due;
}

void DeviceCore::Run(double now) {
    Context ctx(*this, now);
    // Late copies join the output at their time, behind what is queued then.
    for (auto it = late_copies_.begin(); it != late_copies_.end();) {
        if (it->due <= now) {
            Enqueue(it->bytes, it->due, 0);
            it = late_copies_.erase(it);
        } else {
            ++it;
        }
    }
    const bool raw = persona_->RawInput();
    while (!input_.empty() && input_.front().due <= now) {
        const char c = input_.front().byte;
        const double due = input_.front().due;
        input_.pop_front();
        if (raw) {
            // Each raw byte gets a context at its own due time, so the persona can measure the
            // gaps between bytes.
            Context at(*this, due);
            persona_->OnByte(at, c);
            // Raw input pulls the next tick in to now at the latest, so OnTick runs in this same
            // call.
            if (tick_due_ < 0 || tick_due_ > now) tick_due_ = now;
            continue;
        }
        line_.push_back(c);
        if (c == persona_->LineEnd()) {
            const std::string line = std::move(line_);
            line_.clear();
            // The request is recorded even when lose_ drops it, keeping replyDue -1, so Requests()
            // lists lost lines too.
            requests_.push_back({line, -1, due});
            if (!lose_ || !lose_(line)) {
                // answering_ marks the request only during OnLine, so Emit can set that request's
                // replyDue.
                answering_ = static_cast<long>(requests_.size()) - 1;
                persona_->OnLine(ctx, line);
                answering_ = -1;
            }
        } else if (line_.size() > kMaxLine) {
            line_.clear();
        }
    }
    if (tick_due_ >= 0 && tick_due_ <= now) tick_due_ = persona_->OnTick(ctx);
}

// Stops at the first byte not yet due; Enqueue only moves forward in time, so the output stays in
// due order.
std::string DeviceCore::DueOutput(double now) const {
    std::string chunk;
    for (const auto& t : output_) {
        if (t.due > now) break;
        chunk.push_back(t.byte);
    }
    return chunk;
}

void DeviceCore::Sent(std::size_t count, double now) {
    // Only the bytes actually taken off are logged, at the time they went out.
    count = std::min(count, output_.size());
    if (count == 0) return;
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) bytes.push_back(output_[i].byte);
    output_.erase(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(count));
    Log(Direction::FromDevice, bytes, now);
}

double DeviceCore::NextDue(double now, double limit, bool& blocked) const {
    double next = limit;
    blocked = false;
    if (!input_.empty()) next = std::min(next, input_.front().due);
    if (tick_due_ >= 0) next = std::min(next, tick_due_);
    for (const auto& copy : late_copies_) next = std::min(next, copy.due);
    if (!output_.empty()) {
        // Output that is already due waits for the owner to drain it; blocked reports this, and
        // that byte's time no longer bounds next.
        if (output_.front().due <= now)
            blocked = true;
        else
            next = std::min(next, output_.front().due);
    }
    return next;
}

}  // namespace qv::sim
