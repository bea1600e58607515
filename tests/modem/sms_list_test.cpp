// The SMS list: records by storage and index, the next work it names, its
// notices and batches, its view and its service-centre box.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "modem/sms_list.h"
#include "tests/debug_alerts.h"
#include "tests/test_util.h"

namespace qv {
namespace {

// Stores whatever the list writes to a row, so tests can read back the image, caption, state and
// text, and the record bound to that row.
class FakeRow : public ISMSListRow {
public:
    void SetImageIndex(int Index) override { image = Index; }
    void SetCaption(const std::string& Caption) override { caption = Caption; }
    void SetSubItems(const std::string& State, const std::string& Text) override {
        state = State;
        text = Text;
    }
    VOrvSMSRecord* Data() const override { return data; }
    void SetData(VOrvSMSRecord* Record) override { data = Record; }

    int image = -1;
    std::string caption, state, text;
    VOrvSMSRecord* data = nullptr;
};

// A view with a fixed width of 400, which the column-width checks depend on. Rows are owned here
// through unique_ptr, so a row pointer stays valid until DeleteRow erases it.
class FakeView : public ISMSListView {
public:
    void SetUpReport() override { reports++; }
    void SetColumns(const std::vector<TSMSListColumn>& Columns) override { columns = Columns; }
    void SetColumnWidth(int Column, int Width) override { columns.at(static_cast<std::size_t>(Column)).Width = Width; }
    int ColumnWidth(int Column) const override { return columns.at(static_cast<std::size_t>(Column)).Width; }
    int ViewWidth() const override { return 400; }
    ISMSListRow* AddRow() override {
        rows.push_back(std::make_unique<FakeRow>());
        return rows.back().get();
    }
    void DeleteRow(ISMSListRow* Row) override {
        // The deletion hook runs before the row is erased, so the list sees the row while it still
        // exists and can compare it with its record's own row.
        if (hook) hook(this, Row);
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const auto& r) { return r.get() == Row; }), rows.end());
    }
    int RowCount() const override { return static_cast<int>(rows.size()); }
    ISMSListRow* Row(int Index) const override { return rows.at(static_cast<std::size_t>(Index)).get(); }
    void Repaint() override { repaints++; }
    void SetItemDeletion(TItemDeletion Hook) override { hook = std::move(Hook); }

    // Linear search by bound record. It throws when no row holds the record, so a test fails
    // instead of reading a dangling row.
    FakeRow& RowOf(const VOrvSMSRecord* r) {
        for (const auto& row : rows)
            if (row->data == r) return *row;
        throw std::runtime_error("no row");
    }

    int reports = 0, repaints = 0;
    std::vector<TSMSListColumn> columns;
    std::vector<std::unique_ptr<FakeRow>> rows;
    TItemDeletion hook;
};

// Selecting an index copies that item into the text, as a drop-down would. A negative index leaves
// the text as it was, which lets a number with no matching line stay visible.
class FakeCombo : public ISCAComboBox {
public:
    void ClearAll() override {
        items.clear();
        text.clear();
        index = -1;
    }
    void SetDropDown() override { dropDown = true; }
    void SetItems(const std::vector<std::string>& Items) override { items = Items; }
    int ItemCount() const override { return static_cast<int>(items.size()); }
    std::string Item(int Index) const override { return items.at(static_cast<std::size_t>(Index)); }
    int ItemIndex() const override { return index; }
    void SetItemIndex(int Index) override {
        index = Index;
        if (Index >= 0) text = items.at(static_cast<std::size_t>(Index));
    }
    std::string Text() const override { return text; }
    void SetText(const std::string& Text) override { text = Text; }

    std::vector<std::string> items;
    std::string text;
    int index = -1;
    bool dropDown = false;
};

// Every call is recorded with its flags and answers IDOK, so code that shows an error carries on
// without a real dialog.
class RecordingBoxes : public IMessageBox {
public:
    int MessageBox(const std::string& Text, unsigned Flags) override {
        shown.push_back({Text, Flags});
        return IDOK;
    }
    std::vector<std::pair<std::string, unsigned>> shown;
};

// The first two "PC" records both ask for index 0 yet come back as distinct records, captioned 1
// and 2 by creation. An empty storage name, by contrast, returns the same record each time and is
// captioned "PC: ?". With pc1, pc2, the unnamed record and SM 3, the list holds 4 records.
TEST(SmsList, RecordsByStorageAndIndex) {
    FakeView view;
    VOrvSMSList list;
    list.SetListView(&view);
    VOrvSMSRecord* pc1 = list.GetOrCreateRecord("PC", 0);
    VOrvSMSRecord* pc2 = list.GetOrCreateRecord("PC", 0);
    EXPECT_NE(pc1, pc2);
    EXPECT_EQ(view.RowOf(pc1).caption, "PC: 1");
    EXPECT_EQ(view.RowOf(pc2).caption, "PC: 2");
    VOrvSMSRecord* unnamed = list.GetOrCreateRecord("", 0);
    EXPECT_EQ(list.GetOrCreateRecord("", 0), unnamed) << "an empty storage is PC, keeping index 0";
    EXPECT_EQ(view.RowOf(unnamed).caption, "PC: ?");
    VOrvSMSRecord* sm3 = list.GetOrCreateRecord("SM", 3);
    EXPECT_EQ(list.GetOrCreateRecord("SM", 3), sm3);
    EXPECT_EQ(view.RowOf(sm3).caption, "SM: 3");
    EXPECT_EQ(view.RowOf(sm3).image, 0);
    EXPECT_EQ(list.FindRecord("SM", 3), sm3);
    EXPECT_EQ(list.FindRecord("sm", 3), nullptr) << "storage names compare exactly";
    EXPECT_EQ(list.KeyOf(sm3), "SM: 3");
    EXPECT_EQ(list.RecordCount(), 4);
    list.DeleteRecords("SM", 3);
    EXPECT_EQ(list.FindRecord("SM", 3), nullptr);
    // Deleting the record also removes its row, leaving 3 of the 4 rows.
    EXPECT_EQ(view.RowCount(), 3) << "the row goes with its record";
}

TEST(SmsList, RowsShowStateAndText) {
    FakeView view;
    VOrvSMSList list;
    list.SetListView(&view);
    VOrvSMSRecord* r = list.GetOrCreateRecord("SM", 3);
    r->SetState(smsStateUnsent);
    r->SetKind(smsKindSubmit);
    r->SetText("hello");
    const FakeRow& row = view.RowOf(r);
    // The row image is the state's number, so a state change alone is enough to change the icon.
    EXPECT_EQ(row.image, smsStateUnsent);
    EXPECT_EQ(row.state, SMSStateDefaultText(smsStateUnsent));
    EXPECT_EQ(row.text, "hello");
    // The view: three columns, the text column taking the rest.
    ASSERT_EQ(view.columns.size(), 3u);
    EXPECT_EQ(view.columns[0].Caption, "Id");
    EXPECT_EQ(view.columns[1].Caption, "Stav");
    // The text column takes the view width less the other two columns and 20: 400 - 60 - 60 - 20 =
    // 260.
    EXPECT_EQ(view.columns[2].Width, 400 - 60 - 60 - 20);
    list.SetShowSMSStateAsText(false);
    // Hiding the state text sets that column to 0 and gives its 60 to the text column, which
    // becomes 400 - 60 - 20 = 320.
    EXPECT_EQ(view.columns[1].Width, 0);
    EXPECT_EQ(view.columns[2].Width, 400 - 60 - 20);
}

// Records created before any view get their rows when a view is attached. Moving to another view
// clears the record pointers in the old view's rows, so a later deletion there cannot touch a live
// record.
TEST(SmsList, AViewSetLaterShowsTheRecordsAlreadyThere) {
    FakeView view, other;
    VOrvSMSList list;
    VOrvSMSRecord* r = list.GetOrCreateRecord("SM", 1);
    list.SetListView(&view);
    EXPECT_EQ(view.RowOf(r).caption, "SM: 1");
    list.SetListView(&other);
    EXPECT_EQ(view.rows[0]->data, nullptr) << "the old view's rows lose their records";
    EXPECT_EQ(other.RowOf(r).caption, "SM: 1");
}

TEST(SmsList, ADeletedRowBoundToAnotherRecordIsReported) {
    FakeView view;
    RecordingBoxes boxes;
    VOrvSMSList list;
    list.MessageBoxes = &boxes;
    list.SetListView(&view);
    VOrvSMSRecord* a = list.GetOrCreateRecord("SM", 1);
    VOrvSMSRecord* b = list.GetOrCreateRecord("SM", 2);
    // A stray row that claims record a.
    ISMSListRow* stray = view.AddRow();
    stray->SetData(a);
    view.DeleteRow(stray);
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The error box is shown once, with the error icon flag set, and a stays bound to its own row.
    EXPECT_EQ(boxes.shown[0].first, "VOrvSMSList.ListViewItemDeletion: item<>item");
    EXPECT_EQ(boxes.shown[0].second & MB_ICONERROR, MB_ICONERROR);
    EXPECT_EQ(a->ListItem(), &view.RowOf(a));
    // Its own row going away unbinds the record.
    view.DeleteRow(b->ListItem());
    EXPECT_EQ(b->ListItem(), nullptr);
    EXPECT_EQ(boxes.shown.size(), 1u);
}

// A storage not yet listed counts as pending work. Adding SM twice registers it once, and each new
// storage raises one vioAdded change. After MarkAllUnlisted, SM and ME give 2 pending, while a new
// PC storage leaves the count at 2.
TEST(SmsList, UnlistedStoragesArePendingWork) {
    std::vector<std::pair<std::string, VOrvItemOperation>> changes;
    VOrvSMSList list;
    list.OnStorageChange = [&](const void*, const std::string& name, VOrvItemOperation op) {
        changes.push_back({name, op});
    };
    list.GetOrAddStorage("SM");
    list.GetOrAddStorage("ME");
    list.GetOrAddStorage("SM");
    EXPECT_EQ(list.StorageCount(), 2);
    EXPECT_TRUE(list.HasPendingOperations());
    list.FindStorage("SM")->SetListed(true);
    EXPECT_TRUE(list.HasPendingOperations());
    list.FindStorage("ME")->SetListed(true);
    EXPECT_FALSE(list.HasPendingOperations());
    list.MarkAllUnlisted();
    EXPECT_EQ(list.PendingOperations(), 2);
    list.GetOrAddStorage("PC");
    EXPECT_EQ(list.PendingOperations(), 2) << "the PC's storage is never listed";
    EXPECT_EQ(changes, (std::vector<std::pair<std::string, VOrvItemOperation>>{
                           {"SM", vioAdded}, {"ME", vioAdded}, {"PC", vioAdded}}));
    {
        // PendingDone on a list with nothing pending raises exactly one debug alert, and the count
        // stays at 0.
        test::ExpectDebugAlerts alert(1);
        VOrvSMSList empty;
        empty.PendingDone();
        EXPECT_EQ(empty.PendingOperations(), 0);
    }
}

// Each case lists records in state 0, asks starting from SM and checks the storage and index
// returned. Index 0 means "list the storage whole" when it holds more than one such record. PC
// records never lead to a read.
TEST(SmsList, NextToRead) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> unknown;  // records in state 0
        std::string storage;
        bool answer;
        std::string storageAfter;
        int index;
    } cases[] = {
        {"none", {}, "SM", false, "SM", -1},
        {"one", {{"SM", 7}}, "SM", true, "SM", 7},
        {"two: list all", {{"SM", 7}, {"SM", 9}}, "SM", true, "SM", 0},
        {"elsewhere, one", {{"ME", 4}}, "SM", true, "ME", 4},
        {"elsewhere, two", {{"ME", 4}, {"SM", 2}, {"ME", 5}}, "SM", true, "ME", 0},
        {"PC is never read", {{"PC", 3}}, "SM", false, "SM", -1},
    };
    for (const Case& c : cases) {
        VOrvSMSList list;
        // Both storages are marked listed, so only the unknown records decide the answer.
        for (const char* s : {"SM", "ME"}) list.GetOrAddStorage(s)->SetListed(true);
        for (const auto& [storage, index] : c.unknown) list.GetOrCreateUnknown(storage, index);
        std::string storage = c.storage;
        // The index starts at 99 so a result that sets it, even to -1, is visible.
        int index = 99;
        EXPECT_EQ(list.NextToRead(storage, index, true), c.answer) << c.name;
        EXPECT_EQ(storage, c.storageAfter) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
    // An unlisted storage is listed whole, the given one first.
    VOrvSMSList list;
    list.GetOrAddStorage("ME");
    std::string storage = "SM";
    int index = 5;
    EXPECT_TRUE(list.NextToRead(storage, index, false));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(list.FindStorage("SM")) << "asking registers the storage";
    list.FindStorage("SM")->SetListed(true);
    EXPECT_TRUE(list.NextToRead(storage, index, true));
    EXPECT_EQ(storage, "ME");
    EXPECT_EQ(index, 0);
}

// Records are marked in the order SM 5, SM 2, ME 1, SM 8.
TEST(SmsList, NextToDeleteGoesUpByIndex) {
    VOrvSMSList list;
    for (const auto& [s, i] : std::vector<std::pair<std::string, int>>{{"SM", 5}, {"SM", 2}, {"ME", 1}, {"SM", 8}})
        list.GetOrCreateRecord(s, i)->MarkForDelete();
    std::string storage = "SM";
    int index = -1;
    std::vector<int> seen;
    while (list.NextToDelete(storage, index) && storage == "SM") seen.push_back(index);
    EXPECT_EQ(seen, (std::vector<int>{5, 8})) << "one poll goes up, the lower ones wait";
    // From a storage with no marked records, the answer is SM 5, the first record marked.
    storage = "SR";
    index = -1;
    EXPECT_TRUE(list.NextToDelete(storage, index)) << "elsewhere: the first one";
    EXPECT_EQ(storage, "SM");
    EXPECT_EQ(index, 5);
}

// Two records with the same number and text, one on the PC and one in SM, both prepared. Without
// any pending request, NextToSend finds nothing.
TEST(SmsList, NextToSendAndFindByPDU) {
    VOrvSMSList list;
    VOrvSMSRecord* local = list.GetOrCreateRecord("PC", 0);
    local->SetState(smsStateUnsent);
    local->SetKind(smsKindSubmit);
    local->SetPhone("+4567");
    local->SetText("abc");
    local->preparePDUpart(0);
    VOrvSMSRecord* stored = list.GetOrCreateRecord("SM", 2);
    stored->SetState(smsStateUnsent);
    stored->SetKind(smsKindSubmit);
    stored->SetPhone("+4567");
    stored->SetText("abc");
    stored->preparePDUpart(0);

    VOrvSMSRecord* record = nullptr;
    std::string storage = "SM";
    bool write = true;
    EXPECT_FALSE(list.NextToSend(record, storage, write));
    local->AddPending(kSmsWantWrite, "ME");
    stored->AddPending(kSmsWantSend, "+4567");
    storage = "SM";
    // Asked from SM, the send request on the SM record wins. The storage argument is replaced by
    // that request's target, the number, and write is false.
    ASSERT_TRUE(list.NextToSend(record, storage, write));
    EXPECT_EQ(record, stored) << "a request in the given storage first";
    EXPECT_EQ(storage, "+4567");
    EXPECT_FALSE(write);
    storage = "ME";
    // Asked from ME, the write request on the PC record is chosen, keeping ME as the storage with
    // write true.
    ASSERT_TRUE(list.NextToSend(record, storage, write));
    EXPECT_EQ(record, local);
    EXPECT_EQ(storage, "ME");
    EXPECT_TRUE(write);

    // Both records were built from the same fields, so this one PDU text matches either of them.
    const std::string pdu = local->GetPDUText();
    EXPECT_EQ(list.FindByPDU(pdu, "SM", false, false), stored) << "without requests: the one in the storage";
    EXPECT_EQ(list.FindByPDU(pdu, "ME", true, true), local) << "the write request for exactly that storage";
    EXPECT_EQ(list.FindByPDU(pdu, "SM", true, true), nullptr);
    EXPECT_EQ(list.FindByPDU(pdu, "XX", false, true), stored) << "send work: the last one found";
    // The text changes but no new PDU part is prepared, so the stored record no longer matches and
    // the search falls back to the PC record.
    stored->SetText("abd");
    EXPECT_EQ(list.FindByPDU(pdu, "SM", false, false), local) << "a record not prepared is passed over";
}

// Adding the same listener twice registers it once. Notices go to the most recently added listener
// first. In these traces op 1 is an addition, 2 a change and 3 a removal.
TEST(SmsList, NoticesAndBatches) {
    std::vector<std::string> heard;
    VOrvSMSList list;
    TNotifySMSEvent first = [&](VOrvSMSList*, VOrvItemOperation op, VOrvSMSRecord* r) {
        heard.push_back("1:" + std::to_string(op) + ":" + list.KeyOf(r));
    };
    TNotifySMSEvent second = [&](VOrvSMSList*, VOrvItemOperation op, VOrvSMSRecord*) {
        heard.push_back("2:" + std::to_string(op));
    };
    list.AddListener(&first);
    list.AddListener(&second);
    list.AddListener(&first);
    EXPECT_EQ(list.ListenerCount(), 2);

    list.GetOrCreateRecord("SM", 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"2:1", "1:1:SM: 1"})) << "the last registered first";
    heard.clear();

    // Inside a batch, a removal is reported at once. Additions and changes are held until
    // EndUpdate, which sends one notice per record in index order.
    list.BeginUpdate();
    VOrvSMSRecord* r = list.GetOrCreateRecord("SM", 2);
    r->SetState(smsStateReceived);
    // The record added and removed within the batch gets only its removal notice, none at
    // EndUpdate.
    VOrvSMSRecord* gone = list.GetOrCreateRecord("SM", 3);
    // Record 0 is SM 1 from before the batch, so at EndUpdate it reports a change (2). The new SM
    // 2 reports only its addition (1), although its state also changed.
    list.GetRecord(0)->SetState(smsStateRead);
    list.DeleteRecord(gone);
    EXPECT_EQ(heard, (std::vector<std::string>{"2:3", "1:3:SM: 3"})) << "a removal at once";
    heard.clear();
    list.EndUpdate();
    EXPECT_EQ(heard, (std::vector<std::string>{"2:2", "1:2:SM: 1", "2:1", "1:1:SM: 2"}))
        << "one notice each, added wins over changed, in index order";

    list.RemoveListener(&second);
    heard.clear();
    // Outside a batch a change reaches the remaining listener at once.
    r->SetState(smsStateRead);
    EXPECT_EQ(heard, (std::vector<std::string>{"1:2:SM: 2"}));
    list.RemoveListener(&first);
}

TEST(SmsList, ServiceCentreBox) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "user");
    std::filesystem::create_directories(dir / "data");
    test::WriteFile(dir / "data" / "orv_smsc.ini", "+4567\r\nOperator\r\nOther \"+420603052000\"\r\nMore +420 602 909 909\r\n");
    // A file in the working folder is never read.
    test::WriteFile(dir / "orv_smsc.ini", "+999\r\n");
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());

    FakeCombo box;
    VOrvSMSList list;
    list.SCAFolders = {dir / "user", dir / "data"};
    box.SetText("+420603052000");
    list.SetSCACombo(&box);
    EXPECT_TRUE(box.dropDown);
    ASSERT_EQ(box.items.size(), 4u) << "from the data folder";
    EXPECT_EQ(box.index, 2) << "the number the box showed stays selected";

    list.SelectSCA("+4567", true);
    EXPECT_EQ(box.index, 0);
    list.SelectSCA("+420603052000", true);
    EXPECT_EQ(box.index, 2) << "the number ending an operator's line";
    EXPECT_EQ(list.GetSelectedSCA(), "+420603052000");
    list.SelectSCA("+420 602 909 909", false);
    EXPECT_EQ(box.index, 3);
    // A number on no line clears the selection and shows the number as typed.
    list.SelectSCA("+111", true);
    EXPECT_EQ(box.index, -1);
    EXPECT_EQ(box.text, "+111");
    box.SetText(" +222 x");
    // The selected centre is taken from the text with the leading space and the trailing word
    // dropped.
    EXPECT_EQ(list.GetSelectedSCA(), "+222");
    list.SelectSCA("", false);
    EXPECT_EQ(box.index, 0) << "a text and no match: the first line";

    // The user's folder comes first; the selection survives a reload.
    list.SelectSCA("+420603052000", true);
    // A file in the user folder now exists. Reloading picks it over the data folder, and the
    // selected number is found again on its single line.
    test::WriteFile(dir / "user" / "orv_smsc.ini", "Mine +420603052000\r\n");
    list.SetSCAFile("orv_smsc.ini");
    list.LoadSCAFile();
    EXPECT_EQ(box.items, std::vector<std::string>{"Mine +420603052000"});
    EXPECT_EQ(box.index, 0);
    std::filesystem::current_path(cwd);
}

// With the settings root set, the first candidate is the user folder under it, then the built-in
// data folder. An absolute file name set explicitly becomes the only candidate.
TEST(SmsList, TheCentresFileIsLookedForInTheUsersFolderThenTheDataFolder) {
    test::TempDir dir;
    test::ScopedEnv root("QVINIT_SETTINGS_ROOT", dir.path().string());
    VOrvSMSList list;
    EXPECT_EQ(list.SCAFileCandidates(), (std::vector<std::filesystem::path>{
                                            dir / "user" / "orv_smsc.ini",
                                            std::filesystem::path(QV_DATA_DIR) / "orv_smsc.ini"}));
    list.SetSCAFile("/etc/elsewhere.ini");
    EXPECT_EQ(list.SCAFileCandidates(), std::vector<std::filesystem::path>{"/etc/elsewhere.ini"});
}

// Slot 6 starts empty. After it and slot 0 are set, Assign copies the slots into another
// dispatcher.
TEST(SmsList, Breakers) {
    VOrvSMSList list;
    EXPECT_EQ(list.Breakers().Get(VOrvSMS_BreakerDispatcher::FmtBeginFirst), "%N/%T:");
    EXPECT_EQ(list.Breakers().Get(VOrvSMS_BreakerDispatcher::FmtEndNotLast), " >%M");
    EXPECT_EQ(list.Breakers().Get(VOrvSMS_BreakerDispatcher::FmtEndLast), "");
    EXPECT_EQ(list.Breakers().Get(6), "");
    list.Breakers().Set(6, "x");
    list.Breakers().Set(0, "<");
    VOrvSMS_BreakerDispatcher copy;
    copy.Assign(list.Breakers());
    EXPECT_EQ(copy.Get(0), "<");
}

// Destroying the list notifies a removal (3) for each of its two records, then a removal of the SM
// storage, in that order. The pending write request to ME produces no storage notice.
TEST(SmsList, DestructionRemovesEverything) {
    std::vector<std::string> heard;
    TNotifySMSEvent listener = [&](VOrvSMSList*, VOrvItemOperation op, VOrvSMSRecord*) {
        heard.push_back(std::to_string(op));
    };
    {
        VOrvSMSList list;
        list.AddListener(&listener);
        list.OnStorageChange = [&](const void*, const std::string& name, VOrvItemOperation op) {
            heard.push_back(name + std::to_string(op));
        };
        list.GetOrAddStorage("SM");
        list.GetOrCreateRecord("SM", 1)->AddPending(kSmsWantWrite, "ME");
        list.GetOrCreateRecord("SM", 2);
        heard.clear();
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"3", "3", "SM3"}));
}

}  // namespace
}  // namespace qv
