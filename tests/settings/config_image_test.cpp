/*
 * Tests VConfigByteArray, the byte image of a device configuration, along three paths. The read
 * path stores device bytes with SetMirrorByte and turns them into settings with mirror2Showing.
 * The write path lays settings out with BuildLayout and takes the result from the showing bytes.
 * The dump path saves and loads .eep files through SaveToEepFile and LoadFromEepFile. Around
 * these, the tests check per-byte status sums, array growth, memory labels, device ids and dump
 * header checks. One FakeServices object records errors, text lookups, plugs and labels, and its
 * settings pointer must name the layout being parsed, so tests point it at a fresh layout before
 * reading into another image and point it back afterwards.
 */
#include "settings/config_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/text_source.h"
#include "tests/debug_alerts.h"
#include "tests/settings/fake_services.h"
#include "tests/settings/test_layout.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using test::ShowingBytes;
using test::TestLayout;
using Bytes = std::vector<std::uint8_t>;

// Device memory size for most tests: Device() fills this many bytes with 0xFF, and DumpFiles
// measures declared data lengths against it.
constexpr int kMemory = 2048;

// --- Byte states ------------------------------------------------------------

struct StatusCase {
    const char* name;
    // Copied into FakeServices with userLevel before the steps run. Together they decide whether
    // one read is enough: level 0 without checking behaves like checking on (64+8+2), while level
    // 1 without checking gives 32+8 at once.
    bool readCheck;
    int userLevel;
    std::function<void(VConfigByteArray&)> steps;  // on address 10
    // Expected GetByteStatus(10), written as the sum of its bit values.
    int status;
    // Expected GetMirrorByte(10), which is 0 where no mirror byte was ever stored.
    int mirror;
};

// Each case runs its steps on address 10 of a fresh 2048-byte image and compares the status sum
// and the mirror byte. For example, two reads of 0x12 give 32+8, while reads of 0x12 then 0x13
// stay at 64+8+2 and show the later value.
TEST(ConfigImage, ByteStatusAndReadConfirmation) {
    const std::vector<StatusCase> cases = {
        {"read once, checked", true, 2, [](auto& i) { i.SetMirrorByte(10, 0x12, mrkRead); }, 64 + 8 + 2, 0x12},
        {"read once, basic level", false, 0, [](auto& i) { i.SetMirrorByte(10, 0x12, mrkRead); }, 64 + 8 + 2, 0x12},
        {"read once, unchecked", false, 1, [](auto& i) { i.SetMirrorByte(10, 0x12, mrkRead); }, 32 + 8, 0x12},
        {"two equal reads", true, 2,
         [](auto& i) {
             i.SetMirrorByte(10, 0x12, mrkRead);
             i.SetMirrorByte(10, 0x12, mrkRead);
         },
         32 + 8, 0x12},
        {"two different reads", true, 2,
         [](auto& i) {
             i.SetMirrorByte(10, 0x12, mrkRead);
             i.SetMirrorByte(10, 0x13, mrkRead);
         },
         64 + 8 + 2, 0x13},
        {"written without confirmation never confirms", true, 2,
         [](auto& i) {
             i.SetMirrorByte(10, 0x12, mrkRead);
             i.SetMirrorByte(10, 0x12, mrkWritten);
         },
         64 + 8 + 2, 0x12},
        {"confirmed write is valid at once", true, 2, [](auto& i) { i.SetMirrorByte(10, 0x12, mrkConfirmed); },
         32 + 8, 0x12},
        {"valid byte read differently", true, 2,
         [](auto& i) {
             i.SetMirrorByte(10, 0x12, mrkConfirmed);
             i.SetMirrorByte(10, 0x14, mrkRead);
         },
         64 + 8 + 2, 0x14},
        {"to write equals device", true, 2,
         [](auto& i) {
             i.SetMirrorByte(10, 0x12, mrkConfirmed);
             // A showing byte equal to the confirmed mirror adds 16+4; the next case shows that a
             // differing one adds 1 as well.
             i.setShowingByte(10, 0x12);
         },
         32 + 16 + 8 + 4, 0x12},
        {"to write differs from device", true, 2,
         [](auto& i) {
             i.SetMirrorByte(10, 0x13, mrkConfirmed);
             i.setShowingByte(10, 0x12);
         },
         32 + 16 + 8 + 4 + 1, 0x13},
        {"to write, device unknown", true, 2, [](auto& i) { i.setShowingByte(10, 0x12); }, 16 + 8 + 4 + 1, 0},
        {"to write, unconfirmed equal read", true, 2,
         [](auto& i) {
             i.SetMirrorByte(10, 0x12, mrkRead);
             i.setShowingByte(10, 0x12);
         },
         64 + 16 + 8 + 4 + 2, 0x12},
        {"to write, unconfirmed different read", true, 2,
         [](auto& i) {
             i.SetMirrorByte(10, 0x13, mrkRead);
             i.setShowingByte(10, 0x12);
         },
         64 + 16 + 8 + 4 + 1, 0x13},
        {"nothing known, allocated", true, 2, [](auto& i) { i.SetAllocSize(64); }, 8 + 2, 0},
    };
    // Every case gets its own services and image, so no byte state or setting carries over between
    // cases.
    for (const StatusCase& c : cases) {
        test::FakeServices services;
        services.readCheck = c.readCheck;
        services.userLevel = c.userLevel;
        VConfigByteArray image{services};
        // Address 10 lies inside this memory, so the full status is answered rather than only the
        // valid bits.
        image.SetMemorySize(kMemory);
        c.steps(image);
        EXPECT_EQ(image.GetByteStatus(10), c.status) << c.name;
        EXPECT_EQ(image.GetMirrorByte(10), c.mirror) << c.name;
    }
}

// With 16 bytes of memory, one mirror byte at address 3 allocates 128 bytes. A negative address
// answers status 0, while any address at or beyond the allocation answers 10 (8+2), however far
// out it is.
TEST(ConfigImage, AddressesOutsideTheImage) {
    test::FakeServices services;
    VConfigByteArray image{services};
    image.SetMemorySize(16);
    image.SetMirrorByte(3, 0x44, mrkConfirmed);
    EXPECT_EQ(image.GetAllocSize(), 128);
    EXPECT_EQ(image.GetByteStatus(-1), 0);
    EXPECT_EQ(image.GetByteStatus(128), 10);
    EXPECT_EQ(image.GetByteStatus(100000), 10);
    EXPECT_EQ(image.GetMirrorByte(-1), 0);
    EXPECT_EQ(image.GetMirrorByte(128), 0);
    // Beyond the device memory only the valid bits are answered.
    image.setShowingByte(20, 1);
    // Address 20 lies beyond the 16-byte memory, so only 16 comes back, not the 16+8+4+1 a byte to
    // write gets inside the memory.
    EXPECT_EQ(image.GetByteStatus(20), 16);
    // A used length running ahead of the arrays reads as nothing to write.
    image.SetConfigLength(5000);
    EXPECT_EQ(image.GetShowingByte(3000), 255);
    // Clearing a mirror state beyond the allocation leaves the showing bytes alone: address 20
    // keeps 1, and address 19, never set, reads 255.
    image.ClearMirrorState(3000);
    EXPECT_EQ(image.GetShowingByte(20), 1);
    EXPECT_EQ(image.GetShowingByte(19), 255);
    // Both setters ignore negative addresses, which is why the allocation stays at 128.
    image.SetMirrorByte(-5, 1, mrkConfirmed);
    image.setShowingByte(-5, 1);
    EXPECT_EQ(image.GetAllocSize(), 128);
}

// Grow gives powers of two from these sizes: 0 and 10 give 128, 100 gives 256, and 2048 gives
// 4096.
TEST(ConfigImage, Growth) {
    test::FakeServices services;
    struct Case {
        int from, to;
    };
    for (const Case c : {Case{0, 128}, Case{10, 128}, Case{100, 256}, Case{2048, 4096}}) {
        VConfigByteArray image{services};
        image.SetAllocSize(c.from);
        image.Grow();
        EXPECT_EQ(image.GetAllocSize(), c.to) << c.from;
    }
    VConfigByteArray image{services};
    // One store far ahead grows the arrays in a single call to 8192, the first size in that
    // sequence past address 5000. The unset bytes before it show 255.
    image.SetMirrorByte(5000, 7, mrkConfirmed);
    EXPECT_EQ(image.GetAllocSize(), 8192);
    EXPECT_EQ(image.GetMirrorByte(5000), 7);
    EXPECT_EQ(image.GetShowingByte(4999), 255);
}

// Storing a byte to write a second time still overwrites it, so it reads 2, but this is reported
// as one developer error. The first store also raises the used length to 5, one past address 4.
TEST(ConfigImage, ByteToWriteStoredTwiceIsReported) {
    test::FakeServices services;
    VConfigByteArray image{services};
    image.setShowingByte(4, 1);
    EXPECT_EQ(image.GetConfigLength(), 5);
    image.setShowingByte(4, 2);
    EXPECT_EQ(image.GetShowingByte(4), 2);
    EXPECT_EQ(services.developerErrors, std::vector<std::string>{"VConfigByteArray.setShowingByte: uz je valid"});
}

// --- Layout passes and round trips -------------------------------------------

class ImageLayout : public ::testing::Test {
protected:
    // The members are built before this body runs. The body then sizes the memory, points
    // services.settings at the layout so parse and commit calls reach it, and loads the sample
    // values.
    ImageLayout() {
        image.SetMemorySize(kMemory);
        services.settings = &layout.top;
        layout.LoadSample();
    }

    // These are the 34 bytes the sample lays out. Bytes 2–3 hold 34, high byte first. The
    // little-endian pointers hold 23, 0xFFFF for the absent optional group, 28 and 30, each an
    // offset into these same bytes. The CRC-16/Modbus over bytes 17–22 is stored low byte first at
    // 15–16, and the tail ends with 0x3C at byte 33.
    static Bytes Expected() {
        Bytes crcPart = {0x11, 0x33, 0x22, 0x44, 0x55, 0x9A};
        const std::uint16_t crc = Crc16Modbus(crcPart.data(), crcPart.size());
        Bytes b = {0xA5, 0x5A, 0x00, 34,                                     // head
                   23, 0, 0xFF, 0xFF, 28, 0, 30, 0,                          // pointers
                   0, 0, 0,                                                  // reserved
                   static_cast<std::uint8_t>(crc & 0xFF), static_cast<std::uint8_t>(crc >> 8)};
        b.insert(b.end(), crcPart.begin(), crcPart.end());
        for (int v : {0x66, 0x88, 0x77, 34, 0, 0x99, 0xAA, 0, 0, 0, 0x3C}) b.push_back(static_cast<std::uint8_t>(v));
        return b;
    }

    // Reads a device the way the controller does: every read ends where the
    // layout expects the configuration to end.
    static int ReadDevice(VConfigByteArray& target, const Bytes& device, bool twice) {
        test::ExpectDebugAlerts none(0);  // measuring short of bytes is normal
        // Both state arrays are emptied so that the read starts from nothing known, as a fresh
        // read from the device would.
        target.ClearMirrorStates();
        target.ClearShowingStates();
        int pos = 0;
        // GetExpectedLength grows as the parse learns from the bytes read so far. The loop
        // therefore reads up to the current expectation and asks again, stopping once the
        // expectation no longer passes the read position.
        for (;;) {
            const int expected = target.GetExpectedLength();
            if (expected <= pos) break;
            for (; pos < expected; ++pos) {
                target.SetMirrorByte(pos, device[static_cast<size_t>(pos)], mrkRead);
                // Reading the same value twice is what confirms a byte when read checking is on.
                if (twice) target.SetMirrorByte(pos, device[static_cast<size_t>(pos)], mrkRead);
            }
        }
        return pos;
    }

    // std::copy writes past the buffer if the configuration is longer than kMemory; every caller
    // passes a 34-byte image.
    static Bytes Device(const Bytes& configuration) {
        Bytes device(kMemory, 0xFF);
        std::copy(configuration.begin(), configuration.end(), device.begin());
        return device;
    }

    // Declaration order matters: image takes services and layout takes image, so each must be
    // built before the next.
    test::FakeServices services;
    VConfigByteArray image{services};
    TestLayout layout{image};
};

TEST_F(ImageLayout, LaysOutExactBytes) {
    ASSERT_TRUE(image.BuildLayout(false, false));
    EXPECT_EQ(ShowingBytes(image), Expected());
    EXPECT_EQ(image.GetConfigLength(), TestLayout::kLength);
    EXPECT_TRUE(services.developerErrors.empty());
    EXPECT_FALSE(services.writeButtonMarked);
    // Everything laid out is to be written to an unknown device.
    for (int pos = 0; pos < TestLayout::kLength; ++pos) EXPECT_EQ(image.GetByteStatus(pos), 16 + 8 + 4 + 1);
}

// Each pass lays out the sample and reads it into a second image with its own layout, with
// services.settings switched to that layout. It then compares the parsed values, lays the read
// image out again expecting the same bytes, and restores the pointer for the next pass. With
// readCheck on, every byte is read twice.
TEST_F(ImageLayout, DeviceRoundTrip) {
    for (bool readCheck : {false, true}) {
        services.readCheck = readCheck;
        ASSERT_TRUE(image.BuildLayout(false, false));
        const Bytes written = ShowingBytes(image);

        VConfigByteArray other{services};
        other.SetMemorySize(kMemory);
        TestLayout fresh(other);
        services.settings = &fresh.top;
        // The read stops at the layout's end (one byte beyond while the
        // last group is still incomplete).
        const int readEnd = ReadDevice(other, Device(written), readCheck);
        EXPECT_GE(readEnd, TestLayout::kLength);
        EXPECT_LE(readEnd, TestLayout::kLength + 1);
        ASSERT_TRUE(other.mirror2Showing());
        EXPECT_TRUE(services.errors.empty());
        EXPECT_EQ(other.GetConfigLength(), TestLayout::kLength);
        EXPECT_EQ(fresh.Values(), layout.Values());
        EXPECT_TRUE(fresh.b1->IsClean());  // committed after a good read
        // The optional group's pointer was 0xFFFF, so its address pointer reads back as absent.
        EXPECT_EQ(fresh.zeltOpt->GetAddrPointer()->GetAddress(), kAddrAbsent);

        ASSERT_TRUE(other.BuildLayout(false, false));
        EXPECT_EQ(ShowingBytes(other), written);
        services.settings = &layout.top;
    }
}

TEST_F(ImageLayout, GroupSwitchedOffAfterALayoutReadsBack) {
    layout.optional->SetEnabled(true);
    ASSERT_TRUE(image.BuildLayout(false, false));
    // Byte 6 is the low byte of the optional group's pointer, which Expected() holds as 0xFF.
    ASSERT_EQ(ShowingBytes(image)[6], 28);  // its pointer was laid out
    layout.optional->SetEnabled(false);
    ASSERT_TRUE(image.BuildLayout(false, false));
    // Its pointer says "absent" again, not where the group stood before.
    EXPECT_EQ(ShowingBytes(image), Expected());

    VConfigByteArray other{services};
    other.SetMemorySize(kMemory);
    TestLayout fresh(other);
    services.settings = &fresh.top;
    ReadDevice(other, Device(ShowingBytes(image)), false);
    EXPECT_TRUE(other.mirror2Showing());
    EXPECT_EQ(fresh.Values(), layout.Values());
    services.settings = &layout.top;
}

// Confirming every laid-out byte makes the mirror equal to the showing bytes. After one value
// changes and the layout is rebuilt, only positions whose status carries bsToWrite are collected.
TEST_F(ImageLayout, WriteSendsOnlyWhatDiffers) {
    ASSERT_TRUE(image.BuildLayout(false, false));
    const Bytes written = ShowingBytes(image);
    for (int pos = 0; pos < TestLayout::kLength; ++pos) {
        image.SetMirrorByte(pos, written[static_cast<size_t>(pos)], mrkConfirmed);
    }
    layout.b4->LoadValue(0x67);
    ASSERT_TRUE(image.BuildLayout(false, false));
    std::vector<int> toWrite;
    for (int pos = 0; pos < TestLayout::kLength; ++pos) {
        if (image.GetByteStatus(pos) & bsToWrite) toWrite.push_back(pos);
    }
    // The changed byte, and the fixed byte that goes out on every write.
    EXPECT_EQ(toWrite, (std::vector<int>{1, 23}));
}

// Each case alters one byte of a good image on a 0xFF device and reads it into a fresh layout.
// Setting byte 5 to 0x70 makes the pointer at 4–5 0x7017 = 28695, past 2048. Byte 22 is the last
// byte the CRC covers, so changing it spoils the checksum, yet the image is still taken.
TEST_F(ImageLayout, ImpossibleImagesAreRefused) {
    ASSERT_TRUE(image.BuildLayout(false, false));
    const Bytes good = ShowingBytes(image);
    struct Case {
        const char* name;
        int pos;
        std::uint8_t value;
        bool refused;
    };
    for (const Case c : {Case{"fixed byte changed", 0, 0xA4, true},
                         Case{"pointer beyond the memory", 5, 0x70, true},
                         Case{"last fixed byte changed", 33, 0x3D, true},
                         Case{"write-always byte changed", 1, 0x00, false},
                         Case{"checksum spoiled", 22, 0x00, false}}) {
        Bytes device = Device(good);
        device[static_cast<size_t>(c.pos)] = c.value;
        VConfigByteArray other{services};
        other.SetMemorySize(kMemory);
        TestLayout fresh(other);
        services.settings = &fresh.top;
        services.errors.clear();
        ReadDevice(other, device, false);
        EXPECT_EQ(other.mirror2Showing(), !c.refused) << c.name;
        if (c.refused) {
            EXPECT_EQ(other.GetConfigLength(), 0) << c.name;
            ASSERT_EQ(services.errors.size(), 1u) << c.name;
            EXPECT_EQ(services.lookups.back(), "Texts/ErrorReadingEep");
            // Whatever was parsed went back to the committed values.
            EXPECT_EQ(fresh.Values(), std::vector<int>(8, 0)) << c.name;
        } else {
            EXPECT_EQ(fresh.Values(), layout.Values()) << c.name;
        }
    }
}

// 32 bytes of memory are fewer than the layout's 34. The unforced build shows one "ConfigLong"
// error and keeps the earlier byte 0x77 and the earlier length, while passing true as the first
// argument lays the bytes out anyway.
TEST_F(ImageLayout, TooLongUnlessForced) {
    image.SetMemorySize(32);
    image.setShowingByte(0, 0x77);
    const int lengthBefore = image.GetConfigLength();
    EXPECT_FALSE(image.BuildLayout(false, false));
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_EQ(services.lookups.back(), "Texts/ConfigLong");
    EXPECT_EQ(image.GetShowingByte(0), 0x77);
    EXPECT_EQ(image.GetConfigLength(), lengthBefore);
    EXPECT_TRUE(image.BuildLayout(true, false));
    EXPECT_EQ(ShowingBytes(image), Expected());
}

TEST_F(ImageLayout, HeadClearedForAWriteThatSendsItLast) {
    // With the second argument true, the four head bytes come out as zeros and every other byte is
    // as in Expected().
    ASSERT_TRUE(image.BuildLayout(false, true));
    Bytes expected = Expected();
    std::fill(expected.begin(), expected.begin() + 4, 0);
    EXPECT_EQ(ShowingBytes(image), expected);
    EXPECT_TRUE(services.developerErrors.empty());
}

// An element that can be told to fail its write.
class Failing : public VESFixedByte {
public:
    // This is a fixed byte of value 0 that can report failure.
    Failing() : VESFixedByte(0) {}
    // The base still lays out its byte, so positions and lengths are as for a good element; only
    // the returned result follows fail.
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override {
        VESFixedByte::Write(image, position, measureOnly);
        return !fail;
    }
    bool fail = false;
};

// A failed build marks the write button through the services, and the next good build clears the
// mark.
TEST_F(ImageLayout, FailingLayoutMarksTheWriteButton) {
    auto* failing = layout.elements.Make<Failing>();
    image.GetRoot()->addSubSetting(failing);
    failing->fail = true;
    EXPECT_FALSE(image.BuildLayout(false, false));
    EXPECT_TRUE(services.writeButtonMarked);
    failing->fail = false;
    EXPECT_TRUE(image.BuildLayout(false, false));
    EXPECT_FALSE(services.writeButtonMarked);
}

// Used is the configuration length and free is the rest. The colour is 0xFF0000 up to 2450,
// 0x800080 from 2451 to 2500, and 0x0000FF past the memory. A second call with nothing changed
// leaves labelUpdates at 1.
TEST(ImageLabels, FreeFigureColours) {
    struct Case {
        int length;
        TColor color;
    };
    // 98 % of 2500 bytes is 2450.
    for (const Case c : {Case{2450, 0xFF0000}, Case{2451, 0x800080}, Case{2500, 0x800080}, Case{2501, 0x0000FF}}) {
        test::FakeServices services;
        VConfigByteArray image{services};
        VESReserved reserved(c.length);
        image.GetRoot()->addSubSetting(&reserved);
        image.SetMemorySize(2500);
        image.UpdateMemoryLabels();
        EXPECT_EQ(services.labels.total, 2500);
        EXPECT_EQ(services.labels.used, c.length);
        EXPECT_EQ(services.labels.free, 2500 - c.length);
        EXPECT_EQ(services.labels.color, c.color) << c.length;
        EXPECT_EQ(image.GetConfigLength(), c.length);
        // Nothing changed since: the labels are left alone.
        image.UpdateMemoryLabels();
        EXPECT_EQ(services.labelUpdates, 1);
    }
}

TEST(ImageDevice, DeviceLabels) {
    test::FakeServices services;
    VConfigByteArray image{services};
    // The 24-bit id splits into low 0x03, middle 0xDA and high 0x01. The name shows these bytes
    // high first, joined by dashes, and the version shows as major.minor.
    image.SetDeviceId(0x01DA03, 1, 8);
    EXPECT_EQ(services.deviceName, "01-DA-03");
    EXPECT_EQ(services.deviceVersion, "1.8");
    EXPECT_EQ(image.EEPROMid.IdLow, 0x03);
    EXPECT_EQ(image.EEPROMid.IdMiddle, 0xDA);
    EXPECT_EQ(image.EEPROMid.IdHigh, 0x01);
    EXPECT_EQ(image.EEPROMid.GetId(), 0x01DA03u);
}

// --- Dump files -------------------------------------------------------------

TEST(DumpHeader, SizeCodes) {
    test::FakeServices services;
    struct Case {
        int size;
        int code;
    };
    for (const Case c : {Case{0, 255}, Case{128, 0}, Case{2048, 4}, Case{65536, 9}, Case{96, 16}, Case{1536, 20},
                         Case{196608, 27}}) {
        EXPECT_EQ(VConfigByteArray_EEPROMid::setSize(c.size, services), c.code) << c.size;
    }
    EXPECT_TRUE(services.developerErrors.empty());
    // 131072 = 128·2^10 lies past the codes shown and 2000 fits neither series, so both give 0 and
    // each raises one developer error.
    EXPECT_EQ(VConfigByteArray_EEPROMid::setSize(131072, services), 0);
    EXPECT_EQ(VConfigByteArray_EEPROMid::setSize(2000, services), 0);
    EXPECT_EQ(services.developerErrors.size(), 2u);
}

// The 14-byte head starts with the header length 12, low byte first; 12 counts the bytes that
// follow those two. It carries the size code 4 for 2048 bytes and the id 0x08D302 low byte first,
// and ends with the data length 300 as 2C 01 00 00, which makes the file 14 + 300 = 314 bytes.
TEST(DumpFile, HeaderOfTheExampleDevice) {
    test::FakeServices services;
    test::TempDir dir;
    VConfigByteArray image{services};
    image.SetMemorySize(2048);
    VESReserved configuration(300);
    image.GetRoot()->addSubSetting(&configuration);
    image.SetDeviceId(0x08D302, 7, 0);
    ASSERT_TRUE(image.SaveToEepFile(dir / "x.eep"));
    const std::string file = test::ReadFile(dir / "x.eep");
    ASSERT_EQ(file.size(), 314u);
    const Bytes head(file.begin(), file.begin() + 14);
    EXPECT_EQ(head, (Bytes{0x0C, 0x00, 0x04, 0x02, 0xD3, 0x08, 0x00, 0x07, 0x00, 0x00, 0x2C, 0x01, 0x00, 0x00}));
}

class DumpFiles : public ::testing::Test {
protected:
    // The source saves the sample to path, which gives good. The target then lays out its own
    // committed value 0x42 and keeps those bytes in targetBefore. Plugs and errors are emptied
    // last so that each test sees only what it causes.
    DumpFiles() {
        source.SetMemorySize(kMemory);
        target.SetMemorySize(kMemory);
        services.settings = &sourceLayout.top;
        sourceLayout.LoadSample();
        source.SetDeviceId(0x08D302, 7, 0);
        EXPECT_TRUE(source.SaveToEepFile(path));
        good = test::ReadFile(path);
        // The target already holds another configuration.
        services.settings = &targetLayout.top;
        targetLayout.b1->LoadValue(0x42);
        targetLayout.top.RequestCommit();
        EXPECT_TRUE(target.BuildLayout(false, false));
        targetBefore = ShowingBytes(target);
        services.plugs.clear();
        services.errors.clear();
    }

    // Both helpers put the low byte first; Le32 puts the low 16 bits first.
    static std::string Le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
    static std::string Le32(std::uint32_t v) { return Le16(static_cast<int>(v & 0xFFFF)) + Le16(static_cast<int>(v >> 16)); }
    // The good file with another header length and data length.
    std::string With(int headerLength, std::uint32_t dataLength, const std::string& extraHeader = "") const {
        return Le16(headerLength) + good.substr(2, 8) + Le32(dataLength) + extraHeader + good.substr(14);
    }

    // Holds only while the target was never given a device id, which reads 0xFFFFFF, and still has
    // its 128-byte allocation.
    void ExpectTargetUntouched() {
        EXPECT_EQ(ShowingBytes(target), targetBefore);
        EXPECT_EQ(target.GetAllocSize(), 128);
        EXPECT_EQ(target.EEPROMid.GetId(), 0xFFFFFFu);
        EXPECT_EQ(targetLayout.b1->GetValue(), 0x42);
        EXPECT_TRUE(targetLayout.b1->IsClean());
    }

    test::FakeServices services;
    test::TempDir dir;
    std::filesystem::path path = dir / "config.eep";
    VConfigByteArray source{services};
    TestLayout sourceLayout{source};
    VConfigByteArray target{services};
    TestLayout targetLayout{target};
    std::string good;
    Bytes targetBefore;
};

TEST_F(DumpFiles, SavedFileLoadsBack) {
    ASSERT_EQ(good.size(), 14u + TestLayout::kLength);
    ASSERT_TRUE(target.LoadFromEepFile(path));
    ASSERT_EQ(services.plugs.size(), 1u);
    EXPECT_EQ(services.plugs[0].id, 0x08D302u);
    EXPECT_EQ(services.plugs[0].major, 7);
    EXPECT_FALSE(services.plugs[0].connecting);
    EXPECT_EQ(targetLayout.Values(), sourceLayout.Values());
    EXPECT_TRUE(targetLayout.b1->IsClean());
    EXPECT_EQ(ShowingBytes(target), Bytes(good.begin() + 14, good.end()));
    EXPECT_EQ(target.GetConfigLength(), TestLayout::kLength);
    EXPECT_EQ(target.EEPROMid.GetId(), 0x08D302u);
    // The device copy is kept: a following write sends only what differs.
    EXPECT_EQ(target.GetByteStatus(0) & bsMirrorValid, 0);
}

TEST_F(DumpFiles, LongerHeaderIsSkipped) {
    // Header length 20 is the usual 12 plus 8 filler bytes, so the loader must skip to byte 22 to
    // find the data.
    test::WriteFile(path, With(20, TestLayout::kLength, std::string(8, '\x77')));
    ASSERT_TRUE(target.LoadFromEepFile(path));
    EXPECT_EQ(targetLayout.Values(), sourceLayout.Values());
}

// The data is the header's count of bytes: what follows them is no part of
// the dump, and a dump whose data fills the memory is whole.
TEST_F(DumpFiles, BytesAfterTheDataAreLeftAndAFullMemoryLoads) {
    const Bytes data(good.begin() + 14, good.end());
    struct Case {
        const char* name;
        int memory;  // the target's memory size
        std::string file;
    };
    // The cases with a memory of TestLayout::kLength show that data exactly as long as the memory
    // is accepted.
    const Case cases[] = {
        {"one byte after the data", kMemory, good + "\x5A"},
        {"sixteen bytes after the data", kMemory, good + std::string(16, '\xFF')},
        {"data filling the memory", TestLayout::kLength, good},
        {"data filling the memory, bytes after it", TestLayout::kLength, good + std::string(16, '\x00')},
        {"bytes after the data behind a longer header", kMemory,
         With(20, TestLayout::kLength, std::string(8, '\x77')) + "\x01\x02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VConfigByteArray image{services};
        TestLayout layout{image};
        image.SetMemorySize(c.memory);
        services.settings = &layout.top;
        services.errors.clear();
        test::WriteFile(path, c.file);
        ASSERT_TRUE(image.LoadFromEepFile(path));
        EXPECT_TRUE(services.errors.empty());
        EXPECT_EQ(layout.Values(), sourceLayout.Values());
        EXPECT_EQ(ShowingBytes(image), data);
        EXPECT_EQ(image.GetConfigLength(), TestLayout::kLength);
        EXPECT_EQ(image.EEPROMid.DataLength, static_cast<std::uint32_t>(TestLayout::kLength));
    }
    services.settings = &targetLayout.top;
}

// A damaged dump is refused before its device is plugged, told by what is
// wrong in it (with its figures), and changes nothing. Bytes that only the
// layout refuses are told as the parse finds them.
TEST_F(DumpFiles, DamagedFilesAreRefusedBeforeAnythingChanges) {
    struct Case {
        const char* name;
        std::string file;
        TEepFileError error;
        bool plugged;
        std::string told;  // in the one error the load shows
    };
    // Builds the expected wording with the declared data length and the count of bytes that follow
    // the head.
    const auto gives = [](int declared, int following) {
        return "udává " + std::to_string(declared) + " bajtů dat, za ní jich v souboru následuje " +
               std::to_string(following);
    };
    const int n = TestLayout::kLength;
    // Only the last case passes the header and length checks, so the device is plugged before the
    // layout, which takes n bytes, finds n+1.
    const std::vector<Case> cases = {
        {"empty", "", TEepFileError::BadHeader, false, "kratší než jeho hlavička"},
        {"one byte", "\x0C", TEepFileError::BadHeader, false, "kratší než jeho hlavička"},
        {"header cut short", good.substr(0, 9), TEepFileError::BadHeader, false, "kratší než jeho hlavička"},
        {"data cut short", good.substr(0, good.size() - 1), TEepFileError::BadDataLength, false,
         gives(n, n - 1)},
        {"data length beyond the file", With(12, 1000), TEepFileError::BadDataLength, false,
         gives(1000, n)},
        {"the whole memory given, a hundred bytes there", With(12, kMemory).substr(0, 14) + std::string(100, '\0'),
         TEepFileError::BadDataLength, false, gives(kMemory, 100)},
        {"data length beyond the memory", With(12, kMemory + 1) + std::string(kMemory, '\0'),
         TEepFileError::BadDataLength, false,
         "udává " + std::to_string(kMemory + 1) + " bajtů dat, paměť zařízení jich pojme " + std::to_string(kMemory)},
        {"huge data length", With(12, 0xFFFFFFFFu), TEepFileError::BadDataLength, false, "paměť zařízení"},
        {"header length pushes the data out", With(0xFFFF, TestLayout::kLength), TEepFileError::BadDataLength,
         false, "následuje 0"},
        {"no data", With(12, 0).substr(0, 14), TEepFileError::BadDataLength, false, "neobsahuje žádná data"},
        {"short header, no data", Le16(6) + good.substr(2, 6) + good.substr(14), TEepFileError::BadDataLength,
         false, "neudává délku dat"},
        {"bytes the layout does not hold", With(12, TestLayout::kLength + 1) + "\x01",
         TEepFileError::NotInterpreted, true,
         "zabírá " + std::to_string(n) + " bajtů, soubor jich obsahuje " + std::to_string(n + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.plugs.clear();
        services.errors.clear();
        test::WriteFile(path, c.file);
        EXPECT_FALSE(target.LoadFromEepFile(path));
        EXPECT_EQ(target.GetEepError(), c.error);
        EXPECT_EQ(services.plugs.size(), c.plugged ? 1u : 0u);
        ASSERT_EQ(services.errors.size(), 1u);
        // The UTF-8 literal is converted to the text type the services hold, and only its presence
        // in the one error is checked.
        EXPECT_NE(services.errors[0].find(TextFromUtf8(c.told)), std::string::npos) << services.errors[0];
        ExpectTargetUntouched();
    }
    // A file that is not there is told apart as CannotOpen.
    EXPECT_FALSE(target.LoadFromEepFile(dir / "missing.eep"));
    EXPECT_EQ(target.GetEepError(), TEepFileError::CannotOpen);
}

TEST_F(DumpFiles, DumpRefusedHalfwayThroughItsParseLeavesEverySettingAsItWas) {
    // The last byte is a fixed one: every value before it has been parsed
    // into the settings when it refuses the file.
    std::string file = good;
    // Byte 33 must be 0x3C, so 0x3D makes the parse fail only after every value before it has been
    // taken.
    file.back() = '\x3D';
    test::WriteFile(path, file);
    int notified = 0;
    // Counts b1's changes: the parse sets it to the file's value and the revert sets it back, so
    // the count is 2.
    targetLayout.b1->OnChange = [&](VSettingByte*, std::uint8_t) { ++notified; };
    const std::vector<int> before = targetLayout.Values();
    const int configChanged = services.configChanged;

    EXPECT_FALSE(target.LoadFromEepFile(path));
    EXPECT_EQ(target.GetEepError(), TEepFileError::NotInterpreted);
    ExpectTargetUntouched();
    EXPECT_EQ(targetLayout.Values(), before);
    for (VSetting* s : std::initializer_list<VSetting*>{targetLayout.b1, targetLayout.b6, targetLayout.w1,
                                                        targetLayout.w2, &targetLayout.top}) {
        EXPECT_TRUE(s->IsClean());
        EXPECT_FALSE(s->IsModified());
    }
    EXPECT_EQ(notified, 2);  // to the file's value and back
    EXPECT_EQ(services.configChanged, configChanged);
    // Values that stay clean are still reverted by the next refresh cycle.
    targetLayout.b1->AssignValue(0x01);
    targetLayout.top.MarkDirty();
    targetLayout.top.Refresh();
    EXPECT_EQ(targetLayout.b1->GetValue(), 0x42);
}

// This is the same refusal on the device-read path: the mirror holds the file's bytes with a bad
// last byte, and mirror2Showing leaves b1 and w2 committed.
TEST_F(DumpFiles, ReadRefusedHalfwayThroughItsParseRevertsToTheCommittedValues) {
    for (int pos = 0; pos < TestLayout::kLength; ++pos) {
        const char byte = pos + 1 == TestLayout::kLength ? '\x3D' : good[14 + static_cast<size_t>(pos)];
        target.SetMirrorByte(pos, static_cast<std::uint8_t>(byte), mrkRead);
    }
    target.ClearShowingStates();
    EXPECT_FALSE(target.mirror2Showing());
    EXPECT_EQ(targetLayout.b1->GetValue(), 0x42);
    EXPECT_TRUE(targetLayout.b1->IsClean());
    EXPECT_TRUE(targetLayout.w2->IsClean());
}

TEST_F(DumpFiles, RefusedDeviceLeavesTheImage) {
    // The fake refuses the plug step, so the load stops with Refused before the image changes.
    services.refusePlug = true;
    EXPECT_FALSE(target.LoadFromEepFile(path));
    EXPECT_EQ(target.GetEepError(), TEepFileError::Refused);
    ExpectTargetUntouched();
}

// The earlier file keeps its content and stays the only entry in the folder, so a failed layout
// writes neither the target nor any other file.
TEST_F(DumpFiles, FailingLayoutWritesNoFile) {
    test::WriteFile(path, "previous");
    auto* failing = targetLayout.elements.Make<Failing>();
    target.GetRoot()->addSubSetting(failing);
    failing->fail = true;
    EXPECT_FALSE(target.SaveToEepFile(path));
    EXPECT_EQ(target.GetEepError(), TEepFileError::LayoutFailed);
    EXPECT_EQ(test::ReadFile(path), "previous");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(DumpFiles, UnwritableFolderFails) {
    // A path inside a folder that does not exist gives CannotWrite.
    EXPECT_FALSE(target.SaveToEepFile(dir / "no-such-folder" / "x.eep"));
    EXPECT_EQ(target.GetEepError(), TEepFileError::CannotWrite);
}

// A record that is laid out only into a full dump (as the channel records
// that nothing uses): two bytes, recognised by their first.
class FullOnlyRecord : public VEepSetting {
public:
    // Only a full dump gets the two bytes EE 01; in the ordinary layout the record takes no room.
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override {
        if (!image.GetWriteFull()) return true;
        if (!measureOnly) {
            image.setShowingByte(position, 0xEE);
            image.setShowingByte(position + 1, 0x01);
        }
        position += 2;
        return true;
    }
    // A byte without the mask bits is an error that measures 0. Otherwise the record is 2 bytes
    // when its first byte is 0xEE and absent otherwise, so the ordinary image, where 0x42 follows,
    // measures 0.
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override {
        if (!(image.GetByteStatus(position) & mask)) {
            image.FlagError(error);
            return 0;
        }
        return image.GetByte(mask, position) == 0xEE ? 2 : 0;
    }
    // Nothing is taken into settings: the measured bytes are just skipped.
    TParseResult Parse(VConfigByteArray&, int& position, int length) override {
        position += length;
        return TParseResult::Parsed;
    }
};

TEST(DumpFileFull, UsedLengthMatchesTheDumpAndComesBackAfterIt) {
    test::FakeServices services;
    test::TempDir dir;
    VConfigByteArray image{services};
    image.SetMemorySize(kMemory);
    VESFixedByte fixed(0xA5);
    VESUsedLength2 used;
    FullOnlyRecord record;
    VESFixedByte last(0x42);
    image.GetRoot()->addSubSetting(&fixed)->addSubSetting(&used)->addSubSetting(&record)->addSubSetting(&last);

    ASSERT_TRUE(image.SaveToEepFile(dir / "full.eep"));
    const std::string file = test::ReadFile(dir / "full.eep");
    // The used length 6 counts the record. Right after the save, the image goes back to the
    // ordinary 4-byte layout.
    EXPECT_EQ(file.substr(14), std::string("\xA5\x00\x06\xEE\x01\x42", 6));
    // Back to the ordinary layout: a write tells the device 4 bytes.
    EXPECT_EQ(image.GetConfigLength(), 4);
    EXPECT_EQ(ShowingBytes(image), (Bytes{0xA5, 0x00, 0x04, 0x42}));

    VConfigByteArray other{services};
    other.SetMemorySize(kMemory);
    VESFixedByte fixed2(0xA5);
    VESUsedLength2 used2;
    FullOnlyRecord record2;
    VESFixedByte last2(0x42);
    other.GetRoot()->addSubSetting(&fixed2)->addSubSetting(&used2)->addSubSetting(&record2)->addSubSetting(&last2);
    // The second image parses the full dump with the same four elements, measuring the record from
    // its 0xEE.
    EXPECT_TRUE(other.LoadFromEepFile(dir / "full.eep"));

    // The fake answers a full write by default, as the first save shows; with writeFull off, the
    // dump holds only the ordinary four bytes.
    services.writeFull = false;
    ASSERT_TRUE(image.SaveToEepFile(dir / "plain.eep"));
    EXPECT_EQ(test::ReadFile(dir / "plain.eep").substr(14), std::string("\xA5\x00\x04\x42", 4));
}

}  // namespace
}  // namespace qv
