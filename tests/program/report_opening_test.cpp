// The settings report as a user meets it when the desktop's browser cannot
// start (xdg-open starts, finds nothing that opens the page and ends with an
// error) or there is no xdg-open: the program says where the report was
// saved, in its language; and the report is called by one word.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QFileDialog>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/config_file_format.h"
#include "app/gui/msg_box_window.h"
#include "core/format.h"
#include "core/gui/qt_text.h"
#include "core/message_box.h"
#include "core/text_source.h"
#include "core/utf8.h"
#include "platform/url_opener.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/file_dialogs.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// PATH with a stand-in of xdg-open that leaves a mark and ends with `status`
// (4: the program for the page failed), for the life of the object.
class BrowserThatEnds {
public:
    BrowserThatEnds(const std::filesystem::path& folder, int status) : mark_(folder / "opened") {
        std::filesystem::create_directories(folder);
        const std::filesystem::path script = folder / "xdg-open";
        test::WriteFile(script,
                        "#!/bin/sh\necho \"$1\" > '" + mark_.string() + "'\nexit " + std::to_string(status) + "\n");
        ::chmod(script.c_str(), 0755);
        if (const char* old = std::getenv("PATH")) saved_ = old;
        ::setenv("PATH", (folder.string() + ":/usr/bin:/bin").c_str(), 1);
    }
    ~BrowserThatEnds() {
        if (saved_) {
            ::setenv("PATH", saved_->c_str(), 1);
        } else {
            ::unsetenv("PATH");
        }
    }
    // The page the stand-in was asked to open; "" before.
    std::string Opened() const { return std::filesystem::exists(mark_) ? test::ReadFile(mark_) : std::string(); }

private:
    std::filesystem::path mark_;
    std::optional<std::string> saved_;
};

// A report saved that cannot be shown (xdg-open finds nothing that opens
// the page, or there is no xdg-open) is a note in the message window, in the
// program's language: the report was saved, where, and that it cannot be
// shown. No box stops the user: nothing failed that he asked for.
TEST(ReportOpening, AReportSavedThatCannotBeShownIsANoteWithItsPath) {
    for (const bool noOpener : {false, true}) {
        for (const std::string& language : test::BuiltInLanguageNames()) {
            SCOPED_TRACE(language + (noOpener ? ", no xdg-open" : ", a browser that cannot start"));
            ProgramHarness program({(test::ShippedDataDir() / "samples" / "01-DA-02.xml").string()});
            const BrowserThatEnds browser(program.dir / "bin", 4);
            if (noOpener) std::filesystem::remove(program.dir / "bin" / "xdg-open");
            program.opener = std::make_unique<TXdgUrlOpener>();
            ASSERT_TRUE(program.Start());
            program.ChooseLanguage(language);
            const std::filesystem::path page = program.dir / "zpráva.html";
            test::ChooseThrough(program, "MenuSaveReport", page);
            TFormMsgBox& messages = program.Windows().MsgBox();
            ASSERT_TRUE(test::RunLoopUntil([&] { return messages.isVisible(); }, 30000))
                << "nothing said; the browser was asked for: " << browser.Opened();
            EXPECT_EQ(browser.Opened(), noOpener ? "" : page.string() + "\n");
            EXPECT_TRUE(std::filesystem::exists(page));
            EXPECT_TRUE(program.boxes.texts.empty()) << program.boxes.texts.front();
            ASSERT_EQ(messages.Queue().Size(), 1u);
            EXPECT_EQ(messages.Queue().First()->Flags, static_cast<unsigned>(MB_ICONINFORMATION));
            // The language's texts (Windows-1250) and the path as the system names it.
            const ITextSource& texts = program.Main().Texts();
            const std::string said = ToQString(FormatMsg(texts.Text("Texts", "ReportSaved", "?"), {PathText(page)}) +
                                               "\n" + texts.Text("Texts", "ReportNotShown", "?"))
                                         .toStdString();
            EXPECT_EQ(messages.Label1->text().toStdString(), said);
            EXPECT_NE(said.find(page.string()), std::string::npos) << said;
            messages.BtnOk->click();
        }
    }
}

// The command, its dialog and what the program says of the report call it
// by one word in each language.
TEST(ReportOpening, TheReportIsCalledByOneWordInEachLanguage) {
    ProgramHarness program({(test::ShippedDataDir() / "samples" / "01-DA-02.xml").string()});
    ASSERT_TRUE(program.Start());
    const char* const words[] = {"zpráv", "Bericht", "report"};
    const std::vector<std::string>& languages = test::BuiltInLanguageNames();
    ASSERT_EQ(languages.size(), std::size(words));
    for (std::size_t l = 0; l < languages.size(); ++l) {
        SCOPED_TRACE(languages[l]);
        program.ChooseLanguage(languages[l]);
        std::vector<std::string> said;
        QAction* command = program.Main().findChild<QAction*>("MenuSaveReport");
        ASSERT_NE(command, nullptr);
        said.push_back(command->text().remove('&').toStdString());
        test::DialogOf(program, "MenuSaveReport", [&](QFileDialog& dialog) {
            said.push_back(dialog.windowTitle().toStdString());
            dialog.reject();
        });
        const ITextSource& texts = program.Main().Texts();
        for (const char* key : {"ReportSaved", "CannotWriteReport"})
            said.push_back(ToQString(texts.Text("Texts", key, "?")).toStdString());
        for (const std::string& text : said) {
            const QString lower = QString::fromStdString(text).toLower();
            EXPECT_TRUE(lower.contains(QString::fromUtf8(words[l]).toLower())) << text;
            // Czech once called it "report" in the menu.
            if (l == 0) EXPECT_FALSE(lower.contains("report")) << text;
        }
    }
}

}  // namespace
}  // namespace qv
