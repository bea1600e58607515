// The list editor windows and the analogue input details window are
// translated by the language component with the window's name as the
// section: their captions and the texts of their named controls.
#include <QAbstractButton>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/gui/form_translation.h"
#include "core/language_data.h"
#include "settings/gui/ana_in_window.h"
#include "settings/gui/global_user_list_window.h"
#include "settings/gui/phone_list_window.h"
#include "settings/gui/user_list_window.h"
#include "tests/core/gui/qt_app.h"
#include "tests/test_util.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

// A language file with one section per window, named after the window: the key with the window's
// own name gives the caption, and each other key names a control by object name. The General
// section gives the id used below to pick this language.
constexpr const char* kLanguageFile =
    "[General]\r\n"
    "LanguageId=0x0405\r\n"
    "\r\n"
    "[FormPhoneList]\r\n"
    "FormPhoneList=\"Phone numbers\"\r\n"
    "BtnAdd=\"Add number\"\r\n"
    "\r\n"
    "[FormPhonePrefixList]\r\n"
    "FormPhonePrefixList=\"Numbers with prefixes\"\r\n"
    "LabelPrefix=\"Prefix:\"\r\n"
    "\r\n"
    "[FormUserList]\r\n"
    "FormUserList=\"Users notified\"\r\n"
    "BtnEdit=\"Edit user\"\r\n"
    "\r\n"
    "[FormGlobalUserList]\r\n"
    "FormGlobalUserList=\"All users\"\r\n"
    "BtnRemAll=\"Remove all\"\r\n"
    "\r\n"
    "[FormAnaIn]\r\n"
    "FormAnaIn=\"Analogue input\"\r\n"
    "LabelInputName=\"Input name:\"\r\n"
    "BtnCancel=\"Cancel\"\r\n"
    "GroupMH=\"Medium to high\"\r\n";

// Finds a control by object name and reads its text: buttons and labels through text(), any other
// object through its title property, such as a group box's. A missing control yields a "<no name>"
// marker, so a failure names it.
QString ControlText(QWidget* window, const char* name) {
    QObject* control = window->findChild<QObject*>(QString::fromLatin1(name));
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (control) return control->property("title").toString();
    return QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// Writes the file into a temporary configuration directory, loads it and switches to the language
// whose id the file declares; the loop finds that language by id because it is then chosen by its
// name.
TEST(ListWindowTranslation, CaptionsAndControlsTakeTheTextsOfTheWindowsSection) {
    test::TempDir dir;
    test::WriteFile(dir / "english.lng", kLanguageFile);
    VOrvLanguageGui language;
    SetUpMainLanguage(language);
    language.SetCfgDirectory(dir.path().string());
    language.Loaded();
    for (const auto& record : language.Languages()) {
        if (record->LanguageId == 0x0405) language.SetLanguageByName(record->Name);
    }
    language.SetAllFormsSuffix("");
    ASSERT_EQ(language.LanguageId(), 0x0405);

    TListWindows windows;
    struct Case {
        std::unique_ptr<QWidget> window;
        const char* control;
        const char* caption;
        const char* text;
    };
    // Three cases share the analogue input window's caption and check different controls: a label,
    // a button and a group.
    Case cases[] = {
        {std::make_unique<TFormPhoneList>(&windows), "BtnAdd", "Phone numbers", "Add number"},
        {std::make_unique<TFormPhonePrefixList>(&windows), "LabelPrefix", "Numbers with prefixes", "Prefix:"},
        {std::make_unique<TFormUserList>(&windows, nullptr), "BtnEdit", "Users notified", "Edit user"},
        {std::make_unique<TFormGlobalUserList>(&windows), "BtnRemAll", "All users", "Remove all"},
        {std::make_unique<TFormAnaIn>(&windows), "LabelInputName", "Analogue input", "Input name:"},
        {std::make_unique<TFormAnaIn>(&windows), "BtnCancel", "Analogue input", "Cancel"},
        // Group captions are padded as the main window pads them.
        {std::make_unique<TFormAnaIn>(&windows), "GroupMH", "Analogue input", " Medium to high "},
    };
    // Each window is translated on its own; SCOPED_TRACE labels any failure with the window's
    // object name and the control.
    for (Case& c : cases) {
        SCOPED_TRACE(c.window->objectName().toStdString() + "." + c.control);
        language.TranslateForms(c.window.get());
        EXPECT_EQ(c.window->windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_EQ(ControlText(c.window.get(), c.control), QString::fromLatin1(c.text));
    }
}

}  // namespace
}  // namespace qv
