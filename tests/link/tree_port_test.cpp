// The channel tree bound to a real serial port on a pseudo-terminal: what the
// far end sends is cut into frames for the consumers, and what a consumer
// sends reaches the far end.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include "link/comm_port.h"
#include "link/distributor.h"
#include "link/frame.h"
#include "tests/link/owner_loop.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

std::string Frame(std::uint8_t command, std::vector<std::uint8_t> params) {
    return BuildFrame(CommandPayload(command, params));
}

std::string ReadFor(int fd, std::size_t size, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::string got;
    char buf[256];
    while (got.size() < size && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

struct Piece {
    std::string data;
    bool processed;
    bool operator==(const Piece&) const = default;
};

TEST(TreeOnPort, FramesFromTheFarEndReachTheirConsumers) {
    test::PtyPair pty;
    TVRQComm32 port;
    port.SetAutoReconnect(false);
    port.SetCommPort(pty.SlavePath());
    test::OwnerLoop loop(port);

    VOrvTopDistributor top("top");
    top.SetComHandler(&port);
    // Two consumers: one cuts every device frame, one only the status frames
    // that a device sends on its own; on equal lengths the later node wins.
    VOrvDistributor device("device"), status("status");
    device.SetDistributor(&top);
    status.SetDistributor(&top);
    device.OnAdvancedRecvDecode = [](VOrvGeneralDistributor* n, TDistributorChannel ch, std::uint32_t) {
        CutReceivedFrame(*n, ch);
    };
    status.OnAdvancedRecvDecode = [](VOrvGeneralDistributor* n, TDistributorChannel ch, std::uint32_t) {
        const TComBuffer* b = n->GetComBuffer(ch, kDirRecv);
        if (!b->empty() && (*b)[0] == qvcmd::StatusReply) CutReceivedFrame(*n, ch);
    };
    std::vector<Piece> toDevice, toStatus;
    auto collect = [](std::vector<Piece>& into) {
        return [&into](VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t, std::string_view data,
                       bool& processed) {
            into.push_back({std::string(data), processed});
            processed = true;
        };
    };
    device.OnAdvancedRecvPoll = collect(toDevice);
    status.OnAdvancedRecvPoll = collect(toStatus);
    int deviceTicks = 0;
    device.OnTimerPoll = [&](VOrvGeneralDistributor*, std::uint32_t) { ++deviceTicks; };

    ASSERT_TRUE(port.Open()) << port.LastError();
    const std::string version = Frame(0x82, {0x02, 0xD3, 0x08, 0x03, 0x01});
    const std::string statusFrame = Frame(qvcmd::StatusReply, {0x00, 0x01, 0x02, 0x17, 0x00});
    std::string damaged = Frame(0x85, {0x01, 0x00, 0x20});
    damaged[damaged.size() - 2] ^= 0x01;
    const std::string protocol = Frame(0x87, {0x03});
    // Frames split across writes, so that they arrive in several pieces.
    const std::string stream = version + statusFrame + damaged + protocol;
    for (std::size_t at = 0; at < stream.size(); at += 7) {
        const std::string part = stream.substr(at, 7);
        ASSERT_EQ(::write(pty.Master(), part.data(), part.size()), static_cast<ssize_t>(part.size()));
        loop.RunFor(5ms);
    }
    loop.RunUntil([&] { return toDevice.size() + toStatus.size() >= 4; }, 30s);

    EXPECT_EQ(toDevice, (std::vector<Piece>{{version, false}, {damaged, true}, {protocol, false}}));
    EXPECT_EQ(toStatus, (std::vector<Piece>{{statusFrame, false}}));
    EXPECT_GE(deviceTicks, 1);  // every arrival also ran a tick
    EXPECT_EQ(top.GetComBuffer(nullptr, kDirRecv)->size(), 0u);

    // A consumer's frame goes out on the port, unchanged.
    const std::string ask = Frame(qvcmd::GetVersion, {});
    device.SendComDataNodeTime(ask);
    EXPECT_EQ(ReadFor(pty.Master(), ask.size(), 30s), ask);

    top.SetComHandler(nullptr);
    port.Close();
}

}  // namespace
}  // namespace qv
