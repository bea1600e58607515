// Devices of protocol generations 3 and 4, as far as a connection needs them:
// protocol generation, identification, parameters, the end of an exchange,
// and for generation 3 the status frames it sends on its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/sim/device_persona.h"

namespace qv::sim {

enum : std::uint8_t {
    kCmdGetVersion = 0x02,
    kCmdGetParameters = 0x03,
    kCmdGetProtocol = 0x07,
    kCmdBeginMode = 0x0E,
    kCmdEndExchange = 0x0F,
    kStatusFrame = 0x8C,
};

// What a device of generation 3 or 4 tells about itself.
struct DeviceIdentity {
    int generation;
    std::uint32_t device_id;
    std::uint16_t version;  // major in the high byte
    // Parameters: the first value, the write-buffer size, the length of the
    // monitoring information block. The first never reads 04 01..04 04 on
    // the line, which would pass for a generation-2 device.
    std::uint32_t parameter_a;
    std::uint32_t write_segment;
    std::uint32_t mon_info_length;
    int parameter_width;  // bytes per parameter: 2 or 4
    std::string version_text;
};

// Answers what every connection of generations 3 and 4 asks; other commands
// go to OnCommand.
class Gen34Persona : public DevicePersona {
public:
    explicit Gen34Persona(DeviceIdentity identity);
    // Command codes of the valid requests, in order.
    const std::vector<std::uint8_t>& Requests() const { return requests_; }

protected:
    void OnFrame(SimContext& ctx, std::string_view frame) final;
    // A command not answered here; true when it was answered.
    virtual bool OnCommand(SimContext& ctx, std::uint8_t command, const Bytes& params);

private:
    DeviceIdentity identity_;
    std::vector<std::uint8_t> requests_;
};

struct Gen3Options {
    std::uint32_t device_id = 0x30D382;
    std::uint16_t version = 0x0105;
    std::uint16_t parameter_a = 0x0003;
    std::uint16_t write_segment = 0x0100;
    std::uint16_t mon_info_length = 0x0040;
    // Status frames every so many ms (0: none).
    double status_interval_ms = 1000;
    Bytes status = {0x00, 0x01, 0x00, 0x14, 0x00};
};

class Gen3Persona : public Gen34Persona {
public:
    explicit Gen3Persona(Gen3Options options = {});
    double OnTick(SimContext& ctx) override;
    int StatusFramesSent() const { return status_sent_; }

protected:
    bool OnCommand(SimContext& ctx, std::uint8_t command, const Bytes& params) override;

private:
    Gen3Options options_;
    double next_status_ = -1;
    int status_sent_ = 0;
};

struct Gen4Options {
    std::uint32_t device_id = 0xA2D380;
    std::uint16_t version = 0x0203;
    std::uint32_t parameter_a = 0x00000003;
    std::uint32_t write_segment = 0x00000400;
    std::uint32_t mon_info_length = 0x00000080;
    std::string version_text;  // appended to the identification reply
};

class Gen4Persona : public Gen34Persona {
public:
    explicit Gen4Persona(Gen4Options options = {});
};

}  // namespace qv::sim
