// A configuration file means the same in every language of the program: each
// shipped sample, loaded in Czech, German or English, and saved in each of
// them and loaded in each, gives the device the same bytes. A value the
// file keeps beside its text ("x-value") comes back whether the text has a
// decimal comma or a decimal point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/core/gui/qt_app.h"
#include "tests/devices/kit/module_rig.h"
#include "tests/devices/sample_configurations.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;
using Bytes = std::vector<std::uint8_t>;

const std::string kLanguages[] = {"\xC8" "esky", "Deutsch", "English"};

// The file loaded as the load command does, its boxes answered.
bool Load(ProgramHarness& program, const std::filesystem::path& file) {
    program.Main().SetConfigSaved(true);  // no question before the load
    std::ifstream in(file, std::ios::binary);
    const bool loaded = program.Main().Session()->LoadXml(in);
    test::RunPostedWork();
    return loaded;
}

std::vector<std::filesystem::path> ShippedSamples() {
    std::vector<std::filesystem::path> samples;
    for (const auto& entry : std::filesystem::directory_iterator(test::ShippedDataDir() / "samples"))
        if (entry.path().extension() == ".xml") samples.push_back(entry.path());
    std::sort(samples.begin(), samples.end());
    return samples;
}

TEST(SampleLanguages, EverySampleGivesTheSameBytesInEveryLanguage) {
    // The time a device is written is part of some images: it stands still.
    test::MachineTime machine;
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    VUniModule& session = *program.Main().Session();
    const std::vector<std::filesystem::path> samples = ShippedSamples();
    ASSERT_GT(samples.size(), 10u);

    // Each sample saved in each language.
    std::map<std::pair<std::filesystem::path, std::string>, std::filesystem::path> saved;
    for (const std::string& language : kLanguages) {
        program.ChooseLanguage(language);
        for (const std::filesystem::path& sample : samples) {
            SCOPED_TRACE(sample.filename().string() + " saved in " + test::CpToUtf8(CodePage::Cp1250, language));
            ASSERT_TRUE(Load(program, sample));
            const std::filesystem::path file =
                program.dir / (sample.stem().string() + "-" + std::to_string(saved.size()) + ".xml");
            ASSERT_TRUE(session.SaveXml(file));
            saved[{sample, language}] = file;
        }
    }

    // Loaded in each language: the sample itself, and what each language
    // saved of it.
    std::map<std::filesystem::path, Bytes> first;
    for (const std::string& language : kLanguages) {
        program.ChooseLanguage(language);
        for (const std::filesystem::path& sample : samples) {
            std::vector<std::pair<std::string, std::filesystem::path>> files = {{"the sample", sample}};
            for (const std::string& savedIn : kLanguages)
                files.emplace_back("saved in " + test::CpToUtf8(CodePage::Cp1250, savedIn), saved[{sample, savedIn}]);
            for (const auto& [what, file] : files) {
                SCOPED_TRACE(sample.filename().string() + ": " + what + ", loaded in " +
                             test::CpToUtf8(CodePage::Cp1250, language));
                ASSERT_TRUE(Load(program, file));
                const Bytes bytes = test::ConfigurationBytes(session, program.dir / "image.eep");
                ASSERT_FALSE(bytes.empty());
                const auto [known, added] = first.emplace(sample, bytes);
                if (added) continue;
                for (const std::string& diff : test::ByteDifferences(known->second, bytes)) ADD_FAILURE() << diff;
            }
        }
    }

    // The 19-D3-82 sample's input 8: level 1 at 164 and level 2 at 180, low
    // byte first, whose texts stand for other values ("13.7 V" for -1,
    // "13.8 V" for 0) and which the file keeps beside them.
    const Bytes& analogue = first[test::ShippedDataDir() / "samples" / "19-D3-82.xml"];
    ASSERT_GE(analogue.size(), 182u);
    EXPECT_EQ((Bytes{0xFF, 0xFF}), Bytes(analogue.begin() + 164, analogue.begin() + 166));
    EXPECT_EQ((Bytes{0x00, 0x00}), Bytes(analogue.begin() + 180, analogue.begin() + 182));
}

}  // namespace
}  // namespace qv
