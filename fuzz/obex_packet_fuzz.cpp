// OBEX as a phone may speak it: the header reader fed any bytes, and the GSM
// component's OBEX handler and tracker fed response packets, result lines,
// ticks, mode changes and typed bytes in every step of a session, with or
// without the simulator's phone. The reader never reads past what it was
// given and accounts for every byte; a packet the handler sends is one of
// its four requests, a GET only for an object asked for; and once the phone
// is silent a session always ends within its time-outs.
//
// The input: one byte of set-up (bit 0: the simulator's phone answers, its
// OBEX server's faults taken from the input; bit 1: the phone's maker is
// another), then bytes for the header reader up to a 0 byte, then actions,
// each an opcode byte (mod 8) and its operands:
//   0 n bytes   received bytes                4 m   DataMode -100/0/1/2/3
//   1 t         t x 10 ms of ticks            5 c n bytes  a response: code c,
//   2 k         ask for object k (or text)                 the bytes as headers
//   3           "AT*EOBEX" typed              6 x   restart, reset, Activity
//   7 n bytes   bytes typed (sent as they are)
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "modem/gsm_modem.h"
#include "modem/obex.h"
#include "modem/obex_packet.h"
#include "modem/obex_tracker.h"
#include "tests/modem/modem_rig.h"
#include "tests/sim/sim_gsm_modem.h"

namespace {

const char* const kObexNames[] = {"telecom/pb.vcf", "a", "", "Kontakty \x8A.vcf"};

void CheckHeaderReader(std::string_view bytes) {
    std::string_view rest = bytes;
    std::size_t read = 0;
    qv::TObexHeader header;
    while (qv::NextObexHeader(rest, header)) {
        QV_FUZZ_CHECK(header.value.data() >= bytes.data() &&
                      header.value.data() + header.value.size() <= bytes.data() + bytes.size());
        const std::size_t size = bytes.size() - rest.size() - read;
        QV_FUZZ_CHECK(size >= header.value.size() + 1);
        read += size;
    }
    QV_FUZZ_CHECK(read + rest.size() == bytes.size());
    qv::TObexResponse response;
    const bool whole = qv::ReadObexResponse(bytes, response);
    QV_FUZZ_CHECK(whole == (bytes.size() >= 3 && qv::ObexPacketLength(bytes) == bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::TInput in(data, size);
    const std::uint8_t setup = in.Byte();
    CheckHeaderReader(in.Piece());

    qv::test::ModemRig<qv::VOrvModem> rig;
    const bool phone = (setup & 1) != 0;
    std::vector<std::string> asked;
    if (phone) {
        qv::sim::GsmModemOptions o = qv::sim::ObexPhone({{"telecom/pb.vcf", std::string(300, 'x')}, {"a", ""}});
        if (setup & 2) o.manufacturer = "SIEMENS";
        for (int i = in.Byte() % 3; i > 0; --i) {
            qv::sim::ObexFault f;
            f.request = static_cast<std::uint8_t>(0x80 + in.Byte() % 4);
            f.kind = static_cast<qv::sim::ObexFault::Kind>(in.Byte() % 3);
            f.code = in.Byte();
            f.raw = std::string(in.Take(in.Byte() % 16));
            f.nth = 1 + in.Byte() % 3;
            o.obexServer.faults.push_back(f);
        }
        rig.Attach(std::make_unique<qv::sim::GsmModemPersona>(o));
    }
    auto& modem = *rig.modem;
    auto& obex = *modem.FindHandler<qv::VOrvModemPerif_OBEX>();
    auto& tracker = dynamic_cast<qv::VOrvModemModeSwitcher_ATEOBEX&>(*modem.Switchers().back());
    static const std::set<std::int32_t> kStates = [] {
        std::set<std::int32_t> states = {0};
        for (const auto rows : {qv::kObexSendRows, qv::kObexRecvRows})
            for (const auto& r : rows)
                for (std::int32_t s = r.low; s <= r.high; ++s) states.insert(s);
        return states;
    }();

    // What the handler sends in the OBEX mode is one of its requests.
    bool typing = false;
    const auto forward = rig.link.onSend;
    rig.link.onSend = [&, forward](std::string_view bytes) {
        if (!typing && modem.DataMode().IsKnown() && modem.DataMode().GetValue() == qv::VOrvModem::kObexNode) {
            bool known = bytes == qv::ObexConnectPacket() || bytes == qv::ObexContinueGetPacket() ||
                         bytes == qv::ObexDisconnectPacket();
            for (const auto& name : asked) {
                const auto get = qv::ObexGetPacket(name);
                known = known || (get && bytes == *get);
            }
            QV_FUZZ_CHECK(known);
        }
        if (forward) forward(bytes);
    };
    modem.SetActivity(qv::VOrvDECTModemActivity_Active);
    modem.Restart();

    while (!in.Empty()) {
        switch (in.Byte() % 8) {
        case 0:
            rig.Deliver(in.Take(in.Byte()));
            break;
        case 1:
            rig.Run(10u * in.Byte());
            break;
        case 2: {
            const std::uint8_t k = in.Byte();
            const std::string name = k < 4 ? kObexNames[k] : std::string(in.Piece());
            asked.push_back(name);
            modem.OBEX().Request(name);
            break;
        }
        case 3: {
            typing = true;
            modem.SendRawLine(rig.Now(), "AT*EOBEX");
            typing = false;
            break;
        }
        case 4: {
            static constexpr std::int32_t kModes[] = {-100, 0, 1, 2, 3};
            modem.DataMode().SetValue(kModes[in.Byte() % 5]);
            break;
        }
        case 5: {
            const std::uint8_t code = in.Byte();
            const std::string_view headers = in.Take(in.Byte());
            std::string packet(1, static_cast<char>(code));
            const std::size_t length = 3 + headers.size();
            packet += static_cast<char>(length >> 8);
            packet += static_cast<char>(length & 0xFF);
            packet += headers;
            rig.Deliver(packet);
            break;
        }
        case 6:
            switch (in.Byte() % 4) {
            case 0: modem.Restart(); break;
            case 1: obex.ResetComm(rig.Now()); break;
            case 2: modem.BroadcastModelQuirks(in.Bool() ? "ERICSSON" : "SIEMENS", "T68"); break;
            default: modem.SetActivity(static_cast<qv::VOrvDECTModemActivity>(in.Byte() % 3)); break;
            }
            break;
        default: {
            typing = true;
            std::uint32_t now = rig.Now();
            const std::string_view bytes = in.Take(in.Byte() % 32);
            if (!bytes.empty()) rig.top.SendComDataToChannel(nullptr, now, bytes);
            typing = false;
            break;
        }
        }
        QV_FUZZ_CHECK(kStates.count(tracker.State) == 1);
        QV_FUZZ_CHECK(tracker.ToCome() >= 0 && tracker.ToCome() <= 0xFFFF);
        QV_FUZZ_CHECK(obex.IsBusy() == (obex.IsWaiting() || obex.Step() != qv::TObexStep::Idle));
    }
    // A silent line ends every session within its time-outs.
    if (!phone) {
        modem.SetActivity(qv::VOrvDECTModemActivity_Active);
        rig.Run(30000);
        QV_FUZZ_CHECK(obex.Step() == qv::TObexStep::Idle || obex.Step() == qv::TObexStep::CommandSent);
    }
    return 0;
}
