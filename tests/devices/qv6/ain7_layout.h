// Multi-level analogue inputs laid out as the device module places them:
// the 12-byte records, the shared area, then each input's strings group
// (name, prefix, postfix); the XML nodes "AnalogInputs" / "AnalogInput"
// under "configuration". Without a test framework (the benchmark uses it).
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/xml_tree.h"
#include "devices/qv6/ain7.h"
#include "settings/byte_strings.h"
#include "settings/layout.h"
#include "settings/setting.h"
#include "settings/values.h"

namespace qv::test {

// The tables and values of every input, to compare after a refused parse.
struct Ain7Model {
    // One input's tables and byte values, copied so that two snapshots compare with the defaulted
    // ==.
    struct Input {
        std::vector<TAinTransition> transitions;
        std::vector<std::string> names;
        std::vector<TAinPoint> points;
        int count, kind, format;
        std::string name, prefix, postfix;
        bool operator==(const Input&) const = default;
    };
    std::vector<Input> inputs;
    bool operator==(const Ain7Model&) const = default;
};

// Prints only the count, kind, number of points and names, enough to tell two models apart in a
// failure message.
inline std::ostream& operator<<(std::ostream& out, const Ain7Model& m) {
    for (const auto& i : m.inputs) {
        out << "[" << i.count << " states, kind " << i.kind << ", " << i.points.size() << " points:";
        for (const auto& n : i.names) out << " '" << n << "'";
        out << "]";
    }
    return out;
}

struct Ain7Layout {
    struct Input {
        VSVBA_HaskString *name, *prefix, *postfix;
        VSettingByte *count, *kind, *format;
        VSettingBitByte* bits;
        VESGZeltGroup* strings;
        VOrvXmlNode* node;
        VOneAnaInput7* record;
    };

    // `count` inputs; the records, the shared area and the strings groups
    // go into `root` in that order. `bindings` are input 0's action list
    // bindings, `pictures` the kind combo's.
    void Build(TEepSettingList& elements, VSettingTop& settings, VOrvXmlNode& config, VEepSettingGroup* root,
               int count, std::array<VActionList2Form*, 6> bindings = {}, const IPictureList* pictures = nullptr) {
        // The input list is cleared and new tables are made, so only the latest Build's inputs are
        // kept.
        inputs.clear();
        tables = settings.Make<VMostGlobalAinExtract>();
        // The AnalogInput nodes are keyed by their "name" attribute, which counts from 1: input 0
        // is "1".
        VOrvXmlNode* all = config.AddChild("AnalogInputs");
        all->SetKeyAttribute("name");
        auto* array = elements.Make<VEepSettingGroup>("ainArray");
        for (int i = 0; i < count; ++i) {
            Input in{};
            in.node = all->AddChild("AnalogInput");
            in.node->SetAttributeStr("name", std::to_string(i + 1));
            auto* index = elements.Make<VESFixedByte>(static_cast<std::uint8_t>(i));
            in.strings = elements.Make<VESGZeltGroup>("ain-strings" + std::to_string(i));
            in.name = settings.Make<VSVBA_HaskString>();
            in.prefix = settings.Make<VSVBA_HaskString>();
            in.postfix = settings.Make<VSVBA_HaskString>();
            // Each strings group holds name, prefix and postfix, in that order.
            for (VSVBA_HaskString* s : {in.name, in.prefix, in.postfix}) in.strings->addSubSetting(s->GetEep());
            in.count = settings.Make<VSettingByte>();
            // Count 1 is one state with no transition, the starting point that the window tests
            // assume.
            in.count->LoadValue(1);
            in.kind = settings.Make<VSettingByte>();
            in.format = settings.Make<VSettingByte>();
            in.bits = in.format->MakeDependant<VSettingBitByte>();
            // The levels and states take the count setting itself, not its value, so they follow
            // later changes to the count.
            VAinLevels* levels = tables->NewLevels(in.count);
            VAinStates* states = tables->NewStates(in.count);
            VAinLinear* linear = tables->NewLinear();
            // Only input 0 gets the action list bindings; the others get an empty array.
            in.record = elements.Make<VOneAnaInput7>(tables, i, in.name, in.prefix, in.postfix, levels, states,
                                                     linear, in.count, in.kind, pictures, in.format, in.bits,
                                                     i == 0 ? bindings : std::array<VActionList2Form*, 6>{}, in.node,
                                                     "ain7_" + std::to_string(i), index, in.strings);
            array->addSubSetting(in.record);
            inputs.push_back(in);
        }
        // All records first, then the shared area of the tables, then every strings group: the
        // order the layout places them in.
        root->addSubSetting(array);
        root->addSubSetting(tables->GetEep());
        for (const Input& in : inputs) root->addSubSetting(in.strings);
    }

    // As the window edits them.
    void SetNames(int i, std::vector<std::string> names) {
        // n names need n - 1 transitions, so 3 names leave 2. The names must not be empty, and the
        // count is set to the number of names.
        tables->Names(i) = std::move(names);
        tables->Transitions(i).resize(tables->Names(i).size() - 1);
        inputs[static_cast<std::size_t>(i)].count->LoadValue(static_cast<std::uint8_t>(tables->Names(i).size()));
        tables->TablesChanged();
    }

    // Copies each input's tables and current byte values by index, so a later edit doesn't change
    // a snapshot already taken.
    Ain7Model Model() const {
        Ain7Model m;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const Input& in = inputs[i];
            const int k = static_cast<int>(i);
            m.inputs.push_back({tables->Transitions(k), tables->Names(k), tables->Points(k), in.count->GetValue(),
                                in.kind->GetValue(), in.format->GetValue(), in.name->GetBytes(),
                                in.prefix->GetBytes(), in.postfix->GetBytes()});
        }
        return m;
    }

    // Made by settings.Make in Build; null until Build runs.
    VMostGlobalAinExtract* tables = nullptr;
    std::vector<Input> inputs;
};

}  // namespace qv::test
