// What the program's tests check of a settings report page, and the program
// reading a device that holds a shipped sample with its report in each
// language: for the tests of reading and reporting.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "app/file_commands.h"
#include "platform/url_opener.h"
#include "tests/devices/kit/html_checks.h"
#include "tests/program/program_harness.h"
#include "tests/program/sample_device.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gen3_device.h"

namespace qv::test {

// Key names of the language data: a run of capitals and underscores
// ("HDR_TITLE", "_YES").
inline bool HasKeyName(const std::string& page, std::string& found) {
    static const std::regex key(R"((^|[^A-Za-z0-9_])(_[A-Z][A-Z0-9_]*|[A-Z][A-Z0-9]*_[A-Z0-9_]+)($|[^A-Za-z0-9_]))");
    std::smatch m;
    if (!std::regex_search(page, m, key)) return false;
    found = m[2].str();
    return true;
}

// A report page is opened as the desktop's browser would be asked to.
struct BrowserOpener : IUrlOpener {
    bool SchemeAvailable(const std::string&) override { return true; }
    bool Open(const std::string&, std::string&) override { return true; }
};

// A device of generation 3 that holds a shipped sample.
struct TSampleHolder {
    std::uint32_t Id;
    const char* Sample;
    const char* Station;
};

// Connect and Read against a device that holds a shipped sample: the
// message window shows the read text, and the settings report of what was
// read, in each language, holds no key name, passes tidy and shows the
// station name in a real browser.
inline void ExpectReadAndReportsOf(const TSampleHolder& d) {
    const std::optional<sim::Memory> memory = SampleDeviceMemory(ShippedDataDir() / "samples" / d.Sample);
    ASSERT_TRUE(memory);
    sim::Gen3DeviceOptions options = SampleDeviceOptions(d.Id, 0x0200);
    sim::DeviceSimulator device(std::make_unique<sim::Gen3DevicePersona>(options));
    device.SetMemory(*memory);
    device.Start();

    ProgramHarness program({"/PORT=" + device.SlavePath()});
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("English");
    EXPECT_EQ(program.Find<QComboBox>("ComboComm")->currentText().toStdString(), device.SlavePath())
        << "the box shows the port of the command line";
    VUniModule& session = *program.Main().Session();
    ASSERT_TRUE(ConnectDevice(program));
    ASSERT_NE(session.ActiveModule(), nullptr);
    program.Find<QAbstractButton>("ReadEEPROM")->click();
    TFormMsgBox& messages = program.Windows().MsgBox();
    ASSERT_TRUE(RunLoopUntil([&] { return messages.isVisible(); }));
    EXPECT_EQ(messages.Label1->text().toStdString(), "The configuration was read from the device successfully");

    BrowserOpener opener;
    TConfigFileCommands files(session, opener);
    struct Language {
        const char* name;
        const char* heading;  // the station name's row, UTF-8
    };
    for (const Language& language : {Language{"\xC8" "esky", "Jméno stanice"},
                                     Language{"Deutsch", "Name der Station"}, Language{"English", "Station name"}}) {
        SCOPED_TRACE(language.heading);
        program.ChooseLanguage(language.name);
        const std::filesystem::path page = program.dir / "report.htm";
        ASSERT_TRUE(files.SaveReport(page));
        const std::string text = ReadFile(page);
        std::string key;
        EXPECT_FALSE(HasKeyName(text, key)) << key;
        for (const std::string& line : TidyComplaints(text)) ADD_FAILURE() << line;
        int status = -1;
        const std::string dom = RunTool("timeout 60 chromium --headless --no-sandbox --disable-gpu --user-data-dir=" +
                                            (program.dir / "browser").string() + " --dump-dom file://" +
                                            page.string() + " 2>/dev/null",
                                        &status);
        EXPECT_EQ(status, 0);
        EXPECT_NE(dom.find(d.Station), std::string::npos) << dom.substr(0, 400);
        EXPECT_NE(dom.find(language.heading), std::string::npos);
    }
    program.Find<QAbstractButton>("BtnConnect")->click();  // disconnects
    RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; });
}

}  // namespace qv::test
