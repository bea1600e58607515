// The QV6 version 1 frame offscreen, as the program registers it: its
// designed controls and rows, the disabled boxes the device keeps nothing
// of, the prefix check above the basic level, and the terminal dropped
// onto its page control.
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>

#include "devices/qv6/gui/frame_qv6v1.h"
#include "devices/qv6/qv6v1_module.h"
#include "link/gui/terminal.h"
#include "settings/values.h"
#include "tests/app/controller_harness.h"
#include "tests/core/gui/qt_app.h"
#include "tests/test_util.h"

// Builds the QV6 version 1 frame the way the program registers it and checks it offscreen. Framed
// writes a two-line service-centre list into a data folder and registers the device GUI with a
// docked terminal. It then enables one module class, sets the international prefix and user level,
// makes the controller and plugs the map. Finally it parents the frame into a shown host. Find
// looks controls up by object name. Type edits a line edit and pushes the text through the
// settings, so the tests can read the stored bytes and the reformatted text. Each test builds its
// own Framed.
QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

struct Framed {
    // The user level must be set before Make. The international check test passes 0 and 1 instead
    // of the default 2.
    explicit Framed(int userLevel = 2) {
        std::filesystem::create_directories(h.dir / "data");
        // These two lines become the two items of the service-centre combo; the first is expected
        // back as written.
        test::WriteFile(h.dir / "data" / "orv_smsc.ini", "O2 +420602909909\r\nVodafone \"+420608005681\"\r\n");
        // Docked before registration so the frame can take the terminal's page.
        terminal.SetDocked(true);
        RegisterQv6V1DevicesGui(h.modules, TDeviceFrameServices{.Terminal = &terminal, .DataFolder = h.dir / "data"});
        h.store.Enable("A0__D3__02");
        // The prefix the Type test expects in front of a national number.
        h.store.appInfo.WriteString("Options\\Project", "InternationalPrefix", "+420");
        h.app.userLevel = userLevel;
        h.Make();
        // The first map is taken as the version 1 module.
        module = dynamic_cast<VDeviceModule*>(h.controller->Maps().at(0).get());
        // A false result means the plug succeeded; the frame exists only after it.
        EXPECT_FALSE(h.controller->PlugMemoryMap(kQV6Id, 1, 0, false));
        // The frame is put into a shown 760 by 480 host and pending events run, so the visibility
        // and geometry checks see a laid-out window.
        host.resize(760, 480);
        Window()->setParent(&host);
        host.show();
        QCoreApplication::processEvents();
    }
    QWidget* Window() const { return dynamic_cast<QWidget*>(module->GetFrame()); }
    TDeviceFrame& Frame() const { return *dynamic_cast<TDeviceFrame*>(module->Frame()); }
    template <class T>
    T* Find(const QString& name) const {
        return Window()->findChild<T*>(name);
    }
    template <class T>
    T* Find(const char* name) const {
        return Find<T>(QString::fromLatin1(name));
    }
    // The focus-out event ends the edit the way leaving the field would, and Refresh carries the
    // change through the settings. A missing edit fails the test but returns only from this
    // helper.
    void Type(const char* name, const QString& text) {
        QLineEdit* edit = Find<QLineEdit>(name);
        ASSERT_NE(nullptr, edit) << name;
        edit->setText(text);
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(edit, &out);
        h.controller->Settings()->Refresh();
    }

    // Declared before the harness, so the terminal is built before registration and destroyed
    // after the harness.
    VOrvTerminal terminal;
    test::ControllerHarness h;
    QWidget host;
    VDeviceModule* module = nullptr;
};

TEST(FrameQV6V1, DesignedControlsAndRows) {
    Framed f;
    ASSERT_NE(nullptr, f.Window());
    EXPECT_EQ("FrameQV6", f.Window()->objectName());
    EXPECT_TRUE(f.h.app.developerErrors.empty());
    auto* pages = f.Find<QTabWidget>("PageControlQV6");
    ASSERT_NE(nullptr, pages);
    std::vector<std::string> sheets;
    for (int i = 0; i < pages->count(); ++i) {
        // Only visible tabs whose page name starts with Sheet are counted, in tab order.
        if (pages->isTabVisible(i) && pages->widget(i)->objectName().startsWith("Sheet")) {
            sheets.push_back(pages->widget(i)->objectName().toStdString());
        }
    }
    EXPECT_EQ((std::vector<std::string>{"SheetGeneral", "SheetNumbers", "SheetDIns", "SheetDOuts"}), sheets);
    // The virtual inputs page exists although its tab is not among the visible ones.
    EXPECT_NE(nullptr, f.Find<QWidget>("SheetVDins"));

    for (const char* name : {"EditStationName", "EditPIN", "ComboSCA", "MemoModemInits", "CheckStateToT0",
                             "CheckPINAuth", "CheckSendOnMsgQV6", "CheckSendOffMsgQV6", "CheckMainPwrOnQV6",
                             "CheckMainPwrOffQV6", "EditOnMsg", "EditOffMsg", "EditMainPwrOnMsg",
                             "EditMainPwrOffMsg", "EditInternationalPrefix", "CheckAlwaysInterNumber",
                             "EditPulseTime"}) {
        EXPECT_NE(nullptr, f.Find<QWidget>(name)) << name;
    }
    EXPECT_EQ(QString::fromUtf8("Posílat stav vždy i na T0"), f.Find<QCheckBox>("CheckStateToT0")->text());
    EXPECT_EQ(QString::fromUtf8("Vyžadovat autentifikaci PINem"), f.Find<QCheckBox>("CheckPINAuth")->text());

    // Row 7 sits 7 pitches below each template.
    const struct {
        const char* pattern;
        const char* templ;
    } rows[] = {
        {"LabelPhoneNumber%1", "TelTemplLabel"}, {"EditPhoneNumber%1", "TelTemplPhone"},
        {"CheckAcceptSMSfrom%1", "TelTemplAccept"}, {"CheckEventsTo%1", "TelTemplSend"},
        {"EditDinName%1", "DInTemplName"}, {"CheckDigInMent%1", "DInTemplMent"},
        {"EditDinMessHL%1", "DInTemplMsgHL"}, {"EditDoutPulse%1", "DOutTemplImp"},
        {"CheckDigOutMent%1", "DOutTemplMent"},
    };
    for (const auto& r : rows) {
        const QWidget* templ = f.Find<QWidget>(r.templ);
        const QWidget* last = f.Find<QWidget>(QString::fromLatin1(r.pattern).arg(7));
        ASSERT_NE(nullptr, templ) << r.templ;
        ASSERT_NE(nullptr, last) << r.pattern;
        EXPECT_EQ(templ->y() + 161, last->y()) << r.pattern;
    }
    // Row labels count from 1, so row 7 reads T8 and 8.
    EXPECT_EQ("T8", f.Find<QLabel>("LabelPhoneNumber7")->text());
    EXPECT_EQ("8", f.Find<QLabel>("LabelDin7")->text());

    // The eight "Vše" boxes, 2 pixels below their labels.
    const struct {
        const char* check;
        const char* label;
    } groups[] = {
        {"CheckTelAcceptSMSAll", "LabelTelsAllAccept"}, {"CheckTelSendEventsAll", "LabelTelsAllSend"},
        {"CheckDinLHAll", "LabelDinAllMessLH"},         {"CheckDinHLAll", "LabelDinAllMessHL"},
        {"CheckDinCplAll", "LabelDinAllNegMent"},       {"CheckDinMentionAll", "LabelDinAllNegMent"},
        {"CheckDoutCplAll", "LabelDoutAllNegMent"},     {"CheckDoutMentionAll", "LabelDoutAllNegMent"},
    };
    // Two pairs of boxes share a label, so eight boxes are checked against six labels.
    for (const auto& g : groups) {
        ASSERT_NE(nullptr, f.Find<QWidget>(g.check)) << g.check;
        EXPECT_EQ(f.Find<QWidget>(g.label)->y() + 2, f.Find<QWidget>(g.check)->y()) << g.check;
    }

    // Inputs are hinted by their index from 0, phones by their number.
    EXPECT_TRUE(f.Find<QWidget>("CheckDigInCpl0")->toolTip().endsWith("0"))
        << f.Find<QWidget>("CheckDigInCpl0")->toolTip().toStdString();
    EXPECT_TRUE(f.Find<QWidget>("CheckAcceptSMSfrom0")->toolTip().endsWith("T1"))
        << f.Find<QWidget>("CheckAcceptSMSfrom0")->toolTip().toStdString();
}

// The service-centre box holds the list but is disabled, as is the modem
// initialisation: the device keeps neither.
TEST(FrameQV6V1, BoxesTheDeviceKeepsNothingOfAreDisabled) {
    Framed f;
    auto* sca = f.Find<QComboBox>("ComboSCA");
    ASSERT_NE(nullptr, sca);
    // Both lines of the written list are loaded, even though the combo is disabled.
    EXPECT_EQ(2, sca->count());
    EXPECT_EQ("O2 +420602909909", sca->itemText(0));
    EXPECT_FALSE(sca->isEnabled());
    EXPECT_FALSE(f.Find<QLineEdit>("MemoModemInits")->isEnabled());
    EXPECT_TRUE(f.Find<QLineEdit>("EditStationName")->isEnabled());
}

// At the basic level the check is hidden and numbers still become
// international; above it the check shows.
TEST(FrameQV6V1, InternationalCheckShowsAboveTheBasicLevel) {
    // Levels 0 and 1 differ only in whether the check is visible. The stored number and the shown
    // text are expected the same at both.
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        Framed f(level);
        EXPECT_EQ(level > 0, !f.Find<QCheckBox>("CheckAlwaysInterNumber")->isHidden());
        f.Type("EditPhoneNumber0", "602123456");
        // The stored bytes end in a zero byte, which has to be appended explicitly to compare as
        // std::string.
        EXPECT_EQ(std::string("0C91246020214365") + '\0', f.module->Layout()->Text(qv6TelNumbers, 0)->GetBytes());
        EXPECT_EQ("+420602123456", f.Find<QLineEdit>("EditPhoneNumber0")->text().toStdString());
    }
}

// The terminal dropped onto the page control becomes its last, active tab
// with image 5; another control dropped changes nothing.
TEST(FrameQV6V1, DroppingTheTerminal) {
    Framed f;
    QTabWidget* pages = f.Find<QTabWidget>("PageControlQV6");
    // The terminal's form sits on a page, and that page is the tab being moved.
    QWidget* sheet = f.terminal.Form()->parentWidget();
    ASSERT_NE(nullptr, sheet);
    // The terminal's tab is moved to the front and tab 1 is made current, so a real drop has
    // something to change.
    pages->tabBar()->moveTab(pages->indexOf(sheet), 0);
    pages->setCurrentIndex(1);
    // Dropping any other control leaves the tab order and the current tab as they were.
    f.Frame().DockDrop(pages, f.Find<QWidget>("EditPIN"), 10, 10);
    EXPECT_EQ(0, pages->indexOf(sheet));
    EXPECT_EQ(1, pages->currentIndex());
    // Dropping the terminal's own form moves its page to the end, makes it current and sets its
    // image index to 5.
    f.Frame().DockDrop(pages, f.terminal.Form(), 10, 10);
    EXPECT_EQ(pages->count() - 1, pages->indexOf(sheet));
    EXPECT_EQ(pages->count() - 1, pages->currentIndex());
    EXPECT_EQ(5, sheet->property("imageIndex").toInt());
}

}  // namespace
}  // namespace qv
