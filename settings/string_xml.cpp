// The XML of the byte strings: a value's node holds its bytes as text, a week
// time's node the day and the time ("3 7:05:09").
#include "core/xml_tree.h"
#include "settings/byte_strings.h"
#include "settings/time_values.h"

namespace qv {

bool VSettingVarByteArray::LoadFromXml() {
    if (XmlNode) LoadBytes(XmlNode->GetText());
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
