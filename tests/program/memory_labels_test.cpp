// The memory labels of the main window (memory size, used, free) as a user
// meets them after loading a configuration: the loaded configuration's
// figures at once, not those of the empty configuration its device was
// plugged with, for every shipped sample, as an XML file and as a memory
// dump.
#include <gtest/gtest.h>

#include <QLabel>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// An element of a sample's information block; "" without it.
std::string Information(const std::string& file, const char* element) {
    const std::regex pattern(std::string("<") + element + ">([^<]*)</" + element + ">");
    std::smatch match;
    return std::regex_search(file, match, pattern) ? match[1].str() : std::string();
}

int InformationNumber(const std::string& file, const char* element) {
    const std::string text = Information(file, element);
    return text.empty() ? -1 : std::stoi(text);
}

// The identification a sample's "Device" names ("08-D3-02-01": 0x08D302).
std::uint32_t DeviceOf(const std::string& file) {
    std::string hex = Information(file, "Device").substr(0, 8);
    std::erase(hex, '-');
    return static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
}

// A new configuration of the menu's first device other than `id`: the
// labels show another device's figures before each load.
void PlugAnotherThan(VUniModule& session, std::uint32_t id) {
    for (const TNewConfigDevice& device : session.NewConfigMenu())
        if ((device.Tag & 0xFFFFFF) != (id & 0xFFFFFF) && !device.Versions.empty()) {
            session.CreateNewClick(device.Tag, device.Versions.front().Tag);
            return;
        }
}

struct TFigures {
    std::string total, used, free;
    bool operator==(const TFigures&) const = default;
};
void PrintTo(const TFigures& f, std::ostream* out) { *out << f.total << " " << f.used << " " << f.free; }

TEST(MemoryLabels, ShowTheFiguresOfEachLoadedSampleAtOnce) {
    // The used lengths found wrong after a load, as the samples give them.
    const std::map<std::string, int> reported = {{"19-D3-82.xml", 573},   {"A2-D3-80-v1.xml", 502},
                                                 {"01-DA-02.xml", 232},   {"08-D3-02-01.xml", 296},
                                                 {"A0-D3-02-v1.xml", 228}};
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    VUniModule& session = *program.Main().Session();
    test::NoUrlOpener opener;
    TConfigFileCommands files(session, opener);
    const auto shown = [&] {
        return TFigures{program.Find<QLabel>("LabelMemLenTotal")->text().toStdString(),
                        program.Find<QLabel>("LabelMemLenCfg")->text().toStdString(),
                        program.Find<QLabel>("LabelMemLenFree")->text().toStdString()};
    };

    std::vector<std::filesystem::path> samples;
    for (const auto& entry : std::filesystem::directory_iterator(test::ShippedDataDir() / "samples"))
        if (entry.path().extension() == ".xml") samples.push_back(entry.path());
    std::sort(samples.begin(), samples.end());
    ASSERT_GE(samples.size(), 13u);
    int checked = 0;
    for (const std::filesystem::path& sample : samples) {
        const std::string name = sample.filename().string();
        SCOPED_TRACE(name);
        // The figures the file was saved with, from its information block.
        const std::string text = test::ReadFile(sample);
        const int size = InformationNumber(text, "EepromSize");
        const int used = InformationNumber(text, "SettingsSize");
        ASSERT_GT(used, 0);
        ASSERT_GE(size, used);
        if (const auto it = reported.find(name); it != reported.end()) {
            EXPECT_EQ(used, it->second);
            ++checked;
        }
        const TFigures expected{std::to_string(size), std::to_string(used), std::to_string(size - used)};

        PlugAnotherThan(session, DeviceOf(text));
        ASSERT_TRUE(files.LoadFile(sample, true));
        EXPECT_EQ(shown(), expected) << "the XML file";

        // The same configuration as a memory dump.
        const std::filesystem::path dump = program.dir / "sample.eep";
        ASSERT_TRUE(files.SaveFile(dump));
        PlugAnotherThan(session, session.Image().EEPROMid.GetId());
        ASSERT_TRUE(files.LoadFile(dump, true));
        EXPECT_EQ(shown(), expected) << "the memory dump";
    }
    EXPECT_EQ(checked, static_cast<int>(reported.size()));
}

}  // namespace
}  // namespace qv
