// The progress window's gauge while a generation-2 transfer confirms its
// blocks, as a user meets it: the program connected to a simulated device
// holding the 01-DA-02 sample, whose cell at 0x0038 answers other bytes at
// every read (`qvsim --noisy 0038`). A read with the read check (the
// options' default) confirms every other block and fails some 15 s after
// Read; its gauge once read 100 % from its first second to its failure. It
// reads the share confirmed, below 100 %; so does a write, which reads its
// blocks back, until it fails. In Czech and in English, the transfers'
// captions in the language.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

#include <algorithm>
#include <memory>
#include <string>

#include "app/gui/msg_box_window.h"
#include "app/gui/progress_window.h"
#include "core/codepage.h"
#include "core/gui/qt_text.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/program_harness.h"
#include "tests/program/sample_device.h"
#include "tests/sim/sim_gen2.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

struct TLanguage {
    std::string name;  // as the chooser lists it
    std::string reading, writing;  // the progress window's captions
    std::string readFailed, writeFailed, unconfirmed;  // what the failures say
};

std::string Cp1250(const char32_t* text) { return EncodeCodePage(CodePage::Cp1250, text); }

// What the user saw of a transfer: the most its gauge read while the
// progress window showed, its caption, and the message it ended with.
struct TSeen {
    int most = -1;
    std::string caption;
    std::string message;
};

// Clicks `button` once a user can (a transfer's message shows a step before
// its engine has left it) and watches the progress window until the
// transfer's message shows; the message is then taken off with OK.
TSeen Transfer(ProgramHarness& program, const char* button) {
    TFormProgress& progress = program.Windows().Progress();
    TFormMsgBox& messages = program.Windows().MsgBox();
    VUniModule& session = *program.Main().Session();
    QAbstractButton* click = program.Find<QAbstractButton>(button);
    TSeen seen;
    if (!test::RunLoopUntil([&] { return click->isEnabled(); })) {
        ADD_FAILURE() << button << " stayed disabled";
        return seen;
    }
    click->click();
    const bool ended = test::RunLoopUntil(
        [&] {
            if (progress.isVisible()) {
                // The percent the gauge's text reads.
                const std::string text = progress.GaugeProg->Model().FormatValueText();
                seen.most = std::max(seen.most, std::stoi(text));
                seen.caption = FromQString(progress.LabelCaption->text());
            }
            return messages.isVisible() && !progress.isVisible();
        },
        90000);
    if (!ended) {
        ADD_FAILURE() << button << " did not end: progress window " << progress.isVisible() << ", message "
                      << messages.isVisible() << ", connection state " << static_cast<int>(session.GetMetaState());
        return seen;
    }
    seen.message = FromQString(messages.Label1->text());
    while (messages.isVisible()) messages.BtnOk->click();
    return seen;
}

void ReadAndWriteOverAFailingCell(const TLanguage& language) {
    sim::Gen2Options options{.device_id = 0x01DA02, .version = 0x0200};
    options.noisyBlock = 0x38;
    const auto device = test::SampleDevice(std::make_unique<sim::Gen2Persona>(options), "01-DA-02.xml");
    ProgramHarness program({"/PORT=" + device->SlavePath()});
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage(language.name);
    ASSERT_TRUE(test::ConnectDevice(program));

    const TSeen read = Transfer(program, "ReadEEPROM");
    ASSERT_FALSE(read.message.empty()) << "the read did not end";
    EXPECT_EQ(read.caption, language.reading);
    EXPECT_EQ(read.message.rfind(language.readFailed, 0), 0u) << read.message;
    EXPECT_NE(read.message.find(language.unconfirmed), std::string::npos) << read.message;
    // What is confirmed: at most the sample's 232 bytes but the cell's 8
    // (96 %), and most of them.
    EXPECT_LE(read.most, 224 * 100 / 232);
    EXPECT_GE(read.most, 90) << "the gauge did not show the blocks confirmed";

    // The write reads every block back: the failing cell's never shows what
    // was written.
    const TSeen write = Transfer(program, "WriteEEPROM");
    ASSERT_FALSE(write.message.empty()) << "the write did not end";
    EXPECT_EQ(write.caption, language.writing);
    EXPECT_EQ(write.message.rfind(language.writeFailed, 0), 0u) << write.message;
    EXPECT_LT(write.most, 100);
    EXPECT_GE(write.most, 0) << "the progress window was not seen";
}

TEST(ConfirmingGauge, ATransferOverAFailingCellReadsBelowTheWholeInCzech) {
    ReadAndWriteOverAFailingCell({"\xC8" "esky", Cp1250(U"Průběh načítání"), Cp1250(U"Průběh zápisu"),
                                  Cp1250(U"Během načítání konfigurace ze zařízení došlo k chybě"),
                                  Cp1250(U"Během programování zařízení došlo k chybě"),
                                  Cp1250(U"Odpovědi zařízení nepotvrzují přenášená data.")});
}

TEST(ConfirmingGauge, ATransferOverAFailingCellReadsBelowTheWholeInEnglish) {
    ReadAndWriteOverAFailingCell({"English", "Reading progress", "Writing progress",
                                  "An error occurred while reading the configuration from the device",
                                  "An error occurred while programming the device",
                                  "The device's replies do not confirm the data transferred."});
}

}  // namespace
}  // namespace qv
