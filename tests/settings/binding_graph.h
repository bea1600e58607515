// A settings graph with one binding of each kind that stores XML, each with
// its node below one configuration node, for the file tests. The controls
// come from the caller: fakes without a window, or real widgets. The masked
// combo box lists Czech item texts (Windows-1250), so its "x-content" holds
// characters beyond ASCII.
#pragma once

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/xml_tree.h"
#include "settings/choice_bindings.h"
#include "settings/edit_bindings.h"
#include "settings/string_bindings.h"
#include "tests/settings/xml_round_trip.h"

namespace qv::test {

// The controls the graph binds; any may give none.
struct TGraphControls {
    // Each factory may be left empty: BuildBindingGraph tests every one before calling it and
    // passes nullptr in its place. A default TGraphControls therefore yields bindings with no
    // controls, only their XML nodes. Combo receives the item texts and whether the list can be
    // typed into.
    std::function<TControlPtr<IComboControl>(const std::vector<std::string>& items, bool editable)> Combo;
    // Called once for every edit slot, three times for the log-time word alone, so each call
    // should hand out a separate control.
    std::function<TControlPtr<ITextControl>()> Edit;
    std::function<TControlPtr<ITextControl>()> Memo;
    std::function<TControlPtr<ICheckControl>()> Check;
    std::function<TControlPtr<ISliderControl>()> Slider;
};

// Temperature scales: the Parts' example, its thresholds crossed, and a
// scale without a range.
struct TTempScaleCase {
    const char* name;
    // minTemp and maxTemp bound the scale; low and high are loaded into the two threshold bytes,
    // so a negative value is cast to its byte.
    int minTemp, maxTemp, low, high;
};
// Only the third case has minTemp equal to maxTemp, the case for which the temperature-scale test
// expects one debug alert.
inline constexpr TTempScaleCase kTempScaleCases[] = {
    {"thresholds inside", -55, 125, 20, 60},
    {"thresholds crossed", -55, 125, 60, 20},
    {"empty scale", 20, 20, 20, 60},
};

// "Žádný", "Jednou", "Třikrát", "Vždy" in Windows-1250.
inline const std::vector<std::string> kCzechItems = {"\x8E\xE1\x64n\xFD", "Jednou", "T\xF8ikr\xE1t", "V\x9E\x64y"};

// Raw pointers to settings made through the top given to BuildBindingGraph; the graph deletes
// nothing and is usable only while that top lives.
struct TBindingGraph {
    VSettingBit* Bit = nullptr;
    VSettingBit* ComboBit = nullptr;
    // Filled in build order: Repeat, RepeatNumber, Volume, Interval, Offset, Validity, Voltage,
    // Temperature, Minute, Retries. LoadSampleValues fills these ten bytes by index.
    std::vector<VSettingByte*> Bytes;
    std::vector<VSettingWord*> Words;
    // Also in build order: Name, Smsc, Language, Note, Phone, PhoneText, Commands, Label, matching
    // the eight texts of LoadSampleValues.
    std::vector<VSettingVarByteArray*> Strings;
    VSettingByte2TComboIndex* Masked = nullptr;
    VHaskStringList2TMemoLines* Commands = nullptr;
    VSVBA2TEdit* Name = nullptr;

    // Every value, as comparable text.
    std::vector<std::string> Values() const {
        // Bit and ComboBit are dereferenced unchecked, so only a built graph may be asked. The
        // fixed order (bits, bytes, words, strings) lets two graphs built the same way be compared
        // position by position. Strings go in as raw bytes, keeping any zero bytes.
        std::vector<std::string> out{std::to_string(Bit->GetValue()), std::to_string(ComboBit->GetValue())};
        for (auto* b : Bytes) out.push_back(std::to_string(b->GetValue()));
        for (auto* w : Words) out.push_back(std::to_string(w->GetValue()));
        for (auto* s : Strings) out.push_back(s->GetBytes());
        return out;
    }
};

inline TBindingGraph BuildBindingGraph(VSettingTop& top, VOrvXmlNode& configuration, const TGraphControls& c) {
    TBindingGraph g;
    // Every call adds a new child, so each binding gets its own node under the configuration node,
    // in build order.
    auto node = [&](const char* name) { return configuration.AddChild(name); };
    auto edit = [&]() { return c.Edit ? c.Edit() : nullptr; };

    g.Bit = top.Make<VSettingBit>();
    g.Bit->MakeDependant<VSettingBit2Check>(c.Check ? c.Check() : nullptr, "HintK", "Hint %1", 1)
        ->SetXmlNode(node("Check"));
    g.ComboBit = top.Make<VSettingBit>();
    g.ComboBit
        ->MakeDependant<VSettingBit2TComboIndex>(c.Combo ? c.Combo({"Ne", "Ano"}, false) : nullptr, false, "Mode")
        ->SetXmlNode(node("Mode"));

    auto byte = [&]() {
        g.Bytes.push_back(top.Make<VSettingByte>());
        return g.Bytes.back();
    };
    // With the mask 7, as the masked-combo test shows, only the low three bits pick the item: 0xF5
    // shows item 5, and choosing item 2 stores 0xF2.
    g.Masked = byte()->MakeDependant<VSettingByte2TComboIndex>(false, c.Combo ? c.Combo(kCzechItems, false) : nullptr,
                                                               0, "Repeat", 7);
    g.Masked->SetXmlNode(node("Repeat"));
    byte()->MakeDependant<VSettingByte2TComboIndex>(true, c.Combo ? c.Combo(kCzechItems, false) : nullptr, 0, "",
                                                    0x30)
        ->SetXmlNode(node("RepeatNumber"));
    // The mask 0x0F and the table {0, 1, 2, 4} give four positions over the low nibble; a low
    // nibble of 4 is position 3, as in the track-bar test.
    byte()->MakeDependant<VSettingByte2TrackBar>(c.Slider ? c.Slider() : nullptr, 0x0F, 4,
                                                 std::vector<std::uint8_t>{0, 1, 2, 4})
        ->SetXmlNode(node("Volume"));
    // One decimal, as the language-change test shows for the same binding: 25 reads "2.5 s", so
    // the sample 125 reads "12.5 s", inside 0 to 200.
    byte()->MakeDependant<VSettingByte2Interval>(edit(), " s", 1, 0, 200)->SetXmlNode(node("Interval"));
    byte()->MakeDependant<VSettingByte2Interval2>(edit(), -10, 10)->SetXmlNode(node("Offset"));
    byte()->MakeDependant<VSettingByte2ValidityPeriod>(edit())->SetXmlNode(node("Validity"));
    byte()->MakeDependant<VSettingByte2Tenths>(edit(), " V")->SetXmlNode(node("Voltage"));
    byte()->MakeDependant<VSettingByte2IntervalShrinked>(edit(), -550, 1250, " \xB0" "C", 1, 0, 255)
        ->SetXmlNode(node("Temperature"));
    byte()->MakeDependant<VSettingByte2IntervalBCD>(edit(), 0, 59)->SetXmlNode(node("Minute"));
    // The first check stores 0 and the second enables the edit, whose number is capped at 31 (40
    // typed gives 31 in the button-edit test); the sample 17 is below the cap.
    byte()->MakeDependant<VSettingByte2ButButEdit>(c.Check ? c.Check() : nullptr, c.Check ? c.Check() : nullptr,
                                                   edit(), 31)
        ->SetXmlNode(node("Retries"));

    g.Words.push_back(top.Make<VSettingWord>());
    auto* delay = g.Words.back()->MakeDependant<VSettingWord2LogTime>();
    // The first edit takes the hours and the next two the minutes and seconds, the order the
    // log-time test binds them in.
    delay->BindControl(edit());
    delay->BindMinutesSeconds(edit(), edit());
    delay->SetXmlNode(node("Delay"));
    g.Words.push_back(top.Make<VSettingWord>());
    g.Words.back()->MakeDependant<VSettingWord2IntervalShrinked>(edit(), "", 0, -1000, 1000, -1000, 1000)
        ->SetXmlNode(node("Level"));

    // Made apart from the other strings so its binding can be kept in Name before the next string
    // is pushed.
    auto* name = top.Make<VSVBA_ZeltString>();
    g.Strings.push_back(name);
    g.Name = name->MakeDependant<VSVBA2TEdit>(edit());
    g.Name->SetXmlNode(node("Name"));
    g.Strings.push_back(top.Make<VSVBA_ZeltString>());
    // The editable combo matches a value against the number between an item's quotes, as the
    // service-centre test shows.
    g.Strings.back()
        ->MakeDependant<VSVBA2TComboBox_SCA>(c.Combo ? c.Combo({"Eurotel \"+420602909909\"", "+420603052000"}, true)
                                                      : nullptr)
        ->SetXmlNode(node("Smsc"));
    g.Strings.push_back(top.Make<VSVBA_ZeltString>());
    g.Strings.back()
        ->MakeDependant<VSVBA2TComboBox_QVLang>(c.Combo ? c.Combo({"cze (\xC8\x65\x9Atina)", "enu (English)"}, true)
                                                         : nullptr)
        ->SetXmlNode(node("Language"));
    g.Strings.push_back(top.Make<VSVBA_HaskString>());
    g.Strings.back()->MakeDependant<VSVBA2TMemo>(c.Memo ? c.Memo() : nullptr)->SetXmlNode(node("Note"));
    g.Strings.push_back(top.Make<VSVBA_TelNumPDU>());
    g.Strings.back()->MakeDependant<VSVBA_TelNumPDU2TEdit>(edit())->SetXmlNode(node("Phone"));
    g.Strings.push_back(top.Make<VSVBA_TelNumOpen>());
    g.Strings.back()->MakeDependant<VSVBA_TelNumOpen2TEdit>(edit())->SetXmlNode(node("PhoneText"));
    g.Strings.push_back(top.Make<VSVBA_HaskStringList>());
    g.Commands = g.Strings.back()->MakeDependant<VHaskStringList2TMemoLines>(c.Memo ? c.Memo() : nullptr);
    g.Commands->SetXmlNode(node("Commands"));
    g.Strings.push_back(top.Make<VSVBA_ZeltString>());
    // Bound to no control even when real widgets are given, so this string is reached only through
    // its XML node.
    g.Strings.back()->MakeDependant<VSVBA2TLabel>(nullptr)->SetXmlNode(node("Label"));
    return g;
}

// Values of every kind away from their defaults (the Czech item 2 for the
// masked combo, and a value beyond its last item in the numeric one).
inline void LoadSampleValues(TBindingGraph& g) {
    // LoadValue alone leaves a value uncommitted, as the leaving test in the bindings tests shows;
    // callers commit when they need it.
    g.Bit->LoadValue(1);
    g.ComboBit->LoadValue(1);
    const std::uint8_t bytes[] = {0x02, 0x30, 0x04, 125, 0xF6, 173, 160, 99, 0x45, 17};
    // Bounded by both sizes, so a shorter graph takes the leading values. Here both hold ten, and
    // index i is the i-th byte pushed.
    for (size_t i = 0; i < g.Bytes.size() && i < std::size(bytes); ++i) g.Bytes[i]->LoadValue(bytes[i]);
    g.Words[0]->LoadValue(0x3840);
    g.Words[1]->LoadValue(0xFC18);
    // The fifth to seventh texts get a trailing zero byte appended, which a literal alone could
    // not carry. The first holds & and <, which XML must escape.
    const std::string strings[] = {"Kotel \xE8. 2 & <sklep>",
                                   "+420602909909",
                                   "cze",
                                   "Pozn\xE1mka",
                                   std::string("\xF3\x6E\xDB\x9F\xDF\xF6\x66\x6F", 8) + '\0',
                                   std::string("0C91246020099990") + '\0',
                                   std::string("\x04" "AT+X\x02" "AT", 8) + '\0',
                                   "label"};
    for (size_t i = 0; i < g.Strings.size() && i < std::size(strings); ++i) g.Strings[i]->LoadBytes(strings[i]);
}

// One configuration: its root, its XML tree and its bindings.
struct Configuration {
    // Members are initialized in declaration order, top then document, so both exist before the
    // body adds the configuration node, builds the graph under it and commits. A fresh
    // configuration therefore starts clean; controls default to none.
    Configuration(const TSettingServices& services, const TGraphControls& controls = {})
        : top(services), document(CreateXmlDocument("EEPROMmap")) {
        configuration = document->AddChild("configuration");
        graph = BuildBindingGraph(top, *configuration, controls);
        top.RequestCommit();
    }
    std::string Save() { return SaveSettingsXml(top, *document); }
    bool Load(const std::string& file) { return LoadSettingsXml(top, *document, file); }

    VSettingTop top;
    std::unique_ptr<VOrvXmlNode> document;
    VOrvXmlNode* configuration = nullptr;
    TBindingGraph graph;
};

}  // namespace qv::test
