// The 07/08-D3-02 frame offscreen, as the program registers it: its
// controls, the rows that scroll over the 24 inputs, the 8-input variant,
// plugging again, and what its real controls put into the file.
#include <QAbstractButton>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/gui/frame_check.h"
#include "core/xml_tree.h"
#include "devices/basic/gui/basic_devices_gui.h"
#include "devices/basic/qv4x_layout.h"
#include "devices/basic/qv4x_module.h"
#include "settings/byte_strings.h"
#include "settings/values.h"
#include "tests/app/controller_harness.h"
#include "tests/core/gui/qt_app.h"
#include "tests/test_util.h"

// Builds the 08__D3__02 module with default frame services, plugs it at version 7.0 as the
// 24-input id or the 8-input variant, and parents its frame to a 760×480 shown host. Framed offers
// lookups by object name, the module's layout through L, Tick to refresh the settings, and Type,
// which edits a line, sends it a focus-out and refreshes. The tests cover the frame's sheets and
// row geometry, the scroll bar that maps eight rows onto the inputs, the variant, a second plug
// after Unplug, and a file round trip through SaveXml, xmlstarlet and LoadXml.
QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

struct Framed {
    // Both kQV4XId and kQV4XVariantId are plugged under the one enabled class.
    explicit Framed(std::uint32_t id = kQV4XId) {
        RegisterBasicDevicesGui(h.modules, TDeviceFrameServices{});
        h.store.Enable("08__D3__02");
        h.Make();
        module = dynamic_cast<VDeviceModule*>(h.controller->Maps().at(0).get());
        EXPECT_FALSE(h.controller->PlugMemoryMap(id, 7, 0, false));
        host.resize(760, 480);
        Window()->setParent(&host);
        // The host is shown and events are processed so that the frame's geometry has settled
        // before positions are compared.
        host.show();
        QCoreApplication::processEvents();
    }
    QWidget* Window() const { return dynamic_cast<QWidget*>(module->GetFrame()); }
    template <class T>
    T* Find(const QString& name) const {
        return Window()->findChild<T*>(name);
    }
    template <class T>
    T* Find(const char* name) const {
        return Find<T>(QString::fromLatin1(name));
    }
    // Dereferences the module's layout, so it needs a plugged module.
    const TPointerTableLayout& L() const { return *module->Layout(); }
    void Tick() { h.controller->Settings()->Refresh(); }
    void Type(const QString& name, const QString& text) {
        QLineEdit* edit = Find<QLineEdit>(name);
        ASSERT_NE(nullptr, edit) << name.toStdString();
        edit->setText(text);
        // The edit gets a focus-out, as when the user leaves the field, and Tick then carries its
        // text into the layout.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(edit, &out);
        Tick();
    }
    std::string SaveXml() {
        // The file is written to the harness directory and read back as one string.
        const auto file = h.dir / "qv4x.xml";
        EXPECT_TRUE(h.controller->SaveXml(file));
        return test::ReadFile(file);
    }

    test::ControllerHarness h;
    QWidget host;
    VDeviceModule* module = nullptr;
};

TEST(Qv4xFrame, TheFrameHasItsControlsAndRows) {
    Framed f;
    ASSERT_NE(nullptr, f.Window());
    EXPECT_EQ("FrameQV4X", f.Window()->objectName());
    auto* pages = f.Find<QTabWidget>("PageControlQV4X");
    ASSERT_NE(nullptr, pages);
    std::vector<std::string> sheets;
    for (int i = 0; i < pages->count(); ++i) {
        // Only visible tabs count, so sheets hidden for this device do not appear in the list.
        if (pages->isTabVisible(i)) sheets.push_back(pages->widget(i)->objectName().toStdString());
    }
    EXPECT_EQ((std::vector<std::string>{"SheetGeneral", "SheetDIns", "SheetDOuts", "SheetTemp", "SheetBypass"}),
              sheets);
    EXPECT_TRUE(f.h.app.developerErrors.empty());
    // The owner-drawn check boxes with their captions, wide enough for
    // them; the scale and the lists of the windows.
    const struct {
        const char* name;
        const char* caption;
    } checks[] = {{"CheckDeviceCode", "Kód zařízení"}, {"CheckSendTempLM", "Poslat zprávu"},
                  {"CheckSendTempFaxML", "Poslat fax"}};
    for (const auto& c : checks) {
        auto* w = f.Find<QWidget>(c.name);
        ASSERT_NE(nullptr, w) << c.name;
        EXPECT_TRUE(IsRZCheck(w)) << c.name;
        EXPECT_EQ(QString::fromUtf8(c.caption), w->property("text").toString()) << c.name;
        // Each owner-drawn check must be at least as wide as its caption needs.
        EXPECT_GE(w->width(), RZCheckCaptionWidth(w)) << c.name;
    }
    ASSERT_NE(nullptr, f.Find<QWidget>("PaintBoxTemps"));
    auto* from = f.Find<QComboBox>("ComboBypassInputFrom1");
    ASSERT_NE(nullptr, from);
    // Item i reads "G" followed by i + 1, so index 23 is "G24" and index 4 is "G5".
    EXPECT_EQ(24, from->count());
    EXPECT_EQ("G24", from->itemText(23));
    EXPECT_FALSE(from->isEditable());
    EXPECT_EQ(7, f.Find<QComboBox>("ComboBypassStopDow3")->count());
    // The seconds are not edited.
    EXPECT_TRUE(f.Find<QLineEdit>("BypassStartSecs1")->isHidden());

    // Eight input rows of a label, an edit, three check boxes and the list
    // button, 23 pixels apart; eight output rows of three.
    const char* inputRow[] = {"LabelDin%1", "EditDinMessLH%1", "CheckDinMessLH%1", "CheckDinFaxLH%1",
                              "ButtonDinPhones%1", "CheckDinNadisp%1"};
    const char* outputRow[] = {"LabelDout%1", "EditDoutPulse%1", "CheckDigOutCpl%1"};
    // Each pair holds a row's name patterns and its row count, 8 for both the input rows and the
    // output rows.
    for (const auto& [row, count] :
         {std::pair{std::vector<const char*>(std::begin(inputRow), std::end(inputRow)), 8},
          std::pair{std::vector<const char*>(std::begin(outputRow), std::end(outputRow)), 8}}) {
        for (const char* pattern : row) {
            for (int i = 0; i < count; ++i) {
                // Row i's name, for example "EditDinMessLH3" for i = 3.
                const QString name = QString::fromLatin1(pattern).replace("%1", QString::number(i));
                auto* w = f.Find<QWidget>(name);
                ASSERT_NE(nullptr, w) << name.toStdString();
                EXPECT_FALSE(w->isHidden()) << name.toStdString();
                if (i > 0) {
                    auto* above = f.Find<QWidget>(QString::fromLatin1(pattern).replace("%1", QString::number(i - 1)));
                    // Consecutive rows of a pattern sit 23 pixels apart.
                    EXPECT_EQ(23, w->y() - above->y()) << name.toStdString();
                }
            }
            // There is no ninth row; index 8 must not exist.
            EXPECT_EQ(nullptr, f.Find<QWidget>(QString::fromLatin1(pattern).replace("%1", "8")));
        }
    }
    EXPECT_TRUE(f.Find<QToolButton>("ButtonDinPhones0")->isCheckable());
}

// The bar moves the rows a page at most to inputs 17 to 24; a row edits the
// input it shows and nothing else.
TEST(Qv4xFrame, TheBarScrollsTheRowsOverTheInputs) {
    Framed f;
    auto* bar = f.Find<QScrollBar>("SBarDigIn");
    ASSERT_NE(nullptr, bar);
    EXPECT_FALSE(bar->isHidden());
    // Input 17 has index 16.
    f.L().Text(qv4xMessInLH, 16)->LoadBytes("sedmnact");
    f.h.controller->Settings()->RequestCommit();
    bar->setValue(20);
    // QScrollBar clamps to its maximum: 16, since 16 + 8 rows ends at input 24.
    EXPECT_EQ(16, bar->value());
    EXPECT_EQ("17", f.Find<QLabel>("LabelDin0")->text());
    EXPECT_EQ("24", f.Find<QLabel>("LabelDin7")->text());
    EXPECT_EQ("sedmnact", f.Find<QLineEdit>("EditDinMessLH0")->text());

    // At offset 1, row 0 shows input 2, at index 1.
    bar->setValue(1);
    EXPECT_EQ("2", f.Find<QLabel>("LabelDin0")->text());
    f.Type("EditDinMessLH0", "druhy");
    // Row 0's display check at offset 1 sets bit 1 of the display byte, giving 0x02; index 0's
    // text stays empty.
    f.Find<QAbstractButton>("CheckDinNadisp0")->click();
    f.Tick();
    EXPECT_EQ("druhy", f.L().Text(qv4xMessInLH, 1)->GetBytes());
    EXPECT_EQ("", f.L().Text(qv4xMessInLH, 0)->GetBytes());
    EXPECT_EQ(0x02, f.L().Option(qv4xDisplay)->GetValue());
    bar->setValue(0);
    EXPECT_EQ("", f.Find<QLineEdit>("EditDinMessLH0")->text());
    EXPECT_EQ("druhy", f.Find<QLineEdit>("EditDinMessLH1")->text());
    // Back at offset 0, row 1 shows input 2 with its text and its display bit.
    EXPECT_TRUE(f.Find<QAbstractButton>("CheckDinNadisp1")->isChecked());
    EXPECT_FALSE(f.Find<QAbstractButton>("CheckDinNadisp0")->isChecked());
}

TEST(Qv4xFrame, TheVariantShowsInputsOneToEightWithoutABar) {
    Framed f(kQV4XVariantId);
    // The variant hides the bar, and rows 0 to 7 are labelled 1 to 8.
    EXPECT_TRUE(f.Find<QScrollBar>("SBarDigIn")->isHidden());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(QString::number(i + 1), f.Find<QLabel>(QString("LabelDin%1").arg(i))->text());
        EXPECT_FALSE(f.Find<QLineEdit>(QString("EditDinMessLH%1").arg(i))->isHidden());
    }
}

// Plugging again makes new rows; the old ones are gone with their frame.
TEST(Qv4xFrame, PlugUnplugPlugGivesFreshRows) {
    Framed f;
    QPointer<QLineEdit> old = f.Find<QLineEdit>("EditDinMessLH3");
    QPointer<QWidget> oldBar = f.Find<QWidget>("SBarDigIn");
    ASSERT_FALSE(old.isNull());
    f.module->Unplug();
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(oldBar.isNull());
    ASSERT_GE(f.module->construct(kQV4XId, 7, 0, true), kScoreSupported);
    auto* fresh = f.Find<QLineEdit>("EditDinMessLH3");
    ASSERT_NE(nullptr, fresh);
    // At offset 2, row 3 edits input 6, which is index 5 (2 + 3).
    f.Find<QScrollBar>("SBarDigIn")->setValue(2);
    fresh->setText("paty");
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(fresh, &out);
    f.Tick();
    EXPECT_EQ("paty", f.L().Text(qv4xMessInLH, 5)->GetBytes());
    f.module->Unplug();
}

// What the real controls put into the file: the chosen input as its item
// text with the same text in "x-content"; a credit test of 5 read back
// from the file selects its radio button and keeps its number.
TEST(Qv4xFrame, TheFileHoldsWhatTheControlsShow) {
    Framed f;
    // Index 4 is the item "G5", stored as the byte value 4.
    f.Find<QComboBox>("ComboBypassInputFrom1")->setCurrentIndex(4);
    f.Find<QRadioButton>("RBtnCreditTestEnable")->click();
    f.Type("EditCreditTestAfter", "5");
    f.h.controller->Settings()->RequestCommit();
    ASSERT_EQ(5, f.L().Option(qv4xCreditTest)->GetValue());
    const std::string xml = f.SaveXml();
    const auto file = f.h.dir / "qv4x.xml";
    int status = -1;
    // Prints Source's text and its x-content attribute joined by "|"; the status must be 0,
    // meaning the tool ran and the query succeeded.
    const std::string source = test::RunTool(
        "xmlstarlet sel -t -v '//Bypass[@name=\"1\"]/Source' -o '|' -v '//Bypass[@name=\"1\"]/Source/@x-content' " +
            file.string(),
        &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ("G5|G5", source);

    // A second module loads the saved text and must come back to the same bytes and controls.
    Framed g;
    std::istringstream in(xml);
    ASSERT_TRUE(g.h.controller->LoadXml(in));
    g.Tick();
    EXPECT_EQ(4, g.L().Option(qv4xBypass1Source)->GetValue());
    EXPECT_EQ(5, g.L().Option(qv4xCreditTest)->GetValue());
    EXPECT_TRUE(g.Find<QRadioButton>("RBtnCreditTestEnable")->isChecked());
    EXPECT_EQ("5", g.Find<QLineEdit>("EditCreditTestAfter")->text());
    // The number without the item's text loads as well.
    Framed n;
    std::string numeric = xml;
    // ">G5<" matches only the element text, not the x-content attribute, so after the replacement
    // the attribute still reads G5.
    const size_t at = numeric.find(">G5<");
    ASSERT_NE(std::string::npos, at);
    numeric.replace(at, 4, ">7<");
    std::istringstream numbers(numeric);
    ASSERT_TRUE(n.h.controller->LoadXml(numbers));
    // The loaded byte follows the element's bare number: 7, not the value 6 that item "G7" would
    // give.
    EXPECT_EQ(7, n.L().Option(qv4xBypass1Source)->GetValue());
}

}  // namespace
}  // namespace qv
