// Every text the program's windows and the plugged modules' frames ask the
// language for is there in each built-in language: a lookup that falls back
// to its default would show the built-in Czech wording (or a key) in a
// German or English window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include <cctype>
#include <cwctype>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "app/gui/about_window.h"
#include "app/gui/monitoring_window.h"
#include "app/gui/msg_box_window.h"
#include "app/gui/options_window.h"
#include "app/gui/progress_window.h"
#include "core/codepage.h"
#include "core/gui/qt_text.h"
#include "link/frame.h"
#include "link/gui/terminal.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// A text that reads the same in every language: numbers, signs.
bool LanguageNeutral(std::string_view text) {
    int letters = 0;
    for (const char c : text)
        if (std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) ++letters;
    return letters < 2;
}

// Texts the program fills itself from its state or from other sections
// (the device and port state, dates, versions, queued messages, list
// captions): the form translation asks for them too, and finds nothing.
struct TFilled {
    const char* Section;  // with or without a device suffix
    const char* Key;
};
constexpr TFilled kFilledByProgram[] = {
    {"FormMain", "BtnConnect"},          {"FormMain", "BtnConnect_Hint"},   {"FormMain", "BtnDisCon"},
    {"FormMain", "LabelComm"},           {"FormMain", "LabelID"},           {"FormMain", "LabelID_Hint"},
    {"FormMain", "LabelVersion"},        {"FormMain", "LabelVersion_Hint"}, {"FormAbout", "LabelDate"},
    {"FormAbout", "LabelVersion"},       {"FormAbout", "LabelCompany"},     {"FormAbout", "ProductName"},
    {"FormProgress", "LabelCaption"},    {"FormMsgBox", "Label1"},          {"FormMsgBox", "FormMsgBox"},
    // A disabled button's hint says why it is (texts of "Texts").
    {"FormMain", "BtnDisCon_Hint"},      {"FormMain", "ReadEEPROM_Hint"},   {"FormMain", "WriteEEPROM_Hint"},
    {"FormMain", "BtnPrerusit_Hint"},
    {"FormPhoneList", "FormPhoneList"},  {"FormPhonePrefixList", "FormPhonePrefixList"},
    {"FormUserList", "FormUserList"},    {"FormAnaIn", "FormAnaIn"},        {"FormMonitoring", "GroupSheet"},
    {"FormMonitoring", "LabelDOutReason"},
};

bool FilledByProgram(const std::string& section, const std::string& key) {
    const std::string base = section.substr(0, section.find('.'));
    // A whole dialog filter may be replaced, its descriptions are asked for one by one.
    if (key.ends_with("_Filter")) return true;
    for (const TFilled& f : kFilledByProgram)
        if (base == f.Section && key == f.Key) return true;
    return false;
}

// Controls cloned for each row of a frame ("CheckEventsTo0" ... "CheckEventsTo7")
// get their texts and hints from the row number and the settings' own
// section: a family of names that differ only in a number after a letter.
std::set<std::string> RowFamilies(const std::map<std::string, std::string>& missing) {
    std::map<std::string, std::set<std::string>> numbers;
    static const std::regex row(R"(^(.* .*[A-Za-z])(\d+)(_Hint)?$)");
    for (const auto& [key, def] : missing) {
        std::smatch m;
        if (std::regex_match(key, m, row)) numbers[m[1].str() + "#" + m[3].str()].insert(m[2].str());
    }
    std::set<std::string> families;
    for (const auto& [family, n] : numbers)
        if (n.size() > 1) families.insert(family);
    return families;
}

class MissingTexts {
public:
    explicit MissingTexts(VOrvLanguage& language) : language_(language) {
        language_.OnTextMissing = [this](std::string_view section, std::string_view key, std::string_view def) {
            if (LanguageNeutral(def) || FilledByProgram(std::string(section), std::string(key))) return;
            missing_[std::string(section) + " " + std::string(key)] = std::string(def);
        };
    }
    ~MissingTexts() { language_.OnTextMissing = nullptr; }
    // What is missing, one line each; empty when nothing is.
    std::string Report() const {
        const std::set<std::string> rows = RowFamilies(missing_);
        static const std::regex row(R"(^(.* .*[A-Za-z])(\d+)(_Hint)?$)");
        std::string out;
        for (const auto& [key, def] : missing_) {
            std::smatch m;
            if (std::regex_match(key, m, row) && rows.count(m[1].str() + "#" + m[3].str())) continue;
            out += "  " + key + " (default \"" + def + "\")\n";
        }
        return out;
    }

private:
    VOrvLanguage& language_;
    std::map<std::string, std::string> missing_;
};

// Each window shown and hidden again: what a window looks up as it opens.
void ShowEachWindow(ProgramHarness& program) {
    TProgramWindows& w = program.Windows();
    for (QWidget* window :
         std::initializer_list<QWidget*>{&w.Options(), &w.About(), &w.Monitoring(), &w.Progress(), &w.MsgBox(),
                                         program.Qv6UserListWindow()}) {
        window->show();
        test::RunPostedWork();
        window->hide();
    }
    // The action editors, made (and so translated) one after the other.
    for (const std::string& editor : ProgramHarness::Qv6EditorClasses()) {
        QWidget* window = program.Qv6UserListWindow(editor);
        window->show();
        test::RunPostedWork();
        window->hide();
    }
}

TEST(ProgramTexts, EveryWindowAndFrameFindsItsTextsInEachBuiltInLanguage) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    for (const std::string& name : test::BuiltInLanguageNames()) {
        SCOPED_TRACE(name);
        MissingTexts missing(program.Language());
        program.ChooseLanguage(name);
        ASSERT_EQ(program.Language().LanguageName(), name);
        program.Language().TranslateForms();
        ShowEachWindow(program);
        for (const test::TFrameDevice& device : test::kFrameDevices) {
            ASSERT_TRUE(program.CreateNew(device)) << std::hex << device.Tag << " V" << device.Major;
            program.Language().TranslateForms();
        }
        const std::string report = missing.Report();
        EXPECT_TRUE(report.empty()) << "texts missing in " << name << ":\n" << report;
    }
}

}  // namespace
}  // namespace qv
