// The QV6 version 2 module on the offscreen platform: one build with its
// frame (settings, the checksummed layout, 19 channel records, the user list
// with its subsets, 153 action lists with their window bindings, XML nodes,
// the five pages with 9 input rows, 16 event columns and 8 output rows
// cloned and bound); and the import of a filled firmware 1.x file into the
// plugged module, every setting loaded after it. The QVA7 module the same
// way: the QV6 build with 13 analogue inputs, 78 more lists, the rights and
// the analogue page's 8 rows.
#include <QApplication>

#include <cstdio>
#include <sstream>
#include <string>

#include "bench_module_controller.h"
#include "bench_util.h"
#include "core/xml_tree.h"
#include "devices/qv6/gui/frame_qv6v2.h"
#include "devices/qv6/gui/frame_qva7.h"
#include "settings/config_image.h"
#include "settings/setting.h"

namespace {

void RegisterQv6(qv::TModuleFactories& modules) {
    qv::RegisterBasicDevicesGui(modules, qv::TDeviceFrameServices{});
    qv::RegisterQv6DevicesGui(modules, qv::TDeviceFrameServices{}, nullptr);
}

void RegisterQva7(qv::TModuleFactories& modules) {
    qv::RegisterBasicDevicesGui(modules, qv::TDeviceFrameServices{});
    qv::RegisterQva7DevicesGui(modules, qv::TDeviceFrameServices{}, nullptr);
}

// A firmware 1.x file with every phone, input and output filled.
std::string FilledVersionOneFile() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EEPROMmap><information><Device>A0-D3-02</Device>"
        "<Version>1.0</Version></information><configuration><General><SendStateToT0>True</SendStateToT0>"
        "<InitStrings><StationName>Station</StationName><PIN>1234</PIN>";
    for (const char* event : {"MainPowerOn", "MainPowerOff", "DeviceOn", "DeviceOff"}) {
        xml += std::string("<Send") + event + ">True</Send" + event + "><Text" + event + ">Message " + event +
               "</Text" + event + ">";
    }
    xml += "</InitStrings></General><DigitalInputs>";
    for (int i = 1; i <= 8; ++i) {
        const std::string n = std::to_string(i);
        xml += "<DigitalInput name=\"" + n + "\"><Name>IN" + n + "</Name><StateL>low" + n + "</StateL><StateH>high" +
               n + "</StateH><InStateMessage>True</InStateMessage><Negate>False</Negate>"
               "<SendOnTransitionLH>True</SendOnTransitionLH><TextOnTransitionLH>Input " + n +
               " up</TextOnTransitionLH><SendOnTransitionHL>True</SendOnTransitionHL><TextOnTransitionHL>Input " + n +
               " down</TextOnTransitionHL></DigitalInput>";
    }
    xml += "</DigitalInputs><DigitalOutputs><PulseLength>2.5</PulseLength>";
    for (int i = 1; i <= 8; ++i) {
        const std::string n = std::to_string(i);
        xml += "<DigitalOutput name=\"" + n + "\"><Name>OUT" + n + "</Name><StateL>off</StateL><StateH>on</StateH>"
               "<Impulse>PULSE" + n + "</Impulse><Negate>False</Negate><InStateMessage>True</InStateMessage>"
               "</DigitalOutput>";
    }
    xml += "</DigitalOutputs><Phones>";
    for (int i = 1; i <= 8; ++i) {
        const std::string n = std::to_string(i);
        xml += "<Phone name=\"T" + n + "\"><Phone>+42060212345" + n + "</Phone><AcceptSMSFrom>True</AcceptSMSFrom>"
               "<SendEventsTo>True</SendEventsTo></Phone>";
    }
    return xml + "</Phones></configuration></EEPROMmap>\n";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qv;
    QApplication app(argc, argv);
    bench::ModuleController c("A0__D3__02_v2", RegisterQv6);
    if (c.controller->Maps().empty()) {
        std::fprintf(stderr, "the module is not registered\n");
        return 1;
    }
    auto& module = *c.controller->Maps().front();
    const double best = bench::BestPlugMs(module, kQv6Id, 2, 0);
    if (best < 0) return 1;
    bench::Report("plug_qv6v2_ms", best, "ms");

    module.construct(kQv6Id, 2, 0, true);
    const std::string file = FilledVersionOneFile();
    VConfigByteArray_EEPROMid header;
    header.IdLow = 0x02;
    header.IdMiddle = 0xD3;
    header.IdHigh = 0xA0;
    header.VersionMajor = 1;
    bool imported = true;
    const double importMs = bench::BestMs(5, 20, [&] {
        std::istringstream in(file);
        imported = module.ImportXml(c.controller->XmlRoot(), in, header) && imported;
        c.controller->Settings()->DoOperation(OpLoadFromXml);
        c.controller->Settings()->RequestCommit();
    });
    VOrvXmlNode* users = c.controller->XmlRoot().GetNode("configuration/UserList");
    if (!imported || !users || users->ChildCount() != 8) {
        std::fprintf(stderr, "the version-1 file was not imported\n");
        return 1;
    }
    bench::Report("import_qv6v1_ms", importMs, "ms");
    module.Unplug();

    bench::ModuleController a7("A2__D3__80", RegisterQva7);
    if (a7.controller->Maps().empty()) {
        std::fprintf(stderr, "the QVA7 module is not registered\n");
        return 1;
    }
    const double qva7 = bench::BestPlugMs(*a7.controller->Maps().front(), kQva7Id, 2, 0);
    if (qva7 < 0) return 1;
    bench::Report("plug_qva7_ms", qva7, "ms");
    return 0;
}
