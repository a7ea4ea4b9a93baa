#include "engine/core/data/data_access.h"

#include "engine/core/tests/data_test_support.h"

#include <cstring>
#include <gtest/gtest.h>

namespace engine {
namespace {

using test::bytesOf;
using test::FileSystemFixture;
using test::patternBytes;

std::string readText(DataAccess& fs, int index, int bytes = 4096) {
    std::string out(static_cast<std::size_t>(bytes), 0);
    out.resize(std::size_t(fs.read(index, out.data(), bytes)));
    return out;
}

std::vector<std::uint8_t> readBytes(DataAccess& fs, int index, int bytes) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(bytes));
    out.resize(std::size_t(fs.read(index, out.data(), bytes)));
    return out;
}

BundleOptions blockedCompressed() {
    BundleOptions o;
    o.blocked = o.blockTable = o.compress = true;
    return o;
}

struct BundleCase {
    const char* what;
    BundleOptions options;
};

std::vector<BundleCase> bundleForms() {
    std::vector<BundleCase> forms;
    BundleOptions v2;
    v2.version = 2;
    forms.push_back({"version 2", v2});
    forms.push_back({"version 3 plain", BundleOptions{}});
    BundleOptions blocked;
    blocked.blocked = true;
    forms.push_back({"blocked, no table", blocked});
    blocked.extraByte = true;
    forms.push_back({"blocked, no table, extra byte", blocked});
    BundleOptions stored;
    stored.blocked = stored.blockTable = true;
    forms.push_back({"blocked, table, stored", stored});
    forms.push_back({"blocked, compressed", blockedCompressed()});
    BundleOptions extra = blockedCompressed();
    extra.extraByte = true;
    extra.callerHeader = {1, 2, 3, 4, 5};
    forms.push_back({"blocked, compressed, extra byte, caller header", extra});
    return forms;
}

// Every bundle form serves the same bytes, also reads that cross block boundaries.
TEST(DataAccess, EveryBundleFormServesItsEntries) {
    const auto big = patternBytes(3 * BundleBlockSize + 123, 7);
    for (const BundleCase& form : bundleForms()) {
        FileSystemFixture fx;
        BundleWriter b;
        b.add("small.txt", bytesOf("hello"));
        b.add("Models\\Big.bin", big);
        b.add("tail.txt", bytesOf("tail"));
        PakWriter pak;
        pak.add("data\\test.res", b.build(form.options));
        fx.addPak(pak);
        ASSERT_EQ(mountBundle("test.res"), 1) << form.what;

        int i = fx.data->open("small.txt");
        ASSERT_GE(i, 0) << form.what;
        EXPECT_EQ(readText(*fx.data, i), "hello") << form.what;
        fx.data->close(i);

        i = fx.data->open("models\\big.bin");
        ASSERT_GE(i, 0) << form.what;
        EXPECT_EQ(fx.data->size(i), big.size());
        fx.data->seek(i, 0x5FF0, 0);
        const auto across = readBytes(*fx.data, i, int(BundleBlockSize));
        ASSERT_EQ(across.size(), BundleBlockSize) << form.what;
        EXPECT_TRUE(std::equal(across.begin(), across.end(), big.begin() + 0x5FF0)) << form.what;
        fx.data->seek(i, 0, 0);
        std::vector<std::uint8_t> all;
        char piece[1000];
        for (int n; (n = fx.data->read(i, piece, sizeof piece)) > 0;)
            all.insert(all.end(), piece, piece + n);
        EXPECT_EQ(all, big) << form.what;
        fx.data->seek(i, -4, 2);
        EXPECT_EQ(readBytes(*fx.data, i, 100), std::vector<std::uint8_t>(big.end() - 4, big.end()))
            << form.what;
        EXPECT_EQ(fx.data->isEof(i), -1);
        fx.data->close(i);

        i = fx.data->open("TAIL.TXT");
        EXPECT_EQ(readText(*fx.data, i), "tail") << form.what;
        fx.data->close(i);
    }
}

TEST(DataAccess, LastMountedBundleWinsUntilItIsUnmounted) {
    FileSystemFixture fx;
    BundleWriter first, second;
    first.add("shared.txt", bytesOf("first"));
    first.add("only1.txt", bytesOf("1"));
    second.add("SHARED.txt", bytesOf("second"));
    PakWriter pak;
    pak.add("data\\first.res", first.build(blockedCompressed()));
    pak.add("data\\second.res", second.build(BundleOptions{}));
    fx.addPak(pak);
    ASSERT_EQ(mountBundle("first.res"), 1);
    ASSERT_EQ(mountBundle("second.res"), 1);
    int i = fx.data->open("shared.txt");
    EXPECT_EQ(readText(*fx.data, i), "second");
    fx.data->close(i);
    ASSERT_EQ(unmountBundle("second.res", true), 1);
    EXPECT_EQ(fx.data->lookup("shared.txt"), -1);
    EXPECT_EQ(fx.data->open("shared.txt"), -1);
    EXPECT_GE(fx.data->lookup("only1.txt"), 0);
    EXPECT_EQ(unmountBundle("second.res", true), 0);
}

TEST(DataAccess, MountingAgainKeepsTheFirstMount) {
    FileSystemFixture fx;
    BundleWriter b;
    b.add("a.txt", bytesOf("abc"));
    PakWriter pak;
    pak.add("data\\a.res", b.build(BundleOptions{}));
    fx.addPak(pak);
    ASSERT_EQ(fx.data->mount("a.res"), 1);
    const int i = fx.data->open("a.txt");
    char c;
    fx.data->read(i, &c, 1);
    EXPECT_EQ(fx.data->mount("A.RES"), 1);
    EXPECT_EQ(fx.data->tell(i), 1u);
    EXPECT_EQ(fx.data->lookup("a.txt"), i);
}

TEST(DataAccess, UnmountedBundleKeepsItsOpenItemsReadable) {
    FileSystemFixture fx;
    BundleWriter b;
    b.add("open.txt", bytesOf("still here"));
    b.add("closed.txt", bytesOf("gone"));
    PakWriter pak;
    pak.add("data\\u.res", b.build(blockedCompressed()));
    fx.addPak(pak);
    ASSERT_EQ(mountBundle("u.res"), 1);
    const int i = fx.data->open("open.txt");
    ASSERT_EQ(unmountBundle("u.res", false), 1);
    EXPECT_EQ(fx.data->lookup("closed.txt"), -1);
    EXPECT_EQ(readText(*fx.data, i), "still here");
    fx.data->close(i);
    EXPECT_EQ(fx.data->lookup("open.txt"), i);
    // The next mount of the same path replaces the lingering slot.
    ASSERT_EQ(mountBundle("u.res"), 1);
    const int j = fx.data->open("closed.txt");
    EXPECT_EQ(readText(*fx.data, j), "gone");
    fx.data->close(j);
    ASSERT_EQ(unmountBundle("u.res", true), 1);
    EXPECT_EQ(fx.data->lookup("open.txt"), -1);
}

TEST(DataAccess, LooseFilesAndOverride) {
    FileSystemFixture fx;
    BundleWriter b;
    b.add("item.txt", bytesOf("bundle"));
    b.add("kept.txt", bytesOf("kept"));
    PakWriter pak;
    pak.add("data\\o.res", b.build(BundleOptions{}));
    pak.add("data\\item.txt", bytesOf("loose"));
    pak.add("data\\other.txt", bytesOf("other"));
    fx.addPak(pak);
    ASSERT_EQ(fx.data->mount("o.res"), 1);

    int i = fx.data->open("item.txt");
    EXPECT_EQ(readText(*fx.data, i), "bundle");
    fx.data->close(i);
    EXPECT_EQ(fx.data->setOverride(true), 0);
    i = fx.data->open("item.txt");
    EXPECT_EQ(readText(*fx.data, i), "loose");
    fx.data->close(i);
    fx.data->setOverride(false);

    // A loose file is registered while open and forgotten when closed.
    i = fx.data->open("other.txt");
    ASSERT_GE(i, 0);
    EXPECT_EQ(fx.data->lookup("other.txt"), i);
    EXPECT_EQ(readText(*fx.data, i), "other");
    EXPECT_EQ(fx.data->close(i), 1);
    EXPECT_EQ(fx.data->lookup("other.txt"), -1);
    EXPECT_EQ(fx.data->close(i), 0);
    EXPECT_EQ(fx.data->close(-1), 0);
    // ...unless retained.
    fx.data->setRetainEntries(true);
    i = fx.data->open("other.txt");
    fx.data->close(i);
    EXPECT_EQ(fx.data->lookup("other.txt"), i);
    fx.data->setRetainEntries(false);

    EXPECT_EQ(fx.data->exists("other.txt"), 1);
    EXPECT_EQ(fx.data->exists("missing.txt"), 0);
    EXPECT_EQ(fx.data->open("missing.txt"), -1);
    EXPECT_EQ(fx.data->sizeOf("OTHER.TXT"), 5u);

    // Bundles only: names no bundle holds are neither opened nor reported.
    fx.data->unregisterItem(fx.data->lookup("other.txt"));
    fx.data->setBundlesOnly(true);
    EXPECT_EQ(fx.data->exists("other.txt"), 0);
    EXPECT_EQ(fx.data->open("other.txt"), -1);
    EXPECT_EQ(fx.data->exists("kept.txt"), 1);
}

TEST(DataAccess, NamesMatchWithoutCaseButSlashesDiffer) {
    FileSystemFixture fx;
    BundleWriter b;
    b.add("Folder\\File.TXT", bytesOf("x"));
    PakWriter pak;
    pak.add("data\\n.res", b.build(BundleOptions{}));
    fx.addPak(pak);
    ASSERT_EQ(fx.data->mount("n.res"), 1);
    EXPECT_GE(fx.data->lookup("FOLDER\\file.txt"), 0);
    EXPECT_EQ(fx.data->lookup("folder/file.txt"), -1);
    EXPECT_EQ(fx.data->lookup(std::string(300, 'a')), -1);
}

TEST(DataAccess, ReadLineTurnsCrLfIntoLf) {
    FileSystemFixture fx;
    BundleWriter b;
    b.add("lines.txt", bytesOf("ab\r\ncd"));
    b.add("long.txt", bytesOf("0123456789"));
    b.add("lf.txt", bytesOf("one\ntwo\n\nthree"));
    PakWriter pak;
    pak.add("data\\l.res", b.build(blockedCompressed()));
    fx.addPak(pak);
    ASSERT_EQ(fx.data->mount("l.res"), 1);
    char buf[256];
    int i = fx.data->open("lines.txt");
    ASSERT_NE(fx.data->readLine(i, buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "ab\n");
    ASSERT_NE(fx.data->readLine(i, buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "cd");
    EXPECT_EQ(fx.data->readLine(i, buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "");
    fx.data->close(i);

    i = fx.data->open("long.txt");
    std::vector<std::string> parts;
    while (fx.data->readLine(i, buf, 4))
        parts.push_back(buf);
    EXPECT_EQ(parts, (std::vector<std::string>{"01", "23", "45", "67", "89"}));
    EXPECT_EQ(fx.data->readLine(i, buf, 2), nullptr);
    fx.data->close(i);

    i = fx.data->open("lf.txt");
    parts.clear();
    while (fx.data->readLine(i, buf, sizeof buf))
        parts.push_back(buf);
    EXPECT_EQ(parts, (std::vector<std::string>{"one\n", "two\n", "\n", "three"}));
}

TEST(DataAccess, ScrambledNamesAreReadWithKeyZero) {
    FileSystemFixture fx;
    BundleWriter b;
    b.add("scrambled.txt", bytesOf("plain data"));
    auto bytes = b.build(BundleOptions{});
    bytes[8] = 0x00;
    bytes[9] = 0x04; // flags 0x400
    // Directory starts after version, H, flags, reserved, count, bytes; then the name length.
    std::uint8_t* name = bytes.data() + 24 + 4;
    std::uint8_t k = 0;
    for (int c = 0; c < 13; ++c) {
        const std::uint8_t stored = std::uint8_t(name[c] ^ k);
        name[c] = stored;
        k = std::uint8_t(k + stored);
    }
    PakWriter pak;
    pak.add("data\\s.res", bytes);
    fx.addPak(pak);
    ASSERT_EQ(fx.data->mount("s.res"), 1);
    const int i = fx.data->open("scrambled.txt");
    ASSERT_GE(i, 0);
    EXPECT_EQ(readText(*fx.data, i), "plain data");
    // The key derivation for mounts that demand scrambled bundles is not known here.
    EXPECT_EQ(fx.data->mount("s2.res", {.scrambledOnly = true}), 0);
}

TEST(DataAccess, LargeDirectoryRegistersEveryEntry) {
    FileSystemFixture fx;
    BundleWriter b;
    std::vector<std::string> names;
    for (int n = 0; n < 700; ++n) {
        names.push_back("folder\\entry_with_a_fairly_long_name_" + std::to_string(n) + ".bin");
        b.add(names.back(), bytesOf(std::to_string(n)));
    }
    PakWriter pak;
    pak.add("data\\big.res", b.build(blockedCompressed()));
    fx.addPak(pak);
    ASSERT_EQ(mountBundle("big.res"), 1);
    for (int n = 0; n < 700; n += 99) {
        const int i = fx.data->open(names[n]);
        ASSERT_GE(i, 0) << names[n];
        EXPECT_EQ(readText(*fx.data, i), std::to_string(n));
        fx.data->close(i);
    }
    EXPECT_GE(fx.data->lookup(names.back()), 0);
}

TEST(DataAccess, AtMostFourSlotFilesStayOpen) {
    FileSystemFixture fx;
    PakWriter pak;
    for (int n = 0; n < 5; ++n) {
        BundleWriter b;
        b.add("item" + std::to_string(n), patternBytes(BundleBlockSize * 2, n + 1));
        pak.add("data\\b" + std::to_string(n) + ".res",
                b.build(n % 2 ? blockedCompressed() : BundleOptions{}));
    }
    fx.addPak(pak);
    int items[5];
    for (int n = 0; n < 5; ++n) {
        ASSERT_EQ(mountBundle("b" + std::to_string(n) + ".res", {.loadNow = false}), 1);
        items[n] = fx.data->open("item" + std::to_string(n));
    }
    for (int round = 0; round < 3; ++round) {
        for (int n = 0; n < 5; ++n) {
            const auto expected = patternBytes(BundleBlockSize * 2, n + 1);
            const auto got = readBytes(*fx.data, items[n], 4000);
            ASSERT_EQ(got.size(), 4000u);
            EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin() + round * 4000)) << n;
            EXPECT_LE(fx.data->openSlotFiles(), 4);
        }
    }
}

TEST(DataAccess, MemoryImageMountAndCachedData) {
    FileSystemFixture fx;
    BundleWriter b;
    b.add("img.bin", patternBytes(50000, 3));
    const auto image = b.build(blockedCompressed());
    PakWriter pak;
    pak.add("data\\img.res", image);
    fx.addPak(pak);
    ASSERT_EQ(mountBundle("img.res", {.image = image.data(), .imageLength = int(image.size())}), 1);
    int index = -1;
    const void* cached = nullptr;
    ASSERT_EQ(fx.data->openCached("img.bin", "rb", &index, &cached, 0), 1);
    EXPECT_EQ(cached, nullptr);
    EXPECT_EQ(readBytes(*fx.data, index, 60000), patternBytes(50000, 3));
    fx.data->close(index);
    static const char copy[] = "preloaded";
    fx.data->setCachedData(index, copy);
    ASSERT_EQ(fx.data->openCached("img.bin", "rb", &index, &cached, 0), 1);
    EXPECT_EQ(cached, copy);
    fx.data->forgetCachedData(copy);
    EXPECT_EQ(fx.data->cachedData(index), nullptr);
    int none = 0;
    EXPECT_EQ(fx.data->openCached("none.bin", "rb", &none, &cached, 0), 0);
    EXPECT_EQ(none, -1);
    std::uint32_t hi = 9, lo = 0;
    EXPECT_EQ(fx.data->getSize64(index, &hi, &lo), 0);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(lo, 50000u);
    EXPECT_EQ(fx.data->getSize64(index, nullptr, nullptr), -1);
}

TEST(DataAccess, ReadsWorkWithoutStreamBuffersAndWithTinyCaches) {
    FileSystemFixture fx;
    const auto big = patternBytes(BundleBlockSize * 3, 11);
    BundleWriter b;
    b.add("big.bin", big);
    PakWriter pak;
    pak.add("data\\t.res", b.build(blockedCompressed()));
    pak.add("data\\plain.res", b.build(BundleOptions{}));
    fx.addPak(pak);
    fx.data->configure(8, 16, 100, 0, -1, 4096, 2048);
    for (const char* bundle : {"t.res", "plain.res"}) {
        ASSERT_EQ(fx.data->mount(bundle), 1);
        const int i = fx.data->open("big.bin");
        std::vector<std::uint8_t> all;
        char piece[777];
        for (int n; (n = fx.data->read(i, piece, sizeof piece)) > 0;)
            all.insert(all.end(), piece, piece + n);
        EXPECT_EQ(all, big) << bundle;
        fx.data->close(i);
    }
    EXPECT_EQ(fx.data->configure(8, 16, 0x100000, 9, -1, 4096, 2048), 0);
}

TEST(DataAccess, TrimStreamBuffersKeepsTheAskedNumber) {
    FileSystemFixture fx;
    EXPECT_EQ(fx.data->trimStreamBuffers(4), 1);
    EXPECT_EQ(fx.data->trimStreamBuffers(2), 1);
    EXPECT_EQ(fx.data->trimStreamBuffers(6), 0);
}

// --- damaged bundles ---------------------------------------------------------------

void putU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

struct DamagedBundle {
    const char* what;
    BundleOptions options;
    void (*damage)(std::vector<std::uint8_t>&);
};

// Layout of a compressed bundle built below: version, H, flags, reserved, T at 16, the
// table at 20; for a plain one the entry count at 16 and directory bytes at 20, the
// first entry's name length at 24.
TEST(DataAccess, DamagedBundlesAreRefusedCleanly) {
    const DamagedBundle cases[] = {
        {"unknown version", {}, [](auto& b) { putU32(b, 0, 4); }},
        {"short header", {}, [](auto& b) { b.erase(b.begin() + 6, b.end()); }},
        {"header past the end", {}, [](auto& b) { putU32(b, 4, 0x7FFFFFFF); }},
        {"header too short for flags", {}, [](auto& b) { putU32(b, 4, 4); }},
        {"reserved flag bits", {}, [](auto& b) { b[8] |= 0x02; }},
        {"scrambled blocks", blockedCompressed(),
         [](auto& b) {
             b[8] |= 0x80;
             b[9] |= 0x04;
         }},
        {"odd table size", blockedCompressed(), [](auto& b) { putU32(b, 16, 3); }},
        {"table larger than header", blockedCompressed(), [](auto& b) { putU32(b, 16, 0x1000); }},
        {"stored size zero", blockedCompressed(),
         [](auto& b) {
             b[20] = 0;
             b[21] = 0;
         }},
        {"stored size above a block", blockedCompressed(),
         [](auto& b) {
             b[20] = 0x01;
             b[21] = 0x60;
         }},
        {"blocks past the end", blockedCompressed(), [](auto& b) { b.erase(b.end() - 10, b.end()); }},
        {"entry count too large", {}, [](auto& b) { putU32(b, 16, 1000); }},
        {"directory past the end", {}, [](auto& b) { putU32(b, 20, 0x10000000); }},
        {"empty name", {}, [](auto& b) { putU32(b, 24, 0); }},
        {"name past the directory", {}, [](auto& b) { putU32(b, 24, 200); }},
        {"entry past the data", {}, [](auto& b) { putU32(b, 24 + 4 + 5 + 4, 0xFFFFFF00); }},
    };
    for (const DamagedBundle& c : cases) {
        FileSystemFixture fx;
        BundleWriter b;
        b.add("a.txt", patternBytes(BundleBlockSize + 10));
        b.add("b.txt", bytesOf("bbbb"));
        auto bytes = b.build(c.options);
        c.damage(bytes);
        PakWriter pak;
        pak.add("data\\bad.res", bytes);
        BundleWriter good;
        good.add("good.txt", bytesOf("good"));
        pak.add("data\\good.res", good.build(BundleOptions{}));
        fx.addPak(pak);
        EXPECT_EQ(mountBundle("bad.res"), 0) << c.what;
        EXPECT_EQ(fx.data->lookup("a.txt"), -1) << c.what;
        EXPECT_EQ(fx.data->lookup("b.txt"), -1) << c.what;
        // Nothing else broke.
        ASSERT_EQ(mountBundle("good.res"), 1) << c.what;
        const int i = fx.data->open("good.txt");
        EXPECT_EQ(readText(*fx.data, i), "good") << c.what;
    }
}

// A refused bundle leaves the file system as it was: an entry it would have taken over
// from an earlier bundle still reads from that bundle.
TEST(DataAccess, RefusedBundleKeepsTheEntriesItWouldHaveTakenOver) {
    FileSystemFixture fx;
    BundleWriter first;
    first.add("a.txt", bytesOf("old"));
    BundleWriter second;
    second.add("a.txt", bytesOf("new"));
    second.add("b.txt", bytesOf("bbbb"));
    auto bytes = second.build(BundleOptions{});
    // The second entry ("b.txt", after "a.txt" at 24) runs past the data.
    putU32(bytes, 24 + 4 + 5 + 8 + 4 + 5 + 4, 0xFFFFFF00);
    PakWriter pak;
    pak.add("data\\first.res", first.build(BundleOptions{}));
    pak.add("data\\second.res", bytes);
    fx.addPak(pak);
    ASSERT_EQ(mountBundle("first.res"), 1);
    EXPECT_EQ(mountBundle("second.res"), 0);
    EXPECT_EQ(fx.data->lookup("b.txt"), -1);
    const int i = fx.data->open("a.txt");
    ASSERT_GE(i, 0);
    EXPECT_EQ(readText(*fx.data, i), "old");
}

TEST(DataAccess, DamagedCompressedBlockIsAReadError) {
    FileSystemFixture fx;
    BundleWriter b;
    const auto data = std::vector<std::uint8_t>(BundleBlockSize * 2, 'z');
    b.add("z.bin", data);
    auto bytes = b.build(blockedCompressed());
    // Both blocks compress; spoil the second one's zlib stream.
    const std::uint32_t stored0 = bytes[20] | bytes[21] << 8;
    const std::uint32_t stored1 = bytes[22] | bytes[23] << 8;
    ASSERT_LT(stored0, BundleBlockSize);
    const std::size_t dataStart = bytes.size() - stored0 - stored1;
    for (std::size_t k = 2; k < stored1; ++k)
        bytes[dataStart + stored0 + k] ^= 0x5A;
    PakWriter pak;
    pak.add("data\\z.res", bytes);
    fx.addPak(pak);
    ASSERT_EQ(fx.data->mount("z.res"), 1);
    const int i = fx.data->open("z.bin");
    std::vector<std::uint8_t> out(BundleBlockSize * 2);
    EXPECT_EQ(fx.data->read(i, out.data(), int(out.size())), int(BundleBlockSize));
    EXPECT_EQ(fx.data->read(i, out.data(), 10), 0);
}

TEST(DataAccess, SeekIsClampedToTheItem) {
    FileSystemFixture fx;
    PakWriter pak;
    pak.add("data\\s.txt", bytesOf("0123456789"));
    fx.addPak(pak);
    const int i = fx.data->open("s.txt");
    ASSERT_GE(i, 0);
    fx.data->seek(i, -5, 0);
    EXPECT_EQ(fx.data->tell(i), 0u);
    fx.data->seek(i, 50, 1);
    EXPECT_EQ(fx.data->tell(i), 10u);
    EXPECT_EQ(fx.data->read(i, nullptr, 4), 0);
    fx.data->seek(i, -3, 2);
    EXPECT_EQ(readText(*fx.data, i), "789");
    char c;
    EXPECT_EQ(fx.data->readItems(i, &c, 0, 4), 0);
}

} // namespace
} // namespace engine

namespace engine {
namespace {

TEST(DataAccess, StoredAndInflatedBlocksMixInOneBundle) {
    test::FileSystemFixture fx;
    std::vector<std::uint8_t> data(BundleBlockSize * 2, 0);
    std::uint32_t x = 99;
    for (std::uint32_t k = 0; k < BundleBlockSize; ++k)
        data[k] = std::uint8_t((x = x * 1664525u + 1013904223u) >> 24);
    BundleWriter b;
    b.add("mixed.bin", data);
    BundleOptions o;
    o.blocked = o.blockTable = o.compress = true;
    const auto bytes = b.build(o);
    ASSERT_EQ(bytes[8] | bytes[9] << 8, 0x140);
    EXPECT_EQ(bytes[20] | bytes[21] << 8, int(BundleBlockSize));
    EXPECT_LT(bytes[22] | bytes[23] << 8, int(BundleBlockSize));
    PakWriter pak;
    pak.add("data\\mixed.res", bytes);
    fx.addPak(pak);
    ASSERT_EQ(fx.data->mount("mixed.res"), 1);
    const int i = fx.data->open("mixed.bin");
    std::vector<std::uint8_t> out(data.size());
    EXPECT_EQ(fx.data->read(i, out.data(), int(out.size())), int(out.size()));
    EXPECT_EQ(out, data);
}

} // namespace
} // namespace engine
