#include "engine/core/data/pak_file_system.h"

#include "engine/core/tests/data_test_support.h"

#include <cstring>
#include <gtest/gtest.h>

namespace engine {
namespace {

using test::bytesOf;
using test::FileSystemFixture;

std::string readAll(PakFileSystem& fs, PakFile* f) {
    std::string out(fs.size(f), '\0');
    out.resize(fs.read(out.data(), 1, out.size() + 16, f));
    return out;
}

TEST(PakFileSystem, FindsEntriesWhateverTheCaseAndSlashes) {
    FileSystemFixture fx;
    PakWriter w;
    ASSERT_TRUE(w.add("data\\x", bytesOf("xx")));
    ASSERT_TRUE(w.add("data\\Scenes\\Track_A.scn", bytesOf("scene")));
    ASSERT_TRUE(w.add("data\\scenes\\b.scn", bytesOf("b")));
    fx.addPak(w);
    for (const char* path : {"DATA/X", "data\\x", "\\data\\x", "Data/x"}) {
        PakFile* f = fx.paks->open(path);
        ASSERT_NE(f, nullptr) << path;
        EXPECT_EQ(readAll(*fx.paks, f), "xx") << path;
        fx.paks->close(f);
    }
    PakFile* f = openDataFile("SCENES/track_a.SCN");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readAll(*fx.paks, f), "scene");
    closeDataFile(f);
    EXPECT_EQ(fx.paks->open("data\\missing"), nullptr);
    EXPECT_EQ(fx.paks->open("data\\scenes"), nullptr);
}

TEST(PakFileSystem, ReadSeekTellAndEndOfFile) {
    FileSystemFixture fx;
    PakWriter w;
    w.add("data\\a", bytesOf("first"));
    w.add("data\\b", bytesOf("0123456789"));
    w.add("data\\c", bytesOf("last"));
    fx.addPak(w);
    PakFile* f = fx.paks->open("data\\b");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fx.paks->size(f), 10u);
    EXPECT_EQ(fx.paks->isEof(f), 0);
    // Reads stop at the entry's end, never running into the next entry.
    char buf[32] = {};
    EXPECT_EQ(fx.paks->read(buf, 1, sizeof buf, f), 10u);
    EXPECT_EQ(std::string(buf), "0123456789");
    EXPECT_EQ(fx.paks->tell(f), 10u);
    EXPECT_EQ(fx.paks->isEof(f), -1);
    EXPECT_EQ(fx.paks->read(buf, 1, 1, f), 0u);

    fx.paks->seek(f, 0, 2);
    EXPECT_EQ(fx.paks->tell(f), 10u);
    fx.paks->seek(f, 3, 0);
    fx.paks->seek(f, 2, 1);
    std::int64_t at = 0;
    EXPECT_EQ(fx.paks->tell64(f, &at), 0);
    EXPECT_EQ(at, 5);
    // Whole items only: three 4-byte items do not fit the 5 bytes left.
    EXPECT_EQ(fx.paks->read(buf, 4, 3, f), 1u);
    EXPECT_EQ(std::string(buf, 4), "5678");
    fx.paks->seek(f, -100, 1);
    EXPECT_EQ(fx.paks->tell(f), 0u);
    fx.paks->seek(f, 100, 0);
    EXPECT_EQ(fx.paks->tell(f), 10u);
    EXPECT_EQ(fx.paks->close(f), nullptr);
}

TEST(PakFileSystem, FirstAddedArchiveWinsAndEmptyArchivesNeverMatch) {
    FileSystemFixture fx;
    PakWriter empty, first, second;
    first.add("data\\shared", bytesOf("one"));
    second.add("data\\shared", bytesOf("two"));
    second.add("data\\only2", bytesOf("2"));
    fx.addPak(empty, "empty.pak");
    fx.addPak(first, "first.pak");
    fx.addPak(second, "second.pak");
    EXPECT_EQ(fx.paks->archiveCount(), 3u);
    PakFile* f = fx.paks->open("data\\shared");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readAll(*fx.paks, f), "one");
    fx.paks->close(f);
    f = fx.paks->open("data\\only2");
    ASSERT_NE(f, nullptr);
    fx.paks->close(f);
}

TEST(PakFileSystem, EntryTableSortsBackslashBeforeUnderscoreBeforeLetters) {
    EXPECT_LT(comparePakNames("a\\b", "a_b"), 0);
    EXPECT_LT(comparePakNames("a_b", "aab"), 0);
    EXPECT_EQ(comparePakNames("ABC", "abc"), 0);
    EXPECT_LT(comparePakNames("ab", "abc"), 0);
    // Every name of a larger table is found by the binary search.
    FileSystemFixture fx;
    PakWriter w;
    std::vector<std::string> names;
    for (int i = 0; i < 37; ++i)
        names.push_back("data\\" + std::string(1, char('a' + i % 26)) + (i % 3 == 0 ? "_" : "\\") +
                        std::to_string(i));
    for (const auto& n : names)
        ASSERT_TRUE(w.add(n, bytesOf(n)));
    fx.addPak(w);
    for (const auto& n : names) {
        PakFile* f = fx.paks->open(n);
        ASSERT_NE(f, nullptr) << n;
        EXPECT_EQ(readAll(*fx.paks, f), n);
        fx.paks->close(f);
    }
}

TEST(PakFileSystem, ScanFolderRegistersEveryArchive) {
    FileSystemFixture fx;
    PakWriter a, b;
    a.add("data\\from_a", bytesOf("a"));
    b.add("data\\from_b", bytesOf("b"));
    a.write(fx.folder.file("one.pak"));
    b.write(fx.folder.file("TWO.PAK"));
    test::ScratchFolder empty;
    EXPECT_FALSE(fx.paks->scanFolder(empty.path()));
    EXPECT_TRUE(fx.paks->scanFolder(fx.folder.path()));
    EXPECT_EQ(fx.paks->archiveCount(), 2u);
    EXPECT_NE(fx.paks->findEntry("data\\from_a"), nullptr);
    EXPECT_NE(fx.paks->findEntry("data\\from_b"), nullptr);
}

TEST(PakFileSystem, TooLongPathsAreRefusedNotCut) {
    FileSystemFixture fx;
    PakWriter w;
    const std::string name99 = "data\\" + std::string(94, 'n');
    ASSERT_TRUE(w.add(name99, bytesOf("ok")));
    EXPECT_FALSE(w.add(name99 + "x", bytesOf("too long")));
    fx.addPak(w);
    PakFile* f = fx.paks->open(name99);
    ASSERT_NE(f, nullptr);
    fx.paks->close(f);
    // Cut to 99 characters this path would name the entry above.
    EXPECT_EQ(fx.paks->open(name99 + "extra"), nullptr);
}

// Damaged archives: each is refused with -1 and leaves the file system working.
struct DamagedPak {
    const char* what;
    void (*damage)(std::vector<std::uint8_t>&);
};

TEST(PakFileSystem, DamagedArchivesAreRefused) {
    const DamagedPak cases[] = {
        {"empty file", [](std::vector<std::uint8_t>& b) { b.clear(); }},
        {"truncated count", [](std::vector<std::uint8_t>& b) { b.resize(3); }},
        {"count past the end",
         [](std::vector<std::uint8_t>& b) {
             b[0] = 0xFF;
             b[1] = 0xFF;
             b[2] = 0xFF;
             b[3] = 0x0F;
         }},
        {"truncated table", [](std::vector<std::uint8_t>& b) { b.resize(4 + 108 + 50); }},
        {"unterminated name", [](std::vector<std::uint8_t>& b) { std::memset(b.data() + 4, 'a', 100); }},
        {"offset past the end", [](std::vector<std::uint8_t>& b) { b[4 + 100 + 3] = 0x7F; }},
        {"size past the end",
         [](std::vector<std::uint8_t>& b) {
             b[4 + 104] = 0xFF;
             b[4 + 105] = 0xFF;
         }},
    };
    for (const DamagedPak& c : cases) {
        FileSystemFixture fx;
        PakWriter w;
        w.add("data\\a", bytesOf("aaaa"));
        w.add("data\\b", bytesOf("bbbb"));
        auto bytes = w.build();
        c.damage(bytes);
        const std::string path = fx.folder.file("bad.pak");
        writeHostFile(path, bytes);
        EXPECT_EQ(fx.paks->addArchive(path), -1) << c.what;
        EXPECT_EQ(fx.paks->archiveCount(), 0u) << c.what;
    }
    FileSystemFixture fx;
    EXPECT_EQ(fx.paks->addArchive(fx.folder.file("missing.pak")), -1);
}

TEST(PakFileSystem, UnsortedTableStillFindsEveryEntry) {
    FileSystemFixture fx;
    PakWriter w;
    w.add("data\\a", bytesOf("A"));
    w.add("data\\b", bytesOf("B"));
    auto bytes = w.build();
    // Swap the two names; offsets and sizes stay, so each name now points at the other bytes.
    std::swap_ranges(bytes.begin() + 4, bytes.begin() + 4 + 100, bytes.begin() + 4 + 108);
    const std::string path = fx.folder.file("unsorted.pak");
    writeHostFile(path, bytes);
    ASSERT_EQ(fx.paks->addArchive(path), 0);
    PakFile* f = fx.paks->open("data\\a");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readAll(*fx.paks, f), "B");
    fx.paks->close(f);
}

} // namespace
} // namespace engine

namespace engine {
namespace {

TEST(PakFileSystem, ArchivePathsResolveWithoutCaseAndWithBackslashes) {
    test::FileSystemFixture fx;
    std::filesystem::create_directories(fx.folder.file("UserTracks"));
    PakWriter w;
    w.add("data\\usertracks\\dune\\scene.scn", test::bytesOf("dune"));
    w.write(fx.folder.file("UserTracks/Dune.pak"));
    ASSERT_EQ(fx.paks->addArchive(fx.folder.path() + "\\usertracks\\DUNE.PAK"), 0);
    PakFile* f = openDataFile("UserTracks\\Dune\\Scene.scn");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(sizeDataFile(f), 4u);
    closeDataFile(f);
}

} // namespace
} // namespace engine
