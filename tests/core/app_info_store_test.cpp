#include "core/app_info_store.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/test_util.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "Software\\ORV s.r.o.\\QV Init\\Options\\General";

struct Fixture {
    test::TempDir dir;
    SettingsLocation where{dir / "user/settings.ini", dir / "machine/settings.ini"};
    SettingsStore store{where};
    VOrvAppInfo info{&store};

    Fixture() {
        store.OnReport = [](const std::string& m) { ADD_FAILURE() << m; };
        info.SetAppName("QV Init");
        info.SetRegistryPath("Software\\ORV s.r.o.\\");
    }
    // Values in the store's own terms, as the two files hold them.
    void SetUser(const char* name, SettingsValue v) { ASSERT_TRUE(store.Write(kKey, name, v)); }
    void SetMachine(const std::string& lines) {
        fs::create_directories(where.MachineFile.parent_path());
        test::WriteFile(where.MachineFile, std::string("[") + kKey + "]\n" + lines);
    }
};

using V = std::optional<SettingsValue>;

TEST(AppInfoStore, MachineValueAppliesWhereTheUserHasNone) {
    const auto I = [](std::int32_t n) { return V(SettingsValue::FromInteger(n)); };
    const auto T = [](const char* t) { return V(SettingsValue::FromText(t)); };
    struct Case {
        V user, machine;
        std::int32_t machineInteger;      // ReadMachineInteger with default -1
        const char* machineString;        // ReadMachineString with default "def"
        std::int32_t userInteger;         // ReadInteger with default -1
    };
    const Case cases[] = {
        {I(3), I(5), 3, "3", 3},
        {{}, I(5), 5, "5", -1},
        {T("abc"), I(5), 5, "abc", -1},
        {{}, {}, -1, "def", -1},
        {T("7"), I(5), 7, "7", 7},
        {{}, T("12"), 12, "12", -1},
        {{}, T("x"), -1, "x", -1},
        {T(""), T("COM2"), -1, "", -1},  // an empty text is a value all the same
        {I(-4), T("9"), -4, "-4", -4},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.user) f.SetUser("Language", *c.user);
        if (c.machine) {
            f.SetMachine(c.machine->IsText() ? "Language=\"" + c.machine->Text + "\"\n"
                                             : "Language=" + std::to_string(c.machine->Integer) + "\n");
        }
        SCOPED_TRACE(test::ReadFile(f.where.MachineFile) + " / " + test::ReadFile(f.where.UserFile));
        EXPECT_EQ(f.info.ReadMachineInteger("Options\\General", "Language", -1), c.machineInteger);
        EXPECT_EQ(f.info.ReadMachineString("Options\\General", "Language", "def"), c.machineString);
        EXPECT_EQ(f.info.ReadInteger("Options\\General", "Language", -1), c.userInteger);
    }
}

TEST(AppInfoStore, IntegerReadsAcceptDecimalText) {
    const struct {
        std::string text;
        std::int32_t expected;  // default 99
    } cases[] = {
        {"42", 42},          {"-7", -7},          {"+8", 8},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"2147483648", 99},  {"4294967295", 99},  {"12abc", 99},
        {"", 99},            {" 5", 99},          {"0x10", 99},
        {std::string("5\0junk", 6), 5},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.SetUser("N", SettingsValue::FromText(c.text));
        EXPECT_EQ(f.info.ReadInteger("Options\\General", "N", 99), c.expected) << c.text;
    }
}

TEST(AppInfoStore, WritesKeepTheStoredKindAndReadBackAsText) {
    Fixture f;
    f.SetUser("AsText", SettingsValue::FromText("1"));
    ASSERT_TRUE(f.info.WriteInteger("Options\\General", "AsText", -12));
    ASSERT_TRUE(f.info.WriteInteger("Options\\General", "Fresh", -12));
    EXPECT_EQ(f.store.Read(SettingsStore::TLayer::User, kKey, "AsText"), SettingsValue::FromText("-12"));
    EXPECT_EQ(f.store.Read(SettingsStore::TLayer::User, kKey, "Fresh"), SettingsValue::FromInteger(-12));
    EXPECT_EQ(f.info.ReadInteger("Options\\General", "AsText", 0), -12);
    EXPECT_EQ(f.info.ReadString("Options\\General", "Fresh", ""), "-12");
    EXPECT_EQ(f.info.ReadString("Options\\General", "Missing", "COM1"), "COM1");

    ASSERT_TRUE(f.info.WriteString("Options\\Project", "LastFile", "/home/u/a.xml"));
    const std::string file = test::ReadFile(f.where.UserFile);
    EXPECT_NE(file.find("[Software\\ORV s.r.o.\\QV Init\\Options\\Project]\nLastFile=\"/home/u/a.xml\"\n"),
              std::string::npos)
        << file;
}

TEST(AppInfoStore, TextsAreWindows1250InsideAndUtf8InTheFile) {
    Fixture f;
    const std::string czech = "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD";  // Windows-1250
    ASSERT_TRUE(f.info.WriteString("Options\\\xC8\x61s", "N\xE1zev", czech));
    EXPECT_EQ(f.info.ReadString("Options\\\xC8\x61s", "N\xE1zev", ""), czech);
    const std::string file = test::ReadFile(f.where.UserFile);
    EXPECT_NE(file.find("\\Options\\\xC4\x8C" "as]\nN\xC3\xA1zev=\"P\xC5\x99\xC3\xADli\xC5\xA1 "),
              std::string::npos)
        << file;

    // Every byte survives, the five the code page lacks included.
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    ASSERT_TRUE(f.info.WriteString("Options\\General", "All", all));
    EXPECT_EQ(f.info.ReadString("Options\\General", "All", ""), all);

    // A machine file written in Windows-1250 rather than UTF-8 still reads.
    f.SetMachine("Lang=\"\xC8\x65\x9Atina\"\n");
    EXPECT_EQ(f.info.ReadMachineString("Options\\General", "Lang", ""), "\xC8\x65\x9Atina");
}

// A path is read as it stands where the check stored beside it matches its
// bytes. Without one (a file of an older version, or written by hand), or
// where an older version stored another path there since, it is read as
// older versions need: the double-encoded form they wrote gives the path it was,
// the guess that takes "Úž" (C3 9A C5 BE, "ڞ" in Windows-1250) for that
// form included.
TEST(AppInfoStore, APathReadsAsWrittenWhereItsMarkMatchesAndAsBeforeWhereNot) {
    constexpr const char* kProject = "Software\\ORV s.r.o.\\QV Init\\Options\\Project";
    const struct {
        const char* stored;  // the file's text, without a mark
        const char* read;
    } unmarked[] = {
        {"/home/u/zkou\xC5\xA1ka/", "/home/u/zkou\xC5\xA1ka/"},                // as the version before wrote it
        {"/home/u/zkou\xC4\xB9\xCB\x87ka/", "/home/u/zkou\xC5\xA1ka/"},        // as older ones did
        {"/home/u/plain/", "/home/u/plain/"},
        {"/home/u/\xC3\x9A\xC5\xBE" "as/", "/home/u/\xDA\x9E" "as/"},          // the guess: "ڞas"
        {"/home/u/\xC4\x82\xC5\xA1\xC4\xB9\xC4\xBE" "as/", "/home/u/\xC3\x9A\xC5\xBE" "as/"},
    };
    for (const auto& c : unmarked) {
        SCOPED_TRACE(c.stored);
        Fixture f;
        ASSERT_TRUE(f.store.Write(kProject, "DirectoryReport", SettingsValue::FromText(c.stored)));
        EXPECT_EQ(f.info.ReadPath("Options\\Project", "DirectoryReport", ""), c.read);
    }

    Fixture f;
    const std::string uzas = "/home/u/\xC3\x9A\xC5\xBE" "as/a.xml";
    ASSERT_TRUE(f.info.WritePath("Options\\Project", "ConfigFile", uzas));
    EXPECT_EQ(f.info.ReadPath("Options\\Project", "ConfigFile", ""), uzas);
    const std::string file = test::ReadFile(f.where.UserFile);
    EXPECT_NE(file.find("[Software\\ORV s.r.o.\\QV Init\\Options\\Project\\UTF-8 paths]\nConfigFile=\""),
              std::string::npos)
        << file;
    EXPECT_EQ(f.info.ReadValueNames("Options\\Project"), std::vector<std::string>{"ConfigFile"});

    // An older version leaves the check and stores its own name over the
    // path at its close: the same bytes still match and read as they stand;
    // any other name reads as before.
    const struct {
        const char* what;
        std::string stored;
        std::string read;
    } over[] = {
        {"stored again unchanged (the oldest versions too, for letters Windows-1250 has)", uzas, uzas},
        {"the version before: the name as it read it", "/home/u/\xDA\x9E" "as/a.xml", "/home/u/\xDA\x9E" "as/a.xml"},
        {"the version before: a new name with \"\xC3\x9A\xC5\xBE\"", "/home/u/\xC3\x9A\xC5\xBE" "as/b.xml",
         "/home/u/\xDA\x9E" "as/b.xml"},
        {"an older version: a new name in its form", "/home/u/zkou\xC4\xB9\xCB\x87ka/b.xml",
         "/home/u/zkou\xC5\xA1ka/b.xml"},
        {"an older version: a letter Windows-1250 lacks", "/home/u/???" "/p.xml", "/home/u/???" "/p.xml"},
    };
    for (const auto& c : over) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(f.info.WritePath("Options\\Project", "ConfigFile", uzas));
        ASSERT_TRUE(f.store.Write(kProject, "ConfigFile", SettingsValue::FromText(c.stored)));
        EXPECT_EQ(f.info.ReadPath("Options\\Project", "ConfigFile", ""), c.read);
    }

    // The check goes with its path, and with the path's key.
    ASSERT_TRUE(f.info.DeleteValue("Options\\Project", "ConfigFile"));
    EXPECT_EQ(test::ReadFile(f.where.UserFile).find("UTF-8 paths"), std::string::npos)
        << test::ReadFile(f.where.UserFile);
    ASSERT_TRUE(f.info.WritePath("Options\\Project", "DirectoryReport", "/r/"));
    ASSERT_TRUE(f.info.DeleteKey("Options\\Project"));
    EXPECT_EQ(test::ReadFile(f.where.UserFile).find("UTF-8 paths"), std::string::npos)
        << test::ReadFile(f.where.UserFile);
}

TEST(AppInfoStore, ApplicationKeyFromRegistryPathAndAppName) {
    SettingsStore store(SettingsLocation{});
    VOrvAppInfo info(&store);
    EXPECT_EQ(info.ApplicationKey(), "Software\\ORV s.r.o.\\[Unknown]");
    info.SetRegistryPath("Software\\Maker");
    EXPECT_EQ(info.RegistryPath(), "Software\\Maker\\");
    info.SetRegistryPath("Software\\Maker\\");
    EXPECT_EQ(info.RegistryPath(), "Software\\Maker\\");
    info.SetAppName("QV Init");
    EXPECT_EQ(info.ApplicationKey(), "Software\\Maker\\QV Init");
}

}  // namespace
}  // namespace qv
