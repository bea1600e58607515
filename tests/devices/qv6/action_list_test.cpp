// The action lists and their records in the users' test layout: the bytes
// a list lays out, a parse of them (accepted or refused), the commit and
// revert of their positions, the action strings and the texts' validation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/color.h"
#include "core/text_source.h"
#include "tests/debug_alerts.h"
#include "tests/devices/qv6/actions_image.h"
#include "tests/settings/fake_controls.h"

namespace qv {
namespace {

using test::ActionsModel;
using test::ActionsShape;
using test::AddAction;
using test::Bytes;
using test::UsersImage;

// Copies the bytes from index from up to index to, with to cut back to the end of the vector, so
// Slice of a 10-byte image from 8 to 14 gives the last two bytes; from itself is not checked.
Bytes Slice(const Bytes& bytes, int from, int to) {
    return Bytes(bytes.begin() + from, bytes.begin() + std::min<int>(to, static_cast<int>(bytes.size())));
}

// Where the reference table and the bodies lie after a layout.
struct Laid {
    Bytes all, table, bodies;
};
// Splits a fresh layout into the reference table and the bodies: the table starts at the reference
// table's start pointer and gets 6 bytes for each list whose body has a nonzero address, plus 4
// closing bytes. One list with a body, table at 0x0110, gives the table 0x0110 to 0x0119, the ten
// bytes the cases expect.
Laid LayOut(UsersImage& image) {
    Laid laid;
    EXPECT_TRUE(image.LayOut(laid.all));
    const int table = image.layout.refTable->GetStartPointer()->GetAddress();
    int end = table;
    for (const VActionList* list : image.layout.lists) end += list->GetEepRef()->GetAddress() ? 6 : 0;
    laid.table = Slice(laid.all, table, end + 4);
    // The bodies follow the block.
    const int block = end + 4;
    // The block's first two bytes are a little-endian offset from the block itself; the bodies
    // start there, or at the shape's bodiesAt if that lies further on.
    const int bodies = block + (laid.all[static_cast<std::size_t>(block)] | laid.all[static_cast<std::size_t>(block) + 1] << 8);
    laid.bodies = Slice(laid.all, std::max(bodies, image.layout.bodiesAt), static_cast<int>(laid.all.size()));
    return laid;
}

// The address at which the users' reference list named by the action's ref index was laid out,
// which a record stores in its third and fourth bytes.
int ListAddress(UsersImage& image, const VActionWithUsers* action) {
    return image.Users().RefList(action->GetRefIndex()).Address;
}

// One layout case: the list ids and the block and bodies positions for ActionsShape, a fill that
// edits the image, and the expected table and bodies; a null table skips the table check, while
// bodies must always be set.
struct LayoutCase {
    const char* name;
    std::vector<std::uint16_t> ids;
    int blockAt, bodiesAt;
    std::function<void(UsersImage&)> fill;
    // The expected table and bodies, from the image as laid out.
    std::function<Bytes(UsersImage&)> table, bodies;
};

TEST(ActionList, LaysOutItsRecordsAndReadsThemBack) {
    // Turns fixed expected bytes into a function that ignores the image, for cases whose bytes
    // hold no laid-out addresses.
    const auto fixed = [](Bytes bytes) { return [bytes](UsersImage&) { return bytes; }; };
    const std::vector<LayoutCase> cases = {
        {"a new list writes nothing", {5}, 0, 0, [](UsersImage&) {}, fixed({0, 0, 0, 0}), fixed({})},
        {"a disabled empty list has a reference and the body 00 00", {5}, 0, 0,
         [](UsersImage& i) {
             // Disabling and reporting the change gives the list a reference even though it has no
             // actions, so its table entry carries the body's address.
             i.layout.lists[0]->SetEnabled(false);
             i.layout.lists[0]->Changed(nullptr);
         },
         [](UsersImage& i) {
             const int body = i.layout.lists[0]->GetEepRef()->GetAddress();
             return Bytes{5, 0, static_cast<std::uint8_t>(body), static_cast<std::uint8_t>(body >> 8), 0, 0, 0, 0, 0, 0};
         },
         fixed({0, 0})},
        {"an SMS to one user (the golden record)", {0x1005}, 0x0110, 0x0400,
         [](UsersImage& i) {
             i.layout.AddUser("", "", "", "");
             // Each record is a length byte, the kind, the users' address in two bytes, a text
             // length and the text; the length byte counts the four bytes after it plus the text,
             // so "AB" gives 6.
             AddAction(i.layout.lists[0], akSMS, "AB", {0});
         },
         fixed({0x05, 0x10, 0x00, 0x04, 0x00, 0x00, 0, 0, 0, 0}),
         fixed({0x01, 0x01, 0x06, 0x01, 0x23, 0x01, 0x02, 0x41, 0x42})},
        {"of lists 5 and 6 only 6 has a body", {5, 6}, 0, 0,
         [](UsersImage& i) { AddAction(i.layout.lists[1], akDTMF, "1,2#"); },
         [](UsersImage& i) {
             const int body = i.layout.lists[1]->GetEepRef()->GetAddress();
             return Bytes{6, 0, static_cast<std::uint8_t>(body), static_cast<std::uint8_t>(body >> 8), 0, 0, 0, 0, 0, 0};
         },
         [](UsersImage& i) {
             // The users' address is only known after the layout, so the expected body reads it
             // from the image; 8 is 4 plus the four characters of "1,2#".
             const int users = ListAddress(i, static_cast<VActionWithUsers*>(i.layout.lists[1]->ActionAt(0)));
             return Bytes{1, 1, 8, 2, static_cast<std::uint8_t>(users), static_cast<std::uint8_t>(users >> 8), 4, '1', ',', '2', '#'};
         }},
        {"a 300-character SMS keeps 251 characters", {7}, 0, 0,
         [](UsersImage& i) { AddAction(i.layout.lists[0], akSMS, std::string(300, 'x')); }, nullptr,
         [](UsersImage& i) {
             // Only 251 characters are laid out: the text length 0xFB is 251 and the length byte
             // 255 is 4 plus 251.
             const int users = ListAddress(i, static_cast<VActionWithUsers*>(i.layout.lists[0]->ActionAt(0)));
             Bytes body{1, 1, 255, 1, static_cast<std::uint8_t>(users), static_cast<std::uint8_t>(users >> 8), 0xFB};
             body.insert(body.end(), 251, 'x');
             return body;
         }},
        {"an action without users names the empty list", {7}, 0, 0,
         [](UsersImage& i) {
             i.layout.AddUser("Eva", "", "", "");
             AddAction(i.layout.lists[0], akDTMF, "");
         },
         nullptr,
         [](UsersImage& i) {
             // The subsets' list: empty as well, and laid out once.
             const int empty = i.Users().RefList(i.layout.notify->GetRefIndex()).Address;
             // The empty users' list holds a single zero byte, and the DTMF record with no text
             // points at it with length byte 4.
             EXPECT_EQ(i.image.GetShowingByte(empty), 0);
             return Bytes{1, 1, 4, 2, static_cast<std::uint8_t>(empty), static_cast<std::uint8_t>(empty >> 8), 0};
         }},
    };
    // Each case is laid out, checked byte by byte, read into a fresh configuration and laid out
    // again, so a case checks the writer and the reader together.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        UsersImage image(ActionsShape(c.ids, c.blockAt, c.bodiesAt));
        c.fill(image);
        const Laid laid = LayOut(image);
        // Every pointer had its final address when written.
        EXPECT_EQ(image.services.developerErrors, std::vector<std::string>{});
        if (c.table) EXPECT_EQ(laid.table, c.table(image));
        EXPECT_EQ(laid.bodies, c.bodies(image));

        // A fresh configuration reads the same lists and lays out the same
        // bytes.
        UsersImage fresh(ActionsShape(c.ids, c.blockAt, c.bodiesAt));
        // Interpret returns the number of bytes it consumed; a read that takes the whole image
        // must return its full size.
        ASSERT_EQ(fresh.Interpret(laid.all), static_cast<int>(laid.all.size()));
        for (std::size_t l = 0; l < c.ids.size(); ++l) {
            const VActionList& a = *image.layout.lists[l];
            const VActionList& b = *fresh.layout.lists[l];
            EXPECT_EQ(b.GetFlags(), a.GetFlags());
            ASSERT_EQ(b.ActionCount(), a.ActionCount());
            for (int k = 0; k < a.ActionCount(); ++k) {
                const auto* x = static_cast<const VActionWithUsers*>(a.ActionAt(k));
                const auto* y = static_cast<const VActionWithUsers*>(b.ActionAt(k));
                EXPECT_EQ(y->Kind(), x->Kind());
                // The read text can only be the first kMaxActionText characters, which is what the
                // 300-character case lays out.
                EXPECT_EQ(y->Text(), x->Text().substr(0, kMaxActionText));
                EXPECT_EQ(y->Users(), x->Users());
            }
        }
        // The fresh configuration must lay out exactly the same bytes, so nothing the reader fills
        // in differs from what the writer wrote.
        EXPECT_EQ(LayOut(fresh).all, laid.all);
    }
}

// Two lists, each with one action, committed; and the bytes they lay out.
struct TwoLists {
    // Two users, Jan at index 0 and Eva at index 1; the SMS in list 0 goes to Eva and Jan, the
    // DTMF in list 1 to Eva only. The sms and dtmf pointers point at actions held by their lists.
    UsersImage image{ActionsShape({0x1000, 0x1001})};
    VActionWithUsers* sms = nullptr;
    VActionWithUsers* dtmf = nullptr;
    Bytes bytes;

    TwoLists() {
        image.layout.AddUser("Jan", "+420602", "", "1234");
        image.layout.AddUser("Eva", "777", "", "");
        sms = AddAction(List(0), akSMS, "Alarm [DIN1 NAME]", {1, 0});
        dtmf = AddAction(List(1), akDTMF, "12,3", {1});
        EXPECT_TRUE(image.LayOut(bytes));
    }
    VActionList* List(int i) { return image.layout.lists[static_cast<std::size_t>(i)]; }
    // The first record of a list's body: its length byte.
    int Record(int list) { return List(list)->GetEepRef()->GetAddress() + 2; }
    ActionsModel Model() { return ActionsModel::Of(image.layout.lists); }
};

// The record's text length byte is lowered from 7 to 5, yet the read still gives all seven
// characters, so the text's extent comes from the record's length byte and not from its text
// length.
TEST(ActionList, ALengthByteShorterThanTheTextReadsTheWholeRecord) {
    TwoLists two;
    two.sms->SetText("ABCDEFG");
    // The new text is set and Changed is called on the list before the image is laid out again.
    two.List(0)->Changed(two.List(0));
    ASSERT_TRUE(two.image.LayOut(two.bytes));
    const int record = two.Record(0);
    ASSERT_EQ(two.bytes[static_cast<std::size_t>(record) + 4], 7);
    two.bytes[static_cast<std::size_t>(record) + 4] = 5;
    UsersImage fresh(ActionsShape({0x1000, 0x1001}));
    ASSERT_GT(fresh.Interpret(two.bytes), 0);
    EXPECT_EQ(static_cast<VActionWithUsers*>(fresh.layout.lists[0]->ActionAt(0))->Text(), "ABCDEFG");
}

// A refused read leaves every list as it was: the same action objects with
// their texts and users, also where the read had replaced one.
TEST(ActionList, ARefusedReadLeavesTheListsAsTheyWere) {
    struct Case {
        const char* name;
        // Damages the bytes of the two lists.
        std::function<void(TwoLists&, Bytes&)> damage;
        // The number of debug alerts the read must raise: an unknown kind raises one, while a kind
        // of 0 and a users' address outside the block are refused silently.
        int alerts;
    };
    const std::vector<Case> cases = {
        {"an unknown action kind", [](TwoLists& t, Bytes& b) { b[static_cast<std::size_t>(t.Record(1)) + 1] = 3; }, 1},
        {"kind 0 where no action stands", [](TwoLists& t, Bytes& b) { b[static_cast<std::size_t>(t.Record(1)) + 1] = 0; }, 0},
        {"users at an address the block does not hold",
         [](TwoLists& t, Bytes& b) {
             // Record plus 2 and 3 are the little-endian users' address, set here to 0x0001.
             b[static_cast<std::size_t>(t.Record(0)) + 2] = 0x01;
             b[static_cast<std::size_t>(t.Record(0)) + 3] = 0x00;
         },
         0},
    };
    // Each damage is read into a configuration that differs from the source, so a refusal that
    // kept any part of the read would show in the snapshots.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoLists source;
        Bytes damaged = source.bytes;
        c.damage(source, damaged);

        // The configuration the read meets: list 0 holds a DTMF action (the
        // read would replace it), list 1 none.
        UsersImage target(ActionsShape({0x1000, 0x1001}));
        target.layout.AddUser("Bob", "", "", "");
        AddAction(target.layout.lists[0], akDTMF, "9", {0});
        // The DTMF action is committed before the read, so the snapshot holds the committed state
        // that a refusal must keep.
        target.settings.RequestCommit();
        const ActionsModel actions = ActionsModel::Of(target.layout.lists);
        const test::UsersModel users = target.Model();
        {
            test::ExpectDebugAlerts alerts(static_cast<std::uint64_t>(c.alerts));
            // A refused read returns -1, and the snapshots of the actions and the users must still
            // match.
            EXPECT_EQ(target.Interpret(damaged), -1);
        }
        EXPECT_EQ(ActionsModel::Of(target.layout.lists), actions);
        EXPECT_EQ(target.Model(), users);
        Bytes again;
        // After the refusal the configuration must still lay out, so the refusal leaves no
        // half-read list behind.
        EXPECT_TRUE(target.LayOut(again));
    }
}

TEST(ActionList, ARecordOfTheOtherKindReplacesTheActionAndARefusalBringsItBack) {
    // The device holds a DTMF action where the configuration has an SMS.
    TwoLists device;
    UsersImage config(ActionsShape({0x1000, 0x1001}));
    config.layout.AddUser("Jan", "", "", "");
    VActionWithUsers* sms = AddAction(config.layout.lists[1], akSMS, "hello", {0});
    config.settings.RequestCommit();
    const ActionsModel before = ActionsModel::Of(config.layout.lists);

    // Refused by a later record of the same read: a second record of list 1
    // of an unknown kind.
    AddAction(device.List(1), akSMS, "z");
    ASSERT_TRUE(device.image.LayOut(device.bytes));
    Bytes damaged = device.bytes;
    const auto first = static_cast<std::size_t>(device.Record(1));
    // Skips the first record: its length byte at first plus its length gives the second record's
    // length byte, and one more byte gives its kind. With DTMF "12,3" the length is 8, so kind 7
    // is written at first plus 10.
    damaged[first + 1 + damaged[first] + 1] = 7;
    {
        test::ExpectDebugAlerts alerts(1);
        EXPECT_EQ(config.Interpret(damaged), -1);
    }
    EXPECT_EQ(ActionsModel::Of(config.layout.lists), before);
    // The same object stands at index 0, not a copy, so the refusal put back the SMS object that
    // the DTMF had replaced.
    EXPECT_EQ(config.layout.lists[1]->ActionAt(0), sms);
    EXPECT_EQ(sms->Text(), "hello");

    // Kept: the DTMF action stands in its place, committed.
    ASSERT_GT(config.Interpret(device.bytes), 0);
    VActionList* list = config.layout.lists[1];
    ASSERT_EQ(list->ActionCount(), 2);
    const auto* dtmf = static_cast<const VActionWithUsers*>(list->ActionAt(0));
    EXPECT_EQ(dtmf->Kind(), akDTMF);
    EXPECT_EQ(dtmf->Text(), "12,3");
    EXPECT_EQ(dtmf->CommittedText(), "12,3");
    EXPECT_EQ(list->OwnedCount(), 2);
    EXPECT_EQ(list->Committed(), list->Current());
}

// --- commit and revert ------------------------------------------------------

struct ThreeActions {
    // One list with three SMS actions a, b and c, committed, so each test starts from a committed
    // state.
    UsersImage image{ActionsShape({1})};
    VActionList* list = image.layout.lists[0];
    std::vector<VAction*> actions;
    ThreeActions() {
        for (const char* text : {"a", "b", "c"}) actions.push_back(AddAction(list, akSMS, text));
        image.settings.RequestCommit();
    }
    // The actions in the list's present order, to compare with the actions vector.
    std::vector<VAction*> Present() const {
        std::vector<VAction*> present;
        for (int i = 0; i < list->ActionCount(); ++i) present.push_back(list->ActionAt(i));
        return present;
    }
};

TEST(ActionList, ARemovedActionComesBackAtItsPlaceOnRevertAndGoesOnCommit) {
    ThreeActions revert;
    // A removed action leaves the present list but stays owned until a commit, which is why it can
    // come back at its place on revert.
    revert.list->RemoveAt(revert.list->ActionIndex(1));
    EXPECT_EQ(revert.list->ActionCount(), 2);
    EXPECT_EQ(revert.list->OwnedCount(), 3);
    EXPECT_TRUE(revert.list->Revert());
    EXPECT_EQ(revert.Present(), revert.actions);

    ThreeActions commit;
    commit.list->RemoveAt(commit.list->ActionIndex(1));
    EXPECT_TRUE(commit.list->Commit());
    EXPECT_EQ(commit.Present(), (std::vector<VAction*>{commit.actions[0], commit.actions[2]}));
    EXPECT_EQ(commit.list->Current().size(), 2u);
    EXPECT_EQ(commit.list->Committed(), commit.list->Current());
    EXPECT_EQ(commit.list->OwnedCount(), 2);
}

TEST(ActionList, ANewActionRevertedOrRemovedBeforeItsFirstCommitIsFreed) {
    ThreeActions t;
    // A new action sits at index 3 with a null committed entry, so a revert drops it and frees it,
    // and the owned count goes back to 3.
    VAction* added = t.list->AddAction(akDTMF);
    EXPECT_EQ(t.list->ActionIndex(3), 3);
    EXPECT_EQ(t.list->Committed()[3], nullptr);
    EXPECT_TRUE(t.list->Revert());
    EXPECT_EQ(t.Present(), t.actions);
    EXPECT_EQ(t.list->OwnedCount(), 3);
    EXPECT_EQ(t.list->Current().size(), 3u);

    added = t.list->AddAction(akSMS);
    // Removing an action that was never committed frees it at once: the owned count stays 3 with
    // no commit.
    t.list->RemoveAt(t.list->ActionIndex(3));
    EXPECT_EQ(t.list->OwnedCount(), 3);
    EXPECT_NE(added, nullptr);
}

TEST(ActionList, MovedActionsCommitAndRevertInTheirNewAndOldOrder) {
    ThreeActions t;
    // Element i of the order is the old index of the action that moves to place i, so {2, 0, 1}
    // gives c, a, b.
    t.list->ReorderPresent({2, 0, 1});
    const std::vector<VAction*> moved = {t.actions[2], t.actions[0], t.actions[1]};
    EXPECT_EQ(t.Present(), moved);
    EXPECT_TRUE(t.list->Revert());
    EXPECT_EQ(t.Present(), t.actions);
    t.list->ReorderPresent({2, 0, 1});
    // A move and a removal, then a commit: nothing freed twice, nothing kept.
    t.list->RemoveAt(t.list->ActionIndex(0));
    EXPECT_TRUE(t.list->Commit());
    EXPECT_EQ(t.Present(), (std::vector<VAction*>{t.actions[0], t.actions[1]}));
    EXPECT_EQ(t.list->OwnedCount(), 2);
}

TEST(ActionList, EmptinessTitleAndTheLimitOfActions) {
    UsersImage image(ActionsShape({0x1003}));
    VActionList* list = image.layout.lists[0];
    EXPECT_TRUE(list->isEmpty());
    // A disabled list counts as empty even while it holds an action.
    EXPECT_EQ(list->GetTitle(), "Seznam 1");
    AddAction(list, akSMS, "x");
    EXPECT_FALSE(list->isEmpty());
    list->SetEnabled(false);
    EXPECT_TRUE(list->isEmpty());

    // The window adds no 256th action; a list that holds more (from a file)
    // is refused by the layout, not cut.
    for (int i = 1; i < kMaxListActions; ++i) ASSERT_NE(list->AddAction(akDTMF), nullptr);
    EXPECT_EQ(list->AddAction(akSMS), nullptr);
    Bytes bytes;
    EXPECT_TRUE(image.LayOut(bytes));
    std::string file = image.SaveXml();
    const std::string dtmf = "<DTMF><Tones>1</Tones></DTMF>";
    // One more DTMF is inserted before the first closing Event tag of the saved file, so the
    // loaded list holds one action over the limit and LayOut returns false.
    file.insert(file.find("</Event>"), dtmf);
    ASSERT_TRUE(image.LoadXml(file));
    EXPECT_EQ(list->ActionCount(), kMaxListActions + 1);
    EXPECT_FALSE(image.LayOut(bytes));
}

// --- action strings and texts -----------------------------------------------

TEST(Actions, TheTextsOfTheEditorsAreValidatedAsTyped) {
    // What is typed, what the action stores, and the editor's colour while typing: red where the
    // text had to be changed, blue where it was kept, and the window text colour for an empty
    // text.
    struct Case {
        const char* name;
        TActionKind kind;
        std::u32string typed;
        std::u32string stored;
        TColor color;
    };
    const Case cases[] = {
        {"DTMF letters, pauses and strangers", akDTMF, U"1a2Bp#x", U"1a2b,#", VSetting::ColorRed},
        {"DTMF all keys", akDTMF, U"0123456789*#,abcd", U"0123456789*#,abcd", VSetting::ColorBlue},
        {"SMS letters the alphabet lacks", akSMS, U"čř{}", U"cr??", VSetting::ColorRed},
        {"SMS macro and an accent the alphabet has", akSMS, U"[DIN1 NAME] é", U"[DIN1 NAME] é", VSetting::ColorBlue},
        {"SMS as committed", akSMS, U"", U"", clWindowText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UsersImage image(ActionsShape({1}));
        auto* action = static_cast<VActionWithUsers*>(image.layout.lists[0]->AddAction(c.kind));
        const auto editor = test::NewWidget();
        const auto label = test::NewWidget();
        // The label comes first and the editor second; the last two controls are left null.
        action->BindControls(test::Fake<test::FakeText>(label), test::Fake<test::FakeText>(editor), nullptr, nullptr);
        EXPECT_TRUE(editor->enabled);
        EXPECT_EQ(label->text, c.kind == akSMS ? "SMS text:" : BuiltInText(U"DTMF (tónové) volání"));
        editor->Type(BuiltInText(c.typed));
        EXPECT_EQ(action->Text(), BuiltInText(c.stored));
        EXPECT_EQ(editor->color, c.color);
        // While typing, the editor keeps the typed text and only the action holds the stored one.
        EXPECT_EQ(editor->text, BuiltInText(c.typed));
        // Leaving the editor shows what is stored.
        editor->Leave();
        EXPECT_EQ(editor->text, BuiltInText(c.stored));
        EXPECT_EQ(editor->color, clWindowText);
        // Released: emptied, disabled, deaf.
        action->BindControls(nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(editor->text, "");
        EXPECT_FALSE(editor->enabled);
        EXPECT_FALSE(label->enabled);
        // Typing into a released editor must no longer reach the action.
        editor->Type("1");
        EXPECT_EQ(action->Text(), BuiltInText(c.stored));
    }
}

TEST(Actions, DisplayTextsAndHintsAreTheirs) {
    UsersImage image(ActionsShape({1}));
    image.layout.AddUser("A", "", "", "");
    VActionList* list = image.layout.lists[0];
    // User 0 is given twice, and the SMS display text counts 2 users, so the count follows the
    // entries and not the distinct users.
    const VActionWithUsers* sms = AddAction(list, akSMS, "Hi", {0, 0});
    const VActionWithUsers* dtmf = AddAction(list, akDTMF, "1#", {0});
    EXPECT_EQ(sms->GetDisplayText(), BuiltInText(U"SMS pro 2 uživatelů: Hi"));
    EXPECT_EQ(dtmf->GetDisplayText(), BuiltInText(U"DTMF volání 1 uživatelům: 1#"));
    EXPECT_EQ(sms->GetHint(), BuiltInText(U"Zaslat uživatelům"));
    EXPECT_EQ(dtmf->GetHint(), BuiltInText(U"Volat uživatelům"));
    // Each kind names its own editor form class.
    EXPECT_EQ(sms->GetEditorFormClass(), "TFormQV6actSMS");
    EXPECT_EQ(dtmf->GetEditorFormClass(), "TFormQV6actDTMF");
}

}  // namespace
}  // namespace qv
