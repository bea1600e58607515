// A Fatek programmable logic controller on its serial line: a station
// address, bit, 16-bit and 32-bit registers, and the commands that read and
// write them (46 to 49) in frames from STX to ETX with their checksum and
// error character. Written on its own from the frame layout, so that it
// cross-checks the program's client. Faults: the error character for chosen
// replies; a late reply, a dropped one and a wrong checksum come from the
// device core's faults.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/sim/device_core.h"

namespace qv::sim {

struct PlcOptions {
    std::string station = "01";
    // Values by name as the controller writes it ("R00001", "DD00010", "X0003").
    std::map<std::string, std::int32_t> registers;
    // These replies (counted from 1) carry the error character and change nothing.
    std::set<int> error_replies;
};

class PlcPersona : public Persona {
public:
    explicit PlcPersona(PlcOptions options = {}) : options_(std::move(options)) {}
    char LineEnd() const override { return 0x03; }
    void OnLine(SimContext& ctx, std::string_view line) override;

    std::int32_t Register(const std::string& name) const;
    // The request texts (command and data) of the valid frames, in order.
    const std::vector<std::string>& Requests() const { return requests_; }
    int BadFrames() const { return bad_frames_; }

    // A frame to the controller or from it: STX, station, text, checksum, ETX.
    static std::string MakeFrame(std::string_view station, std::string_view text);

private:
    // The reply's data; false when the request cannot be carried out.
    bool Execute(std::string_view text, std::string& data);

    PlcOptions options_;
    std::vector<std::string> requests_;
    int replies_ = 0;
    int bad_frames_ = 0;
};

}  // namespace qv::sim
