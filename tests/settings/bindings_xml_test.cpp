// Configuration files through the bindings, without a window: a graph with
// one binding of each kind saves a file that xmllint accepts, a fresh graph
// loads it to equal values and saves it again byte for byte; files with
// texts that stand for no value load nothing where they stand.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "core/format_settings.h"
#include "tests/settings/binding_graph.h"
#include "tests/settings/fake_controls.h"
#include "tests/settings/fake_services.h"
#include "tests/test_util.h"

namespace qv {

void PrintTo(const VSettingTop::TRefusedValue& v, std::ostream* os) { *os << v.Where << ": \"" << v.Text << '"'; }

namespace {

// Fake combo boxes listing the items they are made with.
test::TGraphControls FakeCombos(std::vector<std::shared_ptr<test::FakeWidget>>& widgets) {
    test::TGraphControls controls;
    controls.Combo = [&widgets](const std::vector<std::string>& items, bool editable) {
        widgets.push_back(test::NewWidget());
        widgets.back()->items = items;
        widgets.back()->editable = editable;
        return TControlPtr<IComboControl>(test::Fake<test::FakeCombo>(widgets.back()));
    };
    return controls;
}

class BindingsXml : public ::testing::Test {
protected:
    test::FakeServices services;
    ScopedFormatSettings locale;
};

TEST_F(BindingsXml, SavedFileLoadsIntoAFreshGraphAndSavesAgainByteForByte) {
    std::vector<std::shared_ptr<test::FakeWidget>> widgets;
    const test::TGraphControls controls = FakeCombos(widgets);

    test::Configuration first(services, controls);
    test::LoadSampleValues(first.graph);
    first.top.RequestCommit();
    const std::string file = first.Save();

    test::TempDir dir;
    test::WriteFile(dir.path() / "config.xml", file);
    int status = -1;
    const std::string lint = test::RunTool("xmllint --noout '" + (dir.path() / "config.xml").string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << lint;
    // The Czech item text, in UTF-8 in the node and in its "x-content".
    EXPECT_NE(file.find("<Repeat x-content=\"T\xC5\x99ikr\xC3\xA1t\">T\xC5\x99ikr\xC3\xA1t</Repeat>"), std::string::npos)
        << file;
    EXPECT_NE(file.find("<RepeatNumber x-content=\"48\">48</RepeatNumber>"), std::string::npos) << file;
    EXPECT_NE(file.find("<Delay>0:1:30.0</Delay>"), std::string::npos);
    EXPECT_NE(file.find("<cmd>AT+X</cmd>"), std::string::npos);

    test::Configuration second(services, controls);
    EXPECT_NE(second.graph.Values(), first.graph.Values());
    EXPECT_TRUE(second.Load(file));
    EXPECT_EQ(second.graph.Values(), first.graph.Values());
    EXPECT_EQ(second.Save(), file);
}

TEST_F(BindingsXml, WithoutControlsTheMaskedValueIsItsNumber) {
    test::Configuration first(services);
    test::LoadSampleValues(first.graph);
    first.top.RequestCommit();
    const std::string file = first.Save();
    EXPECT_NE(file.find("<Repeat x-content=\"2\">2</Repeat>"), std::string::npos) << file;

    test::Configuration second(services);
    EXPECT_TRUE(second.Load(file));
    EXPECT_EQ(second.graph.Values(), first.graph.Values());
    EXPECT_EQ(second.Save(), file);
}

// A text that stands for no value is refused where it stands: that value
// keeps what it had, the rest of the file loads.
TEST_F(BindingsXml, BadTextsAreRefusedAndKeepTheirValues) {
    // Where a value stands in TBindingGraph::Values().
    constexpr int kMasked = 2, kTrackBar = 4, kMinute = 10, kDelay = 12, kName = 14, kCommands = 20;
    struct Case {
        const char* name;
        const char* from;  // as the good file writes it
        std::string to;
        int refused;  // -1: everything loads
    };
    const Case cases[] = {
        {"empty commands are skipped", "<cmd>AT</cmd>", "<cmd/><cmd>AT</cmd><cmd></cmd>", -1},
        {"a command too long for its length byte", "<cmd>AT</cmd>", "<cmd>" + std::string(300, 'x') + "</cmd>",
         kCommands},
        {"a zero byte in a zero-terminated text", "sklep&gt;</Name>", "sk&#0;lep&gt;</Name>", kName},
        {"a track bar value not in the table", "<Volume>4</Volume>", "<Volume>5</Volume>", kTrackBar},
        {"a masked item that is neither item nor number", "T\xC5\x99ikr\xC3\xA1t</Repeat>", "Nikdy</Repeat>",
         kMasked},
        {"an unreadable number", "<Minute>45</Minute>", "<Minute>x5</Minute>", kMinute},
        {"a log time beyond 99 hours", "<Delay>0:1:30.0</Delay>", "<Delay>100:0:0</Delay>", kDelay},
    };
    std::vector<std::shared_ptr<test::FakeWidget>> widgets;
    const test::TGraphControls controls = FakeCombos(widgets);
    test::Configuration good(services, controls);
    test::LoadSampleValues(good.graph);
    good.top.RequestCommit();
    const std::string file = good.Save();
    const std::vector<std::string> goodValues = good.graph.Values();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = file;
        const size_t at = bad.find(c.from);
        ASSERT_NE(at, std::string::npos);
        bad.replace(at, std::string_view(c.from).size(), c.to);

        test::Configuration loaded(services, controls);
        const std::vector<std::string> defaults = loaded.graph.Values();
        loaded.Load(bad);
        const std::vector<std::string> values = loaded.graph.Values();
        for (int i = 0; i < static_cast<int>(values.size()); ++i) {
            EXPECT_EQ(values[static_cast<size_t>(i)],
                      i == c.refused ? defaults[static_cast<size_t>(i)] : goodValues[static_cast<size_t>(i)])
                << i;
        }
    }
}

// A file keeps the item words of the language it was saved in: a masked
// combo reads its number and its items in any language, with or without its
// control; the two-item combo its file texts in any language. A text of no
// language is refused, keeps the value and is noted with its place; an
// empty element is no value and is not noted.
TEST_F(BindingsXml, ItemTextsOfEveryLanguageLoadAndOthersAreNoted) {
    const std::map<std::string, std::string> german = {{"Repeat_0", "Keiner"},  {"Repeat_1", "Einmal"},
                                                       {"Repeat_2", "Dreimal"}, {"Repeat_3", "Immer"},
                                                       {"Mode_0", "Falsch"},    {"Mode_1", "Wahr"}};
    const std::map<std::string, std::string> english = {{"Repeat_2", "Three times"}, {"Repeat_3", "Always"}};
    services.plainText = [](const std::string& section, const std::string& key, const std::string& def) {
        for (size_t i = 0; i < test::kCzechItems.size(); ++i) {
            if (section == "EEPROM" && key == "Repeat_" + std::to_string(i)) return test::kCzechItems[i];
        }
        return def;
    };
    for (const auto* other : {&german, &english}) {
        services.otherLanguages.push_back([other](const std::string&, const std::string& key, const std::string& def) {
            const auto it = other->find(key);
            return it == other->end() ? def : it->second;
        });
    }
    struct Case {
        const char* repeat;  // the masked combo's element (mask 7)
        const char* mode;    // the two-item combo's
        int repeated, moded;  // the values loaded; -1 refused
    };
    const Case cases[] = {
        {"T\xC5\x99ikr\xC3\xA1t", "True", 2, 1},  // the current language's
        {"Dreimal", "Falsch", 2, 0},
        {"Always", "Wahr", 3, 1},
        {"1", "False", 1, 0},
        {"Nikdy", "Vielleicht", -1, -1},
        {"", "", -1, -1},
    };
    for (const bool withControls : {false, true}) {
        std::vector<std::shared_ptr<test::FakeWidget>> widgets;
        const test::TGraphControls controls = withControls ? FakeCombos(widgets) : test::TGraphControls{};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.repeat) + (withControls ? " with controls" : " without controls"));
            test::Configuration config(services, controls);
            config.graph.Bytes[0]->LoadValue(0xF4);  // item 4 of the mask's range, other bits set
            config.graph.ComboBit->LoadValue(1);
            config.top.RequestCommit();
            std::string file = config.Save();
            const auto put = [&file](const std::string& element, const std::string& text) {
                const size_t open = file.find("<" + element);
                const size_t close = file.find("</" + element + ">", open);
                ASSERT_NE(close, std::string::npos) << element;
                file.replace(open, close + element.size() + 3 - open, "<" + element + ">" + text + "</" + element + ">");
            };
            put("Repeat", c.repeat);
            put("Mode", c.mode);
            test::Configuration loaded(services, controls);
            loaded.graph.Bytes[0]->LoadValue(0xF4);
            loaded.graph.ComboBit->LoadValue(1);
            loaded.top.RequestCommit();
            loaded.top.TakeRefusedValues();
            loaded.Load(file);
            EXPECT_EQ(loaded.graph.Bytes[0]->GetValue(), c.repeated < 0 ? 0xF4 : 0xF0 | c.repeated);
            EXPECT_EQ(loaded.graph.ComboBit->GetValue(), c.moded < 0 ? 1 : c.moded);
            std::vector<VSettingTop::TRefusedValue> noted;
            if (c.moded < 0 && *c.mode) noted.push_back({"Mode", c.mode});
            if (c.repeated < 0 && *c.repeat) noted.push_back({"Repeat", c.repeat});
            EXPECT_EQ(loaded.top.TakeRefusedValues(), noted);
        }
    }
}

// A file's number written as people write it loads as its digits; one that
// still holds a character no number has is refused (the value stays, the
// text is noted), never loaded cut.
TEST_F(BindingsXml, AFilesPhoneNumberLoadsWholeOrIsNoted) {
    constexpr int kPhone = 4, kPhoneText = 5;
    const struct {
        const char* text;
        const char* number;  // what loads; empty: refused
    } cases[] = {
        {"602 123 456", "602123456"},
        {"+420 602-123-456", "+420602123456"},
        {"(0)602/123.456", "0602123456"},
        {"602 123 x", ""},
        {"(x)602", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        test::Configuration config(services);
        test::LoadSampleValues(config.graph);
        config.top.RequestCommit();
        std::string file = config.Save();
        for (const char* element : {"Phone", "PhoneText"}) {
            const std::string open = std::string("<") + element + ">";
            const size_t at = file.find(open);
            ASSERT_NE(at, std::string::npos) << element;
            const size_t close = file.find("</", at);
            file.replace(at + open.size(), close - at - open.size(), c.text);
        }
        test::Configuration loaded(services);
        test::LoadSampleValues(loaded.graph);
        loaded.top.RequestCommit();
        loaded.top.TakeRefusedValues();
        loaded.Load(file);
        if (*c.number) {
            EXPECT_TRUE(loaded.top.TakeRefusedValues().empty());
            const std::string saved = loaded.Save();
            EXPECT_NE(saved.find(std::string("<Phone>") + c.number + "</Phone>"), std::string::npos) << saved;
            EXPECT_NE(saved.find(std::string("<PhoneText>") + c.number + "</PhoneText>"), std::string::npos) << saved;
        } else {
            EXPECT_EQ(loaded.graph.Strings[kPhone]->GetBytes(), config.graph.Strings[kPhone]->GetBytes());
            EXPECT_EQ(loaded.graph.Strings[kPhoneText]->GetBytes(), config.graph.Strings[kPhoneText]->GetBytes());
            const std::vector<VSettingTop::TRefusedValue> noted = {{"Phone", c.text}, {"PhoneText", c.text}};
            EXPECT_EQ(loaded.top.TakeRefusedValues(), noted);
        }
    }
}

// Values a device's memory may hold that no edit would make: saved and loaded
// again, each is what it was; none comes back emptied, cut or reset.
TEST_F(BindingsXml, ValuesADeviceHeldComeBackThroughTheFile) {
    constexpr int kRetries = 9, kSmsc = 1, kLanguage = 2, kPhone = 4, kPhoneText = 5;
    const auto inverted = [](std::initializer_list<int> plain) {
        std::string bytes;
        for (const int b : plain) bytes.push_back(static_cast<char>(~b));
        return bytes + '\0';
    };
    struct Case {
        const char* what;
        int index;  // in Strings, or kRetries in Bytes
        std::string stored;
    };
    const Case cases[] = {
        {"a digit 15 inside a number", kPhone, inverted({0x0A, 0x91, 0x24, 0xF1, 0x50, 0x21, 0x43})},
        {"a number of type 129 without digits", kPhone, inverted({0x00, 0x81})},
        {"a number without digits of another type", kPhone, inverted({0x00, 0x07})},
        {"a leading digit 12, type 129", kPhone, inverted({0x04, 0x81, 0x1C, 0x32})},
        {"a leading digit 10", kPhone, inverted({0x02, 0x81, 0x1A})},
        {"twenty digits of another type", kPhone,
         inverted({0x14, 0xA1, 0x21, 0x43, 0x65, 0x87, 0x09, 0x21, 0x43, 0x65, 0x87, 0x09})},
        {"a digit 15 inside the digit text", kPhoneText, std::string("0C912451F0122334") + '\0'},
        {"the digit text without digits", kPhoneText, std::string("0081") + '\0'},
        // Stored forms no dialling text gives: kept as their stored bytes.
        {"an odd-length digit text", kPhoneText, std::string("0B8126099090909") + '\0'},
        {"twenty-two digits", kPhone,
         inverted({0x16, 0x81, 0x21, 0x43, 0x65, 0x87, 0x09, 0x21, 0x43, 0x65, 0x87, 0x09, 0x21})},
        {"a service centre with letters", kSmsc, "+420ABC"},
        {"a service centre with letters in front", kSmsc, "0C91246060099990"},
        {"retries beyond the edit's 31", kRetries, std::string(1, static_cast<char>(200))},
        {"a language longer than its code", kLanguage, "engl (x)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Configuration dumped(services);
        test::LoadSampleValues(dumped.graph);
        if (c.index == kRetries)
            dumped.graph.Bytes[kRetries]->LoadValue(static_cast<std::uint8_t>(c.stored[0]));
        else
            dumped.graph.Strings[static_cast<size_t>(c.index)]->LoadBytes(c.stored);
        dumped.top.RequestCommit();
        const std::vector<std::string> values = dumped.graph.Values();
        const std::string file = dumped.Save();

        test::Configuration loaded(services);
        EXPECT_TRUE(loaded.Load(file));
        EXPECT_EQ(loaded.graph.Values(), values);
        EXPECT_EQ(loaded.Save(), file);
    }
}

// Another program's file gives a value beyond the edit's range by its text
// alone, without "x-value": the value whose text it is loads.
TEST_F(BindingsXml, AValueBeyondTheEditLoadsFromItsTextAlone) {
    const struct {
        const char* what;
        std::uint16_t delay;
        std::uint8_t retries;
        const char* saved;  // as the program saves it
        const char* text;   // without the exact value
    } cases[] = {
        {"the erased delay word", 0xFFFF, 17, "<Delay x-value=\"65535\">", "<Delay>122138132:30:00.0</Delay>"},
        {"a delay of 931 hours", 0x7FF7, 17, "<Delay x-value=\"32759\">", "<Delay>931:40:00.0</Delay>"},
        {"retries beyond 31", 0x3840, 200, "<Retries x-value=\"200\">", "<Retries>200</Retries>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::Configuration dumped(services);
        test::LoadSampleValues(dumped.graph);
        dumped.graph.Words[0]->LoadValue(c.delay);
        dumped.graph.Bytes[9]->LoadValue(c.retries);
        dumped.top.RequestCommit();
        std::string file = dumped.Save();
        const size_t at = file.find(c.saved);
        ASSERT_NE(at, std::string::npos) << file;
        const std::string element(c.saved);
        file.replace(at, element.size(), element.substr(0, element.find(' ')) + ">");
        ASSERT_NE(file.find(c.text), std::string::npos) << file;

        test::Configuration loaded(services);
        EXPECT_TRUE(loaded.Load(file));
        EXPECT_EQ(dumped.graph.Values(), loaded.graph.Values());
    }
}

// What of the program's languages a file meets: the decimal separator and
// the letters of durations.
struct TFileLanguage {
    const char* name;
    char separator;
    const char* units;
};
constexpr TFileLanguage kFileLanguages[] = {
    {"Czech", ',', "tRMDhms"}, {"German", ',', "WJMTSms"}, {"English", '.', "wYMDhms"}};

// The services and format settings speak `language`; the other languages'
// texts are there for what a file saved in them says.
void Speak(test::FakeServices& services, const TFileLanguage& language) {
    FormatSettings().DecimalSeparator = language.separator;
    const auto texts = [](const char* units) {
        return [units](const std::string& section, const std::string& key, const std::string& def) {
            return section == "General" && key == "TimeUnitNames" ? std::string(units) : def;
        };
    };
    services.plainText = texts(language.units);
    services.suffixedText = texts(language.units);
    services.otherLanguages.clear();
    for (const TFileLanguage& other : kFileLanguages)
        if (&other != &language) services.otherLanguages.push_back(texts(other.units));
}

// A file saved in any language loads to the same values in every other: a
// value beyond its edit, kept beside its text whatever the text's decimal
// separator ("x-value"), and validity periods in each language's letters.
TEST_F(BindingsXml, AFileLoadsToTheSameValuesInEveryLanguage) {
    constexpr int kInterval = 3, kValidity = 5;
    const struct {
        const char* what;
        std::uint8_t interval, validity;
    } cases[] = {
        {"25.0 s beyond the edit's 20.0 s, a validity of 1 h 30 min", 250, 17},
        {"a validity of 5 weeks", 125, 197},
    };
    for (const auto& c : cases) {
        for (const TFileLanguage& savedIn : kFileLanguages) {
            Speak(services, savedIn);
            test::Configuration saved(services);
            test::LoadSampleValues(saved.graph);
            saved.graph.Bytes[kInterval]->LoadValue(c.interval);
            saved.graph.Bytes[kValidity]->LoadValue(c.validity);
            saved.top.RequestCommit();
            const std::vector<std::string> values = saved.graph.Values();
            const std::string file = saved.Save();
            for (const TFileLanguage& loadedIn : kFileLanguages) {
                SCOPED_TRACE(std::string(c.what) + ", saved in " + savedIn.name + ", loaded in " + loadedIn.name);
                Speak(services, loadedIn);
                test::Configuration loaded(services);
                EXPECT_TRUE(loaded.Load(file));
                EXPECT_EQ(values, loaded.graph.Values());
            }
        }
    }
}

TEST_F(BindingsXml, CommandListRefusesALongCommandWithItsErrorFlag) {
    test::Configuration config(services);
    config.graph.Strings[6]->LoadBytes(std::string("\x01" "z", 2) + '\0');
    config.top.RequestCommit();
    VOrvXmlNode* node = config.configuration->FindChild("Commands");
    ASSERT_NE(node, nullptr);
    node->AddChild("CMD")->SetText("short");
    node->AddChild("cmd")->SetText(std::string(256, 'x'));
    EXPECT_FALSE(config.graph.Commands->LoadFromXml());
    EXPECT_TRUE(config.graph.Commands->GetErrorFlag());
    EXPECT_EQ(config.graph.Strings[6]->GetBytes(), std::string("\x01" "z", 2) + '\0');
}

}  // namespace
}  // namespace qv
