#include "app/station_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/station_secrets.h"
#include "core/app_info_store.h"
#include "tests/test_util.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOptions = "[Software\\ORV s.r.o.\\QV Init\\Options\\";

struct Fixture {
    test::TempDir dir;
    SettingsLocation where{dir / "user/settings.ini", dir / "machine/settings.ini"};
    SettingsStore store{where};
    VOrvAppInfo info{&store};
    TFileStationSecrets secrets{dir / "user/secrets"};

    Fixture() {
        store.OnReport = [](const std::string& m) { ADD_FAILURE() << m; };
        info.SetAppName("QV Init");
        info.SetRegistryPath("Software\\ORV s.r.o.\\");
    }
    static void Put(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        test::WriteFile(file, text);
    }
    std::string UserFile() const { return test::ReadFile(where.UserFile); }
};

unsigned Mode(const fs::path& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

using S = TStationEntry;

TEST(StationStore, LoadsWhatIsStored) {
    struct Case {
        const char* what;
        std::string user, machine;
        std::vector<S> expected;
    };
    const std::string stations = std::string(kOptions) + "Stations]\n";
    const std::string general = std::string(kOptions) + "General]\n";
    const std::string project = std::string(kOptions) + "Project]\n";
    const Case cases[] = {
        {"nothing stored", "", "", {{"Stanice", 0, "", "8619"}}},
        {"site default", "", project + "DefaultStationPassword=\"4711\"\n", {{"Stanice", 0, "", "4711"}}},
        {"user over site", project + "DefaultStationPassword=\"1111\"\n", project + "DefaultStationPassword=\"4711\"\n",
         {{"Stanice", 0, "", "1111"}}},
        {"file order, old-form password, plain fields",
         stations + "Zulu=\"2;;555\"\nalpha=\"x;old;#31#7\"\nShort=\"1\"\n", "",
         {{"Zulu", 2, "555", ""}, {"alpha", 0, "#31#7", "old"}, {"Short", 1, "", ""}}},
        {"earlier single number", stations + "A=\"1;;1\"\nB=\"1;;2\"\n" + general + "RemotePhoneNumber=\"777\"\n", "",
         {{"A", 1, "777", ""}, {"B", 1, "2", ""}}},
        {"number without stations", general + "RemotePhoneNumber=\"777\"\n", "", {{"Stanice", 0, "777", "8619"}}},
        // Only the first two ';' separate fields: the number keeps its own.
        {"a number with ';'", stations + "Semi=\"1;;*12;34#\"\n", "", {{"Semi", 1, "*12;34#", ""}}},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (!c.user.empty()) Fixture::Put(f.where.UserFile, c.user);
        if (!c.machine.empty()) Fixture::Put(f.where.MachineFile, c.machine);
        EXPECT_EQ(LoadStations(f.info, f.secrets, "Stanice"), c.expected) << c.what;
    }
}

// Passwords go to the secret store and never into the settings file; the
// earlier number and an old-form password are moved, not written back.
TEST(StationStore, SaveKeepsPasswordsOutOfTheSettingsFile) {
    Fixture f;
    Fixture::Put(f.where.UserFile, std::string(kOptions) + "Stations]\nHome=\"1;s3cret;123\"\nWork=\"2;;456\"\n" +
                                       kOptions + "General]\nRemotePhoneNumber=\"999\"\n");
    std::vector<S> list = LoadStations(f.info, f.secrets, "Stanice");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (S{"Home", 1, "999", "s3cret"}));
    list[1].Password = "pa;ss\"word";
    ASSERT_TRUE(SaveStations(f.info, f.secrets, list));

    const std::string saved = f.UserFile();
    EXPECT_EQ(saved.find("s3cret"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("pa;ss"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("RemotePhoneNumber"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Home=\"1;;999\""), std::string::npos) << saved;
    EXPECT_EQ(Mode(f.secrets.File()), 0600u);
    EXPECT_EQ(LoadStations(f.info, f.secrets, "Stanice"), list);
}

TEST(StationStore, RenamedAndRemovedStationsTakeTheirSecretsAlong) {
    Fixture f;
    ASSERT_TRUE(SaveStations(f.info, f.secrets, {{"A", 0, "1", "pwA"}, {"B", 0, "2", "pwB"}, {"C", 0, "3", "pwC"}}));
    // A renamed to D, B removed, C keeps its place; a wider mode is tightened.
    ::chmod(f.secrets.File().c_str(), 0644);
    ASSERT_TRUE(SaveStations(f.info, f.secrets, {{"D", 0, "1", "pwA"}, {"C", 0, "3", "pwC"}}));
    EXPECT_EQ(f.secrets.Lookup("A"), std::nullopt);
    EXPECT_EQ(f.secrets.Lookup("B"), std::nullopt);
    EXPECT_EQ(f.secrets.Lookup("D"), "pwA");
    EXPECT_EQ(f.secrets.Lookup("C"), "pwC");
    EXPECT_EQ(Mode(f.secrets.File()), 0600u);
    // An emptied list is stored as no stations and comes back as the default.
    ASSERT_TRUE(SaveStations(f.info, f.secrets, {}));
    EXPECT_EQ(f.secrets.Lookup("D"), std::nullopt);
    EXPECT_EQ(LoadStations(f.info, f.secrets, "Stanice"), (std::vector<S>{{"Stanice", 0, "", "8619"}}));
}

// Names of a list saved by hand: in Windows-1250 (not UTF-8), or with a
// character Windows-1250 lacks (listed with a '?' for it). Every station is
// read with its number and connection, and saving keeps them.
TEST(StationStore, NamesOfAnotherEncodingAreReadAndKept) {
    struct Case {
        const char* what;
        std::string stored;
        std::vector<S> expected;
        std::string written;  // a line of the saved file
    };
    const Case cases[] = {
        {"Windows-1250", "Dom\xE1" "c\xED=\"1;;603;1\"\nKancel\xE1\xF8=\"2;;777\"\n",
         {{"Dom\xE1" "c\xED", 1, "603;1", ""}, {"Kancel\xE1\xF8", 2, "777", ""}},
         "Dom\xC3\xA1" "c\xC3\xAD=\"1;;603;1\""},
        {"beyond Windows-1250", "Home \xE2\x98\x8E=\"1;;603\"\nWork=\"2;;777\"\n",
         {{"Home ?", 1, "603", ""}, {"Work", 2, "777", ""}}, "Home ?=\"1;;603\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.store.OnReport = nullptr;
        Fixture::Put(f.where.UserFile, std::string(kOptions) + "Stations]\n" + c.stored);
        std::vector<S> list = LoadStations(f.info, f.secrets, "Stanice");
        EXPECT_EQ(list, c.expected);
        ASSERT_TRUE(SaveStations(f.info, f.secrets, list));
        EXPECT_EQ(LoadStations(f.info, f.secrets, "Stanice"), c.expected);
        // Written back in UTF-8.
        EXPECT_NE(f.UserFile().find(c.written), std::string::npos) << f.UserFile();
    }
}

// A line of the secrets file that does not read is not written again when
// another station changes: the damaged file is kept beside the new one,
// readable by its owner alone.
TEST(StationStore, ADamagedSecretsFileIsKeptBeforeItIsReplaced) {
    Fixture f;
    const std::string damaged = "[Stations]\nA=\"pwA\"\nB=\"pw\n";
    Fixture::Put(f.secrets.File(), damaged);
    ::chmod(f.secrets.File().c_str(), 0644);
    ASSERT_TRUE(f.secrets.Store("C", "pwC"));
    EXPECT_EQ(f.secrets.Lookup("A"), "pwA");
    EXPECT_EQ(f.secrets.Lookup("C"), "pwC");
    const fs::path kept = f.secrets.File().string() + ".damaged";
    EXPECT_EQ(test::ReadFile(kept), damaged);
    EXPECT_EQ(Mode(kept), 0600u);
    EXPECT_EQ(Mode(f.secrets.File()), 0600u);
    // A sound file is replaced without a copy.
    ASSERT_TRUE(f.secrets.Remove("C"));
    EXPECT_FALSE(fs::exists(f.secrets.File().string() + ".damaged-2"));
}

// A new station is named in the language's pattern with the next number
// not taken; a pattern without the number (a language file's) still gives
// names of their own.
TEST(StationStore, NamesStayUnique) {
    const std::vector<S> list = {{"Station 2", 0, "", ""}, {"Home", 0, "", ""}};
    EXPECT_TRUE(StationNameTaken(list, 0, "HOME"));
    EXPECT_FALSE(StationNameTaken(list, 1, "home"));  // its own name
    EXPECT_FALSE(StationNameTaken(list, 0, "Work"));
    EXPECT_EQ(NewStationName(list, "Station %1"), "Station 3");
    EXPECT_EQ(NewStationName({{"station 1", 0, "", ""}}, "Station %1"), "Station 2");
    EXPECT_EQ(NewStationName({}, "Station %1"), "Station 0");
    EXPECT_EQ(NewStationName({{"Stanice 1", 0, "", ""}}, "Stanice %1"), "Stanice 2");
    EXPECT_EQ(NewStationName({}, "%1. Station"), "0. Station");
    EXPECT_EQ(NewStationName({{"Post 1", 0, "", ""}}, "Post"), "Post 2");
}

}  // namespace
}  // namespace qv
