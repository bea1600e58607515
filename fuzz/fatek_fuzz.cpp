// The PLC client polling and writing its registers, or listening to another
// master, while the line carries whatever the input says: raw bytes, frames
// with a right checksum (in either direction while listening) and pauses.
// Every value it reports belongs to a register name it can read, polling
// only to one of its list; once the line is quiet the client waits on
// nothing.
//
// Input: a byte of options (bit 0 listening), then actions, each a byte
// that picks its kind: raw received bytes (a length byte, then the bytes),
// a received frame or (listening) a sent one (a length byte, then the text
// after the station), or a pause (a byte of tens of milliseconds).
#include <cstdint>
#include <string>

#include "fuzz/fuzz_line.h"
#include "fuzz/fuzz_util.h"
#include "link/distributor.h"
#include "link/fatek.h"
#include "platform/clock.h"

namespace {

// STX, the station, the text, the checksum of all that, ETX.
std::string Frame(std::string_view text) {
    std::string frame = "\x02" "01";
    frame += text;
    unsigned sum = 0;
    for (const unsigned char c : frame) sum += c;
    static const char kHex[] = "0123456789ABCDEF";
    frame += kHex[(sum >> 4) & 0x0F];
    frame += kHex[sum & 0x0F];
    frame += '\x03';
    return frame;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qv::FakeClock clock(1000);
    static qv::ScopedClock useClock(clock);
    qv::fuzz::TInput in(data, size);
    const bool listening = (in.Byte() & 1) != 0;

    qv::fuzz::TLine line;
    qv::VOrvTopDistributor top("top");
    top.SetComHandler(&line);
    qv::VOrvFatek plc;
    plc.SetAddress("01");
    plc.SetDistributor(&top);
    plc.SetActivityMode(listening ? qv::vof_amListening : qv::vof_amActive);
    const char* listed[] = {"D00010", "D00011", "D00012", "R00100", "DD00007", "M0005", "Y0001"};
    for (const char* name : listed) plc.WatchRegister(name);
    plc.WriteRegister("R00100", -5);
    plc.WriteRegister("M0005", 1);
    plc.OnChangeValue = [&](qv::VOrvFatek*, const std::string& name, std::int32_t) {
        std::size_t pos = 0;
        std::string read;
        std::uint8_t kind = 0;
        QV_FUZZ_CHECK(qv::ParseRegisterName(name, pos, read, kind) && pos == name.size() && read == name);
        if (!listening) QV_FUZZ_CHECK(plc.FindValue(name) != nullptr);
    };

    while (!in.Empty()) {
        switch (in.Byte() % 4) {
            case 0:
                line.Deliver(in.Take(in.Byte()));
                break;
            case 1:
                line.Deliver(Frame(in.Take(in.Byte())));
                break;
            case 2:
                if (listening) {
                    std::uint32_t time = clock.Ticks();
                    top.SendComData(time, Frame(in.Take(in.Byte())));
                }
                break;
            default:
                for (int i = in.Pick(1, 100); i > 0; --i) {
                    clock.Advance(10);
                    top.TimerTick();
                }
                break;
        }
        top.TimerTick();
    }
    // A quiet line: no reply is waited for once every allowance has run out.
    bool quiet = !plc.IsWaiting();
    for (int i = 0; i < 600 && !quiet; ++i) {
        clock.Advance(100);
        top.TimerTick();
        quiet = !plc.IsWaiting();
    }
    QV_FUZZ_CHECK(quiet);
    plc.OnChangeValue = nullptr;
    plc.SetDistributor(nullptr);
    top.SetComHandler(nullptr);
    return 0;
}
