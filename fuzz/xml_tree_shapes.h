// The trees the XML targets load into: a configuration as the device
// controller builds it before it merges a file (a list of keyed items above
// the size where the reader indexes them, a list replaced on load, comments,
// texts and attributes).
#pragma once

#include <memory>
#include <string>

#include "core/xml_tree.h"

namespace qv::fuzz {

inline std::unique_ptr<VOrvXmlNode> BuildConfiguration() {
    auto doc = CreateXmlDocument("EEPROMmap");
    doc->AddChild("information")->SetText("12");
    VOrvXmlNode* general = doc->AddChild("configuration")->AddChild("General");
    general->SetAttribute("version", u"7.0");
    general->AddChild("InitStrings")->SetText("AT&F");
    VOrvXmlNode* list = doc->AddChild("list");
    list->SetKeyAttribute("id");
    for (int i = 0; i < 12; ++i) {
        VOrvXmlNode* item = list->AddChild("item");
        item->SetAttribute("id", std::u16string(1, static_cast<char16_t>(u'a' + i)));
        item->SetText("value " + std::to_string(i));
    }
    list->AddChild("item")->SetText("without a key");
    VOrvXmlNode* phones = doc->AddChild("phones");
    phones->SetReplaceOnLoad(true);
    phones->AddChild("phone nr=\"1\"")->SetText("+420123456789");
    VOrvXmlNode* users = doc->AddChild("users");
    users->SetKeyAttribute("name");
    users->AddChild("user name=\"a\" level=\"1\"");
    users->AddChild("user name=\"b\"")->AddChild("!-- a comment --");
    return doc;
}

}  // namespace qv::fuzz
