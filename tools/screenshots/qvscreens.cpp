// qvscreens: pictures of every window of QV Init and of each page of each
// plugged device frame, in Czech, German and English, for whoever changes a
// window to look at, and of the main window with each text of the controls
// that follow the connection's state beside the longest port path, and the
// main window's file dialogs over the samples' folder, and of the analogue
// pages again with range files. The program is made as qvinit makes it,
// with a scratch settings store, and drawn offscreen (QWidget::grab). It
// also lists the texts a picture shows cut. Test tooling: built, never
// installed.
//
//   qvscreens <folder>     (scripts/screenshots.sh runs it)
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTabWidget>
#include <QTreeView>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <optional>

#include <cstdio>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "devices/basic/analogue_ranges.h"
#include "link/gui/terminal.h"
#include "link/qv_monitoring.h"
#include "tests/app/app_fakes.h"
#include "tests/core/gui/text_fit.h"
#include "tests/program/program_harness.h"
#include "tests/program/sample_device.h"

namespace {

const char* const kLanguageTags[] = {"cs", "de", "en"};

int cutCount = 0;

void Save(QWidget& window, const QDir& folder, const QString& name) {
    const QString file = folder.filePath(name + ".png");
    if (!window.grab().save(file)) std::fprintf(stderr, "qvscreens: cannot write %s\n", qPrintable(file));
    for (const qv::test::TCutText& cut : qv::test::FindCutTexts(&window)) {
        ++cutCount;
        std::printf("cut in %s: %s \"%s\" needs %d px, has %d\n", qPrintable(name), cut.Control.c_str(),
                    cut.Text.c_str(), cut.Needed, cut.Has);
    }
}

// A frame with a users page gets one user, in focus: the pictures show a
// user row and, on QVA7, the user's rights.
void ShowOneUser(QTabWidget& pages) {
    auto* add = pages.findChild<QAbstractButton*>("BtnAddGlobalUser");
    auto* users = pages.findChild<QTreeView*>("VSTAllUsers");
    auto* sheet = pages.findChild<QWidget*>("SheetUsers");
    if (!add || !users || !sheet) return;
    pages.setCurrentWidget(sheet);
    add->click();
    qv::test::RunLoopFor(10);
    // The cell editor the new user opens is left for the row.
    users->setFocus();
    users->setCurrentIndex(users->model()->index(0, 1));
    qv::test::RunLoopFor(10);
}

// An output's row of the monitoring tree (the side panel then shows the
// output's buttons); invalid when there is none.
QModelIndex FirstOutputRow(qv::TFormMonitoring& monitoring) {
    qv::TMonitoringItemModel& model = monitoring.Model();
    for (int g = 0; g < model.rowCount(); ++g) {
        const QModelIndex group = model.index(g, 0);
        for (int r = 0; r < model.rowCount(group); ++r) {
            monitoring.Values()->setCurrentIndex(model.index(r, 0, group));
            if (monitoring.CurrentPage() == qv::TMonPage::DOut) return model.index(r, 0, group);
        }
    }
    return {};
}

// Each file dialog of the main window, open on a folder that holds a
// folder and a file of each kind the dialogs offer, once its list is
// filled; the report's needs a configuration.
void SaveFileDialogs(qv::test::ProgramHarness& program, const QDir& folder, const QString& tag) {
    const QString samples = QString::fromStdString((program.dir / "files").string());
    QDir(samples).mkpath("configurations");
    for (const char* name : {"01-DA-02.xml", "01-DA-02.eep", "01-DA-02.html"})
        QFile::copy(QString::fromStdString((qv::test::ShippedDataDir() / "samples" / "01-DA-02.xml").string()),
                    QDir(samples).filePath(name));
    for (const char* action : {"MenuFileLoadDevCfg", "MenuLoadExample", "MenuFileSaveDevCfg", "MenuSaveReport"}) {
        auto* command = program.Main().findChild<QAction*>(action);
        if (!command) continue;
        bool seen = false;
        qv::test::WhenModal([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                            [&](QWidget* w) {
                                auto* dialog = qobject_cast<QFileDialog*>(w);
                                if (dialog->directory().absolutePath() != QDir(samples).absolutePath())
                                    dialog->setDirectory(samples);
                                auto* files = dialog->findChild<QFileSystemModel*>();
                                const QModelIndex root = files ? files->index(samples) : QModelIndex();
                                if (!root.isValid() || files->rowCount(root) == 0) return false;
                                qv::test::RunLoopFor(50);  // the list's rows take their texts
                                Save(*dialog, folder, QString("%1_%2").arg(action, tag));
                                seen = true;
                                dialog->reject();
                                return true;
                            });
        command->trigger();
        qv::test::RunLoopUntil([&] { return seen; }, 20000);
    }
}

// The expert's QV Init connected to a simulated QVA7 that holds its sample:
// the monitoring page with every group open, the terminal as a page and as
// a window of its own, in each language.
bool SaveConnected(qv::test::ProgramHarness& program, const QDir& folder) {
    const std::optional<qv::sim::Memory> memory =
        qv::test::SampleDeviceMemory(qv::test::ShippedDataDir() / "samples" / "A2-D3-80.xml");
    if (!memory) return false;
    qv::sim::Gen3DeviceOptions options = qv::test::SampleDeviceOptions(0xA2D380, 0x0200);
    const auto block = qv::BuiltInMonInfoBlock();
    options.mon_info.assign(block.begin(), block.end());
    for (int i = 0; i < 11; ++i) options.values[{1, i}] = {0};
    for (int i = 0; i < 8; ++i) options.values[{0, i}] = {0};
    std::unique_ptr<qv::sim::DeviceSimulator> device =
        qv::test::StartedDevice(std::make_unique<qv::sim::Gen3DevicePersona>(options), *memory);
    // The user picks the device's port, the expert level and the terminal.
    program.PortBox()->SetText(device->SlavePath());
    emit program.PortBox()->textActivated(QString::fromStdString(device->SlavePath()));
    qv::TFormOptions& levels = program.Windows().Options();
    levels.RGroupExpLevel->SetItemIndex(2);
    levels.RGroupTerminal->SetItemIndex(1);
    levels.RGroupLevelsClick();
    program.Main().SetConfigSaved(true);
    if (program.ConnectAndRead().empty()) return false;
    QTabWidget* pages = program.FramePages();
    qv::TFormMonitoring& monitoring = program.Windows().Monitoring();
    qv::VOrvTerminal& terminal = program.Main().Terminal();
    if (!pages || !terminal.Form()) return false;
    const std::vector<std::string>& languages = qv::test::BuiltInLanguageNames();
    for (std::size_t l = 0; l < languages.size(); ++l) {
        const QString tag = kLanguageTags[l];
        program.ChooseLanguage(languages[l]);
        pages->setCurrentWidget(&monitoring);
        qv::test::RunLoopFor(300);  // the read's regroup; the rows' ages count on
        monitoring.Values()->expandAll();
        FirstOutputRow(monitoring);
        qv::test::RunLoopFor(20);
        Save(program.Main(), folder, "Connected_A2D380_Monitoring_" + tag);
        pages->setCurrentWidget(terminal.Form()->parentWidget());
        qv::test::RunLoopFor(20);
        Save(program.Main(), folder, "Connected_A2D380_Terminal_" + tag);
        terminal.SetDocked(false);
        qv::test::RunLoopFor(20);
        Save(*terminal.Form(), folder, "Terminal_" + tag);
        terminal.SetDocked(true);
        qv::test::RunLoopFor(20);
    }
    program.Find<QAbstractButton>("BtnConnect")->click();  // disconnects
    qv::test::RunLoopFor(200);
    return true;
}

// The range files of the analogue modules, every input in bar with one
// decimal from 0 to 16.0: in the program's folder and in the folder the
// program runs in (a module looks in one of them). Those beside the
// executable go with the object.
class TRangeFiles {
public:
    TRangeFiles(const std::filesystem::path& program, const std::filesystem::path& current) {
        for (const qv::TRangeFileSpec* spec : qv::RangeFiles()) {
            const bool word = spec->Form == qv::TRangeForm::Word;
            std::string text = "[Analog Inputs]\n";
            for (int i = 0; i < 9; ++i)
                text += std::to_string(i) + "=\" bar\", 1, 0, 160" + (word ? ", -4000, 4000" : "") + "\n";
            const std::filesystem::path file =
                (spec->Folder == qv::TRangeFolder::Program ? program : current) / spec->Name;
            if (spec->Folder == qv::TRangeFolder::Program) written_.push_back(file);
            std::ofstream(file) << text;
        }
    }
    ~TRangeFiles() {
        for (const std::filesystem::path& file : written_) std::filesystem::remove(file);
    }
    TRangeFiles(const TRangeFiles&) = delete;
    TRangeFiles& operator=(const TRangeFiles&) = delete;

private:
    std::vector<std::filesystem::path> written_;
};

// The plugged frame's analogue page as `name`; false for a frame without one.
bool SaveAnaloguePage(qv::test::ProgramHarness& program, const QDir& folder, const QString& name) {
    QTabWidget* pages = program.FramePages();
    QWidget* sheet = pages ? pages->findChild<QWidget*>("SheetAIns") : nullptr;
    if (!sheet || !pages->isTabVisible(pages->indexOf(sheet))) return false;
    pages->setCurrentWidget(sheet);
    qv::test::RunLoopFor(10);
    Save(program.Main(), folder, name);
    return true;
}

// The analogue pages of the modules that read range files, drawn with the
// files there, new and with each sample loaded: a range's unit and decimals
// make the levels' and the hystereses' texts longer than the built-in ones.
bool SaveAnaloguePagesWithRanges(qv::test::ProgramHarness& program, const QDir& folder) {
    const std::filesystem::path current = program.dir / "ranges";
    std::filesystem::create_directories(current);
    const qv::test::ScopedCwd inCurrent(current);
    const TRangeFiles ranges(QCoreApplication::applicationDirPath().toStdString(), current);
    const std::vector<std::string>& languages = qv::test::BuiltInLanguageNames();
    for (const qv::test::TFrameDevice& device : qv::test::kFrameDevices) {
        for (std::size_t l = 0; l < languages.size(); ++l) {
            program.ChooseLanguage(languages[l]);
            if (!program.CreateNew(device)) return false;
            program.Main().SetConfigSaved(true);
            QString id = QString("%1").arg(device.Tag, 6, 16, QChar('0')).toUpper();
            if (device.Major >= 0) id += QString("_V%1").arg(device.Major);
            if (!SaveAnaloguePage(program, folder, QString("Frame_%1_SheetAIns_ranges_%2").arg(id, kLanguageTags[l])))
                break;
        }
    }
    // The samples' levels and hystereses, read in the range files' units.
    qv::test::NoUrlOpener opener;
    qv::TConfigFileCommands files(*program.Main().Session(), opener);
    std::vector<std::filesystem::path> samples;
    for (const auto& entry : std::filesystem::directory_iterator(qv::test::ShippedDataDir() / "samples"))
        if (entry.path().extension() == ".xml") samples.push_back(entry.path());
    std::sort(samples.begin(), samples.end());
    for (const std::filesystem::path& sample : samples) {
        for (std::size_t l = 0; l < languages.size(); ++l) {
            program.ChooseLanguage(languages[l]);
            program.Main().SetConfigSaved(true);
            if (!files.LoadFile(sample, true)) return false;
            qv::test::RunPostedWork();
            program.Main().SetConfigSaved(true);
            const QString stem = QString::fromStdString(sample.stem().string());
            if (!SaveAnaloguePage(program, folder, QString("Sample_%1_SheetAIns_ranges_%2").arg(stem, kLanguageTags[l])))
                break;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: qvscreens <folder>\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(".")) {
        std::fprintf(stderr, "qvscreens: cannot create %s\n", argv[1]);
        return 2;
    }
    qv::test::ProgramHarness program;
    if (!program.Start()) {
        std::fprintf(stderr, "qvscreens: the program did not start\n");
        return 1;
    }
    const std::vector<std::string>& languages = qv::test::BuiltInLanguageNames();
    // The main window before any module is plugged, in each language.
    for (std::size_t l = 0; l < languages.size(); ++l) {
        program.ChooseLanguage(languages[l]);
        qv::test::RunLoopFor(20);
        Save(program.Main(), folder, QString("FormMain_%1").arg(kLanguageTags[l]));
        qv::TPortBox* box = program.PortBox();
        const std::string port = box->Text();
        box->SetText(program.LongestPortPath());
        program.ShowEachStateText([&](const qv::TStateText& text) {
            Save(program.Main(), folder, QString("FormMain_%1_%2").arg(text.Key, kLanguageTags[l]));
        });
        box->SetText(port);
        qv::test::RunLoopFor(20);  // the connection shows its own texts again
    }
    for (std::size_t l = 0; l < languages.size(); ++l) {
        const QString tag = kLanguageTags[l];
        program.ChooseLanguage(languages[l]);
        for (QWidget* window : program.OtherWindows()) {
            program.ShowWindow(window);
            Save(*window, folder, window->objectName() + "_" + tag);
            program.HideWindow(window);
        }
        // The action editors: one user-selection window at a time.
        for (const std::string& editor : qv::test::ProgramHarness::Qv6EditorClasses()) {
            QWidget* window = program.Qv6UserListWindow(editor);
            program.ShowWindow(window);
            Save(*window, folder, window->objectName() + "_" + tag);
            program.HideWindow(window);
        }
        // A configuration to report on; its frame's pictures come below.
        program.CreateNew(qv::test::kFrameDevices[0]);
        program.Main().SetConfigSaved(true);
        SaveFileDialogs(program, folder, tag);
        for (const qv::test::TFrameDevice& device : qv::test::kFrameDevices) {
            if (!program.CreateNew(device)) {
                std::fprintf(stderr, "qvscreens: no new configuration for %06X\n", device.Tag);
                return 1;
            }
            QTabWidget* pages = program.FramePages();
            if (pages) ShowOneUser(*pages);
            // The user is for the pictures: the next configuration asks nothing.
            program.Main().SetConfigSaved(true);
            for (int i = 0; pages && i < pages->count(); ++i) {
                if (!pages->isTabVisible(i)) continue;
                pages->setCurrentIndex(i);
                qv::test::RunLoopFor(10);
                QString id = QString("%1").arg(device.Tag, 6, 16, QChar('0')).toUpper();
                if (device.Major >= 0) id += QString("_V%1").arg(device.Major);
                Save(program.Main(), folder,
                     QString("Frame_%1_%2_%3_%4").arg(id).arg(i).arg(pages->widget(i)->objectName(), tag));
            }
        }
    }
    if (!SaveAnaloguePagesWithRanges(program, folder)) {
        std::fprintf(stderr, "qvscreens: the analogue pages with range files could not be drawn\n");
        return 1;
    }
    if (!SaveConnected(program, folder)) {
        std::fprintf(stderr, "qvscreens: the simulated QVA7 could not be connected and read\n");
        return 1;
    }
    std::printf("%d cut text(s); pictures in %s\n", cutCount, qPrintable(folder.absolutePath()));
    return 0;
}
