// The SIM card and phonebook behind the simulator's GSM modem (27.007):
// restricted SIM access "+CRSM" to a small file system (GSM 11.11, or a
// UICC's FCP templates and status words of TS 102 221), the phonebook
// storages with "+CPBS", "+CPBR", "+CPBW" and "+CPBF", and the facility locks
// of "+CLCK". String parameters may carry the escapes of V.250 5.4.2.2 ("\"
// and two hexadecimal digits for one byte), which the card decodes; texts it
// answers carry the same escapes for a quote, a backslash and every byte
// outside 20h-7Eh.
//
// The files: MF 3F00 with EF ICCID 2FE2, DF Telecom 7F10 with EF ADN 6F3A
// (linear, 10 records of 28 bytes), DF GSM 7F20 with EF SST 6F38 (4 bytes),
// EF ACMmax 6F37 (3 bytes), EF ACM 6F39 (cyclic, 5 records of 3 bytes) and
// EF PLMNsel 6F30 (300 bytes). Any other id is not found.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qv::sim {

// How "+CRSM" answers: GSM 11.11 statuses and status words, or a UICC's
// FCP templates and status words.
enum class SimAccess { Gsm, Uicc };

struct SimPhonebookEntry {
    std::string number;  // as written, without its type
    int type = 129;
    std::string text;  // Windows-1250 bytes
    bool operator==(const SimPhonebookEntry&) const = default;
};

struct SimPhonebookStorage {
    std::string name;
    int first = 1, last = 250;
    bool writable = true;  // else "+CPBW=?" and writes are "operation not allowed"
    int numberLength = 40, textLength = 18;
    std::map<int, SimPhonebookEntry> entries;
};

// "SM" (1-250, writable, two entries), "FD" (1-10, not writable, one entry)
// and "ON" (1-4, writable, empty).
std::vector<SimPhonebookStorage> DefaultPhonebooks();

// A fault of the card's commands: a command whose text (name and what
// follows, upper case outside quotes, without blanks) begins with `command`
// is answered "+CME ERROR: SIM BUSY", not at all, "ERROR", with `lines`
// and OK, or with the error `code` of 27.007, `times` times (-1: always).
struct CardFault {
    enum class Kind { SimBusy, Silent, Error, Lines, Cme };
    std::string command;
    Kind kind = Kind::SimBusy;
    int times = 1;
    std::vector<std::string> lines = {};
    int code = 0;
};

struct GsmCardOptions {
    SimAccess access = SimAccess::Gsm;
    // The call meters in EF ACM (its first record) and EF ACMmax.
    std::uint32_t acm = 100;
    std::uint32_t acmMax = 250;
    std::vector<SimPhonebookStorage> phonebooks = DefaultPhonebooks();
    std::string selected = "SM";
    // The facility locks: their states, and the passwords; "SC" takes the
    // modem's PIN when it has one.
    std::map<std::string, bool> locks = {{"SC", true}, {"FD", false}, {"PN", false}, {"AO", false},
                                         {"OI", false}, {"OX", false}, {"AI", false}, {"IR", false}};
    std::string chv1 = "1234";
    std::string chv2 = "5678";
    std::string networkPassword = "0000";
    std::string phoneLock = "12345678";
    std::vector<CardFault> faults;
};

// A text as the card answers it: in quotes, with the escapes of V.250.
std::string QuoteCardText(std::string_view text);
// The escapes of V.250 in a text ("\\" and two hexadecimal digits).
std::string DecodeCardEscapes(std::string_view text);

class GsmCard {
public:
    struct Answer {
        enum class Kind { NotMine, Ok, Error, Cme, SimBusy, Silent } kind = Kind::NotMine;
        int code = 0;                    // of Cme
        std::vector<std::string> lines;  // the information lines before it
    };

    // The modem's PIN, when it has one, is the password of "SC".
    GsmCard(GsmCardOptions& options, const std::string& iccid, const std::string& pin);

    // Whether the command (an extended command's name) is the card's.
    static bool Handles(std::string_view name);
    // Runs an extended command: its name and what follows it ("", "?", "=?"
    // or "=" and the parameters), upper case outside quotes.
    Answer Command(const std::string& name, const std::string& suffix);

    const SimPhonebookStorage* Storage(std::string_view name) const;

private:
    struct File {
        std::uint16_t id = 0;
        bool df = false;
        int structure = 0;  // 0 transparent, 1 linear fixed, 3 cyclic
        int recordLength = 0;
        std::string contents;
        int dfs = 0, efs = 0;
    };
    struct Argument {
        std::string text;  // quotes removed, escapes decoded
        bool quoted = false;
    };

    static std::vector<Argument> Arguments(std::string_view text);
    const File* Find(int id) const;
    std::string StatusOf(const File& f) const;
    SimPhonebookStorage* Selected();
    Answer Crsm(const std::string& suffix);
    Answer Cpbs(const std::string& suffix);
    Answer Cpbr(const std::string& suffix);
    Answer Cpbw(const std::string& suffix);
    Answer Cpbf(const std::string& suffix);
    Answer Clck(const std::string& suffix);
    std::string PasswordOf(const std::string& facility) const;

    GsmCardOptions& options_;
    const std::string& pin_;
    std::vector<File> files_;
};

}  // namespace qv::sim
