#include "engine/pc/xbox_memory_card.h"

#include "engine/core/tests/data_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace pc {
namespace {

namespace fs = std::filesystem;

std::vector<char> bytes(std::size_t n, char seed) {
    std::vector<char> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>(seed + i % 23);
    return out;
}

// Sets or clears an environment variable for one test, restoring it afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class ScopedFolder {
public:
    explicit ScopedFolder(const fs::path& folder) : old_(fs::current_path()) { fs::current_path(folder); }
    ~ScopedFolder() { fs::current_path(old_); }

private:
    fs::path old_;
};

class Saves : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(card.initSaveFolder(), 1); }
    SaveSetRecord named(std::string_view name) {
        SaveSetRecord record;
        record.clear().setName(name, 0);
        return record;
    }
    SaveSetRecord created(std::string_view name) {
        SaveSetRecord record = named(name);
        EXPECT_EQ(card.createSaveSet(record), 1) << name;
        return record;
    }
    // Every entry of the scratch folder outside the save root.
    std::vector<std::string> outsideRoot() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
            const std::string path = entry.path().string();
            if (!std::string(card.saveRoot()).starts_with(path) && !path.starts_with(card.saveRoot()))
                found.push_back(path);
        }
        return found;
    }

    engine::test::ScratchFolder folder;
    ScopedVariable data{"XDG_DATA_HOME", (folder.path() + "/data").c_str()};
    XboxMemoryCard card;
};

TEST_F(Saves, TheRootIsMadeInTheUsersDataFolder) {
    EXPECT_EQ(card.state(), XboxMemoryCard::StateReady);
    EXPECT_EQ(card.saveRoot(), folder.path() + "/data/Zuv/Kestrun Farrowind/Save/");
    EXPECT_TRUE(fs::is_directory(card.saveRoot()));
    int mounted = 0;
    EXPECT_EQ(card.mount(0, 0, &mounted), 1);
    EXPECT_EQ(mounted, 1);
}

TEST(SaveRoot, WithoutADataFolderOrWithAnOverlongOneItIsBesideTheProgram) {
    engine::test::ScratchFolder folder;
    ScopedFolder here(folder.path());
    std::string overlong = folder.path();
    for (int i = 0; i < 4; ++i)
        overlong += "/" + std::string(120, 'd');
    struct Case {
        const char* data;
        const char* home;
    };
    const Case cases[] = {
        {nullptr, nullptr}, {"relative/ignored", nullptr}, {overlong.c_str(), "/nonexistent"}};
    for (const Case& c : cases) {
        ScopedVariable data("XDG_DATA_HOME", c.data);
        ScopedVariable home("HOME", c.home);
        XboxMemoryCard card;
        ASSERT_EQ(card.initSaveFolder(), 1);
        EXPECT_EQ(card.saveRoot(), "Data/Save/");
        EXPECT_TRUE(fs::is_directory(folder.path() + "/Data/Save"));
    }
    EXPECT_FALSE(fs::exists(folder.path() + "/" + std::string(120, 'd')));
}

TEST(SaveRoot, NothingIsTouchedBeforeItIsPrepared) {
    XboxMemoryCard card;
    SaveSetRecord record;
    record.setName("Joe", 0);
    char buffer[4] = {1, 2, 3, 4};
    int ok = 7, ok2 = 7;
    std::uint32_t total = 9;
    EXPECT_EQ(card.findSaveSet(record), 0);
    EXPECT_EQ(card.createSaveSet(record), 0);
    EXPECT_EQ(card.deleteSaveSet(record), 0);
    EXPECT_EQ(card.fileExists("", "a"), 0);
    EXPECT_EQ(card.writeFile("", "a", buffer, 4, 0), 0);
    EXPECT_EQ(card.readFile("", "a", buffer, 4, 0), 0);
    EXPECT_EQ(card.verifyFile("", "a", 4, &ok, &ok2), 0);
    EXPECT_EQ(ok + ok2, 0);
    EXPECT_EQ(card.deleteFile("", "a"), 0);
    EXPECT_EQ(card.getDiskSpaceKB(&total, nullptr, nullptr), 0);
    EXPECT_EQ(card.state(), XboxMemoryCard::StateUnprepared);
    EXPECT_TRUE(record.path.empty());
}

TEST_F(Saves, ASetIsCreatedWrittenReadVerifiedFoundAndDeleted) {
    SaveSetRecord record = created("Profile Joe");
    EXPECT_EQ(record.path, card.saveRoot() + "Profile Joe/");
    const std::vector<char> profile = bytes(100, 'a');
    ASSERT_EQ(card.writeFile(record.path, "profile.dat", profile.data(), 100, 0), 1);
    ASSERT_EQ(card.writeFile(record.path, "options.dat", profile.data(), 10, 0), 1);
    EXPECT_EQ(card.fileExists(record.path, "profile.dat"), 1);
    EXPECT_EQ(card.fileExists(record.path, "missing.dat"), 0);

    // The path without its closing separator names the same folder.
    const std::string bare = record.path.substr(0, record.path.size() - 1);
    std::vector<char> read(100);
    ASSERT_EQ(card.readFile(bare, "profile.dat", read.data(), 100, 0), 1);
    EXPECT_EQ(read, profile);

    struct Verify {
        std::uint32_t size;
        int ok;
    };
    for (const Verify& v : {Verify{100, 1}, Verify{40, 1}, Verify{200, 0}, Verify{0, 1}}) {
        int ok = -1, ok2 = -1;
        EXPECT_EQ(card.verifyFile(record.path, "profile.dat", v.size, &ok, &ok2), v.ok) << v.size;
        EXPECT_EQ(ok, v.ok);
        EXPECT_EQ(ok2, v.ok);
    }
    std::vector<char> longer(200, 'x');
    EXPECT_EQ(card.readFile(record.path, "profile.dat", longer.data(), 200, 0), 0); // a short read fails ...
    EXPECT_EQ(longer, std::vector<char>(200, 0));                                   // ... and leaves zeros

    SaveSetRecord again = named("PROFILE JOE");
    ASSERT_EQ(card.findSaveSet(again), 1);
    EXPECT_EQ(again.path, record.path);
    ASSERT_EQ(card.createSaveSet(again), 1); // the set that is there, not a second one
    EXPECT_EQ(again.path, record.path);

    EXPECT_EQ(card.deleteFile(record.path, "options.dat"), 1);
    EXPECT_EQ(card.deleteFile(record.path, "options.dat"), 0);
    EXPECT_EQ(card.deleteSaveSet(record), 1);
    EXPECT_FALSE(fs::exists(bare));
    EXPECT_EQ(card.findSaveSet(again), 0);
    EXPECT_EQ(card.deleteSaveSet(record), 0);
    EXPECT_EQ(card.readFile(record.path, "profile.dat", read.data(), 100, 0), 0);
}

TEST_F(Saves, SetsAreFoundWithoutCaseAndOlderFoldersByTheirNameBeforeTheExtension) {
    fs::create_directories(card.saveRoot() + "GHOST MX PARK.v1");
    fs::create_directories(card.saveRoot() + "Ghost MX");
    std::ofstream(card.saveRoot() + "ghost mx park") << "a file, not a set";
    SaveSetRecord ghost = named("ghost mx park");
    ASSERT_EQ(card.findSaveSet(ghost), 1);
    EXPECT_EQ(ghost.path, card.saveRoot() + "GHOST MX PARK.v1/");
    SaveSetRecord exact = named("ghost mx");
    ASSERT_EQ(card.findSaveSet(exact), 1);
    EXPECT_EQ(exact.path, card.saveRoot() + "Ghost MX/");
    SaveSetRecord dotted = created("Ghost v2.5");
    SaveSetRecord found = named("GHOST V2.5");
    ASSERT_EQ(card.findSaveSet(found), 1); // a name with a dot is found after its creation
    EXPECT_EQ(found.path, dotted.path);
}

TEST_F(Saves, HostileSetNamesAreRefusedOrKeptBelowTheRoot) {
    struct Case {
        std::string name;
        const char* folder; // null: refused
    };
    const Case cases[] = {
        {"../../escape", "%2E.%2F..%2Fescape"},
        {".hidden", "%2Ehidden"},
        {"a.b.", "a.b."},
        {"a/b", "a%2Fb"},
        {"back\\slash", "back%5Cslash"},
        {"C:drive", "C%3Adrive"},
        {"tab\tand\nline", "tab%09and%0Aline"},
        {"100%", "100%25"},
        {std::string("nul\0byte", 8), "nul%00byte"},
        {"", nullptr},
        {".", nullptr},
        {"..", nullptr},
        {std::string(63, 'n'), "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
        {std::string(64, 'n'), nullptr},
    };
    for (const Case& c : cases) {
        SaveSetRecord record;
        record.name = c.name; // as a caller may fill it, past setName's cut
        EXPECT_EQ(card.createSaveSet(record), c.folder ? 1 : 0) << c.name;
        EXPECT_EQ(card.deleteSaveSet(record), c.folder ? 1 : 0) << c.name;
        EXPECT_EQ(saveSetFolderName(c.name).value_or("(refused)"), c.folder ? c.folder : "(refused)");
        if (c.folder) {
            EXPECT_EQ(record.path, card.saveRoot() + c.folder + "/");
        }
    }
    EXPECT_TRUE(outsideRoot().empty());
    EXPECT_TRUE(fs::is_directory(card.saveRoot()));

    // An empty name does not stand for some other folder.
    fs::create_directories(card.saveRoot() + "_data");
    EXPECT_EQ(card.deleteSaveSet(SaveSetRecord{}), 0);
    EXPECT_TRUE(fs::exists(card.saveRoot() + "_data"));
}

// Names that differ are sets of their own, each with its files, whatever they hold.
TEST_F(Saves, DistinctNamesKeepDistinctFolders) {
    const std::string names[] = {"a/b",  "a\\b", "a_b",  "a%2Fb", "x:y", "x_y", std::string("n\0l", 3),
                                 "n\tl", "n_l",  "100%", "100%25"};
    std::vector<std::string> paths;
    // Filled as a caller may fill them, past setName's end at a NUL.
    auto record = [](const std::string& name) {
        SaveSetRecord r;
        r.name = name;
        return r;
    };
    for (std::size_t i = 0; i < std::size(names); ++i) {
        SaveSetRecord set = record(names[i]);
        ASSERT_EQ(card.createSaveSet(set), 1);
        const std::vector<char> data = bytes(16, static_cast<char>('a' + i));
        ASSERT_EQ(card.writeFile(set.path, "profile.dat", data.data(), 16, 0), 1);
        paths.push_back(set.path);
    }
    for (std::size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(testing::PrintToString(names[i]));
        SaveSetRecord found = record(names[i]);
        ASSERT_EQ(card.findSaveSet(found), 1);
        EXPECT_EQ(found.path, paths[i]);
        std::vector<char> read(16);
        ASSERT_EQ(card.readFile(found.path, "profile.dat", read.data(), 16, 0), 1);
        EXPECT_EQ(read, bytes(16, static_cast<char>('a' + i)));
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(paths[i], paths[j]) << testing::PrintToString(names[j]);
    }
    EXPECT_TRUE(outsideRoot().empty());
}

// A create makes the root and the name: a folder of that name in other letters is the set,
// one that only shares the part before an extension is not.
TEST_F(Saves, ACreateMakesTheSetsOwnFolder) {
    fs::create_directories(card.saveRoot() + "Ghost v2.5");
    const SaveSetRecord v2 = created("Ghost v2");
    EXPECT_EQ(v2.path, card.saveRoot() + "Ghost v2/");
    EXPECT_TRUE(fs::is_directory(card.saveRoot() + "Ghost v2"));
    SaveSetRecord found = named("GHOST V2");
    ASSERT_EQ(card.findSaveSet(found), 1);
    EXPECT_EQ(found.path, v2.path);
    EXPECT_EQ(created("ghost V2").path, v2.path);
}

// Only a regular file is read: a named pipe in place of a save, a folder or a missing file
// fails at once, even for no bytes.
TEST_F(Saves, OnlyRegularFilesAreRead) {
    const SaveSetRecord set = created("Reader");
    ASSERT_EQ(mkfifo((set.path + "pipe.dat").c_str(), 0600), 0);
    fs::create_directories(set.path + "folder.dat");
    ASSERT_EQ(card.writeFile(set.path, "empty.dat", nullptr, 0, 0), 1);
    struct Case {
        const char* file;
        std::uint32_t size;
        int result;
    };
    const Case cases[] = {{"pipe.dat", 8, 0},   {"pipe.dat", 0, 0},    {"folder.dat", 8, 0},
                          {"folder.dat", 0, 0}, {"missing.dat", 0, 0}, {"empty.dat", 0, 1},
                          {"empty.dat", 8, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ", " + std::to_string(c.size) + " bytes");
        // In a child, so that a read that waits for ever fails the test instead of holding it.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::vector<char> buffer(8, 'x');
            const int read = card.readFile(set.path, c.file, buffer.data(), c.size, 0);
            int ok = -1, ok2 = -1;
            const int verified = card.verifyFile(set.path, c.file, c.size, &ok, &ok2);
            _exit(read == c.result && verified == c.result ? 0 : 1);
        }
        int status = 0;
        pid_t done = 0;
        for (int tries = 0; tries < 500 && (done = waitpid(child, &status, WNOHANG)) == 0; ++tries)
            usleep(10000);
        if (done == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the read did not return";
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

TEST_F(Saves, FilePathsOutsideASetFolderAreRefused) {
    const SaveSetRecord set = created("Joe");
    fs::create_directories(folder.path() + "/outside");
    const std::vector<char> data = bytes(8, 'z');
    const std::string root = card.saveRoot();
    struct Case {
        std::string folder;
        std::string file;
    };
    const Case cases[] = {
        {set.path, "../escape.dat"},
        {set.path, "a/b.dat"},
        {set.path, ".hidden"},
        {set.path, ""},
        {set.path, ".."},
        {set.path, std::string(256, 'f')},
        {set.path, "c:d"},
        {root, "root.dat"},
        {root + "../", "up.dat"},
        {root + "..", "up.dat"},
        {root + "Joe/../../", "x"},
        {folder.path() + "/outside/", "x.dat"},
        {"Joe/", "x.dat"},
        {root + "Joe/sub/", "x.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + " | " + c.file);
        EXPECT_EQ(card.writeFile(c.folder, c.file, data.data(), 8, 0), 0);
        EXPECT_EQ(card.fileExists(c.folder, c.file), 0);
        EXPECT_EQ(card.deleteFile(c.folder, c.file), 0);
    }
    EXPECT_EQ(card.writeFile(set.path, std::string(255, 'f'), data.data(), 8, 0), 1);
    EXPECT_TRUE(fs::is_empty(folder.path() + "/outside"));
    EXPECT_EQ(outsideRoot(), std::vector<std::string>{folder.path() + "/outside"});
}

TEST_F(Saves, DeletingASetThatIsALinkLeavesWhatItPointsTo) {
    const std::string outside = folder.path() + "/elsewhere";
    fs::create_directories(outside);
    std::ofstream(outside + "/keep.dat") << "not a save";
    fs::create_directory_symlink(outside, card.saveRoot() + "Linked");
    EXPECT_EQ(card.deleteSaveSet(named("Linked")), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(card.saveRoot() + "Linked")));
    EXPECT_TRUE(fs::exists(outside + "/keep.dat"));

    // Files beginning with "." stay, and so does their folder.
    const SaveSetRecord set = created("Hidden");
    std::ofstream(set.path + ".keep") << "x";
    std::ofstream(set.path + "a.dat") << "x";
    EXPECT_EQ(card.deleteSaveSet(set), 0);
    EXPECT_FALSE(fs::exists(set.path + "a.dat"));
    EXPECT_TRUE(fs::exists(set.path + ".keep"));
}

// The writer is stopped at each byte of the new save, once by the signal that ends a
// program writing past its file size limit and once by the write failing.
TEST_F(Saves, AWriteInterruptedAtAnyByteLeavesThePreviousSave) {
    const SaveSetRecord set = created("Crash Test");
    const std::vector<char> before = bytes(64, 'A');
    const std::vector<char> after = bytes(80, 'k');
    ASSERT_EQ(card.writeFile(set.path, "profile.dat", before.data(), 64, 0), 1);
    for (bool killed : {true, false}) {
        for (rlim_t limit = 0; limit <= after.size(); ++limit) {
            SCOPED_TRACE(::testing::Message() << (killed ? "killed" : "failed") << " at byte " << limit);
            // This test's process runs no other thread, so the child may use the library.
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const rlimit noCore{0, 0};
                setrlimit(RLIMIT_CORE, &noCore);
                if (!killed) std::signal(SIGXFSZ, SIG_IGN);
                const rlimit size{limit, limit};
                setrlimit(RLIMIT_FSIZE, &size);
                const int written = card.writeFile(set.path, "profile.dat", after.data(), 80, 0);
                _exit(written ? 1 : 0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            std::vector<char> read(80);
            if (limit == after.size()) {
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
                ASSERT_EQ(card.readFile(set.path, "profile.dat", read.data(), 80, 0), 1);
                EXPECT_EQ(read, after);
                ASSERT_EQ(card.writeFile(set.path, "profile.dat", before.data(), 64, 0), 1);
                continue;
            }
            if (killed) {
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
            } else {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0); // reported, not claimed
                EXPECT_FALSE(fs::exists(set.path + "profile.dat.tmp" + std::to_string(child)));
            }
            read.resize(64);
            ASSERT_EQ(card.readFile(set.path, "profile.dat", read.data(), 64, 0), 1);
            EXPECT_EQ(read, before);
            EXPECT_EQ(card.verifyFile(set.path, "profile.dat", 65, nullptr, nullptr), 0);
        }
    }
    // What the killed writers left behind goes with the set.
    EXPECT_EQ(card.deleteSaveSet(set), 1);
}

TEST_F(Saves, FreeSpaceIsReportedInKilobytesUpToFourGigabytes) {
    std::uint32_t total = 0, free = 0, available = 0;
    ASSERT_EQ(card.getDiskSpaceKB(&total, &free, &available), 1);
    EXPECT_GT(total, 0u);
    EXPECT_LE(free, total);
    EXPECT_LE(available, free);
    EXPECT_EQ(card.getDiskSpaceKB(nullptr, nullptr, nullptr), 1);

    struct Case {
        std::uint64_t bytes;
        std::uint32_t kilobytes;
    };
    const Case cases[] = {{0, 0},
                          {1023, 0},
                          {1024, 1},
                          {(1ull << 32) - 2048, 4194302},
                          {(1ull << 32) - 1, 4194303},
                          {1ull << 32, 4194303},
                          {10ull << 30, 4194303}};
    for (const Case& c : cases)
        EXPECT_EQ(kilobytesOf(c.bytes), c.kilobytes) << c.bytes;
}

TEST_F(Saves, ListingGivesEachSetItsRegularFilesSizesAndTimes) {
    SaveSetRecord profile = created("PROFILE ALEX");
    const std::vector<char> save = bytes(64000, 3);
    ASSERT_EQ(card.writeFile(profile.path, "Save.dat", save.data(), 64000, 0), 1);
    ASSERT_EQ(card.writeFile(profile.path, "Header.dat", save.data(), 108, 0), 1);
    SaveSetRecord odd = created("a/b%c");
    // What a write cut short leaves, and what is not a file, are not the set's files.
    std::ofstream(odd.path + "Save.dat.tmp4242") << "partial";
    fs::create_directory(odd.path + "inner");
    std::ofstream(folder.path() + "/outside") << "not a save";
    fs::create_symlink(folder.path() + "/outside", odd.path + "link");
    std::ofstream(odd.path + "kept") << "x";
    // Neither a link to a folder nor a folder whose name no set has is a set.
    fs::create_directory_symlink(folder.path(), card.saveRoot() + "linked");
    fs::create_directory(card.saveRoot() + "bad%zz");
    std::ofstream(card.saveRoot() + "loose file") << "x";

    const std::vector<SaveSetEntry> sets = card.listSets();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].name, "PROFILE ALEX");
    EXPECT_EQ(sets[0].path, profile.path);
    ASSERT_EQ(sets[0].files.size(), 2u);
    EXPECT_EQ(sets[0].files[0].name, "Header.dat");
    EXPECT_EQ(sets[0].files[0].size, 108u);
    EXPECT_EQ(sets[0].files[1].size, 64000u);
    EXPECT_EQ(sets[0].otherEntries, 0u);
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    struct tm local {};
    localtime_r(&now, &local);
    EXPECT_EQ(sets[0].files[1].time.year, local.tm_year + 1900);
    EXPECT_GE(sets[0].time.month, 1);
    EXPECT_LE(sets[0].time.month, 12);
    EXPECT_EQ(sets[1].name, "a/b%c");
    EXPECT_EQ(sets[1].folder, "a%2Fb%25c");
    ASSERT_EQ(sets[1].files.size(), 1u);
    EXPECT_EQ(sets[1].files[0].name, "kept");
    EXPECT_EQ(sets[1].otherEntries, 2u);
}

TEST_F(Saves, FolderNamesMapBackOnlyFromTheSpellingTheyAreWrittenIn) {
    struct Case {
        const char* folder;
        std::optional<std::string> name;
    };
    const Case cases[] = {{"GHOST MX", "GHOST MX"}, {"a%2Fb", "a/b"},     {"a%2fb", std::nullopt},
                          {"a%2", std::nullopt},    {"a%", std::nullopt}, {"%41", std::nullopt},
                          {"", std::nullopt},       {"..", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(saveSetNameOfFolder(c.folder), c.name) << c.folder;
}

TEST_F(Saves, ReadFileAllocTakesWholeRegularFilesThatFit) {
    SaveSetRecord set = created("GHOST A");
    const std::vector<char> data = bytes(1000, 9);
    ASSERT_EQ(card.writeFile(set.path, "Save.dat", data.data(), 1000, 0), 1);
    ASSERT_EQ(card.writeFile(set.path, "Empty", data.data(), 0, 0), 1);
    mkfifo((set.path + "pipe").c_str(), 0600);
    std::vector<std::uint8_t> read{1, 2};
    EXPECT_EQ(card.readFileAlloc(set.path, "Save.dat", 1000, read), 1);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), data.begin(), data.end(),
                           [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
    struct Case {
        const char* name;
        std::uint32_t capacity;
        int result;
        std::size_t size;
    };
    const Case cases[] = {{"Save.dat", 999, 0, 0}, {"Save.dat", 0xFFFFFFFFu, 1, 1000},
                          {"Empty", 0, 1, 0},      {"missing", 10, 0, 0},
                          {"pipe", 10, 0, 0},      {"../GHOST A/Save.dat", 2000, 0, 0}};
    for (const Case& c : cases) {
        read.assign(3, 7);
        EXPECT_EQ(card.readFileAlloc(set.path, c.name, c.capacity, read), c.result) << c.name;
        EXPECT_EQ(read.size(), c.size) << c.name;
    }
    // Nothing outside the root.
    EXPECT_EQ(card.readFileAlloc(folder.path() + "/", "data", 10, read), 0);
}

TEST(SaveSetRecord, ClearEmptiesAndSetNameCutsToSixtyCharacters) {
    SaveSetRecord record;
    record.path = "p";
    record.number = 3;
    record.secondNumber = 4;
    record.details[3] = "d";
    record.clear().setName(std::string(70, 'x'), 5);
    EXPECT_EQ(record.name, std::string(60, 'x'));
    EXPECT_EQ(record.number, 10);
    EXPECT_EQ(record.secondNumber, 0);
    EXPECT_TRUE(record.path.empty());
    EXPECT_TRUE(record.details[3].empty());
    record.setName("short", 0);
    EXPECT_EQ(record.name, "short");
    EXPECT_EQ(record.number, 0);
    // A name ends at a NUL.
    record.setName(std::string_view("Joe\0hidden", 10), 0);
    EXPECT_EQ(record.name, "Joe");
}

// A set's files go in at once, its other files kept; a write cut at each step of a switch by
// two renames leaves the set old or new once the cut is completed, and a set that never was
// stays absent; the hidden folders a write uses are never listed or found.
TEST_F(Saves, ASetsFilesGoInAtOnceAndACutSwitchIsCompleted) {
    const std::vector<char> a = bytes(300, 1), b = bytes(500, 2);
    const auto write = [&](const std::string& name, const std::vector<char>& save,
                           const std::vector<char>& header) {
        SaveSetRecord record = named(name);
        return card.writeSetFiles(record,
                                  {{"Save.dat", save.data(), static_cast<std::uint32_t>(save.size())},
                                   {"Header.dat", header.data(), static_cast<std::uint32_t>(header.size())}});
    };
    const auto holds = [&](const std::string& folder, const std::vector<char>& save) {
        std::vector<std::uint8_t> read;
        return card.readFileAlloc(card.saveRoot() + folder + "/", "Save.dat", 1000, read) == 1 &&
               std::equal(read.begin(), read.end(), save.begin(), save.end());
    };
    ASSERT_EQ(write("PROFILE ALEX", a, a), 1);
    std::ofstream(card.saveRoot() + "PROFILE ALEX/Notes.txt") << "kept";
    ASSERT_EQ(write("PROFILE ALEX", b, b), 1);
    EXPECT_TRUE(holds("PROFILE ALEX", b));
    EXPECT_TRUE(fs::exists(card.saveRoot() + "PROFILE ALEX/Notes.txt")) << "the set's other files stay";

    const fs::path root = card.saveRoot();
    const struct {
        const char* cut;
        bool aside, staged, set;
        const char* holds; // "a", "b" or null: no set
    } cases[] = {
        {"while the new files were written", false, true, true, "a"},
        {"after the old set went aside", true, true, false, "b"},
        {"after the new set went in", true, false, true, "b"},
        {"a first write before its switch", false, true, false, nullptr},
    };
    for (const auto& c : cases) {
        fs::remove_all(root);
        ASSERT_EQ(card.initSaveFolder(), 1);
        if (c.set) {
            ASSERT_EQ(write("PROFILE ALEX", c.holds && std::string(c.holds) == "a" && !c.aside ? a : b, a),
                      1);
        }
        if (c.aside) {
            fs::create_directory(root / ".PROFILE ALEX.old");
            std::ofstream(root / ".PROFILE ALEX.old/Save.dat") << std::string(a.begin(), a.end());
        }
        if (c.staged) {
            fs::create_directory(root / ".PROFILE ALEX.new");
            std::ofstream(root / ".PROFILE ALEX.new/Save.dat") << std::string(b.begin(), b.end());
        }
        EXPECT_TRUE(card.listSets().size() <= 1) << c.cut;
        for (const SaveSetEntry& listed : card.listSets())
            EXPECT_EQ(listed.folder, "PROFILE ALEX") << c.cut;
        card.completeCutSwitches();
        if (c.holds) {
            EXPECT_TRUE(holds("PROFILE ALEX", std::string(c.holds) == "a" ? a : b)) << c.cut;
        } else {
            EXPECT_FALSE(fs::exists(root / "PROFILE ALEX")) << c.cut;
        }
        card.clearLeftovers();
        for (const auto& entry : fs::directory_iterator(root))
            EXPECT_FALSE(entry.path().filename().string().starts_with('.')) << c.cut << " " << entry.path();
        if (c.holds) {
            EXPECT_TRUE(holds("PROFILE ALEX", std::string(c.holds) == "a" ? a : b)) << c.cut;
        }
    }
}

} // namespace
} // namespace pc
