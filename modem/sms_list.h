// The SMS list: the short messages of a GSM modem and of the PC, indexed by
// storage and index, with the storages the modem offers. It answers the SMS
// handler's questions about the next work (what to list, read, delete, send
// or store), keeps a count of pending operations that holds the modem back
// from ready, notifies its listeners of added, changed and removed messages
// (with update batches), and optionally shows the messages in a view with a
// state picture and text, and fills a box with service-centre numbers.
//
// The view and the box are reached through ISMSListView and ISCAComboBox;
// their Qt adapters live in modem/gui/. No window of the program makes
// either: the SMS handler makes a list without them when the modem has none.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "modem/item_operation.h"
#include "modem/sms_record.h"

namespace qv {

class IMessageBox;
class ITextSource;
class VOrvSMSList;

// A row of the view; the row's data refers back to its record.
class ISMSListRow {
public:
    virtual ~ISMSListRow() = default;
    virtual void SetImageIndex(int Index) = 0;
    virtual void SetCaption(const std::string& Caption) = 0;
    // The sub-items: the state text and the message text.
    virtual void SetSubItems(const std::string& State, const std::string& Text) = 0;
    virtual VOrvSMSRecord* Data() const = 0;
    virtual void SetData(VOrvSMSRecord* Record) = 0;
};

struct TSMSListColumn {
    std::string Caption;
    int Width = 0;
};

// The list view that shows the records: a report with one row per record,
// whose image is the record's state (the ten state pictures, in state
// order).
class ISMSListView {
public:
    using TItemDeletion = std::function<void(ISMSListView* View, ISMSListRow* Row)>;

    virtual ~ISMSListView() = default;
    // Report style, row selection, read-only, the state pictures as its
    // small images.
    virtual void SetUpReport() = 0;
    // Replaces the columns.
    virtual void SetColumns(const std::vector<TSMSListColumn>& Columns) = 0;
    virtual void SetColumnWidth(int Column, int Width) = 0;
    virtual int ColumnWidth(int Column) const = 0;
    virtual int ViewWidth() const = 0;
    // A new row, owned by the view.
    virtual ISMSListRow* AddRow() = 0;
    // The item-deletion hook runs, then the row is freed.
    virtual void DeleteRow(ISMSListRow* Row) = 0;
    virtual int RowCount() const = 0;
    virtual ISMSListRow* Row(int Index) const = 0;
    virtual void Repaint() = 0;
    // The item-deletion hook (empty: none).
    virtual void SetItemDeletion(TItemDeletion Hook) = 0;
};

// The service-centre box: a drop-down box with an edit line.
class ISCAComboBox {
public:
    virtual ~ISCAComboBox() = default;
    // Empties its text and its items.
    virtual void ClearAll() = 0;
    virtual void SetDropDown() = 0;
    virtual void SetItems(const std::vector<std::string>& Items) = 0;
    virtual int ItemCount() const = 0;
    virtual std::string Item(int Index) const = 0;
    // -1: no item selected.
    virtual int ItemIndex() const = 0;
    virtual void SetItemIndex(int Index) = 0;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& Text) = 0;
};

// A storage of the phone as the list knows it.
class VOrvSMSStorage {
public:
    VOrvSMSStorage(VOrvSMSList& List, const std::string& Name);
    ~VOrvSMSStorage();
    VOrvSMSStorage(const VOrvSMSStorage&) = delete;
    VOrvSMSStorage& operator=(const VOrvSMSStorage&) = delete;

    const std::string& Name() const { return name_; }
    // Nothing left to list in it; true for "PC" and ignored storages. An
    // unlisted storage counts as one pending operation of its list.
    bool Listed() const { return listed_; }
    void SetListed(bool Value);
    int Total() const { return total_; }
    int Used() const { return used_; }
    // Store; answer whether the value changed.
    bool SetTotal(int Value);
    bool SetUsed(int Value);

private:
    VOrvSMSList* list_;
    std::string name_;
    bool listed_ = false;
    int total_ = -1;
    int used_ = -1;
};

// The texts put around each part when a long text is cut into parts.
class VOrvSMS_BreakerDispatcher {
public:
    enum : int {
        FmtBeginSingle = 0,
        FmtEndSingle = 1,
        FmtBeginFirst = 2,
        FmtEndNotLast = 3,
        FmtBeginNotFirst = 4,
        FmtEndLast = 5,
    };
    VOrvSMS_BreakerDispatcher();
    // An index outside 0..5 reads empty and writes nothing.
    std::string Get(int Index) const;
    void Set(int Index, const std::string& Value);
    void Assign(const VOrvSMS_BreakerDispatcher& Source) { formats_ = Source.formats_; }

private:
    std::vector<std::string> formats_;
};

using VSMSMessageStateChange = std::function<void(VOrvSMSList* List, VOrvSMSRecord* Record)>;
using TStringOperationEvent =
    std::function<void(const void* Sender, const std::string& Value, VOrvItemOperation Operation)>;
using TNotifySMSEvent = std::function<void(VOrvSMSList* List, VOrvItemOperation Operation, VOrvSMSRecord* Record)>;

class VOrvSMSList {
public:
    // Makes the records; VOrvSMSRecord by default.
    using TRecordFactory = std::function<std::unique_ptr<VOrvSMSRecord>()>;

    VOrvSMSList();
    ~VOrvSMSList();
    VOrvSMSList(const VOrvSMSList&) = delete;
    VOrvSMSList& operator=(const VOrvSMSList&) = delete;

    // ---------------------------------------------------------- published

    ISMSListView* GetListView() const { return view_; }
    // Hooks the view's item deletion and sets it up; a view being replaced
    // loses the hook and the data of all its rows first. The view (and the
    // box) must outlive the list or be taken from it first.
    void SetListView(ISMSListView* View);
    bool UpdateOften = false;
    // Accept every protocol identifier when parsing.
    bool UnknownPIDisOK = false;
    VSMSMessageStateChange OnMessageStateChange;
    bool GetShowSMSStateAsText() const { return showStateAsText_; }
    void SetShowSMSStateAsText(bool Value);
    TStringOperationEvent OnStorageChange;
    VOrvSMS_BreakerDispatcher& Breakers() { return breakers_; }
    void SetBreakers(const VOrvSMS_BreakerDispatcher& Source) { breakers_.Assign(Source); }
    ISCAComboBox* GetSCACombo() const { return scaCombo_; }
    void SetSCACombo(ISCAComboBox* Combo);
    const std::string& GetSCAFile() const { return scaFile_; }
    void SetSCAFile(const std::string& File);
    ITextSource* Language = nullptr;
    std::string LangSection = "SMSList";
    // The message box of ListViewItemDeletion.
    IMessageBox* MessageBoxes = nullptr;
    // Where a relative SCAFile is looked for, in order (the user's
    // configuration folder, then the program's data folder).
    std::vector<std::filesystem::path> SCAFolders;
    TRecordFactory RecordFactory;

    // ------------------------------------------------------------ loading

    void BeginLoad() { loading_ = true; }
    // Sets up the view and the service-centre box when a view is set.
    void Loaded();
    bool IsLoading() const { return loading_; }

    // ------------------------------------------------------------ records

    int RecordCount() const { return static_cast<int>(records_.size()); }
    VOrvSMSRecord* GetRecord(int I) const;
    VOrvSMSStorage* GetStorage(int I) const;
    int StorageCount() const { return static_cast<int>(storages_.size()); }
    VOrvSMSRecord* FindRecord(const std::string& Storage, int Index) const;
    // "PC" with index 0 gets the next PC number; an empty storage is "PC".
    VOrvSMSRecord* GetOrCreateRecord(std::string Storage, int Index);
    // GetOrCreateRecord, then state 0.
    VOrvSMSRecord* GetOrCreateUnknown(const std::string& Storage, int Index);
    void DeleteRecord(VOrvSMSRecord* Record);
    void DeleteRecords(const std::string& Storage, int Index);
    // A read of Storage ended without a message for these records: the ones
    // still being checked at Index (at every index below 1 when Index is
    // below 1) are given up, or every poll would read them again.
    void GiveUpUnread(const std::string& Storage, int Index);
    VOrvSMSRecord* FindByPDU(const std::string& PduText, const std::string& Storage, bool Writes,
                             bool PendingRequired);
    // The record's key in the index ("SM: 3"), or empty when it is not in it.
    std::string KeyOf(const VOrvSMSRecord* Record) const;

    // ----------------------------------------------------------- storages

    VOrvSMSStorage* FindStorage(const std::string& Name) const;
    VOrvSMSStorage* GetOrAddStorage(const std::string& Name);
    // Every storage will be listed again.
    void MarkAllUnlisted();

    // ---------------------------------------------------------- next work

    bool NextToRead(std::string& Storage, int& Index, bool PreferUnlisted);
    // Index holds the previous answer (-1 to start).
    bool NextToDelete(std::string& Storage, int& Index);
    bool NextToSend(VOrvSMSRecord*& Record, std::string& Storage, bool& IsWrite);

    // ---------------------------------------------------- pending, notices

    void PendingAdd() { ++pending_; }
    void PendingDone();
    bool HasPendingOperations() const { return pending_ > 0; }
    int PendingOperations() const { return pending_; }
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    void Notify(VOrvItemOperation Operation, VOrvSMSRecord* Record);
    // Adds once; removal moves the last entry into the place.
    void AddListener(TNotifySMSEvent* Listener);
    void RemoveListener(TNotifySMSEvent* Listener);
    int ListenerCount() const { return static_cast<int>(listeners_.size()); }

    // ------------------------------------------------------------ the view

    // The language text of Key (Key + "_" + Index for an Index of 0 or
    // more), the default without a language.
    std::string GetText(const std::string& Key, const std::string& Default, int Index) const;
    void RefreshView();
    void ListViewItemDeletion(ISMSListView* View, ISMSListRow* Item);

    // ------------------------------------------------ service-centre box

    std::string GetSelectedSCA() const;
    void SelectSCA(const std::string& Number, bool Force);
    void LoadSCAFile();
    // Where SCAFile is read from: an absolute name as it stands, a relative
    // one from the first of SCAFolders that holds it.
    std::vector<std::filesystem::path> SCAFileCandidates() const;

private:
    friend class VOrvSMSRecord;
    friend class VOrvSMSStorage;

    struct TEntry {
        std::string key;
        std::unique_ptr<VOrvSMSRecord> record;
    };

    void SetUpView();
    void SetTextColumnWidth();
    // Frees a record that is already out of the index.
    void Destroy(std::unique_ptr<VOrvSMSRecord> Record);
    // Takes the record out of the index and answers it.
    std::unique_ptr<VOrvSMSRecord> Unlink(VOrvSMSRecord* Record);
    void NextPCIndex(int& Index);

    ISMSListView* view_ = nullptr;
    ISCAComboBox* scaCombo_ = nullptr;
    std::string scaFile_ = "orv_smsc.ini";
    bool showStateAsText_ = true;
    bool loading_ = false;
    bool destroying_ = false;
    VOrvSMS_BreakerDispatcher breakers_;
    int updateCount_ = 0;
    int pcCounter_ = 0;
    std::vector<TEntry> records_;
    std::vector<std::unique_ptr<VOrvSMSStorage>> storages_;
    int pending_ = 0;
    std::vector<TNotifySMSEvent*> listeners_;
};

}  // namespace qv
