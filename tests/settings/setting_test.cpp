/*
 * These tests cover VSettingTop, which owns the settings made through it and runs refresh cycles
 * over them. A cycle calls revert-if-clean, repeats constraint passes until none reports a change
 * or a bound is reached, then refreshes. Revert and commit requests change that order, and TBusy
 * holds cycles back until it ends. Recorder logs every virtual call it receives, so each test can
 * compare the call order. Further tests cover operation codes, colours, the order in which
 * settings are freed, and text lookup.
 */
#include "settings/setting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/settings/fake_services.h"

namespace qv {
namespace {

// Records the operations it receives; its constraint step changes something
// for the first `pushes` passes of every cycle.
class Recorder : public VSetting {
public:
    // `owner` may be null, which gives a setting that stands alone outside any root.
    Recorder(VSetting* owner, std::vector<std::string>& log, std::string name)
        : VSetting(owner), log_(log), name_(std::move(name)) {}
    ~Recorder() override { log_.push_back(name_ + ":destroyed"); }

    bool RevertIfClean() override { return Note("revertIfClean"); }
    bool ApplyConstraint() override {
        // The pass number and "+warn" are logged so the tests can see when warnings are allowed.
        // -9 stands for having no root.
        Note("constraint@" + std::to_string(top ? top->GetPass() : -9) +
             (top && top->WarningsAllowed() ? "+warn" : ""));
        // The post-increment reports a change for the first `pushes` calls. With pushes 2, calls 0
        // and 1 return true and call 2 returns false: three passes.
        return constraintCalls++ < pushes;
    }
    bool RevertAndShow() override { return Note("revertAndShow"); }
    bool CommitAndShow() override {
        Note("commitAndShow");
        return VSetting::CommitAndShow();
    }
    void Refresh() override {
        Note("refresh");
        VSetting::Refresh();
    }
    bool IsModified() const override { return modified; }
    bool HasError(bool) const override { return error; }
    void ApplyColor() override { ++colorApplied; }
    // Changed marks the setting unclean, and the fake services count it as one configuration
    // change.
    void MakeUnclean() { Changed(this); }

    int pushes = 0;
    int constraintCalls = 0;
    bool modified = false;
    bool error = false;
    int colorApplied = 0;
    // Add sets this pointer; Recorders made directly leave it null.
    VSettingTop* top = nullptr;

private:
    bool Note(const std::string& what) {
        log_.push_back(name_ + ":" + what);
        // Returning false makes every logged override report no change.
        return false;
    }
    std::vector<std::string>& log_;
    std::string name_;
};

class SettingsRoot : public ::testing::Test {
protected:
    Recorder* Add(const std::string& name) {
        auto* r = top.Make<Recorder>(log, name);
        r->top = &top;
        return r;
    }
    test::FakeServices services;
    std::vector<std::string> log;
    VSettingTop top{services};
};

TEST_F(SettingsRoot, ConstraintPassesStopWhenNothingChangesOrAtTheBound) {
    struct Case {
        int pushes;
        int expectedPasses;
    };
    // Three registered settings: the bound is 3 + 10 passes.
    for (const Case c : {Case{0, 1}, Case{2, 3}, Case{1000, 13}}) {
        std::vector<std::string> rlog;
        VSettingTop root{services};
        auto* pusher = root.Make<Recorder>(rlog, "a");
        root.Make<Recorder>(rlog, "b");
        root.Make<Recorder>(rlog, "c");
        pusher->pushes = c.pushes;
        root.Refresh();
        EXPECT_EQ(pusher->constraintCalls, c.expectedPasses) << c.pushes;
        EXPECT_EQ(root.GetPass(), -1);
    }
}

TEST_F(SettingsRoot, CycleOrderAndWarningsOnlyInTheFirstPass) {
    Recorder* a = Add("a");
    a->pushes = 1;
    top.Refresh();
    const std::vector<std::string> expected = {"a:revertIfClean", "a:constraint@0+warn", "a:constraint@1",
                                               "a:refresh"};
    EXPECT_EQ(log, expected);
}

TEST_F(SettingsRoot, RevertReplacesTheConstraintsAndCommitComesLast) {
    Add("a");
    top.Refresh();
    log.clear();
    {
        // Requests made while a cycle is held back both land in the next one.
        VSettingTop::TBusy busy(&top);
        top.RequestRevert();
        top.RequestCommit();
        EXPECT_TRUE(log.empty());
    }
    top.Refresh();
    // A revert takes the place of revert-if-clean and the constraint passes, and the commit comes
    // after the refresh.
    const std::vector<std::string> expected = {"a:revertAndShow", "a:refresh", "a:commitAndShow"};
    EXPECT_EQ(log, expected);
}

TEST_F(SettingsRoot, IdleRefreshDoesNothingAndAChangeWakesIt) {
    Recorder* a = Add("a");
    top.Refresh();
    log.clear();
    // After a finished cycle, Refresh does nothing until a setting changes again.
    top.Refresh();
    EXPECT_TRUE(log.empty());

    a->MakeUnclean();
    EXPECT_EQ(services.configChanged, 1);
    top.Refresh();
    EXPECT_FALSE(log.empty());
    log.clear();
    top.Refresh();
    EXPECT_TRUE(log.empty());
}

TEST_F(SettingsRoot, NoCycleAndNoWarningWhileTheImageWrites) {
    Recorder* a = Add("a");
    a->MakeUnclean();
    {
        VSettingTop::TBusy busy(&top);
        // While TBusy is held, warnings are off and Refresh runs no cycle. The pending cycle runs
        // once it ends.
        EXPECT_FALSE(top.WarningsAllowed());
        top.Refresh();
        EXPECT_TRUE(log.empty());
    }
    top.Refresh();
    EXPECT_FALSE(log.empty());
}

TEST_F(SettingsRoot, OperationCodes) {
    Recorder* a = Add("a");
    // OpRefresh returns false and leaves the setting clean.
    EXPECT_FALSE(top.DoOperation(OpRefresh));
    EXPECT_FALSE(a->IsDirty());
    log.clear();
    // Codes without an operation do nothing.
    EXPECT_FALSE(top.DoOperation(static_cast<VSettingOperation>(10)));
    EXPECT_FALSE(top.DoOperation(static_cast<VSettingOperation>(-1)));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(top.DoOperation(OpLoadFromXml));  // the base loads nothing and succeeds
    EXPECT_TRUE(top.DoOperation(OpSaveToXml));
}

TEST_F(SettingsRoot, RefreshColours) {
    struct Case {
        bool unclean, modified, error;
        TColor color;
    };
    // Only modified gives blue. Unclean overrides modified and gives black. An error gives red.
    // ApplyColor runs once for a colour other than black, and never for black.
    for (const Case c : {Case{false, false, false, VSetting::ColorBlack},
                         Case{false, true, false, VSetting::ColorBlue},
                         Case{true, true, false, VSetting::ColorBlack},
                         Case{true, false, true, VSetting::ColorRed}}) {
        Recorder r(nullptr, log, "r");
        r.modified = c.modified;
        r.error = c.error;
        if (c.unclean) r.MakeUnclean();
        r.Refresh();
        EXPECT_EQ(r.GetColor(), c.color);
        EXPECT_EQ(r.colorApplied, c.color == VSetting::ColorBlack ? 0 : 1);
        // A commit brings the normal colour back.
        r.CommitAndShow();
        EXPECT_EQ(r.GetColor(), VSetting::ColorBlack);
    }
}

TEST(SettingsRootOwnership, FreesInRegistrationOrderAndForgetsEarlierFrees) {
    std::vector<std::string> log;
    test::FakeServices services;
    {
        VSettingTop top{services};
        auto* a = top.Make<Recorder>(log, "a");
        auto* b = top.Make<Recorder>(log, "b");
        top.Make<Recorder>(log, "c");
        // Destroy frees the setting at once, so "b:destroyed" is logged first.
        top.Destroy(b);
        EXPECT_EQ(top.RegisteredCount(), 2);
        // A setting owned by another setting is not registered with the root.
        Recorder child(a, log, "x");
        EXPECT_EQ(top.RegisteredCount(), 2);
    }
    const std::vector<std::string> expected = {"b:destroyed", "x:destroyed", "a:destroyed", "c:destroyed"};
    EXPECT_EQ(log, expected);
}

// Frees another setting when it is reverted, as a handler might.
class Freeing : public Recorder {
public:
    Freeing(VSetting* owner, std::vector<std::string>& log, VSettingTop& top, VSetting*& victim)
        : Recorder(owner, log, "freeing"), top_(top), victim_(victim) {}
    bool RevertAndShow() override {
        // The test's pointer is cleared after the free, before the logged revert.
        top_.Destroy(victim_);
        victim_ = nullptr;
        return Recorder::RevertAndShow();
    }

private:
    VSettingTop& top_;
    VSetting*& victim_;
};

TEST(SettingsRootOwnership, FreedSettingsLeaveTheOthersInTheOrderTheyWereMade) {
    std::vector<std::string> log;
    test::FakeServices services;
    VSettingTop top{services};
    std::vector<Recorder*> made;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) made.push_back(top.Make<Recorder>(log, name));
    // Most of them freed, the first and the last among them: the registry is
    // packed, and what stays keeps its order before the settings made later.
    for (size_t i : {0, 2, 3, 5}) top.Destroy(made[i]);
    top.Make<Recorder>(log, "g");
    EXPECT_EQ(top.RegisteredCount(), 3);
    log.clear();
    top.DoOperation(OpRevertAndShow);
    EXPECT_EQ(log, (std::vector<std::string>{"b:revertAndShow", "e:revertAndShow", "g:revertAndShow"}));

    // A setting freed while an operation runs over the registry is skipped,
    // and the operation goes on with the rest.
    VSetting* victim = nullptr;
    top.Make<Freeing>(log, top, victim);
    victim = top.Make<Recorder>(log, "h");
    top.Make<Recorder>(log, "i");
    log.clear();
    // `freeing` comes before h and frees it, so h's revert is skipped while i still runs. That
    // leaves b, e, g, freeing and i: 5 registered.
    top.DoOperation(OpRevertAndShow);
    EXPECT_EQ(log, (std::vector<std::string>{"b:revertAndShow", "e:revertAndShow", "g:revertAndShow",
                                             "h:destroyed", "freeing:revertAndShow", "i:revertAndShow"}));
    EXPECT_EQ(top.RegisteredCount(), 5);
}

TEST(EepromText, SectionDefaultsToEeprom) {
    test::FakeServices services;
    // The fake joins section, key and default, so the result shows which section was used.
    services.suffixedText = [](const std::string& section, const std::string& key, const std::string& def) {
        return section + "/" + key + "/" + def;
    };
    VSettingTop top{services};
    std::string text;
    // Without a section argument, the lookup uses "EEPROM".
    top.GetEepromText("HintX", "Nápověda", text);
    EXPECT_EQ(text, "EEPROM/HintX/Nápověda");
    top.GetEepromText("Yes", "Ano", text, "Common");
    EXPECT_EQ(text, "Common/Yes/Ano");
}

TEST(SettingText, BaseGetAsTextNamesTheClass) {
    std::vector<std::string> log;
    Recorder r(nullptr, log, "r");
    std::string text;
    // The base getAsText gives a text naming the class and the index.
    r.getAsText(3, text);
    EXPECT_EQ(text, "Recorder.getAsText(3) not implemented");
}

}  // namespace
}  // namespace qv
