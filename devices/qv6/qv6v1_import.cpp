#include "devices/qv6/qv6v1_import.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/utf8.h"
#include "core/xml_escape.h"
#include "core/xml_tree.h"
#include "settings/config_image.h"

namespace qv {
namespace {

// The first child of that name, compared in upper case; none without a
// parent.
VOrvXmlNode* V1ImportChild(const VOrvXmlNode* parent, std::string_view upperName) {
    return parent ? parent->FirstChildNamed(upperName) : nullptr;
}

// Walks upper-case names down from `node`, creating nothing.
VOrvXmlNode* V1ImportPath(const VOrvXmlNode* node, std::initializer_list<std::string_view> upperNames) {
    VOrvXmlNode* at = const_cast<VOrvXmlNode*>(node);
    for (std::string_view name : upperNames) at = V1ImportChild(at, name);
    return at;
}

// A node's text as the file writes it (escaped UTF-8), empty when missing:
// copied as is, so that no character is lost to a code page.
std::string V1ImportText(const VOrvXmlNode* node) { return node ? node->GetRawText() : std::string(); }

// A flag of the old file: set only by the text "True".
bool V1ImportFlag(const VOrvXmlNode* node) { return node && node->GetText() == "True"; }

void V1ImportSetText(VOrvXmlNode* node, std::string_view raw) {
    if (node) node->SetRawText(raw);
}

// The channel entry of that tag whose "name" is `key`.
VOrvXmlNode* V1ImportChannel(const VOrvXmlNode* list, std::string_view upperTag, const std::string& key) {
    if (!list) return nullptr;
    for (std::size_t k = 0; k < list->ChildCount(); ++k) {
        VOrvXmlNode* child = list->Child(static_cast<ptrdiff_t>(k));
        if (child->UpperName() == upperTag && child->GetAttributeStr("name") == key) return child;
    }
    return nullptr;
}

// The key of the n-th old channel entry: its "name", or its number from 1.
std::string V1ImportKey(const VOrvXmlNode& entry, int n) {
    if (entry.FindAttribute("name").kind != XmlAttributeLocation::Absent) return entry.GetAttributeStr("name");
    return std::to_string(n + 1);
}

// Copies the texts of the named children from one channel entry to the other.
void V1ImportCopy(const VOrvXmlNode& from, VOrvXmlNode& to, std::initializer_list<std::string_view> upperNames) {
    for (std::string_view name : upperNames) {
        V1ImportSetText(V1ImportChild(&to, name), V1ImportText(V1ImportChild(&from, name)));
    }
}

// Makes the action list `listName` below `parent` one SMS action to the
// event users with the old message, enabled when the old message was sent.
// Without the old text node the list stays empty and disabled.
void V1ImportList(VOrvXmlNode* parent, std::string_view listName, const VOrvXmlNode* old, std::string_view sendKey,
                  std::string_view textKey, const VOrvXmlNode& eventUsers) {
    VOrvXmlNode* list = V1ImportChild(parent, listName);
    if (!list) return;
    list->Clear(false);
    const VOrvXmlNode* text = V1ImportChild(old, textKey);
    // Spelled as the list writes it; an attribute of any case is replaced.
    list->SetAttributeStr("Enabled", text && V1ImportFlag(V1ImportChild(old, sendKey)) ? "1" : "0");
    if (!text) return;
    VOrvXmlNode* sms = list->AddChild("SMS");
    for (std::size_t k = 0; k < eventUsers.ChildCount(); ++k) sms->AddChild(eventUsers.Child(static_cast<ptrdiff_t>(k))->TagText());
    sms->AddChild("Text")->SetRawText(text->GetRawText());
}

void V1ImportEmpty(VOrvXmlNode* node) {
    if (node) node->Clear(false);
}

VOrvXmlNode* V1ImportAddUser(VOrvXmlNode* list, int id) {
    if (!list) return nullptr;
    VOrvXmlNode* user = list->AddChild("User");
    user->SetAttributeStr("id", std::to_string(id));
    return user;
}

}  // namespace

bool IsQv6v1File(const VConfigByteArray_EEPROMid& header) {
    return header.IdLow == 0x02 && header.IdMiddle == 0xD3 && header.IdHigh == 0xA0 && header.VersionMajor == 1;
}

void ConvertQv6v1Tree(const VOrvXmlNode& old, VOrvXmlNode& root, const std::string& userCode) {
    const VOrvXmlNode* oldConfig = V1ImportChild(&old, "CONFIGURATION");
    VOrvXmlNode* config = V1ImportChild(&root, "CONFIGURATION");
    if (!config) return;
    const VOrvXmlNode* oldGeneral = V1ImportChild(oldConfig, "GENERAL");
    const VOrvXmlNode* oldInits = V1ImportChild(oldGeneral, "INITSTRINGS");

    // General values.
    VOrvXmlNode* general = V1ImportChild(config, "GENERAL");
    V1ImportSetText(V1ImportChild(general, "PIN"), V1ImportText(V1ImportChild(oldInits, "PIN")));
    V1ImportSetText(V1ImportChild(general, "USESTATIONNAME"), "True");
    V1ImportSetText(V1ImportChild(general, "VDIGINCFG"), "0");
    V1ImportSetText(V1ImportChild(general, "STATIONNAME"), V1ImportText(V1ImportChild(oldInits, "STATIONNAME")));

    // Phones become users. Only those that the old device took commands
    // from may configure the new one and get a code.
    VOrvXmlNode* notify = V1ImportPath(config, {"USERLISTS", "USERSNOTIFY"});
    VOrvXmlNode* canConfig = V1ImportPath(config, {"USERLISTS", "USERSCANCONFIG"});
    VOrvXmlNode* users = V1ImportChild(config, "USERLIST");
    V1ImportEmpty(notify);
    V1ImportEmpty(canConfig);
    V1ImportEmpty(users);
    VOrvXmlNode eventUsers("SMS");
    int converted = 0;
    if (const VOrvXmlNode* phones = V1ImportChild(oldConfig, "PHONES")) {
        for (std::size_t k = 0; k < phones->ChildCount(); ++k) {
            const VOrvXmlNode& entry = *phones->Child(static_cast<ptrdiff_t>(k));
            const VOrvXmlNode* number = V1ImportChild(&entry, "PHONE");
            if (entry.UpperName() != "PHONE" || !number) continue;
            const int id = converted++;
            const bool accepts = V1ImportFlag(V1ImportChild(&entry, "ACCEPTSMSFROM"));
            if (VOrvXmlNode* user = V1ImportAddUser(users, id)) {
                const bool named = entry.FindAttribute("name").kind != XmlAttributeLocation::Absent;
                user->SetAttribute("name", named ? entry.GetAttribute("name") : u"T" + Utf8ToWide(std::to_string(id + 1)));
                user->SetAttribute("phone", EscapedUtf8ToWide(number->GetRawText()));
                user->SetAttributeStr("prefix", "");
                if (accepts) user->SetAttributeStr("code", userCode);
            }
            if (accepts) V1ImportAddUser(canConfig, id);
            if (V1ImportFlag(V1ImportChild(&entry, "SENDEVENTSTO"))) V1ImportAddUser(&eventUsers, id);
        }
    }
    // The old device sent every state message also to T0, the first phone.
    if (converted > 0 && V1ImportFlag(V1ImportChild(oldGeneral, "SENDSTATETOT0"))) V1ImportAddUser(notify, 0);

    // Inputs: texts and flags, the old delays' default, the messages as lists.
    const VOrvXmlNode* oldInputs = V1ImportChild(oldConfig, "DIGITALINPUTS");
    VOrvXmlNode* inputs = V1ImportChild(config, "DIGITALINPUTS");
    for (std::size_t k = 0, j = 0; oldInputs && k < oldInputs->ChildCount(); ++k) {
        const VOrvXmlNode& entry = *oldInputs->Child(static_cast<ptrdiff_t>(k));
        if (entry.UpperName() != "DIGITALINPUT") continue;
        VOrvXmlNode* input = V1ImportChannel(inputs, "DIGITALINPUT", V1ImportKey(entry, static_cast<int>(j++)));
        if (!input) continue;
        V1ImportCopy(entry, *input, {"NAME", "STATEL", "STATEH", "INSTATEMESSAGE", "NEGATE"});
        V1ImportSetText(V1ImportChild(input, "TRANSITIONTIMELH"), "0:0:0.1");
        V1ImportSetText(V1ImportChild(input, "TRANSITIONTIMEHL"), "0:0:0.1");
        V1ImportList(input, "ACTIONSLH", &entry, "SENDONTRANSITIONLH", "TEXTONTRANSITIONLH", eventUsers);
        V1ImportList(input, "ACTIONSHL", &entry, "SENDONTRANSITIONHL", "TEXTONTRANSITIONHL", eventUsers);
    }

    // Outputs: texts and flags; the one pulse length of all, in seconds
    // with "." or "," before the tenths.
    const VOrvXmlNode* oldOutputs = V1ImportChild(oldConfig, "DIGITALOUTPUTS");
    VOrvXmlNode* outputs = V1ImportChild(config, "DIGITALOUTPUTS");
    std::string pulse = V1ImportText(V1ImportChild(oldOutputs, "PULSELENGTH"));
    std::replace(pulse.begin(), pulse.end(), ',', '.');
    for (std::size_t k = 0, n = 0; oldOutputs && k < oldOutputs->ChildCount(); ++k) {
        const VOrvXmlNode& entry = *oldOutputs->Child(static_cast<ptrdiff_t>(k));
        if (entry.UpperName() != "DIGITALOUTPUT") continue;
        VOrvXmlNode* output = V1ImportChannel(outputs, "DIGITALOUTPUT", V1ImportKey(entry, static_cast<int>(n++)));
        if (!output) continue;
        V1ImportCopy(entry, *output, {"NAME", "STATEL", "STATEH", "IMPULSE", "INSTATEMESSAGE", "NEGATE"});
        if (!pulse.empty()) V1ImportSetText(V1ImportChild(output, "IMPULSEDURATION"), "0:0:" + pulse);
    }

    // The old device knew no numbered events, credit or battery.
    if (VOrvXmlNode* events = V1ImportChild(config, "NUMBEREDEVENTS")) {
        for (std::size_t k = 0; k < events->ChildCount(); ++k) {
            VOrvXmlNode* event = events->Child(static_cast<ptrdiff_t>(k));
            if (event->UpperName() == "EVENT") event->Clear(false);
        }
    }
    VOrvXmlNode* specials = V1ImportChild(config, "SPECIALEVENTS");
    V1ImportList(specials, "POWERON", oldInits, "SENDMAINPOWERON", "TEXTMAINPOWERON", eventUsers);
    V1ImportList(specials, "POWEROFF", oldInits, "SENDMAINPOWEROFF", "TEXTMAINPOWEROFF", eventUsers);
    V1ImportList(specials, "DEVICEON", oldInits, "SENDDEVICEON", "TEXTDEVICEON", eventUsers);
    V1ImportList(specials, "DEVICEOFF", oldInits, "SENDDEVICEOFF", "TEXTDEVICEOFF", eventUsers);
    V1ImportEmpty(V1ImportChild(specials, "LOWCREDIT"));
    V1ImportEmpty(V1ImportChild(specials, "LOWBATTERY"));
}

}  // namespace qv
