// The XML of the byte strings: a value's node holds its bytes as text, a week
// time's node the day and the time ("3 7:05:09").
#include "core/language.h"
#include "core/utf8.h"
#include "core/xml_escape.h"
#include "core/xml_tree.h"
#include "settings/byte_strings.h"
#include "settings/time_values.h"

namespace qv {

std::string XmlNodeBytes(const VOrvXmlNode& node) {
    // A decoded character 0 would end the node's text; here it stays, so
    // that a string that cannot hold one sees it and refuses the text.
    const std::string& raw = node.GetRawText();
    std::string utf8;
    size_t pos = 0;
    uint32_t state = 0;
    while (pos < raw.size() || state != 0) utf8.push_back(XmlUnescapeNext(raw, pos, state));
    return VOrvLanguage::WideToAnsiForLanguage(Utf8ToWide(utf8), -1);
}

bool VSettingVarByteArray::LoadFromXml() {
    if (XmlNode) LoadBytes(XmlNodeBytes(*XmlNode));
    return true;
}

bool VSettingVarByteArray::SaveToXml() {
    if (XmlNode) {
        std::string text;
        getAsText(0, text);
        XmlNode->SetText(text);
    }
    return true;
}

bool VSVBA_42BypassTime::LoadFromXml() {
    if (!XmlNode) return true;
    std::string view = ViewValue;
    if (!ParseBypassTimeText(XmlNode->GetText(), view)) return false;
    ViewValue = view;
    // Not clean; the week time takes the view.
    VSettingVarByteArrayDependant::Changed(this);
    MarkDirty();
    return true;
}

bool VSVBA_42BypassTime::SaveToXml() {
    if (XmlNode) XmlNode->SetText(BypassTimeText(ViewValue));
    return true;
}

}  // namespace qv
