/*
 * Checks the component layer that sits between a controller and an engine, on a fake clock. A
 * scripted FakeEngine counts steps and records frames. FakeComponent owns that engine and flags
 * when it is really freed. FakeLink records every byte sent and feeds received bytes into the
 * distributor tree under a top node. The fixture wires these together, holding the component by a
 * bare pointer so tests can release it from inside its own events and check that freeing waits
 * until the step has returned. Further tests cover frame filtering by activity and state, the
 * request flags, events and sent frames, byte callbacks through a configuration image, and
 * monitoring captions taken from a language file.
 */
#include "link/qv_universal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "link/comm_component.h"
#include "link/distributor.h"
#include "link/frame.h"
#include "platform/clock.h"
#include "settings/config_image.h"
#include "tests/core/language_test_util.h"
#include "tests/settings/fake_services.h"

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An engine whose behaviour each test scripts.
class FakeEngine : public TQVInternal {
public:
    using TQVInternal::TQVInternal;
    using TQVInternal::SendCommand;
    using TQVInternal::SendRaw;

    // The state that GetConnState reports. Tests set it directly to steer which received frames
    // are passed on, and Reset sets it back to Idle.
    TConnState state = TConnState::Connected;
    // Counts TimerPoll calls, which is how the tests see whether StopRequests stepped at once or
    // waited for a tick.
    int steps = 0;
    std::vector<std::string> frames;
    std::function<void()> onStep;
    std::function<void(std::string_view)> onFrame;

    // This is the step each top TimerTick drives. onStep runs inside it, so a release made from
    // there happens mid-step.
    void TimerPoll(VOrvGeneralDistributor*, std::uint32_t) override {
        ++steps;
        if (onStep) onStep();
    }
    void DataPoll(VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t, std::string_view data,
                  bool& processed) override {
        // A piece already claimed by another node is left alone. Otherwise the engine claims it,
        // keeps a copy and passes it to onFrame.
        if (processed) return;
        processed = true;
        frames.emplace_back(data);
        if (onFrame) onFrame(data);
    }
    void RecvDecode(VOrvGeneralDistributor* node, TDistributorChannel channel) override {
        CutReceivedFrame(*node, channel);
    }
    void SendDecode(VOrvGeneralDistributor* node, TDistributorChannel channel) override {
        CutSentFrame(*node, channel);
    }
    TConnState GetConnState() override { return state; }
    void Reset() override { state = TConnState::Idle; }
};

class FakeComponent : public TQVMemoryComponent {
public:
    // The destroyed pointer is optional. The engine is created with this component as its owner.
    explicit FakeComponent(TQVComponentKey key, bool* destroyed = nullptr)
        : TQVMemoryComponent(key), destroyed_(destroyed) {
        Engine = std::make_unique<FakeEngine>(this);
    }
    FakeEngine& engine() { return static_cast<FakeEngine&>(*Engine); }

protected:
    // With the destructor protected, outside code cannot delete the component directly and must
    // release it. The flag is how tests see when a release really freed it.
    ~FakeComponent() override {
        if (destroyed_) *destroyed_ = true;
    }

private:
    bool* destroyed_;
};

// A link that records what is sent and opens on request.
class FakeLink : public VOrvCommunicationComponent {
public:
    // Everything sent, appended in order. The far end in the image test reads its requests from
    // here.
    std::string sent;
    bool open = false;
    // Counts Open calls, so the tests can check that a request opens the link only when it is
    // closed.
    int opens = 0;
    std::string GetConfigAsString() const override { return {}; }
    void SetConfigAsString(const std::string&) override {}
    bool Open() override {
        ++opens;
        return open = true;
    }
    void Close() override { open = false; }
    bool Send(const void* buffer, std::uint32_t length) override {
        sent.append(static_cast<const char*>(buffer), length);
        return true;
    }
    bool IsOpen() const override { return open; }
    TCommState GetState() const override { return open ? TCommState::Open : TCommState::Closed; }
    // Bytes from the far end, as the port hands them over.
    void Deliver(std::string_view bytes) {
        // Received bytes go to the handler the tree installed; with no handler they are dropped.
        // The length is passed as 16 bits.
        if (onAdvancedReceiveData_)
            onAdvancedReceiveData_(this, nullptr, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                  static_cast<std::uint16_t>(bytes.size()));
    }
};

// A whole frame for one command and its parameters, as the far end would send it.
std::string Frame(std::uint8_t command, Bytes params) { return BuildFrame(CommandPayload(command, params)); }

class Component : public ::testing::Test {
protected:
    // use_ refers to clock_, which is declared before it and so built first. The fake clock stays
    // installed for the fixture's whole life.
    Component() : use_(clock_) {
        top.SetComHandler(&link);
        // Held bare: the tests release it themselves, from inside its events.
        comp = MakeComponent<FakeComponent>(&destroyed).release();
        comp->SetDistributor(&top);
    }
    // The component is released only if no test has freed it already, and the link is then
    // detached from the top node.
    ~Component() override {
        if (!destroyed) comp->Release();
        top.SetComHandler(nullptr);
    }

    FakeClock clock_{1000};
    ScopedClock use_;
    FakeLink link;
    VOrvTopDistributor top{"top"};
    bool destroyed = false;
    FakeComponent* comp = nullptr;
};

// The controller swaps components from inside their events; the component
// must live until the step that raised the event has returned.
TEST_F(Component, ReleasedInsideItsDeviceEventIsFreedAfterTheStep) {
    std::string rootSaw;
    // The root's poll reports what it saw and whether a child had claimed it, shown as "+" or "-".
    top.OnComRecvPoll = [&](VOrvGeneralDistributor*, std::uint32_t, std::string_view data, bool& processed) {
        rootSaw = std::string(data) + (processed ? "+" : "-");
    };
    comp->engine().onFrame = [this](std::string_view frame) {
        const Bytes p = DecodeParams(frame);
        // The parameters are read as a 24-bit little-endian id and a 16-bit version. The bytes 02
        // D3 08 give 0x08D302 = 578306, and 02 01 give 0x0102 = 258.
        comp->SetDevice(p[0] | p[1] << 8 | p[2] << 16, static_cast<std::uint16_t>(p[3] | p[4] << 8));
        // Still inside the step: the component is alive.
        EXPECT_FALSE(destroyed);
        comp->DoDebug(0, "after the event");
    };
    std::vector<std::string> events;
    comp->OnDeviceChanged = [&](TQVUniversal* sender, std::uint32_t id, std::uint16_t version) {
        events.push_back("device " + std::to_string(id) + " " + std::to_string(version));
        // The component releases itself from inside its own event. It must survive until the
        // receive step returns, as the flag checked right after shows.
        sender->Release();
        EXPECT_FALSE(destroyed);
    };
    comp->OnDebug = [&](TQVUniversal*, int, const std::string& text) { events.push_back(text); };

    const std::string reply = Frame(0x82, {0x02, 0xD3, 0x08, 0x02, 0x01});
    link.Deliver(reply);
    // The component is freed only once Deliver has returned, after its debug event went out.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(events, (std::vector<std::string>{"device 578306 258", "after the event"}));
    // The root still saw the piece the component took.
    EXPECT_EQ(rootSaw, reply + "+");
    // The tree goes on without the component's node.
    link.Deliver(reply);
    // Delivering a second time leaves the top node with no children, because the freed component's
    // node is gone.
    EXPECT_EQ(top.Children().size(), 0u);
}

TEST_F(Component, ReleasedInsideAnEventOfItsTimerStep) {
    int rootTicks = 0;
    top.OnTimerPoll = [&](VOrvGeneralDistributor*, std::uint32_t) { ++rootTicks; };
    comp->engine().onStep = [this] {
        comp->engine().state = TConnState::Idle;
        // The state event is raised from inside the timer step, and its handler releases the
        // component.
        comp->OnConnStateChanged(comp, TConnState::Idle);
        EXPECT_FALSE(destroyed);
    };
    comp->OnConnStateChanged = [](TQVUniversal* sender, TConnState) { sender->Release(); };
    top.TimerTick();
    EXPECT_TRUE(destroyed);
    // The root still got its single tick, even though the component went away during that same
    // tick.
    EXPECT_EQ(rootTicks, 1);
}

TEST_F(Component, ReleasedOutsideAStepIsFreedAtOnce) {
    // Outside any step nothing delays the release, so the component is freed at once.
    comp->Release();
    EXPECT_TRUE(destroyed);
}

// Received frames reach the engine only while it is active and not idle.
TEST_F(Component, OffOrIdleComponentsIgnoreReceivedBytes) {
    struct Case {
        TQvUniversalActivity activity;
        TConnState state;
        bool delivered;
    };
    const Case cases[] = {
        {qvuniActive, TConnState::Connected, true}, {qvuniOverModem, TConnState::Busy, true},
        {qvuniActive, TConnState::Connecting, true}, {qvuniOff, TConnState::Connected, false},
        {qvuniActive, TConnState::Idle, false},
    };
    const std::string reply = Frame(0x87, {0x03});
    for (const auto& c : cases) {
        comp->SetActivity(c.activity);
        comp->engine().state = c.state;
        comp->engine().frames.clear();
        // The top node is a sentinel that matches neither expected taker, so a transfer event that
        // never fires fails the check.
        VOrvGeneralDistributor* taker = &top;
        top.OnComRecvTransfer = [&](VOrvGeneralDistributor*, std::uint32_t, std::string_view,
                                    VOrvGeneralDistributor* lowest, bool) { taker = lowest; };
        link.Deliver(reply);
        EXPECT_EQ(comp->engine().frames.size(), c.delivered ? 1u : 0u) << int(c.activity) << int(c.state);
        // Not cut either: the bytes stay unclaimed.
        EXPECT_EQ(taker, c.delivered ? comp->Node() : nullptr);
        // The channel's contents are cleared between cases.
        top.DeleteChannel(nullptr);
    }
}

TEST_F(Component, StopRequestsStepsAtOnceOutsideAStep) {
    comp->StartMonitoring();
    comp->ReadEEPROM();
    comp->WriteEEPROM();
    bool sawCleared = false;
    comp->engine().onStep = [&] { sawCleared = !comp->GetMonitoringRequest() && !comp->GetReadRequest(); };
    // Outside a step, StopRequests(true) clears the requests and then runs one step at once, and
    // that step already sees them cleared.
    comp->StopRequests(true);
    EXPECT_EQ(comp->engine().steps, 1);
    EXPECT_TRUE(sawCleared);

    // From inside a step the immediate step is skipped; the next tick does it.
    comp->StartMonitoring();
    comp->engine().onStep = [&] {
        // The stop is made during the second step. The step count stays at 2 until the next tick
        // performs the delayed step.
        if (comp->engine().steps == 2) comp->StopRequests(false);
    };
    top.TimerTick();
    EXPECT_EQ(comp->engine().steps, 2);
    EXPECT_FALSE(comp->GetMonitoringRequest());
    top.TimerTick();
    EXPECT_EQ(comp->engine().steps, 3);
}

TEST_F(Component, Requests) {
    // Reading and writing open the link when it is closed.
    comp->ReadEEPROM();
    EXPECT_TRUE(comp->GetReadRequest());
    // Reading leaves the length unknown. Writing a little further on marks it known.
    EXPECT_FALSE(comp->GetLengthKnown());
    EXPECT_EQ(link.opens, 1);
    comp->WriteEEPROM();
    EXPECT_TRUE(comp->GetLengthKnown());
    EXPECT_EQ(link.opens, 1);
    // With the link marked closed, the next request opens it again.
    link.open = false;
    comp->StartMonitoring();
    EXPECT_TRUE(comp->GetMonitoringRequest());
    EXPECT_EQ(link.opens, 2);

    comp->CancelReadWrite();
    EXPECT_FALSE(comp->GetReadRequest() || comp->GetWriteRequest());
    // Pausing swaps the monitoring request for a resume request.
    comp->PauseMonitoring();
    EXPECT_TRUE(comp->GetResumeMonitoringRequest());
    EXPECT_FALSE(comp->GetMonitoringRequest());

    comp->SetPosition(10);
    // Positions only go down. -1 is refused, and 10 and 11 are not below 10; only 0 lowers it.
    for (const int a : {-1, 10, 11}) comp->LowerPosition(a);
    EXPECT_EQ(comp->StoredPosition(), 10);
    comp->LowerPosition(0);
    EXPECT_EQ(comp->StoredPosition(), 0);

    bool gone = false;
    auto next = MakeComponent<FakeComponent>(&gone);
    // With no monitoring request there is nothing to resume, so the resume flag stays clear.
    next->PauseMonitoring();  // nothing to pause
    EXPECT_FALSE(next->GetResumeMonitoringRequest());
    comp->StartMonitoring();
    comp->WriteEEPROM();
    comp->SetActivity(qvuniOverModem);
    next->Assign(comp);
    EXPECT_TRUE(next->GetMonitoringRequest() && next->GetWriteRequest());
    // The read request was cleared by CancelReadWrite on the source, so it is not set here either.
    EXPECT_FALSE(next->GetReadRequest());
    EXPECT_EQ(next->GetActivity(), qvuniOverModem);
    // Dropping the pointer MakeComponent returned releases the component, and gone shows it was
    // freed.
    next.reset();  // released
    EXPECT_TRUE(gone);

    // Resetting the engine clears monitoring and, through Reset, puts the state back to Idle.
    comp->ResetEngine();
    EXPECT_FALSE(comp->GetMonitoringRequest());
    EXPECT_EQ(comp->GetConnState(), TConnState::Idle);
}

TEST_F(Component, EventsAndFramesGoOut) {
    std::vector<std::string> seen;
    comp->OnChangeProgress = [&](TQVUniversal* s) { seen.push_back("progress " + std::to_string(s->GetProgressPercent())); };
    comp->OnScriptNotifyRead = [&](TQVUniversal*, TScriptState st) { seen.push_back("read " + std::to_string(int(st))); };
    // Severity is passed by reference, so a handler can lower it and DoError hands the changed
    // value back.
    comp->OnError = [&](TQVUniversal*, int& severity, const std::string& key) {
        seen.push_back("error " + key);
        severity = 0;
    };
    comp->SetProgress(40);
    comp->DoScriptNotifyRead(TScriptState::Started);
    int severity = kSeverityError;
    comp->DoError(severity, "QVuni_DeviceDead");
    EXPECT_EQ(severity, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"progress 40", "read 4", "error QVuni_DeviceDead"}));

    // A line clear, then a command: on the link unchanged, cut as one sent frame.
    std::vector<std::string> cut;
    // The component node's send poll sees each piece going out. A "!" is added if the piece
    // arrives already marked processed.
    comp->Node()->OnAdvancedSendPoll = [&](VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t,
                                           std::string_view data, bool& processed) {
        cut.push_back(std::string(data) + (processed ? "!" : ""));
    };
    comp->engine().SendRaw("\x0D");
    comp->engine().SendCommand(qvcmd::BeginMode, Bytes{0x01});
    // The raw byte and the command frame reach the link back to back, six bytes in all, and the
    // node sees them as one cut piece.
    EXPECT_EQ(link.sent, std::string("\x0D\x0E" "10" "\x70\x0D", 6));
    EXPECT_EQ(cut, (std::vector<std::string>{link.sent}));
}

// The byte callbacks answered by a controller over a real image: a read visits
// only the addresses still to be read, a write those that must be written.
TEST_F(Component, ByteCallbacksThroughTheImage) {
    test::FakeServices services;
    VConfigByteArray image{services};
    image.SetMemorySize(16);
    comp->OnGetMirrorByte = [&](int a) { return image.GetMirrorByte(a); };
    comp->OnSetMirrorByte = [&](int a, std::uint8_t v, int kind) { image.SetMirrorByte(a, v, kind); };
    comp->OnGetShowingByte = [&](int a) { return image.GetShowingByte(a); };
    comp->OnGetActionMask = [&](int a) { return static_cast<std::uint8_t>(image.GetByteStatus(a)); };
    // 0-3 written and confirmed; 4-5 differ on the device; 6-7 never read;
    // 8-15 unknown.
    for (int a = 0; a < 8; ++a) image.setShowingByte(a, static_cast<std::uint8_t>(0x40 + a));
    // Kind 2 mirrors the first six addresses. Addresses 0-3 then match what is showing, while 4-5
    // are mirrored as 0.
    for (int a = 0; a < 6; ++a) image.SetMirrorByte(a, static_cast<std::uint8_t>(a < 4 ? 0x40 + a : 0), 2);

    auto visits = [&](std::int32_t reading, std::int32_t writing) {
        comp->SetLengthReading(reading);
        comp->SetLengthWriting(writing);
        std::vector<int> seen;
        // SetPosition moves ahead to the next address that needs action for the current lengths.
        // Stepping on from StoredPosition+1 lists each address once, and with both lengths at 0
        // the loop never runs.
        for (comp->SetPosition(0); comp->GetPosition() < std::max(reading, writing);
             comp->SetPosition(comp->StoredPosition() + 1))
            seen.push_back(comp->StoredPosition());
        return seen;
    };
    EXPECT_EQ(visits(16, 0), (std::vector<int>{8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(visits(0, 16), (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(visits(0, 0), (std::vector<int>{}));

    // A read engine: one ReadBlock per position, the device answers with
    // area, address and the byte; each answer goes into the image.
    const Bytes device = {0x40, 0x41, 0x42, 0x43, 0x55, 0x66, 0x46, 0x47,
                          0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
    auto& engine = comp->engine();
    // Asks for one byte at the stored position while positions remain to be read. Each reply moves
    // the position, so the reads follow one another.
    auto ask = [&] {
        comp->SetLengthReading(16);
        comp->SetLengthWriting(0);
        if (comp->GetPosition() < comp->GetLengthReading())
            engine.SendCommand(qvcmd::ReadBlock, Bytes{qvareaConfig, static_cast<std::uint8_t>(comp->StoredPosition()), 1});
    };
    // Each answer is stored with kind 0 before the position moves past its address and the next
    // request goes out.
    engine.onFrame = [&](std::string_view frame) {
        const Bytes p = DecodeParams(frame);
        ASSERT_EQ(p.size(), 3u);
        comp->SetMirrorByte(p[1], p[2], 0);
        comp->SetPosition(p[1] + 1);
        ask();
    };
    // The far end: answers every request it sees on the line.
    std::size_t answered = 0;
    // Answers every request cut at a carriage return with the device's byte. Each answer sends a
    // new request through onFrame, so one call can run the whole chain. The outer loop stops after
    // 20 calls.
    auto farEnd = [&] {
        while (answered < link.sent.size()) {
            const auto end = link.sent.find('\x0D', answered);
            const Bytes q = DecodeParams(link.sent.substr(answered, end + 1 - answered));
            answered = end + 1;
            link.Deliver(Frame(0x85, {q[0], q[1], device[q[1]]}));
        }
    };
    ask();
    for (int i = 0; i < 20 && answered < link.sent.size(); ++i) farEnd();
    for (int a = 8; a < 16; ++a) {
        EXPECT_EQ(image.GetMirrorByte(a), device[a]) << a;
        EXPECT_FALSE(image.GetByteStatus(a) & bsToRead) << a;
    }
    // Nothing else was read: the bytes to write stay to be written.
    EXPECT_EQ(engine.frames.size(), 8u);
    for (int a = 4; a < 8; ++a) EXPECT_TRUE(image.GetByteStatus(a) & bsToWrite) << a;
    // Address 6 was never read, so its mirror stays 0.
    EXPECT_EQ(image.GetMirrorByte(6), 0);
}

TEST_F(Component, MonitoringCaptionsComeFromTheLanguageWhenItHasASection) {
    test::TempDir cfg;
    // A language file whose QvMonitor section has one caption, AutoState.
    test::WriteFile(cfg / "mine.lng",
                    "[General]\r\nLanguageId=0x0405\r\n[QvMonitor]\r\nAutoState=\"Stav automatu SK\"\r\n");
    test::LoadedLanguage language(test::LanguageSetUp().Cfg(cfg.path().string()));
    ASSERT_EQ(language->LanguageId(), 0x0405);

    // Without a language, and then without a section name, the given default comes back.
    EXPECT_EQ(comp->TranslateMonitoring("AutoState", "x"), "x");  // no language
    comp->SetLanguage(&*language);
    EXPECT_EQ(comp->TranslateMonitoring("AutoState", "x"), "x");  // no section
    comp->SetLanguageSectionMonitoring("QvMonitor");
    EXPECT_EQ(comp->TranslateMonitoring("AutoState", "x"), "Stav automatu SK");
    // A key missing from the section also falls back to the default.
    EXPECT_EQ(comp->TranslateMonitoring("Operator", "GSM"), "GSM");
}

TEST_F(Component, UnassignedCallbacksGiveZero) {
    // With no callbacks assigned, the getters return 0 and setting a byte does nothing.
    EXPECT_EQ(comp->GetMirrorByte(3), 0);
    EXPECT_EQ(comp->GetShowingByte(3), 0);
    EXPECT_EQ(comp->GetActionMask(3), 0);
    comp->SetMirrorByte(3, 1, 0);
    comp->SetLengthReading(5);
    comp->SetPosition(1);
    // An action mask of 0 everywhere leaves nothing to read, so the position jumps straight to the
    // reading length of 5.
    EXPECT_EQ(comp->GetPosition(), 5);  // nothing is still to be read
}

}  // namespace
}  // namespace qv
