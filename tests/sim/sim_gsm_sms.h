// The short messages behind the simulator's GSM modem (27.005, PDU mode):
// the storages "SM" (20 places) and "ME" (100) with messages as PDUs (the
// centre field first), the service centre ("+CSCA"), the message format
// ("+CMGF"), the new-message indications ("+CNMI"), the preferred storages
// ("+CPMS"), listing, reading and deleting ("+CMGL", "+CMGR", "+CMGD"),
// sending from a storage ("+CMSS") and sending or storing a PDU entered at
// the "> " prompt ("+CMGS", "+CMGW"), whose length is checked as a phone
// checks it ("+CMS ERROR: 304"). A message that arrives is stored and told
// by "+CMTI", or given whole by "+CMT" (and a status report by "+CDS"), as
// "+CNMI" asks. Faults of the prompt commands: no prompt and no answer,
// ERROR or "+CMS ERROR: <n>" instead of the prompt, an error after the PDU,
// SIM BUSY, and the prompt in two writes.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qv::sim {

struct SimSmsMessage {
    int stat = 1;     // 0 received unread, 1 received read, 2 stored unsent, 3 stored sent
    std::string pdu;  // hexadecimal, the centre field first
    bool operator==(const SimSmsMessage&) const = default;
};

struct SimSmsStorage {
    std::string name;
    int total = 20;
    std::map<int, SimSmsMessage> messages;
};

// "SM" with a read and an unread message and one stored to send, "ME" with
// one part of a long message.
std::vector<SimSmsStorage> DefaultSmsStorages();

struct SmsFault {
    enum class Kind { NoPrompt, Error, Cms, ErrorAfterPdu, SimBusy, PromptInTwoWrites };
    std::string command = "+CMGS";  // "+CMGS" or "+CMGW"
    Kind kind = Kind::Cms;
    int code = 500;  // of Cms and ErrorAfterPdu
    int times = 1;   // -1: always
};

struct GsmSmsOptions {
    std::string centre = "+420603052000";
    int centreType = 145;
    int format = 0;  // "+CMGF": 0 PDU, 1 text
    std::vector<SimSmsStorage> storages = DefaultSmsStorages();
    // A read of an empty place answers "+CMGR: 0,,0" (as some phones do)
    // rather than "+CMS ERROR: 321".
    bool emptyReadAnswersZero = false;
    std::vector<SmsFault> faults;
};

class GsmSms {
public:
    struct Answer {
        enum class Kind { NotMine, Ok, Error, Cms, SimBusy, Silent, Prompt } kind = Kind::NotMine;
        int code = 0;                    // of Cms
        std::vector<std::string> lines;  // the information lines before it
        bool promptInTwoWrites = false;  // of Prompt
    };

    explicit GsmSms(GsmSmsOptions& options);

    // Whether the command (an extended command's name) is one of these.
    static bool Handles(std::string_view name);
    // Runs an extended command: its name and what follows it ("", "?", "=?"
    // or "=" and the parameters), upper case outside quotes.
    Answer Command(const std::string& name, const std::string& suffix);
    // The PDU entered after the prompt, ended by Ctrl-Z.
    Answer Pdu(const std::string& hex);
    // A message arrives: the unsolicited lines to tell it. A status report
    // goes out whole as "+CDS"; a message whole as "+CMT" when "+CNMI" mt is
    // 2 or 3, else it is stored in mem3 and told by "+CMTI" (mt 1) or not.
    std::vector<std::string> Incoming(const std::string& pdu, bool statusReport);

    const SimSmsStorage* Storage(std::string_view name) const;
    // The PDUs sent with "+CMGS", as they were entered.
    const std::vector<std::string>& Sent() const { return sent_; }
    const std::string& Centre() const { return centre_; }
    int Format() const { return options_.format; }
    const std::array<int, 5>& Cnmi() const { return cnmi_; }
    const std::array<std::string, 3>& Mems() const { return mems_; }

private:
    SimSmsStorage* Find(std::string_view name);
    const SmsFault* TakeFault(const std::string& command);
    std::string Counts() const;

    GsmSmsOptions& options_;
    std::string centre_;
    int centreType_ = 145;
    std::array<int, 5> cnmi_{0, 0, 0, 0, 0};
    std::array<std::string, 3> mems_{"SM", "SM", "SM"};
    int reference_ = 0;
    std::vector<std::string> sent_;
    // The prompt command in progress.
    std::string promptCommand_;
    int promptLength_ = 0;
    bool errorAfterPdu_ = false;
    int errorAfterPduCode_ = 0;
};

}  // namespace qv::sim
