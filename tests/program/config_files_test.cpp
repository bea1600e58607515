// Configuration files as a user meets them: a load he declines (No to
// loading another device's file and to importing its values, Cancel at the
// save question or at the Save As it opens) says nothing more and keeps his
// configuration.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <limits>
#include <string>

#include "core/gui/qt_text.h"
#include "tests/core/gui/box_answerer.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/file_dialogs.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ChooseThrough;
using test::ProgramHarness;

// Cancels every Save As dialog that opens while it lives.
class TSaveAsCancelled {
public:
    TSaveAsCancelled() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != "SaveDialog1") return;
            ++opened;
            dialog->reject();
        });
        timer_.start(5);
    }
    int opened = 0;

private:
    QTimer timer_;
};

TEST(ConfigFiles, ALoadTheUserDeclinesSaysNothingAndKeepsTheConfiguration) {
    struct Case {
        const char* what;
        bool changed;  // the configuration changed, in no file: the save question, then Save As
        std::deque<QMessageBox::StandardButton> answers;
        std::size_t questions;  // every box shown
    };
    const Case cases[] = {
        {"No to another device's file, No to the import", false, {QMessageBox::No, QMessageBox::No}, 2},
        {"Cancel at the save question", true, {QMessageBox::Cancel}, 1},
        {"Yes at the save question, its Save As cancelled", true, {QMessageBox::Yes}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramHarness program;
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage("English");
        ASSERT_TRUE(program.CreateNew(0x01DA02));
        auto* station = program.Find<QLineEdit>("EditStationName");
        ASSERT_NE(station, nullptr);
        if (c.changed) ASSERT_NE(program.TypeIntoStationName(), "");
        const std::string name = FromQString(station->text());
        const std::string device = program.Main().Session()->CurrentDeviceName();

        // Only the test answers, and a Save As is cancelled.
        program.boxes.answerAfterMs = std::numeric_limits<int>::max();
        test::BoxAnswerer answers(c.answers, QMessageBox::Cancel);
        TSaveAsCancelled saveAs;
        ChooseThrough(program, "MenuFileLoadDevCfg", test::ShippedDataDir() / "samples/A0-D3-02.xml");
        EXPECT_EQ(answers.texts.size(), c.questions);
        for (const std::string& text : answers.texts) EXPECT_EQ(text.find("Error"), std::string::npos) << text;
        EXPECT_EQ(saveAs.opened, c.answers.front() == QMessageBox::Yes ? 1 : 0);
        EXPECT_EQ(program.Main().Session()->CurrentDeviceName(), device);
        EXPECT_EQ(FromQString(station->text()), name);
        EXPECT_EQ(program.Main().ConfigSaved(), !c.changed);
    }
}

}  // namespace
}  // namespace qv
