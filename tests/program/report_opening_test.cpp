// The settings report as a user meets it when the desktop's browser cannot
// start: xdg-open starts, finds nothing that opens the page and ends with an
// error; the program says so, with the report's path, in its language.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QFileDialog>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "core/gui/qt_text.h"
#include "core/text_source.h"
#include "platform/url_opener.h"
#include "tests/core/gui/qt_app.h"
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

TEST(ReportOpening, ABrowserThatCannotStartIsToldWithTheReportsPath) {
    for (const std::string& language : test::BuiltInLanguageNames()) {
        SCOPED_TRACE(language);
        ProgramHarness program({(test::ShippedDataDir() / "samples" / "01-DA-02.xml").string()});
        const BrowserThatEnds browser(program.dir / "bin", 4);
        program.opener = std::make_unique<TXdgUrlOpener>();
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage(language);
        const std::filesystem::path page = program.dir / "zpráva.html";
        test::WhenModal([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                        [&](QWidget* w) {
                            auto* dialog = qobject_cast<QFileDialog*>(w);
                            dialog->selectFile(QString::fromStdString(page.string()));
                            static_cast<QDialog*>(dialog)->accept();
                            return true;
                        });
        program.Main().findChild<QAction*>("MenuSaveReport")->trigger();
        ASSERT_TRUE(test::RunLoopUntil([&] { return !program.boxes.texts.empty(); }, 30000))
            << "nothing said; the browser was asked for: " << browser.Opened();
        EXPECT_EQ(browser.Opened(), page.string() + "\n");
        EXPECT_TRUE(std::filesystem::exists(page));
        // The language's text (Windows-1250) and the path as the system names it.
        const std::string told =
            ToQString(program.Main().Texts().Text("Texts", "CannotOpenReport", "?")).toStdString() + page.string();
        EXPECT_EQ(program.boxes.texts, std::vector<std::string>{told});
    }
}

}  // namespace
}  // namespace qv
