// What the device modules' targets share: a controller without windows on
// the test fakes with the target's modules enabled, the bytes it lays out,
// and a memory dump of a device written for it to load.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/device_controller.h"
#include "fuzz/fuzz_util.h"
#include "link/comm_port.h"
#include "link/distributor.h"
#include "tests/app/app_fakes.h"
#include "tests/app/rig_module.h"

namespace qv::fuzz {

// The settings the controllers read and write: the enabled modules, and the
// international prefix, which each controller writes back as it read it.
// One store for the process: a store a controller, with its folder and a
// synced file save at every write, took most of an input's time.
struct TProcessSettings {
    static TProcessSettings& Get() {
        static TProcessSettings settings;
        return settings;
    }
    SettingsStore store{SettingsLocation{ScratchFolder() / "settings.ini", {}}};
    VOrvAppInfo appInfo{&store};

private:
    TProcessSettings() {
        appInfo.SetAppName("QV Init");
        store.OnReport = [](const std::string&) {};
    }
};

// What the controllers of one input write is saved once, when it is done.
struct TSettingsUpdate {
    TSettingsUpdate() { TProcessSettings::Get().store.BeginUpdate(); }
    ~TSettingsUpdate() { TProcessSettings::Get().store.EndUpdate(); }
    TSettingsUpdate(const TSettingsUpdate&) = delete;
    TSettingsUpdate& operator=(const TSettingsUpdate&) = delete;
};

struct TFuzzController {
    // `modules` outlives the controller; `enabled` names their classes.
    TFuzzController(const TModuleFactories& modules, std::initializer_list<std::string_view> enabled)
        : controller(port, test::FakeContext(app, boxes, texts, modem, protocols, modules, Enabled(enabled), top)) {
        controller.ResetMemorySize();
    }
    ~TFuzzController() { controller.UnplugAll(); }

    // The bytes the configuration lays out, or nothing when it does not.
    std::vector<std::uint8_t> Bytes() {
        VConfigByteArray& image = controller.Image();
        if (!image.BuildLayout(true, false)) return {};
        return test::ShowingBytesOf(image);
    }

    test::FakeApp app;
    test::YesBoxes boxes;
    test::KeyedTexts texts;
    test::FakeModem modem;
    test::FakeProtocols protocols;
    TVRQComm32 port;
    VOrvTopDistributor top{"top"};
    TQVADCdect controller;

private:
    static VOrvAppInfo& Enabled(std::initializer_list<std::string_view> enabled) {
        TProcessSettings& s = TProcessSettings::Get();
        TSettingsUpdate update;
        for (const std::string_view name : enabled) s.appInfo.WriteInteger("Options\\Devices", name, 1);
        return s.appInfo;
    }
};

// A dump of a 2048-byte memory of device `id` with firmware major.minor
// holding `data`.
inline void WriteDump(const std::filesystem::path& file, std::uint32_t id, int major, int minor,
                      std::string_view data) {
    VConfigByteArray_EEPROMid header;
    header.HeaderSize = VConfigByteArray_EEPROMid::kHeaderBytes;
    header.SizeCode = 4;  // 2048 bytes
    header.IdHigh = static_cast<std::uint8_t>(id >> 16);
    header.IdMiddle = static_cast<std::uint8_t>(id >> 8);
    header.IdLow = static_cast<std::uint8_t>(id);
    header.VersionMajor = static_cast<std::uint8_t>(major);
    header.VersionMinor = static_cast<std::uint8_t>(minor);
    header.DataLength = static_cast<std::uint32_t>(data.size());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    header.SaveToFile(out);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

}  // namespace qv::fuzz
