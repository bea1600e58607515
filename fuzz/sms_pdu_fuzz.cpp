// The SMS record's PDU decoder fed any text, in every centre mode, layout
// and state: nothing is read past the buffer, the buffer never holds more
// than 176 octets, and a text that does not read leaves the read-error
// state. A message read as a SUBMIT or DELIVER builds again (or refuses with
// the project's error, always for a coding without an alphabet the codec
// writes), its PDU reads again, and after one round (the GSM
// table folds some letters) building and reading change nothing more.
//
// The input: one byte of set-up (bits 0-1: centre mode 0-3; bits 2-3:
// layout 0-2; bit 4: every protocol identifier taken; bit 5: the octets go
// in one by one rather than as text), one byte of state (mod 10), then the
// PDU's text (or octets).
#include <cstdint>
#include <string>

#include "core/error.h"
#include "fuzz/fuzz_util.h"
#include "modem/sms_list.h"
#include "modem/sms_record.h"

namespace {

struct TRead {
    std::string text, udh, address;
    bool ok = false;
};

TRead ReadBack(qv::VOrvSMSRecord& r, const std::string& pdu, std::uint8_t state) {
    r.SetState(state);
    r.SetPDUText(pdu);
    TRead read;
    read.ok = r.State() != qv::smsStateReadFailed;
    read.text = r.Text();
    read.udh = r.UserDataHeader();
    read.address = r.GetAddressText();
    return read;
}

// Builds the record's PDU; empty when it refuses.
std::string Build(qv::VOrvSMSRecord& r) {
    try {
        r.preparePDUpart(0);
        return r.GetPDUText();
    } catch (const qv::EQvError&) {
        return {};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::TInput in(data, size);
    const std::uint8_t setup = in.Byte();
    const auto state = static_cast<std::uint8_t>(in.Byte() % 10);
    qv::VOrvSMSList list;
    list.UnknownPIDisOK = (setup & 16) != 0;
    qv::VOrvSMSRecord& r = *list.GetOrCreateRecord("PC", 0);
    r.SetSCAMode(static_cast<std::uint8_t>(setup & 3));
    r.SetLayout(static_cast<std::uint8_t>((setup >> 2 & 3) % 3));
    r.SetState(state);
    const std::string_view rest = in.Rest();
    if (setup & 32) {
        for (const char c : rest.substr(0, qv::kSmsPduMax)) r.addPDUbyte(static_cast<std::uint8_t>(c));
        (void)r.Text();
        QV_FUZZ_CHECK(!r.PDUChanged());
    } else {
        r.SetPDUText(std::string(rest));
    }
    QV_FUZZ_CHECK(r.PDUUsed() <= static_cast<int>(qv::kSmsPduMax));
    if (r.State() == qv::smsStateReadFailed || r.PDUUsed() == 0) return 0;
    QV_FUZZ_CHECK(!r.FieldsChanged());

    const qv::VOrvSMSKind kind = r.GetKind();
    if (kind != qv::smsKindDeliver && kind != qv::smsKindSubmit) return 0;
    const std::uint8_t readState = r.State();
    const std::string first = Build(r);
    // A coding the codec has no alphabet for could give no TP-UDL: refused.
    if (r.GetAlphabet() == qv::smsAlphabetUnsupported) QV_FUZZ_CHECK(first.empty());
    if (first.empty()) return 0;
    const TRead once = ReadBack(r, first, readState);
    QV_FUZZ_CHECK(once.ok);
    const std::string second = Build(r);
    QV_FUZZ_CHECK(!second.empty());
    const TRead twice = ReadBack(r, second, readState);
    QV_FUZZ_CHECK(twice.ok);
    QV_FUZZ_CHECK(twice.text == once.text);
    QV_FUZZ_CHECK(twice.udh == once.udh);
    QV_FUZZ_CHECK(twice.address == once.address);
    return 0;
}
