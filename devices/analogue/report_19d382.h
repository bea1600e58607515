// The settings reports of the analogue-input unit 19-D3-82 and the devices
// built on its memory (the version-1 maps of its relatives, the customer
// variant): the general options, the four device messages, the inputs,
// outputs, analogue inputs and the counter, then the phone book (firmware
// 1.x and 2.x) or, for 3.x, the user accounts, with the users each event
// goes to below its text.
#pragma once

#include <string>
#include <unordered_map>

#include "devices/kit/communicator_report.h"

namespace qv {

struct TR3ReportSection;

class TReport_19D382_01_10 : public TCommunicatorReport {
public:
    explicit TReport_19D382_01_10(VOrvLanguage& language);

protected:
    TReport_19D382_01_10(VOrvLanguage& language, const TReportSpec& spec, bool users);
    void WriteSections(VOrvXmlNode& root, TReportLines& lines) override;

    // The users of event `code` as an event's user row shows them: their
    // names joined by ", ", the no-items text without any, "?" for a code
    // outside 0 .. 255. Throws for a user id outside 0 .. 255. Read from the
    // lookups the report made of the tree (PrepareUsers).
    std::string EventUsersText(int code) const;
    // The name of user `id` (its phone without one), escaped; "?" without
    // such a user or without either text.
    std::string UserNameText(int id) const;
    // Indexes the events and the users of `root` for the two above.
    void PrepareUsers(VOrvXmlNode& root);

private:
    void WriteEvents19(VOrvXmlNode& root, TReportLines& lines) const;
    // A list section: a block for each channel (or user), the no-items
    // block for none.
    void WriteChannels(VOrvXmlNode& root, TReportLines& lines, const TR3ReportSection& section) const;
    // A row of the users of event `code` (-1: none readable), with `indent` cells.
    void WriteUserRow(TReportLines& lines, bool active, int indent, int code) const;

    const bool users_;
    std::unordered_map<int, VOrvXmlNode*> events_;
    std::unordered_map<int, VOrvXmlNode*> globalUsers_;
    std::string noItems_;
};

class TReport_19D382_02_00 : public TReport_19D382_01_10 {
public:
    explicit TReport_19D382_02_00(VOrvLanguage& language);

    // The users of event `code` below the root's "configuration/Events",
    // and the name of global user `id`, as the report prints them.
    std::string EventUsers(VOrvXmlNode& root, int code);
    std::string UserName(VOrvXmlNode& root, int id);
};

}  // namespace qv
