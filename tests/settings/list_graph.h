// A configuration holding every list kind, with its XML document: a global
// user list, two selections of it, a phone list and a phone prefix list.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "core/xml_tree.h"
#include "settings/global_users.h"
#include "settings/phone_lists.h"
#include "settings/user_lists.h"
#include "tests/test_util.h"
#include "tests/settings/xml_round_trip.h"

namespace qv::test {

struct ListGraph {
    explicit ListGraph(const TSettingServices& services) : top(services), document(CreateXmlDocument("EEPROMmap")) {
        VOrvXmlNode* config = document->AddChild("configuration");
        users = top.Make<VGlobalUserList>();
        users->SetXmlNode(config->AddChild("Users"));
        lh = top.Make<VUserList>(users, "EEPROM", "HintDigInLHevent", "Users %1", 0);
        lh->SetXmlNode(config->AddChild("UsersLH"));
        hl = top.Make<VUserList>(users, "EEPROM", "HintDigInHLevent", "Users %1", 1);
        hl->SetXmlNode(config->AddChild("UsersHL"));
        phones = top.Make<VPhoneList>("FormPhoneList", "Caption", "List %1", 0);
        phones->SetXmlNode(config->AddChild("Phones"));
        prefixed = top.Make<VPhonePrefixList>("FormPhonePrefixList", "Caption", "Prefixed %1", 0);
        prefixed->SetXmlNode(config->AddChild("Prefixed"));
    }

    std::string Save() { return SaveSettingsXml(top, *document); }
    bool Load(const std::string& file) { return LoadSettingsXml(top, *document, file); }
    // Name, phone, prefix and code of every user.
    std::vector<std::vector<std::string>> UserTexts() const {
        std::vector<std::vector<std::string>> out;
        for (int u = 0; u < users->UserCount(); ++u) {
            out.push_back({users->Text(u, ufName), users->Text(u, ufPhone), users->Text(u, ufPrefix),
                           users->Text(u, ufCode)});
        }
        return out;
    }

    VSettingTop top;
    std::unique_ptr<VOrvXmlNode> document;
    VGlobalUserList* users = nullptr;
    VUserList* lh = nullptr;
    VUserList* hl = nullptr;
    VPhoneList* phones = nullptr;
    VPhonePrefixList* prefixed = nullptr;
};

// xmllint's complaints about a file (an XML file, or an HTML page with
// `html`); empty when it accepts it.
inline std::string Lint(const std::string& content, bool html = false) {
    TempDir dir;
    WriteFile(dir / "lint", content);
    int status = -1;
    const std::string out =
        RunTool(std::string("xmllint ") + (html ? "--html " : "") + "--noout '" + (dir / "lint").string() + "' 2>&1", &status);
    return status == 0 ? std::string() : "status " + std::to_string(status) + ": " + out;
}

// A report fragment as a page in its code page, for xmllint --html.
inline std::string HtmlPage(const std::string& fragment) {
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">"
           "<title>r</title></head><body>\r\n" + fragment + "</body></html>\r\n";
}

}  // namespace qv::test
