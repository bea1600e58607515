/*
 * These tests cover VRecordLayout, which is built from a table of TRecordField entries (fixed
 * bytes, numbers, bit fields, pointers, reserved runs, strings), a fixed-part size and the device
 * memory bound. The table is checked when the layout is constructed, and any fault throws EQvError
 * with a message naming the field. LayOut then adds the fields' elements to a group in address
 * order. Device joins a head record at address 0, whose pointer field leads to a group laid out by
 * a second record. The round-trip test lays sample values out, parses the bytes into a fresh
 * device and lays them out again.
 */
#include "settings/record_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/error.h"
#include "settings/byte_strings.h"
#include "settings/config_image.h"
#include "settings/time_values.h"
#include "settings/values.h"
#include "tests/settings/fake_services.h"
#include "tests/settings/test_layout.h"

namespace qv {
namespace {

using F = TRecordField;
using Bytes = std::vector<std::uint8_t>;

// This value is both the image size and the memory bound given to every layout.
constexpr int kMemory = 2048;

// The settings of a small device, with one of each kind of field.
struct Parts {
    explicit Parts(test::FakeServices& services) : top(services), texts(services, "texts") {}

    VSettingTop top;
    // Every setting is made by `top`, which is declared first and so exists before these
    // initializers run.
    VSettingByte* attempts = top.Make<VSettingByte>();
    VSettingByte* flags = top.Make<VSettingByte>();
    VSettingByte* other = top.Make<VSettingByte>();
    VSettingWord* delay = top.Make<VSettingWord>();
    VSVBA_4* weekTime = top.Make<VSVBA_4>(0x04030201);
    VSVBA_ZeltString* name = top.Make<VSVBA_ZeltString>();
    VSVBA_HaskString* pin = top.Make<VSVBA_HaskString>();
    VESGZeltGroup texts;
};

// A head at address 0 pointing to a record of texts, as a device module
// declares them:
//
//  0 A5 5A ptr_lo ptr_hi attempts flags delay_lo delay_hi 00 00 len_hi len_lo
// 12 week time (4) | name, 0 | length, pin | F2
struct Device : Parts {
    // The head's elements go into the image root. The texts group is then added to the root and
    // the record's elements go into that group, so the head's pointer field holds the group's
    // address.
    explicit Device(test::FakeServices& services) : Parts(services), image(services) {
        services.settings = &top;
        image.SetMemorySize(kMemory);
        head.LayOut(*image.GetRoot());
        image.GetRoot()->addSubSetting(&texts);
        record.LayOut(texts);
    }

    VConfigByteArray image;
    // The head has a 12-byte fixed part. "always" follows "magic", so it lands at offset 1.
    // "negate" (0x80) and "mention" (0x20) share the `flags` byte.
    VRecordLayout head{
        "head",
        12,
        // Not in address order: laid out in it all the same.
        {F::Word("delay", 6, delay), F::Fixed("magic", 0, 0xA5), F::FixedAlways("always", F::kFollows, 0x5A),
         F::Pointer("texts", 2, texts.GetAddrPointer()), F::Byte("attempts", 4, attempts, {0, 31}),
         // The other bits have no field of their own: written as read.
         F::Bits("negate", 5, flags, 0x80), F::Bits("mention", 5, flags, 0x20), F::Reserved("spare", 8, 2),
         F::UsedLength("length", 10)},
        kMemory};
    // The record has a 4-byte fixed part holding weekTime. The strings follow it: name (up to 16
    // bytes, then 0), pin (a length byte, up to 8 bytes), then the end byte 0xF2.
    VRecordLayout record{"texts",
                         4,
                         {F::ByteString("weekTime", 0, weekTime, 4), F::ZeroTerminated("name", 4, name, 16),
                          F::LengthPrefixed("pin", F::kFollows, pin, 8), F::Fixed("end", F::kFollows, 0xF2)},
                         kMemory};

    void LoadSample() {
        attempts->LoadValue(7);
        flags->LoadValue(0xA5);
        delay->LoadValue(0x1234);
        name->LoadBytes("AB");
        pin->LoadBytes("xy");
        weekTime->LoadBytes(std::string("\x11\x22\x33\x44", 4));
        // The loaded values are committed so that BuildLayout lays them out.
        top.RequestCommit();
    }

    std::vector<std::string> Values() const {
        return {std::to_string(attempts->GetValue()),
                std::to_string(flags->GetValue()),
                std::to_string(delay->GetValue()),
                weekTime->GetBytes(),
                name->GetBytes(),
                pin->GetBytes()};
    }
};

// Trace: delay 0x1234 sits little-endian at 6 as 34 12, and the pointer at 2 reads 12 0, so the
// texts start at address 12. The used length at 10 is high byte first: 12 head bytes plus 4 + 3
// ("AB", 0) + 3 (2, "xy") + 1 (F2) gives 23.
const Bytes kSampleBytes = {0xA5, 0x5A, 12,   0,    7,   0xA5, 0x34, 0x12, 0,   0,   0,   23,  // head
                            0x11, 0x22, 0x33, 0x44, 'A', 'B',  0,    2,    'x', 'y', 0xF2};    // texts

TEST(RecordLayout, LaysOutAndParsesBackByteForByte) {
    test::FakeServices host;
    Device device(host);
    device.LoadSample();
    ASSERT_TRUE(device.image.BuildLayout(false, false));
    EXPECT_EQ(test::ShowingBytes(device.image), kSampleBytes);

    Device fresh(host);
    for (size_t i = 0; i < kSampleBytes.size(); ++i) fresh.image.setShowingByte(static_cast<int>(i), kSampleBytes[i]);
    // Interpret must consume exactly the 23 sample bytes before the values are compared and laid
    // out again.
    ASSERT_EQ(fresh.image.Interpret(), static_cast<int>(kSampleBytes.size()));
    EXPECT_EQ(fresh.Values(), device.Values());
    ASSERT_TRUE(fresh.image.BuildLayout(false, false));
    EXPECT_EQ(test::ShowingBytes(fresh.image), kSampleBytes);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_TRUE(host.developerErrors.empty());
}

TEST(RecordLayout, FieldsAsChecked) {
    test::FakeServices host;
    Device device(host);
    // Offsets of fields that follow are resolved; missing ranges are whole.
    EXPECT_EQ(device.head.Field("always").offset, 1);
    // A field without its own range takes the whole range its kind holds: 0xFFFF for a word, and
    // the mask 0x80 for a bit field.
    EXPECT_EQ(device.head.Field("attempts").range.maximum, 31);
    EXPECT_EQ(device.head.Field("delay").range.maximum, 0xFFFF);
    EXPECT_EQ(device.head.Field("negate").range.maximum, 0x80);
    EXPECT_EQ(device.head.Field("attempts").GetByte(), device.attempts);
    // Strings have no fixed offset.
    EXPECT_EQ(device.record.Field("pin").offset, F::kFollows);
    EXPECT_EQ(device.record.Size(), 4);
    // MaxLength adds each string at its longest to the fixed part: 4 + (16 + terminator) + (8 +
    // length byte) + the end byte = 31.
    EXPECT_EQ(device.record.MaxLength(), 4 + 17 + 9 + 1);
    EXPECT_THROW(device.head.Field("none"), EQvError);
    // Laid out twice its elements would leave the first group.
    VEepSettingGroup again(host, "again");
    // The second LayOut is refused before it adds anything, so `again` stays empty.
    EXPECT_THROW(device.head.LayOut(again), EQvError);
    EXPECT_TRUE(again.Children().empty());

    // A negative minimum reads the number as signed.
    const VRecordLayout signedRanges(
        "signed", 3, {F::Byte("b", 0, device.other, {-128, 127}), F::Word("w", 1, device.delay, {-40})}, kMemory);
    // "w" has a minimum of -40 and no maximum, so it gets the signed word's maximum, 32767.
    EXPECT_EQ(signedRanges.Field("w").range.maximum, 32767);
}

TEST(RecordLayout, FitsTheMemoryToTheLastByte) {
    test::FakeServices host;
    Parts p(host);
    const auto table = [&] { return std::vector<F>{F::Reserved("spare", 0, 2), F::Word("delay", 2, p.delay)}; };
    // The fifth argument is the record's address. Four bytes at kMemory - 4 end on the last byte,
    // address 2047, and four bytes fit a 4-byte memory. At kMemory - 3, the word would reach 2048.
    EXPECT_NO_THROW(VRecordLayout("end", 4, table(), kMemory, kMemory - 4));
    EXPECT_NO_THROW(VRecordLayout("end", 4, table(), 4));
    EXPECT_THROW(VRecordLayout("end", 4, table(), kMemory, kMemory - 3), EQvError);
}

// --- Wrong tables -----------------------------------------------------------

struct WrongCase {
    const char* name;
    // `size` is the fixed-part size, `address` is where the record starts, and `message` is the
    // exact text the EQvError must carry.
    int size;
    std::function<std::vector<F>(Parts&)> fields;
    int address;
    const char* message;
};

TEST(RecordLayout, WrongTablesAreRefusedNamingTheField) {
    const std::vector<WrongCase> cases = {
        {"overlap", 3,
         [](Parts& p) {
             return std::vector<F>{F::Word("delay", 0, p.delay), F::Byte("attempts", 1, p.attempts)};
         },
         0, "record 'r': field 'attempts' overlaps field 'delay'"},
        {"field inside a run", 4,
         [](Parts& p) {
             return std::vector<F>{F::Reserved("spare", 0, 4), F::Byte("attempts", 2, p.attempts)};
         },
         0, "record 'r': field 'attempts' overlaps field 'spare'"},
        {"bit fields sharing a bit", 1,
         [](Parts& p) {
             // 0x20 & 0x30 leaves 0x20, the bit named in the message.
             return std::vector<F>{F::Bits("mention", 0, p.flags, 0x20), F::Bits("negate", 0, p.flags, 0x30)};
         },
         0, "record 'r': field 'negate' shares bits 0x20 of its byte with field 'mention'"},
        {"bit fields of two bytes at one offset", 1,
         [](Parts& p) {
             return std::vector<F>{F::Bits("mention", 0, p.flags, 0x20), F::Bits("negate", 0, p.other, 0x80)};
         },
         0, "record 'r': field 'negate' overlaps field 'mention'"},
        {"byte and bit field at one offset", 1,
         [](Parts& p) {
             return std::vector<F>{F::Byte("flags", 0, p.flags), F::Bits("negate", 0, p.flags, 0x80)};
         },
         0, "record 'r': field 'negate' overlaps field 'flags'"},
        {"gap", 3,
         [](Parts& p) {
             return std::vector<F>{F::Byte("attempts", 0, p.attempts), F::Byte("flags", 2, p.flags)};
         },
         0, "record 'r': bytes 1 to 1 before field 'flags' belong to no field (declare them Reserved)"},
        {"gap at the start", 2, [](Parts& p) { return std::vector<F>{F::Byte("attempts", 1, p.attempts)}; }, 0,
         "record 'r': bytes 0 to 0 before field 'attempts' belong to no field (declare them Reserved)"},
        {"gap at the end", 4, [](Parts& p) { return std::vector<F>{F::Byte("attempts", 0, p.attempts)}; }, 0,
         "record 'r': bytes 1 to 3 at its end belong to no field (declare them Reserved)"},
        {"past the record end", 4,
         [](Parts& p) {
             return std::vector<F>{F::Reserved("spare", 0, 3), F::Word("delay", F::kFollows, p.delay)};
         },
         0, "record 'r': field 'delay' (bytes 3 to 4) lies past the record's fixed part of 4 bytes"},
        {"past the memory", 12,
         [](Parts& p) {
             // The record starts at 2037, so "delay" at offset 10 covers 2047 and 2048, and 2048
             // is past the memory's last byte.
             return std::vector<F>{F::Reserved("spare", 0, 10), F::Word("delay", 10, p.delay)};
         },
         kMemory - 11, "record 'r': field 'delay' (up to address 2048) lies past the device memory of 2048 bytes"},
        {"string past the memory at its longest", 2,
         [](Parts& p) {
             // At their longest, the word takes bytes 0–1, the pin takes 2–202 (length byte plus
             // 200) and the name takes 203–2103 (1900 plus its terminator).
             return std::vector<F>{F::Word("delay", 0, p.delay), F::LengthPrefixed("pin", F::kFollows, p.pin, 200),
                                   F::ZeroTerminated("name", F::kFollows, p.name, 1900)};
         },
         0, "record 'r': field 'name' (up to address 2103) lies past the device memory of 2048 bytes"},
        {"field declared twice", 2,
         [](Parts& p) {
             return std::vector<F>{F::Byte("attempts", 0, p.attempts), F::Byte("attempts", 1, p.flags)};
         },
         0, "record 'r': field 'attempts' is declared twice"},
        {"setting laid out twice", 2,
         [](Parts& p) {
             return std::vector<F>{F::Byte("attempts", 0, p.attempts), F::Byte("retries", 1, p.attempts)};
         },
         0, "record 'r': field 'retries' lays out the setting of field 'attempts' again"},
        {"group pointer laid out twice", 4,
         [](Parts& p) {
             return std::vector<F>{F::Pointer("texts", 0, p.texts.GetAddrPointer()),
                                   F::Pointer("copy", 2, p.texts.GetAddrPointer())};
         },
         0, "record 'r': field 'copy' lays out the setting of field 'texts' again"},
        {"no name", 1, [](Parts& p) { return std::vector<F>{F::Byte("", 0, p.attempts)}; }, 0,
         "record 'r': field 1 of the table has no name"},
        {"no setting", 1, [](Parts&) { return std::vector<F>{F::Byte("attempts", 0, nullptr)}; }, 0,
         "record 'r': field 'attempts' has no setting"},
        {"no pointer", 2, [](Parts&) { return std::vector<F>{F::Pointer("texts", 0, nullptr)}; }, 0,
         "record 'r': field 'texts' has no pointer"},
        {"negative offset", 1, [](Parts& p) { return std::vector<F>{F::Byte("attempts", -2, p.attempts)}; }, 0,
         "record 'r': field 'attempts' has a negative offset"},
        {"offset after a string", 0,
         [](Parts& p) {
             // Once a string has come, the fields after it cannot have an offset and must be
             // declared kFollows.
             return std::vector<F>{F::ZeroTerminated("name", 0, p.name, 16), F::Fixed("end", 17, 0xF2)};
         },
         0, "record 'r': field 'end' has an offset, but comes after the string of field 'name' (declare it kFollows)"},
        {"string inside the fixed part", 3,
         [](Parts& p) {
             return std::vector<F>{F::Byte("attempts", 0, p.attempts), F::ZeroTerminated("name", 1, p.name, 16)};
         },
         0, "record 'r': field 'name' is a string at byte 1; the first string starts after the fixed part, at byte 3"},
        {"zero-terminated declared for a length-prefixed string", 0,
         [](Parts& p) { return std::vector<F>{F::ZeroTerminated("pin", 0, p.pin, 8)}; }, 0,
         "record 'r': field 'pin' is not a zero-terminated string"},
        {"length-prefixed declared for a zero-terminated string", 0,
         [](Parts& p) { return std::vector<F>{F::LengthPrefixed("name", 0, p.name, 8)}; }, 0,
         "record 'r': field 'name' is not a length-prefixed string"},
        {"length prefix too short for the text", 0,
         [](Parts& p) { return std::vector<F>{F::LengthPrefixed("pin", 0, p.pin, 256)}; }, 0,
         "record 'r': field 'pin' has the maximum length 256 (0 to 255)"},
        {"byte string of another length", 7,
         [](Parts& p) { return std::vector<F>{F::ByteString("weekTime", 0, p.weekTime, 7)}; }, 0,
         "record 'r': field 'weekTime' is declared 7 bytes long, its string is 4"},
        {"text as a byte string", 3, [](Parts& p) { return std::vector<F>{F::ByteString("name", 0, p.name, 3)}; }, 0,
         "record 'r': field 'name' is not a byte string of fixed length"},
        {"range beyond a byte", 1,
         [](Parts& p) {
             return std::vector<F>{F::Byte("attempts", 0, p.attempts, {0, 300})};
         },
         0, "record 'r': field 'attempts' has the range 0 to 300, which its field does not hold"},
        {"signed range beyond a byte", 1,
         [](Parts& p) {
             return std::vector<F>{F::Byte("level", 0, p.attempts, {-40, 200})};
         },
         0, "record 'r': field 'level' has the range -40 to 200, which its field does not hold"},
        {"range upside down", 2,
         [](Parts& p) {
             return std::vector<F>{F::Word("delay", 0, p.delay, {10, 5})};
         },
         0, "record 'r': field 'delay' has the range 10 to 5, which its field does not hold"},
        {"bit field's range outside its bits", 1,
         [](Parts& p) {
             // 0x18 holds bit 0x08, which lies outside the mask 0x30.
             return std::vector<F>{F::Bits("mode", 0, p.flags, 0x30, {0, 0x18})};
         },
         0, "record 'r': field 'mode' has a range with bits outside its bits 0x30"},
        {"bit field without bits", 1, [](Parts& p) { return std::vector<F>{F::Bits("mode", 0, p.flags, 0)}; }, 0,
         "record 'r': field 'mode' has no bits"},
        {"empty reserved run", 0, [](Parts&) { return std::vector<F>{F::Reserved("spare", 0, 0)}; }, 0,
         "record 'r': field 'spare' reserves no bytes"},
    };
    // Each case gets its own host and Parts, so one case's laid-out settings never reach the next.
    // A case passes only by throwing EQvError with exactly its message; any other exception
    // escapes the test.
    for (const WrongCase& c : cases) {
        test::FakeServices host;
        Parts parts(host);
        try {
            VRecordLayout layout("r", c.size, c.fields(parts), kMemory, c.address);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const EQvError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.name;
        }
    }
}

}  // namespace
}  // namespace qv
