// A device frame's worth of bindings, offscreen: 500 bound edits and 100
// bound combo boxes committed and repainted after a configuration file is
// loaded, and after a language change (a new decimal separator rewrites
// every edit). Each should fit in one main tick (10 ms). The "_settings"
// figures leave Qt's painting of the window out.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench_util.h"
#include "core/format_settings.h"
#include "core/value_text.h"
#include "core/value_text.h"
#include "core/xml_tree.h"
#include "settings/choice_bindings.h"
#include "settings/edit_bindings.h"
#include "settings/gui/control_adapters.h"
#include "tests/settings/fake_services.h"

using namespace qv;

namespace {

constexpr int kEdits = 500;
constexpr int kCombos = 100;

struct Frame {
    // Builds a document rooted at "EEPROMmap" with one "configuration" child, then binds each edit
    // and each combo to its own byte setting and XML node. Edits come first (E0…E499), then combos
    // (C0…C99), so combo i is child kEdits + i.
    explicit Frame(test::FakeServices& services) : top(services), document(CreateXmlDocument("EEPROMmap")) {
        window.resize(800, 600);
        VOrvXmlNode* configuration = document->AddChild("configuration");
        for (int i = 0; i < kEdits; ++i) {
            auto* edit = new QLineEdit(&window);
            // Edits sit in 20 columns of 25: i / 25 picks the column and i % 25 the row.
            edit->setGeometry(10 + (i / 25) * 38, 10 + (i % 25) * 22, 36, 20);
            auto* byte = top.Make<VSettingByte>();
            byte->MakeDependant<VSettingByte2Interval>(EditOf(edit), "", 1, 0, 255)
                ->SetXmlNode(configuration->AddChild("E" + std::to_string(i)));
        }
        for (int i = 0; i < kCombos; ++i) {
            auto* combo = new QComboBox(&window);
            combo->addItems({"a", "b", "c", "d"});
            combo->setGeometry(10 + (i / 25) * 60, 580, 58, 20);
            auto* byte = top.Make<VSettingByte>();
            byte->MakeDependant<VSettingByte2TComboIndex>(false, ComboOf(combo), 0, "", 3)
                ->SetXmlNode(configuration->AddChild("C" + std::to_string(i)));
        }
        // Commits and paints once before returning, so the timed rounds start from a settled
        // window.
        top.RequestCommit();
        window.show();
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order: document, then top, then window with its child
    // controls.
    QWidget window;
    VSettingTop top;
    std::unique_ptr<VOrvXmlNode> document;
};

// The file of a frame whose values all differ from the fresh one's.
std::string SampleFile(test::FakeServices& services) {
    Frame sample(services);
    VOrvXmlNode* configuration = sample.document->Child(0);
    // Edit i gets 1 + i % 250 written with one decimal (i = 0 gives 1, i = 251 gives 2), and
    // combos alternate "b" and "d".
    for (int i = 0; i < kEdits; ++i) configuration->Child(i)->SetText(FixedPointToStr(1 + i % 250, 1));
    for (int i = 0; i < kCombos; ++i) configuration->Child(kEdits + i)->SetText(i % 2 ? "b" : "d");
    std::ostringstream out;
    sample.document->SaveToStream(out);
    return out.str();
}

// Works on its own copy; with 7 samples it returns index 3, the fourth smallest.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults to the offscreen platform only when the caller has not chosen one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test::FakeServices services;
    const std::string file = SampleFile(services);

    std::vector<double> commits, languages, commitSettings, languageSettings;
    // Each round builds a fresh frame, so every load starts from the values it was constructed
    // with.
    for (int round = 0; round < 7; ++round) {
        ScopedFormatSettings locale;
        FormatSettings().DecimalSeparator = '.';
        Frame frame(services);

        std::istringstream in(file);
        // Parsing is outside the timing; only the settings' load, commit and repaint are timed.
        frame.document->LoadFromStreamEx(in, XmlLoadMode::Merge);
        const double start = bench::NowMs();
        frame.top.DoOperation(OpLoadFromXml);
        frame.top.RequestCommit();
        // Runs queued meta-call events now, so the colour updates count before the "_settings"
        // figure is taken.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);  // the colours
        commitSettings.push_back(bench::NowMs() - start);
        frame.window.repaint();
        commits.push_back(bench::NowMs() - start);

        // With the separator now ',', the broadcast has to rewrite every edit's text.
        FormatSettings().DecimalSeparator = ',';
        const double switched = bench::NowMs();
        frame.top.BroadcastLanguageChange();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        languageSettings.push_back(bench::NowMs() - switched);
        frame.window.repaint();
        languages.push_back(bench::NowMs() - switched);
        // Reads one edit's text through DoNotOptimize after the timings are recorded.
        bench::DoNotOptimize(frame.window.findChild<QLineEdit*>()->text().size());
    }
    bench::Report("bindings_commit_600_ms", Median(commits), "ms");
    bench::Report("bindings_language_600_ms", Median(languages), "ms");
    bench::Report("bindings_commit_600_settings_ms", Median(commitSettings), "ms");
    bench::Report("bindings_language_600_settings_ms", Median(languageSettings), "ms");
    return 0;
}
