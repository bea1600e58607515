/*
 * Tests how LoadOptions, ReadStartOptions, SaveOptions and ClearFirstTime work against a scratch
 * settings store, each test in its own temporary folder. LoadOptions takes the store and a set of
 * environment values (documents folder, program folder, a flag, language, samples folder) and
 * builds its defaults from them. Stored values override those defaults. SaveOptions takes two
 * flags: one decides whether the port is stored, the other skips storing altogether. It also takes
 * an optional callback that runs inside the same update. FileText compares the file's exact bytes
 * before and after, to show when the store really writes.
 */
#include "app/main_options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/app/app_fakes.h"

namespace qv {
namespace {

// Reads in binary so the comparison sees every byte unchanged; a missing file yields an empty
// string.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The defaults derive from the environment: DefaultDir is the documents folder joined with
// DefaultSaveDir, ConfigFile is DefaultDir plus DefaultSaveFile, ExampleFile is the program folder
// plus DefaultExample, and DirectoryReport copies DefaultDir.
TEST(MainOptions, AnEmptyStoreGivesTheDefaults) {
    test::TempDir dir;
    test::ScratchStore s(dir);
    TMainOptions expected;
    expected.Language = "Czech";
    expected.DefaultSaveDir = "ORV/QV Init/";
    expected.DefaultSaveFile = "QV Init.xml";
    expected.DefaultExample = "QV Init.xml";
    expected.DefaultDir = "/home/u/Documents/ORV/QV Init/";
    expected.DirectoryReport = expected.DefaultDir;
    expected.ConfigFile = "/home/u/Documents/ORV/QV Init/QV Init.xml";
    expected.ExampleFile = "/usr/share/qvinit/QV Init.xml";
    expected.TerminalDocked = true;
    EXPECT_EQ(LoadOptions(s.appInfo, {"/home/u/Documents", "/usr/share/qvinit", true, "Czech", ""}), expected);

    // Without a documents folder the program's folder is the default folder.
    const TMainOptions noDocs = LoadOptions(s.appInfo, {"", "/usr/share/qvinit", false, "Czech", ""});
    // With an empty documents folder, DefaultDir is the program folder with a trailing slash, and
    // DefaultSaveDir is not appended.
    EXPECT_EQ(noDocs.DefaultDir, "/usr/share/qvinit/");
    EXPECT_EQ(noDocs.ConfigFile, "/usr/share/qvinit/QV Init.xml");
    // The sample dialog starts where the samples are.
    EXPECT_EQ(LoadOptions(s.appInfo, {"", "/usr/share/qvinit", false, "Czech", "/usr/share/qvinit/samples"}).ExampleFile,
              "/usr/share/qvinit/samples/QV Init.xml");
    // Nothing is stored, so the language passed in comes back and the port falls back to COM1.
    EXPECT_EQ(ReadStartOptions(s.appInfo, "Czech"), (TStartOptions{"Czech", "COM1"}));
}

TEST(MainOptions, StoredValuesWinAndOldBackslashFoldersReadWithSlashes) {
    test::TempDir dir;
    test::ScratchStore s(dir);
    // The stored backslash folder reads as "ORV/Jiné/" and joins the documents folder without
    // doubling its trailing slash.
    s.appInfo.WriteString(kOptionsGeneralKey, "DefaultSaveDir", "ORV\\Jiné\\");
    s.appInfo.WriteString(kOptionsGeneralKey, "Language", "English");
    // A stored 0 overrides the default of true for both flags.
    s.appInfo.WriteInteger(kOptionsProjectKey, "ReadEEPtwice", 0);
    s.appInfo.WriteInteger(kOptionsKey, "FirstTime", 0);
    const TMainOptions o = LoadOptions(s.appInfo, {"/home/u/Documents/", "/p", false, "Czech", ""});
    EXPECT_EQ(o.DefaultDir, "/home/u/Documents/ORV/Jiné/");
    EXPECT_EQ(o.Language, "English");
    EXPECT_FALSE(o.ReadEEPtwice);
    EXPECT_FALSE(o.FirstTime);
}

TEST(MainOptions, SaveWritesOnceReadsBackAndLeavesThePortUnlessChosen) {
    test::TempDir dir;
    test::ScratchStore s(dir);
    TMainOptions o = LoadOptions(s.appInfo, {"/d", "/p", false, "Czech", ""});
    o.CommPort = "/dev/ttyUSB3";
    o.Language = "English";
    o.UserExpLevel = 2;
    o.Terminal = 1;
    o.Protocol = 1;
    o.ReadEEPtwice = false;
    o.WriteFull = true;
    o.WriteBadCRC = true;
    o.DirectoryReport = "/r/";
    o.ConfigFile = "/c/x.xml";
    o.ExampleFile = "/e/s.xml";
    o.TerminalDocked = true;

    const std::filesystem::path file = dir / "user/settings.ini";
    const std::string before = FileText(file);
    bool storedInside = false;
    // The callback runs while the update is still open. Its write succeeds, yet the file stays
    // byte-for-byte unchanged until SaveOptions returns, so both writes land together.
    ASSERT_TRUE(SaveOptions(s.appInfo, o, false, false, [&] {
        storedInside = s.appInfo.WriteInteger("Options\\Forms\\FormMain", "Left", 5);
        EXPECT_EQ(FileText(file), before) << "saved before the update ended";
    }));
    EXPECT_TRUE(storedInside);

    TMainOptions back = LoadOptions(s.appInfo, {"/d", "/p", false, "Czech", ""});
    // With the third argument false the port is never written, so reading back gives the default
    // port.
    EXPECT_EQ(back.CommPort, "COM1");  // not chosen by the user: not stored
    back.CommPort = o.CommPort;
    EXPECT_EQ(back, o);

    // With the third argument true the port is stored too, and ReadStartOptions now sees the saved
    // language and port.
    ASSERT_TRUE(SaveOptions(s.appInfo, o, true, false));
    EXPECT_EQ(ReadStartOptions(s.appInfo, "Czech"), (TStartOptions{"English", "/dev/ttyUSB3"}));
}

// Paths are the file system's bytes (UTF-8): the file holds them as they
// are, as a person or another program reads the file, and reads them back
// so at the next start, whatever their letters spell in Windows-1250
// ("Úž" spells the UTF-8 of "ڞ"). Older versions took them for Windows-1250
// texts and encoded them again ("š" as C4 B9 CB 87); such a file still
// gives the paths it was written with.
TEST(MainOptions, PathsAreStoredAsUtf8AndOlderDoubleEncodedOnesStillRead) {
    const std::string paths[] = {"/home/u/zkouška/a.xml", "/home/u/Přehledy žluťoučké/ĎŤŇ.xml",
                                 "/home/u/日本/x.xml",     "/home/u/plain/x.xml",
                                 "/home/u/Úžas/a.xml",     "/home/u/Úžlabina",
                                 "/home/u/NÍŽE",           "/home/u/DÓŁ"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        test::TempDir dir;
        const std::filesystem::path file = dir / "user/settings.ini";
        {
            test::ScratchStore s(dir);
            TMainOptions o = LoadOptions(s.appInfo, {"/d", "/p", false, "Czech", ""});
            o.ConfigFile = path;
            o.DirectoryReport = path + "/reports/";
            o.ExampleFile = path + ".sample";
            ASSERT_TRUE(SaveOptions(s.appInfo, o, false, false));
            const std::string text = FileText(file);
            // Each path appears verbatim inside quotes. ExampleFile is written under the
            // DefaultExample name.
            EXPECT_NE(text.find("ConfigFile=\"" + path + "\""), std::string::npos) << text;
            EXPECT_NE(text.find("DirectoryReport=\"" + path + "/reports/\""), std::string::npos) << text;
            EXPECT_NE(text.find("DefaultExample=\"" + path + ".sample\""), std::string::npos) << text;
        }
        {
            // The next start.
            test::ScratchStore s(dir);
            // A fresh store on the same folder stands for the next start and must read the exact
            // bytes written above.
            const TMainOptions back = LoadOptions(s.appInfo, {"/d", "/p", false, "Czech", ""});
            EXPECT_EQ(back.ConfigFile, path);
            EXPECT_EQ(back.DirectoryReport, path + "/reports/");
            EXPECT_EQ(back.ExampleFile, path + ".sample");
        }
        {
            // As older versions wrote it: the path handed over as a text of
            // the program.
            std::filesystem::remove(file);
            test::ScratchStore s(dir);
            // Written as a program text, as older versions did; the reader must still return the
            // original path.
            s.appInfo.WriteString(kOptionsProjectKey, "ConfigFile", path);
            s.appInfo.WriteString(kOptionsGeneralKey, "DefaultSaveDir", path + "/");
            const TMainOptions back = LoadOptions(s.appInfo, {"/d", "/p", false, "Czech", ""});
            EXPECT_EQ(back.ConfigFile, path);
            // The old DefaultSaveDir is joined straight to "/d", so an absolute path such as
            // "/home/u/NÍŽE" gives "/d/home/u/NÍŽE/".
            EXPECT_EQ(back.DefaultDir, "/d" + path + "/");
        }
    }

    // The bytes of such a file, as the program left them, with a text of the
    // program beside them that was always written right.
    test::TempDir dir;
    std::filesystem::create_directories(dir / "user");
    // Raw bytes go straight to the file with no store in between, so the reader meets them exactly
    // as an older file held them.
    std::ofstream(dir / "user/settings.ini", std::ios::binary)
        << "[Software\\ORV s.r.o.\\QV Init\\Options\\Project]\n"
           "ConfigFile=\"/home/u/zkou\xC4\xB9\xCB\x87ka/a.xml\"\n"
           "[Software\\ORV s.r.o.\\QV Init\\Options\\General]\n"
           "Language=\"\xC4\x8C\x65sky\"\n";
    test::ScratchStore s(dir);
    const TMainOptions o = LoadOptions(s.appInfo, {"/d", "/p", false, "Czech", ""});
    EXPECT_EQ(o.ConfigFile, "/home/u/zkouška/a.xml");
    EXPECT_EQ(o.Language, "\xC8" "esky") << "Windows-1250 inside the program";
}

// With the fourth argument true, SaveOptions returns true but neither calls the callback nor
// touches the file. ClearFirstTime still writes its flag.
TEST(MainOptions, AnUnattendedRunStoresNothingButTheFirstRunFlag) {
    test::TempDir dir;
    test::ScratchStore s(dir);
    s.appInfo.WriteInteger(kOptionsGeneralKey, "UserExpLevel", 1);
    const std::filesystem::path file = dir / "user/settings.ini";
    const std::string before = FileText(file);
    TMainOptions o = LoadOptions(s.appInfo, {"/d", "/p", false, "Czech", ""});
    o.UserExpLevel = 2;
    o.CommPort = "/dev/ttyS9";
    bool called = false;
    EXPECT_TRUE(SaveOptions(s.appInfo, o, true, true, [&] { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(FileText(file), before);
    ASSERT_TRUE(ClearFirstTime(s.appInfo));
    EXPECT_FALSE(LoadOptions(s.appInfo, {"/d", "/p", false, "Czech", ""}).FirstTime);
    // The stored 1 survives because the unattended save did not write the 2.
    EXPECT_EQ(LoadOptions(s.appInfo, {"/d", "/p", false, "Czech", ""}).UserExpLevel, 1);
}

TEST(MainOptions, AStoreThatCannotBeWrittenReportsFailure) {
    test::TempDir dir;
    // A plain file where the user folder's parent should be makes the folder impossible to create.
    // Both writes then return false and the failure reaches OnReport.
    std::ofstream(dir / "blocker") << "a file where a folder should be";
    SettingsStore store(SettingsLocation{dir / "blocker/user/settings.ini", {}});
    std::vector<std::string> reports;
    store.OnReport = [&](const std::string& m) { reports.push_back(m); };
    VOrvAppInfo info(&store);
    info.SetAppName("QV Init");
    EXPECT_FALSE(SaveOptions(info, TMainOptions{}, true, false));
    EXPECT_FALSE(ClearFirstTime(info));
    EXPECT_FALSE(reports.empty());
}

}  // namespace
}  // namespace qv
