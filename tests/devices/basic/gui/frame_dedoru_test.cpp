// The 30-D3-82 frame offscreen, as the program registers it: its sheets and
// rows, the input rows moved by the scroll bar, the details button of an
// analogue row, the check the user level shows, the turned headings through
// a translation, and a frame built again after an unplug.
#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/gui/rotate_label.h"
#include "core/gui/form_translation.h"
#include "core/language_data.h"
#include "devices/basic/dedoru_module.h"
#include "devices/basic/dedoru_texts.h"
#include "devices/basic/gui/basic_devices_gui.h"
#include "settings/analogue_inputs.h"
#include "settings/byte_strings.h"
#include "settings/list_windows.h"
#include "tests/app/controller_harness.h"
#include "tests/core/gui/qt_app.h"
#include "tests/core/language_test_util.h"
#include "tests/test_util.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

// The details window as the frame reaches it: which input it shows.
class ShownAnaInput : public IAnaInWindow {
public:
    void ShowInputB(VOneAnaInputB* input) override { shown = input; }
    void ShowInputW(VOneAnaInputW* input) override { shown = input; }
    const void* ShownInput() const override { return shown; }
    void ReleaseSettingsOf(const VSettingTop*) override { shown = nullptr; }
    void SetCaption(const std::string&) override {}
    TAnaInControls DialogControls() override { return {}; }
    const void* shown = nullptr;
};

struct Framed {
    Framed() {
        RegisterBasicDevicesGui(h.modules, TDeviceFrameServices{},
                                TRangeFolders{.Program = {}, .Current = folder.path()});
        h.store.Enable("30__D3__82");
        h.store.appInfo.WriteString("Options\\Project", "InternationalPrefix", "+420");
        TAppContext context = h.Context();
        context.ListWindows = &windows;
        h.controller = std::make_unique<TQVADCdect>(h.port, context);
        h.controller->ResetMemorySize();
        module = dynamic_cast<VPluggedMemoryMap30__D3__82*>(h.controller->Maps().at(0).get());
        host.setObjectName("FormMain");
        host.resize(760, 480);
        EXPECT_TRUE(Plug());
    }
    bool Plug() { return !h.controller->PlugMemoryMap(kD30Id, 1, 0, false) && Place(); }
    // The frame in the main window's place for frames.
    bool Place() {
        if (!Window()) return false;
        Window()->setParent(&host);
        Window()->setGeometry(0, 0, 760, 480);
        host.show();
        QCoreApplication::processEvents();
        return true;
    }
    QWidget* Window() const { return dynamic_cast<QWidget*>(module->GetFrame()); }
    template <class T>
    T* Find(const std::string& name) const {
        return Window() ? Window()->findChild<T*>(QString::fromStdString(name)) : nullptr;
    }
    QTabWidget* Pages() const { return Find<QTabWidget>("PageControlDEDORU"); }
    // Shown on its sheet (the sheet itself may be in the background).
    bool Shown(const std::string& name) const {
        auto* w = Find<QWidget>(name);
        return w && !w->isHidden();
    }
    const TPointerTableLayout& L() const { return *module->Layout(); }
    void Tick() { h.controller->Settings()->Refresh(); }
    void Type(const std::string& name, const char* text) {
        auto* edit = Find<QLineEdit>(name);
        ASSERT_NE(nullptr, edit) << name;
        edit->setText(QString::fromUtf8(text));
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(edit, &out);
        Tick();
    }
    std::string Text(const std::string& name) const { return Find<QLineEdit>(name)->text().toStdString(); }

    ShownAnaInput ana;
    TListWindows windows{.FormAnaIn = &ana};
    test::TempDir folder;
    test::ControllerHarness h;
    QWidget host;
    VPluggedMemoryMap30__D3__82* module = nullptr;
};

TEST(D30Frame, SheetsAndRows) {
    Framed f;
    ASSERT_NE(nullptr, f.Pages());
    std::vector<std::string> sheets;
    for (int i = 0; i < f.Pages()->count(); ++i) {
        if (f.Pages()->isTabVisible(i)) sheets.push_back(f.Pages()->widget(i)->objectName().toStdString());
    }
    EXPECT_EQ((std::vector<std::string>{"SheetGeneral", "SheetNumbers", "SheetDIns", "SheetDOuts", "SheetAIns",
                                        "SheetMsg"}),
              sheets);
    EXPECT_EQ(nullptr, f.Find<QWidget>("SheetCredit"));
    // Eight input rows under a bar over 32 inputs, a page of eight.
    auto* bar = f.Find<QScrollBar>("SBarDigIn");
    ASSERT_NE(nullptr, bar);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(24, bar->maximum());
    EXPECT_EQ(8, bar->pageStep());
    EXPECT_EQ(nullptr, f.Find<QWidget>("EditDinName8"));
    // Outputs 1 to 5 have rows; 6 to 8 none shown.
    for (int r = 0; r < 8; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(r < 5, f.Shown("LabelDout" + std::to_string(r)));
        EXPECT_EQ(r < 5, f.Shown("EditDoutName" + std::to_string(r)));
        EXPECT_EQ(r < 5, f.Shown("CheckDoutCpl" + std::to_string(r)));
    }
    // Nine analogue rows at once, their bar hidden; the transitions' checks
    // in the colour of the zone behind them.
    for (int r = 0; r < 9; ++r) EXPECT_TRUE(f.Shown("EditAinMHHyst" + std::to_string(r))) << r;
    EXPECT_EQ("9", f.Find<QLabel>("LabelAin8")->text().toStdString());
    EXPECT_TRUE(f.Find<QScrollBar>("SBarAnaIn")->isHidden());
    const QColor zone = f.Find<QWidget>("ShapeAnaLM")->palette().color(QPalette::Window);
    auto* up = f.Find<QCheckBox>("CheckAinLMUp4");
    EXPECT_EQ(zone, up->palette().color(QPalette::Window));
    EXPECT_TRUE(up->autoFillBackground());
    EXPECT_NE(zone, f.Find<QWidget>("ShapeAnaMH")->palette().color(QPalette::Window));
    // The phones' controls count from 0, their labels from T1.
    EXPECT_EQ("T1", f.Find<QLabel>("LabelPhoneNumber0")->text().toStdString());
    EXPECT_EQ("T8", f.Find<QLabel>("LabelPhoneNumber7")->text().toStdString());
    EXPECT_NE(nullptr, f.Find<QLineEdit>("EditPhoneNumber0"));
    EXPECT_NE(nullptr, f.Find<QCheckBox>("CheckEventsTo7"));
}

// The bar at 24 shows inputs 25 to 32; back at 0 a row edits the input it
// shows now.
TEST(D30Frame, TheBarMovesTheInputRows) {
    Framed f;
    f.L().Text(d30DinNames, 24)->LoadBytes("vstup 25");
    f.L().Text(d30DinNames, 0)->LoadBytes("vstup 1");
    f.h.controller->Settings()->RequestCommit();
    auto* bar = f.Find<QScrollBar>("SBarDigIn");
    bar->setValue(24);
    EXPECT_EQ("25", f.Find<QLabel>("LabelDin0")->text().toStdString());
    EXPECT_EQ("32", f.Find<QLabel>("LabelDin7")->text().toStdString());
    EXPECT_EQ("vstup 25", f.Text("EditDinName0"));
    f.Find<QAbstractButton>("CheckDinLH7")->click();
    f.Tick();
    EXPECT_EQ(0x80, f.L().Option(d30DinLH + 3)->GetValue());

    bar->setValue(0);
    EXPECT_EQ("1", f.Find<QLabel>("LabelDin0")->text().toStdString());
    EXPECT_EQ("vstup 1", f.Text("EditDinName0"));
    EXPECT_FALSE(f.Find<QAbstractButton>("CheckDinLH7")->isChecked());
    f.Type("EditDinName0", "dvere");
    EXPECT_EQ("dvere", f.L().Text(d30DinNames, 0)->GetBytes());
    EXPECT_EQ("vstup 25", f.L().Text(d30DinNames, 24)->GetBytes());
}

// A row's details button shows its own input in the details window.
TEST(D30Frame, TheDetailsButtonOpensItsInput) {
    Framed f;
    auto* button = f.Find<QToolButton>("ButtonAinDetail3");
    ASSERT_NE(nullptr, button);
    EXPECT_FALSE(button->isCheckable());
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_TRUE(button->text().isEmpty());
    button->click();
    EXPECT_EQ(f.module->AnaInputRecord(3), f.ana.shown);
    f.Find<QToolButton>("ButtonAinDetail8")->click();
    EXPECT_EQ(f.module->AnaInputRecord(8), f.ana.shown);
}

TEST(D30Frame, TheUserLevelShowsTheInternationalCheckWithoutARebuild) {
    Framed f;
    QWidget* window = f.Window();
    auto* check = f.Find<QWidget>("CheckAlwaysInterNumber");
    ASSERT_NE(nullptr, check);
    const struct {
        int level;
        bool hidden;
    } levels[] = {{0, true}, {1, false}, {0, true}, {2, false}};
    for (const auto& l : levels) {
        f.h.app.userLevel = l.level;
        f.module->UpdateView();
        EXPECT_EQ(window, f.Window());
        EXPECT_EQ(l.hidden, check->isHidden()) << l.level;
    }
}

// The dark pixels of a widget's picture: their bounding box.
QRect Ink(QWidget* w) {
    const QImage image = w->grab().toImage();
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// A turned heading takes its translated text as a label does, reads from
// bottom to top and fits its height in every language.
TEST(D30Frame, TurnedHeadingsAreTranslatedAndReadUpward) {
    Framed f;
    VOrvLanguageGui language;
    SetUpMainLanguage(language);
    AddStartupTexts(language, {DedoruTexts()});
    language.Loaded();
    language.SetAllFormsSuffix("30D382");
    auto* hyst = f.Find<TRotateLabel>("RLabelAInLMHyst");
    ASSERT_NE(nullptr, hyst);
    f.Pages()->setCurrentWidget(f.Find<QWidget>("SheetAIns"));
    QCoreApplication::processEvents();
    const struct {
        const char* language;
        const char* text;
    } cases[] = {{"English", "Hysteresis"}, {"Deutsch", "Hysterese"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        language.SetLanguageByName(c.language);
        language.TranslateForms(&f.host);
        EXPECT_EQ(c.text, hyst->text().toStdString());
        EXPECT_EQ(hyst->QLabel::sizeHint().transposed(), hyst->sizeHint());
        EXPECT_LE(hyst->sizeHint().height(), hyst->height());
        const QRect ink = Ink(hyst);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GT(ink.height(), 2 * ink.width());
        // The text starts at the bottom.
        EXPECT_GT(ink.bottom(), hyst->height() - 8);
    }
}

// Plugging again makes new rows; the old ones are gone with their frame.
TEST(D30Frame, PlugUnplugPlugGivesFreshRows) {
    Framed f;
    QPointer<QLineEdit> old = f.Find<QLineEdit>("EditAinName4");
    QPointer<QWidget> oldBar = f.Find<QWidget>("SBarDigIn");
    ASSERT_FALSE(old.isNull());
    f.module->Unplug();
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(oldBar.isNull());
    ASSERT_GE(f.module->construct(kD30Id, 1, 0, true), kScoreSupported);
    ASSERT_TRUE(f.Place());
    f.Find<QScrollBar>("SBarDigIn")->setValue(8);
    f.Type("EditDinName2", "okno");
    f.Type("EditAinName4", "teplota");
    EXPECT_EQ("okno", f.L().Text(d30DinNames, 10)->GetBytes());
    EXPECT_EQ("teplota", f.L().Text(d30AinNames, 4)->GetBytes());
    EXPECT_TRUE(f.Shown("EditDoutName4"));
    EXPECT_FALSE(f.Shown("EditDoutName5"));
}

}  // namespace
}  // namespace qv
