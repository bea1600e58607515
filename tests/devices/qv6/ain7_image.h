// Multi-level analogue inputs in a small layout of their own (ain7_layout.h)
// on fake services, without a controller and without a test framework (the
// benchmark uses it too).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/xml_tree.h"
#include "settings/config_image.h"
#include "tests/devices/qv6/ain7_layout.h"
#include "tests/settings/fake_services.h"
#include "tests/settings/xml_round_trip.h"

namespace qv::test {

struct Ain7Image {
    static constexpr int kMemory = 2048;
    using Input = Ain7Layout::Input;

    // `bindings` are input 0's action list bindings, `pictures` the kind
    // combo's.
    explicit Ain7Image(int count = 13, std::array<VActionList2Form*, 6> bindings = {},
                       const IPictureList* pictures = nullptr) {
        services.settings = &settings;
        image.SetMemorySize(kMemory);
        layout.Build(elements, settings, *document->GetNode("configuration", true), image.GetRoot(), count, bindings,
                     pictures);
        tables = layout.tables;
        inputs = layout.inputs;
        settings.RequestCommit();
    }

    void SetNames(int i, std::vector<std::string> names) { layout.SetNames(i, std::move(names)); }
    Ain7Model Model() const { return layout.Model(); }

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

    std::string SaveXml() { return SaveSettingsXml(settings, *document); }
    bool LoadXml(const std::string& file) { return LoadSettingsXml(settings, *document, file); }

    FakeServices services;
    std::unique_ptr<VOrvXmlNode> document = CreateXmlDocument("EEPROMmap");
    VSettingTop settings{services};
    TEepSettingList elements{services};
    VConfigByteArray image{services};
    Ain7Layout layout;
    VMostGlobalAinExtract* tables = nullptr;
    std::vector<Input> inputs;
};

}  // namespace qv::test
