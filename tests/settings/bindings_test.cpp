// The contract of the bindings, with controls without a window: the edit
// cycle (error, colours, Enter, Escape, leaving), what each kind shows and
// reads back, unbinding and rebinding, and what becomes of a control when its
// binding goes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "core/format_settings.h"
#include "settings/choice_bindings.h"
#include "settings/codecs.h"
#include "settings/constraints.h"
#include "settings/edit_bindings.h"
#include "settings/string_bindings.h"
#include "tests/debug_alerts.h"
#include "tests/settings/binding_graph.h"
#include "tests/settings/fake_controls.h"
#include "tests/settings/fake_services.h"

namespace qv {
namespace {

using test::Fake;
using test::FakeCheck;
using test::FakeCombo;
using test::FakeImage;
using test::FakePaint;
using test::FakeSlider;
using test::FakeText;
using test::FakeWidget;
using test::NewWidget;

// Builds the expected word for hours and minutes with zero seconds, through the encoder the
// binding uses. The error flag is dropped, so only valid inputs belong here.
std::uint16_t EncodeLogTimeOf(int hours, int minutes) {
    bool error = false;
    return EncodeLogTime(std::to_string(hours), std::to_string(minutes), "0", error);
}

// Records what is drawn; every character 6 pixels wide, lines 10 high.
class RecordingCanvas : public ICanvas {
public:
    // Only the fill is kept; the pen colour is not recorded.
    struct Rect {
        int x1, y1, x2, y2;
        TColor fill;
    };
    RecordingCanvas(int width, int height) : width_(width), height_(height) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Fixed metrics make label positions computable: a text of n bytes is 6n wide, and every line
    // is 10 high, the one-line gap the label tests check.
    int TextWidth(const std::string& text) const override { return 6 * static_cast<int>(text.size()); }
    int TextHeight(const std::string& /*text*/) const override { return 10; }
    void Rectangle(int x1, int y1, int x2, int y2, TColor /*pen*/, TColor fill) override {
        rects.push_back({x1, y1, x2, y2, fill});
    }
    // Only the starting y of each line is kept.
    void Line(int /*x1*/, int y1, int /*x2*/, int /*y2*/, TColor /*pen*/) override { lines.push_back(y1); }
    // Keyed by text, so a text drawn twice keeps only its last y; count() tells only whether it
    // was drawn.
    void TextOut(int /*x*/, int y, const std::string& text, TColor /*color*/) override { texts[text] = y; }

    std::vector<Rect> rects;
    std::vector<int> lines;
    std::map<std::string, int> texts;

private:
    int width_, height_;
};

// services is declared before top, so it exists when top is constructed with it; SetUp then points
// services back at top.
class Bindings : public ::testing::Test {
protected:
    void SetUp() override {
        services.settings = &top;
        top.Refresh();
    }
    // Builders end with a commit, so everything starts clean and shown.
    void Built() {
        top.RequestCommit();
        services.configChanged = 0;
    }

    test::FakeServices services;
    VSettingTop top{services};
};

// --- The edit cycle ------------------------------------------------------------

TEST_F(Bindings, InvalidTextIsRedAtTheNextRefreshAndEnterCommitsTheFallback) {
    auto* byte = top.Make<VSettingByte>();
    auto edit = NewWidget();
    auto* binding = byte->MakeDependant<VSettingByte2Interval>(Fake<FakeText>(edit), "", 0, 10, 100);
    byte->LoadValue(42);
    Built();
    EXPECT_EQ(edit->text, "42");
    EXPECT_TRUE(edit->enabled && edit->visible);

    // The leading letter makes the text unparsable: the binding flags an error and keeps the old
    // value, and the red colour appears only at the next refresh.
    edit->Type("x42");
    EXPECT_TRUE(binding->GetErrorFlag());
    EXPECT_EQ(byte->GetValue(), 42);  // the fallback: the value it had
    top.Refresh();
    EXPECT_EQ(edit->color, VSetting::ColorRed);

    const int configChanges = services.configChanged;
    // Enter commits the fallback 42, rewrites the text, clears the error and selects all the text.
    EXPECT_TRUE(edit->Key(KeyEnter));
    EXPECT_EQ(edit->text, "42");  // rewritten from the committed value
    EXPECT_FALSE(binding->GetErrorFlag());
    EXPECT_EQ(edit->color, VSetting::ColorBlack);
    EXPECT_EQ(edit->selectAll, 1);
    // The binding's own write of the text is not typing.
    EXPECT_TRUE(binding->IsClean());
    EXPECT_EQ(services.configChanged, configChanges);

    edit->Type("250");  // out of range: the limit, with an error
    EXPECT_EQ(byte->GetValue(), 100);
    // Leaving the edit commits the clamped 100 and writes it back as the text.
    edit->Leave();
    EXPECT_EQ(edit->text, "100");
    EXPECT_EQ(byte->GetCommittedValue(), 100);
}

TEST_F(Bindings, EscapeRevertsEverySettingNotOnlyItsOwn) {
    auto* a = top.Make<VSettingByte>();
    auto* b = top.Make<VSettingByte>();
    auto editA = NewWidget();
    auto editB = NewWidget();
    a->MakeDependant<VSettingByte2Interval2>(Fake<FakeText>(editA), 0, 255);
    b->MakeDependant<VSettingByte2Interval2>(Fake<FakeText>(editB), 0, 255);
    a->LoadValue(1);
    b->LoadValue(2);
    Built();

    editA->Type("11");
    editB->Type("22");
    top.Refresh();
    // Escape in one edit reverts both settings to their committed values and rewrites both texts,
    // though only editA got the key.
    EXPECT_TRUE(editA->Key(KeyEscape));
    EXPECT_EQ(a->GetValue(), 1);
    EXPECT_EQ(b->GetValue(), 2);
    EXPECT_EQ(editA->text, "1");
    EXPECT_EQ(editB->text, "2");
    EXPECT_EQ(editA->selectAll, 1);
}

TEST_F(Bindings, LeavingAnUntouchedEditCommitsNothing) {
    auto* byte = top.Make<VSettingByte>();
    auto* other = top.Make<VSettingByte>();
    auto edit = NewWidget();
    byte->MakeDependant<VSettingByte2Interval2>(Fake<FakeText>(edit), 0, 255);
    other->MakeDependant<VSettingByte2Interval2>(nullptr, 0, 255);
    Built();
    // A value changed elsewhere and not yet confirmed stays uncommitted.
    other->LoadValue(9);
    // Leaving an edit nobody typed into commits nothing, so other's 9 stays pending. Once
    // something is typed, leaving commits every pending value, other's 9 included.
    edit->Leave();
    EXPECT_EQ(other->GetCommittedValue(), 0);
    edit->Type("5");
    edit->Leave();
    EXPECT_EQ(other->GetCommittedValue(), 9);
    EXPECT_EQ(byte->GetCommittedValue(), 5);
}

TEST_F(Bindings, ACleanBindingWhoseValueAConstraintMovedIsBlue) {
    auto* low = top.Make<VSettingByte>();
    auto* high = top.Make<VSettingByte>();
    auto lowEdit = NewWidget();
    auto highEdit = NewWidget();
    low->MakeDependant<VSettingByte2Interval2>(Fake<FakeText>(lowEdit), 0, 255);
    high->MakeDependant<VSettingByte2Interval2>(Fake<FakeText>(highEdit), 0, 255);
    // The constraint keeps high at or above low: typing 50 into the low edit pulls high from 0 up
    // to 50.
    low->MakeDependant<VSB_ConstraintLEGE>(high, true, false);
    Built();

    lowEdit->Type("50");  // the clean high byte follows it
    top.Refresh();
    EXPECT_EQ(high->GetValue(), 50);
    EXPECT_EQ(highEdit->text, "50");
    // Blue marks a value moved by the constraint rather than typed; Enter commits it and it turns
    // black.
    EXPECT_EQ(highEdit->color, VSetting::ColorBlue);
    EXPECT_EQ(lowEdit->color, VSetting::ColorBlack);
    lowEdit->Key(KeyEnter);
    EXPECT_EQ(highEdit->color, VSetting::ColorBlack);
}

TEST_F(Bindings, NavigationKeysGoToTheControlAndEnterEndsALineInACommandList) {
    auto* byte = top.Make<VSettingByte>();
    auto edit = NewWidget();
    byte->MakeDependant<VSettingByte2Interval2>(Fake<FakeText>(edit), 0, 255);
    auto* list = top.Make<VSVBA_HaskStringList>();
    auto memo = NewWidget();
    list->MakeDependant<VHaskStringList2TMemoLines>(Fake<FakeText>(memo));
    auto* text = top.Make<VSVBA_ZeltString>();
    auto textMemo = NewWidget();
    text->MakeDependant<VSVBA2TMemo>(Fake<FakeText>(textMemo));
    Built();

    // While the fake's navigates flag is set, the four keys go to navigation and Key reports them
    // handled. Once it is cleared, the edit passes them on.
    for (int key : {KeyUp, KeyDown, KeyPageUp, KeyPageDown}) EXPECT_TRUE(edit->Key(key));
    EXPECT_EQ(edit->navigated, (std::vector<int>{KeyUp, KeyDown, KeyPageUp, KeyPageDown}));
    edit->navigates = false;
    EXPECT_FALSE(edit->Key(KeyDown));

    EXPECT_FALSE(memo->Key(KeyEnter));  // a new line
    EXPECT_FALSE(memo->Key(KeyDown));   // memos keep their arrows
    EXPECT_TRUE(memo->navigated.empty());
    // Escape still belongs to the binding in a command-list memo.
    EXPECT_TRUE(memo->Key(KeyEscape));
    // A plain text memo takes Enter as a commit, unlike the command list.
    EXPECT_TRUE(textMemo->Key(KeyEnter));
}

TEST_F(Bindings, ALanguageChangeRewritesTextsInTheNewFormat) {
    ScopedFormatSettings locale;
    FormatSettings().DecimalSeparator = '.';
    auto* byte = top.Make<VSettingByte>();
    auto edit = NewWidget();
    // One decimal and a " s" suffix: 25 reads "2.5 s" with the current format settings' separator.
    byte->MakeDependant<VSettingByte2Interval>(Fake<FakeText>(edit), " s", 1, 0, 255);
    byte->LoadValue(25);
    Built();
    EXPECT_EQ(edit->text, "2.5 s");
    FormatSettings().DecimalSeparator = ',';
    top.BroadcastLanguageChange();
    EXPECT_EQ(edit->text, "2,5 s");
}

// --- Unbinding and lifetimes ----------------------------------------------------

TEST_F(Bindings, UnbindLeavesTheControlEmptyAndTheValueWithItsXml) {
    auto* text = top.Make<VSVBA_ZeltString>();
    auto edit = NewWidget();
    auto* binding = text->MakeDependant<VSVBA2TEdit>(Fake<FakeText>(edit));
    text->LoadBytes("abc");
    Built();
    EXPECT_EQ(edit->text, "abc");
    // The edit's maximum length is set by the binding when it binds.
    EXPECT_EQ(edit->maxLength, 254);

    // Unbinding empties and hides the control and cuts its link, so text typed afterwards never
    // reaches the value.
    binding->Unbind();
    EXPECT_EQ(edit->text, "");
    EXPECT_FALSE(edit->enabled || edit->visible);
    EXPECT_EQ(edit->boundTo, nullptr);
    edit->Type("typed after unbinding");
    EXPECT_EQ(text->GetBytes(), "abc");

    auto other = NewWidget();
    // Set while no control is bound, the disabled state carries over: the new control shows the
    // value, visible but disabled.
    binding->SetEnabled(false);
    binding->BindControl(Fake<FakeText>(other));
    EXPECT_EQ(other->text, "abc");
    EXPECT_TRUE(other->visible);
    EXPECT_FALSE(other->enabled);
}

TEST_F(Bindings, AControlGoesWithItsBindingOnlyWhileStillBoundToIt) {
    struct Case {
        const char* name;
        bool unbindFirst;
        bool rebindToAnother;
        bool deleted;
    } cases[] = {
        {"freed while bound", false, false, true},
        {"unbound, then freed", true, false, false},
        {"taken over by another binding, then freed", false, true, false},
    };
    // Each case gets its own root, so one case's settings and control never reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VSettingTop root{services};
        auto* byte = root.Make<VSettingByte>();
        auto edit = NewWidget();
        auto* first = byte->MakeDependant<VSettingByte2Interval2>(Fake<FakeText>(edit), 0, 255);
        VSettingByte2Interval2* second = nullptr;
        if (c.unbindFirst) first->Unbind();
        if (c.rebindToAnother) {
            second = byte->MakeDependant<VSettingByte2Interval2>(nullptr, 0, 255);
            second->BindControl(Fake<FakeText>(edit));
        }
        // Destroying the first binding frees the control only while it is still bound to it. After
        // Unbind or a takeover, the control stays.
        byte->DestroyDependant(first);
        EXPECT_EQ(edit->deleteLater, c.deleted);
        if (second) {
            EXPECT_TRUE(edit->events.OnChange);  // still the second binding's
            edit->Type("7");
            EXPECT_EQ(byte->GetValue(), 7);
        }
    }
}

// Both controls are released before the value changes, the commit, the language broadcast and the
// unbind, none of which may touch them; the value still takes 3.
TEST_F(Bindings, AControlFreedBeforeItsBindingIsNeverReached) {
    auto* byte = top.Make<VSettingByte>();
    auto* bit = top.Make<VSettingBit>();
    auto edit = NewWidget();
    auto check = NewWidget();
    auto* binding = byte->MakeDependant<VSettingByte2Interval2>(Fake<FakeText>(edit), 0, 255);
    bit->MakeDependant<VSettingBit2Check>(Fake<FakeCheck>(check), "k", "d", 1);
    Built();
    edit.reset();
    check.reset();
    byte->LoadValue(3);
    bit->LoadValue(1);
    top.RequestCommit();
    top.BroadcastLanguageChange();
    binding->Unbind();
    EXPECT_EQ(byte->GetValue(), 3);
}

TEST_F(Bindings, TheRadioButtonsOfAButtonEditAreLetGoOnUnbindAndDestruction) {
    for (const bool unbind : {true, false}) {
        VSettingTop root{services};
        auto* byte = root.Make<VSettingByte>();
        auto off = NewWidget();
        auto on = NewWidget();
        auto edit = NewWidget();
        auto* binding = byte->MakeDependant<VSettingByte2ButButEdit>(Fake<FakeCheck>(off), Fake<FakeCheck>(on),
                                                                     Fake<FakeText>(edit), 31);
        // Both ways of ending the binding must detach the two checks' change events and leave the
        // checks undeleted.
        if (unbind) {
            binding->Unbind();
        } else {
            byte->DestroyDependant(binding);
        }
        EXPECT_FALSE(off->events.OnChange);
        EXPECT_FALSE(on->events.OnChange);
        on->Click(ICheckControl::Checked);  // reaches no binding
        EXPECT_FALSE(off->deleteLater || on->deleteLater);
    }
}

// --- Check boxes ----------------------------------------------------------------

TEST_F(Bindings, CheckShowsTheBitInvertedOrNotAndReadsClicks) {
    auto* bit = top.Make<VSettingBit>();
    auto check = NewWidget();
    // The inverting flag is set: bit 1 shows Unchecked, and a click to Checked stores 0. Down is
    // handled as navigation; Enter is not taken.
    bit->MakeDependant<VSettingBit2Check>(Fake<FakeCheck>(check), "", "", -1, false, true);
    bit->LoadValue(1);
    Built();
    EXPECT_EQ(check->state, ICheckControl::Unchecked);
    check->Click(ICheckControl::Checked);
    EXPECT_EQ(bit->GetValue(), 0);
    EXPECT_TRUE(check->Key(KeyDown));
    EXPECT_FALSE(check->Key(KeyEnter));
}

TEST_F(Bindings, CheckHintAndCaptionFromTheLanguage) {
    auto* bit = top.Make<VSettingBit>();
    auto check = NewWidget();
    bit->MakeDependant<VSettingBit2Check>(Fake<FakeCheck>(check), "HintSms", "P\xF8ij\xEDmat SMS z T%1", 3, false,
                                          false, "CapSms", "Vstup %1");
    auto* sendBit = top.Make<VSettingBit>();
    auto sendCheck = NewWidget();
    sendBit->MakeDependant<VSettingBit2Check>(Fake<FakeCheck>(sendCheck), "HintEv", "HintDefaultFormat", 2, false,
                                              false, "", "", -2, "SendEvents", "Alarm", "Poplach");
    // Only the send check's section and key get a text of their own; every other lookup returns
    // its default, so the first check keeps its own format.
    services.suffixedText = [](const std::string& section, const std::string& key, const std::string& def) {
        if (section == "SendEvents" && key == "HintDefaultFormat") return std::string("Send %1 to T%%1");
        return def;
    };
    // A caption already on the control is overwritten by the broadcast, from the caption format
    // with the index 3.
    check->caption = "frame's own";
    top.BroadcastLanguageChange();
    EXPECT_EQ(check->hint, "P\xF8ij\xEDmat SMS z T3");
    EXPECT_EQ(check->caption, "Vstup 3");
    EXPECT_EQ(sendCheck->hint, "Send Poplach to T2");
    EXPECT_EQ(sendCheck->caption, "");
}

TEST_F(Bindings, EnableFollowsTheBit) {
    auto* bit = top.Make<VSettingBit>();
    auto control = NewWidget();
    // With 0 as its argument, the control is enabled while the bit is 0 and disabled once it is 1.
    bit->MakeDependant<VSettingBit2Enable>(Fake<test::FakeAdapter<IBoundControl>>(control), 0);
    Built();
    EXPECT_TRUE(control->enabled);
    bit->LoadValue(1);
    top.Refresh();
    EXPECT_FALSE(control->enabled);
}

TEST_F(Bindings, GroupCheckShowsGrayedAndClicksToAllOrNothing) {
    auto* byte = top.Make<VSettingByte>();
    auto box = NewWidget();
    // A byte that is neither 0 nor 255 shows Grayed (5 here); Checked stores 255 and Unchecked
    // stores 0.
    byte->MakeDependant<VSettingByte2GroupCheck>(Fake<FakeCheck>(box));
    byte->LoadValue(5);
    Built();
    EXPECT_EQ(box->state, ICheckControl::Grayed);
    box->Click(ICheckControl::Checked);
    EXPECT_EQ(byte->GetValue(), 255);
    box->Click(ICheckControl::Unchecked);
    EXPECT_EQ(byte->GetValue(), 0);
}

// --- Combo boxes, track bars, pictures -------------------------------------------

TEST_F(Bindings, MaskedComboShowsAndChangesOnlyItsBits) {
    auto* byte = top.Make<VSettingByte>();
    auto combo = NewWidget();
    combo->items = {"a", "b", "c", "d", "e", "f", "g", "h"};
    // With mask 7, 0xF5 & 7 = 5 shows item 5. Choosing item 2 keeps the upper bits, (0xF5 & ~7) |
    // 2 = 0xF2, and reports item 2 to OnViewChange.
    auto* binding = byte->MakeDependant<VSettingByte2TComboIndex>(false, Fake<FakeCombo>(combo), 0, "", 7);
    std::vector<int> viewChanges;
    binding->OnViewChange = [&](VSettingByte2TComboIndex*, std::uint8_t v) { viewChanges.push_back(v); };
    byte->LoadValue(0xF5);
    Built();
    EXPECT_EQ(combo->index, 5);
    combo->Choose(2);
    EXPECT_EQ(byte->GetValue(), 0xF2);
    EXPECT_EQ(viewChanges.back(), 2);
    // Keys never move a closed list: Enter commits, the arrows navigate.
    EXPECT_TRUE(combo->Key(KeyEnter));
    EXPECT_EQ(combo->closeDropDown, 1);
    EXPECT_EQ(byte->GetCommittedValue(), 0xF2);
    EXPECT_TRUE(combo->Key(KeyDown));
    EXPECT_EQ(combo->index, 2);
}

TEST_F(Bindings, TwoItemComboTranslatesItsItemsAndWritesTheMainWindowsTexts) {
    auto* bit = top.Make<VSettingBit>();
    auto combo = NewWidget();
    auto* binding = bit->MakeDependant<VSettingBit2TComboIndex>(Fake<FakeCombo>(combo), true, "Mode");
    // Item texts come from the suffixed lookup under EEPROM, so item 0, with no text here, keeps
    // its default. getAsText uses the plain lookup under FormMain instead.
    services.suffixedText = [](const std::string& section, const std::string& key, const std::string& def) {
        return section == "EEPROM" && key == "Mode_1" ? std::string("Zap") : def;
    };
    services.plainText = [](const std::string& section, const std::string& key, const std::string& def) {
        return section == "FormMain" && key == "Mode_0" ? std::string("Vyp") : def;
    };
    top.BroadcastLanguageChange();
    Built();
    EXPECT_EQ(combo->items, (std::vector<std::string>{"False", "Zap"}));
    EXPECT_EQ(combo->index, 1);  // inverted: bit 0 is item 1
    combo->Choose(0);
    EXPECT_EQ(bit->GetValue(), 1);
    std::string text;
    binding->getAsText(0, text);
    EXPECT_EQ(text, "Vyp");
}

TEST_F(Bindings, TrackBarOverAValueTable) {
    auto* byte = top.Make<VSettingByte>();
    auto bar = NewWidget();
    // Mask 15 over the table {0, 1, 2, 4}: 0x14 has low nibble 4, position 3. 0x13 has 3, in no
    // entry, so position 0. Sliding to 1 keeps the upper nibble, giving 0x11.
    auto* binding = byte->MakeDependant<VSettingByte2TrackBar>(Fake<FakeSlider>(bar), 15, 9,
                                                               std::vector<std::uint8_t>{0, 1, 2, 4});
    byte->LoadValue(0x14);
    Built();
    EXPECT_EQ(bar->position, 3);
    EXPECT_EQ(binding->ValueToPosition(0x13), 0);
    bar->Slide(1);
    EXPECT_EQ(byte->GetValue(), 0x11);
    // The count of 9 was cut to the table: position 5 stands for nothing.
    EXPECT_EQ(binding->PositionToValue(5, 0x11), 0x11);
    binding->Unbind();
    EXPECT_EQ(bar->position, 0);
    EXPECT_FALSE(bar->visible);
}

TEST_F(Bindings, PictureByAValueTable) {
    auto* byte = top.Make<VSettingByte>();
    auto image = NewWidget();
    // The value 1 sits at entries 0 and 2, so the later index 2 is shown; 3 sits at none, so -1.
    byte->MakeDependant<VSettingByte2OrvImageIndex>(Fake<FakeImage>(image), 3, 7,
                                                    std::vector<std::uint8_t>{1, 2, 1});
    byte->LoadValue(1);
    Built();
    EXPECT_EQ(image->imageIndex, 2);  // the later of the two
    byte->LoadValue(3);
    top.Refresh();
    EXPECT_EQ(image->imageIndex, -1);
}

TEST_F(Bindings, ServiceCentreComboKeepsTheChosenItemAndShowsTheValueAfterEscape) {
    auto* number = top.Make<VSVBA_ZeltString>();
    auto combo = NewWidget();
    combo->editable = true;
    // Items are matched on the number between their quotes; A and C share one.
    combo->items = {"A \"+420111\"", "B \"+420222\"", "C \"+420111\""};
    number->MakeDependant<VSVBA2TComboBox_SCA>(Fake<FakeCombo>(combo));
    number->LoadBytes("+420111");
    Built();
    EXPECT_EQ(combo->index, 0);
    combo->Choose(2);  // the same number under another name
    EXPECT_TRUE(combo->Key(KeyEnter));
    top.Refresh();
    // The chosen item survives the refresh even though item 0 matches the same number first.
    EXPECT_EQ(combo->index, 2);
    EXPECT_EQ(combo->text, "C \"+420111\"");

    combo->Type("+420999");
    EXPECT_EQ(number->GetBytes(), "+420999");
    // Escape restores the committed number, and the shown item returns to the first match.
    EXPECT_TRUE(combo->Key(KeyEscape));
    EXPECT_EQ(number->GetBytes(), "+420111");
    EXPECT_EQ(combo->index, 0);
    // A quoted text that is no number turns red at the next refresh.
    combo->Type("Op \"+42x\"");
    top.Refresh();
    EXPECT_EQ(combo->color, VSetting::ColorRed);
}

// A number typed with blanks and separators is taken whole; one that still
// holds a character no number has is never taken cut: the edit keeps it red,
// the value keeps its number, and the first commit of that text says so.
TEST_F(Bindings, APhoneEditTakesATypedNumberWholeOrNotAtAll) {
    // Both phone kinds run the same steps, each on a fresh top with the warnings cleared.
    for (const bool inverted : {true, false}) {
        SCOPED_TRACE(inverted ? "semi-octets" : "digit text");
        VSettingTop phones{services};
        services.warnings.clear();
        VSettingVarByteArray* number =
            inverted ? static_cast<VSettingVarByteArray*>(phones.Make<VSVBA_TelNumPDU>()) : phones.Make<VSVBA_TelNumOpen>();
        auto edit = NewWidget();
        auto other = NewWidget();
        VSVBA2TEdit* binding = inverted ? static_cast<VSVBA2TEdit*>(
                                              number->MakeDependant<VSVBA_TelNumPDU2TEdit>(Fake<FakeText>(edit)))
                                        : number->MakeDependant<VSVBA_TelNumOpen2TEdit>(Fake<FakeText>(edit));
        auto* name = phones.Make<VSVBA_ZeltString>();
        name->MakeDependant<VSVBA2TEdit>(Fake<FakeText>(other));
        bool error = false;
        // Expected bytes come from the binding's own TextToBytes, so the checks hold whatever
        // encoding each kind uses.
        const std::string stored = binding->TextToBytes("+420777", error);
        number->LoadBytes(stored);
        phones.RequestCommit();
        const auto bytesOf = [&](const char* text) { return binding->TextToBytes(text, error); };

        // Blanks are dropped when the number is taken, and the edit is rewritten to the bare
        // digits.
        edit->Type("602 123 456");
        edit->Leave();
        EXPECT_EQ(number->GetBytes(), bytesOf("602123456"));
        EXPECT_EQ(edit->text, "602123456");
        EXPECT_EQ(edit->color, VSetting::ColorBlack);

        // Typed valid so far, then a letter: the value goes back to the number
        // stored, never to the digits before the letter.
        edit->Type("777");
        edit->Type("777x12");
        EXPECT_EQ(number->GetBytes(), bytesOf("602123456"));
        // Enter on the bad text keeps it shown in red, commits the stored number and warns once,
        // naming the text.
        EXPECT_TRUE(edit->Key(KeyEnter));
        EXPECT_EQ(edit->text, "777x12");
        EXPECT_EQ(edit->color, VSetting::ColorRed);
        EXPECT_EQ(number->GetCommittedValue(), bytesOf("602123456"));
        ASSERT_EQ(services.warnings.size(), 1u);
        EXPECT_NE(services.warnings[0].find("777x12"), std::string::npos) << services.warnings[0];
        // Leaving it, and commits made elsewhere, keep it red and say nothing more.
        edit->Leave();
        other->Type("abc");
        other->Leave();
        phones.Refresh();
        EXPECT_EQ(edit->text, "777x12");
        EXPECT_EQ(edit->color, VSetting::ColorRed);
        EXPECT_EQ(services.warnings.size(), 1u);

        // Corrected, it is taken; the same fault made again is told again.
        edit->Type("777 12");
        edit->Leave();
        EXPECT_EQ(number->GetBytes(), bytesOf("77712"));
        EXPECT_EQ(edit->color, VSetting::ColorBlack);
        // The same fault made after a correction warns again: two warnings in all.
        edit->Type("777x12");
        edit->Leave();
        EXPECT_EQ(services.warnings.size(), 2u);
        EXPECT_EQ(number->GetBytes(), bytesOf("77712"));
        // Escape on a bad text brings the stored one back.
        edit->Type("(0)602-123-456");
        edit->Leave();
        EXPECT_EQ(number->GetBytes(), bytesOf("0602123456"));
        edit->Type("12#x");
        EXPECT_TRUE(edit->Key(KeyEscape));
        EXPECT_EQ(edit->text, "0602123456");
        EXPECT_EQ(edit->color, VSetting::ColorBlack);
        EXPECT_EQ(services.warnings.size(), 2u);
    }
}

TEST_F(Bindings, ZeroTerminatedTextsRefuseAZeroByteOnEveryPath) {
    auto* bit = top.Make<VSettingBit>();
    bit->LoadValue(1);
    // The clearable text is given the bit, set to 1 beforehand.
    VSettingVarByteArray* texts[] = {top.Make<VSVBA_ZeltString>(), top.Make<VSVBA_ZeltStringClearable>(bit)};
    for (VSettingVarByteArray* text : texts) {
        auto edit = NewWidget();
        text->MakeDependant<VSVBA2TEdit>(Fake<FakeText>(edit));
        text->LoadBytes("abc");
        Built();
        text->LoadBytes(std::string("a\0b", 3));  // from a device, a file or a builder
        // A loaded zero byte raises the error flag; a zero typed into the control or assigned is
        // refused, and abc stays.
        EXPECT_TRUE(text->GetErrorFlag());
        edit->Type(std::string("x\0y", 3));  // from the control
        EXPECT_EQ(text->GetBytes(), "abc");
        EXPECT_FALSE(text->AssignBytes(std::string("\0", 1)));
        EXPECT_EQ(text->GetBytes(), "abc");
    }
}

// --- Edits of several controls ---------------------------------------------------

TEST_F(Bindings, ButtonEditSwitchesBetweenZeroAndANumber) {
    auto* byte = top.Make<VSettingByte>();
    auto off = NewWidget();
    auto on = NewWidget();
    auto edit = NewWidget();
    byte->MakeDependant<VSettingByte2ButButEdit>(Fake<FakeCheck>(off), Fake<FakeCheck>(on), Fake<FakeText>(edit),
                                                  31);
    Built();
    EXPECT_EQ(off->state, ICheckControl::Checked);
    EXPECT_FALSE(edit->enabled);
    EXPECT_EQ(edit->text, "0");
    // Checking the second button enables the edit but leaves the value at 0 until a number is
    // typed; 40 is then capped to 31.
    on->Click(ICheckControl::Checked);
    EXPECT_TRUE(edit->enabled);
    EXPECT_EQ(off->state, ICheckControl::Unchecked);
    EXPECT_EQ(byte->GetValue(), 0);
    edit->Type("40");
    EXPECT_EQ(byte->GetValue(), 31);
    off->Click(ICheckControl::Checked);
    EXPECT_EQ(byte->GetValue(), 0);
    EXPECT_FALSE(edit->enabled);
}

TEST_F(Bindings, LogTimeInThreeEdits) {
    auto* word = top.Make<VSettingWord>();
    auto hours = NewWidget();
    auto minutes = NewWidget();
    auto seconds = NewWidget();
    auto* binding = word->MakeDependant<VSettingWord2LogTime>();
    binding->BindControl(Fake<FakeText>(hours));
    binding->BindMinutesSeconds(Fake<FakeText>(minutes), Fake<FakeText>(seconds));
    Built();
    EXPECT_EQ(word->GetValue(), 16);  // a new configuration starts at 0.1 s
    EXPECT_EQ(seconds->text, "0.1");
    hours->Type("1");
    minutes->Type("30");
    seconds->Type("0");
    EXPECT_EQ(word->GetValue(), EncodeLogTimeOf(1, 30));
    seconds->Type("");
    EXPECT_TRUE(binding->GetErrorFlag());
    top.Refresh();
    EXPECT_EQ(seconds->color, VSetting::ColorRed);
    EXPECT_EQ(hours->color, VSetting::ColorRed);
    binding->Unbind();
    EXPECT_FALSE(seconds->visible || minutes->visible || hours->visible);
}

// A file's text finds the word that trying every word in turn finds (the
// smallest whose text it is), for the text of every word; texts no word
// shows find none.
TEST_F(Bindings, LogTimeTextFindsTheSmallestWordShowingIt) {
    auto* binding = top.Make<VSettingWord>()->MakeDependant<VSettingWord2LogTime>();
    std::map<std::string, std::uint16_t> smallest;
    // The words run upward and emplace keeps a text's first word, so across all 65536 words the
    // map holds the smallest word for each text.
    for (unsigned w = 0; w <= 0xFFFF; ++w) smallest.emplace(binding->ValueText(static_cast<std::uint16_t>(w)), w);
    for (const auto& [text, word] : smallest) {
        std::uint16_t found = 0;
        ASSERT_TRUE(binding->FindValueOfText(text, found)) << text;
        ASSERT_EQ(word, found) << text;
    }
    // The next assertion confirms that no word shows any of these texts before the lookup is
    // required to fail.
    for (const char* text : {"", "0:0:0", "0:0:0.1 ", "0:00:00.1", "1:5:00.0", "0:0:0.10", "0:0:0,1", "-1:0:0.1",
                             "100:0:0", "122138132:30:00.1", "1234567890123:00:00.0"}) {
        ASSERT_EQ(0u, smallest.count(text)) << text;
        std::uint16_t found = 0;
        EXPECT_FALSE(binding->FindValueOfText(text, found)) << text;
    }
}

// --- The temperature scale -------------------------------------------------------

TEST_F(Bindings, TemperatureScaleZonesFollowTheThresholds) {
    for (const test::TTempScaleCase& c : test::kTempScaleCases) {
        SCOPED_TRACE(c.name);
        // ExpectDebugAlerts takes the number of alerts expected: one for an empty scale, none
        // otherwise.
        test::ExpectDebugAlerts alerts(c.minTemp == c.maxTemp ? 1 : 0);  // an empty scale, when it is bound
        VSettingTop root{services};
        auto* low = root.Make<VSettingByte>();
        auto* high = root.Make<VSettingByte>();
        auto box = NewWidget();
        auto* binding =
            low->MakeDependant<VSB22PaintBox>(Fake<FakePaint>(box), high, c.minTemp, c.maxTemp, "PaintBoxTemps");
        // Negative thresholds are stored as their bytes.
        low->LoadValue(static_cast<std::uint8_t>(c.low));
        high->LoadValue(static_cast<std::uint8_t>(c.high));
        root.RequestCommit();
        EXPECT_GT(box->invalidated, 0);

        RecordingCanvas canvas(120, 200);
        box->Paint(canvas);
        ASSERT_EQ(canvas.rects.size(), 4u);  // the background and three zones
        const auto& lowZone = canvas.rects[1];
        const auto& mediumZone = canvas.rects[2];
        const auto& highZone = canvas.rects[3];
        EXPECT_EQ(lowZone.fill, VSB22PaintBox::kLowZone);
        EXPECT_EQ(mediumZone.fill, VSB22PaintBox::kMediumZone);
        EXPECT_EQ(highZone.fill, VSB22PaintBox::kHighZone);
        // On a canvas 200 high with a half line of 5, the bottom is 200 - 6 - 5 = 189.
        const int h = 5;  // half a line of 10
        EXPECT_EQ(lowZone.y1, 200 - 6 - h);  // the scale's bottom
        EXPECT_EQ(lowZone.y2, TempScaleY(c.low, c.minTemp, c.maxTemp, 200, h));
        EXPECT_EQ(mediumZone.y2, TempScaleY(c.high, c.minTemp, c.maxTemp, 200, h));
        EXPECT_EQ(canvas.texts.count("L " + std::to_string(c.low) + " \xB0" "C"), 1u);
        if (c.minTemp != c.maxTemp) {
            EXPECT_EQ(highZone.y2, h + 6);  // the top
            EXPECT_EQ(canvas.texts.count("0 \xB0" "C"), 1u);
        }
        if (c.low == 20 && c.high == 60 && c.minTemp == -55) {
            // 75 degrees below the low threshold, 40 between, 65 above.
            EXPECT_GT(lowZone.y1 - lowZone.y2, highZone.y1 - highZone.y2);
            EXPECT_GT(highZone.y1 - highZone.y2, mediumZone.y1 - mediumZone.y2);
        }
        binding->Unbind();
        EXPECT_FALSE(box->events.OnPaint);
        EXPECT_FALSE(box->deleteLater);
    }
}

TEST_F(Bindings, SignedThresholdsOnANegativeScale) {
    auto* low = top.Make<VSettingByte>();
    auto* high = top.Make<VSettingByte>();
    auto box = NewWidget();
    low->MakeDependant<VSB22PaintBox>(Fake<FakePaint>(box), high, -55, 125, "PaintBoxTemps");
    low->LoadValue(0xF6);  // -10
    Built();
    RecordingCanvas canvas(120, 200);
    box->Paint(canvas);
    // The label shows the low byte read as signed.
    EXPECT_EQ(canvas.texts.count("L -10 \xB0" "C"), 1u);
}

// Bounds that meet or lie close: their labels stand a line apart (the
// higher bound above), no name is squeezed into the thin middle zone, and
// the scale's own labels they would cover are left out.
TEST_F(Bindings, CloseBoundsKeepTheirLabelsApart) {
    // Each case pairs a low and high bound with a scale label the bound labels would cover.
    const struct {
        const char* name;
        int low, high;
        const char* covered;  // a grey label of the scale under them
    } cases[] = {
        {"equal at 0", 0, 0, "0 \xB0" "C"},
        {"one degree apart", 1, 2, "0 \xB0" "C"},
        {"equal at the bottom", -55, -55, "-55 \xB0" "C"},
        {"crossed", 3, 2, "0 \xB0" "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VSettingTop root{services};
        auto* low = root.Make<VSettingByte>();
        auto* high = root.Make<VSettingByte>();
        auto box = NewWidget();
        low->MakeDependant<VSB22PaintBox>(Fake<FakePaint>(box), high, -55, 125, "PaintBoxTemps");
        low->LoadValue(static_cast<std::uint8_t>(c.low));
        high->LoadValue(static_cast<std::uint8_t>(c.high));
        root.RequestCommit();
        RecordingCanvas canvas(120, 200);
        box->Paint(canvas);
        const std::string lowText = "L " + std::to_string(c.low) + " \xB0" "C";
        const std::string highText = "H " + std::to_string(c.high) + " \xB0" "C";
        ASSERT_EQ(canvas.texts.count(lowText), 1u);
        ASSERT_EQ(canvas.texts.count(highText), 1u);
        // The y values are those recorded by TextOut for each label.
        const int lowY = canvas.texts[lowText], highY = canvas.texts[highText];
        EXPECT_GE(std::abs(lowY - highY), 10);
        // The higher bound's label lies above, at a smaller y. In the crossed case high 2 is below
        // low 3, so its label goes below.
        EXPECT_EQ(c.high >= c.low, highY < lowY);
        // Both labels lie whole inside the 200-pixel canvas.
        for (const int y : {lowY, highY}) {
            EXPECT_GE(y, 0);
            EXPECT_LE(y + 10, 200);
        }
        // The middle zone's name is left out, while the scale's top label and the high zone's name
        // remain.
        EXPECT_EQ(canvas.texts.count("Medium"), 0u);
        EXPECT_EQ(canvas.texts.count(c.covered), 0u);
        EXPECT_EQ(canvas.texts.count("125 \xB0" "C"), 1u);
        EXPECT_EQ(canvas.texts.count("High"), 1u);
    }
}

}  // namespace
}  // namespace qv
