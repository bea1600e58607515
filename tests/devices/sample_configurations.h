// The sample configurations the program ships (data/samples/), one for each
// device module, and how they are made: with the program's own controller
// and device module, as a new configuration whose values are set through
// the configuration file and loaded the way a user's file is, then saved.
// tools/qvsamples writes them; the program's tests make them again and
// compare, so that a shipped sample always is what the program writes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/device_controller.h"
#include "core/format_settings.h"
#include "core/xml_tree.h"
#include "settings/config_image.h"
#include "devices/analogue/analogue_devices.h"
#include "devices/basic/basic_devices.h"
#include "devices/qv6/qv6v1_module.h"
#include "devices/qv6/qv6v2_module.h"
#include "devices/qv6/qva7_module.h"
#include "link/distributor.h"
#include "tests/app/app_fakes.h"

namespace qv::test {

struct TSampleValue {
    std::string Path;  // below "configuration", as VOrvXmlNode::GetNode reads it
    std::string Text;  // ASCII
};

struct TSampleConfiguration {
    std::uint32_t Device;
    const char* FileName;
    const char* StationName;  // also a value: the report shows it
    std::vector<TSampleValue> Values;
    // The edit that shows the station name once the sample is loaded (for a
    // device without a station name, the text of another value).
    const char* ShownIn = "EditStationName";
    // The firmware major version to create; the menu's last when -1.
    int Major = -1;
};

// What the communicators share: an answering station, one phone (the first
// of the list: "T0" or "T1"), a door input and a heating output.
inline std::vector<TSampleValue> CommunicatorValues(const char* station, const char* firstPhone) {
    const std::string phone = std::string("Phones/Phone[@name=") + firstPhone + "]/";
    auto path = [&](const char* leaf) { return phone + leaf; };
    return {
        {"General/InitStrings/StationName", station},
        {"General/InitStrings/PIN", "1234"},
        {"General/InitStrings/SCA", "+420600000000"},
        {"General/InitStrings/SendNotAuthorized", "True"},
        {"General/InitStrings/TextNotAuthorized", "Unauthorised access"},
        {"General/AuthenticationByPIN", "True"},
        {path("Phone"), "+420600000001"},
        {path("AcceptSMSFrom"), "True"},
        {path("SendEventsTo"), "True"},
        {"DigitalInputs/DigitalInput[@name=1]/Name", "Door"},
        {"DigitalInputs/DigitalInput[@name=1]/StateL", "closed"},
        {"DigitalInputs/DigitalInput[@name=1]/StateH", "open"},
        {"DigitalInputs/DigitalInput[@name=1]/SendOnTransitionLH", "True"},
        {"DigitalInputs/DigitalInput[@name=1]/TextOnTransitionLH", "Door opened"},
        {"DigitalInputs/DigitalInput[@name=1]/InStateMessage", "True"},
        {"DigitalOutputs/DigitalOutput[@name=1]/Name", "Heating"},
        {"DigitalOutputs/DigitalOutput[@name=1]/StateL", "off"},
        {"DigitalOutputs/DigitalOutput[@name=1]/StateH", "on"},
    };
}

// The alarm communicator: a door and a window, a gate output, a frost
// warning and a quiet night.
inline std::vector<TSampleValue> AlarmCommunicatorValues() {
    return {
        {"General/InitStrings/PIN", "1234"},
        {"General/InitStrings/SCA", "+420600000000"},
        {"General/Temperature/BoundLow", "5"},
        {"General/Temperature/BoundHigh", "35"},
        {"General/Temperature/Options/SendOnTransitionML", "True"},
        {"General/Temperature/MessageTextML", "Frost: below 5 C"},
        {"DigitalInputs/DigitalInput[@name=1]/MessageLH", "Door opened"},
        {"DigitalInputs/DigitalInput[@name=1]/SendOnTransitionLH", "True"},
        {"DigitalInputs/DigitalInput[@name=2]/MessageLH", "Window opened"},
        {"DigitalInputs/DigitalInput[@name=2]/SendOnTransitionLH", "True"},
        {"DigitalOutputs/PulseLength", "2"},
        {"DigitalOutputs/DigitalOutput[@name=1]/ImpulseCommand", "GATE"},
        {"Bypasses/Bypass[@name=quiet1]/master", "True"},
        {"Bypasses/Bypass[@name=quiet1]/Start", "1 22:00:00"},
        {"Bypasses/Bypass[@name=quiet1]/Stop", "2 6:00:00"},
    };
}

// The alarm communicator's 8-input variant: a small office with an
// entrance, a smoke detector and a tamper contact on the last input, a siren
// output, an overheating warning, the device code and the time in event
// messages, five SMS attempts and a credit check.
inline std::vector<TSampleValue> AlarmCommunicator8Values() {
    return {
        {"General/InMessageSendTime", "True"},
        {"General/SmsSendAttempts", "5"},
        {"General/Temperature/BoundLow", "10"},
        {"General/Temperature/BoundHigh", "30"},
        {"General/Temperature/Options/SendOnTransitionMH", "True"},
        {"General/Temperature/MessageTextMH", "Office above 30 C"},
        {"General/Credit/TestAfter", "50"},
        {"General/Credit/Question", "*101#"},
        {"General/Credit/Destination", "+420600000002"},
        {"General/InitStrings/PIN", "4321"},
        {"General/InitStrings/SCA", "+420600000000"},
        {"General/InitStrings/DeviceCode", "OFFICE"},
        {"DigitalInputs/DigitalInput[@name=1]/MessageLH", "Entrance opened"},
        {"DigitalInputs/DigitalInput[@name=1]/SendOnTransitionLH", "True"},
        {"DigitalInputs/DigitalInput[@name=2]/MessageLH", "Smoke alarm"},
        {"DigitalInputs/DigitalInput[@name=2]/SendOnTransitionLH", "True"},
        {"DigitalInputs/DigitalInput[@name=8]/MessageLH", "Tamper"},
        {"DigitalInputs/DigitalInput[@name=8]/SendOnTransitionLH", "True"},
        {"DigitalOutputs/PulseLength", "10"},
        {"DigitalOutputs/DigitalOutput[@name=1]/ImpulseCommand", "SIREN"},
    };
}

// The terminal unit: a door input, a heating output with its pulse, a tank
// level measured in per cent, one phone that commands and hears of events.
inline std::vector<TSampleValue> TerminalUnitValues() {
    const std::string din = "DigitalInputs/DigitalInput[@name=1]/";
    const std::string dout = "DigitalOutputs/DigitalOutput[@name=1]/";
    const std::string ain = "AnalogInputs/AnalogInput[@name=1]/";
    return {
        {"General/InitStrings/StationName", "Sample DE Doru"},
        {"General/InitStrings/PIN", "1234"},
        {"General/InitStrings/SCA", "+420600000000"},
        {"General/InitStrings/MsgOnPowerDown", "Power failure"},
        {"General/SendPowerReport", "True"},
        {"General/UseDeviceCode", "True"},
        {"PhoneNumbers/User[@name=T0]/Phone", "+420600000001"},
        {"PhoneNumbers/User[@name=T0]/AcceptSMSFrom", "True"},
        {"PhoneNumbers/User[@name=T0]/SendEventsTo", "True"},
        {din + "Name", "Door"},
        {din + "StateL", "closed"},
        {din + "StateH", "open"},
        {din + "MessageLH", "Door opened"},
        {din + "SendOnTransitionLH", "True"},
        {din + "MentionInState", "True"},
        {dout + "Name", "Heating"},
        {dout + "StateL", "off"},
        {dout + "StateH", "on"},
        {dout + "ImpulseCommand", "PULSE"},
        {dout + "ImpulseLength", "2.5"},
        {ain + "Name", "Tank"},
        {ain + "StateL", "empty"},
        {ain + "StateM", "half"},
        {ain + "StateH", "full"},
        {ain + "Level1", "30 %"},
        {ain + "Hyst1", "2 %"},
        {ain + "Level2", "80 %"},
        {ain + "Hyst2", "2 %"},
        {ain + "SendOnTransitionLM", "True"},
        {ain + "TextOnTransitionLM", "Tank filling"},
        {ain + "MentionInState", "True"},
    };
}

// The QV6 with firmware 2: a door input mentioned in the state message, a
// light output with its pulse command, two inputs reserved for numbered
// events, three SMS attempts.
inline std::vector<TSampleValue> Qv6Values() {
    const std::string din = "DigitalInputs/DigitalInput[@name=3]/";
    const std::string dout = "DigitalOutputs/DigitalOutput[@name=1]/";
    return {
        {"General/PIN", "1234"},
        {"General/StationName", "Sample QV6"},
        {"General/SCA", "+420600000000"},
        {"General/SMSSendAttempts", "3"},
        {"General/VDigInCfg", "2"},
        {din + "Name", "Door"},
        {din + "StateL", "closed"},
        {din + "StateH", "open"},
        {din + "InStateMessage", "True"},
        {dout + "Name", "Light"},
        {dout + "StateL", "off"},
        {dout + "StateH", "on"},
        {dout + "Impulse", "PULSE"},
    };
}

// The QV6 with firmware 1.x: an answering station that reports switching on
// and power failures, a door input, a heating output with its pulse.
inline std::vector<TSampleValue> QV6V1Values() {
    const std::string din = "DigitalInputs/DigitalInput[@name=1]/";
    const std::string dout = "DigitalOutputs/DigitalOutput[@name=1]/";
    return {
        {"General/SendStateToT0", "True"},
        {"General/AuthenticationByPIN", "True"},
        {"General/InitStrings/StationName", "Sample QV6"},
        {"General/InitStrings/PIN", "1234"},
        {"General/InitStrings/SendDeviceOn", "True"},
        {"General/InitStrings/TextDeviceOn", "Station on"},
        {"General/InitStrings/SendMainPowerOff", "True"},
        {"General/InitStrings/TextMainPowerOff", "Power failure"},
        {"Phones/Phone[@name=T1]/Phone", "+420600000001"},
        {"Phones/Phone[@name=T1]/AcceptSMSFrom", "True"},
        {"Phones/Phone[@name=T1]/SendEventsTo", "True"},
        {din + "Name", "Door"},
        {din + "StateL", "closed"},
        {din + "StateH", "open"},
        {din + "InStateMessage", "True"},
        {din + "SendOnTransitionLH", "True"},
        {din + "TextOnTransitionLH", "Door opened"},
        {"DigitalOutputs/PulseLength", "2.5"},
        {dout + "Name", "Heating"},
        {dout + "StateL", "off"},
        {dout + "StateH", "on"},
        {dout + "Impulse", "PULSE"},
    };
}

// The analogue-input unit (firmware 2.0): a door input, a heating output
// with its pulse, the supply voltage on analogue input 2 in volts, the
// counter, one phone that commands and hears of events.
inline std::vector<TSampleValue> AnalogueUnitValues() {
    const std::string din = "DigitalInputs/DigitalInput[@name=1]/";
    const std::string dout = "DigitalOutputs/DigitalOutput[@name=1]/";
    const std::string ain = "AnalogInputs/AnalogInput[@name=2]/";
    return {
        {"General/InitStrings/StationName", "SampleRADOZ3"},
        {"General/InitStrings/PIN", "1234"},
        {"General/InitStrings/SCA", "+420600000000"},
        {"General/InitStrings/MsgOnPowerDown", "Power failure"},
        {"General/SendPowerReport", "True"},
        {"General/AuthenticationByPIN", "True"},
        {"PhoneNumbers/User[@name=T1]/Phone", "+420600000001"},
        {"PhoneNumbers/User[@name=T1]/AcceptSMSFrom", "True"},
        {"PhoneNumbers/User[@name=T1]/SendEventsTo", "True"},
        {din + "Name", "Door"},
        {din + "StateL", "closed"},
        {din + "StateH", "open"},
        {din + "TextOnTransitionLH", "Door opened"},
        {din + "SendOnTransitionLH", "True"},
        {din + "InStateMessage", "True"},
        {dout + "Name", "Heating"},
        {dout + "StateL", "off"},
        {dout + "StateH", "on"},
        {dout + "Impulse", "PULSE"},
        {dout + "PulseLength", "2.5"},
        {ain + "Name", "Supply"},
        {ain + "StateL", "low"},
        {ain + "StateM", "ok"},
        {ain + "StateH", "high"},
        {ain + "Level1", "3.0 V"},
        {ain + "Hyst1", "0.5 V"},
        {ain + "Level2", "8.0 V"},
        {ain + "Hyst2", "0.5 V"},
        {ain + "SendOnTransitionML", "True"},
        {ain + "TextOnTransitionML", "Supply low"},
        {ain + "MentionInState", "True"},
        {"Counters/Counter[@name=1]/Name", "Pulses"},
        {"Counters/Counter[@name=1]/InStateMessage", "True"},
    };
}

// The analogue-input unit A3-D3-80 with firmware 1.x: the eighth output, a
// temperature on analogue input 1, one phone that commands.
inline std::vector<TSampleValue> Qva37Values() {
    const std::string ain = "AnalogInputs/AnalogInput[@name=1]/";
    return {
        {"General/InitStrings/StationName", "SampleQVA37K"},
        {"General/InitStrings/PIN", "1234"},
        {"General/SendStateToT0", "True"},
        {"PhoneNumbers/User[@name=T1]/Phone", "+420600000001"},
        {"PhoneNumbers/User[@name=T1]/AcceptSMSFrom", "True"},
        {"DigitalOutputs/DigitalOutput[@name=8]/Name", "Pump"},
        {"DigitalOutputs/DigitalOutput[@name=8]/StateL", "off"},
        {"DigitalOutputs/DigitalOutput[@name=8]/StateH", "on"},
        {ain + "Name", "Boiler"},
        {ain + "StateL", "cold"},
        {ain + "StateM", "ok"},
        {ain + "StateH", "hot"},
        {ain + "SendOnTransitionMH", "True"},
        {ain + "TextOnTransitionMH", "Boiler hot"},
        {ain + "InStateMessage", "True"},
    };
}

// The analogue-input unit A2-D3-80 with firmware 1.x: a valve on the first
// output, a tank level on analogue input 1 that reports rising above its
// upper level, one phone that commands.
inline std::vector<TSampleValue> Qva37A2Values() {
    const std::string ain = "AnalogInputs/AnalogInput[@name=1]/";
    return {
        {"General/InitStrings/StationName", "SampleQVA37"},
        {"General/InitStrings/PIN", "2468"},
        {"PhoneNumbers/User[@name=T1]/Phone", "+420600000003"},
        {"PhoneNumbers/User[@name=T1]/AcceptSMSFrom", "True"},
        {"DigitalOutputs/DigitalOutput[@name=1]/Name", "Valve"},
        {"DigitalOutputs/DigitalOutput[@name=1]/StateL", "closed"},
        {"DigitalOutputs/DigitalOutput[@name=1]/StateH", "open"},
        {ain + "Name", "Tank"},
        {ain + "StateL", "low"},
        {ain + "StateM", "normal"},
        {ain + "StateH", "full"},
        {ain + "Level1", "2.0 V"},
        {ain + "Hyst1", "0.2 V"},
        {ain + "Level2", "8.0 V"},
        {ain + "Hyst2", "0.2 V"},
        {ain + "SendOnTransitionMH", "True"},
        {ain + "TextOnTransitionMH", "Tank full"},
    };
}

// The QVA7 with firmware 2.x: the QV6's answering station, a door input
// remembered across power-off, a light that comes back on at power-on and a
// named tank level on the first analogue input.
inline std::vector<TSampleValue> Qva7Values() {
    const std::string din = "DigitalInputs/DigitalInput[@name=3]/";
    const std::string dout = "DigitalOutputs/DigitalOutput[@name=1]/";
    const std::string ain = "AnalogInputs/AnalogInput[@name=1]/";
    return {
        {"General/PIN", "1234"},
        {"General/StationName", "Sample QVA7"},
        {"General/SCA", "+420600000000"},
        {"General/SMSSendAttempts", "3"},
        {din + "Name", "Door"},
        {din + "StateL", "closed"},
        {din + "StateH", "open"},
        {din + "InStateMessage", "True"},
        {din + "Remember", "True"},
        {dout + "Name", "Light"},
        {dout + "StateL", "off"},
        {dout + "StateH", "on"},
        {dout + "Startup", "2"},
        {ain + "Name", "Tank"},
        {ain + "SendState", "True"},
    };
}

// The customer variant 23-D3-82 with firmware 2.x: what its reduced frame
// edits, each output's own pulse length and the first analogue row's input.
inline std::vector<TSampleValue> HolvikValues() {
    const std::string dout = "DigitalOutputs/DigitalOutput[@name=2]/";
    const std::string ain = "AnalogInputs/AnalogInput[@name=1]/";
    return {
        {"General/InitStrings/StationName", "SampleHOLVIK"},
        {"General/InitStrings/PIN", "1234"},
        {"General/SendStateToT0", "True"},
        {"PhoneNumbers/User[@name=T1]/Phone", "+420600000001"},
        {"PhoneNumbers/User[@name=T1]/AcceptSMSFrom", "True"},
        {dout + "Name", "Gate"},
        {dout + "StateL", "closed"},
        {dout + "StateH", "open"},
        {dout + "PulseLength", "1.5"},
        {ain + "Name", "Level"},
        {ain + "MentionInState", "True"},
    };
}

// One sample for each device module of the program.
inline const std::vector<TSampleConfiguration>& SampleConfigurations() {
    static const std::vector<TSampleConfiguration> samples = {
        {0x01DA02, "01-DA-02.xml", "Sample QV2", CommunicatorValues("Sample QV2", "T0")},
        {0x03D302, "03-D3-02.xml", "Sample QV4", CommunicatorValues("Sample QV4", "T1")},
        {0x08D302, "08-D3-02.xml", "Door opened", AlarmCommunicatorValues(), "EditDinMessLH0"},
        {0x0108D302, "08-D3-02-01.xml", "Entrance opened", AlarmCommunicator8Values(), "EditDinMessLH0"},
        {0x30D382, "30-D3-82.xml", "Sample DE Doru", TerminalUnitValues()},
        {0xA0D302, "A0-D3-02.xml", "Sample QV6", Qv6Values()},
        {0xA0D302, "A0-D3-02-v1.xml", "Sample QV6", QV6V1Values(), "EditStationName", 1},
        {0x19D382, "19-D3-82.xml", "SampleRADOZ3", AnalogueUnitValues()},
        {0xA3D380, "A3-D3-80.xml", "SampleQVA37K", Qva37Values()},
        {0x23D382, "23-D3-82.xml", "SampleHOLVIK", HolvikValues()},
        {0xA2D380, "A2-D3-80.xml", "Sample QVA7", Qva7Values(), "EditStationName", 2},
        {0xA2D380, "A2-D3-80-v1.xml", "SampleQVA37", Qva37A2Values(), "EditStationName", 1},
    };
    return samples;
}

// The controller with the program's device modules, without windows.
struct SampleController {
    SampleController() { controller.ResetMemorySize(); }
    ~SampleController() { controller.UnplugAll(); }

    TempDir dir;
    ScratchStore store{dir};
    // The modules are enabled and registered before the controller makes them.
    bool enabled = [this] {
        store.Enable("01DA0_123_01");
        store.Enable("03__D3__02");
        store.Enable("08__D3__02");
        store.Enable("30__D3__82");
        store.Enable("A0__D3__02");
        store.Enable("A0__D3__02_v2");
        store.Enable("19__D3__82");
        store.Enable("A2__D3__80_v1");
        store.Enable("A3__D3__80_v1");
        store.Enable("23__D3__82");
        store.Enable("A2__D3__80");
        return true;
    }();
    FakeApp app;
    YesBoxes boxes;
    KeyedTexts texts;
    FakeModem modem;
    FakeProtocols protocols;
    TModuleFactories modules = [] {
        TModuleFactories m;
        RegisterBasicDevices(m);
        RegisterQv6V1Devices(m);
        RegisterQv6Devices(m);
        RegisterQva7Devices(m);
        RegisterAnalogueDevices(m);
        return m;
    }();
    TVRQComm32 port;
    VOrvTopDistributor top{"top"};
    TQVADCdect controller{port, FakeContext(app, boxes, texts, modem, protocols, modules, store.appInfo, top)};
};

// Writes `sample` into `file`; false with the reason when a value has no
// place in the device's configuration or does not come back as it was set.
inline bool MakeSampleConfiguration(const TSampleConfiguration& sample, const std::filesystem::path& file,
                                    std::string& error) {
    // Numbers are written in the format settings of the process; a sample
    // keeps the program's defaults, whatever language the process has.
    ScopedFormatSettings keep;
    FormatSettings() = TFormatSettings();
    SampleController c;
    bool plugged = false;
    // The device's entry that offers the version; a variant is an entry of
    // its own, tagged with its variant byte on top, and so is a device
    // whose firmware lines are other modules.
    auto offers = [&sample](const TNewConfigDevice& device) {
        return std::any_of(device.Versions.begin(), device.Versions.end(), [&sample](const TNewConfigVersion& v) {
            return sample.Major < 0 || v.Tag >> 8 == sample.Major;
        });
    };
    for (const TNewConfigDevice& device : c.controller.NewConfigMenu())
        if (device.Tag == sample.Device && offers(device)) {
            c.controller.CreateNewClick(device.Tag, MenuVersion(device, sample.Major));
            plugged = c.controller.ActiveModule() != nullptr;
            break;
        }
    if (!plugged) {
        error = "no new configuration for the device";
        return false;
    }
    const std::filesystem::path blank = c.dir / "blank.xml";
    VOrvXmlNode document;
    {
        c.controller.SaveXml(blank);
        std::ifstream in(blank, std::ios::binary);
        if (!document.LoadFromStream(in, &error)) return false;
    }
    for (const TSampleValue& value : sample.Values) {
        VOrvXmlNode* node = document.GetNode("configuration/" + value.Path);
        if (!node) {
            error = "no " + value.Path;
            return false;
        }
        node->SetText(value.Text);
    }
    const std::filesystem::path filled = c.dir / "filled.xml";
    document.SaveToFile(filled);
    std::ifstream in(filled, std::ios::binary);
    if (!c.controller.LoadXml(in) || !c.controller.SaveXml(file)) {
        error = "the filled configuration does not load";
        return false;
    }
    VOrvXmlNode saved;
    std::ifstream back(file, std::ios::binary);
    if (!saved.LoadFromStream(back, &error)) return false;
    for (const TSampleValue& value : sample.Values) {
        const VOrvXmlNode* node = saved.GetNode("configuration/" + value.Path);
        if (!node || node->GetText() != value.Text) {
            error = value.Path + " is not kept as " + value.Text;
            return false;
        }
    }
    return true;
}

// The configuration bytes of the configuration `controller` holds, as a
// write sends them: saved as a memory dump, the dump's data bytes. Empty
// when it cannot be saved.
inline std::vector<std::uint8_t> ConfigurationBytes(VUniModule& controller, const std::filesystem::path& dump) {
    if (!controller.SaveEepFile(dump)) return {};
    std::ifstream eep(dump, std::ios::binary);
    VConfigByteArray_EEPROMid header;
    if (!header.LoadFromFile(eep)) return {};
    eep.seekg(2 + header.HeaderSize);
    std::vector<std::uint8_t> data(header.DataLength);
    eep.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return eep ? data : std::vector<std::uint8_t>{};
}

// The configuration bytes a device holds once a sample was written to it:
// the sample loaded as the program loads a file, saved as a memory dump,
// and the dump's data bytes. Empty when the sample does not load.
inline std::vector<std::uint8_t> SampleMemory(const std::filesystem::path& sample) {
    SampleController c;
    std::ifstream in(sample, std::ios::binary);
    if (!c.controller.LoadXml(in)) return {};
    return ConfigurationBytes(c.controller, c.dir / "sample.eep");
}

}  // namespace qv::test
