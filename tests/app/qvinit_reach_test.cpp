// The real program, run unattended against a device of another kind or
// version, which it refuses, and against a device it reaches through a
// modem call (tests/app/qvinit_run.h starts it).
#include "tests/app/qvinit_run.h"

#ifdef QVINIT_BINARY

namespace qv {
namespace {

using namespace test;

// The questions of a device that is not the configuration's get their
// refusal: the run ends with 2 and its reason, the device keeps every byte.
TEST_F(QvinitRun, ADeviceOfAnotherKindOrVersionIsRefusedAndKeepsItsMemory) {
    const std::filesystem::path file = dir / "cfg.xml";
    SaveEmptyConfiguration(dir.path());
    struct Case {
        const char* what;
        bool write;  // else /READ=
        std::uint32_t id;
        std::uint16_t version;
        const char* question;
    };
    const Case cases[] = {
        {"/WRITE=, another device", true, 0x01DA03, 0x0108, "Bylo nalezeno jiné zařízení"},
        {"/WRITE=, another major version", true, kDevice, 0x0300, "Bylo nalezeno zařízení jiné verze"},
        {"the file loaded and /READ=, another device", false, 0x01DA03, 0x0108, "Bylo nalezeno jiné zařízení"},
    };
    for (const int generation : {2, 3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", generation " + std::to_string(generation));
            std::unique_ptr<sim::Persona> persona;
            if (generation == 2) {
                persona = std::make_unique<sim::Gen2Persona>(sim::Gen2Options{.device_id = c.id, .version = c.version});
            } else {
                sim::Gen3DeviceOptions options;
                options.device_id = c.id;
                options.version = c.version;
                options.status_interval_ms = 50;
                persona = std::make_unique<sim::Gen3DevicePersona>(options);
            }
            sim::DeviceSimulator device(std::move(persona));
            const sim::Memory before = sim::RandomMemory(21);
            device.SetMemory(before);
            device.Start();
            const std::string port = "/PORT=" + device.SlavePath();
            const RunResult run = c.write ? Run({port, "/WRITE=" + file.string()}, kRunBound)
                                          : Run({file.string(), port, "/READ=1"}, kRunBound);
            EXPECT_EQ(run.code, 2) << run.err;
            EXPECT_NE(run.err.find(c.question), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("zařízení bylo odmítnuto"), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
            EXPECT_TRUE(device.GetMemory() == before) << "the device's memory changed\n" << run.err;
        }
    }
}

// Through a GSM data call: the run dials the number of "/PHONE=", writes
// and hangs up as it ends; a busy station ends the run with 2, the box's
// text and the reason.
TEST_F(QvinitRun, WritesThroughAModemCall) {
    const std::vector<std::uint8_t> bytes = SaveEmptyConfiguration(dir.path());
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "busy" : "connected");
        sim::GsmModemOptions options;
        options.device = [] { return Device(3); };
        sim::Memory blank;
        blank.fill(0xFF);
        options.deviceMemory = blank;
        if (busy) options.dialFault = sim::DialFault::Busy;
        sim::DeviceSimulator modem(std::make_unique<sim::GsmModemPersona>(options));
        modem.Start();
        const RunResult run = Run({"/PORT=" + modem.SlavePath(), "/PHONE=123", "/WRITE=" + (dir / "cfg.xml").string()},
                                  kRunBound);
        const auto [inCall, dialled, memory] = modem.WithPersona<sim::GsmModemPersona>([](sim::GsmModemPersona& m) {
            return std::make_tuple(m.InCall(), m.DialledNumber(), m.Device() ? m.Device()->memory() : sim::Memory{});
        });
        EXPECT_EQ(dialled, "123");
        EXPECT_FALSE(inCall) << "the run hangs up as it ends";
        if (busy) {
            EXPECT_EQ(run.code, 2) << run.err;
            EXPECT_NE(run.err.find("Volaná stanice má obsazeno."), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("hovor přes modem se nezdařil"), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.code, 1) << run.err;
            for (std::size_t a = 0; a < bytes.size(); ++a)
                ASSERT_EQ(int{memory[a]}, int{bytes[a]}) << "at " << a << "\n" << run.err;
        }
        EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace qv

#endif  // QVINIT_BINARY
