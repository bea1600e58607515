// One short message as the SMS handler finds it in a storage of the phone or
// builds it for sending, kept in the SMS list (modem/sms_list.h). It holds
// the message twice: as decoded fields and as the raw TPDU of 3GPP TS 23.040
// in PDU mode, optionally preceded by the service-centre address. Setting
// the PDU text parses it into the fields; preparing the record builds the
// PDU from the fields. Two dirty flags keep the forms in step: every getter
// of a field parses a changed PDU first, and the PDU text is refused while
// a field changed since the PDU was last built.
//
// SMS-SUBMIT and SMS-DELIVER are built; SMS-DELIVER, SMS-DELIVER-REPORT,
// SMS-SUBMIT, SMS-STATUS-REPORT and cell-broadcast pages are parsed.
//
// Texts are Windows-1250. In 7-bit data the characters of the GSM extension
// table ("[", "\", "]", "^", "{", "|", "}", "~") go out as escape pairs and
// read back as themselves ("€" too); anything else without a GSM code is
// sent as "?". UCS2 data converts through the Windows-1250 code page.
//
// A record is made only by its list (VOrvSMSList::GetOrCreateRecord), which
// owns it; deleting it goes through the list too.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wall_clock.h"

namespace qv {

class VOrvSMSList;
class ISMSListRow;

// One information element of the user-data header.
struct VOrvSMSRecord_UserData {
    std::uint8_t Id = 0;
    std::string Data;
    friend bool operator==(const VOrvSMSRecord_UserData&, const VOrvSMSRecord_UserData&) = default;
};

// A request the handler works off: kind 1 write to the storage named by
// Target, 2 send to the phone number in Target, 3 (ranked between), 4 sent,
// 5 failed.
struct VOrvSMSRecord_WantSendWrite {
    std::uint8_t Kind = 0;
    std::string Target;
    friend bool operator==(const VOrvSMSRecord_WantSendWrite&, const VOrvSMSRecord_WantSendWrite&) = default;
};

enum : std::uint8_t {
    kSmsWantWrite = 1,
    kSmsWantSend = 2,
    kSmsWantRanked = 3,
    kSmsWantSent = 4,
    kSmsWantFailed = 5,
};

// The processing states; also the image index of the record's row.
enum VOrvSMSState : std::uint8_t {
    smsStateChecking = 0,
    smsStateReadFailed = 1,
    smsStateReceived = 2,
    smsStateRead = 3,
    smsStateUnsent = 4,
    smsStateSending = 5,
    smsStateStoring = 6,
    smsStateSendFailed = 7,
    smsStateSent = 8,
    smsStateDeleting = 9,
};
inline constexpr int kSmsStateCount = 10;

// The message kinds GetKind tells.
enum VOrvSMSKind : std::uint8_t {
    smsKindUnknown = 0,
    smsKindDeliver = 1,
    smsKindDeliverReport = 2,
    smsKindSubmit = 3,
    smsKindSubmitReport = 4,
    smsKindStatusReport = 5,
    smsKindCommand = 6,
    smsKindReserved = 7,
    smsKindBroadcast = 8,
};

// The alphabets GetAlphabet tells.
enum VOrvSMSAlphabet : std::uint8_t {
    smsAlphabetUnsupported = 0,
    smsAlphabet7bit = 1,
    smsAlphabet8bit = 2,
    smsAlphabetUCS2 = 3,
};

// The PDU buffer holds at most this many octets (service centre and TPDU).
inline constexpr std::size_t kSmsPduMax = 176;

// The state's text when no language has one: the built-in Czech texts.
std::string SMSStateDefaultText(int State);

// The octet of a relative validity period given in days.
std::uint8_t EncodeRelativeValidity(double Days);
// The days of a relative validity octet.
double DecodeRelativeValidity(std::uint8_t Value);
// The time-zone octet of 23.040 for an offset from UTC in minutes (quarter
// hours as two swapped BCD digits, bit 3 for a negative offset).
std::uint8_t EncodeZoneOctet(int OffsetMinutes);
// The offset from UTC (minutes) of the current time zone in force at a
// local date and time, daylight saving included.
int LocalZoneOffsetMinutes(TDateTime Local);

class VOrvSMSRecord {
public:
    virtual ~VOrvSMSRecord();
    VOrvSMSRecord(const VOrvSMSRecord&) = delete;
    VOrvSMSRecord& operator=(const VOrvSMSRecord&) = delete;

    // ------------------------------------------- operations, in slot order

    // 0 service-centre digits, 1 address digits, 2 raw user-data header,
    // 3 text, 4 extra text; marks `changed` when the value differs.
    virtual void SetStringField(int Index, const std::string& Value);
    // 0 service-centre type, 1 first octet, 2 message reference, 3 address
    // type, 4 protocol identifier, 5 data coding scheme, 6 time-zone octet.
    virtual void SetByteField(int Index, std::uint8_t Value);
    // 0 first octet known, 1 validity relative.
    virtual void SetFlagField(int Index, bool Value);
    // Reconciles, then the TPDU length without the service-centre field: the
    // number AT+CMGS and AT+CMGW are given.
    virtual int GetPDULength();
    // Every field to its start: SCA mode 1, layout 0, validity 3 days
    // relative, first octet unknown, the PDU empty.
    virtual void Initialize(VOrvSMSList* List, std::uint8_t State);

    // ------------------------------------------------------------- the PDU

    // Takes the hexadecimal text up to the first CR, Ctrl-Z or ESC and
    // parses it. A text with a non-hexadecimal digit, an odd digit count or
    // more than 176 octets leaves the buffer empty and the state 1.
    void SetPDUText(const std::string& Hex);
    // The buffer in upper-case hexadecimal; throws EQvError while a field
    // changed since the PDU was built.
    std::string GetPDUText() const;
    // Rebuilds the buffer from the fields (Part is always 0). Throws
    // EQvError for an address or centre over 20 digits or with a character
    // no semi-octet stands for, a data coding without an alphabet it writes
    // (8-bit data of DCS 04-07 among them), a user-data header over 139
    // octets, and past 176 octets; the PDU then stays unprepared.
    void preparePDUpart(int Part);
    // Appends one octet; throws EQvError when 176 are used.
    void addPDUbyte(std::uint8_t Byte);
    bool ParsePDU();
    const std::uint8_t* PDUBytes() const { return pdu_.data(); }
    int PDUUsed() const { return pduLength_; }
    bool PDUChanged() const { return pduChanged_; }
    bool FieldsChanged() const { return fieldsChanged_; }

    // ------------------------------------------------------------- derived

    VOrvSMSKind GetKind();
    VOrvSMSAlphabet GetAlphabet();
    bool IsReadOnly();
    bool IsPIDAccepted(std::uint8_t Pid) const;

    // ------------------------------------------------------ fields, to read

    VOrvSMSList* Owner() const { return owner_; }
    std::uint8_t State() const { return state_; }
    std::uint8_t SCAMode() const { return scaMode_; }
    std::uint8_t Layout() const { return layout_; }
    const std::string& SCA() { return Got(sca_); }
    std::uint8_t SCAType() { return Got(scaType_); }
    bool FirstOctetKnown() { return Got(firstOctetKnown_); }
    std::uint8_t FirstOctet() { return Got(firstOctet_); }
    std::uint8_t MR() { return Got(mr_); }
    const std::string& Address() { return Got(address_); }
    std::uint8_t AddressType() { return Got(addressType_); }
    std::uint8_t PID() { return Got(pid_); }
    std::uint8_t DCS() { return Got(dcs_); }
    TDateTime SCTS() { return Got(scts_); }
    std::uint8_t TimeZone() { return Got(timeZone_); }
    double Validity() { return Got(validity_); }
    bool ValidityRelative() { return Got(validityRelative_); }
    const std::string& UserDataHeader() { return Got(udh_); }
    const std::vector<VOrvSMSRecord_UserData>& HeaderElements() { return Got(elements_); }
    const std::string& Text() { return Got(text_); }
    // The service-centre time stamp and the discharge time of a
    // STATUS-REPORT.
    TDateTime DischargeTime() { return Got(dischargeTime_); }
    TDateTime ThirdTime() { return Got(thirdTime_); }
    std::uint8_t Status() { return Got(status_); }
    std::uint16_t BroadcastSerial() { return Got(cbSerial_); }
    std::uint16_t BroadcastMessageId() { return Got(cbMessageId_); }
    std::uint8_t PageNumber() { return Got(pageNumber_); }
    std::uint8_t PageCount() { return Got(pageCount_); }
    const std::string& ExtraText() const { return extraText_; }
    int TextLength() const { return textLength_; }
    int Index() const { return index_; }
    const std::string& Storage() const { return storage_; }
    const std::string& PhoneOverride() const { return phoneOverride_; }
    VOrvSMSRecord* Parent() const { return parent_; }
    const std::vector<VOrvSMSRecord*>& Parts() const { return parts_; }
    ISMSListRow* ListItem() const { return listItem_; }
    // The change notice held back while the list is in an update batch.
    std::uint8_t PendingNotification() const { return pendingNotification_; }
    void SetPendingNotification(std::uint8_t Operation) { pendingNotification_ = Operation; }

    // ---------------------------------------------------- fields, to write

    void SetState(std::uint8_t Value);
    void SetSCAMode(std::uint8_t Mode);
    void SetLayout(std::uint8_t Layout) { layout_ = Layout; }
    // A leading "+" sets type 145; otherwise the type stays.
    void SetSCA(const std::string& Text);
    void SetSCAType(std::uint8_t Type);
    void SetAddress(const std::string& Text);
    void SetAddressType(std::uint8_t Type);
    // A phone number with its type of address; nothing when it does not
    // parse.
    void SetPhone(const std::string& Text);
    // "+" and the digits for type 145, else the digits.
    std::string GetAddressText();
    // The address digits without blanks and "-": what goes into the PDU.
    std::string GetAddressDigits();
    // The phone override when set, else the address with its type.
    std::string GetEffectivePhone();
    void SetPhoneOverride(const std::string& Phone) { phoneOverride_ = Phone; }
    void SetMR(std::uint8_t Value);
    void SetPID(std::uint8_t Value);
    void SetDCS(std::uint8_t Value);
    void SetText(const std::string& Value);
    // An absolute validity period (the relative flag cleared).
    void SetValidity(TDateTime Value);
    // A relative validity period in days.
    void SetValidityDays(double Days);
    // Sets the MTI for a kind (ignored while read-only or in state 0 or 1).
    void SetKind(std::uint8_t Kind);
    void SetIndex(int Index);
    void SetStorage(const std::string& Name);
    void SetHeaderElements(const std::vector<VOrvSMSRecord_UserData>& Elements);
    // Binds the record to a row of the list's view (nullptr: none); the
    // previous row is unbound and deleted.
    void SetListItem(ISMSListRow* Item);
    // Forgets the row without deleting it (the view deletes it).
    void UnbindListItem() { listItem_ = nullptr; }
    void UpdateListItem();
    bool DeleteAfterSend = false;
    // Sends still allowed when a send fails; the third error marks it failed.
    int AttemptsLeft = 3;

    // ---------------------------------------------------- pending requests

    // A new request of Kind for Target.
    void AddPending(std::uint8_t Kind, const std::string& Target);
    // The message is to be deleted from the phone (state 9); one without an
    // index there is removed from the list at once (the record is gone).
    void MarkForDelete();
    void UpdatePending(const std::string& Target, std::uint8_t Kind, bool All, std::uint8_t NewKind);
    void SetPendingKind(int I, std::uint8_t NewKind, bool FromParent);
    bool HasPending(const std::string& Target, std::uint8_t Kind) const;
    bool HasPendingWork();
    int PendingCount() const { return static_cast<int>(pending_.size()); }
    const VOrvSMSRecord_WantSendWrite* GetPending(int I) const;

    // Long messages: Part becomes one of this record's parts.
    void AddPart(VOrvSMSRecord& Part);

    // ------------------------------------------------- user-data header

    // Splits a raw header into its elements; false when one octet is left
    // over or a length runs past the end (the elements read so far stay).
    bool ParseUserDataHeader(const std::string& Bytes);
    // The elements as identifier, length, data; cut at 254 octets.
    std::string BuildUserDataHeader() const;

protected:
    VOrvSMSRecord() = default;

private:
    friend class VOrvSMSList;

    // Parses a changed PDU first (every getter does).
    void Settle() {
        if (pduChanged_) ParsePDU();
    }
    template <class T>
    const T& Got(const T& Field) {
        Settle();
        return Field;
    }
    // A guarded setter of a byte field (SetByteField's index).
    void SetGuardedByte(int Index, std::uint8_t Value);
    // At the start of preparePDUpart and GetPDULength.
    void Reconcile();
    void MarkFieldsChanged();
    void NotifyOwner(std::uint8_t Operation);
    bool Guarded();
    void BuildPDU();
    void PushPDU(std::uint8_t Byte);
    void PushSemiOctets(const std::string& Digits, const char* What);
    void PushTime(TDateTime Time, std::uint8_t Zone);
    // The parse steps; each answers false on a failure.
    bool ParseDeliver(std::size_t& Pos);
    bool ParseSubmit(std::size_t& Pos);
    bool ParseStatusReport(std::size_t& Pos);
    bool ParseBroadcast(std::size_t& Pos);
    bool ReadAddress(std::size_t& Pos);
    bool ReadUserData(std::size_t& Pos, int Udl, bool Ucs2Allowed);
    // The list is gone or going: the record is being destroyed.
    void Detach(bool Destroying);
    void LeaveParent();

    VOrvSMSList* owner_ = nullptr;
    ISMSListRow* listItem_ = nullptr;
    bool changed_ = false;
    std::uint8_t state_ = 0;
    std::uint8_t scaMode_ = 1;
    std::string sca_;
    std::uint8_t scaType_ = 0;
    bool firstOctetKnown_ = false;
    std::uint8_t firstOctet_ = 0;
    std::uint8_t layout_ = 0;
    std::uint8_t mr_ = 0;
    std::string address_;
    std::uint8_t addressType_ = 0;
    std::string phoneOverride_;
    std::uint8_t pid_ = 0;
    std::uint8_t dcs_ = 0;
    TDateTime scts_ = 0;
    std::uint8_t timeZone_ = 0;
    double validity_ = 3;
    bool validityRelative_ = true;
    std::string udh_;
    std::vector<VOrvSMSRecord_UserData> elements_;
    std::string text_;
    TDateTime dischargeTime_ = 0;
    TDateTime thirdTime_ = 0;
    std::uint8_t status_ = 255;
    std::uint16_t cbSerial_ = 0xFFFF;
    std::uint16_t cbMessageId_ = 0xFFFF;
    std::uint8_t pageNumber_ = 255;
    std::uint8_t pageCount_ = 255;
    std::string extraText_;
    bool pduChanged_ = false;
    bool fieldsChanged_ = false;
    bool parsing_ = false;
    std::array<std::uint8_t, kSmsPduMax> pdu_{};
    int pduLength_ = 0;
    int textLength_ = 0;
    int index_ = 0;
    std::string storage_;
    std::vector<VOrvSMSRecord_WantSendWrite> pending_;
    std::uint8_t pendingNotification_ = 0;
    VOrvSMSRecord* parent_ = nullptr;
    std::vector<VOrvSMSRecord*> parts_;
    bool destroying_ = false;
};

}  // namespace qv
