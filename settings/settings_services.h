// What the settings model asks of the application, split by who answers:
// the options window, the main window's configuration view and the device
// controller; texts and messages come from core/text_source.h and
// core/message_sink.h. The settings root and the configuration image are
// given these when they are made (nothing installs them globally), and
// everything below them reaches them through their owner: a setting through
// its root, a layout element through the image it lays out into.
#pragma once

#include <cstdint>
#include <string>

#include "core/color.h"
#include "core/message_sink.h"
#include "core/text_source.h"

namespace qv {

class VSettingTop;
class VConfigByteArray_EEPROMid;

// The options window.
class IConfigOptions {
public:
    virtual ~IConfigOptions() = default;

    // The read-check box ("Kontrolovat čtení").
    virtual bool ReadCheckOption() const = 0;
    // The user level: 0 basic, 1 advanced, 2 expert.
    virtual int UserLevel() const = 0;
    // The "Bad CRC" box: single-byte checksums start from 128 instead of 1.
    virtual bool SpoilCrcOption() const = 0;
    // The write-full box, counting as set while it is not visible.
    virtual bool WriteFullOption() const = 0;
};

// The main window's view of the configuration.
class IConfigView {
public:
    virtual ~IConfigView() = default;

    // Any setting changed: the configuration is no longer saved.
    virtual void ConfigChanged() = 0;
    // The memory labels: device memory size, used length, free bytes in the
    // given colour.
    virtual void ShowMemoryLabels(int total, int used, int free, TColor freeColor) = 0;
    // The Write button: marked (bold fuchsia) while the layout fails.
    virtual void MarkWriteButton(bool layoutFailed) = 0;
    // The device and version labels (each also as its hint).
    virtual void ShowDevice(const std::string& name, const std::string& version) = 0;
    // The main window's own language section (its name): the item texts that
    // two-item combo boxes write into configuration files and reports.
    virtual std::string MainWindowSection() const = 0;
};

// The device controller's decisions about the device and its module.
class IDeviceDecisions {
public:
    virtual ~IDeviceDecisions() = default;

    // The current settings root, or none.
    virtual VSettingTop* Settings() = 0;
    // Display name of an identification (three bytes) and version code
    // (major x 256 + minor); DeviceIdText when no module knows it.
    virtual std::string GetDeviceName(std::uint32_t id, int versionCode) = 0;
    // Normalises the identification and version of a dump file's header.
    virtual void AdjustEEPROMid(VConfigByteArray_EEPROMid& header) = 0;
    // Finds and plugs the device module for a device; true when the
    // configuration must not be loaded.
    virtual bool PlugMemoryMap(std::uint32_t id, int major, int minor, bool connecting) = 0;
};

// An identification as three two-digit hexadecimal bytes joined by "-".
std::string DeviceIdText(std::uint32_t id);

// What a settings root is made with.
struct TSettingServices {
    const IConfigOptions& Options;
    IConfigView& View;
    const ITextSource& Texts;
    IMessageSink& Messages;
};

// What a configuration image is made with: the root's services and the
// device controller.
struct TImageServices : TSettingServices {
    IDeviceDecisions& Device;
};

}  // namespace qv
