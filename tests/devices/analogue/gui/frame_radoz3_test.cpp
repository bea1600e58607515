// The 19-D3-82 frame offscreen, as the program registers it: the sheets and
// rows of each firmware line, the user tree of 3.x with its buttons, the
// message and input buttons that open their selections, the details button,
// the check the user level shows, and unplugging.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/analogue/gui/analogue_devices_gui.h"
#include "devices/analogue/gui/frame_radoz3.h"
#include "devices/analogue/radoz3_module.h"
#include "settings/analogue_inputs.h"
#include "settings/global_users.h"
#include "settings/gui/global_user_tree.h"
#include "settings/list_windows.h"
#include "settings/user_lists.h"
#include "tests/app/controller_harness.h"
#include "tests/core/gui/qt_app.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

// The details window as the frame reaches it: which input it shows.
class ShownAnaInput : public IAnaInWindow {
public:
    // Both input kinds record the same pointer, so the test can compare it against the input it
    // expects whichever call the frame made.
    void ShowInputB(VOneAnaInputB* input) override { shown = input; }
    void ShowInputW(VOneAnaInputW* input) override { shown = input; }
    const void* ShownInput() const override { return shown; }
    // Releasing any settings clears the record, whichever input it held.
    void ReleaseSettingsOf(const VSettingTop*) override { shown = nullptr; }
    void SetCaption(const std::string&) override {}
    TAnaInControls DialogControls() override { return {}; }
    // This stays null until the frame shows an input.
    const void* shown = nullptr;
};

// The user-list window as the buttons reach it: which selection it shows.
class ShownSelection : public IUserListWindow {
public:
    VUserList* GetModel() const override { return model; }
    // Only the selection is kept; the second argument is ignored.
    void SetModel(VUserList* selection, VUserList2VTV*) override { model = selection; }
    void ShowCounts(int, int) override {}
    void SetCaption(const std::string& text) override { caption = text; }
    void UpdateCaption() override {}
    void SetOwner(TListOwnerNotify) override {}
    // Shows are counted rather than flagged, and the tests ask only for at least one.
    void ShowWindow() override { ++shows; }
    VUserList* model = nullptr;
    std::string caption;
    int shows = 0;
};

struct Framed {
    explicit Framed(int major, int minor = 0) {
        RegisterAnalogueDevicesGui(h.modules, TDeviceFrameServices{});
        h.store.Enable("19__D3__82");
        h.store.appInfo.WriteString("Options\\Project", "InternationalPrefix", "+420");
        TAppContext context = h.Context();
        // The fakes go into this copy of the context before the controller is created from it.
        context.ListWindows = &windows;
        h.controller = std::make_unique<TQVADCdect>(h.port, context);
        h.controller->ResetMemorySize();
        module = dynamic_cast<VPluggedMemoryMap19__D3__82*>(h.controller->Maps().at(0).get());
        host.setObjectName("FormMain");
        host.resize(760, 480);
        EXPECT_TRUE(Plug(major, minor));
    }
    // Success needs PlugMemoryMap to return false and a frame to place. Because of &&, Place is
    // skipped when the plug fails.
    bool Plug(int major, int minor) { return !h.controller->PlugMemoryMap(kR3Id, major, minor, false) && Place(); }
    // This reparents whatever frame the module has now. UnplugAndPlugAnotherLine calls it directly
    // after construct builds a new line.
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
    QTabWidget* Pages() const { return Find<QTabWidget>("PageControlRADOZ3"); }
    std::vector<std::string> Sheets() const {
        std::vector<std::string> sheets;
        for (int i = 0; i < Pages()->count(); ++i) {
            if (Pages()->isTabVisible(i)) sheets.push_back(Pages()->widget(i)->objectName().toStdString());
        }
        return sheets;
    }
    bool Shown(const std::string& name) const {
        auto* w = Find<QWidget>(name);
        return w && !w->isHidden();
    }
    // The refresh lets clicks and layout edits reach the module and its frame before counts,
    // entries or texts are read.
    void Tick() { h.controller->Settings()->Refresh(); }

    // The fakes are declared before h, so they are destroyed after the controller that reaches
    // them through the context.
    ShownAnaInput ana;
    ShownSelection selection;
    // Members not named here are value-initialised.
    TListWindows windows{.FormUserList = &selection, .FormAnaIn = &ana};
    test::ControllerHarness h;
    QWidget host;
    VPluggedMemoryMap19__D3__82* module = nullptr;
};

TEST(R3Frame, TheSheetsAndRowsOfEachLine) {
    const struct {
        int major;
        std::vector<std::string> sheets;
        // This is true only for 3.x, which has the user sheet and its buttons.
        bool users;
    } lines[] = {
        {1, {"SheetGeneral", "SheetNumbers", "SheetMsg", "SheetCounters", "SheetDIns", "SheetDOuts", "SheetAIns"},
         false},
        {2, {"SheetGeneral", "SheetNumbers", "SheetMsg", "SheetCounters", "SheetDIns", "SheetDOuts", "SheetAIns"},
         false},
        {3, {"SheetGeneral", "SheetUsers", "SheetMsg", "SheetCounters", "SheetDIns", "SheetDOuts", "SheetAIns"},
         true},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.major);
        Framed f(line.major);
        ASSERT_NE(nullptr, f.Pages());
        EXPECT_EQ(line.sheets, f.Sheets());
        EXPECT_EQ(nullptr, f.Find<QWidget>("SheetCredit"));
        // Four output rows; no bar where every channel has its row.
        for (int r = 0; r < 8; ++r) EXPECT_EQ(r < 4, f.Shown("EditDoutName" + std::to_string(r))) << r;
        for (const char* bar : {"SBarDigIn", "SBarAnaIn", "SBarCounters"}) EXPECT_FALSE(f.Shown(bar)) << bar;
        // All eight analogue rows keep their hysteresis edit and details button on every line.
        for (int r = 0; r < 8; ++r) {
            EXPECT_TRUE(f.Shown("EditAinMHHyst" + std::to_string(r))) << r;
            EXPECT_TRUE(f.Shown("ButtonAinDetail" + std::to_string(r))) << r;
        }
        // Labels are 1-based, so row index 7 reads "8".
        EXPECT_EQ("8", f.Find<QLabel>("LabelAin7")->text().toStdString());
        // 3.x: the users' buttons of the inputs and messages, a pulse edit a
        // row; 1.x and 2.x: one pulse edit for output 1, the phones.
        EXPECT_EQ(line.users, f.Shown("BtnDinUsersHL7"));
        EXPECT_EQ(line.users, f.Shown("BtnPowerUp"));
        EXPECT_EQ(line.users, f.Shown("EditDoutImpLen3"));
        EXPECT_EQ(line.users, f.Shown("CheckPSOutOff"));
        EXPECT_EQ(line.users, f.Shown("LabelDoutImpulsLen"));
        EXPECT_EQ(!line.users, f.Shown("EditPulseTime"));
        EXPECT_EQ(!line.users, f.Shown("EditPhoneNumber7"));
        // These two are shown whatever the line.
        EXPECT_TRUE(f.Shown("CheckNotAuth2"));
        EXPECT_TRUE(f.Shown("RLabelAInCpl"));
    }
}

// The user tree adds and deletes users of the list; a deleted user leaves
// every selection.
TEST(R3Frame, TheUserTreeEditsTheListAndTheSelections) {
    // Only 3.x has the user tree, so the frame is plugged as 3.0.
    Framed f(3);
    auto* frame = dynamic_cast<TFrameRADOZ3*>(f.module->Frame());
    ASSERT_NE(nullptr, frame);
    ASSERT_NE(nullptr, frame->UserTreeBinding());
    QTreeView* tree = frame->UserTree();
    ASSERT_NE(nullptr, tree);
    auto* add = f.Find<QAbstractButton>("BtnAddGlobalUser");
    auto* del = f.Find<QAbstractButton>("BtnDelGlobalUser");
    ASSERT_NE(nullptr, add);
    ASSERT_NE(nullptr, del);
    // The button is not checkable, so each click is a separate add rather than a toggle. Two
    // clicks give two users.
    EXPECT_FALSE(add->isCheckable());
    add->click();
    add->click();
    f.Tick();
    VGlobalUserList* users = f.module->GlobalUsers();
    EXPECT_EQ(2, users->UserCount());
    EXPECT_EQ(2, tree->model()->rowCount());
    VUserList* lh1 = f.module->EventUsers(0);
    // The ASSERT makes sure the selection accepted user 1 before the deletion is checked.
    ASSERT_TRUE(lh1->AddUser(1));
    // The first tree row is made current, so the delete below acts on it.
    tree->setCurrentIndex(tree->model()->index(0, 0));
    del->click();
    f.Tick();
    EXPECT_EQ(1, users->UserCount());
    // With the count down from 2 to 1, the selection still holds one entry, read back as 0.
    EXPECT_EQ(std::vector<std::uint8_t>({0}), lh1->Entries());
}

// A message's button and an input's users' button open their selections;
// a details button shows its input.
TEST(R3Frame, ButtonsOpenTheirSelectionsAndInputs) {
    Framed f(3);
    auto* power = f.Find<QToolButton>("BtnPowerDown");
    ASSERT_NE(nullptr, power);
    power->click();
    // The power-down button opens the selection of event code kR3PowerUpCode + 1, the one after
    // power-up.
    EXPECT_EQ(f.module->EventUsers(kR3PowerUpCode + 1), f.selection.model);
    EXPECT_GE(f.selection.shows, 1);
    f.Find<QToolButton>("BtnDinUsersLH2")->click();
    // The LH2 button maps to R3DinEventCode(2, false).
    EXPECT_EQ(f.module->EventUsers(R3DinEventCode(2, false)), f.selection.model);
    auto* detail = f.Find<QToolButton>("ButtonAinDetail5");
    ASSERT_NE(nullptr, detail);
    // The button is not checkable, so a click only shows the input and leaves no toggled state.
    EXPECT_FALSE(detail->isCheckable());
    detail->click();
    // The fake stores whichever input was shown; for row 5 it must be AnaInputB(5).
    EXPECT_EQ(f.module->AnaInputB(5), f.ana.shown);
}

TEST(R3Frame, TheUserLevelShowsTheInternationalCheckWithoutARebuild) {
    Framed f(1, 7);
    // Going 0, 1, 0 checks that the hide is undone and then redone on the same frame.
    for (const auto& [level, hidden] : {std::pair{0, true}, std::pair{1, false}, std::pair{0, true}}) {
        f.h.app.userLevel = level;
        f.module->UpdateView();
        // The check must exist on 1.x, since Find's result is used without a null check; only its
        // hidden state changes.
        EXPECT_EQ(hidden, f.Find<QWidget>("CheckAlwaysInterNumber")->isHidden()) << level;
    }
}

// Unplugging frees the frame and its rows; 3.x after 1.x shows the users.
TEST(R3Frame, UnplugAndPlugAnotherLine) {
    Framed f(1, 7);
    f.module->Unplug();
    // After Unplug the module has no frame.
    EXPECT_EQ(nullptr, f.Window());
    // The five channel counts are summed, and the test expects 0 once the module is unplugged.
    EXPECT_EQ(0, f.module->DInCount() + f.module->DOutCount() + f.module->AInCount() + f.module->PhoneCount() +
                     f.module->CounterCount());
    // construct rebuilds the same module object as 3.0, and its score must reach kScoreSupported.
    // No PlugMemoryMap call is made.
    ASSERT_GE(f.module->construct(kR3Id, 3, 0, true), kScoreSupported);
    // Place parents the new frame to the host that the 1.x frame used.
    ASSERT_TRUE(f.Place());
    EXPECT_NE(std::vector<std::string>{}, f.Sheets());
    EXPECT_TRUE(f.Shown("VSTGlobalUserList"));
    // SheetNumbers exists on 3.x, but its tab is hidden, as in the sheets table where 3.x lists
    // SheetUsers instead.
    EXPECT_FALSE(f.Pages()->isTabVisible(f.Pages()->indexOf(f.Find<QWidget>("SheetNumbers"))));
}

}  // namespace
}  // namespace qv
