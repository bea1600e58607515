// A QV6 test layout's configuration on fake services, without a controller
// and without a test framework: the settings, the image with its bytes to
// write and the XML document, with the layout's passes and its parse. The
// users' and the analogue inputs' images build their layouts on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/xml_tree.h"
#include "settings/config_image.h"
#include "settings/layout.h"
#include "settings/setting.h"
#include "tests/settings/fake_services.h"
#include "tests/settings/xml_round_trip.h"

namespace qv::test {

struct Qv6TestImage {
    static constexpr int kMemory = 2048;

    Qv6TestImage() {
        services.settings = &settings;
        image.SetMemorySize(kMemory);
    }

    // The whole layout as written to a device, after a commit.
    bool LayOut(std::vector<std::uint8_t>& out) {
        settings.RequestCommit();
        const bool laidOut = image.BuildLayout(true, false);
        out.clear();
        for (int i = 0; i < image.GetConfigLength(); ++i) out.push_back(image.GetShowingByte(i));
        return laidOut;
    }
    // The passes of a layout without its checks: two measuring passes and
    // the writing pass (the benchmarks' measure); where the layout ended.
    int LayoutPasses() {
        int position = 0;
        image.GetRoot()->Write(image, position, true);
        position = 0;
        image.GetRoot()->Write(image, position, true);
        // A writing pass fills bytes no pass has written yet.
        image.ClearShowingStates();
        position = 0;
        image.GetRoot()->Write(image, position, false);
        return position;
    }
    // Parses `bytes` as the bytes to write; the parsed length or -1.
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
};

}  // namespace qv::test
