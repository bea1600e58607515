// A fake sysfs tree with tty devices, built in a scratch folder.
#pragma once

#include "tests/test_util.h"

#include <filesystem>
#include <string>

namespace qv::test {

class FakeSysfs {
public:
    const std::filesystem::path& Root() const { return dir_.path(); }

    // A tty whose device is bound to `driver` on `bus`; `type` is written to
    // the tty's "type" attribute unless empty.
    void AddTty(const std::string& name, const std::string& driver, const std::string& bus,
                const std::string& type = "") {
        const auto device = Make("devices/" + name + "-dev");
        Driver(device, bus, driver);
        AddClassEntry(name, device, type);
    }

    // An on-board UART as newer kernels show it: tty -> port -> controller ->
    // the hardware device bound to `driver`.
    void AddSerialCoreTty(const std::string& name, const std::string& driver,
                          const std::string& type) {
        const auto hw = Make("devices/" + name + "-hw");
        Driver(hw, "pnp", driver);
        const auto ctrl = Make("devices/" + name + "-hw/ctrl");
        Driver(ctrl, "serial-base", "ctrl");
        const auto port = Make("devices/" + name + "-hw/ctrl/port");
        Driver(port, "serial-base", "port");
        AddClassEntry(name, port, type);
    }

    // A tty without a device (virtual terminals, pseudo-terminals, rfcomm).
    void AddVirtualTty(const std::string& name) { Make("class/tty/" + name); }

private:
    std::filesystem::path Make(const std::string& rel) {
        const auto p = dir_.path() / rel;
        std::filesystem::create_directories(p);
        return p;
    }
    void Driver(const std::filesystem::path& device, const std::string& bus,
                const std::string& driver) {
        const auto d = Make("bus/" + bus + "/drivers/" + driver);
        std::filesystem::create_symlink(d, device / "driver");
    }
    void AddClassEntry(const std::string& name, const std::filesystem::path& device,
                       const std::string& type) {
        const auto entry = Make("class/tty/" + name);
        std::filesystem::create_symlink(device, entry / "device");
        if (!type.empty()) WriteFile(entry / "type", type + "\n");
    }

    TempDir dir_;
};

}  // namespace qv::test
