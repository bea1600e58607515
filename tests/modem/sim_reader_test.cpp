// The SIM file handler against the simulator's SIM card: which "+CRSM"
// commands it sends for statuses and contents, how the answers fill the
// files, and what stops the requests of a file or all SIM access.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/hex_text.h"
#include "modem/sim_reader.h"
#include "tests/modem/gsm_session.h"

namespace qv {
namespace {

using test::GsmSession;
using sim::CardFault;

// Unlike the SMS handler below, which is found by FindHandler, this handler is fetched through the
// session's own Handler accessor.
VOrvModemPerif_SIM& Reader(GsmSession& s) { return s.Handler<VOrvModemPerif_SIM>(); }

std::vector<GsmSession::Sent> CrsmSent(const GsmSession& s) { return s.SentCommands("+CRSM"); }
std::vector<std::string> CrsmCommands(const GsmSession& s) { return s.SentCommandTexts("+CRSM"); }
// Counts the +CRSM commands that name a file id, given in decimal as the command carries it. The
// tag must end at a comma or at the line's end. For 0x6F3E the tag is ",28478", which matches
// "+CRSM=242,28478" and "+CRSM=176,28478,0,0,10" but not ",284781". Only the first place the tag
// appears in each command is looked at.
int CommandsFor(const GsmSession& s, std::uint16_t id) {
    const std::string tag = "," + std::to_string(id);
    int n = 0;
    for (const auto& c : CrsmCommands(s)) {
        const auto at = c.find(tag);
        n += at != std::string::npos && (at + tag.size() == c.size() || c[at + tag.size()] == ',');
    }
    return n;
}

// GetEF's result is dereferenced without a check, while FindFile's result is checked against null
// where the tests use it.
VOrvSIMfileE& Ef(GsmSession& s, std::uint16_t id) { return *s.modem.SIM().GetEF(id); }

// Builds 300 bytes in which byte i is (7i+3) mod 256: byte 0 is 3, byte 1 is 10 and byte 40 is
// 283-256=27. The contents are longer than one READ BINARY of 255 bytes, so reading them takes two
// commands.
std::string Plmn300() {
    std::string bytes;
    for (int i = 0; i < 300; ++i) bytes += static_cast<char>((i * 7 + 3) & 0xFF);
    return bytes;
}

TEST(ModemSimReader, ReadsStatusesAndContentsOfEachStructure) {
    struct Case {
        const char* what;
        std::uint16_t id;
        bool contents;
        std::vector<std::string> commands;
        std::string description;
        std::string bytes;  // in hexadecimal; empty: not checked
    };
    // File ids go out in decimal, so 0x6F3A is 28474. The 300-byte EF is read as 255 bytes and
    // then 45 more, with the offset 255 split into P1=0 and P2=255. The cyclic EF of 15 bytes has
    // 5 records of 3: its first READ RECORD uses record 0 in mode 4, and records 2 to 5 follow.
    const std::vector<Case> cases = {
        {"a status", 0x6F3A, false, {"+CRSM=242,28474"},
         "size: 280, fileid=6F3A, access=[R=1 W=1 I=A U=4 D=4], linear, recLen=28", {}},
        {"a DF's status", 0x7F20, false, {"+CRSM=242,32544"},
         "Free=512, fileid=7F20, DFs=0, EFs=4, Attempts: [P1=3 U1=10 P2=3 U2=10]", {}},
        {"a transparent EF", 0x2FE2, true, {"+CRSM=242,12258", "+CRSM=176,12258,0,0,10"},
         "size: 10, fileid=2FE2, access=[R=A W=N I=A U=4 D=4], transparent, recLen=0", "982400214365870921F3"},
        {"a transparent EF over 255 bytes", 0x6F30, true,
         {"+CRSM=242,28464", "+CRSM=176,28464,0,0,255", "+CRSM=176,28464,0,255,45"}, {}, BinToHex(Plmn300())},
        {"a cyclic EF",
         0x6F39,
         true,
         {"+CRSM=242,28473", "+CRSM=178,28473,0,4,3", "+CRSM=178,28473,2,4,3", "+CRSM=178,28473,3,4,3",
          "+CRSM=178,28473,4,4,3", "+CRSM=178,28473,5,4,3"},
         "size: 15, fileid=6F39, access=[R=1 W=1 I=A U=4 D=4], cyclic, recLen=3",
         "00006400005A00005000004600003C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GsmSession s;
        std::vector<VOrvSIMfile*> told;
        // Records every change notice, so the counts below can tell the notices about the file
        // from the single null notice about availability.
        s.modem.ChangedSIM = [&](const void* sender, VOrvSIMfile* f) {
            EXPECT_EQ(sender, &s.modem);
            told.push_back(f);
        };
        VOrvSIMfile* file = s.modem.SIM().FindFile(c.id);
        ASSERT_NE(file, nullptr);
        // Null for the DF case. That case only asks a status, and the wait below guards with !ef.
        auto* ef = dynamic_cast<VOrvSIMfileE*>(file);
        if (c.contents)
            ef->RequestContents();
        else
            file->RequestStatus();
        ASSERT_TRUE(s.RunUntil([&] { return !file->StatusRequest() && (!ef || !ef->ContentsRequest()); }));
        // Runs on past the end of the requests, so any extra command would show up in the
        // comparison that follows.
        s.Run(2000);
        EXPECT_EQ(CrsmCommands(s), c.commands);
        if (!c.description.empty()) EXPECT_EQ(file->GetDescription(), c.description);
        if (!c.bytes.empty()) {
            EXPECT_EQ(BinToHex(ef->Contents()), c.bytes);
            EXPECT_TRUE(ef->IsComplete());
        }
        // Each answer told once, with its file; the availability once.
        const std::size_t answers = c.commands.size();
        // One notice for each answer, for example 3 for the 300-byte EF: its status and two reads.
        EXPECT_EQ(std::count(told.begin(), told.end(), file), static_cast<std::ptrdiff_t>(answers));
        EXPECT_EQ(std::count(told.begin(), told.end(), nullptr), 1);
        EXPECT_EQ(s.modem.SIM().Availability(), kSIMAccessWorks);
        // Once every answer is in, the handler must have nothing left in progress.
        EXPECT_FALSE(Reader(s).IsBusy());
    }
}

TEST(ModemSimReader, TheFirstRecordIsTheCurrentOneStoredAsRecordOne) {
    GsmSession s;
    auto& adn = Ef(s, 0x6F3A);
    adn.RequestContents();
    // Stops as soon as the first record, 28 bytes, has arrived. This shows that the answer to READ
    // RECORD 0 is already stored at offset 0 before the rest arrives.
    ASSERT_TRUE(s.RunUntil([&] { return adn.ReadLength() >= 28; }));
    EXPECT_TRUE(adn.IsComplete());
    EXPECT_EQ(adn.Contents()[0], '\x01');
    ASSERT_TRUE(s.RunUntil([&] { return !adn.ContentsRequest(); }));
    // 10 records of 28 bytes: record 0 stands for record one, then records 2 to 10 follow, so the
    // last command asks record 10.
    EXPECT_EQ(adn.ReadLength(), 280);
    EXPECT_EQ(adn.Contents()[28], '\x02');
    EXPECT_EQ(CrsmCommands(s)[1], "+CRSM=178,28474,0,4,28");
    EXPECT_EQ(CrsmCommands(s)[2], "+CRSM=178,28474,2,4,28");
    EXPECT_EQ(CrsmCommands(s).back(), "+CRSM=178,28474,10,4,28");
}

TEST(ModemSimReader, AnUiccAnswersWithFcpTemplates) {
    sim::GsmModemOptions o;
    o.card.access = sim::SimAccess::Uicc;
    GsmSession s(o);
    auto& adn = Ef(s, 0x6F3A);
    auto& plmn = Ef(s, 0x6F30);
    auto* telecom = s.modem.SIM().FindFile(0x7F10);
    adn.RequestContents();
    plmn.RequestContents();
    telecom->RequestStatus();
    // The three requests run together, so all three must have ended before their results are
    // checked.
    ASSERT_TRUE(s.RunUntil([&] { return !adn.ContentsRequest() && !plmn.ContentsRequest() && !telecom->StatusRequest(); }));
    EXPECT_TRUE(adn.IsFcp());
    EXPECT_EQ(adn.FileSize(), 280);
    EXPECT_EQ(adn.Structure(), vsfsLinearFixed);
    EXPECT_EQ(adn.RecordLength(), 28);
    // The description built from an FCP template carries no access conditions, unlike the GSM one
    // in the first test.
    EXPECT_EQ(adn.GetDescription(), "size: 280, fileid=6F3A, linear, recLen=28");
    EXPECT_EQ(adn.ReadLength(), 280);
    EXPECT_EQ(plmn.Structure(), vsfsTransparent);
    EXPECT_EQ(plmn.Contents(), Plmn300());
    EXPECT_EQ(telecom->GetDescription(), "DF, fileid=7F10");
}

// Whatever is no data asked for ends the requests of that file, once; the
// other files go on.
TEST(ModemSimReader, ARefusalOrAGarbledAnswerEndsTheRequestsOfThatFile) {
    struct Case {
        const char* what;
        sim::SimAccess access;
        std::vector<std::string> answer;  // instead of the card's own
        bool wordsRead;
    };
    // A case with no answer given keeps the card's own reply for 0x6F3E, which the case names call
    // file not found. The other cases swap in a fault answer for STATUS of that file (28478).
    const std::vector<Case> cases = {
        {"file not found", sim::SimAccess::Gsm, {}, true},
        {"file not found on a UICC", sim::SimAccess::Uicc, {}, true},
        {"security", sim::SimAccess::Gsm, {"+CRSM: 152,4"}, true},
        {"another status word", sim::SimAccess::Gsm, {"+CRSM: 145,0,\"00\""}, true},
        {"a success without data", sim::SimAccess::Gsm, {"+CRSM: 144,0"}, true},
        {"data that is no hexadecimal", sim::SimAccess::Gsm, {"+CRSM: 144,0,\"12G4\""}, true},
        {"an odd number of digits", sim::SimAccess::Gsm, {"+CRSM: 144,0,ABC"}, true},
        {"status words that do not read", sim::SimAccess::Gsm, {"+CRSM: x,0,\"00\""}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::GsmModemOptions o;
        o.card.access = c.access;
        if (!c.answer.empty()) o.card.faults = {{"+CRSM=242,28478", CardFault::Kind::Lines, -1, c.answer}};
        GsmSession s(o);
        auto& gid1 = Ef(s, 0x6F3E);
        auto& iccid = Ef(s, 0x2FE2);
        gid1.RequestContents();
        iccid.RequestContents();
        // ICCID (0x2FE2) is requested alongside, and it must still complete after GID1 has been
        // refused.
        ASSERT_TRUE(s.RunUntil([&] { return gid1.StatusRefused() && iccid.IsComplete(); }));
        // Twenty seconds of polling give the handler time to ask again; the count below proves
        // that it never does.
        s.Run(20000);
        EXPECT_EQ(CommandsFor(s, 0x6F3E), 1);
        EXPECT_TRUE(gid1.Status().empty());
        EXPECT_TRUE(gid1.StatusRequest());  // still wished, never asked again
        EXPECT_EQ(s.modem.SIM().Availability(), kSIMAccessWorks);
        // Support stays 1, the same value it has while access works. A refused file does not lower
        // it to 2, the value the next test shows for a modem without SIM access.
        EXPECT_EQ(Reader(s).Support(), 1);
        EXPECT_FALSE(Reader(s).IsBusy());
    }
}

TEST(ModemSimReader, AModemWithoutSimAccessIsAskedNoMore) {
    struct Case {
        const char* what;
        std::vector<CardFault> faults;
        std::vector<std::string> refused;
        bool typedTest;   // "AT+CRSM=?" typed first
        bool noAccess;    // the modem counts as without SIM access
    };
    // Refusing a command for every file means the modem has no SIM access. A READ RECORD refused
    // once (count 1) only ends that command.
    const std::vector<Case> cases = {
        {"the test command refused", {}, {"+CRSM"}, true, true},
        {"a bare STATUS refused", {}, {"+CRSM"}, false, true},
        {"a READ BINARY inside the file refused", {{"+CRSM=176", CardFault::Kind::Error, -1, {}}}, {}, false, true},
        {"a READ RECORD refused", {{"+CRSM=178", CardFault::Kind::Error, 1, {}}}, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::GsmModemOptions o;
        o.card.faults = c.faults;
        o.refused = c.refused;
        GsmSession s(o);
        if (c.typedTest) {
            ASSERT_TRUE(s.RunUntil([&] { return s.modem.Present().Usable; }));
            s.modem.SendRawLine(s.rig.Now(), "AT+CRSM=?");
            // The typed test command's refusal alone must already set support to 2, before any
            // file has been requested.
            ASSERT_TRUE(s.RunUntil([&] { return Reader(s).Support() == 2; }));
        }
        auto& iccid = Ef(s, 0x2FE2);
        auto& acm = Ef(s, 0x6F39);
        iccid.RequestContents();
        acm.RequestContents();
        if (c.noAccess) {
            ASSERT_TRUE(s.RunUntil([&] { return Reader(s).Support() == 2; }));
            // Taken as answered: the engine makes no pause for it.
            EXPECT_EQ(s.modem.LastResult(), VOrvDECTModemResult::OK);
            EXPECT_EQ(s.modem.SIM().Availability(), kSIMAccessNotSupported);
            const std::size_t sent = CrsmCommands(s).size();
            s.Run(30000);
            // Thirty seconds later not a single +CRSM has gone out, even though both requests are
            // still open.
            EXPECT_EQ(CrsmCommands(s).size(), sent);
            EXPECT_FALSE(iccid.IsComplete());
        } else {
            s.Run(30000);
            // Only that command ended; after the pause the record is read.
            EXPECT_EQ(s.modem.SIM().Availability(), kSIMAccessWorks);
            EXPECT_TRUE(acm.IsComplete());
            // Seven commands for 0x6F39: one STATUS, five READ RECORDs (0, 2, 3, 4, 5), and the
            // one that was refused sent again.
            EXPECT_EQ(CommandsFor(s, 0x6F39), 7);
        }
        // A restart tries again.
        s.modem.Restart();
        // Support goes back to 0 and availability back to unknown, so the first +CRSM after the
        // restart finds out about access anew.
        EXPECT_EQ(Reader(s).Support(), 0);
        EXPECT_EQ(s.modem.SIM().Availability(), kSIMAccessUnknown);
    }
}

TEST(ModemSimReader, ABusySimOrAMissingAnswerOnlyDelaysTheRead) {
    for (const auto kind : {CardFault::Kind::SimBusy, CardFault::Kind::Silent}) {
        SCOPED_TRACE(kind == CardFault::Kind::SimBusy ? "busy" : "no answer");
        sim::GsmModemOptions o;
        // Only the first READ BINARY of ICCID (12258 is 0x2FE2) gets the fault. Its repeat is
        // answered normally.
        o.card.faults = {{"+CRSM=176,12258", kind, 1, {}}};
        GsmSession s(o);
        // Asked once the modem has settled, the read goes alone: a BUSY that
        // ends a combined line early makes no pause.
        ASSERT_TRUE(s.RunUntil([&] { return s.modem.IsReadyToGo(); }));
        auto& iccid = Ef(s, 0x2FE2);
        iccid.RequestContents();
        ASSERT_TRUE(s.RunUntil([&] { return iccid.IsComplete(); }, 60000));
        const auto sent = CrsmSent(s);
        // The three commands are STATUS, the failed read and its repeat, which must be the same
        // command.
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[1].command, sent[2].command);
        // After BUSY the engine pauses; a command not answered is given up
        // once its reply time has passed.
        EXPECT_GE(sent[2].ms - sent[1].ms, kind == CardFault::Kind::SimBusy ? 5000 : 2000);
        EXPECT_EQ(s.modem.SIM().Availability(), kSIMAccessWorks);
        EXPECT_FALSE(Reader(s).IsBusy());
    }
}

TEST(ModemSimReader, ARestartRebuildsTheTree) {
    GsmSession s;
    auto& iccid = Ef(s, 0x2FE2);
    iccid.RequestContents();
    // Asks for an id outside the tree built at start; after the restart FindFile must no longer
    // find it.
    s.modem.SIM().GetEF(0x6F99);
    ASSERT_TRUE(s.RunUntil([&] { return iccid.IsComplete(); }));
    std::vector<VOrvSIMfile*> told;
    s.modem.ChangedSIM = [&](const void*, VOrvSIMfile* f) { told.push_back(f); };
    s.modem.Restart();
    // The restart sends only the single null notice about availability, with no notice for any
    // file.
    EXPECT_EQ(told, std::vector<VOrvSIMfile*>{nullptr});
    // The tree is built again with the same 60 files, with no contents and without the added id.
    EXPECT_EQ(s.modem.SIM().Files().size(), 60u);
    EXPECT_TRUE(s.modem.SIM().FindFile(0x2FE2)->Status().empty());
    EXPECT_EQ(s.modem.SIM().FindFile(0x6F99), nullptr);
    EXPECT_EQ(Reader(s).Command(), kSimNone);
}

TEST(ModemSimReader, TheScanAsksOneIdAPollAndEndsAfter1FFF) {
    sim::GsmModemOptions o;
    // Only the first STATUS of 4098 (0x1002) gets a status answer, so the scan finds exactly that
    // file.
    o.card.faults = {{"+CRSM=242,4098", CardFault::Kind::Lines, 1, {"+CRSM: 144,0,\"0000000A100204000000000102000000\""}}};
    GsmSession s(o);
    auto& record = s.modem.SIM();
    record.AddFile(0x1000, {}, {});
    record.AddFile(0x1FFE, {}, {});
    // Scan position p asks id 0x1000+p. Ids already in the tree are skipped: 0x1000 (4096) is
    // never sent, so the scan starts at 4097.
    record.SetScanPosition(0);
    ASSERT_TRUE(s.RunUntil([&] { return CrsmCommands(s).size() == 3; }));
    EXPECT_EQ(CrsmCommands(s), (std::vector<std::string>{"+CRSM=242,4097", "+CRSM=242,4098", "+CRSM=242,4099"}));
    // A file found by the scan joins the tree.
    ASSERT_NE(record.FindFile(0x1002), nullptr);
    EXPECT_EQ(record.FindFile(0x1002)->Name(), "F1002");
    EXPECT_EQ(dynamic_cast<VOrvSIMfileE*>(record.FindFile(0x1002))->FileSize(), 10);
    // 0x1000+4093 is 0x1FFD (8189). Then 0x1FFE (8190) is skipped because it was added above, and
    // 0x1FFF (8191) is the last id. After it the position turns negative.
    record.SetScanPosition(4093);
    ASSERT_TRUE(s.RunUntil([&] { return record.ScanPosition() < 0; }));
    // The extra three seconds show that nothing is asked after 8191.
    s.Run(3000);
    const auto all = CrsmCommands(s);
    EXPECT_EQ(std::vector<std::string>(all.end() - 2, all.end()),
              (std::vector<std::string>{"+CRSM=242,8189", "+CRSM=242,8191"}));
}

TEST(ModemSimReader, ClaimsItsCommandsAndEstimatesThem) {
    test::ModemRig<VOrvModem> rig;
    // One handler on a bare rig, with Restart before each claim to clear the command taken before
    // it.
    auto& reader = *rig.modem->FindHandler<VOrvModemPerif_SIM>();
    struct Claim {
        std::string list;
        int command;
        std::string parameters;
        std::string left;
    };
    // Each row gives the command list, the command kind expected, its parameters and what stays of
    // the list. The +CRSM part is taken off the front, and a semicolon or a space ends the
    // parameters. The lowercase "+crsm?" is still claimed. A bare "+CRSM" and "+CRSMX" are not
    // claimed, and the list stays untouched.
    for (const Claim& c : std::vector<Claim>{
             {"+crsm?;+CSQ", kSimRead, {}, ";+CSQ"},
             {"+CRSM=?", kSimTest, {}, ""},
             {"+CRSM=242,28474;+CSQ", kSimCommand, "242,28474", ";+CSQ"},
             {"+CRSM=214,28473,0,0,3,\"000001\" +CSQ", kSimCommand, "214,28473,0,0,3,\"000001\"", " +CSQ"},
             {"+CRSM", kSimNone, {}, "+CRSM"},
             {"+CRSMX=1", kSimNone, {}, "+CRSMX=1"},
         }) {
        SCOPED_TRACE(c.list);
        rig.modem->Restart();
        std::string list = c.list;
        reader.CommandDone(rig.Now(), list);
        EXPECT_EQ(reader.Command(), c.command);
        if (c.command == kSimCommand) EXPECT_EQ(reader.Parameters(), c.parameters);
        EXPECT_EQ(list, c.left);
    }
    // Reads take 2000 ms plus 3 ms for each byte: 255 bytes give 2765 and a 28-byte record gives
    // 2084. Updates take 12000 plus the same per byte: 3 bytes give 12009 and 28 give 12084. A
    // command the handler does not claim is estimated at 0 and left in the list.
    test::ExpectEstimates(reader, {
             {"+CRSM=242,28474;+CSQ", 2000, ";+CSQ"},
             {"+CRSM=176,28464,0,0,255", 2765, ""},
             {"+CRSM=178,28474,2,4,28", 2084, ""},
             {"+CRSM=214,28473,0,0,3,\"000001\"", 12009, ""},
             {"+CRSM=220,28474,1,4,28", 12084, ""},
             {"+CRSM=?", 2000, ""},
             {"+CSQ", 0, "+CSQ"},
    });
}

}  // namespace
}  // namespace qv
