// The image of the SIM card's file system: the tree of known files, finding
// and adding files, what a status says in either layout, and how pieces of
// contents make a file complete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hex_text.h"
#include "modem/sim_files.h"

namespace qv {
namespace {

// Collects each pointer the record passes to OnNotify. The record passes nullptr for a change to
// the whole tree, such as a rebuild, an added file or a new availability.
struct Notices {
    explicit Notices(VOrvModemPerifRecord_SIM& record) {
        record.OnNotify = [this](VOrvSIMfile* f) { files.push_back(f); };
    }
    std::vector<VOrvSIMfile*> files;
};

// Reduces files to their ids, so a list of children compares as plain numbers.
std::vector<std::uint16_t> IdsOf(const std::vector<VOrvSIMfile*>& files) {
    std::vector<std::uint16_t> ids;
    for (const auto* f : files) ids.push_back(f->FileId());
    return ids;
}

// Rebuild drops a file added by hand, sets availability back to unknown and gives one tree notice.
// The files then follow the table's nonzero rows in order and hang in the tree below the master
// file 3F00. For example, DF Telecom 7F10 holds 15 files from 6F3A to 6F4E, and DF GSM 7F20 holds
// 38.
TEST(SimFiles, RebuildMakesTheTreeOfTheTable) {
    VOrvModemPerifRecord_SIM record;
    Notices notices(record);
    record.AddFile(0x6F99, {}, {});
    record.SetAvailability(kSIMAccessWorks);
    // The AddFile and SetAvailability above also notify, so the list is cleared to leave only what
    // Rebuild says.
    notices.files.clear();
    record.Rebuild();
    EXPECT_EQ(notices.files, std::vector<VOrvSIMfile*>{nullptr});
    EXPECT_EQ(record.Availability(), kSIMAccessUnknown);

    // 71 rows: 60 files, in table order, and 11 that end a level.
    const auto table = SIMfileTable();
    ASSERT_EQ(table.size(), 71u);
    std::vector<std::uint16_t> rows;
    // Rows with id 0 only end a level, so skipping them leaves the 60 file ids in table order.
    for (const auto& r : table)
        if (r.id != 0) rows.push_back(r.id);
    const auto& files = record.Files();
    ASSERT_EQ(files.size(), 60u);
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(files[i]->FileId(), rows[i]) << i;
    EXPECT_EQ(record.FindFile(0x6F99), nullptr);

    const VOrvSIMfile& mf = *record.FindFile(0x3F00);
    EXPECT_NE(dynamic_cast<const VOrvSIMfileM*>(&mf), nullptr);
    EXPECT_EQ(mf.Parent(), nullptr);
    EXPECT_EQ(IdsOf(mf.Children()), (std::vector<std::uint16_t>{0x2F05, 0x2FE2, 0x7F10, 0x7F20, 0x7F21, 0x7F22}));
    const VOrvSIMfile& telecom = *record.FindFile(0x7F10);
    EXPECT_EQ(telecom.Children().size(), 15u);
    EXPECT_EQ(telecom.Children().front()->FileId(), 0x6F3A);
    EXPECT_EQ(telecom.Children().back()->FileId(), 0x6F4E);
    const VOrvSIMfile& gsm = *record.FindFile(0x7F20);
    ASSERT_EQ(gsm.Children().size(), 38u);
    // The first five children of DF GSM are DFs with no children of their own, so the table closes
    // each of their levels at once.
    for (std::size_t i = 0; i < 5; ++i) {
        const VOrvSIMfile* df = gsm.Children()[i];
        EXPECT_NE(dynamic_cast<const VOrvSIMfileD*>(df), nullptr);
        EXPECT_TRUE(df->Children().empty());
        EXPECT_EQ(df->Parent(), &gsm);
    }
    EXPECT_EQ(gsm.Children()[5]->FileId(), 0x6F05);
    EXPECT_EQ(gsm.Children().back()->FileId(), 0x6F53);
    EXPECT_TRUE(record.FindFile(0x7F21)->Children().empty());
    EXPECT_TRUE(record.FindFile(0x7F22)->Children().empty());

    const auto* adn = dynamic_cast<VOrvSIMfileE*>(record.FindFile(0x6F3A));
    ASSERT_NE(adn, nullptr);
    EXPECT_EQ(adn->Name(), "EF ADN");
    EXPECT_EQ(adn->Description(), "Abbreviated dialling numbers");
    EXPECT_EQ(adn->DisplayTemplate(), "A,b,x,pppppppppp,x,x");
    EXPECT_EQ(adn->Parent(), &telecom);
    EXPECT_EQ(record.FindFile(0x7F10)->Description(), "");
}

// GetEF returns only EFs. A DF id, an MF id or an unknown DF id gives null and adds nothing, while
// an unknown EF id is added and named "F" followed by its id in hex. AddFile returns a known file
// unchanged and ignores the name it is given. For a new file it uses the given name, or the same
// "F" form when the name is empty. Each addition gives one tree notice, and an added file has no
// parent and a description equal to its name.
TEST(SimFiles, FindAddAndGetEf) {
    struct Case {
        const char* what;
        std::uint16_t id;
        bool getEF;               // GetEF, else AddFile with the name below
        std::string name;
        bool found;               // a file comes back
        std::string nameAfter;    // its name
        bool added;               // the list grew (one notice)
    };
    const std::vector<Case> cases = {
        {"an EF of the table", 0x6F3A, true, {}, true, "EF ADN", false},
        {"a DF is no EF", 0x7F20, true, {}, false, {}, false},
        {"a master file's id", 0x3F01, true, {}, false, {}, false},
        {"a DF's id not in the table", 0x5F99, true, {}, false, {}, false},
        {"an EF not in the table", 0x6F99, true, {}, true, "F6F99", true},
        {"AddFile finds a known file", 0x7F20, false, "X", true, "DF Gsm", false},
        {"AddFile names a new file", 0x7F99, false, {}, true, "F7F99", true},
        {"AddFile keeps a given name", 0x1234, false, "Mine", true, "Mine", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VOrvModemPerifRecord_SIM record;
        record.Rebuild();
        Notices notices(record);
        // GetEF returns a pointer and AddFile a reference, so the address of AddFile's result is
        // taken to test both the same way.
        VOrvSIMfile* f = c.getEF ? record.GetEF(c.id) : &record.AddFile(c.id, c.name, {});
        ASSERT_EQ(f != nullptr, c.found);
        EXPECT_EQ(record.Files().size(), c.added ? 61u : 60u);
        EXPECT_EQ(notices.files, c.added ? std::vector<VOrvSIMfile*>{nullptr} : std::vector<VOrvSIMfile*>{});
        if (!f) continue;
        EXPECT_EQ(f->Name(), c.nameAfter);
        EXPECT_EQ(f->FileId(), c.id);
        if (!c.added) continue;
        EXPECT_EQ(f->Parent(), nullptr);
        EXPECT_EQ(f->Description(), c.nameAfter);
        EXPECT_EQ(record.FindFile(c.id), f);
    }
    // The class follows from the id.
    VOrvModemPerifRecord_SIM record;
    // Here 0x3F01 yields an MF, 0x5F01 a DF and 0x4F01 an EF, from the id alone and without any
    // rebuilt table.
    EXPECT_NE(dynamic_cast<VOrvSIMfileM*>(&record.AddFile(0x3F01, {}, {})), nullptr);
    EXPECT_NE(dynamic_cast<VOrvSIMfileD*>(&record.AddFile(0x5F01, {}, {})), nullptr);
    EXPECT_NE(dynamic_cast<VOrvSIMfileE*>(&record.AddFile(0x4F01, {}, {})), nullptr);
}

// Status bytes typed from GSM 11.11 9.2.1 and TS 31.101 11.1.1.3.
TEST(SimFiles, DescriptionsOfBothStatusLayouts) {
    struct Case {
        const char* what;
        char kind;  // M, D, E or B(ase)
        std::string status;
        std::string description;
    };
    const std::vector<Case> cases = {
        {"no status", 'D', "", "DF, status unknown"},
        {"a DF status of 14 bytes", 'D', "0000000A7F200200000000000993", "DF, status unknown"},
        {"16 bytes: no attempts", 'M', "000001003F0001000000000009930203", "Free=256, fileid=3F00, DFs=2, EFs=3"},
        {"17 bytes: the attempts bracket", 'D', "00000000" "7F100200000000000993000104",
         "Free=0, fileid=7F10, DFs=0, EFs=1, Attempts: []"},
        {"four codes, four status bytes", 'D', "000000007F2002000000000009930521040083" "8A838A",
         "Free=0, fileid=7F20, DFs=5, EFs=33, Attempts: [P1=3 U1=10 P2=3 U2=10]"},
        {"blocked and not initialised codes", 'D', "000000007F200200000000000993052102008380" "03",
         "Free=0, fileid=7F20, DFs=5, EFs=33, Attempts: [P1=3 U1=X P2=-]"},
        {"EF ADN", 'E', "00001B586F3A04001100440102011C",
         "size: 7000, fileid=6F3A, access=[R=1 W=1 I=A U=4 D=4], linear, recLen=28"},
        {"an invalidated EF", 'E', "0000008C6F3B04000100F40002011C",
         "size: 140, fileid=6F3B, access=[R=A W=1 I=A U=N D=4], INVALID, linear, recLen=28"},
        {"EF ACM, cyclic", 'E', "0000000F6F390440123E4401020303",
         "size: 15, fileid=6F39, access=[R=1 W=2 I=R U=4 D=4], cyclic, recLen=3"},
        {"a transparent EF", 'E', "0000000A2FE204000FE0E301020000",
         "size: 10, fileid=2FE2, access=[R=A W=N I=14 U=14 D=R], transparent, recLen=0"},
        {"an unknown structure", 'E', "0000000A2FE204000000000102050A",
         "size: 10, fileid=2FE2, access=[R=A W=A I=A U=A D=A], _unknown, recLen=10"},
        {"an EF status of 14 bytes", 'E', std::string("00001B586F3A04001100440102011C").substr(0, 28), "EF, status unknown"},
        {"the FCP of EF ADN", 'E', "621982054221001CFA83026F3A8A01058B036F06018002" "1B588800",
         "size: 7000, fileid=6F3A, linear, recLen=28"},
        {"the FCP of a DF", 'D', "62108202782183027F108A01058B032F0602", "DF, fileid=7F10"},
        {"a cut FCP keeps what is whole", 'E', "620E8202412183022FE28002", "size: 0, fileid=2FE2, transparent, recLen=0"},
        {"an FCP without descriptor", 'E', "620483026F3A", "EF, status unknown"},
        {"the base class", 'B', "00001B586F3A04001100440102011C", "Generic SIM file"},
    };
    VOrvModemPerifRecord_SIM record;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<VOrvSIMfile> f;
        switch (c.kind) {
        case 'M': f = std::make_unique<VOrvSIMfileM>(record, 0x3F00, "MF", "", nullptr); break;
        case 'D': f = std::make_unique<VOrvSIMfileD>(record, 0x7F20, "DF", "", nullptr); break;
        case 'E': f = std::make_unique<VOrvSIMfileE>(record, 0x6F3A, "EF", "", nullptr); break;
        default: f = std::make_unique<VOrvSIMfile>(record, 0x6F3A, "F", "", nullptr); break;
        }
        f->RequestStatus();
        f->SetStatus(c.status);
        EXPECT_FALSE(f->StatusRequest());
        EXPECT_EQ(f->GetDescription(), c.description);
    }
}

// For the GSM layout, size comes from bytes 2–3, structure from byte 13 and record length from
// byte 14. Each reads 0 or unknown when its bytes are missing: 3 bytes give size 0, 4 give size 3,
// and 13 bytes give size 300 with an unknown structure. The FCP rows give the same values, and a
// DF's FCP gives none.
TEST(SimFiles, SizeStructureAndRecordLengthFromEitherLayout) {
    struct Case {
        std::string status;
        int size;
        VOrvSIMfileStructure structure;
        int recordLength;
    };
    const std::vector<Case> cases = {
        {"00001B586F3A04001100440102011C", 7000, vsfsLinearFixed, 28},
        {"621982054221001CFA83026F3A8A01058B036F06018002" "1B588800", 7000, vsfsLinearFixed, 28},
        {"0000000F6F390440123E4401020303", 15, vsfsCyclic, 3},
        {"621982054621000305" "83026F398A01058B036F0601" "8002000F8800", 15, vsfsCyclic, 3},
        {"000001", 0, vsfsUnknown, 0},
        {"00000003", 3, vsfsUnknown, 0},
        {"0000012C6F3004000000000102", 300, vsfsUnknown, 0},
        {"0000012C6F300400000000010200", 300, vsfsTransparent, 0},
        {"6211820241218302" "6F308A01058002012C8800", 300, vsfsTransparent, 0},
        {"62108202782183027F108A01058B032F0602", 0, vsfsUnknown, 0},
    };
    VOrvModemPerifRecord_SIM record;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        VOrvSIMfileE f(record, 0x6F3A, "EF", "", nullptr);
        f.SetStatus(c.status);
        EXPECT_EQ(f.FileSize(), c.size);
        EXPECT_EQ(f.Structure(), c.structure);
        EXPECT_EQ(f.RecordLength(), c.recordLength);
    }
    VOrvSIMfileE f(record, 0x6F3A, "EF", "", nullptr);
    // Byte and Word read the raw status and return 0 past its end. Here Word(2) joins bytes 2 and
    // 3 into 0x1B58, while Word(3) would need a fifth byte and so reads 0.
    f.SetStatus("00011B58");
    EXPECT_EQ(f.Byte(1), 0x01);
    EXPECT_EQ(f.Byte(4), 0);
    EXPECT_EQ(f.Word(2), 0x1B58);
    EXPECT_EQ(f.Word(3), 0);
}

// kTransparent10 describes a 10-byte transparent EF, and kLinear4x3 a 12-byte linear EF of 4-byte
// records. A file is complete once it has been read from offset 0 to its end, or up to one record
// for a file with records. The contents request stays until the whole file is in. Pieces starting
// at or past the end are dropped, and pieces inside overwrite. The completion time is the time of
// the last piece, going 1010, 1020 and so on.
TEST(SimFiles, PiecesOfContentsMakeAFileComplete) {
    constexpr char kTransparent10[] = "0000000A2FE204000FE0E301020000";
    constexpr char kLinear4x3[] = "0000000C6F3A04001100440102010" "4";
    struct Piece {
        int offset;
        std::string hex;
    };
    struct Case {
        const char* what;
        std::string status;
        bool request;
        std::vector<Piece> pieces;
        std::string contents;  // in hexadecimal
        int readLength;
        bool complete;
        bool contentsRequest;
    };
    const std::vector<Case> cases = {
        {"the whole file at once", kTransparent10, true, {{0, "00112233445566778899"}}, "00112233445566778899", 10,
         true, false},
        {"two pieces", kTransparent10, true, {{0, "00112233"}, {4, "445566778899"}}, "00112233445566778899", 10, true,
         false},
        {"a piece past the end is ignored", kTransparent10, true, {{0, "0011"}, {10, "AABB"}}, "0011", 2, false,
         true},
        {"a piece inside overwrites", kTransparent10, true, {{0, "00112233445566778899"}, {2, "AABB"}},
         "0011AABB445566778899", 10, true, false},
        {"one byte from the start is not enough", kTransparent10, true, {{0, "00"}}, "00", 1, false, true},
        {"a piece that starts later is no read from the start", kTransparent10, true,
         {{0, "00"}, {1, "112233445566778899"}}, "00112233445566778899", 10, false, false},
        {"the first record completes a file with records", kLinear4x3, true, {{0, "01020304"}}, "01020304", 4, true,
         true},
        {"all records end the request", kLinear4x3, true, {{0, "01020304"}, {4, "05060708"}, {8, "090A0B0C"}},
         "0102030405060708090A0B0C", 12, true, false},
        {"read without a request", kTransparent10, false, {{0, "00112233445566778899"}}, "00112233445566778899", 10,
         true, false},
    };
    VOrvModemPerifRecord_SIM record;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VOrvSIMfileE f(record, 0x2FE2, "EF", "", nullptr);
        f.SetStatus(c.status);
        if (c.request) f.RequestContents();
        std::uint32_t time = 1000;
        for (const auto& p : c.pieces) f.StoreContents(time += 10, p.offset, p.hex);
        EXPECT_EQ(BinToHex(f.Contents()), c.contents);
        EXPECT_EQ(f.ReadLength(), c.readLength);
        EXPECT_EQ(f.IsComplete(), c.complete);
        EXPECT_EQ(f.ContentsRequest(), c.contentsRequest);
        EXPECT_EQ(f.CompletionTime(), c.complete ? time : 0u);
    }
}

// Asking for contents with no status known also asks for the status. Value reads a 3-byte record
// as a number, here 0x000064 = 100. Asking again drops completeness until a new piece at offset 0
// arrives, and that piece's time becomes the completion time.
TEST(SimFiles, AReadAgainIsCompleteOnlyWithItsNewFirstPiece) {
    VOrvModemPerifRecord_SIM record;
    VOrvSIMfileE f(record, 0x6F39, "EF ACM", "", nullptr);
    f.RequestContents();
    EXPECT_TRUE(f.StatusRequest());  // no status known yet
    f.SetStatus("0000000F6F390440123E4401020303");
    f.StoreContents(10, 0, "000064");
    EXPECT_TRUE(f.IsComplete());
    EXPECT_EQ(f.Value(0), 100u);
    EXPECT_EQ(f.Value(1), 0u);  // its third byte is outside
    f.RequestContents();
    EXPECT_FALSE(f.StatusRequest());
    EXPECT_FALSE(f.IsComplete());
    EXPECT_EQ(f.ReadFromStart(), 1);
    f.StoreContents(20, 0, "0000C8");
    EXPECT_TRUE(f.IsComplete());
    EXPECT_EQ(f.Value(0), 200u);
    EXPECT_EQ(f.CompletionTime(), 20u);
}

// SetStatus notifies only the record. Stored contents call each owner's handler and then the
// record. A second handler for owner a is not called. A piece past the end, and setting the same
// availability again, give no notice. The EF added by GetEF gives one tree notice.
TEST(SimFiles, EachChangeIsToldOnceHandlersBeforeTheRecord) {
    VOrvModemPerifRecord_SIM record;
    record.Rebuild();
    std::vector<std::string> told;
    record.OnNotify = [&](VOrvSIMfile* f) { told.push_back(f ? "record " + f->Name() : "record tree"); };
    auto* acm = record.GetEF(kSIMfileACM);
    ASSERT_NE(acm, nullptr);
    int a = 0, b = 0;
    acm->AddChangeHandler(&a, [&](VOrvSIMfileE& f) { told.push_back("a " + f.Name()); });
    acm->AddChangeHandler(&a, [&](VOrvSIMfileE&) { told.push_back("a again"); });
    acm->AddChangeHandler(&b, [&](VOrvSIMfileE&) { told.push_back("b"); });
    acm->SetStatus("0000000F6F390440123E4401020303");
    acm->StoreContents(5, 0, "000064");
    acm->StoreContents(6, 9, "00");  // past the end: nothing
    record.SetAvailability(kSIMAccessWorks);
    record.SetAvailability(kSIMAccessWorks);
    record.GetEF(0x6F99);
    EXPECT_EQ(told, (std::vector<std::string>{"record EF ACM", "a EF ACM", "b", "record EF ACM", "record tree",
                                              "record tree"}));
}

// ReadSIMfcp accepts only data that starts with tag 0x62, and it never reads past the data
// whatever length the template claims. For example, 81 82 states a long-form length of 130, yet
// the descriptor after it is still read. A tag whose value is missing sets nothing, and a 5-byte
// size value is not taken as a size.
TEST(SimFiles, FcpTemplatesReadSafely) {
    struct Case {
        std::string hex;
        bool fcp;
        bool hasDescriptor, hasId, hasSize;
    };
    const std::vector<Case> cases = {
        {"", false, false, false, false},
        {"6F", false, false, false, false},
        {"62", true, false, false, false},
        {"62FF8202", true, false, false, false},
        {"628182" "82024121", true, true, false, false},
        {"6208820241218302", true, true, false, false},
        {"620A8202412183022FE28005", true, true, true, false},
        {"620E820241218302" "2FE2800400000100", true, true, true, true},
        {"620C8202412180050000000100", true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        TSIMfcp fcp;
        EXPECT_EQ(ReadSIMfcp(HexToBin(c.hex), fcp), c.fcp);
        EXPECT_EQ(fcp.hasDescriptor, c.hasDescriptor);
        EXPECT_EQ(fcp.hasId, c.hasId);
        EXPECT_EQ(fcp.hasSize, c.hasSize);
    }
}

}  // namespace
}  // namespace qv
