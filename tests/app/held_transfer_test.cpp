// A transfer asked for before the device is known waits while the controller
// asks whether the device found may take the configuration's place: the
// controller on a real port over the simulators of generations 2 and 3, with
// every answer given at once or after the engine's clock has run on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "tests/app/controller_rig.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

// The monotonic clock with time skipped on top: a question left open for
// seconds costs the test a tenth of that, while the engines see it all.
class SkippingClock final : public IClock {
public:
    std::uint32_t Ticks() const override { return real_.Ticks() + skipped_.load(); }
    std::uint32_t MicroTicks() const override { return real_.MicroTicks() + skipped_.load() * 1000u; }
    std::uint32_t MicroStep() const override { return real_.MicroStep(); }
    void Skip(std::uint32_t ms) { skipped_ += ms; }

private:
    MonotonicClock real_;
    std::atomic<std::uint32_t> skipped_{0};
};

// Questions answered in order, each after the engines have run on for its
// delay: meanwhile the line is served and the controller ticked, as the
// event loop of a modal box does.
class DelayedBoxes : public IMessageBox {
public:
    struct Answer {
        std::string key;
        int answer;
        int afterMs;
    };
    ~DelayedBoxes() override {
        EXPECT_TRUE(script.empty()) << "a scripted question was not asked: " << script.front().key;
    }

    int MessageBox(const std::string& text, unsigned) override {
        const std::string key = test::FirstKey(text);
        asked.push_back(key);
        if (script.empty() || script.front().key != key) {
            ADD_FAILURE() << "unexpected question: " << text;
            return IDCANCEL;
        }
        const Answer a = script.front();
        script.pop_front();
        if (a.afterMs > 0 && wait) wait(a.afterMs);
        return a.answer;
    }

    std::deque<Answer> script;
    std::vector<std::string> asked;
    std::function<void(int ms)> wait;
};

using Rig = test::ControllerRigOf<DelayedBoxes>;

constexpr std::uint32_t kLoadedId = 0x30D382;
constexpr std::uint32_t kOtherId = 0x31D382;
// The module knows both devices up to version 2.1; a later 2.x is newer.
constexpr int kHighest = 0x0201;

int Score(std::uint32_t id, int major, int minor) {
    if (id != kLoadedId && id != kOtherId) return 0;
    if (major * 256 + minor <= kHighest) return kScoreSupported;
    return kScoreNewer + (kHighest >> 8) * 1000 + (kHighest & 0xFF);
}

enum class Job { Write, Read };
enum class Found { OtherDevice, OtherMajor, Newer };

struct Case {
    Found found;
    const char* question;
    int loadedVersion;
    std::uint32_t deviceId;
    int deviceVersion;
    const char* refusal;  // what a write refused at the question says first
};

constexpr Case kCases[] = {
    {Found::OtherDevice, "ConnectingDiffDev", 0x0105, kOtherId, 0x0105, "EepWriteOtherDevice"},
    {Found::OtherMajor, "ConnectingDiffVer1", 0x0105, kLoadedId, 0x0201, "ConnectingDiffVer1"},
    {Found::Newer, "ConnectingDeviceNewer1", 0x0201, kLoadedId, 0x0205, "EepWriteRefused"},
};

const char* Name(Found f) {
    switch (f) {
        case Found::OtherDevice: return "another device";
        case Found::OtherMajor: return "another major version";
        case Found::Newer: return "a newer version";
    }
    return "?";
}

// The first address at which two memories differ, -1 where none does.
int FirstDifference(const sim::Memory& a, const sim::Memory& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return static_cast<int>(i);
    return -1;
}

const char* AnswerName(int answer) { return answer == IDYES ? "Yes" : answer == IDNO ? "No" : "Cancel"; }

// The loaded configuration's texts and the device's.
const std::string kLoadedText = "loaded configuration";
const std::string kDeviceText = "device";

struct HeldRig : Rig {
    HeldRig(int generation, const Case& c)
        : Rig(test::SimulatedDevice(generation, c.deviceId, static_cast<std::uint16_t>(c.deviceVersion))) {
        modules.Register("08__D3__02", [this](IDeviceController& owner, int) {
            auto m = std::make_unique<test::FakeModule>(
                owner, std::vector<test::FakeModule::Listed>{{kLoadedId, {0x0105, kHighest}}, {kOtherId, {0x0105}}},
                Score);
            m->buildFn = [this](test::FakeModule& fm, VConfigByteArray& image, VSettingTop& settings) {
                layout.Build(fm.GetOwner(), image, settings);
            };
            module = m.get();
            return std::unique_ptr<VPluggedMemoryMap>(std::move(m));
        });
        store.Enable("08__D3__02");
        boxes.wait = [this](int ms) {
            for (int waited = 0; waited < ms; waited += 10) {
                clock.Skip(9);
                link.RunFor(1ms);
            }
        };
        const int used = test::RigLength(kDeviceText, kDeviceText, 40);
        device = test::RigMemory(kDeviceText, kDeviceText, 40, used, 77);
        sim.SetMemory(device);
    }

    SkippingClock clock;
    ScopedClock scoped{clock};
    sim::Memory device;
};

// A generation and a job a test: each runs its cases on the real clock.
class HeldTransfer : public ::testing::TestWithParam<std::tuple<int, Job>> {};

TEST_P(HeldTransfer, NoAnswerLetsAByteThroughAndNoneIsReportedAsSuccess) {
    const auto [generation, job] = GetParam();
    for (const Case& c : kCases) {
        for (const int answer : {IDYES, IDNO, IDCANCEL}) {
            for (const int afterMs : {0, 300, 3000}) {
                SCOPED_TRACE(std::string(job == Job::Write ? "write" : "read") + ", " + Name(c.found) + ", " +
                             AnswerName(answer) + " after " + std::to_string(afterMs) + " ms");
                HeldRig rig(generation, c);
                VUniModule& controller = rig.Make();
                controller.CreateNewClick(kLoadedId, c.loadedVersion);
                ASSERT_NE(rig.module, nullptr);
                test::FakeModule* loaded = rig.module;
                rig.layout.Fill(*controller.Settings(), 3, kLoadedText, kLoadedText);
                controller.Tick();
                rig.boxes.script.push_back({c.question, answer, afterMs});

                if (job == Job::Write)
                    controller.WriteEEPROM();
                else
                    controller.ReadEEPROM();
                ASSERT_TRUE(rig.RunTransfer());
                rig.RunFor(50ms);  // nothing more follows the outcome

                EXPECT_EQ(rig.boxes.asked, std::vector<std::string>{c.question});
                EXPECT_EQ(FirstDifference(rig.sim.GetMemory(), rig.device), -1) << "the device's memory changed";
                const bool continues = job == Job::Read && answer == IDYES;
                // A write the answer refused says so, not that it was
                // interrupted; one whose configuration gave way was.
                const std::string outcome = job == Job::Write ? (answer == IDYES ? "EepWriteBreak" : c.refusal)
                                            : continues       ? "EepReadOK"
                                                              : "EepReadBreak";
                ASSERT_EQ(rig.app.QueuedKeys(), std::vector<std::string>{outcome});
                if (job == Job::Write && answer != IDYES)
                    EXPECT_NE(rig.app.queued.front().text.find("EepWriteRefused"), std::string::npos)
                        << rig.app.queued.front().text;
                EXPECT_FALSE(rig.app.progressShown);

                if (answer == IDYES) {
                    // The device's module is plugged; a read filled it.
                    EXPECT_EQ(controller.Image().EEPROMid.GetId(), c.deviceId);
                    EXPECT_EQ(controller.Image().EEPROMid.VersionMajor * 256 + controller.Image().EEPROMid.VersionMinor,
                              c.deviceVersion);
                    if (continues) {
                        EXPECT_EQ(rig.layout.first->GetBytes(), kDeviceText);
                        const int length = controller.Image().GetConfigLength();
                        EXPECT_EQ(length, test::RigLength(kDeviceText, kDeviceText, 40));
                        for (int a = 0; a < length; ++a)
                            ASSERT_EQ(controller.Image().GetShowingByte(a), rig.device[static_cast<std::size_t>(a)])
                                << a;
                    }
                } else {
                    // The loaded configuration stays, as it was.
                    EXPECT_EQ(rig.module, loaded);
                    EXPECT_EQ(loaded->builds, 1);
                    EXPECT_EQ(rig.layout.first->GetBytes(), kLoadedText);
                    EXPECT_EQ(rig.layout.head.front()->GetValue(), 4);
                    EXPECT_EQ(controller.Image().EEPROMid.GetId(), kLoadedId);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Generations, HeldTransfer,
                         ::testing::Combine(::testing::Values(2, 3), ::testing::Values(Job::Write, Job::Read)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Job>>& info) {
                             return "Gen" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == Job::Write ? "Write" : "Read");
                         });

}  // namespace
}  // namespace qv
