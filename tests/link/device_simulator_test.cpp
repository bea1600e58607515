// The device simulator itself, driven over a raw pty with literal frames, so
// that the end-to-end tests of the engines stand on a peer that is known to
// speak the frame format.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "link/frame.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_frame.h"
#include "tests/sim/sim_gen2.h"
#include "tests/sim/sim_gen34.h"
#include "tests/sim/sim_modem.h"

namespace qv::sim {
namespace {

using namespace std::string_literals;

// Fractional milliseconds from the monotonic clock, so timeouts and the pacing and delay checks
// are not affected by wall-clock changes.
double NowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The slave side opened as a plain raw tty.
class RawLine {
public:
    // The port is non-blocking, so Read waits in poll and never blocks inside read.
    explicit RawLine(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(fd_, 0);
        // cfmakeraw turns off echo and line editing, so CR bytes and the simulator's replies pass
        // through unchanged.
        termios tio{};
        ::tcgetattr(fd_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd_, TCSANOW, &tio);
    }
    ~RawLine() {
        if (fd_ >= 0) ::close(fd_);
    }
    // ASSERT_EQ requires a void function; a short write fails the test instead of being retried.
    void Send(const std::string& bytes) {
        ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Reads until `count` bytes have come or `timeout_ms` passed.
    std::string Read(std::size_t count, int timeout_ms) {
        // Gathers bytes until the count is reached or the deadline passes, so fewer than `count`
        // bytes can come back.
        std::string out;
        const double end = NowMs() + timeout_ms;
        while (out.size() < count) {
            const double left = end - NowMs();
            if (left <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            // The +1 stops a remaining time under 1 ms from truncating to a zero poll timeout,
            // which would spin until the deadline. A timeout or an interrupted poll just goes
            // round again and rechecks the deadline.
            if (::poll(&p, 1, static_cast<int>(left) + 1) <= 0) continue;
            char buf[512];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            // A failed read, such as EAGAIN after a spurious wake, adds nothing and the loop keeps
            // waiting.
            if (n > 0) out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }
    // Everything that arrives within `ms`.
    std::string Drain(int ms) { return Read(SIZE_MAX, ms); }
    // Sends a request and reads a reply of known length.
    std::string Ask(const std::string& request, std::size_t reply_length, int timeout_ms = 1000) {
        Send(request);
        return Read(reply_length, timeout_ms);
    }

private:
    int fd_ = -1;
};

// The checksum is 1 plus the sum of the bytes, modulo 256. For the command frame, 0x0E + '1'
// (0x31) + '0' (0x30) = 0x6F, plus 1 gives 0x70. Each parameter byte is sent as two hex digits,
// low nibble first.
TEST(SimFrame, CodingFollowsTheLineFormat) {
    // Examples worked out by hand from the frame layout.
    EXPECT_EQ(MakeFrame("\x07"), "\x07\x08\r"s);
    EXPECT_EQ(MakeCommandFrame(0x0E, {0x01}), "\x0E" "10" "\x70\r"s);
    // 0x31 becomes "13" and 0x01 becomes "10".
    EXPECT_EQ(EncodeParams({0x31, 0x01}), "1310");
    EXPECT_EQ(EncodeParams({0xAB}), "BA");
    // 1 + 0x0C = 0x0D would end the frame early: sent as 0x0C.
    EXPECT_EQ(FrameChecksum("\x0C"), 0x0C);
    EXPECT_TRUE(FrameIsValid("\x0C\x0C\r"s));
    // 0x84 + 'a' (0x61) + 'b' (0x62) = 0x147; the low byte 0x47 plus 1 is 0x48, 'H'.
    EXPECT_TRUE(FrameIsValid("\x84" "ab" "H\r"s));  // lower-case digits count
    // Low nibble first, so "ab" decodes to 0xBA.
    EXPECT_EQ(*DecodeParamsStrict("\x84" "ab" "H\r"s), Bytes{0xBA});
    // The correct checksum for 0x07 is 0x08, so 0x09 is rejected.
    EXPECT_FALSE(FrameIsValid("\x07\x09\r"s));
    EXPECT_FALSE(DecodeParamsStrict("\x84" "a" "\x00\r"s));  // odd digit count
    EXPECT_FALSE(DecodeParamsStrict("\x84" "G0" "\x00\r"s));
}

class Gen2Sim : public ::testing::Test {
protected:
    Gen2Sim() : sim_(std::make_unique<Gen2Persona>()) {
        // Each byte holds i*7+3, so any byte a test did not write can be checked against the
        // formula afterwards.
        Memory m{};
        for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<std::uint8_t>(i * 7 + 3);
        sim_.SetMemory(m);
        sim_.Start();
        line_ = std::make_unique<RawLine>(sim_.SlavePath());
    }
    ~Gen2Sim() override {
        line_.reset();
        sim_.Stop();
    }
    std::string Reset() {
        std::string payload = "\x06"s;
        payload.push_back(static_cast<char>(kResetGuard[0]));
        payload.push_back(static_cast<char>(kResetGuard[1]));
        return MakeFrame(payload);
    }

    DeviceSimulator sim_;
    std::unique_ptr<RawLine> line_;
};

// Addresses go low byte first and nibble-swapped: "3210" is 0x23, 0x01, so 0x0123. The read reply
// is the 8-byte block encoded the same way.
TEST_F(Gen2Sim, AnswersTheCommandSet) {
    struct Case {
        const char* what;
        std::string request;
        std::string reply;
    };
    Memory m = sim_.GetMemory();
    const std::uint8_t block[8] = {0x12, 0x34, 0xAB, 0xCD, 0x00, 0xFF, 0x5A, 0xA5};
    std::copy(block, block + 8, m.begin() + 0x123);
    sim_.SetMemory(m);
    const std::vector<Case> cases = {
        {"hello", "\x01\x02\r"s, "\x81\x82\r"s},
        {"version", "\x02\x03\r"s, MakeFrame("\x82" "203D0A" "1020"s)},
        {"parameters", "\x03\x04\r"s, MakeFrame("\x83" "4020"s)},
        {"read 0x0123", MakeFrame("\x04" "3210"s), MakeFrame("\x84" "2143BADC00FFA55A"s)},
        {"write 0x0010", MakeFrame("\x05" "0100" "1020304050607080"s), "\x85\x86\r"s},
        {"read back 0x0010", MakeFrame("\x04" "0100"s), MakeFrame("\x84" "1020304050607080"s)},
        {"reset", Reset(), "\x86\x87\r"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reply length is known ahead, so Ask returns as soon as the whole reply has come.
        // Printable makes a mismatch readable in the failure message.
        EXPECT_EQ(Printable(line_->Ask(c.request, c.reply.size())), Printable(c.reply));
    }
    m = sim_.GetMemory();
    // The write stored 0x01..0x08 at 0x10..0x17. The byte at 0x18 still holds its pattern value,
    // which shows the write touched exactly 8 bytes.
    EXPECT_EQ(m[0x10], 0x01);
    EXPECT_EQ(m[0x17], 0x08);
    EXPECT_EQ(m[0x18], static_cast<std::uint8_t>(0x18 * 7 + 3));
    sim_.WithPersona<Gen2Persona>([](Gen2Persona& p) {
        EXPECT_EQ(p.BlockAddresses(Gen2Persona::kReadBlock8), (std::vector<int>{0x123, 0x10}));
        EXPECT_EQ(p.BlockAddresses(Gen2Persona::kWriteBlock8), (std::vector<int>{0x10}));
        EXPECT_FALSE(p.SessionOpen());
    });
}

TEST_F(Gen2Sim, IgnoresWhatADeviceIgnores) {
    // One bit of the first guard byte is flipped and the frame is rebuilt with a fresh checksum,
    // so only the guard is wrong.
    std::string wrong_guard = Reset();
    wrong_guard[1] ^= 0x01;
    wrong_guard = MakeFrame(wrong_guard.substr(0, 3));
    const std::vector<std::pair<const char*, std::string>> noise = {
        {"read before hello", MakeFrame("\x04" "0000"s)},
        {"bad checksum", "\x01\x03\r"s},
        {"stray text", "AT\r"s},
        {"line clear", "\r"s},
        {"reset with a wrong guard", wrong_guard},
    };
    for (const auto& [what, bytes] : noise) {
        SCOPED_TRACE(what);
        line_->Send(bytes);
        // Drain waits the full 150 ms, because SIZE_MAX bytes never arrive; an empty result means
        // no reply of any kind.
        EXPECT_EQ(Printable(line_->Drain(150)), "");
    }
    // A hello opens the session, so the later frames are refused for their content and not for a
    // missing session.
    EXPECT_EQ(line_->Ask("\x01\x02\r"s, 3), "\x81\x82\r"s);
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"short write", MakeFrame("\x05" "0000" "11223344"s)},
        {"write past the end", MakeFrame("\x05" "9F70" "1020304050607080"s)},
        {"odd digit count", MakeFrame("\x04" "000"s)},
        {"non-digit", MakeFrame("\x04" "00X0"s)},
    };
    for (const auto& [what, bytes] : refused) {
        SCOPED_TRACE(what);
        line_->Send(bytes);
        EXPECT_EQ(Printable(line_->Drain(150)), "");
    }
    EXPECT_EQ(sim_.WithPersona<Gen2Persona>([](Gen2Persona& p) { return p.IgnoredLines(); }), 2);
    EXPECT_EQ(sim_.GetMemory()[0x7F9], static_cast<std::uint8_t>(0x7F9 * 7 + 3));
}

TEST_F(Gen2Sim, InjectsFaultsIntoReplies) {
    const std::string hello = "\x01\x02\r"s, ok = "\x81\x82\r"s;
    // The faults match the replies in the order they are asked for below. The 2nd is dropped, the
    // 3rd gets a bad checksum, the 4th is delayed 300 ms, and from the 6th on the simulator stays
    // silent.
    sim_.AddFault({Fault::Kind::Drop, 2, Gen2Persona::kHello});
    sim_.AddFault({Fault::Kind::CorruptChecksum, 3, Gen2Persona::kHello});
    sim_.AddFault({Fault::Kind::Delay, 4, Gen2Persona::kHello, 300});
    sim_.AddFault({Fault::Kind::GoSilent, 6, -1});
    EXPECT_EQ(line_->Ask(hello, 3), ok);
    // The short timeout keeps the wait for the dropped reply brief.
    EXPECT_EQ(line_->Ask(hello, 3, 200), "");
    const std::string corrupt = line_->Ask(hello, 3);
    ASSERT_EQ(corrupt.size(), 3u);
    EXPECT_FALSE(FrameIsValid(corrupt));
    const double sent = NowMs();
    EXPECT_EQ(line_->Ask(hello, 3, 1000), ok);
    // 10 ms below the 300 ms delay, to allow for timer granularity.
    EXPECT_GE(NowMs() - sent, 290);
    EXPECT_EQ(line_->Ask("\x03\x04\r"s, 7), MakeFrame("\x83" "4020"s));
    EXPECT_EQ(line_->Ask(hello, 3, 200), "");  // the sixth reply: silent from now on
    // Silence is a lasting state and not a single dropped reply: it stays until SetSilent(false)
    // clears it.
    EXPECT_TRUE(sim_.IsSilent());
    EXPECT_EQ(line_->Ask(hello, 3, 200), "");
    sim_.SetSilent(false);
    EXPECT_EQ(line_->Ask(hello, 3), ok);
}

TEST_F(Gen2Sim, PacesBothDirectionsAtTheLineRate) {
    // At 10 bits a byte on the line, 1200 baud gives 1/120 s, about 8.33 ms a byte.
    sim_.SetBaud(1200);  // 8.33 ms a byte
    const std::string request = MakeFrame("\x04" "0000"s);  // 7 bytes
    const double sent = NowMs();
    line_->Send("\x01\x02\r"s);
    EXPECT_EQ(line_->Read(3, 1000), "\x81\x82\r"s);
    // 19 bytes: the 0x84 opcode, 16 hex digits for 8 bytes, the checksum and CR.
    const std::string reply = line_->Ask(request, 19, 2000);
    EXPECT_EQ(reply.size(), 19u);
    // 3 + 3 + 7 + 19 bytes on the wire.
    EXPECT_GE(NowMs() - sent, 32 * 8.33 - 2);
    const auto traffic = sim_.Traffic();
    ASSERT_FALSE(traffic.empty());
    EXPECT_EQ(traffic.front().direction, Direction::ToDevice);
    EXPECT_EQ(sim_.BytesToDevice(), "\x01\x02\r"s + request);
}

TEST(Gen34Sim, AnswersWhatAConnectionAsks) {
    struct Case {
        const char* what;
        std::unique_ptr<Persona> persona;
        std::string protocol_reply;
        std::size_t parameter_bytes;
    };
    Gen3Options gen3;
    // Zero here, so no unrequested status frame arrives among the replies; the final Drain expects
    // nothing.
    gen3.status_interval_ms = 0;
    std::vector<Case> cases;
    cases.push_back({"generation 3", std::make_unique<Gen3Persona>(gen3), MakeFrame("\x87" "30"s), 6});
    cases.push_back({"generation 4", std::make_unique<Gen4Persona>(), MakeFrame("\x87" "40"s), 16});
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceSimulator sim(std::move(c.persona));
        sim.Start();
        RawLine line(sim.SlavePath());
        // The unknown hello and the AT line are sent without waiting, so the protocol request that
        // follows also checks that they produced no reply.
        line.Send("\x01\x02\r"s);  // the generation-2 hello is not known
        line.Send("AT\r"s);
        EXPECT_EQ(Printable(line.Ask("\x07\x08\r"s, c.protocol_reply.size())),
                  Printable(c.protocol_reply));
        // The reply is the opcode, two hex digits for each parameter byte, the checksum and CR.
        const std::string params = line.Ask("\x03\x04\r"s, 3 + 2 * c.parameter_bytes);
        ASSERT_EQ(params.size(), 3 + 2 * c.parameter_bytes);
        EXPECT_EQ(params[0], '\x83');
        EXPECT_TRUE(FrameIsValid(params));
        EXPECT_NE(params.substr(1, 2), "40");  // never "4010".."4040"
        EXPECT_EQ(line.Ask("\x0F\x10\r"s, 3), "\x8F\x90\r"s);
        // Nothing may follow the last reply, so the earlier noise got no late answer.
        EXPECT_EQ(Printable(line.Drain(100)), "");
        sim.Stop();
    }
}

TEST(Gen34Sim, Generation3SendsStatusFramesOnItsOwn) {
    Gen3Options options;
    options.status_interval_ms = 100;
    DeviceSimulator sim(std::make_unique<Gen3Persona>(options));
    sim.Start();
    RawLine line(sim.SlavePath());
    // 0x8C and five parameter bytes, twice.
    const std::string status = MakeFrame("\x8C" "0010004100"s);
    EXPECT_EQ(Printable(line.Read(26, 1000)), Printable(status + status));
    sim.Stop();
    // At least two, and not exactly two, because more frames may have been sent before Stop.
    EXPECT_GE(sim.WithPersona<Gen3Persona>([](Gen3Persona& p) { return p.StatusFramesSent(); }), 2);
}

TEST(ModemSim, AnswersAtAndIdentification) {
    DeviceSimulator sim(std::make_unique<ModemPersona>(ModemOptions::Gsm()));
    sim.Start();
    RawLine line(sim.SlavePath());
    // Echo is on at first, so each reply starts with the request itself. After ATE0 the last AT
    // reply comes back without the echo.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\x01\x02\r"s, "\x01\x02\r"s},  // echoed, not answered
        {"AT\r", "AT\r\r\nOK\r\n"},
        {"ati\r", "ati\r\r\nSIEMENS\r\n\r\nMC35i\r\n\r\nOK\r\n"},
        {"ATX9\r", "ATX9\r\r\nERROR\r\n"},
        {"ATE0\r", "ATE0\r\r\nOK\r\n"},
        {"AT\r", "\r\nOK\r\n"},
    };
    for (const auto& [request, reply] : cases) {
        SCOPED_TRACE(Printable(request));
        EXPECT_EQ(Printable(line.Ask(request, reply.size())), Printable(reply));
    }
    // No leftover bytes, for example a second OK, follow the last case.
    EXPECT_EQ(Printable(line.Drain(100)), "");
}

}  // namespace
}  // namespace qv::sim
