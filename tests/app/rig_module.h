// The device module of the transfer tests and the benchmark, and the memory
// images it reads. Its layout:
//
//   0  A5 5A                fixed bytes
//   2  28 value bytes
//  30  used length, high byte first         (the 32-byte head ends here)
//  32  length-prefixed text, length-prefixed text
//      `bodyBytes` value bytes
//
// With the pointer form the head is a pointer word at 0 (0x0010), 14 value
// bytes and the used length at 16, low byte first.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/xml_tree.h"
#include "settings/byte_strings.h"
#include "settings/config_image.h"
#include "settings/layout.h"
#include "settings/setting.h"
#include "settings/values.h"
#include "app/device_controller.h"
#include "tests/sim/device_core.h"

namespace qv::test {

inline constexpr int kRigHead = 32;

struct RigLayout {
    bool byPointer = false;
    int bodyBytes = 40;
    VSettingWord* pointer = nullptr;
    std::vector<VSettingByte*> head;
    VSVBA_HaskString* first = nullptr;
    VSVBA_HaskString* second = nullptr;
    std::vector<VSettingByte*> body;

    // What a module's builder does: the elements in the controller's list,
    // the settings in its root.
    void Build(IDeviceController& owner, VConfigByteArray& image, VSettingTop& settings) {
        head.clear();
        body.clear();
        TEepSettingList& elements = owner.EepSettings();
        VEepSettingGroup* root = image.GetRoot();
        auto* headGroup = elements.Make<VEepSettingGroup>("head");
        if (byPointer) {
            pointer = settings.Make<VSettingWord>();
            pointer->LoadValue(0x0010);
            headGroup->addSubSetting(pointer->GetEep());
            for (int i = 0; i < 14; ++i) head.push_back(settings.Make<VSettingByte>());
            for (auto* b : head) headGroup->addSubSetting(b->GetEep());
            headGroup->addSubSetting(elements.Make<VESUsedLength2LH>());
            image.LengthByPointer = true;
        } else {
            headGroup->addSubSetting(elements.Make<VESFixedByte>(0xA5))->addSubSetting(elements.Make<VESFixedByte>(0x5A));
            for (int i = 0; i < 28; ++i) head.push_back(settings.Make<VSettingByte>());
            for (auto* b : head) headGroup->addSubSetting(b->GetEep());
            headGroup->addSubSetting(elements.Make<VESUsedLength2>());
        }
        root->addSubSetting(headGroup);
        first = settings.Make<VSVBA_HaskString>();
        second = settings.Make<VSVBA_HaskString>();
        // The texts are what the configuration file holds of this module.
        VOrvXmlNode* config = owner.XmlRoot().GetNode("configuration", true);
        config->Clear(false);
        first->SetXmlNode(config->AddChild("First"));
        second->SetXmlNode(config->AddChild("Second"));
        root->addSubSetting(first->GetEep());
        root->addSubSetting(second->GetEep());
        for (int i = 0; i < bodyBytes; ++i) {
            body.push_back(settings.Make<VSettingByte>());
            root->addSubSetting(body.back()->GetEep());
        }
        image.HeaderLength = kRigHead;
    }

    // Values from a seed, committed.
    void Fill(VSettingTop& settings, unsigned seed, const std::string& text1, const std::string& text2) {
        for (std::size_t i = 0; i < head.size(); ++i) head[i]->LoadValue(static_cast<std::uint8_t>(seed + 3 * i + 1));
        for (std::size_t i = 0; i < body.size(); ++i) body[i]->LoadValue(static_cast<std::uint8_t>(seed * 7 + i));
        first->LoadBytes(text1);
        second->LoadBytes(text2);
        settings.RequestCommit();
    }
};

// A memory as a device holding the rig module's configuration (head form),
// with `used` in its used-length word whatever the layout's length; past the
// layout, filler.
inline sim::Memory RigMemory(const std::string& text1, const std::string& text2, int bodyBytes, int used,
                             unsigned seed = 5) {
    sim::Memory m = sim::RandomMemory(seed);
    std::size_t at = 0;
    m[at++] = 0xA5;
    m[at++] = 0x5A;
    for (int i = 0; i < 28; ++i) m[at++] = static_cast<std::uint8_t>(seed + 3 * i + 1);
    m[at++] = static_cast<std::uint8_t>(used >> 8);
    m[at++] = static_cast<std::uint8_t>(used);
    for (const std::string* text : {&text1, &text2}) {
        m[at++] = static_cast<std::uint8_t>(text->size());
        for (const char c : *text) m[at++] = static_cast<std::uint8_t>(c);
    }
    for (int i = 0; i < bodyBytes; ++i) m[at++] = static_cast<std::uint8_t>(seed * 7 + static_cast<unsigned>(i));
    return m;
}

inline std::vector<std::uint8_t> ShowingBytesOf(const VConfigByteArray& image) {
    std::vector<std::uint8_t> out;
    for (int pos = 0; pos < image.GetConfigLength(); ++pos) out.push_back(image.GetShowingByte(pos));
    return out;
}

inline int RigLength(const std::string& text1, const std::string& text2, int bodyBytes) {
    return kRigHead + 1 + static_cast<int>(text1.size()) + 1 + static_cast<int>(text2.size()) + bodyBytes;
}

}  // namespace qv::test
