// A generation-3 device in full: status frames at a steady period, reading
// and writing its memory areas, the write buffer with its guarded commit,
// sums, the monitoring information block and values, setting outputs; and
// faults to inject into each of them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/sim/device_persona.h"

namespace qv::sim {

struct Gen3DeviceOptions {
    std::uint32_t device_id = 0x30D382;
    std::uint16_t version = 0x0105;
    std::uint32_t parameter_a = 0x0003;
    // The write buffer's size as the parameters report it; the buffer itself
    // is never larger than the memory.
    std::uint32_t write_segment = 0x0100;
    double status_interval_ms = 200;  // 0: no status frames
    Bytes status = {0x00, 0x01, 0x00, 0x14, 0x00};
    Bytes mon_info;  // the monitoring information block
    // Values by (group, index), as a poll reply carries them.
    std::map<std::pair<int, int>, Bytes> values;
    // Faults: a wrong sum for these buffer sums (counted from 1), an error
    // reply to these commits, silence from the parameters reply on.
    std::set<int> wrong_buffer_sum;
    std::set<int> commit_error;
    bool silent_after_connect = false;
    // A pulse asked of an output runs this long; then the output shows its
    // state alone again.
    double pulse_ms = 1000;
    // Not empty: every output set is refused with an error reply carrying
    // these bytes after the command.
    Bytes output_refusal;
};

struct OutputSet {
    int group, index;
    Bytes request;
    bool operator==(const OutputSet&) const = default;
};

class Gen3DevicePersona : public DevicePersona {
public:
    explicit Gen3DevicePersona(Gen3DeviceOptions options = {});
    double OnTick(SimContext& ctx) override;

    const std::vector<OutputSet>& OutputSets() const { return outputs_; }
    // Digital input `index` (device group 1) changes at the device, as a
    // contact that closes or opens: its new state, or none when the device
    // reports no such input.
    std::optional<bool> ToggleInput(int index);
    int Commits() const { return commits_; }
    int BadGuards() const { return bad_guards_; }
    // Command codes of the valid requests, in order.
    const std::vector<std::uint8_t>& Requests() const { return requests_; }

protected:
    // Addresses and lengths of the block and sum commands take
    // `address_bytes` bytes (2 or 4).
    Gen3DevicePersona(Gen3DeviceOptions options, int address_bytes);
    void OnFrame(SimContext& ctx, std::string_view frame) override;
    // The memory areas, the write buffer and its commit, sums, polls and
    // outputs: what generations 3 and 4 share. False for another command.
    bool OnMemoryCommand(SimContext& ctx, std::uint8_t command, const Bytes& p);
    // An error reply (0x90) to `command`.
    static void ErrorReply(SimContext& ctx, std::uint8_t command, const Bytes& details);
    // The parameters of the GetVersion and GetParameters replies: the
    // identification and version, then `text`; the first value, the write
    // buffer's size and the monitoring block's length, `width` bytes each.
    Bytes VersionParams(const std::string& text) const;
    Bytes ParameterParams(int width) const;

    Gen3DeviceOptions options_;
    std::vector<std::uint8_t> requests_;

private:
    const Bytes* Area(SimContext& ctx, int area, Bytes& scratch);
    std::uint32_t Address(const Bytes& p, std::size_t at) const;

    int address_bytes_ = 2;
    Bytes buffer_;
    double next_status_ = -1;
    bool silent_ = false;
    int buffer_sums_ = 0;
    int commits_ = 0;
    int bad_guards_ = 0;
    std::vector<OutputSet> outputs_;
    // When the running pulses end, by (group, index).
    std::map<std::pair<int, int>, double> pulse_ends_;
    void EndPulses(double now);
};

}  // namespace qv::sim
