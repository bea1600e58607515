// Device names, the identification rules of old files, the international
// prefix of the user's locale and the order of the "Nová konfigurace" menu,
// the last two against the system's own tools.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/config_file_format.h"
#include "app/locale_text.h"
#include "core/codepage.h"
#include "core/text_source.h"
#include "core/utf8.h"
#include "settings/byte_strings.h"
#include "tests/app/controller_harness.h"

namespace qv {
namespace {

using test::ControllerHarness;
using test::FakeModule;

using test::Cp1250;
using test::Utf8;

using test::ScopedEnv;

// Each case packs a 24-bit id into the three header bytes, runs AdjustEEPROMid and checks the id
// and version it leaves. For example, 0xFFFFFF at 0.0 becomes 0x01DA01 at 1.8, but at 2.3 it keeps
// 2.3. 0x01DA03 at 0.0 gets 1.8, while 0x01DA04 at 0.0 and 0x01DA02 at 0.5 stay as they are.
TEST(AdjustEEPROMid, OldFilesGetTheirIdentificationAndVersion) {
    struct Case {
        std::uint32_t id;
        int major, minor;
        std::uint32_t wantId;
        int wantMajor, wantMinor;
    };
    const Case cases[] = {
        {0xFFFFFF, 0, 0, 0x01DA01, 1, 8}, {0xFFFFFF, 2, 3, 0x01DA01, 2, 3}, {0x01DA02, 1, 3, 0x01DA02, 1, 3},
        {0x01DA03, 0, 0, 0x01DA03, 1, 8}, {0x01DA04, 0, 0, 0x01DA04, 0, 0}, {0x01DA02, 0, 5, 0x01DA02, 0, 5},
        {0x08D302, 0, 0, 0x08D302, 0, 0},
    };
    // One controller serves every case; the header is declared inside the loop, so no case sees
    // what an earlier one wrote.
    ControllerHarness h;
    VUniModule& controller = h.Make();
    for (const Case& c : cases) {
        VConfigByteArray_EEPROMid header;
        // Each shift brings one byte down and the cast keeps its low 8 bits: 0x01DA03 gives 0x01,
        // 0xDA and 0x03.
        header.IdHigh = static_cast<std::uint8_t>(c.id >> 16);
        header.IdMiddle = static_cast<std::uint8_t>(c.id >> 8);
        header.IdLow = static_cast<std::uint8_t>(c.id);
        header.VersionMajor = static_cast<std::uint8_t>(c.major);
        header.VersionMinor = static_cast<std::uint8_t>(c.minor);
        controller.AdjustEEPROMid(header);
        // Streaming the case's id in hex makes a failure name the case it came from.
        EXPECT_EQ(header.GetId(), c.wantId) << std::hex << c.id;
        EXPECT_EQ(header.VersionMajor, c.wantMajor) << std::hex << c.id;
        EXPECT_EQ(header.VersionMinor, c.wantMinor) << std::hex << c.id;
    }
}

TEST(DeviceName, FirstKnowingModuleElseTheBytesInParentheses) {
    ControllerHarness h;
    // The factory returns a setup for a FakeModule. An empty map leaves nameFn null; otherwise the
    // module answers the mapped name, or an empty string for an id it does not hold.
    auto names = [](std::map<std::uint32_t, std::string> known) {
        return [known](FakeModule& m) {
            m.nameFn = nullptr;
            if (!known.empty()) m.nameFn = [known](std::uint32_t id, int) {
                const auto it = known.find(id);
                return it == known.end() ? std::string() : it->second;
            };
        };
    };
    auto none = [](std::uint32_t, int, int) { return 0; };
    // Both modules name 0x01DA02, and the expected "Alfa" shows that the first module to name an
    // id wins over "Beta".
    h.AddModule("01DA0_123_01", {}, none, names({{0x01DA02, "Alfa"}}));
    // Only this module names 0x08D302, so the first module's empty answer must pass the question
    // on to get "Beta 24".
    h.AddModule("08__D3__02", {}, none, names({{0x01DA02, "Beta"}, {0x08D302, "Beta 24"}}));
    VUniModule& controller = h.Make();

    struct Case {
        std::uint32_t id;
        const char* name;
    };
    // No module names 0x123456, so its three bytes are written as hex pairs in parentheses. Both
    // 0xFFFFFF and 0x01FFFFFF give "-", whatever the byte above the three.
    const Case cases[] = {
        {0x01DA02, "Alfa"}, {0x08D302, "Beta 24"}, {0x123456, "(12-34-56)"}, {0xFFFFFF, "-"}, {0x01FFFFFF, "-"},
    };
    for (const Case& c : cases) EXPECT_EQ(controller.GetDeviceName(c.id, 0x0100), c.name) << std::hex << c.id;

    ControllerHarness unknown;
    // This module has no name function at all, and the parenthesised form is still expected.
    unknown.AddModule("01DA0_123_01", {}, none);
    EXPECT_EQ(unknown.Make().GetDeviceName(0x123456, 0x0100), "(12-34-56)");
    // The byte above the three identification bytes is left out of the text: 0x0108D302 gives
    // "(08-D3-02)".
    EXPECT_EQ(unknown.controller->GetDeviceName(0x0108D302, 0x0100), "(08-D3-02)");
}

TEST(IntlPrefix, TheLocalesCallingCodeOr420) {
    for (const char* locale : {"cs_CZ.UTF-8", "de_DE.UTF-8", "en_GB.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        int status = -1;
        // The expected prefix comes from the system's own `locale int_prefix` under the same
        // LC_ALL, and the tool's exit status must be zero.
        std::string code = test::RunTool(std::string("LC_ALL=") + locale + " locale int_prefix", &status);
        ASSERT_EQ(status, 0);
        while (!code.empty() && (code.back() == '\n' || code.back() == ' ')) code.pop_back();
        // Trailing newlines and spaces are trimmed first; when the tool prints nothing, the
        // expected prefix is "+420".
        EXPECT_EQ(IntlPrefixOfLocale(locale), "+" + (code.empty() ? std::string("420") : code));

        // The controller takes it as the default of the stored option, and
        // stores the option when it ends.
        ScopedEnv env("LC_ALL", locale);
        // The harness is built while ScopedEnv still holds LC_ALL, so the controller reads the
        // locale under test.
        ControllerHarness h;
        h.Make();
        EXPECT_EQ(h.controller->IntlPrefix().GetBytes(), IntlPrefixOfLocale(locale));
        // Destroying the controller is what writes the option, so the read below would see "?" if
        // it were skipped.
        h.controller.reset();
        EXPECT_EQ(h.store.appInfo.ReadString("Options\\Project", "InternationalPrefix", "?"),
                  IntlPrefixOfLocale(locale));
    }
    ControllerHarness stored;
    // A stored value wins over the locale's.
    stored.store.appInfo.WriteString("Options\\Project", "InternationalPrefix", "+421");
    EXPECT_EQ(stored.Make().IntlPrefix().GetBytes(), "+421");

    // Unattended, nothing is stored: the next start takes its own locale's.
    ControllerHarness unattended;
    // In batch mode the controller's end stores nothing, and the "?" default below shows that the
    // key was never written.
    unattended.app.batchMode = true;
    unattended.Make();
    unattended.controller.reset();
    EXPECT_EQ(unattended.store.appInfo.ReadString("Options\\Project", "InternationalPrefix", "?"), "?");
}

TEST(NewConfigMenu, OrderedAsSortFoldingCaseInTheLocale) {
    const std::vector<std::string> words = {
        "Chytrý hlídač", "Hlídač", "čidlo", "Cidla", "alarm", "Zámek", "žárovka", "Šuplík", "schránka", "Řízení",
        "rele", "Ampér",
    };
    for (const char* locale : {"cs_CZ.UTF-8", "de_DE.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        ControllerHarness h;
        // Each locale gets its own collator, which orders the captions of the menu.
        h.app.collator = std::make_unique<TLocaleCollator>(locale);
        std::vector<FakeModule::Listed> listed;
        std::map<std::uint32_t, std::string> names;
        for (std::size_t i = 0; i < words.size(); ++i) {
            // Ids 0x100000 onward are distinct, and each is listed at version 0x0100. The names
            // are given in CP1250 and read back through Utf8, so accented letters survive the
            // round trip.
            const std::uint32_t id = 0x100000 + static_cast<std::uint32_t>(i);
            listed.push_back({id, {0x0100}});
            names[id] = Cp1250(words[i]);
        }
        h.AddModule("01DA0_123_01", listed, [](std::uint32_t, int, int) { return 0; }, [names](FakeModule& m) {
            m.nameFn = [names](std::uint32_t id, int) { return names.at(id); };
        });
        h.Make();

        std::string input;
        // Every caption ends with a newline, the last one too, so the tool's output ends with one
        // as well.
        for (const auto& item : h.app.menu) input += Utf8(item.Caption) + "\n";
        std::vector<std::string> ours;
        for (const auto& item : h.app.menu) ours.push_back(Utf8(item.Caption));
        test::TempDir dir;
        test::WriteFile(dir / "menu.txt", input);
        const std::string sorted =
            test::RunTool(std::string("LC_ALL=") + locale + " sort -f '" + (dir / "menu.txt").string() + "'");
        std::vector<std::string> theirs;
        // The output is split at each newline; because it ends with one, the last find lands on
        // its final character and `at` steps past the end.
        for (std::size_t at = 0; at < sorted.size();) {
            const std::size_t end = sorted.find('\n', at);
            theirs.push_back(sorted.substr(at, end - at));
            at = end + 1;
        }
        // Comparing the whole vectors demands the same count and the same order.
        EXPECT_EQ(ours, theirs);
    }
}

}  // namespace
}  // namespace qv
