/*
 * Exercises setting values made by a VSettingTop through test bindings that play a control's part:
 * each binding writes its ViewValue and then calls Changed with itself. The tests check the value,
 * its clean and dirty flags, the fake services' configChanged count and what Refresh pushes back
 * into the other dependants. The fixture points the services at its top, refreshes once and zeroes
 * the counter, so each test starts from a refreshed root with no change counted. Further tests
 * cover the bit split of a byte, a word's two-byte image layout, measuring a byte from an image,
 * and how destroying one dependant affects the rest.
 */
#include "settings/values.h"

#include <gtest/gtest.h>

#include <vector>

#include "settings/config_image.h"
#include "tests/settings/fake_services.h"

namespace qv {
namespace {

// A binding as a control would drive it: the user sets the view value.
class ByteView : public VSettingByteDependant {
public:
    // When given, destroyed is a counter that several views share; each destructor bumps it, so a
    // test can count which views were really deleted.
    explicit ByteView(VSettingByte* value, int* destroyed = nullptr)
        : VSettingByteDependant(value), destroyed_(destroyed) {}
    ~ByteView() override {
        if (destroyed_) ++*destroyed_;
    }
    // ViewValue is written before Changed(this) reports the edit, and the tests expect GetValue to
    // equal it right after the call.
    void UserSets(std::uint8_t v) {
        ViewValue = v;
        Changed(this);
    }

private:
    int* destroyed_;
};

class BitView : public VSettingBitDependant {
public:
    using VSettingBitDependant::VSettingBitDependant;
    void UserSets(std::uint8_t v) {
        ViewValue = v;
        Changed(this);
    }
};

class WordView : public VSettingWordDependant {
public:
    using VSettingWordDependant::VSettingWordDependant;
    void UserSets(std::uint16_t v) {
        ViewValue = v;
        Changed(this);
    }
};

class Values : public ::testing::Test {
protected:
    // The counter is zeroed after the first refresh, so any change counted while refreshing is not
    // seen by the tests.
    void SetUp() override {
        services.settings = &top;
        top.Refresh();
        services.configChanged = 0;
    }
    test::FakeServices services;
    // Declared after services, so top is built with them already constructed; SetUp then hands the
    // top back to the services.
    VSettingTop top{services};
};

TEST_F(Values, EditCycleOfAByte) {
    auto* byte = top.Make<VSettingByte>();
    std::vector<int> changes;
    byte->OnChange = [&](VSettingByte* sender, std::uint8_t v) {
        EXPECT_EQ(sender, byte);
        changes.push_back(v);
    };
    auto* view = byte->MakeDependant<ByteView>();
    auto* other = byte->MakeDependant<ByteView>();
    // The commit makes the starting 0 the value a revert returns to.
    top.RequestCommit();

    view->UserSets(42);
    EXPECT_EQ(byte->GetValue(), 42);
    EXPECT_FALSE(byte->IsClean());
    EXPECT_EQ(services.configChanged, 1);
    // other reported nothing itself; it sees 42 only once the refresh has run.
    top.Refresh();  // pushes the value into every dependant
    EXPECT_EQ(other->GetViewValue(), 42);

    top.RequestRevert();
    EXPECT_EQ(byte->GetValue(), 0);
    // OnChange fired twice, once for the user's edit and once for the revert, with 42 and then 0.
    EXPECT_EQ(changes, (std::vector<int>{42, 0}));

    view->UserSets(7);
    // After commit and revert, 7 stays: a revert goes back to the last committed value, not to the
    // first one.
    top.RequestCommit();
    top.RequestRevert();
    EXPECT_EQ(byte->GetValue(), 7);
    EXPECT_TRUE(byte->IsClean());
}

TEST_F(Values, OnlyDependantsChangeAValue) {
    auto* byte = top.Make<VSettingByte>();
    auto* bit = top.Make<VSettingBit>();
    auto* word = top.Make<VSettingWord>();
    auto* foreignByte = top.Make<VSettingByte>();
    auto* stranger = foreignByte->MakeDependant<ByteView>();
    stranger->UserSets(9);
    // Reset after the stranger's own edit, so only the calls below could count.
    services.configChanged = 0;
    top.RequestCommit();

    // Changed from a dependant of some other value, or from null, is ignored: nothing moves,
    // nothing turns unclean and configChanged stays 0.
    byte->Changed(stranger);
    bit->Changed(stranger);
    word->Changed(stranger);
    byte->Changed(nullptr);
    EXPECT_EQ(byte->GetValue(), 0);
    EXPECT_TRUE(byte->IsClean());
    EXPECT_TRUE(bit->IsClean());
    EXPECT_TRUE(word->IsClean());
    EXPECT_EQ(services.configChanged, 0);
}

TEST_F(Values, LoadingTheSameValueStillNeedsACommit) {
    auto* byte = top.Make<VSettingByte>();
    auto* word = top.Make<VSettingWord>();
    auto* bit = top.Make<VSettingBit>();
    top.RequestCommit();
    ASSERT_FALSE(byte->IsDirty());
    // Loading a value equal to the current one still leaves each kind unclean and dirty, and the
    // root dirty too, so the load waits for a commit.
    byte->LoadValue(0);
    word->LoadValue(0);
    bit->LoadValue(0);
    for (VSetting* s : std::vector<VSetting*>{byte, word, bit}) {
        EXPECT_FALSE(s->IsClean());
        EXPECT_TRUE(s->IsDirty());
    }
    EXPECT_TRUE(top.IsDirty());
}

TEST_F(Values, BitByteSplitsAndRecombines) {
    auto* byte = top.Make<VSettingByte>();
    // The bit byte depends on the byte and hands out bit values for indexes 0 to 7; any other
    // index gives null.
    auto* bits = byte->MakeDependant<VSettingBitByte>();
    auto* bit3 = bits->GetBit(3)->MakeDependant<BitView>();
    EXPECT_EQ(bits->GetBit(8), nullptr);
    EXPECT_EQ(bits->GetBit(-1), nullptr);

    // A bit edited by the user recombines the byte.
    bit3->UserSets(1);
    // Bit 3 set alone gives 1 << 3 = 0x08, and the edit counts one config change.
    EXPECT_EQ(byte->GetValue(), 0x08);
    EXPECT_EQ(services.configChanged, 1);
    // Any non-zero bit value counts as set.
    bits->GetBit(0)->LoadValue(5);
    // Loading 5 into bit 0 sets it: 0x08 | 0x01 = 0x09.
    EXPECT_EQ(byte->GetValue(), 0x09);

    // A byte loaded from the image reaches the bits on refresh, silently.
    services.configChanged = 0;
    byte->LoadValue(0xA0);
    top.Refresh();
    // 0xA0 is 1010 0000 in binary, so bits 5 and 7 read 1 and the rest 0; bit 3 is clear, and its
    // view shows 0.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bits->GetBit(i)->GetValue(), (0xA0 >> i) & 1) << i;
    EXPECT_EQ(bit3->GetViewValue(), 0);
    // Spreading a loaded byte into the bits counts no config change.
    EXPECT_EQ(services.configChanged, 0);
}

TEST_F(Values, WordEditAndLayout) {
    auto* word = top.Make<VSettingWord>();
    auto* view = word->MakeDependant<WordView>();
    view->UserSets(0x0A0B);
    EXPECT_EQ(word->GetValue(), 0x0A0B);

    VConfigByteArray image{services};
    image.SetMemorySize(2048);
    int pos = 0;
    // The low byte goes first: 0x0A0B is written as 0x0B then 0x0A, and pos moves past both bytes.
    ASSERT_TRUE(word->GetEep()->Write(image, pos, false));
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(image.GetShowingByte(0), 0x0B);
    EXPECT_EQ(image.GetShowingByte(1), 0x0A);

    auto* other = top.Make<VSettingWord>();
    pos = 0;
    // Parsing those two bytes into a fresh word rebuilds 0x0A0B.
    EXPECT_EQ(other->GetEep()->Parse(image, pos, 2), TParseResult::Parsed);
    EXPECT_EQ(other->GetValue(), 0x0A0B);
}

TEST_F(Values, ByteMeasureTakesTheImageValueFromTheMaskedBytes) {
    auto* byte = top.Make<VSettingByte>();
    VConfigByteArray image{services};
    image.SetMemorySize(2048);
    image.SetMirrorByte(0, 0x11, mrkConfirmed);
    image.setShowingByte(0, 0x22);
    bool error = false;
    // The mask picks which byte at the position is read: the mirror byte (0x11) or the showing
    // byte (0x22).
    byte->GetEep()->Measure(image, 0, error, bsMirrorValid);
    EXPECT_EQ(byte->GetImageValue(), 0x11);
    byte->GetEep()->Measure(image, 0, error, bsShowingValid);
    EXPECT_EQ(byte->GetImageValue(), 0x22);
    EXPECT_FALSE(error);
    // Position 1 was given no mirror byte; measuring it sets error and leaves the image value at
    // the last one read, 0x22.
    byte->GetEep()->Measure(image, 1, error, bsMirrorValid);
    EXPECT_TRUE(error);
    EXPECT_EQ(byte->GetImageValue(), 0x22);
}

TEST(ValueOwnership, DependantsLeaveOrDieWithTheirValue) {
    int destroyed = 0;
    test::FakeServices services;
    {
        VSettingTop top{services};
        auto* byte = top.Make<VSettingByte>();
        auto* a = byte->MakeDependant<ByteView>(&destroyed);
        auto* b = byte->MakeDependant<ByteView>(&destroyed);
        auto* c = byte->MakeDependant<ByteView>(&destroyed);
        // The dependant is deleted at once, as the counter shows.
        byte->DestroyDependant(a);  // leaves the value's list
        EXPECT_EQ(destroyed, 1);
        // The others are still the value's own, wherever they now stand.
        b->UserSets(3);
        EXPECT_EQ(byte->GetValue(), 3);
        c->UserSets(4);
        EXPECT_EQ(byte->GetValue(), 4);
        // A dependant of another value is not one of them.
        auto* foreign = top.Make<VSettingByte>()->MakeDependant<ByteView>(&destroyed);
        // A dependant of another value is not destroyed through this one, so the count stays 1.
        byte->DestroyDependant(foreign);
        EXPECT_EQ(destroyed, 1);
        top.Refresh();
    }
    // Leaving the scope destroys the top, and with it b, c and foreign: 1 + 3 = 4.
    EXPECT_EQ(destroyed, 4);
}

}  // namespace
}  // namespace qv
