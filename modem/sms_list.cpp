/*
 * Keeps the SMS records and the phone's storages and answers which message to read, delete, send
 * or write next. Records live in records_ under a key such as "SM: 3" and are made only by
 * GetOrCreateRecord, which tells the listeners through Notify. Between BeginUpdate and EndUpdate,
 * notices other than removals are held on each record and delivered by the outermost EndUpdate.
 * Each storage other than "PC" counts as one pending operation while it is unlisted, so pending_
 * rises and falls with storage construction, SetListed and destruction. The optional view and
 * service-centre box are set up only once Loaded follows BeginLoad.
 */
#include "modem/sms_list.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "core/hex_text.h"
#include "core/message_box.h"
#include "core/smsc_list.h"
#include "core/text_source.h"

namespace qv {

namespace {

// The storage name of the PC's own messages; such a storage starts listed, so it never adds a
// pending operation, and the next-work scans skip its records.
constexpr const char* kPC = "PC";
constexpr int kIdentWidth = 60;
// SetUpView and SetShowSMSStateAsText give the state column this width when the state is shown as
// text, and 0 to hide it.
constexpr int kStateWidth = 60;

// GetSelectedSCA keeps the typed text only up to the first character that fails this test.
bool IsSCADigit(char c) { return c == '+' || (c >= '0' && c <= '9'); }

// The number of a line of the service-centre box.
std::string ItemNumber(const std::string& Item) {
    bool error = false;
    // Controls are trimmed from the line before the number is taken and from the number
    // afterwards, so SelectSCA and GetSelectedSCA compare bare numbers.
    return TrimControls(ServiceCentreNumber(TrimControls(Item), error));
}

}  // namespace

// ----------------------------------------------------------------- storage

VOrvSMSStorage::VOrvSMSStorage(VOrvSMSList& List, const std::string& Name) : list_(&List), name_(Name) {
    // Any storage other than "PC" starts unlisted and counts as one pending operation until
    // SetListed(true).
    listed_ = Name == kPC;
    if (!listed_) list_->PendingAdd();
}

VOrvSMSStorage::~VOrvSMSStorage() {
    // Undoes the PendingAdd of a storage still unlisted, so destroying storages keeps the list's
    // count balanced.
    if (!listed_) list_->PendingDone();
}

void VOrvSMSStorage::SetListed(bool Value) {
    // Only a real change moves the count: true to false adds one and false to true finishes one,
    // so repeated calls with the same value leave pending_ alone.
    if (Value == listed_) return;
    listed_ = Value;
    if (Value)
        list_->PendingDone();
    else
        list_->PendingAdd();
}

bool VOrvSMSStorage::SetTotal(int Value) {
    // The answer tells the caller whether to report a change; a storage starts at -1, so
    // SetTotal(-1) on a new storage answers false.
    if (Value == total_) return false;
    total_ = Value;
    return true;
}

bool VOrvSMSStorage::SetUsed(int Value) {
    if (Value == used_) return false;
    used_ = Value;
    return true;
}

// ---------------------------------------------------------------- breakers

VOrvSMS_BreakerDispatcher::VOrvSMS_BreakerDispatcher() : formats_{"", "", "%N/%T:", " >%M", "%N/%T:", ""} {}

std::string VOrvSMS_BreakerDispatcher::Get(int Index) const {
    // The index is checked as an int before the cast, so a negative index reads empty instead of
    // wrapping to a huge size_t.
    return Index >= 0 && Index < static_cast<int>(formats_.size()) ? formats_[static_cast<std::size_t>(Index)]
                                                                   : std::string();
}

void VOrvSMS_BreakerDispatcher::Set(int Index, const std::string& Value) {
    if (Index >= 0 && Index < static_cast<int>(formats_.size())) formats_[static_cast<std::size_t>(Index)] = Value;
}

// -------------------------------------------------------------------- list

VOrvSMSList::VOrvSMSList() {
    // The user's configuration folder, then the program's data folder.
    for (const auto& file : SmscListFiles(QV_DATA_DIR)) SCAFolders.push_back(file.parent_path());
}

VOrvSMSList::~VOrvSMSList() {
    // Set first so that DeleteRecord skips RefreshView for every record freed below.
    destroying_ = true;
    // The view loses its hook before rows could be torn down, so it never calls back into a list
    // being destroyed.
    if (view_) view_->SetItemDeletion(nullptr);
    while (!records_.empty()) DeleteRecord(records_.back().record.get());
    while (!storages_.empty()) {
        // The name is copied because pop_back frees the storage; each storage's destructor also
        // settles its pending count.
        const std::string name = storages_.back()->Name();
        if (OnStorageChange) OnStorageChange(this, name, vioRemoved);
        storages_.pop_back();
    }
}

void VOrvSMSList::Loaded() {
    // Cleared before the view work because LoadSCAFile does nothing while loading_ is set.
    loading_ = false;
    if (view_) {
        SetUpView();
        LoadSCAFile();
    }
}

// ------------------------------------------------------------------ records

VOrvSMSRecord* VOrvSMSList::GetRecord(int I) const {
    // Out of range, negative included, gives null instead of an error.
    return I >= 0 && I < RecordCount() ? records_[static_cast<std::size_t>(I)].record.get() : nullptr;
}

VOrvSMSStorage* VOrvSMSList::GetStorage(int I) const {
    return I >= 0 && I < StorageCount() ? storages_[static_cast<std::size_t>(I)].get() : nullptr;
}

VOrvSMSRecord* VOrvSMSList::FindRecord(const std::string& Storage, int Index) const {
    // Linear scan; with duplicates, the first record in insertion order is returned.
    for (const auto& e : records_)
        if (e.record->Index() == Index && e.record->Storage() == Storage) return e.record.get();
    return nullptr;
}

std::string VOrvSMSList::KeyOf(const VOrvSMSRecord* Record) const {
    // Every key holds ": ", so an empty answer can only mean the record is not in the index.
    for (const auto& e : records_)
        if (e.record.get() == Record) return e.key;
    return {};
}

VOrvSMSRecord* VOrvSMSList::GetOrCreateRecord(std::string Storage, int Index) {
    // Each PC message with index 0 gets a fresh number: the first such call gives 1, the next 2,
    // and so on.
    if (Storage == kPC && Index == 0) Index = ++pcCounter_;
    if (Storage.empty()) Storage = kPC;
    if (VOrvSMSRecord* found = FindRecord(Storage, Index)) return found;
    // The factory may be empty or may return null; either way a plain VOrvSMSRecord is made.
    std::unique_ptr<VOrvSMSRecord> made = RecordFactory ? RecordFactory() : nullptr;
    if (!made) made.reset(new VOrvSMSRecord());
    VOrvSMSRecord* record = made.get();
    record->Initialize(this, smsStateChecking);
    record->SetIndex(Index);
    record->SetStorage(Storage);
    // The key is built from the final storage and index, e.g. storage "SM" and index 3 give "SM:
    // 3".
    records_.push_back({Storage + ": " + std::to_string(Index), std::move(made)});
    // A row is made only when a view is present; SetUpView later gives rows to records that have
    // none.
    if (view_) record->SetListItem(view_->AddRow());
    // Goes through Notify, so inside an update batch the added notice waits for EndUpdate.
    Notify(vioAdded, record);
    return record;
}

VOrvSMSRecord* VOrvSMSList::GetOrCreateUnknown(const std::string& Storage, int Index) {
    VOrvSMSRecord* record = GetOrCreateRecord(Storage, Index);
    // An existing record is reset to checking as well, not only a new one.
    record->SetState(smsStateChecking);
    return record;
}

std::unique_ptr<VOrvSMSRecord> VOrvSMSList::Unlink(VOrvSMSRecord* Record) {
    const auto it = std::find_if(records_.begin(), records_.end(), [&](const TEntry& e) { return e.record.get() == Record; });
    // An unknown record gives null, and the index is left unchanged.
    if (it == records_.end()) return nullptr;
    std::unique_ptr<VOrvSMSRecord> owned = std::move(it->record);
    records_.erase(it);
    return owned;
}

void VOrvSMSList::DeleteRecord(VOrvSMSRecord* Record) {
    // Does nothing for null, for a record already being destroyed, or for one owned by another
    // list.
    if (!Record || Record->destroying_ || Record->owner_ != this) return;
    // Detached while still in the index, then unlinked and freed.
    Record->Detach(true);
    std::unique_ptr<VOrvSMSRecord> owned = Unlink(Record);
    owned.reset();
    if (!destroying_) RefreshView();
}

void VOrvSMSList::DeleteRecords(const std::string& Storage, int Index) {
    while (VOrvSMSRecord* record = FindRecord(Storage, Index)) {
        // DeleteRecord ignores a destroying record, so without this break FindRecord would return
        // it for ever.
        if (record->destroying_) break;
        DeleteRecord(record);
    }
}

void VOrvSMSList::GiveUpUnread(const std::string& Storage, int Index) {
    // Walks backwards so erasing an entry does not shift the entries still to visit.
    for (std::size_t i = records_.size(); i > 0; --i) {
        // Skips positions that no longer exist when one deletion removed more than one entry.
        if (i > records_.size()) continue;
        VOrvSMSRecord* record = records_[i - 1].record.get();
        // Index 3 matches only records at 3; Index 0 or -1 matches every record whose index is
        // below 1.
        const bool at = Index >= 1 ? record->Index() == Index : record->Index() < 1;
        if (at && record->Storage() == Storage && record->State() == smsStateChecking && !record->destroying_)
            DeleteRecord(record);
    }
}

// Multipart records and records with edited fields never match. Without PendingRequired the first
// PDU match is kept, but a match in Storage replaces it and ends the scan: with ME then SM matches
// and Storage "SM", SM wins. With Writes, only a record waiting to be written to Storage is
// returned. Otherwise only records with pending work count, chosen the same way.
VOrvSMSRecord* VOrvSMSList::FindByPDU(const std::string& PduText, const std::string& Storage, bool Writes,
                                      bool PendingRequired) {
    VOrvSMSRecord* found = nullptr;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        VOrvSMSRecord* record = records_[i].record.get();
        if (!record->Parts().empty() || record->FieldsChanged()) continue;
        if (record->GetPDUText() != PduText) continue;
        if (!PendingRequired) {
            found = record;
            if (record->Storage() == Storage) break;
        } else if (Writes) {
            if (record->HasPending(Storage, kSmsWantWrite)) return record;
        } else if (record->HasPendingWork()) {
            found = record;
            if (record->Storage() == Storage) break;
        }
    }
    return found;
}

// ----------------------------------------------------------------- storages

VOrvSMSStorage* VOrvSMSList::FindStorage(const std::string& Name) const {
    for (const auto& s : storages_)
        if (s->Name() == Name) return s.get();
    return nullptr;
}

VOrvSMSStorage* VOrvSMSList::GetOrAddStorage(const std::string& Name) {
    if (VOrvSMSStorage* found = FindStorage(Name)) return found;
    storages_.push_back(std::make_unique<VOrvSMSStorage>(*this, Name));
    VOrvSMSStorage* added = storages_.back().get();
    if (OnStorageChange) OnStorageChange(this, Name, vioAdded);
    // The OnStorageChange handler may change storages_, so the storage is looked up again by name
    // and may come back null.
    return FindStorage(Name) == added ? added : FindStorage(Name);
}

void VOrvSMSList::MarkAllUnlisted() {
    // The PC's own messages are never listed from a phone.
    for (const auto& s : storages_)
        if (s->Name() != kPC) s->SetListed(false);
}

// ---------------------------------------------------------------- next work

bool VOrvSMSList::NextToRead(std::string& Storage, int& Index, bool PreferUnlisted) {
    // An unlisted storage that was named is read whole (Index 0), and a new name is added,
    // unlisted, as a side effect.
    if (!Storage.empty()) {
        const VOrvSMSStorage* given = GetOrAddStorage(Storage);
        if (given && !given->Listed()) {
            Index = 0;
            return true;
        }
    }
    // PreferUnlisted lets any unlisted storage other than "PC" be read whole before single
    // messages.
    if (PreferUnlisted) {
        for (const auto& s : storages_) {
            if (s->Name() != kPC && !s->Listed()) {
                Storage = s->Name();
                Index = 0;
                return true;
            }
        }
    }
    // -1 means that no checking record in Storage has been seen yet.
    Index = -1;
    bool elsewhere = false;
    for (const auto& e : records_) {
        const VOrvSMSRecord& r = *e.record;
        if (r.State() != smsStateChecking || r.Storage() == kPC) continue;
        if (r.Storage() != Storage) {
            elsewhere = true;
        } else if (Index != -1) {
            Index = 0;
            return true;
        } else {
            Index = r.Index();
        }
    }
    // With checking records only in Storage, the single index found is returned, or false if there
    // was none.
    if (!elsewhere) return Index != -1;
    // Records elsewhere restart the choice from the first checking record in insertion order: with
    // SM:5 listed before ME:2 and none beside them, the answer is SM/5.
    Storage.clear();
    Index = -1;
    bool first = true;
    for (const auto& e : records_) {
        const VOrvSMSRecord& r = *e.record;
        if (r.State() != smsStateChecking || r.Storage() == kPC) continue;
        if (first) {
            Storage = r.Storage();
            Index = r.Index();
            first = false;
        } else if (r.Storage() == Storage) {
            Index = 0;
            return true;
        }
    }
    // This point is reached only when the first scan saw a record elsewhere, so the second scan
    // always found one.
    return true;
}

bool VOrvSMSList::NextToDelete(std::string& Storage, int& Index) {
    if (!Storage.empty()) GetOrAddStorage(Storage);
    const int previous = Index;
    bool elsewhere = false;
    for (const auto& e : records_) {
        const VOrvSMSRecord& r = *e.record;
        // Only single-part deleting records in Storage above the previous index count, taken in
        // insertion order rather than by size.
        if (!r.Parts().empty() || r.State() != smsStateDeleting || r.Index() <= previous) continue;
        if (r.Storage() == Storage) {
            Index = r.Index();
            return true;
        }
        elsewhere = true;
    }
    // Only at the start of a round (previous below 1) may the answer move to another storage:
    // previous -1 with only ME:4 deleting gives ME/4.
    if (elsewhere && previous < 1) {
        for (const auto& e : records_) {
            if (e.record->State() != smsStateDeleting) continue;
            Storage = e.record->Storage();
            Index = e.record->Index();
            return true;
        }
    }
    return false;
}

bool VOrvSMSList::NextToSend(VOrvSMSRecord*& Record, std::string& Storage, bool& IsWrite) {
    if (!Storage.empty()) GetOrAddStorage(Storage);
    // The first pass looks only at Storage, the second at any storage, so work in the current
    // storage goes first.
    for (const bool anyStorage : {false, true}) {
        for (const auto& e : records_) {
            VOrvSMSRecord* r = e.record.get();
            if (!r->Parts().empty() || r->PendingCount() == 0) continue;
            if (!anyStorage && r->Storage() != Storage) continue;
            for (int i = 0; i < r->PendingCount(); ++i) {
                const VOrvSMSRecord_WantSendWrite* p = r->GetPending(i);
                if (p->Kind != kSmsWantWrite && p->Kind != kSmsWantSend) continue;
                // Storage becomes the pending entry's target, which can differ from the record's
                // own storage.
                Storage = p->Target;
                Record = r;
                IsWrite = p->Kind == kSmsWantWrite;
                return true;
            }
        }
    }
    return false;
}

// ---------------------------------------------------------- pending, notices

void VOrvSMSList::PendingDone() {
    // An underflow is reported and the count stays at 0.
    if (pending_ <= 0) {
        DebugAlert("PendingSomeOperations<0");
        return;
    }
    --pending_;
}

void VOrvSMSList::Notify(VOrvItemOperation Operation, VOrvSMSRecord* Record) {
    if (!Record) return;
    // Removals and unbatched notices go out at once; the held notice is cleared first because the
    // removal supersedes it.
    if (Operation == vioRemoved || updateCount_ == 0) {
        Record->pendingNotification_ = vioNone;
        // From the last registered to the first; a listener may leave.
        for (std::size_t i = listeners_.size(); i > 0; --i) {
            if (i > listeners_.size()) continue;
            TNotifySMSEvent* listener = listeners_[i - 1];
            if (listener && *listener) (*listener)(this, Operation, Record);
        }
        return;
    }
    std::uint8_t& pending = Record->pendingNotification_;
    // A held notice is replaced only when it is none or changed: added then changed stays added,
    // changed then added becomes added.
    if (pending == vioNone || (pending == vioChanged && Operation != vioNone)) pending = Operation;
}

void VOrvSMSList::EndUpdate() {
    // The count never drops below zero, and only the outermost EndUpdate delivers.
    if (updateCount_ > 0) --updateCount_;
    if (updateCount_ > 0) return;
    // Records are collected first because listeners may add or free records while the notices go
    // out.
    std::vector<VOrvSMSRecord*> waiting;
    for (const auto& e : records_)
        if (e.record->pendingNotification_ != vioNone) waiting.push_back(e.record.get());
    for (VOrvSMSRecord* record : waiting) {
        // A listener may have freed it meanwhile.
        if (KeyOf(record).empty() || record->pendingNotification_ == vioNone) continue;
        Notify(static_cast<VOrvItemOperation>(record->pendingNotification_), record);
    }
}

void VOrvSMSList::AddListener(TNotifySMSEvent* Listener) {
    if (!Listener || std::find(listeners_.begin(), listeners_.end(), Listener) != listeners_.end()) return;
    listeners_.push_back(Listener);
}

void VOrvSMSList::RemoveListener(TNotifySMSEvent* Listener) {
    const auto it = std::find(listeners_.begin(), listeners_.end(), Listener);
    if (it == listeners_.end()) return;
    *it = listeners_.back();
    listeners_.pop_back();
}

// ----------------------------------------------------------------- the view

std::string VOrvSMSList::GetText(const std::string& Key, const std::string& Default, int Index) const {
    if (!Language) return Default;
    // Key "Ident" with Index -1 reads "Ident", with Index 2 "Ident_2".
    const std::string key = Index >= 0 ? Key + "_" + std::to_string(Index) : Key;
    return Language->Text(LangSection, key, Default);
}

void VOrvSMSList::RefreshView() {
    // Repaints only when UpdateOften is set; otherwise the view is not repainted here.
    if (view_ && UpdateOften) view_->Repaint();
}

void VOrvSMSList::SetListView(ISMSListView* View) {
    if (View == view_) return;
    if (view_) {
        // The hook is removed first so clearing rows does not call ListViewItemDeletion on the old
        // view.
        view_->SetItemDeletion(nullptr);
        for (int i = 0; i < view_->RowCount(); ++i)
            if (ISMSListRow* row = view_->Row(i)) row->SetData(nullptr);
        for (const auto& e : records_) e.record->UnbindListItem();
    }
    view_ = View;
    // While loading, Loaded does the setup instead.
    if (view_ && !loading_) SetUpView();
}

void VOrvSMSList::SetUpView() {
    if (!view_) return;
    view_->SetUpReport();
    view_->SetColumns({{GetText("Ident", "Id", -1), kIdentWidth},
                       {GetText("State", "Stav", -1), showStateAsText_ ? kStateWidth : 0},
                       {GetText("Text", "Text", -1), 0}});
    SetTextColumnWidth();
    view_->SetItemDeletion([this](ISMSListView* v, ISMSListRow* r) { ListViewItemDeletion(v, r); });
    // The messages the list already holds get their rows.
    for (const auto& e : records_)
        if (!e.record->ListItem()) e.record->SetListItem(view_->AddRow());
}

void VOrvSMSList::SetTextColumnWidth() {
    if (!view_) return;
    // The text column fills the rest less 20: a view 400 wide with columns of 60 and 60 gives 260.
    view_->SetColumnWidth(2, view_->ViewWidth() - view_->ColumnWidth(0) - view_->ColumnWidth(1) - 20);
}

void VOrvSMSList::SetShowSMSStateAsText(bool Value) {
    if (Value == showStateAsText_) return;
    showStateAsText_ = Value;
    if (!view_) return;
    view_->SetColumnWidth(1, Value ? kStateWidth : 0);
    SetTextColumnWidth();
}

void VOrvSMSList::ListViewItemDeletion(ISMSListView*, ISMSListRow* Item) {
    if (!Item) return;
    VOrvSMSRecord* record = Item->Data();
    if (!record) return;
    // A row that is not the record's own leaves the record bound, and an error box is shown only
    // when MessageBoxes is set.
    if (record->ListItem() != Item) {
        if (MessageBoxes) MessageBoxes->MessageBox("VOrvSMSList.ListViewItemDeletion: item<>item", MB_OK | MB_ICONERROR);
        return;
    }
    record->UnbindListItem();
}

// ------------------------------------------------------ service-centre box

std::string VOrvSMSList::GetSelectedSCA() const {
    if (!scaCombo_) return {};
    const int i = scaCombo_->ItemIndex();
    // A selected item gives its number; otherwise the leading '+' and digits of the typed text are
    // used, so "+123 desk" gives "+123".
    if (i >= 0 && i < scaCombo_->ItemCount()) return ItemNumber(scaCombo_->Item(i));
    const std::string text = TrimControls(scaCombo_->Text());
    std::size_t n = 0;
    while (n < text.size() && IsSCADigit(text[n])) ++n;
    return text.substr(0, n);
}

void VOrvSMSList::SelectSCA(const std::string& Number, bool Force) {
    if (!scaCombo_) return;
    if (!Number.empty()) {
        for (int i = 0; i < scaCombo_->ItemCount(); ++i) {
            if (ItemNumber(scaCombo_->Item(i)) == Number) {
                scaCombo_->SetItemIndex(i);
                return;
            }
        }
    }
    // Force shows Number as typed text with no item selected, even when it is empty.
    if (Force) {
        scaCombo_->SetItemIndex(-1);
        scaCombo_->SetText(Number);
    } else if (!scaCombo_->Text().empty() && scaCombo_->ItemCount() > 0) {
        // Without Force, text that matches no item falls back to the first item.
        scaCombo_->SetItemIndex(0);
    }
}

std::vector<std::filesystem::path> VOrvSMSList::SCAFileCandidates() const {
    const std::filesystem::path file(scaFile_);
    // An empty name gives no candidates; a relative one is joined to each non-empty folder in
    // SCAFolders order.
    if (file.empty()) return {};
    if (file.is_absolute()) return {file};
    std::vector<std::filesystem::path> candidates;
    for (const auto& folder : SCAFolders)
        if (!folder.empty()) candidates.push_back(folder / file);
    return candidates;
}

void VOrvSMSList::LoadSCAFile() {
    if (!scaCombo_ || loading_) return;
    // The selection is read before the box is cleared so that the reload can select it again.
    const std::string remembered = GetSelectedSCA();
    scaCombo_->ClearAll();
    scaCombo_->SetDropDown();
    // When no list is read, the box stays with no items.
    if (const auto lines = ReadSmscList(SCAFileCandidates())) scaCombo_->SetItems(*lines);
    SelectSCA(remembered, false);
}

void VOrvSMSList::SetSCACombo(ISCAComboBox* Combo) {
    if (Combo == scaCombo_) return;
    // The old box is emptied before it is let go.
    if (scaCombo_) scaCombo_->ClearAll();
    scaCombo_ = Combo;
    LoadSCAFile();
}

void VOrvSMSList::SetSCAFile(const std::string& File) {
    if (File == scaFile_) return;
    scaFile_ = File;
    LoadSCAFile();
}

}  // namespace qv
