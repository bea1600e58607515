/*
 * Mirrors the phone's phonebook storages and entries, and writes wished changes back with the
 * +CPBS, +CPBR and +CPBW commands. The record holds the storages and the current one; each storage
 * holds records sorted by index, plus range lists of the indexes the phone offers and of those
 * already read. PollActive decides what to send next: list the storages, find the current one, run
 * the read and write tests, read unread ranges, write one wished entry, move to another storage
 * that has work, and go back to the wanted or first-seen storage. CommandDone records the pending
 * command and its parameters; Intermediate parses its answer lines; Final and WriteEnded apply its
 * result and clear it, so each command must pass through them in that order.
 */
#include "modem/phonebook.h"

#include <algorithm>

#include "core/ascii.h"
#include "core/hex_text.h"
#include "core/phone_chars.h"
#include "core/range_list.h"
#include "core/ticks.h"
#include "core/tokenizer.h"
#include "modem/at_string.h"
#include "modem/call_types.h"
#include "modem/gsm_modem.h"

namespace qv {

namespace {

bool IsAsciiAlnum(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// '+' is not a dial character here; the two number checks below each place it themselves.
bool IsPhonebookDialChar(char c) { return IsDigit(c) || std::string_view("*#pw,").find(c) != std::string_view::npos; }

// A plain decimal number of at most six digits (blanks around allowed), else
// Default.
int PhonebookNumberItem(std::string_view item, int Default = -1) {
    const std::string text = TrimControls(item);
    // For example, " 12 " gives 12, while "1234567", "-1" and "" give Default. The six-digit cap
    // keeps std::stoi within int.
    if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), IsDigit)) return Default;
    return std::stoi(text);
}

// The next comma-separated item of a parameter list or an answer, a quoted
// string or a parenthesised group read whole and given without its quotes or
// parentheses.
std::string NextItem(std::string& rest) { return CutItem(rest, true, ","); }

// A type of address item; 0 when missing or unreadable.
std::uint8_t TypeItem(const std::string& item) {
    std::uint8_t type = 0;
    // 0 when ReadTypeOfAddress fails.
    return ReadTypeOfAddress(TrimControls(item), type) ? type : 0;
}

}  // namespace

bool IsPhonebookStorageName(std::string_view Name) {
    // One to eight ASCII letters or digits, so a name still in quotes, or one with blanks, is
    // rejected.
    return !Name.empty() && Name.size() <= 8 && std::all_of(Name.begin(), Name.end(), IsAsciiAlnum);
}

bool IsPhonebookNumber(std::string_view Number) {
    // "+" is the international prefix: a dial string has it nowhere else.
    if (!Number.empty() && Number.front() == '+') Number.remove_prefix(1);
    // For example, "+123" passes and "12+3" fails.
    return std::all_of(Number.begin(), Number.end(), IsPhonebookDialChar);
}

bool IsPhonebookCardNumber(std::string_view Number) {
    // A '+' is allowed anywhere, so any number the phone itself holds can be written back
    // unchanged.
    return std::all_of(Number.begin(), Number.end(), [](char c) { return c == '+' || IsPhonebookDialChar(c); });
}

// ------------------------------------------------------------------ record

void VOrvModemPhonebookRecord::SetNumber(const std::string& Number, std::uint8_t Type) {
    // cardNumber_ and cardType_ keep what the phone sent, for writing back; number_ is the form
    // shown and compared.
    if (Number == cardNumber_ && Type == cardType_) return;
    cardNumber_ = Number;
    cardType_ = Type;
    number_ = FormatPhoneWithType(Number, Type);
    storage_->Owner().RecordChanged(vioChanged, *this);
}

void VOrvModemPhonebookRecord::SetText(const std::string& Value) {
    if (Value == text_) return;
    text_ = Value;
    storage_->Owner().RecordChanged(vioChanged, *this);
}

void VOrvModemPhonebookRecord::SetWantedNumber(const std::string& Value) {
    // A new wish clears any earlier refusal and sets WriteCheck, so NextWrite searches the storage
    // again.
    wantedNumberMark_ = true;
    wantedNumber_ = Value;
    refusal_ = TPhonebookRefusal::None;
    refusalText_.clear();
    storage_->WriteCheck = true;
}

void VOrvModemPhonebookRecord::SetWantedText(const std::string& Value) {
    wantedTextMark_ = true;
    wantedText_ = Value;
    refusal_ = TPhonebookRefusal::None;
    refusalText_.clear();
    storage_->WriteCheck = true;
}

void VOrvModemPhonebookRecord::Refuse(TPhonebookRefusal Why, std::string Text) {
    // Both wishes go, so NeedsWrite is false and the entry is not tried again until a new wish
    // comes.
    wantedNumberMark_ = false;
    wantedTextMark_ = false;
    refusal_ = Why;
    refusalText_ = std::move(Text);
    storage_->Owner().RecordChanged(vioChanged, *this);
}

bool VOrvModemPhonebookRecord::NeedsWrite() const {
    // An empty wished number means erase, which is needed only while the entry holds a number or a
    // text.
    if (wantedNumberMark_ && wantedNumber_.empty()) return !number_.empty() || !text_.empty();
    // A number spelt otherwise than the phone shows it is the same number.
    if (wantedNumberMark_ && PhoneInOneForm(wantedNumber_) != PhoneInOneForm(number_)) return true;
    return wantedTextMark_ && wantedText_ != text_;
}

// ----------------------------------------------------------------- storage

void VOrvModemPhonebookStorage::MarkRead(int First, int Last) {
    std::string range;
    // The range is added to the offered list too, so indexes read outside the tested list never
    // look unread.
    FormatRangeItem(range, First, Last);
    indexList_ = RangeListUnion(indexList_, range);
    readList_ = RangeListUnion(readList_, range);
}

bool VOrvModemPhonebookStorage::NextUnreadRange(int& First, int& Last) const {
    // The unread indexes are those offered but not read, and only their first range is given. For
    // example, offered "1-250" and read "1-50" give 51 to 250, which PollActive reads with one
    // command.
    const std::string unread = RangeListDifference(indexList_, readList_);
    int pos = 1;
    First = Last = -1;
    NextRange(unread, pos, First, Last);
    return First >= 0 && Last >= First;
}

VOrvModemPhonebookRecord* VOrvModemPhonebookStorage::FindRecord(int Index) const {
    // records_ stays sorted by Index, so lower_bound finds a record or the place to insert it.
    const auto at = std::lower_bound(records_.begin(), records_.end(), Index,
                                     [](const auto& r, int index) { return r->Index() < index; });
    return at != records_.end() && (*at)->Index() == Index ? at->get() : nullptr;
}

VOrvModemPhonebookRecord& VOrvModemPhonebookStorage::FindOrAddRecord(int Index) {
    const auto at = std::lower_bound(records_.begin(), records_.end(), Index,
                                     [](const auto& r, int index) { return r->Index() < index; });
    if (at != records_.end() && (*at)->Index() == Index) return **at;
    // Inserting at the lower bound keeps the order, and the owner is told of the new record.
    VOrvModemPhonebookRecord& added = **records_.insert(at, std::make_unique<VOrvModemPhonebookRecord>(*this, Index));
    owner_->RecordChanged(vioAdded, added);
    return added;
}

void VOrvModemPhonebookStorage::FreeRecord(int Index) {
    const auto at = std::lower_bound(records_.begin(), records_.end(), Index,
                                     [](const auto& r, int index) { return r->Index() < index; });
    if (at != records_.end() && (*at)->Index() == Index) records_.erase(at);
}

bool VOrvModemPhonebookStorage::NextWrite(TPhonebookWrite& Write) {
    // WriteCheck is cleared only when no record needs a write, so later calls return at once until
    // a new wish sets it.
    if (!WriteCheck) return false;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        VOrvModemPhonebookRecord& r = *records_[i];
        // Refused records no longer need a write, and the loop goes on to the next record.
        if (!r.NeedsWrite()) continue;
        TPhonebookWrite w;
        w.index = r.Index();
        if (r.WantedNumberMark() && r.WantedNumber().empty()) {
            // Only a wish to erase erases: an entry whose number reads empty
            // keeps its place when its text changes.
            w.erase = true;
            w.parameters = std::to_string(w.index);
        } else {
            // A wished number goes out only as a number. The number the phone
            // holds goes back as it came, with its type, beside a new text,
            // also one the phone keeps beside no digits ("+", "12+3", none):
            // it is not ours to mend, and without it the text cannot be
            // written.
            const bool wished = r.WantedNumberMark() && PhoneInOneForm(r.WantedNumber()) != PhoneInOneForm(r.Number());
            if (wished) {
                if (!ParsePhoneWithType(r.WantedNumber(), w.number, w.type) || w.number.empty() ||
                    !IsPhonebookNumber(w.number)) {
                    r.Refuse(TPhonebookRefusal::NotANumber);
                    continue;
                }
            } else {
                w.number = r.CardNumber();
                w.type = r.CardType();
                if (!IsPhonebookCardNumber(w.number)) {
                    r.Refuse(TPhonebookRefusal::CardNumber);
                    continue;
                }
            }
            // A type of 0, meaning none was read, is sent as 129.
            if (w.type == 0) w.type = 129;
            w.text = r.WantedTextMark() ? r.WantedText() : r.Text();
            // For example, index 5, number "123", type 129 and text "Ann" give 5,"123",129,
            // followed by the escaped text.
            w.parameters = std::to_string(w.index) + ",\"" + w.number + "\"," + std::to_string(w.type) + "," +
                           EscapeAtString(w.text);
        }
        Write = std::move(w);
        return true;
    }
    WriteCheck = false;
    return false;
}

// ------------------------------------------------------------ the record

void VOrvModemPerifRecord_Phonebook::SetCurrentStorage(VOrvModemPhonebookStorage* Storage) {
    if (Storage == current_) return;
    current_ = Storage;
    Changed();
}

VOrvModemPhonebookStorage* VOrvModemPerifRecord_Phonebook::FindStorage(std::string_view Name) const {
    for (const auto& s : storages_)
        if (s->Name() == Name) return s.get();
    return nullptr;
}

VOrvModemPhonebookStorage& VOrvModemPerifRecord_Phonebook::FindOrAddStorage(std::string_view Name) {
    if (VOrvModemPhonebookStorage* found = FindStorage(Name)) return *found;
    storages_.push_back(std::make_unique<VOrvModemPhonebookStorage>(*this, std::string(Name)));
    VOrvModemPhonebookStorage& added = *storages_.back();
    Changed();
    return added;
}

void VOrvModemPerifRecord_Phonebook::Clear() {
    // Only clearing something that was there raises a notice.
    const bool had = current_ || !storages_.empty();
    current_ = nullptr;
    storages_.clear();
    if (had) Changed();
}

void VOrvModemPerifRecord_Phonebook::EndUpdate() {
    // Updates may nest; the notice fires once, at the outermost end, and only if something changed
    // inside.
    if (updateDepth_ > 0) --updateDepth_;
    if (updateDepth_ > 0 || !changed_) return;
    changed_ = false;
    if (OnChanged) OnChanged();
}

void VOrvModemPerifRecord_Phonebook::Changed() {
    if (updateDepth_ > 0) {
        changed_ = true;
        return;
    }
    if (OnChanged) OnChanged();
}

void VOrvModemPerifRecord_Phonebook::Assign(const VOrvModemPerifRecord_Phonebook& Source) {
    // Only the settings are copied; the storages and entries read from the phone are not.
    Options = Source.Options;
    WantedStorage = Source.WantedStorage;
}

// ----------------------------------------------------------------- handler

VOrvModemPerif_Phonebook::VOrvModemPerif_Phonebook(VOrvModem& Modem, TNotifyModemEvent* Changed,
                                                   TNotifyPhonebookRecordEvent* RecordChanged,
                                                   VOrvModemPerifRecord_Phonebook& Record)
    : VOrvModemPerif(Modem), record_(Record), changed_(Changed), recordChanged_(RecordChanged) {
    record_.OnChanged = [this] {
        // Both callbacks check the event pointer and the event it points to, because Detach can
        // null the pointers.
        if (changed_ && *changed_) (*changed_)(&this->Modem());
    };
    record_.OnRecordChanged = [this](VOrvItemOperation operation, VOrvModemPhonebookRecord& r) {
        if (recordChanged_ && *recordChanged_) (*recordChanged_)(&this->Modem(), operation, &r);
    };
}

VOrvModemPerif_Phonebook::~VOrvModemPerif_Phonebook() {
    // The callbacks capture this, so they are cleared before the handler goes.
    record_.OnChanged = nullptr;
    record_.OnRecordChanged = nullptr;
}

void VOrvModemPerif_Phonebook::SetCommand(int Command) {
    command_ = Command;
    // Ending in kPbNone or kPbAnswered also ends the engine's current command.
    if (Command == kPbNone || Command == kPbAnswered) Engine().EndCurrentCommand();
}

void VOrvModemPerif_Phonebook::Select(const std::string& Name) { AddCommand("+CPBS=\"" + Name + "\"", false, false); }

bool VOrvModemPerif_Phonebook::HasWork(VOrvModemPhonebookStorage& Storage) {
    if (!IsPhonebookStorageName(Storage.Name())) return false;
    // Selecting is worth it while either test is unanswered, while ranges are unread or while a
    // write waits. NextWrite can refuse entries and clear WriteCheck as it checks.
    if (!Storage.ReadTestAnswered || !Storage.WriteTestAnswered) return true;
    int first = 0, last = 0;
    if (Storage.NextUnreadRange(first, last)) return true;
    TPhonebookWrite write;
    return !Storage.WriteRefused && Storage.NextWrite(write);
}

void VOrvModemPerif_Phonebook::PollActive(std::uint32_t TheTime) {
    if (!WaitOver(TheTime)) return;
    if (!record_.Options.Has(vsmpPh_work) || !MaySend(TheTime)) return;
    if (!Engine().IsHandlerReady<VOrvModemPerif_CPIN>()) return;
    // The list of storages is asked for until an answer comes, alongside whatever else this poll
    // sends.
    if (!storagesAnswered_) AddCommand("+CPBS=?", false, false);
    VOrvModemPhonebookStorage* current = record_.CurrentStorage();
    if (!current) {
        AddCommand("+CPBS?", false, false);
        return;
    }
    // The tests and the reads of the current storage, unless paused.
    if (!TicksElapsed(pauseTick_, kPhonebookPauseMs, TheTime)) return;
    bool asked = false;
    if (!current->ReadTestAnswered) {
        AddCommand("+CPBR=?", false, false);
        asked = true;
    }
    if (!current->WriteTestAnswered) {
        AddCommand("+CPBW=?", false, true);
        asked = true;
    }
    int first = 0, last = 0;
    if (current->NextUnreadRange(first, last)) {
        AddCommand("+CPBR=" + std::to_string(first) + "," + std::to_string(last), false, true);
        asked = true;
    }
    // Writes wait until both tests are answered and every offered index has been read.
    if (asked) return;
    // Its entries to write.
    if (current->WriteTestAnswered && !current->WriteRefused) {
        TPhonebookWrite write;
        if (current->NextWrite(write)) {
            AddCommand("+CPBW=" + write.parameters, false, true);
            return;
        }
    }
    // Another storage with work.
    for (const auto& s : record_.Storages()) {
        // A storage whose selection failed three times is skipped.
        if (s.get() == current || s->ErrorCount >= 3 || !HasWork(*s)) continue;
        Select(s->Name());
        return;
    }
    // Back to the storage wanted, or to the one found selected.
    const std::string& wanted = record_.WantedStorage;
    if (!wanted.empty()) {
        // The wanted storage is selected only if it is a valid name that the phone listed.
        if (wanted != current->Name() && IsPhonebookStorageName(wanted) && record_.FindStorage(wanted)) Select(wanted);
    } else if (!firstSeen_.empty() && firstSeen_ != current->Name()) {
        Select(firstSeen_);
    }
}

void VOrvModemPerif_Phonebook::CommandDone(std::uint32_t, std::string& Commands) {
    struct TClaim {
        std::string_view name;
        TCommandForm form;
        int command;
    };
    static constexpr TClaim kClaims[] = {
        {"+CPBS", TCommandForm::Read, kPbStorageRead}, {"+CPBS", TCommandForm::Test, kPbStorageTest},
        {"+CPBS", TCommandForm::Set, kPbSelect},       {"+CPBR", TCommandForm::Test, kPbReadTest},
        {"+CPBR", TCommandForm::Set, kPbRead},         {"+CPBW", TCommandForm::Test, kPbWriteTest},
        {"+CPBW", TCommandForm::Set, kPbWrite},
    };
    // Commands changes only when a table entry matches the form; a form with no entry, such as
    // "+CPBR?", leaves Commands and command_ as they were.
    for (const std::string_view name : {"+CPBS", "+CPBR", "+CPBW"}) {
        if (!HeadIs(Commands, name)) continue;
        std::string rest = Commands;
        std::string parameters;
        const TCommandForm form = ClaimCommand(rest, name, &parameters);
        for (const TClaim& c : kClaims) {
            if (c.name != name || c.form != form) continue;
            command_ = c.command;
            parameters_ = std::move(parameters);
            Commands = std::move(rest);
            return;
        }
        return;
    }
}

void VOrvModemPerif_Phonebook::Intermediate(std::uint32_t, const std::string& Line, bool& Advance, bool& Handled) {
    static constexpr std::string_view kAnswers[] = {"+CPBS: ", "+CPBR: ", "+CPBW: "};
    std::size_t which = 0;
    std::string text;
    for (; which < std::size(kAnswers); ++which) {
        bool error = false;
        text = ExtractBetweenTextEx(Line, kAnswers[which], "\r\n", error);
        // ExtractBetweenTextEx sets error when the line does not have this prefix.
        if (!error) break;
    }
    if (which == std::size(kAnswers)) return;
    // Each answer belongs to up to two commands; +CPBW: has only its test, and -1 matches no
    // command.
    static constexpr int kOwners[][2] = {{kPbStorageTest, kPbStorageRead}, {kPbReadTest, kPbRead}, {kPbWriteTest, -1}};
    // An answer to a command other than the pending one is passed on.
    if (command_ != kOwners[which][0] && command_ != kOwners[which][1]) {
        Advance = true;
        return;
    }
    Handled = true;
    VOrvModemPhonebookStorage* current = record_.CurrentStorage();
    switch (command_) {
    case kPbStorageTest: {
        storagesAnswered_ = true;
        std::string list = TrimControls(text);
        // A list in parentheses is one item, which NextItem gives back without them.
        if (!list.empty() && list[0] == '(') list = NextItem(list);
        record_.BeginUpdate();
        while (!list.empty()) {
            const std::string name = TrimControls(NextItem(list));
            if (IsPhonebookStorageName(name)) record_.FindOrAddStorage(name);
        }
        record_.EndUpdate();
        SetCommand(kPbAnswered);
        return;
    }
    case kPbStorageRead: {
        const std::string name = TrimControls(NextItem(text));
        if (IsPhonebookStorageName(name)) {
            record_.SetCurrentStorage(&record_.FindOrAddStorage(name));
            if (firstSeen_.empty()) firstSeen_ = name;
        }
        SetCommand(kPbAnswered);
        return;
    }
    case kPbReadTest:
    case kPbWriteTest: {
        if (current) {
            bool notEnclosed = false;
            // NextItem strips the parentheses from "(1-250)", so they are put back before
            // ParseRangeList.
            current->SetIndexList(ParseRangeList("(" + TrimControls(NextItem(text)) + ")", notEnclosed));
            // Missing or unreadable lengths give 0.
            current->NumberLength = PhonebookNumberItem(NextItem(text), 0);
            if (command_ == kPbWriteTest) {
                // The write test has the address types before the text length.
                NextItem(text);  // the types of address
                current->WriteTestAnswered = true;
            } else {
                current->ReadTestAnswered = true;
            }
            current->TextLength = PhonebookNumberItem(NextItem(text), 0);
        }
        SetCommand(kPbAnswered);
        return;
    }
    case kPbRead: {
        // One entry; more may follow.
        const int index = PhonebookNumberItem(NextItem(text));
        const std::string number = TrimControls(NextItem(text));
        const std::uint8_t type = TypeItem(NextItem(text));
        const std::string entryText = UnescapeAtString(NextItem(text));
        if (current && index >= 0) {
            VOrvModemPhonebookRecord& r = current->FindOrAddRecord(index);
            r.SetNumber(number, type);
            r.SetText(entryText);
        }
        return;
    }
    default: return;
    }
}

void VOrvModemPerif_Phonebook::WriteEnded(TFinalKind Kind, const std::string& ResultLine, bool& Handled) {
    VOrvModemPhonebookStorage* current = record_.CurrentStorage();
    if (!current) return;
    // The sent parameters are parsed, not the answer.
    std::string rest = parameters_;
    const int index = PhonebookNumberItem(NextItem(rest));
    if (index < 0) return;
    if (Kind == TFinalKind::Ok) {
        // The entry as it was sent (not as the escaped command text reads).
        if (rest.empty()) {
            current->FreeRecord(index);
            return;
        }
        const std::string number = TrimControls(NextItem(rest));
        const std::uint8_t type = TypeItem(NextItem(rest));
        const std::string text = UnescapeAtString(NextItem(rest));
        VOrvModemPhonebookRecord& r = current->FindOrAddRecord(index);
        r.SetNumber(number, type);
        r.SetText(text);
        return;
    }
    if (Kind != TFinalKind::Error) return;
    const std::string upper = UpperAscii(ResultLine);
    // A busy phone leaves the wish in place, so it is tried again.
    if (upper.find("BUSY") != std::string::npos) return;
    if (upper.find("NOT ALLOWED") != std::string::npos) {
        // Writes to this storage stop, and the write test is not asked again.
        current->WriteRefused = true;
        current->WriteTestAnswered = true;
        Handled = true;
        return;
    }
    // Any other refusal would be written again after every pause: the wish
    // goes, with the phone's answer as its reason.
    if (VOrvModemPhonebookRecord* r = current->FindRecord(index))
        r->Refuse(TPhonebookRefusal::PhoneRefused, TrimControls(ResultLine));
}

void VOrvModemPerif_Phonebook::Final(std::uint32_t TheTime, const std::string& Line, bool& Handled) {
    const TFinalKind kind = FinalKind(Line);
    // For a dropped command the final line itself is read; otherwise the engine's result line is
    // used.
    const bool dropped = Engine().CurrentResult() == VOrvDECTModemResult::Dropped;
    const std::string upper = UpperAscii(dropped ? Line : Engine().ResultLine());
    const bool busyText = upper.find("BUSY") != std::string::npos;
    VOrvModemPhonebookStorage* current = record_.CurrentStorage();
    switch (command_) {
    case kPbSelect: {
        std::string rest = parameters_;
        const std::string name = TrimControls(NextItem(rest));
        // A storage the phone accepted becomes current and its error count is reset.
        if (kind == TFinalKind::Ok && IsPhonebookStorageName(name)) {
            VOrvModemPhonebookStorage& s = record_.FindOrAddStorage(name);
            record_.SetCurrentStorage(&s);
            s.ErrorCount = 0;
            if (firstSeen_.empty()) firstSeen_ = name;
        } else if (kind == TFinalKind::Error && rest.empty()) {
            if (VOrvModemPhonebookStorage* s = record_.FindStorage(name)) ++s->ErrorCount;
        }
        break;
    }
    case kPbRead: {
        std::string rest = parameters_;
        const int first = PhonebookNumberItem(NextItem(rest));
        const int last = PhonebookNumberItem(NextItem(rest));
        // Only an OK marks the range read; otherwise it stays unread and is read again.
        if (kind == TFinalKind::Ok && current && first >= 0 && last >= first) current->MarkRead(first, last);
        break;
    }
    case kPbWrite: WriteEnded(kind, dropped ? Line : Engine().ResultLine(), Handled); break;
    case kPbReadTest:
        // A busy phone pauses the tests and reads for kPhonebookPauseMs.
        if (kind == TFinalKind::Busy || (kind == TFinalKind::Error && dropped && busyText)) {
            pauseTick_ = TheTime;
            Handled = true;
        } else if (kind == TFinalKind::Error && !dropped) {
            pauseTick_ = TheTime;
        }
        break;
    case kPbWriteTest:
        if (kind == TFinalKind::Busy || (kind == TFinalKind::Error && dropped && busyText)) {
            pauseTick_ = TheTime;
            Handled = true;
        } else if (kind == TFinalKind::Error && !dropped) {
            // A write test that fails after the read test worked means the storage cannot be
            // written, and there is no pause.
            if (current && current->ReadTestAnswered) {
                current->WriteRefused = true;
                current->WriteTestAnswered = true;
                Handled = true;
            } else {
                pauseTick_ = TheTime;
            }
        } else if (kind == TFinalKind::Error && upper.find("NOT ALLOWED") != std::string::npos) {
            if (current) {
                current->WriteRefused = true;
                current->WriteTestAnswered = true;
            }
            Handled = true;
        }
        break;
    default: break;
    }
    // Every final result ends the pending command.
    if (command_ != kPbNone) SetCommand(kPbNone);
}

void VOrvModemPerif_Phonebook::ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance,
                                           bool& Handled) {
    SetStartTick(TheTime);
    if (FinalKind(Line) == TFinalKind::None)
        Intermediate(TheTime, Line, Advance, Handled);
    else
        Final(TheTime, Line, Handled);
}

void VOrvModemPerif_Phonebook::EstimateReplyTime(std::uint32_t& Ms, std::string& Commands) {
    const bool read = HeadIs(Commands, "+CPBR=");
    // 6 is the length of both "+CPBR=" and "+CPBW="; test forms add no time.
    if ((!read && !HeadIs(Commands, "+CPBW=")) || Commands.compare(6, 1, "?") == 0) return;
    std::string rest = Commands.substr(6);
    std::string parameters = ReadParameterList(rest);
    if (read) {
        const int first = PhonebookNumberItem(NextItem(parameters));
        const int last = PhonebookNumberItem(NextItem(parameters), first);
        // 300 ms per entry, so reading 1 to 10 adds 3000 ms; an unreadable range adds nothing.
        if (first >= 0 && last >= first) Ms += 300 * static_cast<std::uint32_t>(last - first + 1);
    } else {
        Ms += 500;
    }
    // Commands moves past the parameters that were read.
    Commands = std::move(rest);
}

void VOrvModemPerif_Phonebook::Restart(std::uint32_t TheTime) {
    VOrvModemPerif::Restart(TheTime);
    storagesAnswered_ = false;
    firstSeen_.clear();
    record_.Clear();
    // pauseTick_ is set a full pause back, so the first poll after a restart is not paused.
    pauseTick_ = TheTime - kPhonebookPauseMs;
}

void VOrvModemPerif_Phonebook::ResetComm(std::uint32_t TheTime) {
    VOrvModemPerif::ResetComm(TheTime);
    command_ = kPbNone;
    SetWaiting(false);
}

void VOrvModemPerif_Phonebook::Detach() {
    VOrvModemPerif::Detach();
    // The callbacks set in the constructor check these pointers, so they stop firing once the
    // pointers are null.
    changed_ = nullptr;
    recordChanged_ = nullptr;
}

void VOrvModemPerif_Phonebook::AssignFrom(const VOrvDECTModemPerif* Source) {
    VOrvModemPerif::AssignFrom(Source);
    // A source that is not a phonebook handler copies only the base part.
    if (const auto* other = dynamic_cast<const VOrvModemPerif_Phonebook*>(Source)) record_.Assign(other->record_);
}

}  // namespace qv
