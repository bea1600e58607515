// The device modules' configuration files as anyone may send them: a
// memory dump of a communicator, or the configuration part of an XML file
// of a communicator, a QV6 with firmware 2.x or a QVA7 (whose action lists
// and events carry attributes the module sets). What a module takes from
// either survives its own files: every file the program saves loads again
// to the same settings; saved as a dump or as XML and loaded again, it lays
// out the same bytes, and the XML file saves the same text again (but for
// the option bits that the format has no element for).
// The settings report of what was loaded lets no text of the file through
// as markup.
//
// Input: a byte choosing the device and the kind of file (bit 6: a QV6 or
// QVA7 file, by bit 0; else a communicator by the low bits, and bit 7: XML
// rather than a dump), then the dump's data or the configuration part of
// the XML file.
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/device_controller.h"
#include "app/config_file_format.h"
#include "app/plugged_memory_map.h"
#include "core/xml_tree.h"
#include "devices/basic/basic_devices.h"
#include "devices/qv6/qv6v2_module.h"
#include "devices/qv6/qva7_module.h"
#include "fuzz/fuzz_controller.h"
#include "fuzz/fuzz_util.h"
#include "link/comm_port.h"
#include "link/distributor.h"
#include "platform/wall_clock.h"
#include "tests/app/app_fakes.h"
#include "tests/app/rig_module.h"
#include "core/language.h"
#include "core/language_data.h"

namespace {

struct TDevice {
    std::uint32_t id;
    int major, minor;
    const char* module;
};
constexpr std::array<TDevice, 4> kDevices = {{
    {0x01DA01, 1, 8, "01DA0_123_01"},
    {0x01DA02, 2, 0, "01DA0_123_01"},
    {0x01DA03, 1, 8, "01DA0_123_01"},
    {0x03D302, 1, 5, "03__D3__02"},
}};
// Files only: their dumps have a target of their own (qv6_dumps).
constexpr std::array<TDevice, 2> kQv6Devices = {{
    {qv::kQv6Id, 2, 0, "A0__D3__02_v2"},
    {qv::kQva7Id, 2, 0, "A2__D3__80"},
}};

// Whether two layouts are the same but for what the XML format has no
// element for: the reserved bytes after the pointer table and the option
// bits (and, on 03-D3-02, the option byte 35) that the modules carry from a
// device to a device unchanged.
bool SameBeyondFormat(const TDevice& device, const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return false;
    const bool qv4 = device.id == 0x03D302;
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::uint8_t unkept = 0;
        if (i == 32) unkept = 0x1E;
        if (!qv4 && (i == 29)) unkept = 0xFF;
        if (!qv4 && i == 33) unkept = 0xE0;
        if (qv4 && (i >= 27 && i <= 29)) unkept = 0xFF;
        if (qv4 && i == 35) unkept = 0xFF;
        if ((a[i] ^ b[i]) & ~unkept) return false;
    }
    return true;
}

// A controller without windows with the modules of the devices above enabled.
struct TProgram : qv::fuzz::TFuzzController {
    TProgram() : TFuzzController(Modules(), {"01DA0_123_01", "03__D3__02", "A0__D3__02_v2", "A2__D3__80"}) {}

    static const qv::TModuleFactories& Modules() {
        static const qv::TModuleFactories modules = [] {
            qv::TModuleFactories m;
            qv::RegisterBasicDevices(m);
            qv::RegisterQv6Devices(m);
            qv::RegisterQva7Devices(m);
            return m;
        }();
        return modules;
    }

    std::string SaveXml() {
        controller.FillInformation();
        // The moment of saving is no part of the configuration.
        if (qv::VOrvXmlNode* when = controller.XmlRoot().GetNode("information/WrittenOn")) when->SetText("");
        std::ostringstream out;
        controller.XmlRoot().SaveToStream(out);
        return out.str();
    }
    bool LoadXml(const std::string& text) {
        std::istringstream in(text);
        return controller.LoadXml(in);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The process's language: the reports take their texts from it.
    static const bool languageMade = [] {
        static qv::VOrvLanguage language;
        qv::SetUpMainLanguage(language);
        language.Loaded();
        return true;
    }();
    (void)languageMade;
    // The clock the QVA7 lays out at every write: every layout of a run the same.
    static qv::FakeWallClock wallClock(1700000000);
    static qv::ScopedWallClock useClock(wallClock);
    qv::fuzz::TInput in(data, size);
    const std::uint8_t choice = in.Byte();
    const bool qv6 = (choice & 0x40) != 0;
    const TDevice& device = qv6 ? kQv6Devices[choice % kQv6Devices.size()] : kDevices[choice % kDevices.size()];
    const bool dump = !qv6 && (choice & 0x80) == 0;
    const std::string_view body = in.Rest();

    // What the controllers write is saved once, when the input is done.
    qv::fuzz::TSettingsUpdate update;
    TProgram first;
    if (dump) {
        if (body.size() > 2048) return 0;
        const std::filesystem::path file = qv::fuzz::ScratchFolder() / "device.eep";
        qv::fuzz::WriteDump(file, device.id, device.major, device.minor, body);
        if (!first.controller.LoadEepFile(file)) return 0;
    } else {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<EEPROMmap><information>";
        xml += "<Device>" + qv::DeviceText(device.id, 0) + "</Device><Version>" + std::to_string(device.major) + "." +
               std::to_string(device.minor) + "</Version></information>";
        xml += body;
        xml += "</EEPROMmap>";
        if (!first.LoadXml(xml)) return 0;
    }
    first.controller.Settings()->RequestCommit();
    const std::vector<std::uint8_t> laidOut = first.Bytes();
    const std::string saved = first.SaveXml();

    // The program's own dump brings back what was loaded.
    if (!qv6) {
        const std::filesystem::path dumped = qv::fuzz::ScratchFolder() / "saved.eep";
        QV_FUZZ_CHECK(first.controller.SaveEepFile(dumped));
        TProgram reloaded;
        QV_FUZZ_CHECK(reloaded.controller.LoadEepFile(dumped));
        reloaded.controller.Settings()->RequestCommit();
        QV_FUZZ_CHECK(reloaded.Bytes() == laidOut);
    }

    // The program's own file brings back what was loaded.
    TProgram second;
    QV_FUZZ_CHECK(second.LoadXml(saved));
    second.controller.Settings()->RequestCommit();
    QV_FUZZ_CHECK(qv6 ? second.Bytes() == laidOut : SameBeyondFormat(device, second.Bytes(), laidOut));
    QV_FUZZ_CHECK(second.SaveXml() == saved);

    // No text of the file reaches the report as markup: every tag of the
    // page is one of the report's own.
    qv::VPluggedMemoryMap* module = second.controller.ActiveModule();
    if (qv::ISettingsReport* report = module ? module->GetReport() : nullptr) {
        second.controller.FillInformation();
        std::vector<std::string> lines;
        report->Generate(second.controller.XmlRoot(), lines);
        std::string page;
        for (const std::string& line : lines) page += line + "\n";
        {
            for (std::size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
                std::size_t end = at + 1;
                if (end < page.size() && (page[end] == '/' || page[end] == '!')) ++end;
                std::size_t nameEnd = end;
                while (nameEnd < page.size() && std::isalnum(static_cast<unsigned char>(page[nameEnd]))) ++nameEnd;
                static const char* const kTags[] = {"html", "head", "body", "title", "meta", "style", "table", "tr",
                                                    "td", "th", "br", "p", "h1", "h2", "h3", "span", "div", "b",
                                                    "i", "img", "hr", "doctype", "font", "col", "colgroup", "thead",
                                                    "tbody", "a", "u", "small", "sup", "sub", "center", "link", "em",
                                                    "strong", "ul", "li", "ol", "caption", "pre", "tt", "blockquote"};
                std::string name = page.substr(end, nameEnd - end);
                for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                bool known = name.empty() && page.compare(at, 4, "<!--") == 0;
                for (const char* tag : kTags) known = known || name == tag;
                QV_FUZZ_CHECK(known);
            }
        }
    }
    return 0;
}
