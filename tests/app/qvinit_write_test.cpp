// The real program writing files unattended into the device simulator of
// this process: what reached the device and the exit code are checked
// (tests/app/qvinit_run.h starts it).
#include "tests/app/qvinit_run.h"

#ifdef QVINIT_BINARY

namespace qv {
namespace {

using namespace test;

// A write that fits the device's buffer in one piece ends only once the head,
// sent last, is in the device too. The offscreen platform is asked nothing
// it lacks on the way (its notes would stand among the run's messages), and
// the runs store no option: the user's settings are as they were.
TEST_F(QvinitRun, WritesTheFilesBytesIntoTheDeviceAndEndsWithOne) {
    const std::vector<std::uint8_t> bytes = SaveEmptyConfiguration(dir.path());
    ASSERT_EQ(bytes.size(), 141u);
    const std::filesystem::path settings = dir / "store/user/settings.ini";
    const std::string stored = test::ReadFile(settings);
    const std::pair<const char*, int> cases[] = {{"cfg.xml", 2}, {"cfg.xml", 3}, {"cfg.eep", 3}};
    for (const auto& [name, generation] : cases) {
        SCOPED_TRACE(std::string(name) + " generation " + std::to_string(generation));
        sim::DeviceSimulator device(Device(generation));
        sim::Memory blank;
        blank.fill(0xFF);
        device.SetMemory(blank);
        device.Start();
        const RunResult run =
            Run({"/PORT=" + device.SlavePath(), "/WRITE=" + (dir / name).string()}, kRunBound);
        EXPECT_EQ(run.code, 1) << run.err;
        EXPECT_EQ(run.err.find("This plugin does not support"), std::string::npos) << run.err;
        const sim::Memory memory = device.GetMemory();
        for (std::size_t a = 0; a < bytes.size(); ++a)
            ASSERT_EQ(int{memory[a]}, int{bytes[a]}) << "at " << a << "\n" << run.err;
        EXPECT_EQ(test::ReadFile(settings), stored);
    }
}

// The shipped settings enable the QV6 with firmware 1.x: its file is
// written as it was saved.
TEST_F(QvinitRun, WritesAQV6Version1File) {
    const std::vector<std::uint8_t> bytes =
        SaveEmptyConfiguration(dir.path(), "A0__D3__02", kQV6Id, RegisterQv6V1Devices);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kQV6V1EmptyLength));
    sim::DeviceSimulator device(Device(3, {}, {}, kQV6Id, 0x0100));
    sim::Memory blank;
    blank.fill(0xFF);
    device.SetMemory(blank);
    device.Start();
    const RunResult run =
        Run({"/PORT=" + device.SlavePath(), "/WRITE=" + (dir / "cfg.xml").string()}, kRunBound);
    EXPECT_EQ(run.code, 1) << run.err;
    const sim::Memory memory = device.GetMemory();
    for (std::size_t a = 0; a < memory.size(); ++a)
        ASSERT_EQ(int{memory[a]}, a < bytes.size() ? int{bytes[a]} : 0xFF) << "at " << a << "\n" << run.err;
}

// A file of the 8-input variant of the 07/08-D3-02, written unattended to
// its device: an 08-D3-02 V7.0 reports the three identification bytes it
// shares with the 24-input one. Nothing is asked, and the device holds every
// byte of the variant's golden image; the clock is the machine's at the
// write, the zone rules those of the zone the program runs in.
TEST_F(QvinitRun, WritesThe8InputVariantToItsDevice) {
    test::ScopedEnv zone("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    const std::filesystem::path file = dir / "variant.xml";
    test::WriteFile(file, test::Qv4xVariantGoldenXml());
    const std::vector<std::uint8_t> golden = test::Qv4xVariantGoldenImage();
    for (const int generation : {2, 3}) {
        SCOPED_TRACE(generation);
        sim::DeviceSimulator device(Device(generation, {}, {}, kQV4XId, 0x0700));
        sim::Memory blank;
        blank.fill(0xFF);
        device.SetMemory(blank);
        device.Start();
        const RunResult run =
            Run({"/PORT=" + device.SlavePath(), "/WRITE=" + file.string()}, kRunBound);
        EXPECT_EQ(run.code, 1) << run.err;
        const sim::Memory memory = device.GetMemory();
        for (std::size_t a = 0; a < memory.size(); ++a) {
            if (a >= static_cast<std::size_t>(qv4xClock) && a < static_cast<std::size_t>(qv4xClock) + 7) continue;
            ASSERT_EQ(int{memory[a]}, a < golden.size() ? int{golden[a]} : 0xFF) << "at " << a << "\n" << run.err;
        }
    }
}

// The version-2 devices, enabled by the shipped defaults, take their shipped
// samples: the identification and both checksums check in what the device
// holds, and the sample's texts are there.
TEST_F(QvinitRun, WritesTheVersion2SamplesWithTheirChecksums) {
    struct Case {
        std::uint32_t id;
        const char* sample;
        std::vector<std::uint8_t> identification;  // "bootEEP" from byte 4
        std::size_t emptyLength;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {0xA0D302, "A0-D3-02.xml", {0x02, 0xD3, 0xA0, 0x02, 0x00, 0x00}, 117, {"Sample QV6"}},
        {0xA2D380, "A2-D3-80.xml", {0x80, 0xD3, 0xA2, 0x01, 0x00, 0x00}, 322, {"Sample QVA7", "Tank"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        sim::Gen3DeviceOptions options;
        options.device_id = c.id;
        options.version = 0x0200;
        options.status_interval_ms = 50;
        sim::DeviceSimulator device(std::make_unique<sim::Gen3DevicePersona>(options));
        sim::Memory blank;
        blank.fill(0xFF);
        device.SetMemory(blank);
        device.Start();
        const std::filesystem::path sample = std::filesystem::path(QV_TEST_SOURCE_DIR) / "../data/samples" / c.sample;
        const RunResult run =
            Run({"/PORT=" + device.SlavePath(), "/WRITE=" + sample.string()}, kRunBound);
        EXPECT_EQ(run.code, 1) << run.err;
        const sim::Memory held = device.GetMemory();
        const std::vector<std::uint8_t> memory(held.begin(), held.end());
        const auto word = [&memory](std::size_t at) { return memory[at] | memory[at + 1] << 8; };
        const auto crc = [&memory](std::size_t from, std::size_t to) { return test::Qv6Crc(memory, from, to); };
        EXPECT_EQ(c.identification, std::vector<std::uint8_t>(memory.begin() + 4, memory.begin() + 10));
        // "bootEEP" from 2 up to "wholeEEP2", whose used length "wholeEEP" follows.
        const std::size_t whole2 = static_cast<std::size_t>(word(0));
        const std::size_t used = static_cast<std::size_t>(word(whole2));
        ASSERT_GT(whole2, 16u);
        ASSERT_GT(used, c.emptyLength);
        ASSERT_LT(used, memory.size());
        EXPECT_EQ(crc(4, whole2), word(2));
        EXPECT_EQ(crc(whole2 + 4, used), word(whole2 + 2));
        const std::string text(memory.begin(), memory.begin() + static_cast<long>(used));
        for (const std::string& t : c.texts) EXPECT_NE(std::string::npos, text.find(t)) << t;
        EXPECT_EQ(0xFF, memory[used]);
    }
}

}  // namespace
}  // namespace qv

#endif  // QVINIT_BINARY
