// What the DEDORU module does beyond every module: its scores and the
// generation each version is built with, its outputs for the monitoring
// window, the firmware's option bits, the phones' rules and number form,
// the send-event rows, the GPRS controls, its file and its texts.
#include "devices/basic/dedorus_module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/monitoring_model.h"
#include "core/format_settings.h"
#include "devices/basic/report_31d382.h"
#include "settings/channel_groups.h"
#include "tests/devices/basic/dedorus_fixtures.h"
#include "tests/devices/basic/dedorus_language.h"
#include "tests/devices/kit/module_rig.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using test::ModuleRig;
using Bytes = std::vector<std::uint8_t>;

const test::TModuleFixture& V1() { return test::DedorusSimpleV1Fixture(); }
const test::TModuleFixture& V3() { return test::DedorusSimpleV3Fixture(); }
const test::TModuleFixture& Rhv() { return test::DedorusRhvV2Fixture(); }

VPluggedMemoryMap31__D3__82& Dedorus(ModuleRig& m) { return dynamic_cast<VPluggedMemoryMap31__D3__82&>(*m.module); }

std::string ReportClass(ModuleRig& m) {
    auto* report = dynamic_cast<TReport*>(m.module->GetReport());
    return report ? report->ClassName() : "";
}

// Both devices score alike; a later 1.x is built as firmware 1 and a later
// major version as firmware 3, a 0.x not at all, each question naming the
// version it was built for.
TEST(DedorusModule, ScoresAndTheGenerationBuilt) {
    const struct {
        std::uint32_t id;
        int major, minor;
        int score;
        TVersionNumber named;
        const TPointerTableSpec* layout;  // none: nothing built
        const char* report;
    } cases[] = {
        {kDedorusSimple, 1, 7, 3000000, {}, &kDedorusLayoutV1, "TReport_31D382_01_10"},
        {kDedorusRhv, 2, 0, 3000000, {}, &kDedorusLayoutV2, "TReport_32D382_02_00"},
        {kDedorusSimple, 1, 8, 2001007, {1, 7}, &kDedorusLayoutV1, "TReport_31D382_01_10"},
        {kDedorusSimple, 4, 0, 1003000, {3, 0}, &kDedorusLayoutV3, "TReport_31D382_02_00"},
        {kDedorusSimple, 0, 9, 999000, {1, 0}, nullptr, ""},
        {kDedorusRhv, 1, 0, 3000000, {}, &kDedorusLayoutV1, "TReport_31D382_01_10"},
        {kDedorusRhv, 3, 1, 3000000, {}, &kDedorusLayoutV3, "TReport_32D382_02_00"},
        {kDedorusSimple, 2, 0, 3000000, {}, &kDedorusLayoutV2, "TReport_31D382_02_00"},
        {0x30D382, 2, 0, 0, {}, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.major) + "." + std::to_string(c.minor));
        ModuleRig m(V3());
        EXPECT_EQ(c.score, m.module->construct(c.id, c.major, c.minor, true));
        if (ScoreBand(c.score) == TScoreBand::Newer) EXPECT_EQ(c.named, NewerScoreVersion(c.score));
        if (ScoreBand(c.score) == TScoreBand::Older) EXPECT_EQ(c.named, OlderScoreVersion(c.score));
        ASSERT_EQ(c.layout != nullptr, m.module->Layout() != nullptr);
        if (!c.layout) continue;
        EXPECT_EQ(c.layout, &m.L().Spec());
        EXPECT_EQ(c.report, ReportClass(m));
        const bool events = c.layout != &kDedorusLayoutV1;
        EXPECT_EQ(events ? 133u : 0u, Dedorus(m).SendEvents().size());
        EXPECT_EQ("DEDORU Simple", m.module->ConfigName());
        m.module->Unplug();
    }
}

// The eight outputs have no rows, but the monitoring window names them.
TEST(DedorusModule, OutputsFeedTheMonitoringWindow) {
    ModuleRig m(V3());
    ASSERT_TRUE(m.Plug());
    m.Fill();
    const TMonChannelLookup channels = PluggedChannels([&m]() -> IPluggedMemoryMap* { return m.module; });
    TMonChannelTexts texts;
    ASSERT_TRUE(channels(true, 7, texts));
    EXPECT_EQ("out8", texts.Name);
    EXPECT_EQ("off8", texts.Off);
    EXPECT_EQ("on8", texts.On);
    EXPECT_EQ("imp 8", texts.Pulse);
    for (int index : {8, 256, -1}) EXPECT_FALSE(channels(true, index, texts)) << index;
    EXPECT_FALSE(channels(false, 0, texts));
    EXPECT_NE(m.module->GetDigOutput(6), m.module->GetDigOutput(7));
    m.module->Unplug();
    EXPECT_EQ(nullptr, m.module->GetDigOutput(0));
}

// The version mark ties an image to its firmware generation.
TEST(DedorusModule, AnImageOfAnotherGenerationIsRefused) {
    const struct {
        const test::TModuleFixture& from;
        const test::TModuleFixture& to;
    } cases[] = {{V1(), Rhv()}, {Rhv(), V3()}, {V3(), V1()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from.Name) + " into " + c.to.Name);
        ModuleRig a(c.from);
        ASSERT_TRUE(a.Plug());
        a.Fill();
        ModuleRig b(c.to);
        ASSERT_TRUE(b.Plug());
        const Bytes before = b.Laid();
        EXPECT_FALSE(b.Read(a.Laid()));
        EXPECT_EQ(before, b.Laid());
    }
}

// Bits the firmware does not know are written as 0; firmware 3 keeps the
// GPRS bit.
TEST(DedorusModule, UnknownOptionBitsAreWrittenAsZero) {
    const struct {
        const test::TModuleFixture& f;
        std::uint8_t options1;
    } cases[] = {{V1(), 0x84}, {Rhv(), 0x84}, {V3(), 0x85}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.f.Name);
        ModuleRig m(c.f);
        ASSERT_TRUE(m.Plug());
        m.L().Option(dedOptions1)->LoadValue(0xFF);
        m.L().Option(dedOptions2)->LoadValue(0xFF);
        const Bytes laid = m.Laid();
        EXPECT_EQ(c.options1, laid[dedOptions1]);
        EXPECT_EQ(0x80, laid[dedOptions2]);
    }
}

// A phone without a number neither commands nor hears of events, in every
// firmware: emptying T3 clears bit 2 of both bytes, and ticking its check
// again is undone while the number stays empty.
TEST(DedorusModule, AnEmptyNumberClearsItsPhoneBits) {
    for (const test::TModuleFixture* f : {&V1(), &Rhv()}) {
        SCOPED_TRACE(f->Name);
        ModuleRig m(*f, {.framed = true});
        ASSERT_TRUE(m.Plug());
        m.Fill();
        m.L().Option(dedAcceptCommands)->LoadValue(0xFF);
        m.L().Option(dedSendEvents)->LoadValue(0xFF);
        m.Commit();
        m.Type("EditPhoneNumber2", "");
        m.Commit();
        EXPECT_EQ(0xFB, m.L().Option(dedAcceptCommands)->GetValue());
        EXPECT_EQ(0xFB, m.L().Option(dedSendEvents)->GetValue());
        m.W("CheckAcceptSMSfrom3").Click(ICheckControl::Checked);
        m.Commit();
        EXPECT_EQ(0xFB, m.L().Option(dedAcceptCommands)->GetValue());
        EXPECT_EQ(ICheckControl::Unchecked, m.W("CheckAcceptSMSfrom3").state);
    }
}

// Numbers are kept as the hexadecimal text of their semi-octet address
// (3GPP TS 23.040 9.1.2.3 and 9.1.2.5), national ones of 9 digits or more
// made international with the prefix, shorter ones kept as typed.
TEST(DedorusModule, NumbersInTheOpenForm) {
    const struct {
        const char* typed;
        const char* stored;
        const char* shown;
    } cases[] = {
        {"+46708251358", "0B916407281553F8", "+46708251358"},
        {"12345", "05812143F5", "12345"},
        {"12345678", "088121436587", "12345678"},
        {"603123456", "0C91246030214365", "+420603123456"},
        {"12*34#", "0681213AB4", "12*34#"},
    };
    ModuleRig m(V3(), {.framed = true});
    ASSERT_TRUE(m.Plug());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m.Type("EditPhoneNumber0", c.typed);
        m.Commit();
        EXPECT_EQ(std::string(c.stored) + '\0', m.L().Text(dedTelNumbers, 0)->GetBytes());
        EXPECT_EQ(c.shown, m.W("EditPhoneNumber0").text);
    }
}

// The PIN keeps its digits, the names of the station and the access point
// lose their accents.
TEST(DedorusModule, TypedTextsKeepWhatTheDeviceTakes) {
    const struct {
        const char* edit;
        const char* typed;
        const char* stored;
    } cases[] = {
        {"EditPIN", "12ab34", "1234"},
        {"EditStationName", "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2", "Zlutoucky kun"},
        {"EditGprsApn", "s\xED\xE9", "sie"},
    };
    ModuleRig m(V3(), {.framed = true});
    ASSERT_TRUE(m.Plug());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        m.Type(c.edit, c.typed);
        m.Commit();
        EXPECT_EQ(c.stored, m.W(c.edit).text);
    }
    EXPECT_EQ("1234", m.L().Text(dedInits, dedPin)->GetBytes());
}

// The phone book and the event rows by firmware: the send-events column of
// firmware 1 (its boxes named by the phones' numbers), the event rows of
// the later ones.
TEST(DedorusModule, ControlsOfEachFirmware) {
    const struct {
        const test::TModuleFixture& f;
        std::vector<const char*> named, unnamed;
    } cases[] = {
        {V1(),
         {"CheckEventsTo1", "CheckEventsTo8", "CheckAcceptSMSfrom1", "EditPhoneNumber0"},
         {"CheckAcceptSMSfrom0", "CheckEventsTo0", "LabelSendEventCode0", "ComboGprsEnable", "EditGprsApn"}},
        {Rhv(),
         {"CheckAcceptSMSfrom8", "LabelSendEventCode7", "EditSendEventText0", "CheckSendEvent7T8"},
         {"CheckEventsTo1", "LabelSendEventCode8", "ComboGprsEnable"}},
        {V3(), {"ComboGprsEnable", "EditGprsApn", "ComboQVLanguage", "CheckSendEvent0T1"}, {"CheckEventsTo1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.f.Name);
        ModuleRig m(c.f, {.framed = true});
        ASSERT_TRUE(m.Plug());
        const std::vector<std::string> names = m.module->Bindings()->ControlNames();
        const std::set<std::string> all(names.begin(), names.end());
        for (const char* name : c.named) EXPECT_EQ(1u, all.count(name)) << name;
        for (const char* name : c.unnamed) EXPECT_EQ(0u, all.count(name)) << name;
    }
}

// Eight rows show the reported events from the scroll position on; an
// event scrolled out lets its row go and no longer changes; events the
// device does not report never get a row.
TEST(DedorusModule, SendEventRowsScroll) {
    ModuleRig m(V3(), {.framed = true});
    ASSERT_TRUE(m.Plug());
    VPluggedMemoryMap31__D3__82& d = Dedorus(m);
    const auto code = [&m](int row) { return m.W("LabelSendEventCode" + std::to_string(row)).text; };
    for (int row = 0; row < kSendEventRows; ++row) EXPECT_EQ(SendEventCode(0x20 + row), code(row));
    EXPECT_EQ("Control box door opened", m.W("EditSendEventText0").text);

    const struct {
        int asked, position;
        const char* first;
        const char* last;
    } positions[] = {{30, 19, "33", "84"}, {-2, 0, "20", "27"}, {1, 1, "21", "28"}};
    for (const auto& p : positions) {
        SCOPED_TRACE(p.asked);
        EXPECT_EQ(p.position, m.module->ScrollRows(kSendEventRows31, p.asked));
        EXPECT_EQ(p.first, code(0));
        EXPECT_EQ(p.last, code(kSendEventRows - 1));
    }
    // At position 1 row 0 is event 21; event 20 has no row.
    m.W("CheckSendEvent0T1").Click(ICheckControl::Checked);
    m.Commit();
    const auto bits = [&d](int c) {
        int value = 0;
        for (int j = 0; j < 8; ++j) {
            value |= static_cast<VSettingBit*>(d.SendEvents()[static_cast<size_t>(c)]->Check(j)->GetOwner())->GetValue()
                     << j;
        }
        return value;
    };
    EXPECT_EQ(0x01, bits(0x21));
    EXPECT_EQ(0x00, bits(0x20));
    EXPECT_EQ(nullptr, d.SendEvents()[0x20]->Check(0)->GetControl());
    EXPECT_EQ(nullptr, d.SendEvents()[0x00]->Check(0)->GetControl());
    // The view update keeps the position.
    m.module->UpdateView();
    EXPECT_EQ("21", code(0));

    ModuleRig rhv(Rhv(), {.framed = true});
    ASSERT_TRUE(rhv.Plug());
    EXPECT_EQ(19, VisibleSendEvents(Dedorus(rhv).SendEventTable()));
    EXPECT_EQ(11, rhv.module->ScrollRows(kSendEventRows32, 100));
    EXPECT_EQ("84", rhv.W("LabelSendEventCode7").text);
}

// The catalogues as the row specifications count them.
TEST(DedorusModule, RowsCountTheReportedEvents) {
    EXPECT_EQ(kSendEventRows31.Channels, VisibleSendEvents(SendEventTable(kDedorusSimple)));
    EXPECT_EQ(kSendEventRows32.Channels, VisibleSendEvents(SendEventTable(kDedorusRhv)));
    const std::vector<SendEventRecord> rhv = SendEventTable(0x0132D382);
    EXPECT_EQ("Evt2D", rhv[0x2D].Text);
    EXPECT_EQ(evError, rhv[0x2C].Visibility);
    EXPECT_EQ(evNone, rhv[0x2E].Visibility);
    for (size_t c = 0; c < rhv.size(); ++c) EXPECT_EQ(c, rhv[c].Code);
}

// The access point is edited only in GPRS mode.
TEST(DedorusModule, GprsModeEnablesTheAccessPoint) {
    ModuleRig m(V3(), {.framed = true});
    ASSERT_TRUE(m.Plug());
    EXPECT_TRUE(m.W("ComboGprsEnable").visible);
    EXPECT_FALSE(m.W("EditGprsApn").enabled);
    m.W("ComboGprsEnable").Choose(1);
    m.W("ComboGprsEnable").Leave();
    m.Commit();
    EXPECT_EQ(1, m.L().Bit(dedOptions1, 0)->GetValue());
    EXPECT_TRUE(m.W("EditGprsApn").enabled);
    m.W("ComboGprsEnable").Choose(0);
    m.W("ComboGprsEnable").Leave();
    m.Commit();
    EXPECT_FALSE(m.W("EditGprsApn").enabled);
}

// The file: every event of the catalogue in code order with its
// visibility, the send-events column only with firmware 1.
TEST(DedorusModule, TheFileListsEveryEvent) {
    const struct {
        const test::TModuleFixture& f;
        int events, sendEventsTo, visible;
    } cases[] = {{V1(), 0, 8, 0}, {Rhv(), 133, 0, 19}, {V3(), 133, 0, 27}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.f.Name);
        ModuleRig m(c.f);
        ASSERT_TRUE(m.Plug());
        m.Fill();
        m.SaveXml();
        const std::string file = (m.h.dir / "configuration.xml").string();
        int status = -1;
        test::RunTool("xmllint --noout " + file + " 2>&1", &status);
        EXPECT_EQ(0, status);
        const auto count = [&file](const std::string& xpath) {
            int s = -1;
            const std::string out = test::RunTool("xmlstarlet sel -t -v 'count(" + xpath + ")' " + file, &s);
            EXPECT_EQ(0, s) << xpath;
            return std::atoi(out.c_str());
        };
        EXPECT_EQ(c.events, count("/EEPROMmap/configuration/SendEvents/SendEvent"));
        EXPECT_EQ(c.sendEventsTo, count("//User/SendEventsTo"));
        EXPECT_EQ(c.visible, count("//SendEvent[@visible!=\"none\"]"));
        EXPECT_EQ(8, count("/EEPROMmap/configuration/DigitalOutputs/DigitalOutput/PulseLength"));
        if (c.events == 0) continue;
        EXPECT_EQ(1, count("//SendEvent[position()=1][@code=\"00\"]"));
        EXPECT_EQ(1, count("//SendEvent[position()=133][@code=\"84\"]"));
        EXPECT_EQ(1, count("//SendEvent[@code=\"2A\"][@visible=\"error\"]"));
        EXPECT_EQ(8, count("//SendEvent[@code=\"81\"]/*"));
    }
}

// In later firmware the send-events byte has no control and no place in
// the file: it goes from a read to a write as the device holds it.
TEST(DedorusModule, TheSendEventsByteOfLaterFirmwareIsCarriedThrough) {
    ModuleRig a(Rhv());
    ASSERT_TRUE(a.Plug());
    a.Fill();
    Bytes laid = a.Laid();
    laid[dedSendEvents] = 0xA5;
    ModuleRig b(Rhv());
    ASSERT_TRUE(b.Plug());
    ASSERT_TRUE(b.Read(laid));
    EXPECT_EQ(laid, b.Laid());
    const std::string xml = b.SaveXml();
    EXPECT_EQ(std::string::npos, xml.find("SendEventsTo"));
}

// A file saved in Czech loads the data-call mode in any language: the file
// holds the mode's own text, not the item the user saw.
TEST(DedorusModule, GprsModeLoadsInAnyLanguage) {
    test::DedorusLanguage language;
    ModuleRig a(V3(), {.framed = true, .texts = &language.Texts(), .language = &*language});
    ASSERT_TRUE(a.Plug());
    a.Fill();
    EXPECT_EQ("GPRS (trval\xE9 p\xF8ipojen\xED)", a.W("ComboGprsEnable").text);
    const std::string xml = a.SaveXml();
    EXPECT_NE(std::string::npos, xml.find("<GprsEnable>True</GprsEnable>"));

    language->SetLanguageByName("English");
    ModuleRig b(V3(), {.framed = true, .texts = &language.Texts(), .language = &*language});
    ASSERT_TRUE(b.Plug());
    ASSERT_TRUE(b.LoadXml(xml));
    EXPECT_EQ(1, b.L().Bit(dedOptions1, 0)->GetValue());
    EXPECT_EQ("GPRS (permanent connection)", b.W("ComboGprsEnable").text);
}

// The hints of an event's check boxes name the event and the phone, from
// the language of the device plugged.
TEST(DedorusModule, EventHintsNameTheEventAndThePhone) {
    test::DedorusLanguage language;
    const struct {
        const test::TModuleFixture& f;
        const char* hint;
        const char* text;
    } cases[] = {
        {V3(), "Pos\xEDlat ud\xE1lost Syst\xE9m havarijn\xEC zablokov\xE1n! na tel. T3", "Syst\xE9m havarijn\xEC zablokov\xE1n!"},
        {Rhv(), "Pos\xEDlat ud\xE1lost Porucha automatiky! na tel. T3", "Porucha automatiky!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.f.Name);
        ModuleRig m(c.f, {.framed = true, .texts = &language.Texts(), .language = &*language});
        ASSERT_TRUE(m.Plug());
        language->SetAllFormsSuffix(IdBytes(c.f.Id) == kDedorusRhv ? "32D382" : "31D382");
        m.module->UpdateView();
        m.h.controller->Settings()->BroadcastLanguageChange();
        // Event 22 is the third reported event: row 2.
        EXPECT_EQ(c.hint, m.W("CheckSendEvent2T3").hint);
        EXPECT_EQ(c.text, m.W("EditSendEventText2").text);
        EXPECT_EQ("22", m.W("LabelSendEventCode2").text);
    }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The shipped sample is what the module writes for its settings, and loads
// back to the same configuration.
TEST(DedorusModule, TheShippedSampleIsWhatTheModuleWrites) {
    const std::filesystem::path shipped =
        std::filesystem::path(QV_TEST_DATA_DIR) / ".." / ".." / "data" / "samples" / test::kDedorusSampleFile;
    // As the program writes it with its built-in texts and formats.
    ScopedFormatSettings keep;
    test::DedorusLanguage language;
    ModuleRig a(V3(), {.texts = &language.Texts(), .language = &*language});
    FormatSettings() = TFormatSettings();
    ASSERT_TRUE(a.Plug());
    test::DedorusSample(a.L());
    a.Commit();
    const std::string made = a.SaveXml();
    // QV_MAKE_SAMPLE=<file> writes the sample made, to ship it after a change.
    if (const char* out = std::getenv("QV_MAKE_SAMPLE")) std::ofstream(out, std::ios::binary) << made;
    const auto withoutDate = [](std::string xml) {
        const size_t from = xml.find("<WrittenOn>");
        const size_t to = xml.find("</WrittenOn>");
        if (from != std::string::npos && to != std::string::npos) xml.erase(from, to - from);
        return xml;
    };
    const std::string file = test::ReadFile(shipped);
    EXPECT_EQ(withoutDate(made), withoutDate(file));

    ModuleRig b(V3(), {.texts = &language.Texts(), .language = &*language});
    ASSERT_TRUE(b.Plug());
    ASSERT_TRUE(b.LoadXml(file));
    EXPECT_EQ(a.Laid(), b.Laid());
    EXPECT_EQ("Sample DEDORU", b.L().Text(dedInits, dedStationName)->GetBytes());
}

}  // namespace
}  // namespace qv
