/*
 * Carries out the short message commands of the simulated modem on the storages, format and faults
 * of a GsmSmsOptions that GsmSms holds by reference, so every change lands in the caller's object,
 * which must outlive it. Command picks the command by name and returns an Answer for the modem to
 * write. "+CMGS" and "+CMGW" end in a Prompt and remember their command and length. The next call
 * to Pdu takes the entered PDU and ends that prompt. Incoming either stores a message or hands it
 * back whole, as the "+CNMI" settings say.
 */
#include "tests/sim/sim_gsm_sms.h"

#include <algorithm>
#include <cctype>

namespace qv::sim {

namespace {

// 27.005 3.2.5 codes the phone gives.
enum : int {
    kCmsOperationNotAllowed = 302,
    kCmsInvalidPduParameter = 304,
    kCmsInvalidStorage = 310,
    kCmsInvalidIndex = 321,
    kCmsMemoryFull = 322,
};

// The parameters of a set command split at commas outside quotes; a quoted
// one keeps no quotes.
std::vector<std::string> SmsArgs(std::string_view text) {
    // Starts with one empty parameter, so "" gives one empty parameter and "1,,2" gives three with
    // the middle one empty; commas inside quotes stay in the text.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            out.emplace_back();
        else
            out.back().push_back(c);
    }
    return out;
}

bool SmsNumber(const std::string& s, int& value) {
    // At most six digits and no sign, so stoi cannot overflow and "-1", "" or "1a" fail; value is
    // written only on success, so a caller's default survives a failed parse.
    if (s.empty() || s.size() > 6 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = std::stoi(s);
    return true;
}

// The octets of a PDU after its centre field; -1 when it is no PDU.
int TpduLength(const std::string& hex) {
    // The first octet is the length of the centre field in octets. The result is the octets left
    // after that byte and the field: 52 hex characters starting "07" give 26 - 1 - 7 = 18.
    if (hex.empty() || hex.size() % 2 != 0 ||
        !std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return -1;
    const int octets = static_cast<int>(hex.size() / 2);
    const int centre = std::stoi(hex.substr(0, 2), nullptr, 16);
    return octets - 1 - centre;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

GsmSms::Answer Of(GsmSms::Answer::Kind kind, int code = 0) {
    GsmSms::Answer a;
    a.kind = kind;
    a.code = code;
    return a;
}

}  // namespace

// SM gets places 1-3 with stats 1, 0 and 2, and ME gets place 1 with stat 1. With the default
// mems, listing with stat 4 shows the three SM entries.
std::vector<SimSmsStorage> DefaultSmsStorages() {
    SimSmsStorage sm{"SM", 20, {}};
    sm.messages[1] = {1, "0791246030500200000C912470772143650000427051214365000E41F45BCD02E9E1F2B03D0C8A01"};
    sm.messages[2] = {0, "0791246030500200000C91246020112122000842706180000000280050015900ED006C006901610020017E"
                         "006C00750165006F0075010D006B00FD0020006B016F0148"};
    sm.messages[3] = {2, "079124603050020011000C912470770010110000FF0ACEF29B5C9EB3C3EE30"};
    SimSmsStorage me{"ME", 100, {}};
    me.messages[1] = {1, "0791246030500200400C912470772143650000427071905100001B0500032A020188EC771D1D06E9E1F2B03D0"
                         "C1A87E774500C"};
    return {sm, me};
}

GsmSms::GsmSms(GsmSmsOptions& options)
    : options_(options), centre_(options.centre), centreType_(options.centreType) {
    // With no storages the three names stay "SM" from the member's initializer.
    if (!options_.storages.empty()) mems_.fill(options_.storages.front().name);
}

bool GsmSms::Handles(std::string_view name) {
    static constexpr std::string_view kNames[] = {"+CSCA", "+CMGF", "+CNMI", "+CPMS", "+CMGL", "+CMGR",
                                                  "+CMGD", "+CMSS", "+CMGS", "+CMGW"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

SimSmsStorage* GsmSms::Find(std::string_view name) {
    for (auto& s : options_.storages)
        if (s.name == name) return &s;
    return nullptr;
}

const SimSmsStorage* GsmSms::Storage(std::string_view name) const {
    for (const auto& s : options_.storages)
        if (s.name == name) return &s;
    return nullptr;
}

// Takes the first fault for this command whose times is not 0. A positive count drops by one each
// use, so times 2 fires twice. -1 never reaches 0 and fires every time.
const SmsFault* GsmSms::TakeFault(const std::string& command) {
    for (auto& f : options_.faults) {
        if (f.command != command || f.times == 0) continue;
        if (f.times > 0) --f.times;
        return &f;
    }
    return nullptr;
}

// Gives "used,total" for mem1, mem2 and mem3 in turn; a name with no storage counts 0,0. With the
// defaults: "3,20,3,20,3,20".
std::string GsmSms::Counts() const {
    std::string out;
    for (const std::string& name : mems_) {
        const SimSmsStorage* s = Storage(name);
        if (!out.empty()) out += ',';
        out += std::to_string(s ? s->messages.size() : 0) + "," + std::to_string(s ? s->total : 0);
    }
    return out;
}

GsmSms::Answer GsmSms::Command(const std::string& name, const std::string& suffix) {
    using K = Answer::Kind;
    const Answer ok = Of(K::Ok), error = Of(K::Error);
    auto cms = [](int code) { return Of(K::Cms, code); };
    auto info = [](std::string line) {
        Answer a = Of(K::Ok);
        a.lines.push_back(std::move(line));
        return a;
    };
    // An empty suffix is neither read, test nor set, so a bare "+CMGF" or "+CSCA" falls through to
    // ERROR.
    const bool read = suffix == "?", test = suffix == "=?", set = !test && !suffix.empty() && suffix[0] == '=';
    const std::vector<std::string> args = set ? SmsArgs(std::string_view(suffix).substr(1)) : std::vector<std::string>{};

    if (name == "+CSCA") {
        if (test) return ok;
        if (read) return info("+CSCA: " + Quoted(centre_) + "," + std::to_string(centreType_));
        if (!set || args.empty() || args.size() > 2 || args[0].empty()) return error;
        // Type 145 for a number starting with '+', else 129, unless a second parameter gives it;
        // SmsNumber overwrites type only when that parameter parses.
        int type = args[0][0] == '+' ? 145 : 129;
        if (args.size() == 2 && !SmsNumber(args[1], type)) return error;
        centre_ = args[0];
        centreType_ = type;
        return ok;
    }
    if (name == "+CMGF") {
        if (test) return info("+CMGF: (0,1)");
        if (read) return info("+CMGF: " + std::to_string(options_.format));
        int v = 0;
        if (!set || args.size() != 1 || !SmsNumber(args[0], v) || v > 1) return error;
        options_.format = v;
        return ok;
    }
    if (name == "+CNMI") {
        // Upper bounds of mode, mt, bm, ds and bfr; bm 1 is refused as well, matching the "(0,2)"
        // of the test answer.
        static constexpr int kMax[5] = {2, 3, 2, 2, 1};
        if (test) return info("+CNMI: (0-2),(0-3),(0,2),(0-2),(0,1)");
        if (read) {
            std::string text = "+CNMI: ";
            for (std::size_t i = 0; i < cnmi_.size(); ++i) {
                if (i) text += ',';
                text += std::to_string(cnmi_[i]);
            }
            return info(text);
        }
        if (!set || args.size() > 5) return error;
        // Works on a copy: empty parameters keep their value, and one bad parameter leaves cnmi_
        // unchanged. "+CNMI=2,1" from the defaults gives 2,1,0,0,0.
        std::array<int, 5> values = cnmi_;
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (args[i].empty()) continue;
            int v = 0;
            // Out-of-range values answer "+CMS ERROR: 302" rather than ERROR.
            if (!SmsNumber(args[i], v) || v > kMax[i] || (i == 2 && v == 1)) return cms(kCmsOperationNotAllowed);
            values[i] = v;
        }
        cnmi_ = values;
        return ok;
    }
    if (name == "+CPMS") {
        if (test) {
            std::string list;
            for (const auto& s : options_.storages) {
                if (!list.empty()) list += ',';
                list += Quoted(s.name);
            }
            return info("+CPMS: (" + list + "),(" + list + "),(" + list + ")");
        }
        if (read) {
            std::string text = "+CPMS: ";
            for (std::size_t i = 0; i < mems_.size(); ++i) {
                const SimSmsStorage* s = Storage(mems_[i]);
                if (i) text += ',';
                text += Quoted(mems_[i]) + "," + std::to_string(s ? s->messages.size() : 0) + "," +
                        std::to_string(s ? s->total : 0);
            }
            return info(text);
        }
        if (!set || args.empty() || args.size() > 3) return error;
        // Parameters fill mem1, mem2, mem3 in order; the rest keep their names, and an unknown
        // name (310) changes none. The answer gives counts without names.
        std::array<std::string, 3> mems = mems_;
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (!Find(args[i])) return cms(kCmsInvalidStorage);
            mems[i] = args[i];
        }
        mems_ = mems;
        return info("+CPMS: " + Counts());
    }

    // The message commands work in PDU mode.
    SimSmsStorage* mem1 = Find(mems_[0]);
    SimSmsStorage* mem2 = Find(mems_[1]);
    if (name == "+CMGL") {
        if (test) return info("+CMGL: (0-4)");
        int stat = 0;
        if (options_.format != 0) return cms(kCmsOperationNotAllowed);
        if (!set || args.size() != 1 || !SmsNumber(args[0], stat) || stat > 4) return error;
        Answer a = Of(K::Ok);
        for (auto& [index, m] : mem1->messages) {
            if (stat != 4 && m.stat != stat) continue;
            // Each line holds index, stat, an empty alpha field and the TPDU length, then CR LF
            // and the PDU.
            a.lines.push_back("+CMGL: " + std::to_string(index) + "," + std::to_string(m.stat) + ",," +
                              std::to_string(TpduLength(m.pdu)) + "\r\n" + m.pdu);
            // Listed, an unread message has been read.
            if (m.stat == 0) m.stat = 1;
        }
        return a;
    }
    if (name == "+CMGR") {
        if (test) return ok;
        int index = 0;
        if (options_.format != 0) return cms(kCmsOperationNotAllowed);
        if (!set || args.size() != 1 || !SmsNumber(args[0], index)) return error;
        const auto it = mem1->messages.find(index);
        if (it == mem1->messages.end())
            return options_.emptyReadAnswersZero ? info("+CMGR: 0,,0") : cms(kCmsInvalidIndex);
        const Answer a = info("+CMGR: " + std::to_string(it->second.stat) + ",," +
                              std::to_string(TpduLength(it->second.pdu)) + "\r\n" + it->second.pdu);
        if (it->second.stat == 0) it->second.stat = 1;
        return a;
    }
    if (name == "+CMGD") {
        if (test) return info("+CMGD: (1-" + std::to_string(mem1->total) + "),(0-4)");
        int index = 0;
        if (!set || args.empty() || args.size() > 2 || !SmsNumber(args[0], index)) return error;
        // Only places outside 1..total are refused; deleting an empty place inside that range
        // still answers OK.
        if (index < 1 || index > mem1->total) return cms(kCmsInvalidIndex);
        mem1->messages.erase(index);
        return ok;
    }
    if (name == "+CMSS") {
        if (test) return ok;
        int index = 0;
        if (!set || args.empty() || !SmsNumber(args[0], index)) return error;
        const auto it = mem2->messages.find(index);
        if (it == mem2->messages.end()) return cms(kCmsInvalidIndex);
        sent_.push_back(it->second.pdu);
        it->second.stat = 3;
        // Shared with Pdu: the first message sent gets reference 1, and after 255 the count wraps
        // to 0.
        reference_ = (reference_ + 1) % 256;
        return info("+CMSS: " + std::to_string(reference_));
    }
    if (name == "+CMGS" || name == "+CMGW") {
        if (test) return ok;
        int length = 0;
        if (options_.format != 0) return cms(kCmsOperationNotAllowed);
        // Format and length are checked before any fault is taken, so a refused command does not
        // use up a fault. length is the TPDU without the centre field, checked again in Pdu.
        if (!set || args.empty() || !SmsNumber(args[0], length) || length < 7 || length > 164) return error;
        // Cleared on each prompt command, so an error-after-PDU fault applies only to the prompt
        // it came with.
        errorAfterPdu_ = false;
        Answer prompt = Of(K::Prompt);
        if (const SmsFault* f = TakeFault(name)) {
            switch (f->kind) {
            case SmsFault::Kind::NoPrompt: return Of(K::Silent);
            case SmsFault::Kind::Error: return error;
            case SmsFault::Kind::Cms: return cms(f->code);
            case SmsFault::Kind::SimBusy: return Of(K::SimBusy);
            case SmsFault::Kind::ErrorAfterPdu:
                errorAfterPdu_ = true;
                errorAfterPduCode_ = f->code;
                break;
            case SmsFault::Kind::PromptInTwoWrites:
                prompt.promptInTwoWrites = true;
                break;
            }
        }
        // Read back by Pdu; the modem is expected to call it for the PDU entered after this
        // prompt.
        promptCommand_ = name;
        promptLength_ = length;
        return prompt;
    }
    // A kind of NotMine tells the modem this name is not one of these commands.
    return {};
}

GsmSms::Answer GsmSms::Pdu(const std::string& hex) {
    using K = Answer::Kind;
    // Cleared before any check, so every PDU, even a rejected one, ends the prompt.
    const std::string command = promptCommand_;
    promptCommand_.clear();
    // A wrong length answers 304 even when an error-after-PDU fault is set.
    if (TpduLength(hex) != promptLength_) return Of(K::Cms, kCmsInvalidPduParameter);
    if (errorAfterPdu_) return Of(K::Cms, errorAfterPduCode_);
    Answer a = Of(K::Ok);
    if (command == "+CMGW") {
        SimSmsStorage* mem2 = Find(mems_[1]);
        // Stored at the first free place from 1 with stat 2; a storage whose places up to total
        // are all taken answers 322.
        int index = 1;
        while (mem2->messages.count(index)) ++index;
        if (index > mem2->total) return Of(K::Cms, kCmsMemoryFull);
        mem2->messages[index] = {2, hex};
        a.lines.push_back("+CMGW: " + std::to_string(index));
        return a;
    }
    sent_.push_back(hex);
    reference_ = (reference_ + 1) % 256;
    a.lines.push_back("+CMGS: " + std::to_string(reference_));
    return a;
}

std::vector<std::string> GsmSms::Incoming(const std::string& pdu, bool statusReport) {
    const int length = TpduLength(pdu);
    if (statusReport) {
        // A status report is never stored. It goes out only when ds is 1 and is dropped otherwise.
        if (cnmi_[3] == 1) return {"+CDS: " + std::to_string(length) + "\r\n" + pdu};
        return {};
    }
    // With mt 2 or 3 the message goes out whole, with an empty alpha field, and is not stored.
    if (cnmi_[1] == 2 || cnmi_[1] == 3) return {"+CMT: ," + std::to_string(length) + "\r\n" + pdu};
    SimSmsStorage* mem3 = Find(mems_[2]);
    // Otherwise it takes the first free place of mem3 as unread. When mem3 is full it is dropped
    // without a line, and with mt 0 it is stored without one.
    int index = 1;
    while (mem3->messages.count(index)) ++index;
    if (index > mem3->total) return {};
    mem3->messages[index] = {0, pdu};
    if (cnmi_[1] == 1) return {"+CMTI: " + Quoted(mem3->name) + "," + std::to_string(index)};
    return {};
}

}  // namespace qv::sim
