// The detection while whatever answers on the line says what the input says:
// device frames, modem answer lines, raw bytes and pauses, on a direct link
// or over a modem. Whatever came:
// - the engine sends nothing but what a detection sends (the line clear, its
//   probes, EndExchange, AT and ATI), and over a modem neither the timed
//   probes nor EndExchange;
// - every connection state it reports is the one it is in; a detection
//   starts with no result and ends connected, carrying a generation or a
//   modem kind;
// - once the request is withdrawn it is idle within seconds and stays so,
//   sending nothing more.
//
// Input: one byte of options (bit 0 over a modem, bit 1 the read request in
// place of the monitoring request), then actions until the input ends, each
// a byte that picks its kind: raw bytes (a length byte, then the bytes), a
// frame (a length byte, then the command and its parameters), an answer
// line (a length byte, then the text, ended by a carriage return) or a pause
// (a byte of tens of milliseconds).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_line.h"
#include "fuzz/fuzz_util.h"
#include "link/distributor.h"
#include "link/qv_detect.h"
#include "platform/clock.h"

namespace {

// The far end, keeping what the engine sends.
class TRecordingLine : public qv::fuzz::TLine {
public:
    bool Send(const void* buffer, std::uint32_t length) override {
        sent.append(static_cast<const char*>(buffer), length);
        return true;
    }
    std::string sent;
};

// Whether `sent` is made of what a detection sends, and nothing a direct
// link alone may get when `overModem`.
bool OnlyDetectionBytes(std::string_view sent, bool overModem) {
    struct TPiece {
        std::string_view bytes;
        bool direct;  // sent on a direct link only
    };
    static constexpr std::array<TPiece, 7> kPieces = {{
        {"\r", false},
        {"\x07\x08\r", false},  // GetProtocol
        {"ATI\r", false},
        {"\x01\x02\r", true},  // Hello of generation 2
        {"\x03\x04\r", true},  // GetParameters
        {"\x0F\x10\r", true},  // EndExchange
        {"AT\r", true},
    }};
    while (!sent.empty()) {
        bool known = false;
        for (const TPiece& piece : kPieces) {
            if (!sent.starts_with(piece.bytes) || (overModem && piece.direct)) continue;
            sent.remove_prefix(piece.bytes.size());
            known = true;
            break;
        }
        if (!known) return false;
    }
    return true;
}

// A result a connected detection may carry: what two digits of a GetProtocol
// reply make (a digit that is none turns it negative), or a modem kind.
bool ReportableResult(std::int32_t result) {
    return (result >= -16 * 16 - 256 && result <= 255) || result == qv::kDetectGsmModem ||
           result == qv::kDetectAgereModem || result == qv::kDetectOtherModem;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qv::FakeClock clock(1000);
    static qv::ScopedClock useClock(clock);
    qv::fuzz::TInput in(data, size);
    const std::uint8_t options = in.Byte();
    const bool overModem = (options & 1) != 0;

    TRecordingLine line;
    qv::VOrvTopDistributor top("top");
    top.SetComHandler(&line);
    auto component = qv::MakeComponent<qv::TQvDetect>();
    auto& detect = static_cast<qv::TQvDetect&>(*component);
    component->SetDistributor(&top);
    component->OnConnStateChanged = [&](qv::TQVUniversal*, qv::TConnState state) {
        QV_FUZZ_CHECK(state == detect.GetConnState());
        if (state == qv::TConnState::Connected) QV_FUZZ_CHECK(ReportableResult(detect.GetDetectResult()));
    };
    // A detection starts with no result and ends connected with one.
    component->OnScriptNotifyConnect = [&](qv::TQVUniversal*, qv::TConnState note) {
        if (note == qv::TConnState::Connecting) {
            QV_FUZZ_CHECK(detect.GetDetectResult() == 0);
        } else {
            QV_FUZZ_CHECK(note == qv::TConnState::Connected && detect.GetConnState() == note);
        }
    };
    if (overModem) component->SetActivity(qv::qvuniOverModem);
    if (options & 2) {
        component->ReadEEPROM();
    } else {
        component->StartMonitoring();
    }

    while (!in.Empty()) {
        const int kind = in.Byte() % 4;
        if (kind < 3) {
            qv::fuzz::Act(line, in, kind, clock, top);
        } else {
            line.Deliver(std::string(in.Take(in.Byte() % 64)) + "\r");
            top.TimerTick();
        }
    }
    QV_FUZZ_CHECK(OnlyDetectionBytes(line.sent, overModem));

    // The request withdrawn: idle within seconds, whatever the line does.
    component->StopRequests(true);
    for (int i = 0; i < 10 * 1000 / 100 && detect.GetConnState() != qv::TConnState::Idle; ++i) {
        clock.Advance(100);
        top.TimerTick();
    }
    QV_FUZZ_CHECK(detect.GetConnState() == qv::TConnState::Idle);
    const std::size_t sentWhenIdle = line.sent.size();
    for (int i = 0; i < 10; ++i) {
        clock.Advance(100);
        top.TimerTick();
    }
    QV_FUZZ_CHECK(line.sent.size() == sentWhenIdle);
    QV_FUZZ_CHECK(OnlyDetectionBytes(line.sent, overModem));
    component.reset();
    top.SetComHandler(nullptr);
    return 0;
}
