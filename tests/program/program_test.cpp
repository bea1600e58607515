// The program as a user meets it, made as qvinit makes it: the language
// chooser and the stored choice, the port box, the shipped samples and the
// memory labels of a new configuration. Reading devices, their reports and
// that no window cuts a text are checked in programs of their own, each
// well inside the time a test may take on a busy machine.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>

#include <regex>
#include <string>

#include "core/gui/qt_text.h"
#include "tests/core/gui/qt_app.h"
#include "tests/devices/sample_configurations.h"
#include "tests/platform/pty_pair.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

std::string Shown(const QString& text) { return text.toStdString(); }

// The options window's chooser lists the three languages, each with its
// flag; a choice translates the open windows at once, is stored at the close
// and is the language of the next start.
TEST(Program, TheLanguageChosenInTheOptionsIsUsedAtOnceAndAtTheNextStart) {
    ProgramHarness first;
    ASSERT_TRUE(first.Start());
    QComboBox* chooser = first.Windows().Options().ComboLanguage;
    ASSERT_EQ(chooser->count(), 3);
    std::vector<std::string> names;
    for (int i = 0; i < chooser->count(); ++i) {
        names.push_back(FromQString(chooser->itemText(i)));
        EXPECT_FALSE(chooser->itemIcon(i).isNull()) << names.back();
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"Deutsch", "English", "\xC8" "esky"}));

    first.Windows().Options().show();
    const int english = chooser->findText("English");
    chooser->setCurrentIndex(english);
    emit chooser->activated(english);
    EXPECT_EQ(Shown(first.Find<QAbstractButton>("ReadEEPROM")->text()), "Read");
    EXPECT_EQ(Shown(first.Windows().Options().LabelLanguage->text()), "Language:");
    // Qt's own buttons and the dates Qt writes follow the language too.
    first.ChooseLanguage("Deutsch");
    QMessageBox question(QMessageBox::Question, "QV Init", "?", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(Shown(question.button(QMessageBox::Yes)->text()), "&Ja");
    EXPECT_EQ(QLocale().name(), "de_DE");
    first.ChooseLanguage("English");
    first.Windows().Options().BtnOK->click();
    first.Main().close();
    ASSERT_TRUE(test::RunLoopUntil([&] { return first.Main().Closed(); }, 20000));
    EXPECT_EQ(first.info->ReadString("Options\\General", "Language", ""), "English");

    // The next start, on the same settings.
    first.program.reset();
    ASSERT_TRUE(first.Start());
    EXPECT_EQ(first.Language().LanguageName(), "English");
    EXPECT_EQ(Shown(first.Find<QAbstractButton>("WriteEEPROM")->text()), "Write");
}

// Whatever names the port, the box shows it; a path typed into the box is
// the user's choice; a double click on the box's text or on the port label
// opens the port search.
TEST(Program, ThePortBoxShowsThePortInUseTakesATypedPathAndOpensTheSearch) {
    test::PtyPair pty;
    ProgramHarness program({"/PORT=" + pty.SlavePath()});
    ASSERT_TRUE(program.Start());
    auto* box = program.Find<QComboBox>("ComboComm");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEditable());
    EXPECT_EQ(Shown(box->currentText()), pty.SlavePath());

    const std::string typed = (program.dir / "no-such-port").string();
    box->lineEdit()->selectAll();
    for (const QChar c : QString::fromStdString(typed)) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box->lineEdit(), &key);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box->lineEdit(), &enter);
    EXPECT_EQ(program.Main().Port().CommPort(), typed);
    EXPECT_TRUE(program.Main().PortChosen());

    for (QWidget* target : {static_cast<QWidget*>(box->lineEdit()), program.Find<QWidget>("LabelComm")}) {
        SCOPED_TRACE(target->objectName().toStdString());
        QWidget* opened = nullptr;
        test::WhenModal([](QWidget*) { return true; },
                        [&](QWidget* modal) {
                            opened = modal;
                            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
                            return true;
                        });
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &click);
        test::RunLoopUntil([&] { return opened != nullptr; });
        EXPECT_EQ(opened, &program.Windows().Autodetect());
    }
    EXPECT_EQ(program.Main().Port().CommPort(), typed) << "a cancelled search keeps the port";
}

// Each shipped sample is what the program writes for it, and loads into the
// program as a user's file does, plugging its module.
TEST(Program, TheShippedSamplesAreThoseTheProgramMakesAndTheyLoad) {
    for (const test::TSampleConfiguration& sample : test::SampleConfigurations()) {
        SCOPED_TRACE(sample.FileName);
        const std::filesystem::path shipped = test::ShippedDataDir() / "samples" / sample.FileName;
        test::TempDir dir;
        std::string error;
        ASSERT_TRUE(test::MakeSampleConfiguration(sample, dir / "made.xml", error)) << error;
        // All but the time of writing.
        static const std::regex written("<WrittenOn>[^<]*</WrittenOn>");
        EXPECT_EQ(std::regex_replace(test::ReadFile(dir / "made.xml"), written, ""),
                  std::regex_replace(test::ReadFile(shipped), written, ""))
            << "make the samples again: tools/qvsamples data/samples";

        ProgramHarness program({shipped.string()});
        ASSERT_TRUE(program.Start());
        ASSERT_NE(program.Main().Session()->ActiveModule(), nullptr);
        EXPECT_TRUE(program.boxes.texts.empty()) << program.boxes.texts.front();
        auto* station = program.Find<QLineEdit>(sample.ShownIn);
        ASSERT_NE(station, nullptr);
        EXPECT_EQ(Shown(station->text()), sample.StationName);
        EXPECT_TRUE(program.Main().ConfigSaved());
    }
}

// A new configuration shows its own length in the memory labels at once,
// whichever device was there before and without waiting for user input.
TEST(Program, TheMemoryLabelsShowTheLengthOfEachNewConfiguration) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    auto* used = program.Find<QLabel>("LabelMemLenCfg");
    auto* free = program.Find<QLabel>("LabelMemLenFree");
    ASSERT_NE(used, nullptr);
    ASSERT_NE(free, nullptr);
    // Devices of different lengths, each after one of another length.
    const test::TFrameDevice sequence[] = {{0x23D382}, {0xA3D380}, {0x23D382}, {0x01DA01},
                                           {0x30D382}, {0xA0D302, 2}, {0x31D382}};
    for (const test::TFrameDevice& device : sequence) {
        SCOPED_TRACE(device.Tag);
        ASSERT_TRUE(program.CreateNew(device));
        const std::string shown = Shown(used->text());
        const std::string shownFree = Shown(free->text());
        // Measured afresh, the layout gives the same length.
        VConfigByteArray& image = program.Main().Session()->Image();
        image.GetRoot()->MarkChanged();
        image.UpdateMemoryLabels();
        EXPECT_EQ(shown, std::to_string(image.GetConfigLength()));
        EXPECT_EQ(shownFree, std::to_string(image.GetMemorySize() - image.GetConfigLength()));
    }
}

}  // namespace
}  // namespace qv
