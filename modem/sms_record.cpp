/*
 * Keeps one short message both as raw PDU octets and as decoded fields, and converts between the
 * two. Hex text from the modem goes through SetPDUText into the buffer; ParsePDU then reads the
 * service centre and first octet and hands the rest to the parser for the message kind, which
 * fills the fields largely through the public setters. While it runs, parsing_ lets those setters
 * pass the read-only guard and holds back the per-field notices until one at the end. Edited
 * fields set fieldsChanged_, and preparePDUpart rebuilds the buffer with BuildPDU before
 * GetPDUText may read it. Each record also drives its list row and a list of send and write
 * requests, kept in step with the parts and parent of a long message and with the owner's pending
 * count.
 */
#include "modem/sms_record.h"

#include <algorithm>
#include <cmath>

#include "core/codepage.h"
#include "core/diagnostics.h"
#include "core/error.h"
#include "core/hex_text.h"
#include "core/phone_chars.h"
#include "core/utf8.h"
#include "core/text_source.h"
#include "core/value_text.h"
#include "modem/sms_list.h"

namespace qv {

namespace {

// Ctrl-Z and ESC end the hex digits in SetPDUText, as CR does, so a modem line that still carries
// them parses.
constexpr char kRecCtrlZ = 26;
constexpr char kRecEsc = 27;
// In 7-bit text this septet says the next septet comes from the extension table: BuildPDU writes
// it before each extension code, and ReadUserData reads it with the septet after it.
constexpr std::uint8_t kGsmEscape = 0x1B;
// First-octet bit saying the user data begins with a header; BuildPDU sets it exactly when
// elements_ is not empty.
constexpr std::uint8_t kFoUdhi = 0x40;
// The two validity-format bits of the first octet; ParseSubmit reads (fo & mask) >> 3 as 0 none, 1
// enhanced, 2 relative (one octet), 3 absolute (seven octets).
constexpr std::uint8_t kFoVpfMask = 0x18;
// The longest number a PDU address holds.
constexpr std::size_t kMaxAddressDigits = 20;
// The longest user data: septets, octets.
constexpr int kMax7bit = 160;
// Also the limit on UCS2 octets and on a header with its length octet.
constexpr int kMax8bit = 140;
// A cell-broadcast page carries this many septets or octets.
constexpr int kBroadcastChars = 93;
// The day count of 1970-01-01.
constexpr double kUnixEpochDays = 25569.0;

// The GSM extension table as far as Windows-1250 has its characters.
struct TExtChar {
    char ansi;
    std::uint8_t code;
};
// Searched linearly in both directions; ansi holds a Windows-1250 byte.
constexpr TExtChar kExtChars[] = {
    {'^', 0x14}, {'{', 0x28}, {'}', 0x29}, {'\\', 0x2F}, {'[', 0x3C},
    {'~', 0x3D}, {']', 0x3E}, {'|', 0x40}, {'\x80', 0x65},  // the euro sign
};

// Returns the extension code of c, or -1; BuildPDU asks only for characters AnsiToGsmChar cannot
// map, and a -1 there makes the character a '?' septet.
int ExtCodeOf(char c) {
    // The euro sign keeps the table's fold to "E".
    if (c == '\x80') return -1;
    for (const auto& e : kExtChars)
        if (e.ansi == c) return e.code;
    return -1;
}

// The reverse lookup, giving the byte as 0..255 or -1; unlike ExtCodeOf it finds the euro, so ESC
// followed by 0x65 reads back as 0x80.
int ExtCharOf(std::uint8_t code) {
    for (const auto& e : kExtChars)
        if (e.code == code) return static_cast<unsigned char>(e.ansi);
    return -1;
}

// Two low decimal digits, units in the high nibble and tens in the low: 25 gives 2 + 5*16 = 0x52;
// 123 gives 0x32, with the hundreds dropped.
std::uint8_t ToSwappedBcd(int value) {
    return static_cast<std::uint8_t>(value / 10 % 10 + (value % 10) * 16);
}

// Inverse of ToSwappedBcd: 0x52 gives 5 + 10*2 = 25. Nibbles above 9 are not refused and give
// values the range checks of ReadTimeStamp then reject.
int FromSwappedBcd(std::uint8_t octet) { return (octet >> 4) + 10 * (octet & 0x0F); }

// A service-centre time stamp of seven octets (the zone not read).
TDateTime ReadTimeStamp(const std::uint8_t* p) {
    // Only the six octets year to second are read here; the zone octet p[6] is left to the caller.
    const int yy = FromSwappedBcd(p[0]);
    const int month = FromSwappedBcd(p[1]);
    const int day = FromSwappedBcd(p[2]);
    const int hour = FromSwappedBcd(p[3]);
    const int minute = FromSwappedBcd(p[4]);
    const int second = FromSwappedBcd(p[5]);
    // Two digits map to 1990..2089: yy = 24 gives 2024, yy = 95 gives 1995.
    const int year = yy > 89 ? 1900 + yy : 2000 + yy;
    // Now is asked only when a part is out of range (it costs a look at the
    // time zone).
    const bool dateOk = year >= 1990 && year <= 2090 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
    const bool timeOk = hour <= 23 && minute <= 59 && second <= 59;
    TDateTime date = 0;
    if (dateOk) {
        // Each month's last day, with February's taken from the leap rule below, so a day such as
        // 31 in April takes the other branch.
        static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
        const int last = month == 2 && leap ? 29 : kDays[month - 1];
        if (day <= last) {
            TCalendarTime c;
            c.Year = year;
            c.Month = month;
            c.Day = day;
            date = CalendarToDateTime(c);
        } else {
            date = SafeEncodeDate(year, month, day);  // today
        }
    }
    TDateTime now = 0;
    // LocalNow is fetched only when one of the parts needs a fallback.
    if (!dateOk || !timeOk) now = LocalNow();
    // Date and time fall back on their own: a good date with a bad time keeps that date and takes
    // the current clock time, and a bad date with a good time takes today's date.
    if (!dateOk) date = std::floor(now);
    // Example: 12:30:15 gives 45015 / 86400, about 0.52101 of a day.
    const TDateTime time = timeOk ? (hour * 3600 + minute * 60 + second) / 86400.0 : now - std::floor(now);
    return date + time;
}

// TDateTime counts days and kUnixEpochDays is 1970-01-01, so this gives whole seconds since then:
// 25570.5 gives 1.5 days, 129600 seconds.
std::int64_t DaySeconds(TDateTime t) { return std::llround((t - kUnixEpochDays) * 86400.0); }

std::int64_t CalendarSeconds(const TCalendarTime& c) { return DaySeconds(CalendarToDateTime(c)); }

}  // namespace

// ----------------------------------------------------------- free functions

std::string SMSStateDefaultText(int State) {
    // One built-in text per state value, indexed by the state.
    static constexpr std::u32string_view kTexts[kSmsStateCount] = {
        U"Zjišťuji...",    U"Chyba čtení PDU", U"Přijatá",     U"Přečtená",       U"Neodeslaná",
        U"Posílá se...",   U"Ukládá se...",    U"Chyba odeslání", U"Odeslána",    U"Maže se...",
    };
    if (State < 0 || State >= kSmsStateCount) return {};
    return BuiltInText(kTexts[State]);
}

// Days to the one-octet relative validity. The seconds are rounded; under 5 minutes gives 0 and
// over 63 weeks (38102400 s) gives 255. Each range then rounds up, so the decoded period is never
// shorter than asked: 1 day gives ceil(43200/1800) + 143 = 167, and 3 days falls past 167 and
// gives 3 + 166 = 169.
std::uint8_t EncodeRelativeValidity(double Days) {
    const double s = std::floor(Days * 86400.0 + 0.5);
    if (s < 300) return 0;
    if (s > 38102400) return 255;
    // 5-minute steps up to 12 hours, values 0..143.
    const double q = std::ceil(s / 300) - 1;
    if (q <= 143) return static_cast<std::uint8_t>(q);
    // 30-minute steps beyond 12 hours, values 144..167.
    const double r = std::ceil((s - 43200) / 1800) + 143;
    if (r <= 167) return static_cast<std::uint8_t>(r);
    // Whole days up to 30, values 168..196.
    const double d = std::ceil(s / 86400) + 166;
    if (d <= 196) return static_cast<std::uint8_t>(d);
    // Whole weeks: 31 days gives ceil(4.43) + 192 = 197.
    return static_cast<std::uint8_t>(std::ceil(s / 604800) + 192);
}

// Inverse of EncodeRelativeValidity, in days: 143 gives 144 * 300 s = 0.5 day, 167 gives 86400 s =
// 1 day.
double DecodeRelativeValidity(std::uint8_t Value) {
    double seconds = 0;
    if (Value <= 143)
        seconds = (Value + 1) * 300.0;
    else if (Value <= 167)
        seconds = 43200 + (Value - 143) * 1800.0;
    else if (Value <= 196)
        seconds = (Value - 166) * 86400.0;
    else
        seconds = (Value - 192) * 604800.0;
    return seconds / 86400.0;
}

// Quarter-hours in swapped BCD with 0x08 as the sign: +120 minutes gives 8, octet 0x80; -60 gives
// 4, octet 0x48. Minutes not divisible by 15 are cut: 330 gives 22, octet 0x22.
std::uint8_t EncodeZoneOctet(int OffsetMinutes) {
    const int quarters = std::abs(OffsetMinutes) / 15;
    std::uint8_t octet = ToSwappedBcd(quarters);
    if (OffsetMinutes < 0) octet |= 0x08;
    return octet;
}

int LocalZoneOffsetMinutes(TDateTime Local) {
    const ITimeZone& zone = CurrentTimeZone();
    // The local clock's seconds, read as if they were UTC, are the first guess at the instant.
    const std::int64_t asUtc = DaySeconds(Local);
    // The offset in force at the instant that shows this local time: taken
    // once at the guess, then at the instant it gives.
    std::int64_t offset = CalendarSeconds(zone.ToLocal(asUtc)) - asUtc;
    const std::int64_t instant = asUtc - offset;
    // Example in a zone one hour ahead: ToLocal(L) is L+3600, so offset 3600; the instant L-3600
    // shows L again, so the result is 60 minutes.
    offset = CalendarSeconds(zone.ToLocal(instant)) - instant;
    return static_cast<int>(offset / 60);
}

// ------------------------------------------------------------------ record

VOrvSMSRecord::~VOrvSMSRecord() = default;

// Resets every decoded field and the buffer for a record of this owner and state, with no notice;
// index_, storage_, the list row, the requests and the parts are left as they are. 255 and 0xFFFF
// mark values not present, and validity starts at 3 days relative.
void VOrvSMSRecord::Initialize(VOrvSMSList* List, std::uint8_t State) {
    owner_ = List;
    state_ = State;
    scaMode_ = 1;
    layout_ = 0;
    sca_.clear();
    address_.clear();
    udh_.clear();
    text_.clear();
    extraText_.clear();
    phoneOverride_.clear();
    elements_.clear();
    scaType_ = firstOctet_ = mr_ = addressType_ = pid_ = dcs_ = timeZone_ = 0;
    firstOctetKnown_ = false;
    validity_ = 3;
    validityRelative_ = true;
    scts_ = dischargeTime_ = thirdTime_ = 0;
    status_ = 255;
    cbSerial_ = cbMessageId_ = 0xFFFF;
    pageNumber_ = pageCount_ = 255;
    pduLength_ = 0;
    pduChanged_ = fieldsChanged_ = false;
}

// ---------------------------------------------------------------- notices

void VOrvSMSRecord::NotifyOwner(std::uint8_t Operation) {
    // Held back once Detach has started, since Detach sends its own removal notice.
    if (owner_ && !destroying_) owner_->Notify(static_cast<VOrvItemOperation>(Operation), this);
}

void VOrvSMSRecord::MarkFieldsChanged() {
    fieldsChanged_ = true;
    // A parse sends one notice when it is done.
    if (!parsing_) NotifyOwner(vioChanged);
}

// Setters refuse edits once the kind is read-only, except while ParsePDU fills the fields.
bool VOrvSMSRecord::Guarded() { return !parsing_ && IsReadOnly(); }

// ------------------------------------------------------------- set fields

void VOrvSMSRecord::SetStringField(int Index, const std::string& Value) {
    // Sets changed_ only when the value differs and sends nothing; callers clear changed_ first
    // and send one notice if it was set. Unknown indexes are ignored.
    std::string* field = nullptr;
    switch (Index) {
    case 0: field = &sca_; break;
    case 1: field = &address_; break;
    case 2: field = &udh_; break;
    case 3: field = &text_; break;
    case 4: field = &extraText_; break;
    default: return;
    }
    if (*field == Value) return;
    *field = Value;
    changed_ = true;
}

// Same contract as SetStringField, for the one-octet fields.
void VOrvSMSRecord::SetByteField(int Index, std::uint8_t Value) {
    std::uint8_t* field = nullptr;
    switch (Index) {
    case 0: field = &scaType_; break;
    case 1: field = &firstOctet_; break;
    case 2: field = &mr_; break;
    case 3: field = &addressType_; break;
    case 4: field = &pid_; break;
    case 5: field = &dcs_; break;
    case 6: field = &timeZone_; break;
    default: return;
    }
    if (*field == Value) return;
    *field = Value;
    changed_ = true;
}

// Index 0 is firstOctetKnown_, 1 is validityRelative_; any other is ignored.
void VOrvSMSRecord::SetFlagField(int Index, bool Value) {
    bool* field = Index == 0 ? &firstOctetKnown_ : Index == 1 ? &validityRelative_ : nullptr;
    if (!field || *field == Value) return;
    *field = Value;
    changed_ = true;
}

// The row is updated first so the state-change handler and the notice after it see the new
// picture.
void VOrvSMSRecord::SetState(std::uint8_t Value) {
    if (Value == state_) return;
    state_ = Value;
    UpdateListItem();
    if (owner_ && !destroying_ && owner_->OnMessageStateChange) owner_->OnMessageStateChange(owner_, this);
    NotifyOwner(vioChanged);
}

void VOrvSMSRecord::SetSCAMode(std::uint8_t Mode) {
    if (Mode == scaMode_) return;
    scaMode_ = Mode;
    MarkFieldsChanged();
}

// A leading '+' is dropped and sets the type to 145: "+420123" stores type 145 and "420123".
// Without '+' the stored type stays as it was.
void VOrvSMSRecord::SetSCA(const std::string& Text) {
    Settle();
    if (Guarded()) return;
    changed_ = false;
    std::string digits = Text;
    if (!digits.empty() && digits[0] == '+') {
        digits.erase(0, 1);
        SetByteField(0, 145);
    }
    SetStringField(0, digits);
    if (changed_) MarkFieldsChanged();
}

void VOrvSMSRecord::SetSCAType(std::uint8_t Type) { SetGuardedByte(0, Type); }

// Shared by SetSCAType, SetMR, SetPID and SetDCS: guarded, and one notice only on a real change.
void VOrvSMSRecord::SetGuardedByte(int Index, std::uint8_t Value) {
    Settle();
    if (Guarded()) return;
    changed_ = false;
    SetByteField(Index, Value);
    if (changed_) MarkFieldsChanged();
}

// As SetSCA, with the address type in field 3, and the list row refreshed on a change.
void VOrvSMSRecord::SetAddress(const std::string& Text) {
    Settle();
    if (Guarded()) return;
    changed_ = false;
    std::string digits = Text;
    if (!digits.empty() && digits[0] == '+') {
        digits.erase(0, 1);
        SetByteField(3, 145);
    }
    SetStringField(1, digits);
    if (changed_) {
        MarkFieldsChanged();
        UpdateListItem();
    }
}

void VOrvSMSRecord::SetAddressType(std::uint8_t Type) {
    Settle();
    if (Guarded()) return;
    changed_ = false;
    SetByteField(3, Type);
    if (changed_) {
        MarkFieldsChanged();
        UpdateListItem();
    }
}

// Nothing changes when the text does not parse; the type is set before the number, so a '+' in the
// number still sets 145.
void VOrvSMSRecord::SetPhone(const std::string& Text) {
    std::string number;
    std::uint8_t type = 0;
    if (!ParsePhoneWithType(Text, number, type)) return;
    SetAddressType(type);
    SetAddress(number);
}

// Inverse of SetAddress's '+' handling for type 145.
std::string VOrvSMSRecord::GetAddressText() {
    Settle();
    return addressType_ == 145 ? "+" + address_ : address_;
}

// Spaces and dashes removed; these are the digits BuildPDU encodes and counts against 20.
std::string VOrvSMSRecord::GetAddressDigits() {
    Settle();
    std::string digits;
    for (const char c : address_)
        if (c != ' ' && c != '-') digits += c;
    return digits;
}

// A set override wins over the address field.
std::string VOrvSMSRecord::GetEffectivePhone() {
    if (!phoneOverride_.empty()) return phoneOverride_;
    return FormatPhoneWithType(GetAddressDigits(), addressType_);
}

void VOrvSMSRecord::SetMR(std::uint8_t Value) { SetGuardedByte(2, Value); }

void VOrvSMSRecord::SetPID(std::uint8_t Value) { SetGuardedByte(4, Value); }

void VOrvSMSRecord::SetDCS(std::uint8_t Value) { SetGuardedByte(5, Value); }

void VOrvSMSRecord::SetText(const std::string& Value) {
    Settle();
    if (Guarded()) return;
    changed_ = false;
    SetStringField(3, Value);
    if (changed_) {
        MarkFieldsChanged();
        UpdateListItem();
    }
}

// Sets the absolute form; switching the flag from relative counts as a change even when the value
// is equal. validity_ holds a TDateTime here and days in SetValidityDays.
void VOrvSMSRecord::SetValidity(TDateTime Value) {
    Settle();
    if (Guarded()) return;
    changed_ = false;
    SetFlagField(1, false);
    if (validity_ != Value) {
        validity_ = Value;
        changed_ = true;
    }
    if (changed_) MarkFieldsChanged();
}

void VOrvSMSRecord::SetValidityDays(double Days) {
    Settle();
    if (Guarded()) return;
    changed_ = false;
    SetFlagField(1, true);
    if (validity_ != Days) {
        validity_ = Days;
        changed_ = true;
    }
    if (changed_) MarkFieldsChanged();
}

// Maps a kind to the two type bits, whose meaning depends on direction: states 2 and 3 read as
// received, the others as sent. A kind of the other direction leaves the bits unchanged but still
// marks the first octet known. Refused for read-only records and for states below 2.
void VOrvSMSRecord::SetKind(std::uint8_t Kind) {
    Settle();
    if (IsReadOnly() || state_ < 2) return;
    const std::uint8_t old = firstOctet_ & 3;
    std::uint8_t mti = old;
    if (state_ == 2 || state_ == 3) {
        switch (Kind) {
        case smsKindDeliver: mti = 0; break;
        case smsKindSubmitReport: mti = 1; break;
        case smsKindStatusReport: mti = 2; break;
        case smsKindReserved: mti = 3; break;
        default: break;
        }
    } else {
        switch (Kind) {
        case smsKindDeliverReport: mti = 0; break;
        case smsKindSubmit: mti = 1; break;
        case smsKindCommand: mti = 2; break;
        case smsKindReserved: mti = 3; break;
        default: break;
        }
    }
    // A first octet not yet known is marked and notified even when its bits already match.
    if (mti == old && firstOctetKnown_) return;
    // Only the two type bits change; the other bits stay.
    firstOctet_ = static_cast<std::uint8_t>((firstOctet_ & ~3) | mti);
    firstOctetKnown_ = true;
    MarkFieldsChanged();
    UpdateListItem();
}

void VOrvSMSRecord::SetIndex(int Index) {
    index_ = Index;
    UpdateListItem();
}

void VOrvSMSRecord::SetStorage(const std::string& Name) {
    storage_ = Name;
    UpdateListItem();
}

// udh_ is rebuilt from the elements so both forms match.
void VOrvSMSRecord::SetHeaderElements(const std::vector<VOrvSMSRecord_UserData>& Elements) {
    Settle();
    if (Guarded() || Elements == elements_) return;
    elements_ = Elements;
    udh_ = BuildUserDataHeader();
    MarkFieldsChanged();
}

// ------------------------------------------------------------- derived

VOrvSMSKind VOrvSMSRecord::GetKind() {
    // Layout 2 is always a broadcast, and layout 1 with type bits 0 is one when received;
    // otherwise the kind needs a known first octet.
    Settle();
    if (state_ < 2) return smsKindUnknown;
    if (layout_ == 2) return smsKindBroadcast;
    if (!firstOctetKnown_) return smsKindUnknown;
    const bool received = state_ == 2 || state_ == 3;
    switch (firstOctet_ & 3) {
    case 0: return received ? (layout_ == 1 ? smsKindBroadcast : smsKindDeliver) : smsKindDeliverReport;
    case 1: return received ? smsKindSubmitReport : smsKindSubmit;
    case 2: return received ? smsKindStatusReport : smsKindCommand;
    default: return smsKindReserved;
    }
}

// DCS 0 and 0xF0..0xF3 give 7-bit, 0xF4..0xF7 give 8-bit, and any other value with one of the top
// three bits set is unsupported. Else bits 2-3 decide: 0x08 gives UCS2, and 0x04 (value 1) or 0x0C
// (value 3) is unsupported.
VOrvSMSAlphabet VOrvSMSRecord::GetAlphabet() {
    Settle();
    if (dcs_ == 0 || (dcs_ & 0xFC) == 0xF0) return smsAlphabet7bit;
    if ((dcs_ & 0xFC) == 0xF4) return smsAlphabet8bit;
    if (dcs_ & 0xE0) return smsAlphabetUnsupported;
    switch ((dcs_ >> 2) & 3) {
    case 0: return smsAlphabet7bit;
    case 2: return smsAlphabetUCS2;
    default: return smsAlphabetUnsupported;
    }
}

// Only records of unknown kind or SMS-SUBMIT can be edited.
bool VOrvSMSRecord::IsReadOnly() {
    const VOrvSMSKind kind = GetKind();
    return kind != smsKindUnknown && kind != smsKindSubmit;
}

// Accepts every PID when the owner's UnknownPIDisOK is set; otherwise only the listed values, and
// ParseDeliver and ParseSubmit fail on any other.
bool VOrvSMSRecord::IsPIDAccepted(std::uint8_t Pid) const {
    if (owner_ && owner_->UnknownPIDisOK) return true;
    return Pid == 0x00 || Pid == 0x20 || Pid == 0x2E || Pid == 0x2F || (Pid >= 0x33 && Pid <= 0x47);
}

// ------------------------------------------------------------------ the PDU

void VOrvSMSRecord::addPDUbyte(std::uint8_t Byte) {
    // Sets pduChanged_ so the next Reconcile parses these bytes; BuildPDU appends with PushPDU
    // instead, since its bytes already match the fields.
    if (pduLength_ >= static_cast<int>(kSmsPduMax)) throw EQvError("VOrvSMSRecord.addPDUbyte: too many bytes");
    pdu_[static_cast<std::size_t>(pduLength_++)] = Byte;
    pduChanged_ = true;
}

void VOrvSMSRecord::PushPDU(std::uint8_t Byte) {
    if (pduLength_ >= static_cast<int>(kSmsPduMax))
        throw EQvError("VOrvSMSRecord.preparePDUpart.myAddPDUbyte: too many bytes");
    pdu_[static_cast<std::size_t>(pduLength_++)] = Byte;
}

// Takes the hex up to the first CR, Ctrl-Z or ESC. Bad hex, an odd digit count or more than
// kSmsPduMax bytes leaves an empty buffer in the read-failed state; otherwise the bytes are loaded
// and parsed at once, so "0011" gives two bytes.
void VOrvSMSRecord::SetPDUText(const std::string& Hex) {
    const std::size_t end = Hex.find_first_of(std::string{'\r', kRecCtrlZ, kRecEsc});
    const std::string_view digits = std::string_view(Hex).substr(0, end);
    pduLength_ = 0;
    pduChanged_ = false;
    bool error = false;
    const std::string bytes = HexToBinEx(digits, error);
    if (error || digits.size() % 2 != 0 || bytes.size() > kSmsPduMax) {
        // Never an empty message that seems received: a read error.
        SetState(smsStateReadFailed);
        UpdateListItem();
        return;
    }
    for (const char b : bytes) addPDUbyte(static_cast<std::uint8_t>(b));
    ParsePDU();
}

std::string VOrvSMSRecord::GetPDUText() const {
    // Throws while fields are newer than the buffer; preparePDUpart must run first.
    if (fieldsChanged_) throw EQvError("VOrvSMSRecord.GetPDUText: part not prepared");
    return BinToHex(pdu_.data(), static_cast<std::size_t>(pduLength_));
}

void VOrvSMSRecord::Reconcile() {
    // Bytes loaded through addPDUbyte are parsed before any length or rebuild uses the buffer.
    if (pduChanged_)
        ParsePDU();
    else
        fieldsChanged_ = false;
}

// The count the send command takes leaves out the service-centre part. In mode 0 the buffer holds
// none; mode 2 always writes one zero octet; in mode 1 pdu_[0] counts the octets after it.
// Example: 12 digits give length octet 7, so a 30-byte buffer gives 30 - 1 - 7 = 22.
int VOrvSMSRecord::GetPDULength() {
    Reconcile();
    if (scaMode_ == 0) return pduLength_;
    if (pduLength_ == 0) return 0;
    if (scaMode_ == 2) return pduLength_ - 1;
    return std::max(0, pduLength_ - 1 - pdu_[0]);
}

// Brings the fields up to date with any new bytes, then writes them anew; the part number is not
// used.
void VOrvSMSRecord::preparePDUpart(int) {
    Reconcile();
    try {
        BuildPDU();
    } catch (...) {
        // What was appended is no PDU of the fields.
        fieldsChanged_ = true;
        throw;
    }
}

// Two digits per octet, first in the low nibble, an odd count padded with F: "12345" gives 0x21,
// 0x43, 0xF5. An empty string adds nothing, and more than 20 digits or a character CharToSemiOctet
// cannot map throws.
void VOrvSMSRecord::PushSemiOctets(const std::string& Digits, const char* What) {
    if (Digits.size() > kMaxAddressDigits)
        throw EQvError(std::string("VOrvSMSRecord.preparePDUpart: ") + What + " has more than 20 digits");
    for (std::size_t i = 0; i < Digits.size(); i += 2) {
        std::uint8_t pair = 0xFF;
        for (std::size_t k = 0; k < 2 && i + k < Digits.size(); ++k) {
            const std::uint8_t v = CharToSemiOctet(Digits[i + k], 15);
            if (v == 15)
                throw EQvError(std::string("VOrvSMSRecord.preparePDUpart: ") + What + " holds a character no digit stands for");
            pair = k == 0 ? static_cast<std::uint8_t>(0xF0 | v) : static_cast<std::uint8_t>((pair & 0x0F) | (v << 4));
        }
        PushPDU(pair);
    }
}

// Seven octets in the layout ReadTimeStamp reads, the year taken modulo 100.
void VOrvSMSRecord::PushTime(TDateTime Time, std::uint8_t Zone) {
    const TCalendarTime c = DateTimeToCalendar(Time);
    for (const int v : {c.Year % 100, c.Month, c.Day, c.Hour, c.Minute, c.Second}) PushPDU(ToSwappedBcd(v));
    PushPDU(Zone);
}

// Writes, in order: service centre, first octet, MR (SUBMIT only), address, PID, DCS, validity
// (SUBMIT) or time stamp (other kinds), UDL, header and user data. firstOctet_ takes the
// validity-format and header bits it writes.
void VOrvSMSRecord::BuildPDU() {
    pduLength_ = 0;
    textLength_ = static_cast<int>(text_.size());

    if (scaMode_ == 1 && !sca_.empty()) {
        if (sca_.size() > kMaxAddressDigits)
            throw EQvError("VOrvSMSRecord.preparePDUpart: the service centre has more than 20 digits");
        // The length counts the type octet and the digit octets: 12 or 11 digits both give (n + 3)
        // / 2 = 7.
        PushPDU(static_cast<std::uint8_t>((sca_.size() + 3) / 2));
        PushPDU(scaType_);
        PushSemiOctets(sca_, "the service centre");
    } else if (scaMode_ == 1 || scaMode_ == 2) {
        PushPDU(0);
    }

    const VOrvSMSKind kind = GetKind();
    // An absolute validity of the enhanced format (-1) or none is not sent.
    const bool hasValidity = kind == smsKindSubmit && (validityRelative_ || validity_ > 0);
    std::uint8_t fo = firstOctet_ & static_cast<std::uint8_t>(~kFoVpfMask);
    if (hasValidity) fo |= validityRelative_ ? 0x10 : 0x18;
    if (elements_.empty())
        fo &= static_cast<std::uint8_t>(~kFoUdhi);
    else
        fo |= kFoUdhi;
    firstOctet_ = fo;
    PushPDU(fo);
    // Only SMS-SUBMIT carries a message reference.
    if (kind == smsKindSubmit) PushPDU(mr_);

    const std::string digits = GetAddressDigits();
    if (digits.size() > kMaxAddressDigits) throw EQvError("VOrvSMSRecord.preparePDUpart: the address has more than 20 digits");
    // Unlike the centre's, this length counts digits, not octets.
    PushPDU(static_cast<std::uint8_t>(digits.size()));
    PushPDU(addressType_);
    PushSemiOctets(digits, "the address");
    PushPDU(pid_);
    PushPDU(dcs_);

    if (kind == smsKindSubmit) {
        if (hasValidity) {
            if (validityRelative_)
                PushPDU(EncodeRelativeValidity(validity_));
            else
                PushTime(validity_, EncodeZoneOctet(LocalZoneOffsetMinutes(validity_)));
        }
    } else {
        // Other kinds carry the stored time stamp with its raw zone octet.
        PushTime(scts_, timeZone_);
    }

    const VOrvSMSAlphabet alphabet = GetAlphabet();
    // Without a TP-UDL the PDU is none: a coding whose user data the codec
    // cannot write is refused, and so is a header that leaves no room.
    if (alphabet == smsAlphabetUnsupported)
        throw EQvError("VOrvSMSRecord.preparePDUpart: no user data of the data coding scheme is written");
    std::string header;
    if (!elements_.empty()) {
        header = BuildUserDataHeader();
        udh_ = header;
    }
    const int h = static_cast<int>(header.size());
    const bool withHeader = !elements_.empty();
    // The header with its length octet must fit in 140 octets, so h is at most 139.
    if (withHeader && h + 1 > kMax8bit)
        throw EQvError("VOrvSMSRecord.preparePDUpart: the user-data header leaves no room");
    auto pushHeader = [&] {
        if (!withHeader) return;
        PushPDU(static_cast<std::uint8_t>(h));
        for (const char b : header) PushPDU(static_cast<std::uint8_t>(b));
    };

    switch (alphabet) {
    case smsAlphabet7bit: {
        // Septets the header and its length octet take, rounded up to a septet boundary:
        // ceil(8(h+1)/7). For h = 5, (40 + 14) / 7 = 7 septets, 49 bits for 48, leaving room for
        // 153.
        const int fill = withHeader ? (8 * h + 14) / 7 : 0;
        // The septets of the text; an extension character takes two, and a
        // pair is never cut at the end.
        std::vector<std::uint8_t> septets;
        const int room = std::max(0, kMax7bit - fill);
        for (const char c : text_) {
            const int gsm = AnsiToGsmChar(c);
            const int ext = gsm < 0 ? ExtCodeOf(c) : -1;
            const int need = ext >= 0 ? 2 : 1;
            // The first character that does not fit ends the text.
            if (static_cast<int>(septets.size()) + need > room) break;
            if (gsm >= 0) {
                septets.push_back(static_cast<std::uint8_t>(gsm));
            } else if (ext >= 0) {
                septets.push_back(kGsmEscape);
                septets.push_back(static_cast<std::uint8_t>(ext));
            } else {
                septets.push_back('?');
            }
        }
        const int udl = std::min(kMax7bit, fill + static_cast<int>(septets.size()));
        PushPDU(static_cast<std::uint8_t>(udl));
        pushHeader();
        // Septet o (from 0) sits at bit 7 o of the user data, least
        // significant bit first; the header octets come before.
        const int total = (udl * 7 + 7) / 8;
        // The header octets stay zero here; pushHeader writes them, and the loop below skips them.
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(std::max(total, 0)), 0);
        for (std::size_t i = 0; i < septets.size() && fill + static_cast<int>(i) < udl; ++i) {
            const int at = (fill + static_cast<int>(i)) * 7;
            const unsigned v = septets[i];
            const std::size_t byte = static_cast<std::size_t>(at / 8);
            const int shift = at % 8;
            // A septet crosses into the next octet when shift is over 1: septet 1 sits at bit 7,
            // its low bit at the top of octet 0 and its other six bits at the bottom of octet 1.
            bits[byte] = static_cast<std::uint8_t>(bits[byte] | (v << shift));
            if (shift > 1 && byte + 1 < bits.size())
                bits[byte + 1] = static_cast<std::uint8_t>(bits[byte + 1] | (v >> (8 - shift)));
        }
        // Starts past the header and its length octet, which pushHeader already wrote.
        for (int i = withHeader ? h + 1 : 0; i < total; ++i) PushPDU(bits[static_cast<std::size_t>(i)]);
        break;
    }
    // Each character goes through AnsiToGsmChar, '?' when unmapped; the text is cut so the header,
    // its length octet and the text fit in 140.
    case smsAlphabet8bit: {
        const int len = static_cast<int>(text_.size());
        const int udl = withHeader ? std::min(kMax8bit, h + len + 1) : std::min(kMax8bit, len);
        PushPDU(static_cast<std::uint8_t>(udl));
        pushHeader();
        const int count = withHeader ? udl - h - 1 : udl;
        for (int i = 0; i < count; ++i) {
            const int gsm = AnsiToGsmChar(text_[static_cast<std::size_t>(i)]);
            PushPDU(static_cast<std::uint8_t>(gsm >= 0 ? gsm : '?'));
        }
        break;
    }
    case smsAlphabetUCS2: {
        // Whole characters only: the UDL counts the octets carried.
        const int room = (withHeader ? kMax8bit - h - 1 : kMax8bit) / 2;
        const int count = std::min(room, static_cast<int>(text_.size()));
        PushPDU(static_cast<std::uint8_t>((withHeader ? h + 1 : 0) + 2 * count));
        pushHeader();
        for (int i = 0; i < count; ++i) {
            const auto b = static_cast<unsigned char>(text_[static_cast<std::size_t>(i)]);
            // Each Windows-1250 byte becomes one big-endian 16-bit unit; undefined bytes become
            // '?'.
            const char32_t u = IsDefinedByte(CodePage::Cp1250, b) ? ByteToUnicode(CodePage::Cp1250, b) : U'?';
            PushPDU(static_cast<std::uint8_t>(u >> 8));
            PushPDU(static_cast<std::uint8_t>(u & 0xFF));
        }
        break;
    }
    default:
        break;
    }
}

// ----------------------------------------------------------------- parsing

bool VOrvSMSRecord::ReadAddress(std::size_t& Pos) {
    const std::size_t len = static_cast<std::size_t>(pduLength_);
    if (Pos + 2 > len) return false;
    const std::size_t count = pdu_[Pos];
    const std::uint8_t type = pdu_[Pos + 1];
    const std::size_t octets = (count + 1) / 2;
    if (Pos + 2 + octets > len) return false;
    std::string digits;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = pdu_[Pos + 2 + i / 2];
        const std::uint8_t nibble = i % 2 == 0 ? b & 0x0F : b >> 4;
        if (nibble == 0x0F) break;
        digits += SemiOctetToChar(nibble);
    }
    Pos += 2 + octets;
    if (type == 145) {
        SetAddress("+" + digits);
    } else {
        SetAddressType(type);
        SetAddress(digits);
    }
    return true;
}

// Pos is at the octet after the UDL. A header is stored raw and split into elements; a malformed
// header still lets the text be read, but the call returns false.
bool VOrvSMSRecord::ReadUserData(std::size_t& Pos, int Udl, bool Ucs2Allowed) {
    const std::size_t len = static_cast<std::size_t>(pduLength_);
    const bool udhi = (firstOctet_ & kFoUdhi) != 0;
    bool ok = true;
    int h = 0;
    if (udhi) {
        if (Pos >= len) return false;
        h = pdu_[Pos++];
        if (len - Pos < static_cast<std::size_t>(h)) return false;
        const std::string raw(reinterpret_cast<const char*>(&pdu_[Pos]), static_cast<std::size_t>(h));
        Pos += static_cast<std::size_t>(h);
        SetStringField(2, raw);
        if (!ParseUserDataHeader(raw)) ok = false;
        fieldsChanged_ = true;
    } else if (!udh_.empty() || !elements_.empty()) {
        udh_.clear();
        elements_.clear();
    }
    const std::size_t left = len - Pos;
    // Every refusal below leaves the text empty.
    auto fail = [&] {
        SetText("");
        return false;
    };

    std::string text;
    switch (GetAlphabet()) {
    case smsAlphabet7bit: {
        if (Udl > kMax7bit) return fail();
        // Septets taken by the header, its length octet and the fill bits.
        const int fill = udhi ? (8 * (h + 1) + 6) / 7 : 0;
        const int count = Udl - fill;
        if (count < 0) return fail();
        const std::size_t total = static_cast<std::size_t>((Udl * 7 + 7) / 8);
        const std::size_t headerOctets = udhi ? static_cast<std::size_t>(h + 1) : 0;
        // In 7-bit the UDL counts septets of header and text together, so the octets needed
        // include the header's.
        if (total > headerOctets + left) return fail();
        // The user data from its first octet (the header length octet).
        const std::uint8_t* ud = &pdu_[Pos] - headerOctets;
        // Reverses BuildPDU's packing: the septet at bit 7o, taking its high bits from the next
        // octet when shift is over 1.
        auto septet = [&](int o) {
            const int at = o * 7;
            const std::size_t byte = static_cast<std::size_t>(at / 8);
            const int shift = at % 8;
            unsigned v = static_cast<unsigned>(ud[byte]) >> shift;
            if (shift > 1) v |= static_cast<unsigned>(ud[byte + 1]) << (8 - shift);
            return static_cast<std::uint8_t>(v & 0x7F);
        };
        for (int i = 0; i < count; ++i) {
            const std::uint8_t s = septet(fill + i);
            // An escape as the last septet is read as a plain septet; after an escape, a code not
            // in the table is read alone.
            if (s == kGsmEscape && i + 1 < count) {
                const std::uint8_t next = septet(fill + ++i);
                const int ext = ExtCharOf(next);
                text += ext >= 0 ? static_cast<char>(ext) : UnicodeToCp1250(next);
            } else {
                text += UnicodeToCp1250(s);
            }
        }
        // Pos moves by the octets after the header.
        Pos += total - headerOctets;
        break;
    }
    case smsAlphabet8bit: {
        if (Udl > kMax8bit) return fail();
        const int count = udhi ? Udl - h - 1 : Udl;
        if (count < 0 || static_cast<std::size_t>(count) > left) return fail();
        for (int i = 0; i < count; ++i) text += UnicodeToCp1250(pdu_[Pos + static_cast<std::size_t>(i)]);
        Pos += static_cast<std::size_t>(count);
        break;
    }
    case smsAlphabetUCS2: {
        if (!Ucs2Allowed) return fail();
        if (udhi) DebugAlert("udl-1, nebo vypocet, nebo *2?");
        if (Udl > kMax8bit) return fail();
        const int count = udhi ? Udl - h - 1 : Udl;
        // An odd octet count is refused; a character with no Windows-1250 byte becomes '?'.
        if (count < 0 || count % 2 != 0 || static_cast<std::size_t>(count) > left) return fail();
        for (int i = 0; i < count; i += 2) {
            const char32_t u = static_cast<char32_t>(pdu_[Pos + static_cast<std::size_t>(i)] << 8 |
                                                     pdu_[Pos + static_cast<std::size_t>(i) + 1]);
            const int b = UnicodeToByte(CodePage::Cp1250, u);
            text += b >= 0 ? static_cast<char>(b) : '?';
        }
        Pos += static_cast<std::size_t>(count);
        break;
    }
    default:
        return fail();
    }
    SetText(text);
    return ok;
}

// Reads address, PID, DCS, time stamp and UDL, then the user data; a PID that is not accepted
// fails the parse. ParsePDU also sends DELIVER-REPORT kinds here. The validity fields are cleared.
bool VOrvSMSRecord::ParseDeliver(std::size_t& Pos) {
    const std::size_t len = static_cast<std::size_t>(pduLength_);
    if (!ReadAddress(Pos)) return false;
    if (Pos >= len) return false;
    SetPID(pdu_[Pos++]);
    if (!IsPIDAccepted(pid_)) return false;
    if (Pos >= len) return false;
    SetDCS(pdu_[Pos++]);
    cbSerial_ = cbMessageId_ = 0xFFFF;
    pageNumber_ = pageCount_ = 255;
    validityRelative_ = false;
    validity_ = 0;
    // The seven stamp octets and the UDL octet must all be there.
    if (len - Pos < 8) return false;
    scts_ = ReadTimeStamp(&pdu_[Pos]);
    // The zone octet is kept raw in field 6.
    SetByteField(6, pdu_[Pos + 6]);
    Pos += 7;
    status_ = 255;
    const int udl = pdu_[Pos++];
    // A UDL with no octets after it is good only when it is 0.
    if (Pos >= len) {
        SetText("");
        return udl == 0;
    }
    return ReadUserData(Pos, udl, true);
}

// Reads MR, address, PID, DCS, the validity its format bits give, UDL and user data.
bool VOrvSMSRecord::ParseSubmit(std::size_t& Pos) {
    const std::size_t len = static_cast<std::size_t>(pduLength_);
    if (Pos >= len) return false;
    SetMR(pdu_[Pos++]);
    if (!ReadAddress(Pos)) return false;
    if (Pos >= len) return false;
    SetPID(pdu_[Pos++]);
    if (!IsPIDAccepted(pid_)) return false;
    if (Pos >= len) return false;
    SetDCS(pdu_[Pos++]);
    scts_ = 0;
    cbSerial_ = cbMessageId_ = 0xFFFF;
    pageNumber_ = pageCount_ = 255;
    switch ((firstOctet_ & kFoVpfMask) >> 3) {
    case 0:
        validityRelative_ = false;
        validity_ = 0;
        break;
    case 1:
        // The enhanced format: nothing after it is read.
        validityRelative_ = false;
        validity_ = -1;
        return true;
    case 2:
        validityRelative_ = true;
        if (Pos >= len) return false;
        validity_ = DecodeRelativeValidity(pdu_[Pos++]);
        // The UDL must still follow the one validity octet.
        if (Pos >= len) return false;
        break;
    default:
        validityRelative_ = false;
        // The seven stamp octets plus the UDL octet.
        if (len - Pos < 8) return false;
        validity_ = ReadTimeStamp(&pdu_[Pos]);
        Pos += 7;
        break;
    }
    dischargeTime_ = thirdTime_ = 0;
    status_ = 255;
    if (Pos >= len) return false;
    const int udl = pdu_[Pos++];
    // A header needs at least its length octet; without one, an empty remainder with UDL 0 reads
    // as empty text.
    if ((firstOctet_ & kFoUdhi) && Pos >= len) return false;
    // UCS2 too: the program stores such messages itself.
    return ReadUserData(Pos, udl, true);
}

// Reads MR, the recipient address, a time stamp into dischargeTime_, a second into thirdTime_,
// then the status octet. PID and DCS are set to 0, and the header and text are cleared.
bool VOrvSMSRecord::ParseStatusReport(std::size_t& Pos) {
    const std::size_t len = static_cast<std::size_t>(pduLength_);
    if (Pos >= len) return false;
    SetMR(pdu_[Pos++]);
    if (!ReadAddress(Pos)) return false;
    SetPID(0);
    SetDCS(0);
    if (len - Pos < 8) return false;
    dischargeTime_ = ReadTimeStamp(&pdu_[Pos]);
    Pos += 7;
    if (len - Pos < 8) return false;
    thirdTime_ = ReadTimeStamp(&pdu_[Pos]);
    Pos += 7;
    if (Pos < len) {
        status_ = pdu_[Pos++];
    } else {
        DebugAlert("tak opravdu chodily i bez toho");
        status_ = 0;
    }
    cbSerial_ = cbMessageId_ = 0xFFFF;
    pageNumber_ = pageCount_ = 255;
    udh_.clear();
    elements_.clear();
    SetText("");
    return true;
}

// A page begins with six octets: serial and message id (each two, high octet first), DCS, and a
// page octet whose high nibble is the page number and low nibble the count, so 0x13 is page 1 of
// 3. The page carries no address or time, so those are cleared, and scts_ becomes now.
bool VOrvSMSRecord::ParseBroadcast(std::size_t& Pos) {
    const std::size_t len = static_cast<std::size_t>(pduLength_);
    if (Pos + 8 > len) return false;
    cbSerial_ = static_cast<std::uint16_t>(pdu_[Pos] << 8 | pdu_[Pos + 1]);
    cbMessageId_ = static_cast<std::uint16_t>(pdu_[Pos + 2] << 8 | pdu_[Pos + 3]);
    SetDCS(pdu_[Pos + 4]);
    pageNumber_ = static_cast<std::uint8_t>(pdu_[Pos + 5] >> 4);
    pageCount_ = static_cast<std::uint8_t>(pdu_[Pos + 5] & 0x0F);
    Pos += 6;
    SetAddressType(0);
    SetAddress("");
    SetPID(0);
    scts_ = LocalNow();
    timeZone_ = 0;
    dischargeTime_ = thirdTime_ = 0;
    status_ = 255;
    int h = 0;
    // A header is read only when the first octet is known and has the header bit set.
    if (firstOctetKnown_ && (firstOctet_ & kFoUdhi)) {
        h = pdu_[Pos++];
        if (Pos >= len || len - Pos < static_cast<std::size_t>(h)) return false;
        const std::string raw(reinterpret_cast<const char*>(&pdu_[Pos]), static_cast<std::size_t>(h));
        Pos += static_cast<std::size_t>(h);
        udh_ = raw;
        ParseUserDataHeader(raw);
    } else {
        udh_.clear();
        elements_.clear();
    }
    const std::size_t left = len - Pos;
    std::string text;
    switch (GetAlphabet()) {
    case smsAlphabet7bit: {
        // A page of 82 octets holds the 93 septets; a shorter one what fits.
        const int count = std::min<int>(kBroadcastChars, static_cast<int>(left * 8 / 7));
        for (int i = 0; i < count; ++i) {
            const int at = i * 7;
            const std::size_t byte = Pos + static_cast<std::size_t>(at / 8);
            const int shift = at % 8;
            unsigned v = static_cast<unsigned>(pdu_[byte]) >> shift;
            if (shift > 1) v |= static_cast<unsigned>(pdu_[byte + 1]) << (8 - shift);
            text += UnicodeToCp1250(static_cast<int>(v & 0x7F));
        }
        while (!text.empty() && text.back() == '\r') text.pop_back();
        break;
    }
    case smsAlphabet8bit: {
        const std::size_t count = std::min<std::size_t>(kBroadcastChars, left);
        for (std::size_t i = 0; i < count; ++i) text += UnicodeToCp1250(pdu_[Pos + i]);
        break;
    }
    // UCS2 and unsupported codings fail the page.
    default:
        return false;
    }
    SetText(text);
    return true;
}

// Reads the service centre (modes 1 and 2, but never for a broadcast), then the first octet per
// layout_, then calls the parser of the kind that octet gives. Any failure ends in the read-failed
// state; one notice goes out at the end.
bool VOrvSMSRecord::ParsePDU() {
    pduChanged_ = false;
    // An empty buffer is a success that changes no field and sends no notice.
    if (pduLength_ == 0) return true;
    parsing_ = true;
    const std::size_t len = static_cast<std::size_t>(pduLength_);
    std::size_t pos = 0;
    bool failed = false;
    // Taken from the stored first octet and layout, only to tell whether a broadcast has no centre
    // to read.
    const VOrvSMSKind kindBefore = GetKind();
    if ((scaMode_ == 1 || scaMode_ == 2) && kindBefore != smsKindBroadcast) {
        const std::uint8_t d = pdu_[0];
        // d counts the type octet and the digit octets; over 10, or with nothing after the centre,
        // the read fails.
        if (d > 10 || std::size_t{d} + 1 >= len) {
            SetState(smsStateReadFailed);
            pos = 1;
        } else {
            // A centre read well lifts an earlier read failure back to the checking state.
            if (state_ == smsStateReadFailed) SetState(smsStateChecking);
            std::string digits;
            std::uint8_t type = scaType_;
            // d = 0 means no centre: the stored type is kept and the digits are cleared.
            if (d != 0) {
                type = pdu_[1];
                // (d - 1) * 2 nibbles follow the type octet, so d = 7 gives up to 12 digits,
                // stopping at an F nibble.
                for (std::size_t i = 0; i < (std::size_t{d} - 1) * 2; ++i) {
                    const std::uint8_t b = pdu_[2 + i / 2];
                    const std::uint8_t nibble = i % 2 == 0 ? b & 0x0F : b >> 4;
                    if (nibble == 0x0F) break;
                    digits += SemiOctetToChar(nibble);
                }
            }
            SetByteField(0, type);
            SetStringField(0, digits);
            pos = 1 + d;
        }
    } else if (scaMode_ != 0 && kindBefore != smsKindBroadcast) {
        SetState(smsStateReadFailed);
    }

    if (state_ != smsStateReadFailed) {
        // Layout 0 reads the first octet, layout 1 skips one octet, and a broadcast (layout 2) has
        // none.
        if (layout_ == 0) {
            if (pos < len) {
                SetByteField(1, pdu_[pos++]);
                firstOctetKnown_ = true;
            } else {
                failed = true;
            }
        } else if (layout_ == 1) {
            ++pos;
        }
    }
    if (!failed) {
        switch (GetKind()) {
        case smsKindDeliver:
        case smsKindDeliverReport: failed = !ParseDeliver(pos); break;
        case smsKindSubmit: failed = !ParseSubmit(pos); break;
        case smsKindStatusReport: failed = !ParseStatusReport(pos); break;
        case smsKindBroadcast: failed = !ParseBroadcast(pos); break;
        default: failed = true; break;
        }
    }
    parsing_ = false;
    fieldsChanged_ = false;
    // Set after parsing_ is cleared, so SetState's row update and notices go out.
    if (failed) SetState(smsStateReadFailed);
    UpdateListItem();
    NotifyOwner(vioChanged);
    return !failed;
}

// ---------------------------------------------------------- the header

bool VOrvSMSRecord::ParseUserDataHeader(const std::string& Bytes) {
    elements_.clear();
    std::size_t i = 0;
    while (i < Bytes.size()) {
        if (i + 1 >= Bytes.size()) return false;
        const auto id = static_cast<std::uint8_t>(Bytes[i]);
        const std::size_t n = static_cast<std::uint8_t>(Bytes[i + 1]);
        if (i + 2 + n > Bytes.size()) return false;
        elements_.push_back({id, Bytes.substr(i + 2, n)});
        i += 2 + n;
    }
    return true;
}

// Writes elements in the layout ParseUserDataHeader reads, cut to 254 bytes.
std::string VOrvSMSRecord::BuildUserDataHeader() const {
    std::string raw;
    for (const auto& e : elements_) {
        raw += static_cast<char>(e.Id);
        raw += static_cast<char>(e.Data.size());
        raw += e.Data;
    }
    if (raw.size() > 254) raw.resize(254);
    return raw;
}

// ---------------------------------------------------------------- the row

void VOrvSMSRecord::SetListItem(ISMSListRow* Item) {
    if (Item == listItem_) return;
    ISMSListRow* old = listItem_;
    listItem_ = nullptr;
    if (old) {
        old->SetData(nullptr);
        if (owner_ && owner_->GetListView()) owner_->GetListView()->DeleteRow(old);
    }
    listItem_ = Item;
    if (Item) {
        Item->SetData(this);
        UpdateListItem();
    }
}

void VOrvSMSRecord::UpdateListItem() {
    if (!listItem_ || destroying_) return;
    listItem_->SetImageIndex(state_);
    // Storage and index, "?" for an index of 0 or less: "SM: 3" or "SM: ?".
    const std::string place = storage_ + ": " + (index_ > 0 ? std::to_string(index_) : "?");
    listItem_->SetCaption(place);
    // The owner's text table gets the built-in text as its default.
    std::string stateText = owner_ ? owner_->GetText("SMSState", SMSStateDefaultText(state_), state_)
                                   : SMSStateDefaultText(state_);
    if (stateText.empty()) stateText = "???";
    listItem_->SetSubItems(stateText, text_);
    if (owner_) owner_->RefreshView();
}

// ------------------------------------------------------------ requests

void VOrvSMSRecord::AddPending(std::uint8_t Kind, const std::string& Target) {
    pending_.push_back({Kind, Target});
    // Only write and send requests count in the owner's pending total; SetPendingKind and Detach
    // take them off again, keeping it balanced.
    if (owner_ && (Kind == kSmsWantWrite || Kind == kSmsWantSend)) owner_->PendingAdd();
    NotifyOwner(vioChanged);
}

// A record with no storage index is deleted at once; one that has an index is marked as being
// deleted.
void VOrvSMSRecord::MarkForDelete() {
    if (index_ < 1) {
        if (owner_) owner_->DeleteRecord(this);
        return;
    }
    SetState(smsStateDeleting);
}

void VOrvSMSRecord::UpdatePending(const std::string& Target, std::uint8_t Kind, bool All, std::uint8_t NewKind) {
    std::string alternative = Target;
    // When the target is the record's own phone (send) or storage (write), entries with an empty
    // target match as well.
    if ((Kind == kSmsWantSend && Target == GetEffectivePhone()) || (Kind == kSmsWantWrite && Target == storage_))
        alternative.clear();
    // Walks backwards so an entry erased in SetPendingKind does not skip the next; the size check
    // covers entries removed by nested calls. With All false only the last match changes.
    for (int i = static_cast<int>(pending_.size()) - 1; i >= 0; --i) {
        if (i >= static_cast<int>(pending_.size())) continue;
        const auto& entry = pending_[static_cast<std::size_t>(i)];
        if (entry.Kind != Kind || (entry.Target != Target && entry.Target != alternative)) continue;
        // All is passed as FromParent, so a call that comes from a parent does not turn back to
        // it.
        SetPendingKind(i, NewKind, All);
        if (!All) break;
    }
}

// Kind 0 removes the entry. Unless FromParent, the change spreads to all parts, and a parent's
// entry at the same index is recomputed from its parts' entries there. Write and send outrank
// failed, failed outranks ranked, and ranked outranks sent, so parts Sent, Sent, Failed give
// Failed and Sent with Write gives Write.
void VOrvSMSRecord::SetPendingKind(int I, std::uint8_t NewKind, bool FromParent) {
    if (I < 0 || I >= static_cast<int>(pending_.size())) return;
    auto& entry = pending_[static_cast<std::size_t>(I)];
    const std::uint8_t old = entry.Kind;
    if (old == NewKind) return;
    // Copied because the entry may be erased below.
    const std::string target = entry.Target;
    if (owner_) {
        if (old == kSmsWantWrite || old == kSmsWantSend) owner_->PendingDone();
        if (NewKind == kSmsWantWrite || NewKind == kSmsWantSend) owner_->PendingAdd();
    }
    if (NewKind == 0)
        pending_.erase(pending_.begin() + I);
    else
        entry.Kind = NewKind;
    NotifyOwner(vioChanged);
    if (!FromParent) {
        // Iterates a copy since the calls can change the parts list.
        for (VOrvSMSRecord* part : std::vector<VOrvSMSRecord*>(parts_)) part->UpdatePending(target, old, true, NewKind);
        if (parent_ && NewKind != 0) {
            // The parent's request stands for what its parts have reached.
            std::uint8_t combined = 0;
            for (VOrvSMSRecord* part : parent_->parts_) {
                const VOrvSMSRecord_WantSendWrite* p = part->GetPending(I);
                if (!p) continue;
                const std::uint8_t k = p->Kind;
                const bool early = k == kSmsWantWrite || k == kSmsWantSend;
                if (combined == 0 || (combined == kSmsWantRanked && (early || k == kSmsWantFailed)) ||
                    (combined == kSmsWantSent && (early || k == kSmsWantRanked || k == kSmsWantFailed)) ||
                    (combined == kSmsWantFailed && early))
                    combined = k;
            }
            parent_->SetPendingKind(I, combined, true);
        }
    }
}

bool VOrvSMSRecord::HasPending(const std::string& Target, std::uint8_t Kind) const {
    return std::any_of(pending_.begin(), pending_.end(),
                       [&](const auto& e) { return e.Kind == Kind && e.Target == Target; });
}

// True for a write with a target, or a send with no target or one equal to the record's own phone.
bool VOrvSMSRecord::HasPendingWork() {
    for (const auto& e : pending_) {
        if (e.Kind == kSmsWantWrite && !e.Target.empty()) return true;
        if (e.Kind == kSmsWantSend && (e.Target.empty() || e.Target == GetEffectivePhone())) return true;
    }
    return false;
}

const VOrvSMSRecord_WantSendWrite* VOrvSMSRecord::GetPending(int I) const {
    return I >= 0 && I < static_cast<int>(pending_.size()) ? &pending_[static_cast<std::size_t>(I)] : nullptr;
}

// Adding itself or an existing part does nothing; a part of another record is moved over.
void VOrvSMSRecord::AddPart(VOrvSMSRecord& Part) {
    if (&Part == this || Part.parent_ == this) return;
    Part.LeaveParent();
    Part.parent_ = this;
    parts_.push_back(&Part);
}

// When the last part leaves, the parent record is deleted through its owner, unless that parent is
// already being destroyed.
void VOrvSMSRecord::LeaveParent() {
    VOrvSMSRecord* parent = parent_;
    if (!parent) return;
    parent_ = nullptr;
    auto& parts = parent->parts_;
    parts.erase(std::remove(parts.begin(), parts.end(), this), parts.end());
    // The last part leaving takes its long message with it.
    if (parts.empty() && parent->owner_ && !parent->destroying_) parent->owner_->DeleteRecord(parent);
}

void VOrvSMSRecord::Detach(bool) {
    // Set first so the notices and row updates sent from other methods stop, and so parts leaving
    // do not delete this record again.
    destroying_ = true;
    if (listItem_) {
        ISMSListRow* row = listItem_;
        listItem_ = nullptr;
        row->SetData(nullptr);
        if (owner_ && owner_->GetListView()) owner_->GetListView()->DeleteRow(row);
    }
    // Sent directly, since NotifyOwner is silent once destroying_ is set.
    if (owner_) owner_->Notify(vioRemoved, this);
    LeaveParent();
    for (VOrvSMSRecord* part : std::vector<VOrvSMSRecord*>(parts_)) {
        // Cleared before deleting so the part's own LeaveParent finds no parent.
        part->parent_ = nullptr;
        if (owner_) owner_->DeleteRecord(part);
    }
    parts_.clear();
    elements_.clear();
    // Returns the pending count each write or send request added.
    for (const auto& e : pending_)
        if (owner_ && (e.Kind == kSmsWantWrite || e.Kind == kSmsWantSend)) owner_->PendingDone();
    pending_.clear();
}

}  // namespace qv
