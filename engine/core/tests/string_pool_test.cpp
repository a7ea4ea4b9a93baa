#include "engine/core/containers/string_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace engine {
namespace {

TEST(StringPool, TextsOfOneKeyShareABlockAndKeysStayApart) {
    StringPool pool(64, -1);
    char* a = pool.allocText("wheel", 1);
    char* b = pool.allocText("tyre", 1);
    char* c = pool.allocText("axle", 2);
    ASSERT_TRUE(a && b && c);
    EXPECT_STREQ(a, "wheel");
    EXPECT_STREQ(b, "tyre");
    EXPECT_EQ(b, a + 7); // length + 2 bytes per text
    EXPECT_EQ(pool.blockCount(), 2);
    EXPECT_EQ(std::strncmp(c, "axle", 5), 0);
}

TEST(StringPool, FirstAndLaterBlockSizes) {
    StringPool pool(4096, 2048);
    char* first = pool.alloc(4000, 0);
    char* second = pool.alloc(2000, 0); // does not fit the first block
    ASSERT_TRUE(first && second);
    EXPECT_EQ(pool.blockCount(), 2);
    EXPECT_EQ(pool.alloc(94, 0), first + 4001);  // the first block with room wins
    EXPECT_EQ(pool.alloc(46, 0), second + 2001); // both blocks now exactly full
    char* third = pool.alloc(1, 0);
    EXPECT_EQ(pool.blockCount(), 3);
    ASSERT_NE(third, nullptr);
    // Fresh blocks are zero-filled.
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(third[i], 0);
}

TEST(StringPool, ReleasedBlockIsReusedFromItsStart) {
    StringPool pool(32, -1);
    char* a = pool.allocText("one", 5);
    char* b = pool.allocText("two", 5);
    pool.release(a);
    EXPECT_NE(pool.allocText("x", 5), a); // one text still in use
    pool.release(b);
    pool.release(b + 2); // the third text lives in the same block
    EXPECT_EQ(pool.allocText("three", 5), a);
    pool.rewindAll();
    EXPECT_EQ(pool.alloc(3, 5), a);
}

TEST(StringPool, AddedBlocksAreMeasuredByTheirOwnSize) {
    StringPool pool(16, 1024);
    ASSERT_EQ(pool.addBlock(3), 1); // a first-size block, though the later size is larger
    char* p = pool.alloc(15, 3);
    ASSERT_NE(p, nullptr);
    char* q = pool.alloc(100, 3); // must not run past the 16-byte block
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(pool.blockCount(), 2);
    std::memset(q, 'a', 101);
}

TEST(StringPool, OversizedRequestsGetABlockOfTheirOwn) {
    StringPool pool(16, -1);
    const std::string longText(100, 'k');
    char* p = pool.allocText(longText.c_str(), 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(longText, p);
    EXPECT_EQ(pool.alloc(-1, 0), nullptr);
    pool.freeAll();
    EXPECT_EQ(pool.blockCount(), 0);
    EXPECT_NE(pool.allocText("again", 0), nullptr);
}

} // namespace
} // namespace engine
