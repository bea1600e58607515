/*
 * Tests a settings store that keeps per-user values in an INI-style text file and reads a separate
 * machine file without ever writing it. Each test builds a Scratch, whose Open makes a store over
 * two paths in a temporary folder and collects every message the store passes to OnReport. Several
 * stores opened from one Scratch share the same files and act as separate programs, and the tests
 * check that one store's saves are kept by the others. Writes between BeginUpdate and the matching
 * outermost EndUpdate are saved once, merged with whatever another store saved meanwhile.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/test_util.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using TLayer = SettingsStore::TLayer;

// A deep backslash-separated key with spaces and a dot, used as the section name in most tests;
// its exact bracketed form is searched for in the file text.
constexpr const char* kApp = "Software\\ORV s.r.o.\\QV Init\\Options\\General";

// A store over a scratch folder that collects what it reports.
struct Scratch {
    test::TempDir dir;
    // Both files sit in subfolders that do not exist yet, so tests can check whether the store
    // creates the user folder and leaves the machine folder alone.
    SettingsLocation where{dir / "user/settings.ini", dir / "machine/settings.ini"};
    std::vector<std::string> reports;

    std::unique_ptr<SettingsStore> Open() {
        auto store = std::make_unique<SettingsStore>(where);
        // The lambda captures this, so a Scratch must outlive every store it opened; no test here
        // moves or copies one.
        store->OnReport = [this](const std::string& m) { reports.push_back(m); };
        return store;
    }
    // Matches a phrase anywhere in any message, so checks do not depend on the full wording of a
    // report.
    bool Reported(const std::string& part) const {
        for (const auto& r : reports)
            if (r.find(part) != std::string::npos) return true;
        return false;
    }
};

// Keeps the permission, setuid, setgid and sticky bits (07777); a failed stat gives 0, so a
// missing path never equals an expected mode such as 0600.
unsigned Mode(const fs::path& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(SettingsStore, ValuesSurviveTheFileWhateverTheirBytes) {
    // Every case is written by one store and read back by a second, fresh store, so each value has
    // to survive the file text rather than memory.
    struct Case {
        std::string key, name;
        SettingsValue value;
    };
    // The cases cover both int32 limits, text that looks numeric, control bytes, bytes that are
    // not UTF-8, and names and keys holding INI syntax such as '=', '[', ';', quotes and
    // backslashes; "Tricky" passes its length 16 because the literal holds a NUL that a plain
    // const char* would cut off.
    const std::vector<Case> cases = {
        {kApp, "Language", SettingsValue::FromInteger(-2147483647 - 1)},
        {kApp, "Max", SettingsValue::FromInteger(2147483647)},
        {kApp, "Port", SettingsValue::FromText("COM1")},
        {kApp, "Empty", SettingsValue::FromText("")},
        {kApp, "Digits", SettingsValue::FromText("42")},  // stays text
        {kApp, "Czech", SettingsValue::FromText("P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD")},
        {kApp, "Tricky", SettingsValue::FromText(std::string("a\"b\\c\nd\re\tf\x01g\x7F\0h", 16))},
        {kApp, "Not UTF-8", SettingsValue::FromText("\x8A\xE8\xFF\xC3")},
        {kApp, "  spaced  ", SettingsValue::FromText("  kept  ")},
        {kApp, "", SettingsValue::FromText("default value")},
        {kApp, "a=b", SettingsValue::FromInteger(1)},
        {kApp, "[x]", SettingsValue::FromInteger(2)},
        {kApp, ";comment", SettingsValue::FromInteger(3)},
        {kApp, "\"quoted\"", SettingsValue::FromInteger(4)},
        {"Weird]\\ Key \\\"q", "v", SettingsValue::FromInteger(5)},
        {"Ctl\x01Key\\\xC3", "v\n", SettingsValue::FromText("x")},
    };
    Scratch s;
    {
        // The first store lives only in this block, so it is destroyed before the second one opens
        // the file.
        auto store = s.Open();
        for (const auto& c : cases) ASSERT_TRUE(store->Write(c.key, c.name, c.value)) << c.name;
    }
    auto store = s.Open();
    for (const auto& c : cases) {
        const auto v = store->Read(TLayer::User, c.key, c.name);
        ASSERT_TRUE(v.has_value()) << c.name;
        EXPECT_EQ(*v, c.value) << c.name;
    }
    // The streamed message is evaluated only when the check fails, that is when reports is
    // non-empty, so front() always has an element.
    EXPECT_TRUE(s.reports.empty()) << s.reports.front();

    // Readable by a person.
    const std::string text = test::ReadFile(s.where.UserFile);
    EXPECT_NE(text.find("[Software\\ORV s.r.o.\\QV Init\\Options\\General]\n"), std::string::npos);
    // Text values are written in double quotes, integers bare.
    EXPECT_NE(text.find("\nPort=\"COM1\"\n"), std::string::npos);
    // The lowest int32, built as -2147483647 - 1 above, is written as plain decimal.
    EXPECT_NE(text.find("\nLanguage=-2147483648\n"), std::string::npos);
    // Non-ASCII text stays as its raw bytes in the file rather than being escaped.
    EXPECT_NE(text.find("\xC5\x99\xC3\xADli\xC5\xA1"), std::string::npos);
}

TEST(SettingsStore, NamesIgnoreLetterCaseAndKeepTheirFirstSpelling) {
    Scratch s;
    auto store = s.Open();
    // The key has a leading, a doubled and a trailing backslash; the empty segments are dropped.
    ASSERT_TRUE(store->Write("\\Software\\\\QV\\Options\\", "Port", SettingsValue::FromText("COM1")));
    // Same key and name in other letter case: this replaces the value, while the section and name
    // keep their first spelling, as the check below shows.
    ASSERT_TRUE(store->Write("software\\qv\\OPTIONS", "PORT", SettingsValue::FromText("COM2")));
    const auto v = store->Read(TLayer::User, "SOFTWARE\\Qv\\options", "port");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Text, "COM2");
    const std::string text = test::ReadFile(s.where.UserFile);
    EXPECT_NE(text.find("[Software\\QV\\Options]\nPort=\"COM2\"\n"), std::string::npos) << text;
    // A key made only of separators leaves no segments, and the write is refused.
    EXPECT_FALSE(store->Write("\\\\", "x", SettingsValue::FromInteger(1)));
}

TEST(SettingsStore, UserFileIsPrivateAndReadingWritesNothing) {
    Scratch s;
    // With a zero umask, the 0600 and 0700 modes checked below must come from the store itself;
    // the old mask is restored once the store is gone.
    const mode_t old = ::umask(0);
    {
        auto store = s.Open();
        EXPECT_FALSE(store->Read(TLayer::User, kApp, "Port"));
        EXPECT_FALSE(store->Read(TLayer::Machine, kApp, "Port"));
        // Reads of absent files create nothing, not even the user folder.
        EXPECT_FALSE(fs::exists(s.where.UserFile.parent_path()));
        ASSERT_TRUE(store->Write(kApp, "Port", SettingsValue::FromText("COM3")));
    }
    ::umask(old);
    EXPECT_EQ(Mode(s.where.UserFile), 0600u);
    EXPECT_EQ(Mode(s.where.UserFile.parent_path()), 0700u);
    EXPECT_FALSE(fs::exists(s.where.MachineFile));
    // Only the settings file and the lock file are left in the folder.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(s.where.UserFile.parent_path()))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    // Besides the settings file only settings.lock remains, so a save leaves no temporary files.
    EXPECT_EQ(names, (std::vector<std::string>{"settings.ini", "settings.lock"}));
}

TEST(SettingsStore, MachineLayerIsReadOnlyAndSeparate) {
    Scratch s;
    fs::create_directories(s.where.MachineFile.parent_path());
    const std::string machine = std::string("[") + kApp + "]\nLanguage=5\nPort=\"COM9\"\n";
    test::WriteFile(s.where.MachineFile, machine);
    auto store = s.Open();
    EXPECT_EQ(store->Read(TLayer::Machine, kApp, "Language"), SettingsValue::FromInteger(5));
    // The user layer does not fall back to machine values.
    EXPECT_FALSE(store->Read(TLayer::User, kApp, "Language"));
    ASSERT_TRUE(store->Write(kApp, "Language", SettingsValue::FromInteger(3)));
    EXPECT_EQ(store->Read(TLayer::User, kApp, "Language"), SettingsValue::FromInteger(3));
    EXPECT_EQ(store->Read(TLayer::Machine, kApp, "Language"), SettingsValue::FromInteger(5));
    // Writing the same name in the user layer leaves the machine file byte for byte unchanged.
    EXPECT_EQ(test::ReadFile(s.where.MachineFile), machine);
}

TEST(SettingsStore, DamagedFileIsReportedSalvagedAndKeptBeforeReplacing) {
    const std::string good = std::string("[") + kApp + "]\nPort=\"COM4\"\nBaud=9600\n";
    struct Case {
        const char* what;
        std::string text;
        // True where only single lines are broken, so the intact lines around them must still be
        // read; false where the section header or the whole file is unusable.
        bool keepsGood;
    };
    const std::vector<Case> cases = {
        {"line without '='", good + "garbage line\n", true},
        {"unterminated quote", good + "Name=\"open\n", true},
        {"unknown escape", good + "Name=\"a\\qb\"\n", true},
        {"text after the quote", good + "Name=\"a\" b\n", true},
        {"value before any section", "Lost=1\n" + good, true},
        {"broken section", "[" + std::string(kApp) + "\nPort=\"COM4\"\n", false},
        {"binary", std::string("\x00\x01\x02\xFF\xFE\n\x00[\x00]\n", 11), false},
        {"truncated quoted section", "[\"abc]\nX=1\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        fs::create_directories(s.where.UserFile.parent_path());
        test::WriteFile(s.where.UserFile, c.text);
        auto store = s.Open();
        const auto port = store->Read(TLayer::User, kApp, "Port");
        EXPECT_TRUE(s.Reported("is damaged"));
        if (c.keepsGood) {
            EXPECT_EQ(port, SettingsValue::FromText("COM4"));
            EXPECT_EQ(store->Read(TLayer::User, kApp, "Baud"), SettingsValue::FromInteger(9600));
        }
        // Reading again does not report again; reading never touches the file.
        const std::size_t reported = s.reports.size();
        // A second read must neither repeat the damage report nor rewrite the file.
        store->Read(TLayer::User, kApp, "Baud");
        EXPECT_EQ(s.reports.size(), reported);
        EXPECT_EQ(test::ReadFile(s.where.UserFile), c.text);

        // The first save keeps the damaged file beside the new one.
        ASSERT_TRUE(store->Write(kApp, "New", SettingsValue::FromInteger(1)));
        // The backup is the settings path with ".damaged" appended, and its path is named in a
        // report.
        const fs::path backup = s.where.UserFile.string() + ".damaged";
        EXPECT_EQ(test::ReadFile(backup), c.text);
        EXPECT_TRUE(s.Reported(backup.string()));

        s.reports.clear();
        auto reopened = s.Open();
        EXPECT_EQ(reopened->Read(TLayer::User, kApp, "New"), SettingsValue::FromInteger(1));
        if (c.keepsGood) {
            EXPECT_EQ(reopened->Read(TLayer::User, kApp, "Port"), SettingsValue::FromText("COM4"));
        }
        // The rewritten file parses without any report.
        EXPECT_TRUE(s.reports.empty());
    }
}

TEST(SettingsStore, SecondDamageKeepsTheFirstCopy) {
    Scratch s;
    fs::create_directories(s.where.UserFile.parent_path());
    // Each round damages the file again and lets a new store save over it, so the second backup
    // cannot reuse the first name.
    for (const char* text : {"first damage\n", "second damage\n"}) {
        test::WriteFile(s.where.UserFile, text);
        auto store = s.Open();
        ASSERT_TRUE(store->Write(kApp, "X", SettingsValue::FromInteger(1)));
    }
    EXPECT_EQ(test::ReadFile(s.where.UserFile.string() + ".damaged"), "first damage\n");
    // The second copy gets the suffix "-2" instead of overwriting the first backup.
    EXPECT_EQ(test::ReadFile(s.where.UserFile.string() + ".damaged-2"), "second damage\n");
}

TEST(SettingsStore, UnreadableFileIsNeverReplaced) {
    Scratch s;
    // A directory at the file's path: the store must report it, refuse to save and leave the
    // directory in place.
    fs::create_directories(s.where.UserFile);  // a folder where the file should be
    auto store = s.Open();
    EXPECT_FALSE(store->Read(TLayer::User, kApp, "Port"));
    EXPECT_FALSE(store->Write(kApp, "Port", SettingsValue::FromText("COM1")));
    EXPECT_TRUE(s.Reported("not a regular file"));
    EXPECT_TRUE(s.Reported("not saving"));
    EXPECT_TRUE(fs::is_directory(s.where.UserFile));
    // The value stays readable for this run.
    EXPECT_EQ(store->Read(TLayer::User, kApp, "Port"), SettingsValue::FromText("COM1"));
}

TEST(SettingsStore, TwoProgramsWritingLoseNeitherValue) {
    Scratch s;
    auto a = s.Open();
    auto b = s.Open();
    // Stores a and b share the files; b's save must keep A, which a saved before it.
    ASSERT_TRUE(a->Write(kApp, "A", SettingsValue::FromInteger(1)));
    ASSERT_TRUE(b->Write(kApp, "B", SettingsValue::FromInteger(2)));
    // a sees B without reopening, and its next save keeps B as well.
    EXPECT_EQ(a->Read(TLayer::User, kApp, "B"), SettingsValue::FromInteger(2));
    ASSERT_TRUE(a->Write(kApp, "C", SettingsValue::FromInteger(3)));
    auto c = s.Open();
    for (const char* name : {"A", "B", "C"}) EXPECT_TRUE(c->Read(TLayer::User, kApp, name)) << name;
}

TEST(SettingsStore, UpdateSavesOnceAtItsEnd) {
    Scratch s;
    auto store = s.Open();
    store->BeginUpdate();
    // Updates nest, so the first EndUpdate below only closes the inner level and nothing is saved
    // yet.
    store->BeginUpdate();
    ASSERT_TRUE(store->Write(kApp, "A", SettingsValue::FromInteger(1)));
    ASSERT_TRUE(store->Write(kApp, "B", SettingsValue::FromInteger(2)));
    EXPECT_TRUE(store->EndUpdate());
    EXPECT_FALSE(fs::exists(s.where.UserFile));
    // Another program's save meanwhile is kept as well.
    ASSERT_TRUE(s.Open()->Write(kApp, "Other", SettingsValue::FromInteger(7)));
    // The open update still reads its own unsaved A and the value another store saved meanwhile.
    EXPECT_EQ(store->Read(TLayer::User, kApp, "A"), SettingsValue::FromInteger(1));
    EXPECT_EQ(store->Read(TLayer::User, kApp, "Other"), SettingsValue::FromInteger(7));
    // The outermost EndUpdate saves A and B merged with Other.
    EXPECT_TRUE(store->EndUpdate());
    auto reopened = s.Open();
    for (const char* name : {"A", "B", "Other"})
        EXPECT_TRUE(reopened->Read(TLayer::User, kApp, name)) << name;
}

// Lists kept as the values of a key come back in the order they were written,
// and deleting a value or a whole key reaches the file, also while another
// program's save lands in between.
TEST(SettingsStore, ValueNamesKeepFileOrderAndDeletionsAreSaved) {
    Scratch s;
    const std::string list = std::string(kApp) + "\\List";
    auto store = s.Open();
    store->BeginUpdate();
    for (const char* name : {"Zeta", "alpha", "Mid"})
        ASSERT_TRUE(store->Write(list, name, SettingsValue::FromText(name)));
    ASSERT_TRUE(store->Write(kApp, "Keep", SettingsValue::FromInteger(1)));
    ASSERT_TRUE(store->Write(kApp, "Drop", SettingsValue::FromInteger(2)));
    ASSERT_TRUE(store->EndUpdate());
    // Names come back in write order, not sorted: "alpha" stays between "Zeta" and "Mid".
    EXPECT_EQ(s.Open()->ValueNames(TLayer::User, list), (std::vector<std::string>{"Zeta", "alpha", "Mid"}));

    store->BeginUpdate();
    // The name matches regardless of letter case, so "DROP" deletes "Drop".
    ASSERT_TRUE(store->DeleteValue(kApp, "DROP"));
    ASSERT_TRUE(store->DeleteKey(list));
    // Another store saves during the update; its value must be kept and the deletions must not be
    // undone by it.
    ASSERT_TRUE(s.Open()->Write(kApp, "Other", SettingsValue::FromInteger(3)));
    ASSERT_TRUE(store->Write(list, "New", SettingsValue::FromText("x")));
    ASSERT_TRUE(store->EndUpdate());

    auto reopened = s.Open();
    EXPECT_EQ(reopened->ValueNames(TLayer::User, list), std::vector<std::string>{"New"});
    EXPECT_EQ(reopened->ValueNames(TLayer::User, kApp), (std::vector<std::string>{"Keep", "Other"}));
    EXPECT_FALSE(reopened->Read(TLayer::User, kApp, "Drop"));
    ASSERT_TRUE(reopened->DeleteKey(list));
    EXPECT_TRUE(s.Open()->ValueNames(TLayer::User, list).empty());
}

// A writer killed at any moment leaves the old file or the new one, complete.
TEST(SettingsStore, KilledWriterLeavesACompleteFile) {
    Scratch s;
    // 200000 copies of one letter chosen by n mod 26 (n = 27 gives 'b'), so a file mixing a Blob
    // from one save with a Counter from another fails the check below.
    const auto blob = [](std::int32_t n) { return std::string(200000, static_cast<char>('a' + n % 26)); };
    // A fixed seed makes the number of waited saves and the sleep times repeat on every run.
    std::mt19937 random(12345);
    std::int32_t last = 0;
    for (int round = 0; round < 25; ++round) {
        // The writer writes one byte to this pipe after each completed save, so the parent knows
        // how many saves have finished.
        int saved[2];
        ASSERT_EQ(::pipe(saved), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(saved[0]);
            SettingsStore store(s.where);
            store.OnReport = [](const std::string&) { ::_exit(3); };
            // The 20-second limit bounds a writer that is never killed.
            const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            auto v = store.Read(TLayer::User, kApp, "Counter");
            // Continuing from the saved counter makes counters rise across rounds, which the check
            // on last relies on.
            std::int32_t n = v ? v->Integer : 0;
            while (std::chrono::steady_clock::now() < stop) {
                ++n;
                store.BeginUpdate();
                store.Write(kApp, "Blob", SettingsValue::FromText(blob(n)));
                store.Write(kApp, "Counter", SettingsValue::FromInteger(n));
                if (!store.EndUpdate()) ::_exit(4);
                if (::write(saved[1], "s", 1) != 1) ::_exit(5);
            }
            ::_exit(0);
        }
        ::close(saved[1]);
        // Kills and reaps the writer when an ASSERT below returns early.
        struct Reaper {  // the writer never outlives a failed check
            pid_t pid;
            ~Reaper() {
                if (pid > 0 && ::kill(pid, SIGKILL) == 0) ::waitpid(pid, nullptr, 0);
            }
        } reaper{child};
        // Let the writer finish 0 to 2 saves, then kill it somewhere in the
        // next one (a save takes some milliseconds: it waits for the disk).
        const int saves = static_cast<int>(random() % 3);
        for (int i = 0; i < saves; ++i) {
            pollfd p{saved[0], POLLIN, 0};
            char c;
            // Waits up to 10 s for each acknowledged save.
            ASSERT_EQ(::poll(&p, 1, 10000), 1);
            ASSERT_EQ(::read(saved[0], &c, 1), 1);
        }
        // Sleeps up to 15 ms, so the kill lands at a varying point of the next save.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 15000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The writer is already reaped, so the destructor must not signal its pid, which may be
        // reused.
        reaper.pid = 0;
        ::close(saved[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself with " << WEXITSTATUS(status);

        // No file can only mean the writer was killed before finishing its first save.
        if (!fs::exists(s.where.UserFile)) {
            ASSERT_EQ(saves, 0);
            continue;  // killed before its first save
        }
        auto reader = s.Open();
        const auto counter = reader->Read(TLayer::User, kApp, "Counter");
        const auto text = reader->Read(TLayer::User, kApp, "Blob");
        ASSERT_TRUE(s.reports.empty()) << s.reports.front();
        ASSERT_TRUE(counter && text);
        EXPECT_EQ(text->Text, blob(counter->Integer));
        // Each acknowledged save raised the counter by one from last; a save interrupted after its
        // file was in place may add more.
        EXPECT_GE(counter->Integer, last + saves);
        last = counter->Integer;
        // The file keeps mode 0600 after being replaced.
        EXPECT_EQ(Mode(s.where.UserFile), 0600u);
    }
    // Across the 25 rounds more than five saves have to survive, so the test cannot pass with a
    // writer that never saves.
    EXPECT_GT(last, 5);

    // The next save clears the temporary files the killed writers left.
    ASSERT_TRUE(s.Open()->Write(kApp, "Done", SettingsValue::FromInteger(1)));
    // Temporary files left by killed writers are named settings.ini.tmp- followed by something;
    // none may remain.
    for (const auto& e : fs::directory_iterator(s.where.UserFile.parent_path()))
        EXPECT_EQ(e.path().filename().string().find("settings.ini.tmp-"), std::string::npos)
            << e.path();
}

using test::ScopedEnv;

// A non-empty QVINIT_SETTINGS_ROOT puts both files under it; otherwise the user file goes under
// XDG_CONFIG_HOME when that is absolute, else under HOME/.config, and an empty root or a relative
// XDG path is ignored.
TEST(SettingsStore, DefaultLocationFollowsTheEnvironment) {
    struct Case {
        const char* root;
        const char* xdg;
        const char* home;
        const char* user;
        const char* machine;
    };
    const Case cases[] = {
        {"/tmp/r", "/x", "/h", "/tmp/r/user/settings.ini", "/tmp/r/machine/settings.ini"},
        {nullptr, "/x/cfg", "/h", "/x/cfg/qvinit/settings.ini", nullptr},
        {"", "", "/h", "/h/.config/qvinit/settings.ini", nullptr},
        {nullptr, "relative", "/h", "/h/.config/qvinit/settings.ini", nullptr},
        {nullptr, nullptr, "/home/u", "/home/u/.config/qvinit/settings.ini", nullptr},
    };
    // No machine: the administrator's file, or the installed defaults while
    // it does not exist.
    const std::filesystem::path machine =
        MachineSettingsFile("/etc/qvinit/settings.ini", std::filesystem::path(QV_DATA_DIR) / "settings.ini");
    for (const Case& c : cases) {
        ScopedEnv root("QVINIT_SETTINGS_ROOT", c.root);
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        const SettingsLocation where = DefaultSettingsLocation();
        EXPECT_EQ(where.UserFile, c.user);
        // Cases without their own machine path expect the file chosen by MachineSettingsFile.
        EXPECT_EQ(where.MachineFile, c.machine ? std::filesystem::path(c.machine) : machine);
    }
}

}  // namespace
}  // namespace qv
