// Memory dumps as a user meets them in the program. A dump's data is the
// count of bytes its header gives: bytes after them (a dump another tool
// padded, a block of its own appended) are no part of it, so such a dump
// loads, given as an argument or through File - Load, and writes to a
// device the header's bytes and no other. A cut dump is refused, and an
// unattended run tells its file and what is wrong in it on lines of their
// own.
#include <gtest/gtest.h>

#include <QMessageBox>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/main_options.h"
#include "tests/core/gui/box_answerer.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/file_dialogs.h"
#include "tests/program/program_harness.h"
#include "tests/program/sample_device.h"
#include "tests/program/unattended_run.h"
#include "tests/sim/sim_gen2.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// The 01-DA-02 sample's dump as the program saves it: its 12-byte header
// (data length at offset 10) and the configuration bytes.
struct SampleDump {
    std::string header;
    std::vector<std::uint8_t> data;
};

SampleDump Dump01DA02() {
    SampleDump dump;
    dump.data = test::SampleMemory(test::ShippedDataDir() / "samples" / "01-DA-02.xml");
    const auto n = static_cast<std::uint32_t>(dump.data.size());
    dump.header = {'\x0C', '\x00', '\x04', '\x02', '\xDA', '\x01', '\x00', '\x02', '\x00', '\x00',
                   static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF), '\x00', '\x00'};
    return dump;
}

std::string FileOf(const SampleDump& dump, const std::string& after) {
    return dump.header + std::string(dump.data.begin(), dump.data.end()) + after;
}

struct Padding {
    const char* name;
    std::string bytes;
};

const Padding kPaddings[] = {
    {"one byte after the data", "\x5A"},
    {"sixteen bytes after the data", std::string(16, '\xA5')},
};

TEST(DumpFiles, BytesAfterTheDataAreNoPartOfTheDump) {
    const SampleDump dump = Dump01DA02();
    ASSERT_FALSE(dump.data.empty());
    test::TempDir files;
    for (const Padding& padding : kPaddings) {
        SCOPED_TRACE(padding.name);
        const std::filesystem::path file = files.path() / "padded.eep";
        test::WriteFile(file, FileOf(dump, padding.bytes));
        for (const char* language : {"\xC8" "esky", "English"}) {
            SCOPED_TRACE(language);
            {
                SCOPED_TRACE("given as an argument");
                ProgramHarness program({file.string()});
                program.info->WriteString(kOptionsGeneralKey, "Language", language);
                program.boxes.answerAfterMs = std::numeric_limits<int>::max();
                test::BoxAnswerer answers({}, QMessageBox::No);
                ASSERT_TRUE(program.Start());
                EXPECT_TRUE(answers.texts.empty()) << testing::PrintToString(answers.texts);
                EXPECT_EQ(program.Main().Session()->Image().EEPROMid.GetId(), 0x01DA02u);
                EXPECT_EQ(program.Main().Session()->Image().GetConfigLength(), static_cast<int>(dump.data.size()));
            }
            {
                SCOPED_TRACE("through File - Load");
                ProgramHarness program;
                program.info->WriteString(kOptionsGeneralKey, "Language", language);
                ASSERT_TRUE(program.Start());
                ASSERT_TRUE(program.CreateNew(0x30D382));
                program.boxes.answerAfterMs = std::numeric_limits<int>::max();
                test::BoxAnswerer answers({QMessageBox::Yes}, QMessageBox::No);
                test::ChooseThrough(program, "MenuFileLoadDevCfg", file);
                for (const std::string& text : answers.texts)
                    EXPECT_EQ(text.find(file.string()), std::string::npos) << "told as faulty: " << text;
                EXPECT_EQ(program.Main().Session()->Image().EEPROMid.GetId(), 0x01DA02u);
                EXPECT_TRUE(program.Main().ConfigSaved());
            }
        }

        // Written unattended: the device holds the header's bytes, the rest
        // of its memory as it was.
        sim::Memory erased;
        erased.fill(0xFF);
        const auto device = test::StartedDevice(
            std::make_unique<sim::Gen2Persona>(sim::Gen2Options{.device_id = 0x01DA02, .version = 0x0200}), erased);
        const test::Unattended run = test::RunUnattended({"/PORT=" + device->SlavePath(), "/WRITE=" + file.string()});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_TRUE(device->GetMemory() == test::ErasedMemoryHolding(dump.data))
            << "the device's memory is not the dump's data";
    }
}

// A dump whose header gives more bytes than follow it: refused, the file's
// name and what is wrong in it on two lines of the standard error output.
TEST(DumpFiles, ACutDumpIsToldUnattendedOnLinesOfItsOwn) {
    const SampleDump dump = Dump01DA02();
    ASSERT_FALSE(dump.data.empty());
    test::TempDir files;
    const std::filesystem::path file = files.path() / "cut.eep";
    const std::string whole = FileOf(dump, "");
    test::WriteFile(file, whole.substr(0, whole.size() - 1));
    const test::Unattended run = test::RunUnattended({"/PORT=/dev/null", "/WRITE=" + file.string()});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    const std::string n = std::to_string(dump.data.size());
    const std::string lines = "QV Init: Error reading the file " + file.string() + "\nQV Init: The file's header gives " +
                              n + " bytes of data; " + std::to_string(dump.data.size() - 1) +
                              " follow it in the file.\n";
    EXPECT_NE(run.err.find(lines), std::string::npos) << run.err;
}

}  // namespace
}  // namespace qv
