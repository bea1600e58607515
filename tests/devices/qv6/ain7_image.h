// Multi-level analogue inputs in a small layout of their own, as the device
// module places them: the 12-byte records, the shared area, then each
// input's strings group (name, prefix, postfix); the XML nodes
// "AnalogInputs" / "AnalogInput" under "configuration". Without a test
// framework (the benchmark uses it too).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/xml_tree.h"
#include "devices/qv6/ain7.h"
#include "settings/byte_strings.h"
#include "settings/config_image.h"
#include "settings/layout.h"
#include "settings/setting.h"
#include "settings/values.h"
#include "tests/settings/fake_services.h"
#include "tests/settings/xml_round_trip.h"

namespace qv::test {

// The tables and values of every input, to compare after a refused parse.
struct Ain7Model {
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

inline std::ostream& operator<<(std::ostream& out, const Ain7Model& m) {
    for (const auto& i : m.inputs) {
        out << "[" << i.count << " states, kind " << i.kind << ", " << i.points.size() << " points:";
        for (const auto& n : i.names) out << " '" << n << "'";
        out << "]";
    }
    return out;
}

struct Ain7Image {
    static constexpr int kMemory = 2048;

    struct Input {
        VSVBA_HaskString *name, *prefix, *postfix;
        VSettingByte *count, *kind, *format;
        VSettingBitByte* bits;
        VESGZeltGroup* strings;
        VOrvXmlNode* node;
        VOneAnaInput7* record;
    };

    // `bindings` are input 0's action list bindings.
    // `pictures` are the kind combo's.
    explicit Ain7Image(int count = 13, std::array<VActionList2Form*, 6> bindings = {},
                       const IPictureList* pictures = nullptr)
        : firstBindings(bindings), kindPictures(pictures) {
        services.settings = &settings;
        image.SetMemorySize(kMemory);
        Build(count);
        settings.RequestCommit();
    }

    void Build(int count) {
        VEepSettingGroup* root = image.GetRoot();
        tables = settings.Make<VMostGlobalAinExtract>();
        VOrvXmlNode* config = document->GetNode("configuration", true);
        VOrvXmlNode* all = config->AddChild("AnalogInputs");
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
            for (VSVBA_HaskString* s : {in.name, in.prefix, in.postfix}) in.strings->addSubSetting(s->GetEep());
            in.count = settings.Make<VSettingByte>();
            in.count->LoadValue(1);
            in.kind = settings.Make<VSettingByte>();
            in.format = settings.Make<VSettingByte>();
            in.bits = in.format->MakeDependant<VSettingBitByte>();
            VAinLevels* levels = tables->NewLevels(in.count);
            VAinStates* states = tables->NewStates(in.count);
            VAinLinear* linear = tables->NewLinear();
            in.record = elements.Make<VOneAnaInput7>(tables, i, in.name, in.prefix, in.postfix, levels, states,
                                                     linear, in.count, in.kind, kindPictures, in.format, in.bits,
                                                     i == 0 ? firstBindings : std::array<VActionList2Form*, 6>{}, in.node,
                                                     "ain7_" + std::to_string(i), index, in.strings);
            array->addSubSetting(in.record);
            inputs.push_back(in);
        }
        root->addSubSetting(array);
        root->addSubSetting(tables->GetEep());
        for (const Input& in : inputs) root->addSubSetting(in.strings);
    }

    // As the window edits them.
    void SetNames(int i, std::vector<std::string> names) {
        tables->Names(i) = std::move(names);
        tables->Transitions(i).resize(tables->Names(i).size() - 1);
        inputs[static_cast<std::size_t>(i)].count->LoadValue(static_cast<std::uint8_t>(tables->Names(i).size()));
        tables->TablesChanged();
    }

    bool LayOut(std::vector<std::uint8_t>& out) {
        settings.RequestCommit();
        const bool laidOut = image.BuildLayout(true, false);
        out.clear();
        for (int i = 0; i < image.GetConfigLength(); ++i) out.push_back(image.GetShowingByte(i));
        return laidOut;
    }
    // Two measuring passes and the writing pass; where the layout ended.
    int LayoutPasses() {
        int position = 0;
        image.GetRoot()->Write(image, position, true);
        position = 0;
        image.GetRoot()->Write(image, position, true);
        image.ClearShowingStates();
        position = 0;
        image.GetRoot()->Write(image, position, false);
        return position;
    }
    int Interpret(const std::vector<std::uint8_t>& bytes) {
        image.ClearShowingStates();
        for (std::size_t i = 0; i < bytes.size(); ++i) image.setShowingByte(static_cast<int>(i), bytes[i]);
        image.GetRoot()->MarkChanged();
        return image.Interpret();
    }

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

    std::string SaveXml() { return SaveSettingsXml(settings, *document); }
    bool LoadXml(const std::string& file) { return LoadSettingsXml(settings, *document, file); }

    FakeServices services;
    std::unique_ptr<VOrvXmlNode> document = CreateXmlDocument("EEPROMmap");
    VSettingTop settings{services};
    TEepSettingList elements{services};
    VConfigByteArray image{services};
    std::array<VActionList2Form*, 6> firstBindings;
    const IPictureList* kindPictures;
    VMostGlobalAinExtract* tables = nullptr;
    std::vector<Input> inputs;
};

}  // namespace qv::test
