#include "engine/core/containers/block_allocator.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace engine {
namespace {

int initialised = 0;
void countBlock(void*) {
    ++initialised;
}

TEST(BlockAllocator, BlocksPerChunkFromTheConstructionArguments) {
    struct Case {
        int blockSize, chunkBytes, expected;
    };
    const Case cases[] = {{36, 0x9000, 1023}, {20, 20 * 10, 9}, {20, 20 * 2, 1}, {64, 32, 1}};
    for (const Case& c : cases) {
        auto* pool = new BlockAllocator(c.blockSize, c.chunkBytes);
        EXPECT_EQ(pool->blocksPerChunk(), c.expected) << c.blockSize << " " << c.chunkBytes;
        pool->release();
    }
}

TEST(BlockAllocator, FillsTheFirstChunkBeforeReusingFreedBlocks) {
    auto* pool = new BlockAllocator(36, 0x9000);
    int grew = -1;
    std::vector<void*> blocks;
    for (int i = 0; i < 1023; ++i) {
        blocks.push_back(pool->alloc(&grew));
        ASSERT_NE(blocks.back(), nullptr);
        EXPECT_EQ(grew, 0) << i;
        if (i == 10) pool->free(blocks[5]); // not reused while the chunk has fresh blocks
    }
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), 1023u);
    EXPECT_EQ(pool->alloc(&grew), blocks[5]); // chunk exhausted: the freed block comes back
    EXPECT_EQ(grew, 0);
    void* second = pool->alloc(&grew); // now a second chunk
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(grew, 1);
    EXPECT_EQ(pool->release(), 0);
}

TEST(BlockAllocator, ResetReusesChunksWithoutInitialisingThemAgain) {
    BlockAllocator* pool = new BlockAllocator(16, 16 * 5); // 4 blocks a chunk
    initialised = 0;
    pool->setBlockInitializer(countBlock);
    void* first = pool->alloc();
    for (int i = 0; i < 4; ++i)
        pool->alloc(); // into a second chunk
    EXPECT_EQ(initialised, 8);
    pool->reset();
    EXPECT_EQ(pool->alloc(), first); // the first spare chunk is the old first chunk
    for (int i = 0; i < 7; ++i)
        ASSERT_NE(pool->alloc(), nullptr);
    EXPECT_EQ(initialised, 8);
    pool->alloc(); // both spares used: a new chunk is initialised
    EXPECT_EQ(initialised, 12);
    pool->releaseAll();
    EXPECT_NE(pool->alloc(), nullptr);
    pool->release();
}

TEST(BlockAllocator, TinyBlocksAreNotReusedBeforeReset) {
    BlockAllocator* pool = new BlockAllocator(4, 4 * 3); // 2 blocks a chunk
    void* a = pool->alloc();
    void* b = pool->alloc();
    pool->free(a);
    void* c = pool->alloc();
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    pool->release();
}

TEST(BlockAllocator, NonPositiveBlockSizeGivesNothing) {
    BlockAllocator* pool = new BlockAllocator(0, 100);
    EXPECT_EQ(pool->alloc(), nullptr);
    pool->release();
}

} // namespace
} // namespace engine
