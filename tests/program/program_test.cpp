// The program as a user meets it, made as qvinit makes it: the language
// chooser and the stored choice, a read from a device that holds a shipped
// sample with its result text and its report in each language, the port
// box, the shipped samples, and texts that fit in every window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>

#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "core/gui/qt_text.h"
#include "link/qv6v2.h"
#include "tests/core/gui/qt_app.h"
#include "tests/core/gui/text_fit.h"
#include "tests/devices/basic/golden_communicators.h"
#include "tests/devices/kit/html_checks.h"
#include "tests/devices/sample_configurations.h"
#include "tests/platform/pty_pair.h"
#include "tests/program/program_harness.h"
#include "tests/program/sample_device.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gen2.h"
#include "tests/sim/sim_gen3_device.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

std::string Shown(const QString& text) { return text.toStdString(); }

// A simulated 08-D3-02 V7.0 of generation 3 that holds `bytes`, the rest of
// its memory erased; started.
std::unique_ptr<sim::DeviceSimulator> AlarmCommunicatorHolding(const std::vector<std::uint8_t>& bytes) {
    return test::StartedDevice(std::make_unique<sim::Gen3DevicePersona>(test::SampleDeviceOptions(0x08D302, 0x0700)),
                               test::ErasedMemoryHolding(bytes));
}

// Connect and Read, as the user clicks them, and the read's message taken
// off the queue.
void ConnectAndRead(ProgramHarness& program) {
    EXPECT_EQ(program.ConnectAndRead(), "The configuration was read from the device successfully");
}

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

// Key names of the language data: a run of capitals and underscores
// ("HDR_TITLE", "_YES").
bool HasKeyName(const std::string& page, std::string& found) {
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

// Connect and Read against a device that holds a shipped sample (a 01-DA-02, a QVA7):
// the message window shows the read text, and the settings report of what
// was read, in each language, holds no key name, passes tidy and shows the
// station name in a real browser.
TEST(Program, ReadingADeviceThatHoldsASampleAndItsReportInEachLanguage) {
    struct Device {
        std::uint32_t id;
        const char* sample;
        const char* station;
    };
    for (const Device& d :
         {Device{0x01DA02, "01-DA-02.xml", "Sample QV2"}, Device{0xA2D380, "A2-D3-80.xml", "Sample QVA7"}}) {
        SCOPED_TRACE(d.sample);
        const std::optional<sim::Memory> memory =
            test::SampleDeviceMemory(test::ShippedDataDir() / "samples" / d.sample);
        ASSERT_TRUE(memory);
        sim::Gen3DeviceOptions options = test::SampleDeviceOptions(d.id, 0x0200);
        sim::DeviceSimulator device(std::make_unique<sim::Gen3DevicePersona>(options));
        device.SetMemory(*memory);
        device.Start();

        ProgramHarness program({"/PORT=" + device.SlavePath()});
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage("English");
        EXPECT_EQ(Shown(program.Find<QComboBox>("ComboComm")->currentText()), device.SlavePath())
            << "the box shows the port of the command line";
        VUniModule& session = *program.Main().Session();
        ASSERT_TRUE(test::ConnectDevice(program));
        ASSERT_NE(session.ActiveModule(), nullptr);
        program.Find<QAbstractButton>("ReadEEPROM")->click();
        TFormMsgBox& messages = program.Windows().MsgBox();
        ASSERT_TRUE(test::RunLoopUntil([&] { return messages.isVisible(); }, 20000));
        EXPECT_EQ(Shown(messages.Label1->text()), "The configuration was read from the device successfully");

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
            const std::string text = test::ReadFile(page);
            std::string key;
            EXPECT_FALSE(HasKeyName(text, key)) << key;
            for (const std::string& line : test::TidyComplaints(text)) ADD_FAILURE() << line;
            int status = -1;
            const std::string dom = test::RunTool(
                "timeout 60 chromium --headless --no-sandbox --disable-gpu --user-data-dir=" +
                    (program.dir / "browser").string() + " --dump-dom file://" + page.string() + " 2>/dev/null",
                &status);
            EXPECT_EQ(status, 0);
            EXPECT_NE(dom.find(d.station), std::string::npos) << dom.substr(0, 400);
            EXPECT_NE(dom.find(language.heading), std::string::npos);
        }
        program.Find<QAbstractButton>("BtnConnect")->click();  // disconnects
        test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; }, 5000);
    }
}

// The alarm communicator as its user meets it: Connect and Read a device
// that holds the shipped sample, scroll the input rows to the last page,
// type a message for input 17 with a Czech letter, Write, and the device
// holds it folded; the report of the edited configuration in each language.
TEST(Program, ReadingEditingAndWritingAnAlarmCommunicator) {
    const std::vector<std::uint8_t> bytes = test::SampleMemory(test::ShippedDataDir() / "samples/08-D3-02.xml");
    ASSERT_FALSE(bytes.empty());
    const auto device = AlarmCommunicatorHolding(bytes);

    ProgramHarness program({"/PORT=" + device->SlavePath()});
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("English");
    VUniModule& session = *program.Main().Session();
    ConnectAndRead(program);
    if (HasFatalFailure()) return;
    TFormMsgBox& messages = program.Windows().MsgBox();
    EXPECT_EQ(Shown(program.Find<QLineEdit>("EditDinMessLH0")->text()), "Door opened");
    EXPECT_TRUE(program.Main().ConfigSaved());

    auto* bar = program.Find<QScrollBar>("SBarDigIn");
    ASSERT_NE(bar, nullptr);
    bar->setValue(bar->maximum());
    EXPECT_EQ(Shown(program.Find<QLabel>("LabelDin0")->text()), "17");
    QLineEdit* message = program.Find<QLineEdit>("EditDinMessLH0");
    message->setFocus();
    message->setText(QString::fromUtf8("Zpětná voda"));
    program.Find<QLineEdit>("EditDinMessLH1")->setFocus();
    test::RunLoopFor(50);
    EXPECT_FALSE(program.Main().ConfigSaved());

    program.Find<QAbstractButton>("WriteEEPROM")->click();
    ASSERT_TRUE(test::RunLoopUntil([&] { return messages.isVisible(); }, 20000));
    EXPECT_EQ(Shown(messages.Label1->text()), "The device was programmed successfully");
    messages.BtnOk->click();
    const sim::Memory written = device->GetMemory();
    const std::string held(written.begin(), written.end());
    EXPECT_NE(held.find(std::string("Zpetna voda\0", 12)), std::string::npos);
    EXPECT_NE(held.find(std::string("Door opened\0", 12)), std::string::npos);

    BrowserOpener opener;
    TConfigFileCommands files(session, opener);
    for (const std::string& name : test::BuiltInLanguageNames()) {
        SCOPED_TRACE(name);
        program.ChooseLanguage(name);
        const std::filesystem::path page = program.dir / "report.htm";
        ASSERT_TRUE(files.SaveReport(page));
        const std::string text = test::ReadFile(page);
        std::string key;
        EXPECT_FALSE(HasKeyName(text, key)) << key;
        for (const std::string& line : test::TidyComplaints(text)) ADD_FAILURE() << line;
        EXPECT_NE(text.find("Zpetna voda"), std::string::npos);
    }
    program.Find<QAbstractButton>("BtnConnect")->click();  // disconnects
    test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; }, 5000);
}

// The 8-input variant of the alarm communicator as its user meets it: its
// new configuration, then Connect and Read an 08-D3-02 (which reports the
// three identification bytes of both variants) holding the variant's golden
// image. Nothing is asked, the frame still shows inputs 1 to 8 without a
// scroll bar, and the configuration is the device's.
TEST(Program, TheAlarmCommunicatorsEightInputVariantStaysThroughARead) {
    const std::vector<std::uint8_t> golden = test::Qv4xVariantGoldenImage();
    const auto device = AlarmCommunicatorHolding(golden);

    ProgramHarness program({"/PORT=" + device->SlavePath()});
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("English");
    ASSERT_TRUE(program.CreateNew(0x0108D302));
    ASSERT_EQ(program.Main().Session()->Image().DeviceVariant, 1);
    program.boxes.texts.clear();  // the question of the new configuration
    VUniModule& session = *program.Main().Session();
    ConnectAndRead(program);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(program.boxes.texts.empty()) << program.boxes.texts.front();
    EXPECT_EQ(session.Image().DeviceVariant, 1);
    EXPECT_FALSE(program.Find<QScrollBar>("SBarDigIn")->isVisible());
    EXPECT_EQ(Shown(program.Find<QLineEdit>("EditDinMessLH7")->text()), "M8x");
    std::vector<std::uint8_t> read;
    for (int a = 0; a < session.Image().GetConfigLength(); ++a) read.push_back(session.Image().GetShowingByte(a));
    EXPECT_EQ(read, golden);
    program.Find<QAbstractButton>("BtnConnect")->click();  // disconnects
    test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; }, 5000);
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
        QTimer::singleShot(50, [&] {
            opened = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QDialog*>(opened)) dialog->reject();
        });
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &click);
        test::RunLoopUntil([&] { return opened != nullptr; }, 2000);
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

// No caption, tab, table heading or drop-down item of any window is cut,
// in any of the three languages.
TEST(Program, NoWindowShowsACutText) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    for (const std::string& name : test::BuiltInLanguageNames()) {
        SCOPED_TRACE(name);
        program.ChooseLanguage(name);
        test::RunLoopFor(20);
        EXPECT_EQ(test::CutReport(test::FindCutTexts(&program.Main())), "");
        for (QWidget* window : program.OtherWindows()) {
            program.ShowWindow(window);
            EXPECT_EQ(test::CutReport(test::FindCutTexts(window)), "");
            program.HideWindow(window);
        }
        for (const std::string& editor : ProgramHarness::Qv6EditorClasses()) {
            QWidget* window = program.Qv6UserListWindow(editor);
            ASSERT_NE(window, nullptr) << editor;
            program.ShowWindow(window);
            EXPECT_EQ(test::CutReport(test::FindCutTexts(window)), "");
            program.HideWindow(window);
        }
    }
}

// The same for every page of each plugged device frame.
TEST(Program, NoFramePageShowsACutText) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    for (const std::string& name : test::BuiltInLanguageNames()) {
        SCOPED_TRACE(name);
        program.ChooseLanguage(name);
        for (const test::TFrameDevice& device : test::kFrameDevices) {
            ASSERT_TRUE(program.CreateNew(device));
            QTabWidget* pages = program.FramePages();
            ASSERT_NE(pages, nullptr);
            for (int i = 0; i < pages->count(); ++i) {
                if (!pages->isTabVisible(i)) continue;
                pages->setCurrentIndex(i);
                test::RunLoopFor(10);
                EXPECT_EQ(test::CutReport(test::FindCutTexts(&program.Main())), "")
                    << std::hex << device.Tag << " V" << device.Major << " " << pages->widget(i)->objectName().toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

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

// A generation-2 device with `faults` holding the 01-DA-02 sample: Connect
// connects, and Read ends with the sample's bytes within the read's bound.
void ConnectsAndReadsTheSampleRight(const std::vector<sim::Fault>& faults) {
    const std::vector<std::uint8_t> bytes = test::SampleMemory(test::ShippedDataDir() / "samples" / "01-DA-02.xml");
    ASSERT_FALSE(bytes.empty());
    sim::DeviceSimulator device(
        std::make_unique<sim::Gen2Persona>(sim::Gen2Options{.device_id = 0x01DA02, .version = 0x0200}));
    device.SetMemory(test::ErasedMemoryHolding(bytes));
    for (const sim::Fault& fault : faults) device.AddFault(fault);
    device.Start();

    ProgramHarness program({"/PORT=" + device.SlavePath()});
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("English");
    VUniModule& session = *program.Main().Session();
    program.Find<QAbstractButton>("BtnConnect")->click();
    ASSERT_TRUE(test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateNormal; }, 60000));
    QElapsedTimer read;
    read.start();
    program.Find<QAbstractButton>("ReadEEPROM")->click();
    TFormMsgBox& messages = program.Windows().MsgBox();
    ASSERT_TRUE(test::RunLoopUntil([&] { return messages.isVisible(); }, 120000));
    // At most the whole memory, each block twice with the read check.
    const auto blocks = static_cast<std::uint32_t>(session.Image().GetMemorySize() / 8 * 2);
    EXPECT_LE(read.elapsed(), static_cast<qint64>(Gen2TransferBoundMs(blocks)));
    EXPECT_EQ(Shown(messages.Label1->text()), "The configuration was read from the device successfully");
    std::vector<std::uint8_t> held;
    for (int a = 0; a < session.Image().GetConfigLength(); ++a) held.push_back(session.Image().GetShowingByte(a));
    EXPECT_EQ(held, bytes);
    program.Find<QAbstractButton>("BtnConnect")->click();  // disconnects
    test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; }, 5000);
}

// A generation-2 device that answers every fifth block request 2.1 s late,
// as `qvsim --gen 2 --late-reply 5:2100` plays it.
TEST(Program, AGeneration2DeviceThatAnswersLateIsReadRight) {
    ConnectsAndReadsTheSampleRight(sim::LateBlockReplies(5, 5, 2100));
}

// Every fifth reply, of any kind, 2.1 s late, as `qvsim --gen 2 --late-reply
// 5:2100 --all-replies` plays it: a late reply counts for its own request,
// so Connect connects (it once searched for ever).
TEST(Program, AGeneration2DeviceWithEveryFifthReplyLateConnectsAndIsReadRight) {
    ConnectsAndReadsTheSampleRight(sim::Gen2ReplyFaults(sim::Fault::Kind::Delay, 5, 5, 2100, true));
}

// A generation-2 device that answers the detection and then falls silent:
// the connection gets Hello eleven times and ends within its bound, with its
// reason in the message queue; the program is disconnected again, not
// searching for ever. Unattended, the run ends with 2.
TEST(Program, AGeneration2DeviceSilentAfterTheDetectionEndsTheConnectionWithItsReason) {
    auto silentDevice = [] {
        auto device = std::make_unique<sim::DeviceSimulator>(
            std::make_unique<sim::Gen2Persona>(sim::Gen2Options{.device_id = 0x01DA02, .version = 0x0200}));
        // The detection's Hello is answered, the engine's first is not.
        device->AddFault({sim::Fault::Kind::GoSilent, 2, sim::Gen2Persona::kHello});
        device->Start();
        return device;
    };
    {
        const auto device = silentDevice();
        ProgramHarness program({"/PORT=" + device->SlavePath()});
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage("English");
        VUniModule& session = *program.Main().Session();
        QElapsedTimer connecting;
        connecting.start();
        program.Find<QAbstractButton>("BtnConnect")->click();
        TFormMsgBox& messages = program.Windows().MsgBox();
        ASSERT_TRUE(test::RunLoopUntil(
            [&] { return messages.isVisible() && session.GetMetaState() == TMetaState::StateDiscon; }, 60000));
        // The detection first, then the connection's bound.
        EXPECT_LE(connecting.elapsed(), static_cast<qint64>(10000 + Gen2ConnectBoundMs()));
        EXPECT_EQ(Shown(messages.Label1->text()),
                  "The device stopped responding. Please check the cables and power supply.");
        const int hellos =
            device->WithPersona<sim::Gen2Persona>([](sim::Gen2Persona& p) { return p.Count(sim::Gen2Persona::kHello); });
        EXPECT_EQ(hellos, 1 + kGen2Hello.sends) << "the detection's, then the engine's";
    }
    {
        const auto device = silentDevice();
        ProgramHarness run({"/PORT=" + device->SlavePath(), "/READ=1"});
        run.Make();
        run.Main().show();
        ASSERT_TRUE(test::RunLoopUntil([&] { return run.Main().Closed(); }, 60000));
        EXPECT_EQ(2, run.Main().ExitCode());
    }
}

}  // namespace
}  // namespace qv
