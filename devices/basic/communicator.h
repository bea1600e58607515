// What the communicator modules share.
#pragma once

#include <array>

#include "devices/kit/row_spec.h"

namespace qv {

// The words input and output names must not contain.
inline constexpr const char* kCommunicatorReservedWords[] = {"STATE",  "STAV",  "BACK",     "ZPET", "NOBACK",
                                                             "NEZPET", "RESET", "SHUTDOWN", "NAME", "JMENO"};

// The phone book of the communicators with numbers as semi-octet digit
// text in group `numbers`: the number, and the bits of option bytes
// `accept` and `send` (commands taken from, events sent to the phone), each
// falling back to 0 while the number is empty.
constexpr std::array<TRowField, 3> CommunicatorPhoneFields(int numbers, int accept, int send) {
    return {{
        {.Control = "EditPhoneNumber%1", .Template = "TelTemplPhone", .Element = "Phone",
         .Value = TRowValue::PhoneOpen, .Source = numbers, .ReportKey = "PB_NUMBER", .Report = TReportValue::Text},
        {.Control = "CheckAcceptSMSfrom%1", .Template = "TelTemplAccept", .Element = "AcceptSMSFrom",
         .Value = TRowValue::Bit, .Source = accept, .HintKey = "HintAcceptSMSfrom",
         .HintDefault = "P\xF8ij\xEDmat SMS z T%1", .RequiresText = 0, .ReportKey = "PB_ACCEPT",
         .Report = TReportValue::YesNo},
        {.Control = "CheckEventsTo%1", .Template = "TelTemplSend", .Element = "SendEventsTo", .Value = TRowValue::Bit,
         .Source = send, .HintKey = "HintEventsTo", .HintDefault = "Ud\xE1losti na T%1", .RequiresText = 0,
         .ReportKey = "PB_SEND_EVENTS", .Report = TReportValue::YesNo},
    }};
}
// Their "Vše" boxes over the accept and send columns.
inline constexpr TGroupColumn kCommunicatorPhoneColumns[] = {
    {"CheckTelAcceptSMSAll", 1, "LabelTelsAllAccept", "Ze v\x9A" "ech telefonn\xED" "ch \xE8\xEDsel"},
    {"CheckTelSendEventsAll", 2, "LabelTelsAllSend", "Odes\xEDlat ud\xE1losti na v\x9A" "echna \xE8\xEDsla"},
};

}  // namespace qv
