// The phonebook handler of the GSM modem component: it mirrors the phone's
// phonebook storages ("+CPBS", "+CPBR", "+CPBW" of 27.007): it learns the
// storages the phone offers, reads every entry of each into records, writes
// back the entries whose wanted number or text a user changed, and leaves the
// phone in the wanted storage (or the one it found selected). It works only
// with the option vsmpPh_work and once the SIM PIN handler is ready.
//
// Nothing the modem sends reaches a command unchecked: storage names are used
// only when they are 1 to 8 letters or digits, numbers only when they are
// made of dial characters ("+" only in front, but where the phone's own
// number has it), and texts go out with the string escapes of V.250
// (a quote as \22, a backslash as \5C, any byte outside 20h-7Eh as \hh),
// which are read back from the phone's answers the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "modem/gsm_perif.h"
#include "modem/item_operation.h"

namespace qv {

class VOrvModemPerifRecord_Phonebook;
class VOrvModemPhonebookStorage;

enum VOrvModemPerifRecord_PhonebookOption : std::uint8_t {
    vsmpPh_work,  // the handler works
};

using VOrvModemPerifRecord_PhonebookOptions = TModemOptionSet<VOrvModemPerifRecord_PhonebookOption>;

// A storage name the handler puts into a command: 1 to 8 letters or digits.
bool IsPhonebookStorageName(std::string_view Name);
// A number the handler writes: digits and "*", "#", "p", "w", ",", and "+"
// at its start.
bool IsPhonebookNumber(std::string_view Number);
// A number the phone holds, written back beside a new text as it came: the
// same characters, "+" anywhere ("12+3").
bool IsPhonebookCardNumber(std::string_view Number);

// Why the handler gave up what a user wished for an entry.
enum class TPhonebookRefusal : std::uint8_t {
    None,
    NotANumber,    // the wished number is none a phonebook takes
    CardNumber,    // a new text: the number the phone holds cannot go back into a command
    PhoneRefused,  // the phone answered the write with an error (RefusalText: its result)
};

// One entry of a storage.
class VOrvModemPhonebookRecord {
public:
    VOrvModemPhonebookRecord(VOrvModemPhonebookStorage& Storage, int Index) : storage_(&Storage), index_(Index) {}
    VOrvModemPhonebookRecord(const VOrvModemPhonebookRecord&) = delete;
    VOrvModemPhonebookRecord& operator=(const VOrvModemPhonebookRecord&) = delete;

    VOrvModemPhonebookStorage& Storage() const { return *storage_; }
    int Index() const { return index_; }
    // As read, with its type of address written in (FormatPhoneWithType).
    const std::string& Number() const { return number_; }
    // The number and its type as the phone holds them: what goes back
    // beside a new text. The written-in form cannot carry every pair: "",145
    // reads back without its type, and a "+" in front of a number of
    // another type is taken for type 145.
    const std::string& CardNumber() const { return cardNumber_; }
    std::uint8_t CardType() const { return cardType_; }
    const std::string& Text() const { return text_; }
    // A change is stored and told (changed). Type 0: the phone gave none.
    void SetNumber(const std::string& Number, std::uint8_t Type);
    void SetText(const std::string& Value);

    // What a user wants written; setting one marks it and has the storage
    // looked at again. A number is given as Number() gives it.
    bool WantedNumberMark() const { return wantedNumberMark_; }
    const std::string& WantedNumber() const { return wantedNumber_; }
    void SetWantedNumber(const std::string& Value);
    bool WantedTextMark() const { return wantedTextMark_; }
    const std::string& WantedText() const { return wantedText_; }
    void SetWantedText(const std::string& Value);
    // Drops both wishes, keeping why; told (changed). A new wish clears the
    // reason.
    void Refuse(TPhonebookRefusal Why, std::string Text = {});
    TPhonebookRefusal Refusal() const { return refusal_; }
    const std::string& RefusalText() const { return refusalText_; }

    // A wish differs from what the phone has (numbers compared in one form,
    // PhoneInOneForm); a wish to erase (an empty wanted number) while the
    // entry holds a number or a text.
    bool NeedsWrite() const;

private:
    VOrvModemPhonebookStorage* storage_;
    int index_;
    std::string number_, text_;
    std::string cardNumber_;
    std::uint8_t cardType_ = 0;
    bool wantedNumberMark_ = false, wantedTextMark_ = false;
    std::string wantedNumber_, wantedText_;
    TPhonebookRefusal refusal_ = TPhonebookRefusal::None;
    std::string refusalText_;
};

// What the next write of a storage sends, and what the entry holds once the
// phone took it.
struct TPhonebookWrite {
    int index = -1;
    bool erase = false;  // only the index: the entry is deleted
    std::string number;  // without its type
    std::uint8_t type = 0;
    std::string text;
    std::string parameters;  // of "+CPBW="
};

class VOrvModemPhonebookStorage {
public:
    VOrvModemPhonebookStorage(VOrvModemPerifRecord_Phonebook& Owner, std::string Name)
        : owner_(&Owner), name_(std::move(Name)) {}
    VOrvModemPhonebookStorage(const VOrvModemPhonebookStorage&) = delete;
    VOrvModemPhonebookStorage& operator=(const VOrvModemPhonebookStorage&) = delete;

    VOrvModemPerifRecord_Phonebook& Owner() const { return *owner_; }
    const std::string& Name() const { return name_; }

    // The indexes the storage offers (from the tests), extended by every
    // range read; and the indexes read so far. Normalised range lists.
    const std::string& IndexList() const { return indexList_; }
    void SetIndexList(std::string Value) { indexList_ = std::move(Value); }
    const std::string& ReadList() const { return readList_; }
    // Adds First-Last to both lists.
    void MarkRead(int First, int Last);
    // The first range offered and not read; false when there is none.
    bool NextUnreadRange(int& First, int& Last) const;

    int ErrorCount = 0;        // failed selections; from 3 on it is not selected
    bool WriteCheck = true;    // an entry may need writing
    bool WriteRefused = false;
    bool ReadTestAnswered = false;
    bool WriteTestAnswered = false;
    int NumberLength = 0;
    int TextLength = 0;

    // In index order.
    const std::vector<std::unique_ptr<VOrvModemPhonebookRecord>>& Records() const { return records_; }
    VOrvModemPhonebookRecord* FindRecord(int Index) const;
    // A new record is told (added).
    VOrvModemPhonebookRecord& FindOrAddRecord(int Index);
    // Without a notice.
    void FreeRecord(int Index);

    // The first entry (in index order) that needs writing, while the write
    // check is on; none left turns the check off. Only a wish to erase
    // erases: a new text goes with the number the phone holds. An entry
    // whose wish cannot go out is refused instead (told, changed, with why).
    bool NextWrite(TPhonebookWrite& Write);

private:
    VOrvModemPerifRecord_Phonebook* owner_;
    std::string name_;
    std::string indexList_, readList_;
    std::vector<std::unique_ptr<VOrvModemPhonebookRecord>> records_;
};

class VOrvModemPerifRecord_Phonebook {
public:
    VOrvModemPerifRecord_Phonebook() = default;
    VOrvModemPerifRecord_Phonebook(const VOrvModemPerifRecord_Phonebook&) = delete;
    VOrvModemPerifRecord_Phonebook& operator=(const VOrvModemPerifRecord_Phonebook&) = delete;

    // Off by default: the handler sends nothing.
    VOrvModemPerifRecord_PhonebookOptions Options;
    // The storage to leave the phone in; empty: the one found selected.
    std::string WantedStorage;

    VOrvModemPhonebookStorage* CurrentStorage() const { return current_; }
    void SetCurrentStorage(VOrvModemPhonebookStorage* Storage);
    // In the order they were found.
    const std::vector<std::unique_ptr<VOrvModemPhonebookStorage>>& Storages() const { return storages_; }
    // Compared exactly.
    VOrvModemPhonebookStorage* FindStorage(std::string_view Name) const;
    VOrvModemPhonebookStorage& FindOrAddStorage(std::string_view Name);
    // No current storage, every storage freed.
    void Clear();

    // Changes between them are told once, at the end.
    void BeginUpdate() { ++updateDepth_; }
    void EndUpdate();

    // Copies Options and WantedStorage.
    void Assign(const VOrvModemPerifRecord_Phonebook& Source);

    // The storages or the current storage changed.
    void Changed();
    void RecordChanged(VOrvItemOperation Operation, VOrvModemPhonebookRecord& Record) const {
        if (OnRecordChanged) OnRecordChanged(Operation, Record);
    }
    std::function<void()> OnChanged;
    std::function<void(VOrvItemOperation, VOrvModemPhonebookRecord&)> OnRecordChanged;

private:
    VOrvModemPhonebookStorage* current_ = nullptr;
    std::vector<std::unique_ptr<VOrvModemPhonebookStorage>> storages_;
    int updateDepth_ = 0;
    bool changed_ = false;
};

// Sender: the component.
using TNotifyPhonebookRecordEvent =
    std::function<void(const void* Sender, VOrvItemOperation Operation, VOrvModemPhonebookRecord* Record)>;

// The commands, numbered as the handler keeps them.
enum : int {
    kPbNone = 0,
    kPbStorageTest = 1,   // "+CPBS=?"
    kPbSelect = 2,        // "+CPBS=" a storage
    kPbStorageRead = 3,   // "+CPBS?"
    kPbReadTest = 4,      // "+CPBR=?"
    kPbRead = 5,          // "+CPBR=" a range
    kPbWriteTest = 6,     // "+CPBW=?"
    kPbWrite = 7,         // "+CPBW=" an entry
    kPbAnswered = 8,
};

// The pause after a busy phonebook or a refused read test.
inline constexpr std::uint32_t kPhonebookPauseMs = 5000;

class VOrvModemPerif_Phonebook : public VOrvModemPerif {
public:
    VOrvModemPerif_Phonebook(VOrvModem& Modem, TNotifyModemEvent* Changed, TNotifyPhonebookRecordEvent* RecordChanged,
                             VOrvModemPerifRecord_Phonebook& Record);
    ~VOrvModemPerif_Phonebook() override;

    void PollActive(std::uint32_t TheTime) override;
    void CommandDone(std::uint32_t TheTime, std::string& Commands) override;
    void ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance, bool& Handled) override;
    // 300 ms an index read, 500 ms a write.
    void EstimateReplyTime(std::uint32_t& Ms, std::string& Commands) override;
    // Everything learnt is forgotten; the pause has run out.
    void Restart(std::uint32_t TheTime) override;
    void ResetComm(std::uint32_t TheTime) override;
    void Detach() override;
    void AssignFrom(const VOrvDECTModemPerif* Source) override;
    std::string GetHint() const override { return {}; }
    bool IsReadyToGo() const override { return true; }
    bool IsBusy() const override { return IsWaiting() || command_ != kPbNone; }

    int Command() const { return command_; }
    const std::string& Parameters() const { return parameters_; }
    bool StoragesAnswered() const { return storagesAnswered_; }
    const std::string& FirstSeenStorage() const { return firstSeen_; }
    std::uint32_t PauseTick() const { return pauseTick_; }

private:
    void SetCommand(int Command);
    // Queues the selection of a storage.
    void Select(const std::string& Name);
    bool HasWork(VOrvModemPhonebookStorage& Storage);
    void Intermediate(std::uint32_t TheTime, const std::string& Line, bool& Advance, bool& Handled);
    void Final(std::uint32_t TheTime, const std::string& Line, bool& Handled);
    // The final result of a write in progress.
    void WriteEnded(TFinalKind Kind, const std::string& ResultLine, bool& Handled);

    VOrvModemPerifRecord_Phonebook& record_;
    TNotifyModemEvent* changed_;
    TNotifyPhonebookRecordEvent* recordChanged_;
    int command_ = kPbNone;
    std::string parameters_;
    bool storagesAnswered_ = false;
    std::string firstSeen_;
    std::uint32_t pauseTick_ = 0;
};

}  // namespace qv
