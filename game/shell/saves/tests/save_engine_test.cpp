#include "game/shell/tests/save_fixture.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <unistd.h>

namespace game::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(seed + i * 7);
    return out;
}

// A file of the set in the slot, read into or written from the whole buffer.
TRCSaveFile* addBuffer(TRCSaveSet& set, int slot, const char* name, std::vector<std::uint8_t>& bytes) {
    TRCSaveFile* file = set.addFile(slot);
    file->setName(name);
    file->data = bytes.data();
    file->dataSize = static_cast<std::uint32_t>(bytes.size());
    return file;
}

class RecordingSink : public TRCPromptTextSink {
public:
    void setText(int table, int row, std::string_view text) override {
        texts[{table, row}] = std::string(text);
    }
    std::map<std::pair<int, int>, std::string> texts;
};

TEST(SaveSetRecord, NamesAreBoundedAndSlotsChecked) {
    TRCSaveSet set;
    set.setName(std::string(300, 'N'));
    set.setPath(std::string(400, 'p'));
    EXPECT_EQ(set.name.size(), 127u);
    EXPECT_EQ(set.path.size(), 259u);
    set.setName(std::string_view("GHOST A\0hidden", 14));
    EXPECT_EQ(set.name, "GHOST A");
    EXPECT_EQ(set.addFile(-1), nullptr);
    EXPECT_EQ(set.addFile(20), nullptr);
    EXPECT_EQ(set.getFile(20), nullptr);
    TRCSaveFile* file = set.addFile(19);
    ASSERT_NE(file, nullptr);
    file->setName(std::string(40, 'f'));
    EXPECT_EQ(file->name.size(), 32u);
    EXPECT_EQ(file->dataSize, 0u);
    EXPECT_EQ(file->fileSize, 0);
    set.addFile(19);
    EXPECT_EQ(set.fileCount, 1) << "a slot filled again is counted once";
    TRCSaveFile mine;
    set.putFile(3, &mine);
    EXPECT_EQ(set.fileCount, 2);
    set.deleteWholeFolder = 1;
    set.reset();
    EXPECT_EQ(set.fileCount, 0);
    EXPECT_EQ(set.getFile(3), nullptr);
    EXPECT_EQ(set.deleteWholeFolder, 0);
    EXPECT_TRUE(set.name.empty());
}

TEST(SaveEngine, SizeNeededTakesWholeBlocks) {
    struct Case {
        std::vector<std::int32_t> sizes;
        std::uint32_t kb;
    };
    const Case cases[] = {{{16384}, 32}, {{16385}, 48},          {{0}, 32}, {{108, 64000}, 96}, {{}, 16},
                          {{-1}, 32},    {{0x7FFFFFFF}, 2097168}};
    XboxTRCEngine saves;
    for (const Case& c : cases) {
        TRCSaveSet set;
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            set.addFile(static_cast<int>(i))->fileSize = c.sizes[i];
        EXPECT_EQ(saves.getSizeNeededKB(set), c.kb) << c.sizes.size();
    }
}

TEST(SaveEngine, PromptFieldsShowTitlePortsAndBlocks) {
    XboxTRCEngine saves;
    RecordingSink sink;
    saves.setPromptSink(&sink);
    for (int i = 0; i < 5; ++i)
        saves.bindPromptField(i, 7, 100 + i);
    saves.bindPromptField(5, 7, 1);
    saves.bindPromptField(-1, 7, 1);
    saves.init(1);
    saves.neededKB = 96;
    saves.formatPromptFields();
    EXPECT_EQ(sink.texts.size(), 4u) << "the free size is shown only when known";
    EXPECT_EQ((sink.texts[{7, 100}]), "Kestrun Farrowind");
    EXPECT_EQ((sink.texts[{7, 101}]), "2");
    EXPECT_EQ((sink.texts[{7, 102}]), "1");
    EXPECT_EQ((sink.texts[{7, 103}]), "6");
    struct Case {
        std::uint32_t freeKB;
        const char* text;
    };
    const Case cases[] = {{0, "0"}, {800000, "50000"}, {800016, "50000+"}, {0xFFFFFFFFu, "50000+"}};
    saves.freeKnown = 1;
    for (const Case& c : cases) {
        saves.freeKB = c.freeKB;
        saves.formatPromptFields();
        EXPECT_EQ((sink.texts[{7, 104}]), c.text) << c.freeKB;
    }
}

TEST_F(SaveTest, SetsAreWrittenReadTimedAndDeleted) {
    std::vector<std::uint8_t> header = pattern(108, 1), save = pattern(64000, 2);
    TRCSaveSet set;
    set.setName("PROFILE ALEX");
    addBuffer(set, 1, "Header.dat", header);
    addBuffer(set, 2, "Save.dat", save);
    ASSERT_EQ(saves.writeSet(set), 1);
    EXPECT_EQ(set.path, root() + "PROFILE ALEX/");

    std::vector<std::uint8_t> readHeader(108), readSave(64000);
    TRCSaveSet reading;
    reading.setName("profile alex");
    addBuffer(reading, 0, "Header.dat", readHeader);
    TRCSaveFile* rs = addBuffer(reading, 1, "Save.dat", readSave);
    ASSERT_EQ(saves.readSet(reading), 1);
    EXPECT_EQ(readHeader, header);
    EXPECT_EQ(readSave, save);
    // A buffer too small for the file reads nothing and is zeroed.
    rs->dataSize = 63999;
    EXPECT_EQ(saves.readSet(reading), 0);
    EXPECT_EQ(readSave[0], 0);

    TRCSaveFile timed;
    timed.setName("save.DAT");
    EXPECT_EQ(saves.getSetTimes(reading, timed), 1);
    EXPECT_GE(timed.year, 2000);
    EXPECT_EQ(timed.fileSize, 64000);
    timed.setName("Other.dat");
    EXPECT_EQ(saves.getSetTimes(reading, timed), 0);

    EXPECT_EQ(saves.anyFileExists(reading), 1);
    TRCSaveSet other;
    other.setName("PROFILE ALEX");
    other.addFile(0)->setName("Missing.dat");
    EXPECT_EQ(saves.anyFileExists(other), 0);
    EXPECT_EQ(saves.anySetExists(), 1);

    // Deleting the listed files keeps the folder; a whole-folder delete removes it.
    TRCSaveSet byFiles;
    byFiles.setName("PROFILE ALEX");
    byFiles.addFile(0)->setName("Save.dat");
    byFiles.addFile(1)->setName("Never.dat");
    EXPECT_EQ(saves.deleteSet(byFiles), 1);
    EXPECT_FALSE(fs::exists(root() + "PROFILE ALEX/Save.dat"));
    EXPECT_TRUE(fs::exists(root() + "PROFILE ALEX/Header.dat"));
    byFiles.deleteWholeFolder = 1;
    EXPECT_EQ(saves.deleteMatching(byFiles), 1);
    EXPECT_FALSE(fs::exists(root() + "PROFILE ALEX"));
    EXPECT_EQ(saves.anySetExists(), 0);
    // A set that has no folder is deleted already.
    EXPECT_EQ(saves.deleteSet(byFiles), 1);
    EXPECT_EQ(saves.deleteMatching(byFiles), 1);
    EXPECT_EQ(saves.readSet(byFiles), 0);
}

TEST_F(SaveTest, ListingCountsSetsAndFilesAgainstTheRoomGiven) {
    for (const char* name : {"GHOST A", "GHOST B", "GHOST C", "GHOST D", "GHOST E", "PROFILE Z"}) {
        TRCSaveSet set;
        set.setName(name);
        std::uint8_t byte = 1;
        TRCSaveFile* file = set.addFile(0);
        file->setName("Header.dat");
        file->data = &byte;
        file->dataSize = 1;
        ASSERT_EQ(saves.writeSet(set), 1);
    }
    TRCSaveSet sets[8];
    TRCSaveFile files[8];
    int setCount = -5, fileCount = -5;
    EXPECT_EQ(saves.listSets(sets, 4, setCount, files, 8, fileCount, "GHOST"), -2);
    EXPECT_EQ(saves.listSets(sets, 5, setCount, files, 3, fileCount, "GHOST"), -1);
    EXPECT_EQ(saves.listSets(sets, 5, setCount, files, 8, fileCount, "GHOST"), 0);
    EXPECT_EQ(setCount, 5);
    EXPECT_EQ(fileCount, 5);
    EXPECT_EQ(sets[4].name, "GHOST E");
    ASSERT_NE(sets[4].getFile(0), nullptr);
    EXPECT_EQ(sets[4].getFile(0)->fileSize, 1);
    EXPECT_EQ(saves.listSets(sets, 8, setCount, files, 8, fileCount, "ghost"), 0)
        << "the prefix keeps its case";
    EXPECT_EQ(setCount, 0);
    int visited = 0;
    EXPECT_EQ(saves.forEachSet([&](TRCSaveSet& set) {
        ++visited;
        return set.name == "GHOST B" ? 1 : 0;
    }),
              1);
    EXPECT_EQ(visited, 2) << "a visit that answers non-zero stops the walk";
}

TEST_F(SaveTest, AReadOnlyRootFailsTheWriteAndKeepsTheOldSave) {
    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes anywhere";
    std::vector<std::uint8_t> old = pattern(64, 1), fresh = pattern(64, 9);
    TRCSaveSet set;
    set.setName("GHOST KEEP");
    TRCSaveFile* file = set.addFile(0);
    file->setName("Save.dat");
    file->data = old.data();
    file->dataSize = 64;
    ASSERT_EQ(saves.writeSet(set), 1);
    fs::permissions(root() + "GHOST KEEP", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(root(), fs::perms::owner_read | fs::perms::owner_exec);
    file->data = fresh.data();
    EXPECT_EQ(saves.writeSet(set), 0);
    TRCSaveSet other;
    other.setName("GHOST NEW");
    other.addFile(0)->setName("Save.dat");
    EXPECT_EQ(saves.writeSet(other), 0);
    fs::permissions(root(), fs::perms::owner_all);
    fs::permissions(root() + "GHOST KEEP", fs::perms::owner_all);
    std::vector<std::uint8_t> read(64);
    file->data = read.data();
    ASSERT_EQ(saves.readSet(set), 1);
    EXPECT_EQ(read, old);
}

// The two save kinds' sets: their names, the slots and sizes of their files.
struct SetKind {
    const char* name;
    int headerSlot, saveSlot;
    std::size_t headerSize, saveSize;
};
constexpr SetKind SetKinds[] = {{"PROFILE ALEX", 2, 1, ProfileHeaderSize, ProfileSaveSize},
                                {"GHOST VALL1234", 0, 1, GhostHeaderSize, GhostSaveSize}};

// One generation of a set: each file's bytes a pattern of it, so a mix of two shows.
struct SetBytes {
    SetBytes(const SetKind& kind, std::uint32_t generation)
        : header(pattern(kind.headerSize, static_cast<std::uint8_t>(generation))),
          save(pattern(kind.saveSize, static_cast<std::uint8_t>(generation * 3))) {
        std::memcpy(header.data(), &generation, 4);
        std::memcpy(save.data(), &generation, 4);
    }
    std::vector<std::uint8_t> header, save;
};

void addFiles(TRCSaveSet& set, const SetKind& kind, SetBytes& bytes) {
    set.setName(kind.name);
    addBuffer(set, kind.saveSlot, SaveFileName, bytes.save);
    addBuffer(set, kind.headerSlot, HeaderFileName, bytes.header);
}

// The generation both files of the set hold whole; nothing for a set that is not one save.
std::optional<std::uint32_t> generationOf(TRCEngine& saves, const SetKind& kind) {
    SetBytes read(kind, 0);
    TRCSaveSet set;
    addFiles(set, kind, read);
    if (saves.readSet(set) != 1) return std::nullopt;
    std::uint32_t header = 0, save = 0;
    std::memcpy(&header, read.header.data(), 4);
    std::memcpy(&save, read.save.data(), 4);
    const SetBytes expected(kind, header);
    if (header != save || read.header != expected.header || read.save != expected.save) return std::nullopt;
    return header;
}

// What writes cut short leave: hidden entries of the root, replacement files in the sets.
int leftoversIn(const std::string& root) {
    int found = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with('.') || name.find(".tmp") != std::string::npos) ++found;
    }
    return found;
}

// Whatever stops a write half way (a full disk at the first file or the second): the old
// save stays, both of its files.
TEST_F(SaveTest, AWriteThatCannotFinishKeepsTheOldSave) {
    for (const SetKind& kind : SetKinds) {
        SetBytes old(kind, 1), fresh(kind, 2);
        TRCSaveSet set;
        addFiles(set, kind, old);
        ASSERT_EQ(saves.writeSet(set), 1);
        addFiles(set, kind, fresh);
        // Room for the ghost's header, not for either save.
        struct rlimit limit {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
        const struct rlimit full = {1000, limit.rlim_max};
        void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
        const int written = saves.writeSet(set);
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(written, 0) << kind.name;
        EXPECT_EQ(generationOf(saves, kind), 1u) << kind.name;
        EXPECT_EQ(leftoversIn(root()), 0) << kind.name;
        EXPECT_EQ(saves.writeSet(set), 1) << kind.name;
        EXPECT_EQ(generationOf(saves, kind), 2u) << kind.name;
    }
}

// A set killed at any moment of its write is one save, the old or the new, never a mix:
// a child writes it again and again and is killed at a random moment, for each save kind
// and both ways of switching a set in. What the kill left is gone at the next start, or
// at the next save.
TEST_F(SaveTest, ASetKilledAtAnyMomentOfItsWriteIsOneSaveOldOrNew) {
    constexpr int Rounds = 40;
    std::mt19937 random(67);
    for (const bool exchange : {true, false})
        for (const SetKind& kind : SetKinds) {
            pc::XboxMemoryCard::switchByExchange = exchange;
            // A write's length here, to spread the kills over a few of them.
            SetBytes first(kind, 1);
            TRCSaveSet set;
            addFiles(set, kind, first);
            const auto began = std::chrono::steady_clock::now();
            ASSERT_EQ(saves.writeSet(set), 1);
            const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - began);
            const int spread = static_cast<int>(std::clamp<std::int64_t>(took.count() * 3, 200, 200000));
            std::uint32_t last = 1;
            int cut = 0;
            for (int round = 0; round < Rounds; ++round) {
                int ready[2];
                ASSERT_EQ(pipe(ready), 0);
                const std::uint32_t base = 1000u * static_cast<std::uint32_t>(round + 1);
                const pid_t child = fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    close(ready[0]);
                    XboxTRCEngine writer;
                    writer.init(0);
                    if (writer.getDeviceState() != 1) _exit(2);
                    for (std::uint32_t generation = base;; ++generation) {
                        SetBytes bytes(kind, generation);
                        TRCSaveSet written;
                        addFiles(written, kind, bytes);
                        if (writer.writeSet(written) != 1) _exit(3);
                        if (generation == base && write(ready[1], "w", 1) != 1) _exit(4);
                    }
                }
                close(ready[1]);
                char signal = 0;
                const bool started = read(ready[0], &signal, 1) == 1;
                close(ready[0]);
                usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, spread)(random)));
                kill(child, SIGKILL);
                int status = 0;
                ASSERT_EQ(waitpid(child, &status, 0), child);
                ASSERT_TRUE(started) << "the child's first write; status " << status;
                ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed a write: " << WEXITSTATUS(status);
                // One save, of the child's writes (the first was whole when it said so).
                const std::optional<std::uint32_t> generation = generationOf(saves, kind);
                ASSERT_TRUE(generation) << kind.name << (exchange ? " exchanged" : " renamed") << " round "
                                        << round << " a mixed or broken set";
                EXPECT_GE(*generation, base);
                last = *generation;
                if (leftoversIn(root()) > 0) ++cut;
                // The next start, or the next save, clears what the kill left.
                if (round % 2 == 0) {
                    XboxTRCEngine restarted;
                    restarted.init(0);
                    ASSERT_EQ(restarted.getDeviceState(), 1);
                    EXPECT_EQ(generationOf(restarted, kind), last);
                } else {
                    SetBytes next(kind, last + 1);
                    TRCSaveSet again;
                    addFiles(again, kind, next);
                    ASSERT_EQ(saves.writeSet(again), 1);
                    EXPECT_EQ(generationOf(saves, kind), ++last);
                }
                EXPECT_EQ(leftoversIn(root()), 0) << kind.name << " round " << round;
            }
            // Most kills land inside a write, which is all the child does.
            EXPECT_GT(cut, 0) << kind.name;
            // A replacement file of an older kind of write goes the same way.
            std::ofstream(fs::path(root()) / kind.name / "Save.dat.tmp4242") << "cut";
            XboxTRCEngine restarted;
            restarted.init(0);
            ASSERT_EQ(restarted.getDeviceState(), 1);
            EXPECT_EQ(leftoversIn(root()), 0);
            EXPECT_EQ(generationOf(restarted, kind), last);
        }
    pc::XboxMemoryCard::switchByExchange = true;
}

TEST_F(SaveTest, SetNamesThatNoFolderCanHoldFailCleanly) {
    // Longer than a folder name of the device, or nothing left of it.
    for (const std::string& name : {std::string(127, 'G'), std::string(), std::string("..")}) {
        TRCSaveSet set;
        set.setName(name);
        set.addFile(0)->setName("Save.dat");
        EXPECT_EQ(saves.writeSet(set), 0) << name.size();
        EXPECT_EQ(saves.readSet(set), 0);
        EXPECT_EQ(saves.deleteSet(set), 1) << "nothing of that name exists";
    }
    EXPECT_EQ(saves.anySetExists(), 0);
    EXPECT_TRUE(fs::is_empty(root()));
}

} // namespace
} // namespace game::test
