/*
 * Builds the send-event catalogue of a DEDORU device. Two sparse tables list the codes each
 * variant reports, each code with a built-in text and a visibility. SendEventTable spreads the
 * chosen table over a dense vector of 133 records indexed by code. VisibleSendEvents counts the
 * reported records of such a vector. VisibilityName and SendEventCode give the names used for a
 * record's visibility and code.
 */
#include "devices/basic/send_events.h"

#include <cstdio>

#include "app/plugged_memory_map.h"

namespace qv {
namespace {

// One reported event of a catalogue; Code is also its index in the dense table, so it must stay
// below kSendEventCodes.
struct TSendEventEntry {
    std::uint8_t Code;
    const char* Text;
    std::uint8_t Visibility;
};

// SendEventTable compares IdBytes(id) with this value to pick the RHV catalogue.
constexpr std::uint32_t kRhvId = 0x32D382;

// The events a DEDORU Simple reports.
constexpr TSendEventEntry kSimpleSendEvents[] = {
    {0x20, "Control box door opened", evInformation},
    {0x21, "Control box door closed", evInformation},
    {0x22, "System emergency block occurred!", evError},
    {0x23, "End of system emergency block", evInformation},
    {0x24, "System has been blocked permanently within last 12 hours", evWarning},
    {0x25, "End of long blocking", evInformation},
    {0x26, "No block occurred within last 24 hours", evWarning},
    {0x27, "End of long \"no block\" state", evInformation},
    {0x28, "Point on signalization lamp for long period!", evError},
    {0x29, "End of long period of point on signalization lamp", evInformation},
    {0x2A, "Invalid symbol lighting on signaling lamp!", evError},
    {0x2B, "End of invalid symbol on signaling lamp", evInformation},
    {0x2C, "Trolley wire on power", evInformation},
    {0x2D, "Failure of trolley wire power", evInformation},
    {0x2E, "Heating system failure!", evError},
    {0x2F, "Heating system OK", evInformation},
    {0x30, "CPR overcurrent protection of drive coils active!", evError},
    {0x31, "Reset of CPR overcurrent protection", evInformation},
    {0x32, "Non-critical system error", evInformation},
    {0x33, "No error in system", evInformation},
    {0x34, "History memory exhausted from 80%", evWarning},
    {0x35, "History memory OK", evInformation},
    {0x80, "Main power OK", evInformation},
    {0x81, "Main power failure", evWarning},
    {0x82, "Device switched on", evInformation},
    {0x83, "Device shutting down", evInformation},
    {0x84, "Low credit on SIM card has been detected!", evWarning},
};

// The events a DEDORU RHV reports: its own, named by their codes, and those
// of the power and the SIM card as the Simple reports them.
constexpr TSendEventEntry kRhvSendEvents[] = {
    {0x20, "Evt20", evError},       {0x21, "Evt21", evInformation}, {0x22, "Evt22", evError},
    {0x23, "Evt23", evInformation}, {0x24, "Evt24", evError},       {0x25, "Evt25", evInformation},
    {0x26, "Evt26", evError},       {0x27, "Evt27", evInformation}, {0x28, "Evt28", evError},
    {0x29, "Evt29", evInformation}, {0x2A, "Evt2A", evError},       {0x2B, "Evt2B", evInformation},
    {0x2C, "Evt2C", evError},       {0x2D, "Evt2D", evInformation},
    {0x80, "Main power OK", evInformation},
    {0x81, "Main power failure", evWarning},
    {0x82, "Device switched on", evInformation},
    {0x83, "Device shutting down", evInformation},
    {0x84, "Low credit on SIM card has been detected!", evWarning},
};

}  // namespace

std::string SendEventCode(int code) {
    char text[8];
    // Only the low byte is printed, so the 8-byte buffer always holds the two digits and the
    // terminator: 0x84 gives "84", and 300 (0x12C) gives "2C".
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(code & 0xFF));
    return text;
}

std::vector<SendEventRecord> SendEventTable(std::uint32_t id) {
    std::vector<SendEventRecord> table;
    table.reserve(kSendEventCodes);
    // Every code first gets a record with empty text and evNone, so codes that no catalogue lists
    // stay in the table but are not shown.
    for (int c = 0; c < kSendEventCodes; ++c) table.push_back({static_cast<std::uint8_t>(c), {}, evNone});
    if (IdBytes(id) == kRhvId) {
        // Entries overwrite the record at their own code, so 0x81 lands at index 129; every id
        // other than the RHV one gets the Simple catalogue.
        for (const TSendEventEntry& e : kRhvSendEvents) table[e.Code] = {e.Code, e.Text, e.Visibility};
    } else {
        for (const TSendEventEntry& e : kSimpleSendEvents) table[e.Code] = {e.Code, e.Text, e.Visibility};
    }
    return table;
}

int VisibleSendEvents(const std::vector<SendEventRecord>& table) {
    int n = 0;
    // Every catalogue entry has a visibility other than evNone, so this gives 27 for the Simple
    // table and 19 for the RHV one.
    for (const SendEventRecord& r : table) n += r.Visibility != evNone ? 1 : 0;
    return n;
}

const char* VisibilityName(std::uint8_t visibility) {
    switch (visibility) {
        case evInformation:
            return "information";
        case evWarning:
            return "warning";
        case evError:
            return "error";
        // Values outside the enum share "none" with evNone.
        default:
            return "none";
    }
}

}  // namespace qv
