// Values a device's memory may hold that no edit makes, through the
// program's own configuration file: read from the device (or loaded from a
// dump), saved as XML and loaded again, the module lays out the same bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "devices/basic/dedoru_layout.h"
#include "devices/basic/dedorus_layout.h"
#include "devices/basic/qv4x_layout.h"
#include "devices/kit/pointer_layout.h"
#include "settings/byte_strings.h"
#include "settings/values.h"
#include "tests/devices/basic/dedoru_fixtures.h"
#include "tests/devices/basic/dedorus_fixtures.h"
#include "tests/devices/basic/module_fixtures.h"
#include "tests/devices/kit/module_rig.h"

namespace qv {
namespace {

using test::ModuleRig;
using test::TModuleFixture;

// Each case fills a module, writes into its layout values that editing never produces, and then
// checks that those bytes survive a device read and then the XML file.
TEST(DumpXmlRoundTrip, ValuesNoEditMakesComeBackThroughTheFile) {
    struct Case {
        const char* what;
        const TModuleFixture& f;
        // hold writes straight into the layout after Fill, so its raw values replace the filled
        // ones.
        std::function<void(const TPointerTableLayout&)> hold;  // what the device holds beyond a fill
    };
    const Case cases[] = {
        {"a 31-D3-82 language text longer than a code", test::DedorusSimpleV3Fixture(),
         [](const TPointerTableLayout& l) { l.Text(dedInits, dedLanguage)->LoadBytes("deutsch"); }},
        {"a 32-D3-82 language text of one letter", test::DedorusRhvV2Fixture(),
         [](const TPointerTableLayout& l) { l.Text(dedInits, dedLanguage)->LoadBytes("x"); }},
        {"07/08-D3-02 window seconds that are no BCD digits", test::Qv4xFixture(),
         [](const TPointerTableLayout& l) {
             l.Bytes(qv4xBypass1Start)->LoadBytes(std::string("\x5F\x05\x07\x02", 4));
             l.Bytes(qv4xQuietStop)->LoadBytes(std::string("\xFA\x3A\xB0\x06", 4));
         }},
        {"30-D3-82 levels between the steps their texts show", test::D30Fixture(),
         [](const TPointerTableLayout& l) {
             for (int i = 0; i < 9; ++i) {
                 // Fields sit one 16-bit word apart, and each channel gets its own values. For
                 // example, i = 2 gives level 1 0xC131 with hysteresis 303, and level 2 0x235B
                 // with hysteresis 455.
                 l.Word(d30AinLevel1 + 2 * i)->LoadValue(static_cast<std::uint16_t>(0xC123 + 7 * i));
                 l.Word(d30AinHyst1 + 2 * i)->LoadValue(static_cast<std::uint16_t>(301 + i));
                 l.Word(d30AinLevel2 + 2 * i)->LoadValue(static_cast<std::uint16_t>(0x2345 + 11 * i));
                 l.Word(d30AinHyst2 + 2 * i)->LoadValue(static_cast<std::uint16_t>(457 - i));
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModuleRig device(c.f);
        ASSERT_TRUE(device.Plug());
        device.Fill();
        c.hold(device.L());
        // These bytes are the device memory that both later rigs must lay out again; the non-empty
        // check keeps two empty layouts from comparing equal.
        const ModuleRig::Bytes memory = device.Laid();
        ASSERT_FALSE(memory.empty());

        // A fresh rig takes the bytes through Read, as from a device, so nothing passes through an
        // edit.
        ModuleRig read(c.f);
        ASSERT_TRUE(read.Plug());
        ASSERT_TRUE(read.Read(memory));
        // An empty list of byte differences means equal; the streamed label tells which stage lost
        // a byte.
        EXPECT_EQ(test::ByteDifferences(memory, read.Laid()), std::vector<std::string>{}) << "the read";
        const std::string file = read.SaveXml();

        // A third rig starts from a plain plug, so only the file can bring back the held values.
        ModuleRig loaded(c.f);
        ASSERT_TRUE(loaded.Plug());
        ASSERT_TRUE(loaded.LoadXml(file));
        EXPECT_EQ(test::ByteDifferences(memory, loaded.Laid()), std::vector<std::string>{}) << "the file";
        // Saving again must give the same text, so a second pass through the file changes nothing.
        EXPECT_EQ(loaded.SaveXml(), file);
    }
}

}  // namespace
}  // namespace qv
