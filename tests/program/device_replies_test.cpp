// A device's refusal as a user meets it: the program connected to a
// simulated device that refuses to commit what it is written, in each
// language. The device's reply reaches the message window in the language
// chosen, in one message with the failed write, and no message on the way
// falls back to the Czech wording.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

#include <algorithm>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/gui/qt_text.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/program_harness.h"
#include "tests/program/sample_device.h"
#include "link/qv6v2.h"
#include "tests/sim/sim_gen2.h"
#include "tests/sim/sim_gen3_device.h"
#include "tests/sim/sim_gen4_device.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// Czech letters, Windows-1250 bytes.
bool HasCzechLetter(const std::string& text) {
    static const std::string czech = "\xE1\xE8\xEF\xE9\xEC\xED\xF2\xF3\xF8\x9A\x9D\xFA\xF9\xFD\x9E"
                                     "\xC1\xC8\xCF\xC9\xCC\xCD\xD2\xD3\xD8\x8A\x8D\xDA\xD9\xDD\x8E";
    return text.find_first_of(czech) != std::string::npos;
}

// Write, as the user clicks it, and every message the write ends with, each
// taken off the queue as the user does with OK.
std::vector<std::string> WriteAndRead(ProgramHarness& program) {
    program.Find<QAbstractButton>("WriteEEPROM")->click();
    TFormMsgBox& messages = program.Windows().MsgBox();
    const QWidget& progress = program.Windows().Progress();
    std::vector<std::string> shown;
    // The write over (its progress window closed), every message it ends
    // with is queued.
    if (!test::RunLoopUntil([&] { return messages.isVisible() && !progress.isVisible(); })) return shown;
    for (int i = 0; i < 20 && messages.isVisible(); ++i) {
        shown.push_back(FromQString(messages.Label1->text()));
        messages.BtnOk->click();
    }
    return shown;
}

std::string Cp1250(const char32_t* text) { return EncodeCodePage(CodePage::Cp1250, text); }

TEST(DeviceReplies, ARefusedCommitIsReportedInTheChosenLanguage) {
    struct Language {
        std::string name;  // as the chooser lists it
        std::string gen3, gen4;
    };
    const Language languages[] = {
        {"Deutsch", "Auf die Adresse 0000 im EEPROM-Speicher kann nicht geschrieben werden",
         "Auf die Adresse 0000 im EEPROM-Speicher kann nicht geschrieben werden (Fehler 090500)"},
        {"English", "Cannot write to address 0000 of the EEPROM memory",
         "Cannot write to address 0000 of the EEPROM memory (error 090500)"},
        {"\xC8" "esky", Cp1250(U"Nelze zapisovat na adresu 0000 v paměti EEPROM"),
         Cp1250(U"Nelze zapisovat na adresu 0000 v paměti EEPROM (chyba 090500)")},
    };
    // Every commit refused: each write fails at its first.
    const std::set<int> refused = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const bool gen4 : {false, true}) {
        SCOPED_TRACE(gen4 ? "generation 4" : "generation 3");
        const char* sample = gen4 ? "A2-D3-80.xml" : "01-DA-02.xml";
        std::unique_ptr<sim::Persona> persona;
        if (gen4) {
            sim::Gen4DeviceOptions options;
            options.password = "8619";  // the password a new station offers
            options.commit_error = refused;
            persona = std::make_unique<sim::Gen4DevicePersona>(options);
        } else {
            sim::Gen3DeviceOptions options = test::SampleDeviceOptions(0x01DA02, 0x0200);
            options.commit_error = refused;
            persona = std::make_unique<sim::Gen3DevicePersona>(options);
        }
        const auto device = test::SampleDevice(std::move(persona), sample);
        ProgramHarness program({"/PORT=" + device->SlavePath(), (test::ShippedDataDir() / "samples" / sample).string()});
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(test::ConnectDevice(program));
        for (const Language& language : languages) {
            SCOPED_TRACE(language.name);
            program.ChooseLanguage(language.name);
            ASSERT_EQ(program.Language().LanguageName(), language.name);
            // What a message looks up by its key and the language lacks (a
            // ready text is looked up as its own key too, and kept).
            std::vector<std::string> missing;
            program.Language().OnTextMissing = [&](std::string_view section, std::string_view key, std::string_view) {
                if (section == "Texts" && key.find(' ') == std::string_view::npos) missing.emplace_back(key);
            };
            const std::vector<std::string> shown = WriteAndRead(program);
            program.Language().OnTextMissing = nullptr;
            const std::string& reply = gen4 ? language.gen4 : language.gen3;
            // One message: the failed write with the reply, each on a line.
            ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
            EXPECT_NE(shown[0].find("\n" + reply + "\n"), std::string::npos) << shown[0];
            if (language.name != languages[2].name)
                for (const std::string& text : shown) EXPECT_FALSE(HasCzechLetter(text)) << text;
            EXPECT_EQ(missing, std::vector<std::string>{});
        }
        program.Find<QAbstractButton>("BtnConnect")->click();  // disconnects
        test::RunLoopUntil([&] { return program.Main().Session()->GetMetaState() == TMetaState::StateDiscon; });
    }
}

// A generation-2 device that acknowledges the writes of one block and keeps
// its old bytes there (`qvsim --unwritable 0040`): the write once ended with
// "the device's replies do not confirm the data ... check the connection"
// and "write it again", which fails the same way. In each language one
// message says that the device does not keep what is written at that
// address, and neither blames the line nor asks to write again.
TEST(DeviceReplies, AGeneration2BlockTheDeviceDoesNotKeepIsTheDevicesInTheChosenLanguage) {
    struct Language {
        std::string name;  // as the chooser lists it
        std::string reason;
        std::vector<std::string> never;
    };
    const Language languages[] = {
        {"English", "The device does not keep the data written to address 0x0040",
         {"check the connection", "write it again", "do not confirm"}},
        {"\xC8" "esky", Cp1250(U"Zařízení neuchovává data zapsaná na adresu 0x0040"),
         {Cp1250(U"Ověřte propojení"), Cp1250(U"zapište ji znovu"), Cp1250(U"nepotvrzují")}},
        {"Deutsch", Cp1250(U"Das Gerät behält die an die Adresse 0x0040 geschriebenen Daten nicht"),
         {Cp1250(U"prüfen Sie die Verbindung"), Cp1250(U"schreiben Sie sie erneut")}},
    };
    sim::Gen2Options options{.device_id = 0x01DA02, .version = 0x0200};
    options.unwritableBlock = 0x40;
    const char* sample = "01-DA-02.xml";
    // An erased memory: every block the sample writes is another one.
    sim::Memory erased;
    erased.fill(0xFF);
    const auto device = test::StartedDevice(std::make_unique<sim::Gen2Persona>(options), erased);
    ProgramHarness program({"/PORT=" + device->SlavePath(), (test::ShippedDataDir() / "samples" / sample).string()});
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(test::ConnectDevice(program));
    for (const Language& language : languages) {
        SCOPED_TRACE(language.name);
        program.ChooseLanguage(language.name);
        const std::vector<std::string> shown = WriteAndRead(program);
        ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
        EXPECT_NE(shown[0].find(language.reason), std::string::npos) << shown[0];
        for (const std::string& never : language.never) EXPECT_EQ(shown[0].find(never), std::string::npos) << shown[0];
    }
    const int writes = device->WithPersona<sim::Gen2Persona>([](sim::Gen2Persona& p) {
        const std::vector<int> blocks = p.BlockAddresses(sim::Gen2Persona::kWriteBlock8);
        return static_cast<int>(std::count(blocks.begin(), blocks.end(), 0x40));
    });
    EXPECT_LE(writes, 3 * Gen2BlockWritesMax()) << "three writes";
}

}  // namespace
}  // namespace qv
