// What the communicator modules share.
#pragma once

#include <array>

#include "devices/kit/pointer_layout.h"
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

// The text groups of the communicators whose head is 32 bytes (03-D3-02,
// A0-D3-02), in the order of their pointers: eight texts a group, `pulses`
// pulse texts and `inits` init texts, and eight numbers as semi-octet digit
// text.
constexpr std::array<TTextGroup, 11> CommunicatorTextGroups(int pulses, int inits) {
    return {{
        {"eeDinNames", TTextGroup::Texts, 8},
        {"eeDOutNames", TTextGroup::Texts, 8},
        {"eeDinStateH", TTextGroup::Texts, 8},
        {"eeDinStateL", TTextGroup::Texts, 8},
        {"eeOutStateH", TTextGroup::Texts, 8},
        {"eeOutStateL", TTextGroup::Texts, 8},
        {"eeOutImp", TTextGroup::Texts, pulses},
        {"eeMessInLH", TTextGroup::Texts, 8},
        {"eeMessInHL", TTextGroup::Texts, 8},
        {"eeInits", TTextGroup::Texts, inits},
        {"eeTelNumbers", TTextGroup::PhonesOpen, 8},
    }};
}

// Their rows: phones T1 to T8 hinted by their number; inputs and outputs
// keyed and labelled from 1 and hinted by their index from 0.
constexpr TRowSpec CommunicatorPhoneRows(std::span<const TRowField> fields) {
    return {"Phones", "Phone", "T%1", 1, 8, 8, 1, "TelTemplLabel", "LabelPhoneNumber%1", "T%1", 1, fields,
            kCommunicatorPhoneColumns};
}
constexpr TRowSpec CommunicatorInputRows(std::span<const TRowField> fields, std::span<const TGroupColumn> columns) {
    return {"DigitalInputs", "DigitalInput", "%1", 1, 8, 8, 0, "DInTemplLabel", "LabelDin%1", "%1", 1, fields,
            columns};
}
constexpr TRowSpec CommunicatorOutputRows(std::span<const TRowField> fields, std::span<const TGroupColumn> columns) {
    return {"DigitalOutputs", "DigitalOutput", "%1", 1, 8, 8, 0, "DOutTemplLabel", "LabelDout%1", "%1", 1, fields,
            columns};
}

}  // namespace qv
