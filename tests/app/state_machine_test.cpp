// The connection state machine with fake protocol components and a fake
// modem: connecting, cancelling, the detection's results, dialling, the port
// lost, shutting down, and the status lines and texts each step shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/modem.h"
#include "platform/clock.h"
#include "tests/app/controller_harness.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using S = TMetaState;
using test::ControllerHarness;
using test::FakeDetect;
using test::FakeProtocol;

// Channel of the status lines, the ones each StatusLog reads.
constexpr int kStatus = ITerminalSink::kStatus;

// The status lines shown since the last call.
struct StatusLog {
    explicit StatusLog(test::FakeApp& app) : app(app) {}
    // Returns only the status lines added since the previous call; seen holds the count already
    // returned. It relies on the app's status list only growing between calls.
    std::vector<std::string> Take() {
        std::vector<std::string> all = app.Lines(kStatus);
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
        seen = all.size();
        return fresh;
    }
    test::FakeApp& app;
    std::size_t seen = 0;
};

// Each Machine starts its controller at once, so tests begin disconnected with the detection
// component as the driver, as the first test's opening lines show.
struct Machine : ControllerHarness {
    Machine() {
        Make();
        controller->Start();
    }
    // Both accessors dereference components the protocol factory made. protocol() is valid only
    // after a detection result has made a protocol component.
    FakeDetect& detect() { return *protocols.detect; }
    FakeProtocol& protocol() { return *protocols.protocol; }
    S state() const { return controller->GetMetaState(); }
    // A connection to a device of generation 3, up to StateNormal.
    void ConnectGeneration3() {
        // The click starts the detection. Result 3 with Connected lets the next tick replace it
        // with a generation 3 component, and that component's Connected reaches StateNormal on the
        // second tick.
        controller->ConnectClick();
        detect().SetDetectResult(3);
        detect().Set(TConnState::Connected);
        controller->Tick();
        protocol().Set(TConnState::Connected);
        controller->Tick();
        // A failed ASSERT inside this void helper returns only from the helper; the calling test
        // goes on past it.
        ASSERT_EQ(state(), S::StateNormal);
    }
};

TEST(StateMachine, ConnectDetectReplaceAndWork) {
    Machine m;
    StatusLog log(m.app);
    // Start alone tells these two lines. The meta line names the state, the modem pair and the
    // driver's name.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Direct disconnect", "meta=StateDiscon, modem=(P,0), uni=FakeDetect"}));
    EXPECT_EQ(m.app.connectButton, "{ConnectDo}Připojit");
    EXPECT_EQ(m.app.portLabel, "{CommPortFreed}Port uvolněn");
    // Picture 17 is the disconnected one, as the StateDiscon row of the picture table also
    // expects.
    EXPECT_EQ(m.app.statePicture, 17);

    m.controller->ConnectClick();
    EXPECT_EQ(m.state(), S::StateConnecting_);
    EXPECT_TRUE(m.detect().GetMonitoringRequest());
    EXPECT_EQ(m.detect().GetActivity(), qvuniActive);
    // A direct connection sets the modem to bypass; the modem path at the end of DetectionResults
    // turns it off.
    EXPECT_TRUE(m.modem.bypass);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Direct connect failed", "Starting AutoDetect",
                                                     "meta=StateConnecting_, modem=(P,0), uni=FakeDetect"}));
    EXPECT_EQ(m.app.connectButton, "{ConnectCancel}Přerušit");
    EXPECT_EQ(m.app.portLabel, "{CommPortSearch}Hledám zařízení");

    m.detect().Set(TConnState::Connecting);
    // Set on a fake component only raises the event. No line is told until a tick runs a step.
    EXPECT_TRUE(log.Take().empty()) << "events only notify";
    m.controller->Tick();
    // A second tick in the same state tells nothing: each state's line is told once, as the state
    // begins.
    EXPECT_TRUE(log.Take().empty()) << "the state holds: its line is told once";

    m.detect().SetDetectResult(3);
    m.detect().Set(TConnState::Connected);
    // A tick after result 3 and Connected replaces the detection with a generation 3 component and
    // tells only "Connected".
    m.controller->Tick();
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Connected"});
    ASSERT_NE(m.protocols.protocol, nullptr);
    EXPECT_EQ(m.protocol().generation, 3);
    EXPECT_EQ(m.controller->Driver(), m.protocols.protocol);
    // The monitoring request made for the detection is carried over to the component that replaces
    // it.
    EXPECT_TRUE(m.protocol().GetMonitoringRequest()) << "the requests pass to the new component";
    EXPECT_EQ(m.app.monitoredDriver, m.protocols.protocol);

    // The component connects as an engine does, through its handshake.
    m.protocol().Set(TConnState::Connecting);
    m.controller->Tick();
    // The new component's handshake changes the driver's name in the meta line, so that line is
    // told again while the state stays StateConnecting_.
    EXPECT_EQ(log.Take(), std::vector<std::string>{"meta=StateConnecting_, modem=(P,0), uni=FakeProtocol"});
    m.protocol().Set(TConnState::Connected);
    m.controller->Tick();
    EXPECT_EQ(m.state(), S::StateNormal);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Connected", "meta=StateNormal, modem=(P,0), uni=FakeProtocol"}));
    EXPECT_EQ(m.app.connectButton, "{ConnectDis}Odpojit");
    EXPECT_EQ(m.app.statePicture, 0);

    // Busy moves the controller to StateWork and Connected brings it back to StateNormal, each on
    // the next tick.
    m.protocol().Set(TConnState::Busy);
    m.controller->Tick();
    EXPECT_EQ(m.state(), S::StateWork);
    m.protocol().Set(TConnState::Connected);
    m.controller->Tick();
    EXPECT_EQ(m.state(), S::StateNormal);

    // The component ends its connection: the link is gone.
    m.protocol().Set(TConnState::Busy);
    m.controller->Tick();
    // Idle after Busy ends the link. The tick disconnects and puts a detection back as the driver,
    // so the next connect starts from a search.
    m.protocol().Set(TConnState::Idle);
    m.controller->Tick();
    EXPECT_EQ(m.state(), S::StateDiscon);
    EXPECT_EQ(m.app.portLabel, "{CommPortFreed}Port uvolněn");
    EXPECT_EQ(m.controller->Driver(), m.protocols.detect) << "an idle component is replaced by a detection";
}

TEST(StateMachine, ConnectWhileConnectingCancels) {
    Machine m;
    m.controller->ConnectClick();
    m.detect().Set(TConnState::Connecting);
    m.controller->Tick();
    // A second click while connecting cancels: the state becomes StateDisconnecting_ and
    // monitoring is dropped before the component has stopped.
    m.controller->ConnectClick();
    EXPECT_EQ(m.state(), S::StateDisconnecting_);
    EXPECT_FALSE(m.detect().GetMonitoringRequest());
    EXPECT_EQ(m.app.connectButton, "{ConnectBreak}Rozpojit");
    EXPECT_EQ(m.app.portLabel, "{CommPortDiscDev}Odpojuji zařízení");
    // Only once the detection reports Idle does the tick reach StateDiscon and switch the
    // detection off.
    m.detect().Set(TConnState::Idle);
    m.controller->Tick();
    EXPECT_EQ(m.state(), S::StateDiscon);
    EXPECT_EQ(m.detect().GetActivity(), qvuniOff);
    EXPECT_EQ(m.app.portLabel, "{CommPortFreed}Port uvolněn");
}

// Connect at once after a connection ended, before a tick has replaced its
// component: the new connection still starts with a detection, not with the
// old component where it stopped.
TEST(StateMachine, ConnectRightAfterADisconnectStartsWithADetection) {
    Machine m;
    m.ConnectGeneration3();
    // Set directly rather than through Set, so no event is raised and no tick has swapped the
    // component.
    m.protocol().conn = TConnState::Idle;
    m.controller->ConnectClick();  // disconnects at once: the component is idle
    ASSERT_EQ(m.state(), S::StateDiscon);
    ASSERT_EQ(m.controller->Driver(), m.protocols.protocol);
    // The controller must swap in a detection within this click, since no tick has run since the
    // disconnect.
    m.controller->ConnectClick();
    EXPECT_EQ(m.state(), S::StateConnecting_);
    ASSERT_EQ(m.controller->Driver(), m.protocols.detect);
    EXPECT_TRUE(m.detect().GetMonitoringRequest());
    EXPECT_EQ(m.detect().GetActivity(), qvuniActive);
}

// A port that cannot be opened for the connection (a name typed that is no
// port, a port that is not there) ends the search for the device, with the
// port's reason in a box; an unattended run has said it with its end.
TEST(StateMachine, APortThatCannotBeOpenedEndsTheConnectionWithItsReason) {
    struct Case {
        const char* what;
        std::string port;
        bool batch;
        std::vector<std::string> errors;
    };
    // The port name decides the error key. In batch mode the same failure shows no box.
    const Case cases[] = {
        {"no such port", "/dev/ttyNOPE", false, {"PortNotThere"}},
        {"not a port name", "COMX", false, {"PortNotAName"}},
        {"unattended", "COMX", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        m.app.batchMode = c.batch;
        m.port.SetCommPort(c.port);
        m.controller->ConnectClick();
        ASSERT_FALSE(m.port.IsOpen());
        // Only the following tick applies the port loss: the search ends, the connect button
        // resets and monitoring is dropped.
        m.controller->PortStateChanged(TCommState::Lost);
        EXPECT_EQ(m.state(), S::StateConnecting_) << "the event only notifies";
        m.controller->Tick();
        EXPECT_EQ(m.state(), S::StateDiscon);
        EXPECT_EQ(m.app.connectButton, "{ConnectDo}Připojit");
        EXPECT_FALSE(m.detect().GetMonitoringRequest());
        EXPECT_EQ(m.app.ErrorKeys(), c.errors);
    }
}

// The port button on a port that cannot be opened (not there, no serial
// port, no port name) says why, as connecting does: the label's "blocked"
// alone would suggest another program holds it. An unattended run says
// nothing.
TEST(StateMachine, ThePortButtonTellsWhyAPortCannotBeOpened) {
    // An existing folder serves as a path that is there but is no serial port.
    test::TempDir folder;
    struct Case {
        const char* what;
        std::string port;
        bool batch;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"no such port", "/dev/ttyNOPE", false, {"PortNotThere"}},
        {"a folder", folder.path().string(), false, {"PortNotSerial"}},
        {"not a port name", "COMX", false, {"PortNotAName"}},
        {"unattended", "/dev/ttyNOPE", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        m.app.batchMode = c.batch;
        m.port.SetCommPort(c.port);
        m.controller->PortButtonClick();
        EXPECT_FALSE(m.port.IsOpen());
        ASSERT_EQ(m.app.ErrorKeys(), c.errors);
        // Each error text must name the port it could not open.
        if (!c.errors.empty()) EXPECT_NE(m.app.errors.back().find(c.port), std::string::npos) << m.app.errors.back();
    }
}

TEST(StateMachine, DetectionResults) {
    struct Case {
        const char* what;
        std::int32_t result;
        bool withGeneration4;
        S state;
        int generation;  // of the component made, 0 none
        const char* statusLine;  // one of the lines shown
    };
    // Results 2 to 4 make a component of that generation, or disconnect when generation 4 has no
    // factory. 0x1C0 is the case the test treats as a modem, and 0x0005 gives no usable result.
    const Case cases[] = {
        {"generation 2", 2, false, S::StateConnecting_, 2, nullptr},
        {"generation 3", 3, false, S::StateConnecting_, 3, nullptr},
        {"generation 4 without its component", 4, false, S::StateDisconnecting_, 0,
         "No protocol component for generation 4"},
        {"generation 4", 4, true, S::StateConnecting_, 4, nullptr},
        {"a GSM modem", 0x1C0, false, S::StateConnectingModem, 0, nullptr},
        {"nothing usable", 0x0005, false, S::StateDisconnecting_, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        m.protocols.withGeneration4 = c.withGeneration4;
        m.controller->ConnectClick();
        m.detect().SetDetectResult(c.result);
        m.detect().Set(TConnState::Connected);
        m.controller->Tick();
        EXPECT_EQ(m.state(), c.state);
        if (c.generation) {
            ASSERT_NE(m.protocols.protocol, nullptr);
            EXPECT_EQ(m.protocol().generation, c.generation);
            EXPECT_EQ(m.controller->Driver(), m.protocols.protocol);
            // Every component made for a generation gets a password callback from the controller.
            EXPECT_EQ(static_cast<bool>(m.protocols.getPassword), true);
        } else {
            EXPECT_EQ(m.protocols.protocol, nullptr);
        }
        if (c.statusLine) {
            const auto lines = m.app.Lines(kStatus);
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.statusLine), lines.end());
        }
        if (c.state == S::StateConnectingModem) {
            EXPECT_EQ(m.modem.activity, TModemActivity::Active);
            EXPECT_FALSE(m.modem.bypass);
            EXPECT_EQ(m.detect().GetActivity(), qvuniOff);
            EXPECT_EQ(m.app.portLabel, "{CommPortInitModem}Inicializuji modem");
            // The modem states use pictures 8 to 15, so the index divided by 8 is 1; the picture
            // table's modem rows give 10 and 8.
            EXPECT_EQ(m.app.statePicture / 8, 1);
        }
    }
}

// A modem answered the detection; the modem is ready to dial.
struct Dialling : Machine {
    // ready tells the fake modem whether it can dial at once. When false, no call is made until it
    // becomes ready.
    void ToConnectingModem(bool ready = true) {
        modem.ready = ready;
        controller->ConnectClick();
        detect().SetDetectResult(0x1C0);
        detect().Set(TConnState::Connected);
        controller->Tick();
        // The controller reset the detection's engine.
        detect().conn = TConnState::Idle;
        detect().SetDetectResult(0);
    }
    // The first call in the fake modem's list, or null when there is none.
    test::FakeModem::Call* Call() { return modem.calls.empty() ? nullptr : modem.calls.front().get(); }
    // The controller made again with a command line.
    void WithArguments(std::vector<std::string> args) {
        // The old controller is destroyed before Make builds a new one, which then starts with the
        // new command line.
        controller.reset();
        arguments = std::move(args);
        Make();
        controller->Start();
    }
};

TEST(StateMachine, DiallingTakesTheCommandLineNumberOrAsks) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string optionsPhone;
        std::vector<std::pair<std::string, int>> script;
        bool optionsOk;
        std::string enteredPhone;
        const char* dialled;  // none: not dialled
        std::vector<IOptionsView::TFocus> optionsShown;
    };
    using F = IOptionsView::TFocus;
    // A lowercase "/phone=" still dials, and its number wins over the stored "111". ";ATH" is no
    // dial string. In "+420 (0)602-123/456" the blanks, "-", "/" and the whole "(0)" group go,
    // which leaves "+420602123456".
    const Case cases[] = {
        {"/PHONE= dials without a question", {"cfg.xml", "/phone=+420602123456"}, "111", {}, false, "",
         "+420602123456", {}},
        {"the stored number, Yes", {}, "602123456", {{"DoYouWantCall", IDYES}}, false, "", "602123456", {}},
        {"No opens the options", {}, "602123456", {{"DoYouWantCall", IDNO}}, true, "777", "777", {F::PhoneNumber}},
        {"No, and the options cancelled", {}, "602123456", {{"DoYouWantCall", IDNO}}, false, "777", nullptr,
         {F::PhoneNumber}},
        {"Cancel", {}, "602123456", {{"DoYouWantCall", IDCANCEL}}, false, "", nullptr, {}},
        {"no stored number", {}, "", {}, true, "888", "888", {F::PhoneNumber}},
        {"no number at all", {}, "", {}, true, "", nullptr, {F::PhoneNumber}},
        {"a number that is no dial string", {"/PHONE=123;ATH"}, "", {}, false, "", nullptr, {}},
        {"a tone dial with the digits A-D", {"/PHONE=T0602*A#"}, "", {}, false, "", "T0602*A#", {}},
        {"an empty /PHONE= asks as without it", {"/PHONE="}, "602123456", {{"DoYouWantCall", IDYES}}, false, "",
         "602123456", {}},
        // Blanks and separators are no part of a number, however it was stored.
        {"a stored number with separators dials as its digits", {}, "+420 (0)602-123/456",
         {{"DoYouWantCall", IDYES}}, false, "", "+420602123456", {}},
        {"a number typed with blanks", {}, "", {}, true, "602 123 456", "602123456", {F::PhoneNumber}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialling m;
        m.WithArguments(c.arguments);
        m.app.phone = c.optionsPhone;
        m.app.optionsOk = c.optionsOk;
        // Stands for the user typing enteredPhone into the options dialog when it opens.
        m.app.onOptions = [&](test::FakeApp& app) { app.phone = c.enteredPhone; };
        for (const auto& [key, answer] : c.script) m.boxes.Expect(key, answer);
        m.ToConnectingModem();
        // One entry per opening of the options dialog, giving the field it focused.
        EXPECT_EQ(m.app.optionsShown, c.optionsShown);
        if (c.dialled) {
            ASSERT_NE(m.Call(), nullptr);
            EXPECT_EQ(m.Call()->wantedPhone, c.dialled);
            EXPECT_EQ(m.Call()->wantedType, kDataCall);
            // A data call is dialled exactly once with the cleaned number.
            EXPECT_EQ(m.Call()->dials, 1);
            EXPECT_EQ(m.state(), S::StateConnectingModem);
        } else {
            EXPECT_EQ(m.Call(), nullptr);
            // Without a number to dial, the controller gives up and returns to StateDiscon.
            EXPECT_EQ(m.state(), S::StateDiscon);
        }
    }
}

// The trace tells a call's state as it changes, with its number: not the
// notices of a call made ready before its number is set, nor those of its
// type or number alone; and a step that changes nothing, right after
// another at the same moment, is not told again.
TEST(StateMachine, TheTraceTellsEachCallStateAndEachStepOnce) {
    Dialling m;
    m.WithArguments({"/PHONE=123"});
    m.ToConnectingModem();
    ASSERT_NE(m.Call(), nullptr);
    const std::size_t before = m.app.Lines(kStatus).size();
    // Sets the fake call's state, then fires the modem's change notice with the number as reported
    // in that notice.
    const auto notice = [&](const char* number, int state) {
        m.Call()->state = state;
        m.modem.ChangedCall(&m.modem, m.Call(), number, kDataCall, state);
    };
    notice("", vsmcsIdle);     // made
    notice("", vsmcsIdle);     // its type reported
    notice("123", vsmcsIdle);  // its number reported
    notice("123", vsmcsDialing);
    notice("123", vsmcsDialing);  // the list read again
    notice("123", vsmcsActive);
    const std::vector<std::string> lines = m.app.Lines(kStatus);
    // Of the six notices only two lines are told: the idle ones before and after the number
    // arrives, and the repeated Dialing notice, add nothing.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()),
              (std::vector<std::string>{"Call to 123: Dialing", "Call to 123: Active"}));

    m.controller->Tick();
    const std::size_t stepped = m.app.Lines(kStatus).size();
    // A step right after the tick that finds the same state adds no line; the streamed last line
    // shows what was added on failure.
    m.controller->UpdateState();
    m.controller->UpdateState();
    EXPECT_EQ(m.app.Lines(kStatus).size(), stepped) << m.app.Lines(kStatus).back();

    // A call ended before the modem reported it is told with the number
    // asked for.
    Dialling cancelled;
    cancelled.WithArguments({"/PHONE=456"});
    cancelled.ToConnectingModem();
    ASSERT_NE(cancelled.Call(), nullptr);
    cancelled.Call()->state = vsmcsFinished;
    // The notice carries an empty number, so the trace uses the number that was asked for, 456.
    cancelled.modem.ChangedCall(&cancelled.modem, cancelled.Call(), "", kDataCall, vsmcsFinished);
    EXPECT_EQ(cancelled.app.Lines(kStatus).back(), "Call to 456: Finished");
}

// Every event runs a step, and steps that find what the step before found
// tell nothing new: through a whole call each state line is told once, as
// it begins (the detection's connection state and the modem's idle reports
// run steps at every tick); what happens anew is told anew.
TEST(StateMachine, TheTraceOfACallTellsEachStateLineOnce) {
    Dialling m;
    m.WithArguments({"/PHONE=123"});
    m.ToConnectingModem();
    ASSERT_NE(m.Call(), nullptr);
    StatusLog log(m.app);
    log.Take();
    const auto notice = [&](int state) {
        m.Call()->state = state;
        m.modem.ChangedCall(&m.modem, m.Call(), "123", kDataCall, state);
    };
    // Steps that change nothing, as the modem's idle reports run them.
    const auto idleTicks = [&] {
        for (int i = 0; i < 3; ++i) {
            m.modem.OnIdle(&m.modem, 0);
            m.controller->Tick();
            m.controller->UpdateState();
        }
    };
    notice(vsmcsDialing);
    idleTicks();
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Call to 123: Dialing"});

    // The call is up: the detection runs over it.
    notice(vsmcsActive);
    m.controller->Tick();
    idleTicks();
    m.detect().Set(TConnState::Connecting);
    idleTicks();
    // The active call starts a detection over the modem, and the meta line shows the modem pair
    // changed from (P,0) to (P,1).
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Call to 123: Active", "Direct connect failed",
                                                     "Starting AutoDetect over modem",
                                                     "meta=StateConnecting_, modem=(P,1), uni=FakeDetect"}));
    m.detect().SetDetectResult(3);
    m.detect().Set(TConnState::Connected);
    m.controller->Tick();
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Connected"});

    // The device's protocol connects over the call.
    ASSERT_EQ(m.controller->Driver(), m.protocols.protocol);
    m.protocol().Set(TConnState::Connecting);
    idleTicks();
    // When the protocol component starts connecting over the call, the search line is told again
    // along with a meta line naming the new driver.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Starting AutoDetect over modem",
                                                     "meta=StateConnecting_, modem=(P,1), uni=FakeProtocol"}));
    m.protocol().Set(TConnState::Connected);
    idleTicks();
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"Connected", "meta=StateNormal, modem=(P,1), uni=FakeProtocol"}));

    // Disconnect: the hang-up is told once while the modem works at it.
    m.controller->ConnectClick();
    m.protocol().Set(TConnState::Idle);
    idleTicks();
    idleTicks();
    EXPECT_EQ(m.state(), S::StateDisconnectingModem);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"meta=StateDisconnecting_, modem=(P,1), uni=FakeProtocol",
                                                     "Indirect disconnecting",
                                                     "meta=StateDisconnectingModem, modem=(A,1), uni=FakeProtocol",
                                                     "meta=StateDisconnectingModem, modem=(A,1), uni=FakeDetect"}));
    notice(vsmcsFinished);
    // The call leaves the modem's list before the freed notice, whose call pointer is null as
    // after removal.
    m.modem.calls.clear();
    m.modem.ChangedCall(&m.modem, nullptr, "123", kDataCall, vsmcsFreed);
    idleTicks();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Call to 123: Finished", "Call to 123: Freed",
                                                     "Indirect disconnect, stopped modem",
                                                     "meta=StateDiscon, modem=(P,0), uni=FakeDetect"}));
    // A call ended by the user shows no box about how it ended.
    EXPECT_TRUE(m.boxes.asked.empty()) << "the user ended the call";

    // A search that goes on: each round that finds nothing is told.
    Machine direct;
    direct.controller->ConnectClick();
    StatusLog searched(direct.app);
    searched.Take();
    // Each Connecting then Idle round of a search that finds nothing tells the same pair of lines
    // again; the ticks in between add nothing.
    for (int round = 0; round < 2; ++round) {
        direct.detect().Set(TConnState::Connecting);
        direct.controller->Tick();
        direct.controller->Tick();
        direct.detect().Set(TConnState::Idle);
        direct.controller->Tick();
        direct.controller->Tick();
        EXPECT_EQ(searched.Take(), (std::vector<std::string>{"Direct connect failed", "Starting AutoDetect"}))
            << round;
    }
}

TEST(StateMachine, ACallCarriesTheDetectionAndItsEndIsReported) {
    Dialling m;
    m.app.phone = "602123456";
    m.boxes.Expect("DoYouWantCall", IDYES);
    m.ToConnectingModem();
    ASSERT_NE(m.Call(), nullptr);

    m.Call()->state = vsmcsActive;
    m.modem.ChangedCall(&m.modem, m.Call(), "602123456", kDataCall, vsmcsActive);
    EXPECT_EQ(m.app.Lines(kStatus).back(), "Call to 602123456: Active");
    m.controller->Tick();
    EXPECT_EQ(m.state(), S::StateConnecting_);
    // Over an active call the detection runs in the over-modem activity with monitoring requested.
    EXPECT_EQ(m.detect().GetActivity(), qvuniOverModem);
    EXPECT_TRUE(m.detect().GetMonitoringRequest());

    // The line is lost: the call ends; the box tells why once it is gone.
    m.Call()->state = vsmcsFinished;
    m.Call()->reason = vsmcfBUSY;
    m.boxes.Expect("CallBusy", IDOK);
    m.modem.ChangedCall(&m.modem, m.Call(), "602123456", kDataCall, vsmcsFinished);
    m.controller->Tick();
    // After Finished and a tick no busy box has appeared yet; it waits until the modem has freed
    // the call.
    EXPECT_EQ(m.boxes.asked, std::vector<std::string>{"DoYouWantCall"});
    m.modem.calls.clear();
    m.modem.ChangedCall(&m.modem, nullptr, "602123456", kDataCall, vsmcsFreed);
    m.controller->Tick();
    m.controller->Tick();
    // The second tick after the freed notice shows the box, as an information box with only an OK
    // button.
    ASSERT_EQ(m.boxes.asked, (std::vector<std::string>{"DoYouWantCall", "CallBusy"}));
    EXPECT_EQ(m.boxes.flags.back(), MB_OK | MB_ICONINFORMATION);
}

// While a call is prepared and dialled the port label follows the modem:
// preparing, dialling, and how the call ended while its box is up, until
// the hang-up.
TEST(StateMachine, ThePortLabelFollowsTheModemThroughDiallingAndTheCallsEnd) {
    struct Case {
        int reason;
        const char* box;    // the key of the box that tells the end
        const char* label;  // the port label meanwhile
    };
    const Case cases[] = {
        {vsmcfBUSY, "CallBusy", "{CommPortCallBusy}Obsazeno"},
        {vsmcfNOCARRIER, "CallNoCarrier", "{CommPortNoCarrier}Nedostupné"},
        {vsmcfLost, "CallLost", "{CommPortCallEnded}Hovor skončil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        Dialling m;
        m.WithArguments({"/PHONE=123"});
        // The modem is not ready, so no call is made yet and the label says the modem is being set
        // up.
        m.ToConnectingModem(false);
        EXPECT_EQ(m.app.portLabel, "{CommPortInitModem}Inicializuji modem");
        ASSERT_EQ(m.Call(), nullptr);

        m.modem.ready = true;
        // Becoming ready and reporting idle lets the next tick dial, and the label switches to
        // dialling.
        m.modem.OnIdle(&m.modem, 0);
        m.controller->Tick();
        ASSERT_NE(m.Call(), nullptr);
        EXPECT_EQ(m.app.portLabel, "{CommPortDialing}Vytáčím číslo");
        for (const int state : {vsmcsDialing, vsmcsAlerting}) {
            m.Call()->state = state;
            m.modem.ChangedCall(&m.modem, m.Call(), "123", kDataCall, state);
            m.controller->Tick();
            EXPECT_EQ(m.app.portLabel, "{CommPortDialing}Vytáčím číslo") << CallStateName(state);
        }

        m.Call()->state = vsmcsFinished;
        m.Call()->reason = c.reason;
        m.boxes.Expect(c.box, IDOK);
        std::string labelWhileAsked;
        // Records the port label at the moment the box is asked, which is what the user sees
        // behind it.
        m.boxes.OnAsk = [&](const std::string&) { labelWhileAsked = m.app.portLabel; };
        m.modem.ChangedCall(&m.modem, m.Call(), "123", kDataCall, vsmcsFinished);
        m.controller->Tick();
        // After Finished the state stays StateConnectingModem and the label shows how the call
        // ended, but the box waits for the call to be freed.
        EXPECT_EQ(m.state(), S::StateConnectingModem);
        EXPECT_EQ(m.app.portLabel, c.label);
        EXPECT_TRUE(m.boxes.asked.empty()) << "told once the modem is stopped";

        m.modem.calls.clear();
        m.modem.ChangedCall(&m.modem, nullptr, "123", kDataCall, vsmcsFreed);
        m.controller->Tick();
        EXPECT_EQ(m.boxes.asked, std::vector<std::string>{c.box});
        EXPECT_EQ(labelWhileAsked, c.label);
        // The tick after the box leaves StateConnectingModem and replaces the end label.
        m.controller->Tick();
        EXPECT_NE(m.state(), S::StateConnectingModem);
        EXPECT_NE(m.app.portLabel, c.label);
    }
}

// A dial the modem refuses ends without a reason of its own: the box shows
// the modem's words as it gave them.
TEST(StateMachine, ADialTheModemRefusesShowsTheModemsWords) {
    Dialling m;
    m.WithArguments({"/PHONE=123"});
    m.ToConnectingModem();
    ASSERT_NE(m.Call(), nullptr);
    m.Call()->state = vsmcsFinished;
    // No reason is set, so the refusal is told with the modem's own text, which the box must
    // contain unchanged.
    m.Call()->finishText = "+CME ERROR: no network service";
    m.boxes.Expect("CallRefused", IDOK);
    m.modem.ChangedCall(&m.modem, m.Call(), "123", kDataCall, vsmcsFinished);
    m.controller->Tick();
    m.modem.calls.clear();
    m.modem.ChangedCall(&m.modem, nullptr, "123", kDataCall, vsmcsFreed);
    m.controller->Tick();
    ASSERT_FALSE(m.boxes.texts.empty());
    EXPECT_NE(m.boxes.texts.back().find("+CME ERROR: no network service"), std::string::npos) << m.boxes.texts.back();
}

// A SIM waiting for a PIN, no network: the modem is never ready. The
// controller gives up after its bound, with the modem's reason.
TEST(StateMachine, TheWaitForAReadyModemIsBounded) {
    // The fake clock starts at 5000 ms and is installed for the controller for this test's scope.
    FakeClock clock(5000);
    ScopedClock scoped{clock};
    Dialling m;
    m.WithArguments({"/PHONE=123"});
    EXPECT_EQ(m.controller->ModemBounds().ReadyMs, 90000u);
    EXPECT_EQ(m.controller->ModemBounds().HangupMs, 20000u);
    m.modem.hint = "Network";
    m.ToConnectingModem(false);
    ASSERT_EQ(m.state(), S::StateConnectingModem);
    // Ten milliseconds short of the 90000 ms bound the wait goes on with nothing queued. Twenty
    // more puts it 10 ms past the bound, and the next tick gives up.
    clock.Advance(m.controller->ModemBounds().ReadyMs - 10);
    m.controller->Tick();
    EXPECT_EQ(m.state(), S::StateConnectingModem);
    EXPECT_TRUE(m.app.queued.empty());
    clock.Advance(20);
    m.controller->Tick();
    EXPECT_EQ(m.state(), S::StateDiscon);
    EXPECT_EQ(m.Call(), nullptr);
    ASSERT_EQ(m.app.QueuedKeys(), std::vector<std::string>{"ModemNotReady"});
    // The modem's hint appears in parentheses in the queued note and after a colon in the status
    // line.
    EXPECT_NE(m.app.queued.front().text.find("(Network)"), std::string::npos) << m.app.queued.front().text;
    EXPECT_EQ(m.app.queued.front().flags, static_cast<unsigned>(MB_ICONERROR));
    const auto lines = m.app.Lines(kStatus);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Modem not ready: Network"), lines.end());
}

// A modem that never confirms the hang-up is started over after the bound,
// at once when it reported itself gone; the user is told the call may
// still be up.
TEST(StateMachine, TheWaitForAHangUpIsBounded) {
    // A modem that goes silent is restarted after the 20000 ms bound. One that reports itself
    // absent is restarted on the very next tick.
    for (const bool absent : {false, true}) {
        SCOPED_TRACE(absent ? "the modem gone" : "the modem silent");
        FakeClock clock(5000);
        ScopedClock scoped{clock};
        Dialling m;
        m.app.phone = "602123456";
        m.boxes.Expect("DoYouWantCall", IDYES);
        m.ToConnectingModem();
        ASSERT_NE(m.Call(), nullptr);
        m.modem.restartClearsCalls = true;
        m.controller->ConnectClick();
        ASSERT_EQ(m.state(), S::StateDisconnectingModem);
        const int restarts = m.modem.restarts;
        if (absent) {
            // Reporting the modem absent lets the next tick skip the remaining wait.
            m.modem.Changed_Present(&m.modem, TristateFalse);
        } else {
            clock.Advance(m.controller->ModemBounds().HangupMs - 10);
            m.controller->Tick();
            EXPECT_EQ(m.state(), S::StateDisconnectingModem);
            EXPECT_EQ(m.modem.restarts, restarts);
            clock.Advance(20);
        }
        m.controller->Tick();
        EXPECT_EQ(m.state(), S::StateDiscon);
        // The modem is restarted at least once, and the user gets a warning that the hang-up was
        // not confirmed.
        EXPECT_GT(m.modem.restarts, restarts);
        ASSERT_EQ(m.app.QueuedKeys(), std::vector<std::string>{"ModemHangupFailed"});
        EXPECT_EQ(m.app.queued.back().flags, static_cast<unsigned>(MB_ICONWARNING));
        const auto lines = m.app.Lines(kStatus);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Hang-up not confirmed by the modem"), lines.end());
    }
}

// Each call is hung up once, also when hanging one up ends it at once and
// it leaves the list under the loop.
TEST(StateMachine, EveryCallIsHungUpOnceWhileCallsLeaveTheList) {
    // The number of the two calls, 0, 1 or 2, that remove themselves from the modem's list while
    // being hung up.
    for (const int freedAtOnce : {0, 1, 2}) {
        SCOPED_TRACE(freedAtOnce);
        Dialling m;
        m.WithArguments({"/PHONE=123"});
        m.ToConnectingModem();
        m.modem.AddCall();
        ASSERT_EQ(m.modem.CallCount(), 2);
        std::vector<test::FakeModem::Call*> calls = {m.modem.calls[0].get(), m.modem.calls[1].get()};
        std::vector<std::unique_ptr<test::FakeModem::Call>> gone;
        for (int i = 0; i < freedAtOnce; ++i) {
            test::FakeModem::Call* call = calls[static_cast<std::size_t>(i)];
            // The call's unique_ptr is moved into gone before it is erased, so the Call stays
            // alive for the hang-up count. Returning right after erase means the invalidated
            // iterator is never used.
            call->onHangup = [&m, &gone, call] {
                auto& list = m.modem.calls;
                for (auto it = list.begin(); it != list.end(); ++it)
                    if (it->get() == call) {
                        gone.push_back(std::move(*it));
                        list.erase(it);
                        return;
                    }
            };
        }
        m.controller->ConnectClick();
        // Each call is hung up exactly once even though the list shrank during the controller's
        // loop, and the calls that removed themselves are gone.
        for (const auto* call : calls) EXPECT_EQ(call->hangups, 1);
        EXPECT_EQ(m.modem.CallCount(), 2 - freedAtOnce);
    }
}

// A number may not begin with a wait: the modem would never see CONNECT.
TEST(StateMachine, ANumberBeginningWithAWaitIsNotDialled) {
    Dialling m;
    // A number beginning with the wait character w is refused with an error, and no call is made.
    m.WithArguments({"/PHONE=w123"});
    m.ToConnectingModem();
    EXPECT_EQ(m.Call(), nullptr);
    EXPECT_EQ(m.state(), S::StateDiscon);
    EXPECT_EQ(m.app.ErrorKeys(), std::vector<std::string>{"NumberNotDialable"});
}

TEST(StateMachine, PortLostEndsADirectLinkButNotAModemCall) {
    struct Case {
        const char* what;
        S from;
        S to;
    };
    const Case cases[] = {
        {"connected", S::StateNormal, S::StateDiscon},
        {"transfer", S::StateWork, S::StateDiscon},
        {"preparing a call", S::StateConnectingModem, S::StateConnectingModem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialling m;
        // Preparing a call: the modem is not ready, so the controller waits in
        // StateConnectingModem with no call.
        if (c.from == S::StateConnectingModem) {
            m.modem.ready = false;
            m.controller->ConnectClick();
            m.detect().SetDetectResult(0x1C0);
            m.detect().Set(TConnState::Connected);
            m.controller->Tick();
        } else {
            m.ConnectGeneration3();
            if (c.from == S::StateWork) {
                m.protocol().Set(TConnState::Busy);
                m.controller->Tick();
            } else {
                // Set without an event, so the port loss is the first thing the tick acts on.
                m.protocol().conn = TConnState::Resetting;  // the line is gone: the engine gives up
            }
        }
        ASSERT_EQ(m.state(), c.from);
        m.controller->PortStateChanged(TCommState::Lost);
        // The event alone sets the label to blocked in red; only the following tick changes the
        // state.
        EXPECT_EQ(m.app.portLabel, "{CommPortBlocked}Port blokován");
        EXPECT_EQ(m.app.portLabelColor, RGBColor(255, 0, 0));
        EXPECT_EQ(m.state(), c.from) << "the event only notifies";
        m.controller->Tick();
        // A direct link ends on the lost port, while the modem call being prepared keeps its
        // state.
        EXPECT_EQ(m.state(), c.to);
    }
}

TEST(StateMachine, PortLabelByState) {
    Machine m;
    m.ConnectGeneration3();
    // An open port while connected shows the connected label in blue, offers to close it and locks
    // the port box.
    m.controller->PortStateChanged(TCommState::Open);
    EXPECT_EQ(m.app.portLabel, "{CommPortOK}Připojeno");
    EXPECT_EQ(m.app.portLabelColor, RGBColor(0, 0, 255));
    EXPECT_EQ(m.app.portButton, "{CommPortDisconnect}Zavřít");
    EXPECT_FALSE(m.app.portBoxEnabled);
    m.controller->ConnectClick();
    m.controller->PortStateChanged(TCommState::Open);
    // While disconnecting, an open port turns the label purple and keeps the disconnecting text.
    EXPECT_EQ(m.app.portLabelColor, RGBColor(128, 0, 128)) << "offline: the label keeps its text";
    EXPECT_EQ(m.app.portLabel, "{CommPortDiscDev}Odpojuji zařízení");
    // Only a closed port unlocks the port box and offers to open it again.
    m.controller->PortStateChanged(TCommState::Closed);
    EXPECT_TRUE(m.app.portBoxEnabled);
    EXPECT_EQ(m.app.portButton, "{CommPortConnect}Otevřít");
}

// Each button of the main window is enabled exactly while its action can
// run, and a disabled one says why: Read and Write (with a configuration to
// send) while disconnected, connecting or connected and no read or write is
// asked for or still running; Abort only while one is asked for on a link
// that is up or coming up; nothing while the program closes.
TEST(StateMachine, EachButtonIsEnabledExactlyWhileItsActionCanRun) {
    struct Reach {
        Dialling& m;
        void Connected() { m.ConnectGeneration3(); }
        void Busy() {
            m.protocol().Set(TConnState::Busy);
            m.controller->Tick();
        }
        // The component reports the read it runs.
        void ReadStarts() {
            m.protocol().DoScriptNotifyRead(TScriptState::Started);
            m.controller->Tick();
        }
        // A read running, and Abort pressed.
        void ReadAborted() {
            Connected();
            m.controller->ReadEEPROM();
            Busy();
            ReadStarts();
            m.controller->Abort();
        }
        // The component ends its connection; a real engine withdraws what
        // it could not finish.
        void LinkLost() {
            // Withdraws what the component had not finished, as an engine does, so the write
            // request does not outlive the lost link.
            m.protocol().StopRequests(true);
            m.protocol().Set(TConnState::Idle);
            m.controller->Tick();
            m.controller->Tick();
        }
        void ModemAnswered() {
            m.controller->ConnectClick();
            m.detect().SetDetectResult(0x1C0);
            m.detect().Set(TConnState::Connected);
            m.controller->Tick();
        }
    };
    using R = TButtonReason;
    // Why each button cannot run; None: it is enabled.
    struct Why {
        // Each field is a button's reason for being disabled. None means the button must be
        // enabled.
        R connect = R::None, port = R::None, read = R::None, write = R::None, abort = R::None;
    };
    struct Case {
        const char* what;
        bool plugged;
        std::function<void(Reach&)> reach;
        S state;
        Why why;
    };
    // With nothing loaded only Write and Abort are disabled; every other button is enabled.
    const Why nothingLoaded{.write = R::NothingLoaded, .abort = R::NoTransfer};
    const Why configured{.abort = R::NoTransfer};
    const Why transfer{.read = R::Transfer, .write = R::Transfer};
    const Why leaving{.read = R::LinkEnding, .write = R::LinkEnding, .abort = R::LinkEnding};
    // Positional: Connect, Port, Read, Write and Abort are all disabled with the reason Closing.
    const Why closing{R::Closing, R::Closing, R::Closing, R::Closing, R::Closing};
    // A read asked for before any configuration disables Write with Transfer, not NothingLoaded.
    // While a link ends, LinkEnding wins even with nothing loaded. An aborted read keeps Read and
    // Write at Transfer until its end is reported.
    const Case cases[] = {
        {"disconnected, nothing to write", false, [](Reach&) {}, S::StateDiscon, nothingLoaded},
        {"disconnected with a configuration", true, [](Reach&) {}, S::StateDiscon, configured},
        {"connecting", true, [](Reach& r) { r.m.controller->ConnectClick(); }, S::StateConnecting_, configured},
        {"connecting, nothing to write", false, [](Reach& r) { r.m.controller->ConnectClick(); },
         S::StateConnecting_, nothingLoaded},
        {"connecting to read", false, [](Reach& r) { r.m.controller->ReadEEPROM(); }, S::StateConnecting_, transfer},
        {"connected", true, [](Reach& r) { r.Connected(); }, S::StateNormal, configured},
        {"connected, the component busy on its own", true,
         [](Reach& r) {
             r.Connected();
             r.Busy();
         },
         S::StateWork, configured},
        {"reading: no write, no second read", true,
         [](Reach& r) {
             r.Connected();
             r.m.controller->ReadEEPROM();
             r.Busy();
             r.ReadStarts();
         },
         S::StateWork, transfer},
        {"writing", true,
         [](Reach& r) {
             r.Connected();
             r.m.controller->WriteEEPROM();
             r.Busy();
         },
         S::StateWork, transfer},
        {"a read aborted, its end not reported yet", true, [](Reach& r) { r.ReadAborted(); }, S::StateWork,
         Why{.read = R::Transfer, .write = R::Transfer, .abort = R::NoTransfer}},
        {"a read aborted and ended", true,
         [](Reach& r) {
             r.ReadAborted();
             r.m.protocol().DoScriptNotifyRead(TScriptState::Interrupted);
             r.m.controller->Tick();
         },
         S::StateWork, configured},
        {"a write aborted", true,
         [](Reach& r) {
             r.Connected();
             r.m.controller->WriteEEPROM();
             r.Busy();
             r.m.controller->Abort();
         },
         S::StateWork, configured},
        {"the link lost during a write", true,
         [](Reach& r) {
             r.Connected();
             r.m.controller->WriteEEPROM();
             r.Busy();
             r.LinkLost();
         },
         S::StateDiscon, configured},
        {"the next connection after it", true,
         [](Reach& r) {
             r.Connected();
             r.m.controller->WriteEEPROM();
             r.Busy();
             r.LinkLost();
             r.m.controller->ConnectClick();
         },
         S::StateConnecting_, configured},
        {"preparing a modem call", true, [](Reach& r) { r.ModemAnswered(); }, S::StateConnectingModem, configured},
        {"preparing a modem call to write", true,
         [](Reach& r) {
             r.ModemAnswered();
             r.m.controller->WriteEEPROM();
         },
         S::StateConnectingModem, transfer},
        {"disconnecting", true,
         [](Reach& r) {
             r.Connected();
             r.m.controller->ReadEEPROM();
             r.m.controller->ConnectClick();
         },
         S::StateDisconnecting_, leaving},
        {"hanging up", false,
         [](Reach& r) {
             r.m.modem.ready = true;
             r.m.WithArguments({"/PHONE=123"});
             r.ModemAnswered();
             r.m.controller->WriteEEPROM();
             r.m.controller->ConnectClick();
         },
         S::StateDisconnectingModem, leaving},
        {"closing while connected", true,
         [](Reach& r) {
             r.Connected();
             r.m.controller->Shutdown();
             r.m.controller->Tick();
         },
         S::StateDeleting, closing},
        {"closed", true,
         [](Reach& r) {
             r.m.controller->Shutdown();
             r.m.controller->Tick();
         },
         S::StateDeleted, closing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialling m;
        // The controller is rebuilt with a module whose version range accepts the map plugged
        // below, which gives the Write button a configuration to send.
        if (c.plugged) {
            m.controller.reset();
            m.AddModule("01DA0_123_01", {{0x01DA02, {0x0200}}}, test::VersionScore(0x01DA02, {2, 0}, {2, 9}));
            m.Make();
            m.controller->Start();
            ASSERT_FALSE(m.controller->PlugMemoryMap(0x01DA02, 2, 0, false));
        }
        Reach reach{m};
        c.reach(reach);
        ASSERT_EQ(m.state(), c.state);
        const TButtonStates& shown = m.app.buttons;
        EXPECT_EQ(shown.ConnectWhy, c.why.connect);
        EXPECT_EQ(shown.PortWhy, c.why.port);
        EXPECT_EQ(shown.ReadWhy, c.why.read);
        EXPECT_EQ(shown.WriteWhy, c.why.write);
        EXPECT_EQ(shown.AbortWhy, c.why.abort);
        // Each button's enabled flag must agree with its reason being None.
        EXPECT_EQ(shown.Connect, c.why.connect == R::None);
        EXPECT_EQ(shown.Port, c.why.port == R::None);
        EXPECT_EQ(shown.Read, c.why.read == R::None);
        EXPECT_EQ(shown.Write, c.why.write == R::None);
        EXPECT_EQ(shown.Abort, c.why.abort == R::None);
    }
}

TEST(StateMachine, ShutdownReachesStateDeleted) {
    {
        SCOPED_TRACE("direct link");
        Machine m;
        m.ConnectGeneration3();
        // Shutdown returns false while a connection is up, moves to StateDeleting and drops
        // monitoring.
        EXPECT_FALSE(m.controller->Shutdown());
        EXPECT_EQ(m.state(), S::StateDeleting);
        EXPECT_FALSE(m.protocol().GetMonitoringRequest());
        m.protocol().Set(TConnState::Idle);
        int ticks = 0;
        // Ticks run until Shutdown returns true, with a bound of 10 so a stuck shutdown fails
        // instead of looping.
        for (; !m.controller->Shutdown() && ticks < 10; ++ticks) m.controller->Tick();
        EXPECT_EQ(m.state(), S::StateDeleted);
        EXPECT_LT(ticks, 10);
    }
    {
        SCOPED_TRACE("a modem call up");
        Dialling m;
        m.app.phone = "602123456";
        m.boxes.Expect("DoYouWantCall", IDYES);
        m.ToConnectingModem();
        ASSERT_NE(m.Call(), nullptr);
        EXPECT_FALSE(m.controller->Shutdown());
        EXPECT_EQ(m.state(), S::StateDisconnectingModem);
        // Shutdown hangs up the call, exactly once.
        EXPECT_EQ(m.Call()->hangups, 1);
        for (int i = 0; i < 5; ++i) {
            m.controller->Tick();
            // As long as the call is in the modem's list, Shutdown keeps returning false however
            // many ticks pass.
            EXPECT_FALSE(m.controller->Shutdown()) << "not while the call is up";
        }
        m.modem.calls.clear();
        m.modem.ChangedCall(&m.modem, nullptr, "602123456", kDataCall, vsmcsFreed);
        int ticks = 0;
        for (; !m.controller->Shutdown() && ticks < 10; ++ticks) m.controller->Tick();
        EXPECT_EQ(m.state(), S::StateDeleted);
    }
    {
        SCOPED_TRACE("disconnected");
        Machine m;
        // With nothing connected, Shutdown finishes at once.
        EXPECT_TRUE(m.controller->Shutdown());
    }
}

TEST(StateMachine, DebugTextsAndTypedData) {
    Machine m;
    // The level 0 text is dropped and the level 2 text is shown on the debug channel.
    m.controller->Driver()->DoDebug(0, "dropped");
    m.controller->Driver()->DoDebug(2, "shown");
    EXPECT_EQ(m.app.Lines(ITerminalSink::kDebug), std::vector<std::string>{"shown"});
    // Typed terminal data is accepted and echoed to the typed channel unchanged.
    EXPECT_TRUE(m.controller->SendTerminalData("AT\r"));
    EXPECT_EQ(m.app.Lines(ITerminalSink::kTyped), std::vector<std::string>{"AT\r"});
}

TEST(StatePicture, IndexByStateAndTime) {
    struct Case {
        S state;
        std::uint32_t t;
        int index;
    };
    // StateWork gives 18 at 0 and again at 800 but 25 at 799, so its picture cycles every 800. The
    // largest 32-bit time is accepted for StateDisconnecting_.
    const Case cases[] = {
        {S::StateNormal, 12345, 0},        {S::StateWork, 0, 18},         {S::StateWork, 799, 25},
        {S::StateWork, 800, 18},           {S::StateConnectingModem, 250, 10}, {S::StateDisconnectingModem, 0, 8},
        {S::StateNo, 300, 16},             {S::StateDeleting, 300, 16},   {S::StateDiscon, 300, 17},
        {S::StateDeleted, 0, 17},          {S::StateConnecting_, 350, 3}, {S::StateDisconnecting_, 0xFFFFFFFF, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatePictureIndex(c.state, c.t), c.index) << MetaStateName(c.state) << " " << c.t;
}

}  // namespace
}  // namespace qv
