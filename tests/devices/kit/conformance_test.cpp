// What every device module does the same way, checked on each module with
// its own fixture: the empty configuration, layout and read-back, the
// configuration file and files from elsewhere, refused images, the report,
// plugging again, and the international prefix the user types. A module's
// own tests hold only what is its own; a new module adds its fixture to
// tests/devices/kit/modules.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/language.h"
#include "devices/kit/communicator_report.h"
#include "devices/kit/named_bindings.h"
#include "devices/kit/pointer_layout.h"
#include "platform/wall_clock.h"
#include "settings/byte_strings.h"
#include "settings/edit_bindings.h"
#include "settings/layout.h"
#include "settings/record_layout.h"
#include "tests/devices/kit/modules.h"
#include "tests/devices/kit/html_checks.h"
#include "tests/devices/kit/module_rig.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using test::ModuleRig;
using test::TModuleFixture;
using Bytes = std::vector<std::uint8_t>;

class ModuleConformance : public ::testing::TestWithParam<const TModuleFixture*> {
protected:
    const TModuleFixture& F() const { return *GetParam(); }
};

TEST_P(ModuleConformance, ANewConfigurationIsTheDevicesEmptyOne) {
    ModuleRig m(F());
    ASSERT_TRUE(m.Plug());
    EXPECT_EQ(F().EmptyImage, m.Laid());
}

// Every value lands where the layout says and reads back to the same
// values: a read of the bytes lays out the same bytes again.
TEST_P(ModuleConformance, AFilledConfigurationReadsBackToTheSameBytes) {
    ModuleRig a(F());
    ASSERT_TRUE(a.Plug());
    a.Fill();
    const Bytes laid = a.Laid();
    ASSERT_GT(laid.size(), F().EmptyImage.size());
    // A write lays the layout out forced: a fill that outgrows the device
    // would still give bytes.
    ASSERT_LE(laid.size(), static_cast<size_t>(a.Image().GetMemorySize())) << "the fill does not fit the device";

    ModuleRig b(F());
    ASSERT_TRUE(b.Plug());
    ASSERT_TRUE(b.Read(laid));
    EXPECT_EQ(laid, b.Laid());
}

// The golden configuration is laid out as the field table gives it, byte for
// byte, and a read of those bytes gives back the same settings.
TEST_P(ModuleConformance, TheGoldenConfigurationIsTheFieldTablesImage) {
    ASSERT_TRUE(F().GoldenImage) << "the module has no golden configuration";
    ASSERT_TRUE(F().GoldenXml || F().GoldenFill);
    const Bytes golden = F().GoldenImage();
    ModuleRig a(F());
    ASSERT_TRUE(a.Plug());
    if (F().GoldenXml) {
        ASSERT_TRUE(a.LoadXml(F().GoldenXml()));
    } else {
        F().GoldenFill(*a.module);
        a.Commit();
    }
    const Bytes laid = a.Laid();
    EXPECT_EQ(golden.size(), laid.size());
    for (const std::string& diff : test::ByteDifferences(golden, laid)) ADD_FAILURE() << diff;

    ModuleRig b(F());
    ASSERT_TRUE(b.Plug());
    ASSERT_TRUE(b.Read(golden));
    EXPECT_EQ(golden, b.Laid());
    EXPECT_EQ(a.SaveXml(), b.SaveXml());
}

// The file the module saves is well-formed XML and loads into a fresh
// controller that lays out the same bytes.
TEST_P(ModuleConformance, TheSavedFileLoadsToTheSameBytes) {
    ModuleRig a(F());
    ASSERT_TRUE(a.Plug());
    a.Fill();
    const Bytes laid = a.Laid();
    const std::string xml = a.SaveXml();
    int status = -1;
    test::RunTool("xmllint --noout " + (a.h.dir / "configuration.xml").string() + " 2>&1", &status);
    EXPECT_EQ(0, status);

    ModuleRig b(F());
    ASSERT_TRUE(b.Plug());
    ASSERT_TRUE(b.LoadXml(xml));
    EXPECT_EQ(laid, b.Laid());
    EXPECT_EQ(a.ConfigurationElements(), b.ConfigurationElements());
}

// A file from elsewhere is refused, or what it brings lays out where the
// pointers say and reads back the same: markup stays text, a 0 byte never
// reaches the device, a text too long for the memory is never laid out.
TEST_P(ModuleConformance, FilesFromElsewhereAreRefusedOrHarmless) {
    ModuleRig a(F());
    ASSERT_TRUE(a.Plug());
    a.Fill();
    const std::string good = a.SaveXml();
    const std::string open = std::string("<") + F().TextElement + ">";
    const size_t from = good.find(open);
    ASSERT_NE(std::string::npos, from);
    const size_t to = good.find('<', from + open.size());
    const auto with = [&](const std::string& text) {
        return good.substr(0, from + open.size()) + text + good.substr(to);
    };
    const struct {
        const char* name;
        std::string xml;
    } cases[] = {
        {"markup", with("&lt;script&gt;x&amp;&quot;")},
        {"a 0 byte", with("a&#0;b")},
        {"10 kB", with(std::string(10240, 'x'))},
        {"cut short", good.substr(0, good.size() / 2)},
        {"not XML", "configuration"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleRig b(F());
        ASSERT_TRUE(b.Plug());
        const Bytes before = b.Laid();
        if (!b.LoadXml(c.xml)) {
            EXPECT_EQ(before, b.Laid()) << "a refused file changed the configuration";
            continue;
        }
        const std::string text = b.FixtureText();
        EXPECT_EQ(std::string::npos, text.find('\0'));
        const Bytes laid = b.Laid();
        if (laid.empty()) continue;  // too long for the memory: nothing to write
        ModuleRig reader(F());
        ASSERT_TRUE(reader.Plug());
        ASSERT_TRUE(reader.Read(laid));
        EXPECT_EQ(text, reader.FixtureText());
        EXPECT_EQ(laid, reader.Laid());
    }
}

// The edits of `value` among the module's bindings.
template <class TEdit, class TValue>
std::vector<const TEdit*> EditsOf(const TNamedBindings& bindings, const TValue* value) {
    std::vector<const TEdit*> edits;
    for (const std::string& name : bindings.ControlNames()) {
        const auto* edit = dynamic_cast<const TEdit*>(bindings.Find(name));
        if (edit && edit->GetOwner() == value && std::find(edits.begin(), edits.end(), edit) == edits.end())
            edits.push_back(edit);
    }
    return edits;
}

// Typed into `edit`: the ends of `range` are taken as they are; a value
// beyond an end is refused (the edit keeps its value) or limited to that
// end, in error either way.
template <class TEdit>
void CheckRangeEnds(const TEdit& edit, const TRecordRange& range, int lowest, int highest) {
    using TNumber = typename TEdit::TNumber;
    const auto typed = [&edit](int v, bool& error) {
        error = false;
        return edit.TextToValue(edit.ValueText(static_cast<TNumber>(v)), error);
    };
    for (const int end : {range.minimum, range.maximum}) {
        bool error = true;
        EXPECT_EQ(static_cast<TNumber>(end), typed(end, error)) << end << " is refused";
        EXPECT_FALSE(error) << end;
    }
    const struct {
        int value, end;
        bool exists;
    } beyond[] = {{range.minimum - 1, range.minimum, range.minimum > lowest},
                  {range.maximum + 1, range.maximum, range.maximum < highest}};
    for (const auto& b : beyond) {
        if (!b.exists) continue;
        bool error = false;
        const TNumber got = typed(b.value, error);
        EXPECT_TRUE(error) << b.value << " is taken";
        EXPECT_TRUE(got == static_cast<TNumber>(b.end) || got == edit.GetViewValue()) << b.value << " gives " << +got;
    }
}

// Every range an option declares holds where its value is typed: the
// highest and lowest values are taken, the next beyond them refused or
// limited to the end. A range no edit keeps declares nothing.
TEST_P(ModuleConformance, DeclaredRangesHoldAtTheirEnds) {
    ModuleRig m(F());
    ASSERT_TRUE(m.Plug());
    if (!m.module->Layout()) GTEST_SKIP() << "the module declares no option bytes";
    const TNamedBindings& bindings = *m.module->Bindings();
    for (const TOptionByte& o : m.L().Spec().Options) {
        if (o.Range.minimum == 0 && o.Range.maximum == TRecordRange::kWhole) continue;
        SCOPED_TRACE(o.Name);
        const bool isSigned = o.Range.minimum < 0;
        if (o.Kind == TOptionByte::Word) {
            TRecordRange range = o.Range;
            if (range.maximum == TRecordRange::kWhole) range.maximum = isSigned ? 32767 : 65535;
            const auto edits = EditsOf<VSettingWord2TEdit>(bindings, m.L().Word(o.Address));
            EXPECT_FALSE(edits.empty()) << "no edit keeps the range";
            for (const auto* edit : edits) CheckRangeEnds(*edit, range, isSigned ? -32768 : 0, isSigned ? 32767 : 65535);
        } else {
            TRecordRange range = o.Range;
            if (range.maximum == TRecordRange::kWhole) range.maximum = isSigned ? 127 : 255;
            const auto edits = EditsOf<VSettingByte2TEdit>(bindings, m.L().Option(o.Address));
            EXPECT_FALSE(edits.empty()) << "no edit keeps the range";
            for (const auto* edit : edits) CheckRangeEnds(*edit, range, isSigned ? -128 : 0, isSigned ? 127 : 255);
        }
    }
}

// An image of another layout (a fixed byte of the pointer table or of the
// trailer differs) is refused and leaves the configuration as it was.
TEST_P(ModuleConformance, RefusedImagesChangeNothing) {
    ModuleRig m(F());
    ASSERT_TRUE(m.Plug());
    m.Fill();
    const Bytes laid = m.Laid();
    std::vector<size_t> fixed;
    if (F().FixedBytes) {
        fixed = F().FixedBytes(laid);
    } else {
        const TPointerTableSpec& spec = *F().Module->Layout;
        const auto tableEnd = static_cast<size_t>(spec.TableEndAt());
        fixed.push_back(tableEnd);
        fixed.push_back(tableEnd + 1);
        for (size_t i = 0; i < spec.Trailer.size(); ++i) fixed.push_back(laid.size() - 1 - i);
    }
    for (size_t at : fixed) {
        SCOPED_TRACE(at);
        Bytes other = laid;
        other[at] ^= 0x01;
        ModuleRig b(F());
        ASSERT_TRUE(b.Plug());
        b.Fill();
        const Bytes before = b.Laid();
        EXPECT_FALSE(b.Read(other));
        EXPECT_EQ(before, b.Laid());
    }
}

// The report of the module's own file, in every built-in language: HTML the
// tools accept, with a text for every key, never the error page.
TEST_P(ModuleConformance, TheReportIsValidHtmlWithATextForEveryKey) {
    FakeWallClock clock{1772870704};
    ScopedWallClock clockGuard{clock};
    if (F().NoReport) GTEST_SKIP() << "the module writes no report";
    ModuleRig m(F());
    ASSERT_TRUE(m.Plug());
    m.Fill();
    m.SaveXml();
    ISettingsReport* report = m.module->GetReport();
    ASSERT_NE(nullptr, report);
    const std::regex key("[A-Z][A-Z0-9]*_[A-Z0-9_]+");
    for (const auto& record : m.language->Languages()) {
        SCOPED_TRACE(record->Name);
        m.language->SetLanguageByName(record->Name);
        std::vector<std::string> lines;
        EXPECT_TRUE(report->Generate(m.h.controller->XmlRoot(), lines));
        ASSERT_FALSE(lines.empty());
        std::string page;
        for (const std::string& line : lines) page += line + "\n";
        std::smatch found;
        EXPECT_FALSE(std::regex_search(page, found, key)) << "a key name in the page: " << found.str();
        for (const std::string& complaint : test::TidyComplaints(page)) ADD_FAILURE() << complaint;
    }
}

// Plug, unplug and plug again: the second build starts from nothing of the
// first (no value, element, binding or XML node is left over).
TEST_P(ModuleConformance, PlugUnplugPlugLeavesNothingStale) {
    ModuleRig m(F(), {.framed = true});
    ASSERT_TRUE(m.Plug());
    const std::vector<std::string> elements = m.ConfigurationElements();
    const size_t layoutElements = m.h.controller->EepSettings().Count();
    const size_t bindings = m.module->Bindings()->Count();
    m.Fill();

    m.module->Unplug();
    EXPECT_EQ(nullptr, m.module->Layout());
    EXPECT_EQ(nullptr, m.module->Bindings());
    EXPECT_EQ(nullptr, m.module->GetReport());
    EXPECT_EQ(0u, m.h.controller->EepSettings().Count());
    for (const auto& [name, widget] : m.widgets) EXPECT_EQ(nullptr, widget->boundTo) << name;

    ASSERT_GE(m.module->construct(F().Id, F().Major, F().Minor, true), kScoreSupported);
    EXPECT_EQ(elements, m.ConfigurationElements());
    EXPECT_EQ(layoutElements, m.h.controller->EepSettings().Count());
    EXPECT_EQ(bindings, m.module->Bindings()->Count());
    EXPECT_EQ(F().EmptyImage, m.Laid());
}

// Every control the bindings name is asked for once, and each one the frame
// is asked for is bound.
TEST_P(ModuleConformance, EveryBindingTakesTheControlOfItsName) {
    ModuleRig m(F(), {.framed = true});
    ASSERT_TRUE(m.Plug());
    const std::vector<std::string> names = m.module->Bindings()->ControlNames();
    EXPECT_EQ(names.size(), m.widgets.size());
    for (const std::string& name : names) {
        ASSERT_EQ(1u, m.widgets.count(name)) << name;
        EXPECT_NE(nullptr, m.W(name).boundTo) << name;
    }
}

// At the basic level a national number takes the international prefix the
// user typed, read when the number is checked; the device holds the number
// with that prefix.
TEST_P(ModuleConformance, NationalNumbersTakeThePrefixTheUserTyped) {
    if (!F().PhoneEdit) GTEST_SKIP() << "the module has no international prefix";
    ModuleRig a(F(), {.framed = true, .userLevel = 0, .prefix = "+1"});
    ASSERT_TRUE(a.Plug());
    EXPECT_EQ("+1", a.W("EditInternationalPrefix").text);
    a.Type("EditInternationalPrefix", "+420");
    EXPECT_EQ("+420", a.h.controller->IntlPrefix().GetBytes());
    a.Type(F().PhoneEdit, "603123456");
    EXPECT_EQ("+420603123456", a.W(F().PhoneEdit).text);
    const Bytes laid = a.Laid();

    ModuleRig b(F(), {.framed = true, .userLevel = 2});
    ASSERT_TRUE(b.Plug());
    ASSERT_TRUE(b.Read(laid));
    EXPECT_EQ("+420603123456", b.W(F().PhoneEdit).text);
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleConformance, ::testing::ValuesIn(test::ConformanceModules()),
                         test::FixtureName);

}  // namespace
}  // namespace qv
