// One run speaks one language: the lines an unattended run writes of its own
// (the reason it failed, its interruption, the answers it gave, the options
// window it did not open) come from the language, each from its own text,
// as its boxes and messages do.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "app/unattended.h"
#include "tests/app/app_fakes.h"

namespace qv {
namespace {

// Each case gets a fresh stream, run, texts, boxes and options, so a line written in one case
// never shows up in another case's expected output.
TEST(UnattendedLanguage, EveryLineOfTheRunsOwnIsTheLanguagesText) {
    struct Case {
        const char* what;
        // Each step takes the run, the boxes and the options together, so a case can drive
        // whichever one writes its line. The others go unnamed in the lambda.
        std::function<void(TUnattendedRun&, TUnattendedBoxes&, TUnattendedOptions&)> steps;
        const char* line;  // the line written, keys in braces, then the built-in words
    };
    using R = TUnattendedRun&;
    using B = TUnattendedBoxes&;
    using O = TUnattendedOptions&;
    // "transfer" ends with a failure code and no reason, and still gets its own keyed line.
    // "window closed" nests a second keyed text inside the interruption. The two questions show
    // that an unrecognised Yes/No/Cancel box is answered Cancel and a Yes/No box is answered No,
    // with the answer's label looked up by its key as well.
    const Case cases[] = {
        {"file", [](R r, B, O) { r.Fail(TRunFailure::FileNotLoaded, "/x/c.xml"); },
         "QV Init: {RunFileNotLoaded}the configuration file could not be loaded: /x/c.xml\n"},
        {"no file", [](R r, B, O) { r.Fail(TRunFailure::NoFileNamed, "/WRITE="); },
         "QV Init: {RunNoFileNamed}no configuration file is named: /WRITE=\n"},
        {"folder", [](R r, B, O) { r.Fail(TRunFailure::FolderNamed, "/write=/x/"); },
         "QV Init: {RunFolderNamed}a folder is named, not a configuration file: /write=/x/\n"},
        {"port", [](R r, B, O) { r.Fail(TRunFailure::PortNotOpened); },
         "QV Init: {RunPortNotOpened}the port could not be opened\n"},
        {"refused", [](R r, B, O) { r.Fail(TRunFailure::DeviceRefused); },
         "QV Init: {RunDeviceRefused}the device was refused\n"},
        {"connection", [](R r, B, O) { r.Fail(TRunFailure::NotConnected, "/dev/ttyUSB0"); },
         "QV Init: {RunNotConnected}the device could not be connected: /dev/ttyUSB0\n"},
        {"link", [](R r, B, O) { r.Fail(TRunFailure::LinkLost); },
         "QV Init: {RunLinkLost}the link to the device was lost\n"},
        {"modem", [](R r, B, O) { r.Fail(TRunFailure::ModemCallFailed); },
         "QV Init: {RunModemCallFailed}the modem call failed\n"},
        {"nothing", [](R r, B, O) { r.Fail(TRunFailure::NothingFound); },
         "QV Init: {RunNothingFound}no device answered\n"},
        {"transfer", [](R r, B, O) { r.End(kExitFailure); },
         "QV Init: {RunTransferFailed}the transfer failed\n"},
        {"signal", [](R r, B, O) { r.Interrupt("SIGTERM"); }, "QV Init: {RunInterrupted}interrupted: SIGTERM\n"},
        {"window closed", [](R r, B, O) { r.Interrupt(r.WindowClosedText()); },
         "QV Init: {RunInterrupted}interrupted: {RunWindowClosed}the window was closed\n"},
        {"refused question", [](R, B b, O) { b.MessageBox("Q?", MB_YESNOCANCEL | MB_ICONQUESTION); },
         "QV Init: Q? [{Cancel}Cancel]\n"},
        {"question answered No", [](R, B b, O) { b.MessageBox("Q?", MB_YESNO | MB_ICONQUESTION); },
         "QV Init: Q? [{No}No]\n"},
        {"options", [](R, B, O o) { o.ShowModal(IOptionsView::TFocus::Password); },
         "QV Init: {RunOptionsNotOpened}Options window not opened in an unattended run\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream err;
        TUnattendedRun run(err);
        test::KeyedTexts texts;
        // The run and the boxes share the keyed texts, so every word the run writes of its own
        // carries its key in braces. That makes a built-in word that did not come from the
        // language show up in the expected line.
        run.SetTexts(&texts);
        // This stands for the window's boxes. Once the run has begun, nothing should reach it.
        test::YesBoxes interactive;
        test::FakeApp app;
        TUnattendedBoxes boxes(run, texts, interactive);
        TUnattendedOptions options(run, app);
        // Begin is what makes the run unattended. Before it, boxes and the options view pass
        // through to the interactive side and nothing is written.
        run.Begin();
        c.steps(run, boxes, options);
        // The whole output is compared, so each case must write exactly one line, with the prefix
        // and a single trailing newline.
        EXPECT_EQ(err.str(), c.line);
    }
}

}  // namespace
}  // namespace qv
