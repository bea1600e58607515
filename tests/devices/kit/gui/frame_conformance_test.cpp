// What every device module's frame does the same way, checked on each
// module as its library registers it: every control its bindings name is
// there and bound, no control a user can change is left unbound, and no
// caption is cut in any built-in language. A new module adds its fixture to
// tests/devices/kit/modules.h.
#include <QAbstractButton>
#include <QFocusEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/language_texts.h"
#include "core/gui/form_translation.h"
#include "core/language_data.h"
#include "devices/analogue/gui/analogue_devices_gui.h"
#include "devices/basic/gui/basic_devices_gui.h"
#include "devices/qv6/gui/frame_qv6v1.h"
#include "devices/qv6/gui/frame_qv6v2.h"
#include "devices/qv6/gui/frame_qva7.h"
#include "settings/config_image.h"
#include "tests/app/controller_harness.h"
#include "tests/core/gui/column_headings.h"
#include "tests/core/gui/qt_app.h"
#include "tests/core/language_test_util.h"
#include "tests/devices/kit/modules.h"
#include "tests/devices/kit/gui/texts_fit.h"
#include "tests/devices/kit/module_rig.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::TModuleFixture;

// The module with its frame as the program registers it, the frame placed
// in a main window's frame area (760 x 480 pixels, more where the frame
// needs more, as the main window gives it) and shown.
struct Framed {
    // With `language`, the settings take their texts from it (else from keyed
    // texts).
    explicit Framed(const TModuleFixture& fixture, int userLevel = 2, const char* prefix = "+420",
                    VOrvLanguage* language = nullptr)
        : f(fixture) {
        RegisterBasicDevicesGui(h.modules, TDeviceFrameServices{});
        RegisterAnalogueDevicesGui(h.modules, TDeviceFrameServices{});
        RegisterQv6DevicesGui(h.modules, TDeviceFrameServices{}, nullptr);
        RegisterQva7DevicesGui(h.modules, TDeviceFrameServices{}, nullptr);
        RegisterQv6V1DevicesGui(h.modules, TDeviceFrameServices{});
        h.store.Enable(f.Module->Table.ClassName);
        h.store.appInfo.WriteString("Options\\Project", "InternationalPrefix", prefix);
        h.app.userLevel = userLevel;
        if (language) {
            texts = std::make_unique<TLanguageTexts>(*language);
            TAppContext context = test::FakeContext(h.app, h.boxes, *texts, h.modem, h.protocols, h.modules,
                                                    h.store.appInfo, h.top);
            context.Language = language;
            h.controller = std::make_unique<TQVADCdect>(h.port, context);
            h.controller->ResetMemorySize();
        } else {
            h.Make();
        }
        module = dynamic_cast<VDeviceModule*>(h.controller->Maps().at(0).get());
        host.setObjectName("FormMain");
        host.resize(760, 480);
    }
    bool Plug() {
        if (h.controller->PlugMemoryMap(f.Id, f.Major, f.Minor, false) || !Window()) return false;
        Window()->setParent(&host);
        Window()->setGeometry(0, 0, 760, 480);
        host.show();
        QCoreApplication::processEvents();
        FitArea();
        return true;
    }
    // The frame area takes what the frame's sheets need, as the main
    // window's does.
    void FitArea() {
        const QSize need = Window()->minimumSizeHint().expandedTo(QSize(760, 480));
        if (Window()->size() == need) return;
        host.resize(need);
        Window()->setGeometry(QRect(QPoint(0, 0), need));
        QCoreApplication::processEvents();
    }
    QWidget* Window() const { return dynamic_cast<QWidget*>(module->GetFrame()); }
    QTabWidget* Pages() const { return Window()->findChild<QTabWidget*>(); }
    // The sheets a user can open.
    std::vector<QWidget*> Sheets() const {
        std::vector<QWidget*> sheets;
        for (int i = 0; i < Pages()->count(); ++i) {
            if (Pages()->isTabVisible(i) && Pages()->widget(i)->property("imageIndex").isValid()) {
                sheets.push_back(Pages()->widget(i));
            }
        }
        return sheets;
    }
    void Open(QWidget* sheet) {
        Pages()->setCurrentWidget(sheet);
        QCoreApplication::processEvents();
        FitArea();
    }
    QLineEdit* Edit(const char* name) const { return Window()->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // The user types into an edit and leaves it; a main tick follows.
    void Type(const char* name, const char* text) {
        QLineEdit* edit = Edit(name);
        edit->setText(QString::fromUtf8(text));
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(edit, &out);
        Tick();
    }
    void Tick() {
        h.controller->Settings()->Refresh();
        h.controller->IntlPrefix().GetTop()->Refresh();
    }

    const TModuleFixture& f;
    // Outlives the controller, which reads its texts to the end.
    std::unique_ptr<TLanguageTexts> texts;
    test::ControllerHarness h;
    QWidget host;
    VDeviceModule* module = nullptr;
};

class FrameConformance : public ::testing::TestWithParam<const TModuleFixture*> {};

bool IsInput(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) ||
           (qobject_cast<const QAbstractButton*>(w) && static_cast<const QAbstractButton*>(w)->isCheckable()) ||
           qobject_cast<const QComboBox*>(w);
}

// Plugging raises no alert (a control the bindings name and the frame lacks
// would), and every control a user can change on a sheet is one the
// bindings serve.
TEST_P(FrameConformance, EveryControlIsNamedByABindingAndBound) {
    Framed f(*GetParam());
    ASSERT_TRUE(f.Plug());
    const std::vector<std::string> names = f.module->Bindings()->ControlNames();
    for (const std::string& name : names) {
        EXPECT_NE(nullptr, f.Window()->findChild<QWidget*>(QString::fromStdString(name))) << name;
    }
    for (QWidget* sheet : f.Sheets()) {
        f.Open(sheet);
        for (QWidget* w : sheet->findChildren<QWidget*>()) {
            // A combo box's own edit is part of the combo box; a disabled
            // control is one the user cannot change.
            if (!IsInput(w) || !w->isVisibleTo(sheet) || !w->isEnabled() ||
                qobject_cast<QComboBox*>(w->parentWidget())) {
                continue;
            }
            const std::string name = w->objectName().toStdString();
            EXPECT_NE(names.end(), std::find(names.begin(), names.end(), name))
                << sheet->objectName().toStdString() << ": " << name << " has no binding";
        }
    }
}

// Runs `check` on every sheet of the module's frame in each built-in
// language, with the texts the language gives the frame; what it finds
// fails the test, with the language and the sheet.
void CheckEverySheetInEveryLanguage(const TModuleFixture& fixture,
                                    const std::function<std::vector<std::string>(QWidget* sheet)>& check) {
    Framed f(fixture);
    VOrvLanguageGui language;
    SetUpMainLanguage(language);
    test::AddFixtureTexts(language, f.f);
    language.Loaded();
    ASSERT_TRUE(f.Plug());
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%06X", static_cast<unsigned>(f.f.Id));
    language.SetAllFormsSuffix(suffix);
    for (const auto& record : language.Languages()) {
        language.SetLanguageByName(record->Name);
        const int id = language.LanguageId();
        language.TranslateForms(&f.host);
        f.module->UpdateView();
        for (QWidget* sheet : f.Sheets()) {
            f.Open(sheet);
            for (const std::string& found : check(sheet)) {
                ADD_FAILURE() << std::hex << id << " " << sheet->objectName().toStdString() << ": " << found;
            }
        }
    }
}

// No caption is cut on any sheet, in any built-in language.
TEST_P(FrameConformance, CaptionsFitInEveryLanguage) {
    CheckEverySheetInEveryLanguage(*GetParam(), [](QWidget* sheet) { return test::CutCaptions(sheet); });
}

// Each column heading stands over its column, in any built-in language: no
// column stands under two headings' texts, no heading over no column, and
// no two headings' texts run together as one caption.
TEST_P(FrameConformance, ColumnHeadingsStandOverTheirColumnsInEveryLanguage) {
    CheckEverySheetInEveryLanguage(*GetParam(),
                                   [](QWidget* sheet) { return test::HeadingsOutOfTheirColumns(sheet); });
}

// Every combo box a user can change keeps its choice through a file saved
// in one built-in language and loaded in each other, without a warning: the
// file holds what any language reads back.
TEST_P(FrameConformance, CombosKeepTheirChoicesBetweenLanguages) {
    VOrvLanguageGui language;
    SetUpMainLanguage(language);
    test::AddFixtureTexts(language, *GetParam());
    language.Loaded();
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%06X", static_cast<unsigned>(GetParam()->Id));
    language.SetAllFormsSuffix(suffix);
    // Plugged in a language, as the program shows the frame after a switch.
    const auto plug = [&language](Framed& f, const std::string& name) {
        language.SetLanguageByName(name);
        if (!f.Plug()) return false;
        language.TranslateForms(&f.host);
        f.module->UpdateView();
        f.h.controller->Settings()->BroadcastLanguageChange();
        f.Tick();
        return true;
    };
    // The combo boxes the bindings serve that a user can change, by name.
    const auto combos = [](Framed& f) {
        std::vector<QComboBox*> found;
        for (const std::string& name : f.module->Bindings()->ControlNames()) {
            auto* combo = f.Window()->findChild<QComboBox*>(QString::fromStdString(name));
            if (!combo || combo->count() < 2 || !combo->isEnabled()) continue;
            // Shown on its sheet, whichever sheet is open.
            QWidget* sheet = combo;
            while (sheet->parentWidget() && !qobject_cast<QStackedWidget*>(sheet->parentWidget()))
                sheet = sheet->parentWidget();
            if (combo->isVisibleTo(sheet)) found.push_back(combo);
        }
        return found;
    };
    std::vector<std::string> names;
    for (const auto& record : language.Languages()) names.push_back(record->Name);
    for (const std::string& saved : names) {
        std::string file;
        std::vector<int> chosen;
        {
            Framed f(*GetParam(), 2, "+420", &language);
            ASSERT_TRUE(plug(f, saved));
            // Each combo another item than the first, its neighbours others.
            const std::vector<QComboBox*> all = combos(f);
            for (std::size_t k = 0; k < all.size(); ++k) {
                all[k]->setCurrentIndex(static_cast<int>(k % static_cast<std::size_t>(all[k]->count() - 1)) + 1);
                QFocusEvent out(QEvent::FocusOut);
                QCoreApplication::sendEvent(all[k], &out);
                f.Tick();
            }
            f.h.controller->Settings()->RequestCommit();
            f.Tick();
            for (QComboBox* combo : all) chosen.push_back(combo->currentIndex());
            const auto path = f.h.dir / "saved.xml";
            ASSERT_TRUE(f.h.controller->SaveXml(path));
            file = test::ReadFile(path);
        }
        for (const std::string& loaded : names) {
            if (loaded == saved) continue;
            SCOPED_TRACE(saved + " -> " + loaded);
            Framed f(*GetParam(), 2, "+420", &language);
            ASSERT_TRUE(plug(f, loaded));
            std::istringstream in(file);
            ASSERT_TRUE(f.h.controller->LoadXml(in));
            f.Tick();
            const std::vector<QComboBox*> all = combos(f);
            ASSERT_EQ(all.size(), chosen.size());
            for (std::size_t k = 0; k < all.size(); ++k)
                EXPECT_EQ(all[k]->currentIndex(), chosen[k]) << all[k]->objectName().toStdString();
            EXPECT_EQ(f.h.app.warnings, std::vector<std::string>{});
        }
    }
}

// At the basic level a national number takes the international prefix the
// user typed into the frame, and the image holds it so.
TEST_P(FrameConformance, NationalNumbersTakeThePrefixTypedIntoTheFrame) {
    if (!GetParam()->PhoneEdit) GTEST_SKIP() << "the module has no international prefix";
    Framed f(*GetParam(), 0, "+1");
    ASSERT_TRUE(f.Plug());
    ASSERT_NE(nullptr, f.Edit("EditInternationalPrefix"));
    EXPECT_EQ("+1", f.Edit("EditInternationalPrefix")->text());
    f.Type("EditInternationalPrefix", "+420");
    f.Type(f.f.PhoneEdit, "603123456");
    EXPECT_EQ("+420603123456", f.Edit(f.f.PhoneEdit)->text());

    // The bytes a write sends, read back as a read from the device.
    VConfigByteArray& image = f.h.controller->Image();
    f.h.controller->Settings()->RequestCommit();
    f.Tick();
    ASSERT_TRUE(image.BuildLayout(true, false));
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < image.GetConfigLength(); ++i) bytes.push_back(image.GetShowingByte(i));
    f.Type(f.f.PhoneEdit, "");
    image.ClearMirrorStates();
    image.ClearShowingStates();
    for (size_t i = 0; i < bytes.size(); ++i) image.SetMirrorByte(static_cast<int>(i), bytes[i], mrkConfirmed);
    ASSERT_TRUE(image.mirror2Showing());
    f.h.controller->Settings()->RequestCommit();
    f.Tick();
    EXPECT_EQ("+420603123456", f.Edit(f.f.PhoneEdit)->text());
}

INSTANTIATE_TEST_SUITE_P(Modules, FrameConformance, ::testing::ValuesIn(test::FramedConformanceModules()),
                         test::FixtureName);

}  // namespace
}  // namespace qv
