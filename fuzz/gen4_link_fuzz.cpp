// The generation-4 component reading or writing the configuration memory
// while a device answers whatever the input says: raw bytes, frames with a
// right checksum and pauses, from the protocol question through the login to
// the job. Whatever came, once the device has been silent long enough the
// job has ended and no request is left: an unattended run always ends.
//
// Input: one byte of options (bit 0 write, bit 1 over a modem, bit 2 the
// password declined), then actions until the input ends, each a byte that
// picks its kind: raw bytes (a length byte, then the bytes), a frame (a
// length byte, then the command and its parameters), or a pause (a byte of
// tens of milliseconds).
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_line.h"
#include "fuzz/fuzz_util.h"
#include "link/distributor.h"
#include "link/frame.h"
#include "link/qv7v4.h"
#include "platform/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qv::FakeClock clock(1000);
    static qv::ScopedClock useClock(clock);
    qv::fuzz::TInput in(data, size);
    const std::uint8_t options = in.Byte();

    qv::fuzz::TLine line;
    qv::VOrvTopDistributor top("top");
    top.SetComHandler(&line);
    auto component = qv::MakeComponent<qv::TQV7v4>();
    component->SetDistributor(&top);
    std::vector<std::uint8_t> memory(2048, 0xA5);
    component->OnGetMirrorByte = [&](int adr) { return adr >= 0 && adr < 2048 ? memory[static_cast<std::size_t>(adr)] : 0; };
    component->OnGetShowingByte = [](int adr) { return static_cast<std::uint8_t>(adr * 7); };
    component->OnGetActionMask = [&](int adr) {
        // Inside the memory: to be written (a write) or read (a read).
        return static_cast<std::uint8_t>(adr >= 0 && adr < 2048 ? ((options & 1) ? 1 | 4 | 16 : 2 | 8) : 10);
    };
    component->OnSetMirrorByte = [&](int adr, std::uint8_t value, int) {
        if (adr >= 0 && adr < 2048) memory[static_cast<std::size_t>(adr)] = value;
    };
    component->OnGetPassword = [&](qv::TQVUniversal*, int, qv::TQvSecretString& password) {
        if (!(options & 4)) password.assign("tajne");
    };
    if (options & 2) component->SetActivity(qv::qvuniOverModem);
    if (options & 1) {
        component->SetLengthWriting(2048);
        component->WriteEEPROM();
    } else {
        component->SetLengthReading(2048);
        component->ReadEEPROM();
    }

    while (!in.Empty()) qv::fuzz::Act(line, in, in.Byte() % 3, clock, top);

    // The device falls silent: within minutes the job ends.
    for (int i = 0; i < 20 * 60 * 10 && (component->AnyRequest() || component->GetConnState() != qv::TConnState::Idle);
         ++i) {
        clock.Advance(100);
        top.TimerTick();
    }
    QV_FUZZ_CHECK(!component->AnyRequest());
    QV_FUZZ_CHECK(component->GetConnState() == qv::TConnState::Idle);
    component.reset();
    top.SetComHandler(nullptr);
    return 0;
}
