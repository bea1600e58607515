// A node of the channel tree cutting received and sent bytes into frames,
// beside a node that takes length-prefixed pieces, fed the input in chunks.
// Every byte reaches the transfer handlers once, and the pieces taken are
// the stream in order, up to what still waits in the buffer.
#include <string>

#include "fuzz/fuzz_util.h"
#include "link/distributor.h"
#include "link/frame.h"
#include "platform/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qv::FakeClock clock(1000);
    static qv::ScopedClock useClock(clock);
    qv::fuzz::TInput in(data, size);

    qv::VOrvTopDistributor top("top");
    qv::VOrvDistributor frames("frames"), counted("counted");
    frames.SetDistributor(&top);
    counted.SetDistributor(&top);
    frames.OnComRecvDecode = [](qv::VOrvGeneralDistributor* node, std::uint32_t) {
        qv::CutReceivedFrame(*node, nullptr);
    };
    frames.OnComSendDecode = [](qv::VOrvGeneralDistributor* node, std::uint32_t) {
        qv::CutSentFrame(*node, nullptr);
    };
    // A piece of as many bytes as its first byte says (0: none wanted), bad
    // when that is odd.
    const bool countedActive = in.Bool();
    counted.SetActive(qv::kDirRecv, countedActive);
    counted.OnComRecvDecode = [](qv::VOrvGeneralDistributor* node, std::uint32_t) {
        const qv::TComBuffer* buffer = node->GetComBufferByIndex(qv::kDirRecv);
        if (buffer->empty() || (*buffer)[0] == 0 || (*buffer)[0] > buffer->size()) return;
        node->SetWantedLength(nullptr, qv::kDirRecv, (*buffer)[0]);
        node->SetCutFailed(nullptr, qv::kDirRecv, ((*buffer)[0] & 1) != 0);
    };

    std::string transferred[2], taken[2];
    for (const int direction : {qv::kDirRecv, qv::kDirSend}) {
        top.Handlers(direction).Transfer = [&, direction](qv::VOrvGeneralDistributor*, std::uint32_t,
                                                          std::string_view bytes, qv::VOrvGeneralDistributor*,
                                                          bool) { transferred[direction] += bytes; };
        top.Handlers(direction).Poll = [&, direction](qv::VOrvGeneralDistributor*, std::uint32_t,
                                                      std::string_view piece, bool& processed) {
            taken[direction] += piece;
            processed = true;
        };
    }

    std::string stream[2];
    while (!in.Empty()) {
        const int length = in.Pick(0, 40);
        std::string chunk;
        for (int i = 0; i < length && !in.Empty(); ++i) chunk += static_cast<char>(in.Byte());
        if (length % 7 == 3) {
            stream[qv::kDirSend] += chunk;
            std::uint32_t time = clock.Ticks();
            top.SendComData(time, chunk);
        } else {
            stream[qv::kDirRecv] += chunk;
            top.ReceiveData(nullptr, chunk);
        }
        clock.Advance(10);
        top.TimerTick();
    }
    for (const int direction : {qv::kDirRecv, qv::kDirSend}) {
        QV_FUZZ_CHECK(transferred[direction] == stream[direction]);
        const std::string_view waiting = top.GetComBufferByIndex(direction)->View();
        QV_FUZZ_CHECK(taken[direction] + std::string(waiting) == stream[direction]);
    }
    top.DeleteChannel(nullptr);
    return 0;
}
