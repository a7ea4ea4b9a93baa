#include "platform/os/memory_use.h"

#include "platform/os/driver_leaks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// Under the address sanitizer the heap is the sanitizer's, which neither counts for malloc's
// figures nor trims.
#ifdef KESTRUN_LEAK_CHECKS
#define SKIP_WITHOUT_MALLOC_HEAP() GTEST_SKIP() << "the sanitizer's heap"
#else
#define SKIP_WITHOUT_MALLOC_HEAP() (void)0
#endif

// A block touched page by page shows in the heap's count and in the resident set, and leaves
// the heap's count when it is freed.
TEST(MemoryUse, FollowsABlockInAndOutOfTheHeap) {
    SKIP_WITHOUT_MALLOC_HEAP();
    constexpr std::size_t Size = 32u << 20;
    const MemoryUse before = memoryUse();
    EXPECT_GT(before.residentMiB, 0.0);
    EXPECT_GT(before.anonymousMiB, 0.0);
    EXPECT_GT(before.fileMiB, 0.0);
    EXPECT_LE(before.anonymousMiB + before.fileMiB, before.residentMiB + 1.0);

    auto* block = static_cast<char*>(std::malloc(Size));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, Size);
    const MemoryUse held = memoryUse();
    EXPECT_GE(held.heapInUseMiB - before.heapInUseMiB, 31.0);
    EXPECT_GE(held.anonymousMiB - before.anonymousMiB, 28.0);
    std::free(block);
    const MemoryUse after = memoryUse();
    EXPECT_LT(after.heapInUseMiB - before.heapInUseMiB, 1.0);

    // The high-water mark keeps the block after it went.
    EXPECT_GE(after.peakResidentMiB - before.residentMiB, 28.0);
    EXPECT_GE(held.peakResidentMiB, held.residentMiB - 0.5);

    const std::string line = describe(held);
    EXPECT_NE(line.find("resident"), std::string::npos);
    EXPECT_NE(line.find("peak"), std::string::npos);
    EXPECT_NE(line.find("heap free"), std::string::npos);
}

// Many small blocks freed around a few that stay: the heap keeps the pages between them until
// it is told to give them back.
TEST(MemoryUse, GivesFreedHeapPagesBack) {
    SKIP_WITHOUT_MALLOC_HEAP();
    constexpr int Blocks = 24 * 1024;
    constexpr std::size_t Size = 1024;
    std::vector<char*> blocks(Blocks);
    for (char*& b : blocks) {
        b = static_cast<char*>(std::malloc(Size));
        ASSERT_NE(b, nullptr);
        std::memset(b, 1, Size);
    }
    // One block in 256 stays, so the heap's top cannot shrink.
    for (int i = 0; i < Blocks; ++i)
        if (i % 256 != 255) {
            std::free(blocks[i]);
            blocks[i] = nullptr;
        }
    const MemoryUse kept = memoryUse();
    EXPECT_GE(kept.heapFreeMiB, 20.0);
    returnFreeHeap();
    const MemoryUse given = memoryUse();
    EXPECT_GE(kept.anonymousMiB - given.anonymousMiB, 15.0);
    for (char* b : blocks)
        std::free(b);
}

// A large block freed does not make the next ones come from the heap: each block from the
// threshold up, of any size below the first, has its own mapping and leaves the resident set
// when freed.
TEST(MemoryUse, LargeBlocksKeepTheirOwnMappingsAfterOneIsFreed) {
    SKIP_WITHOUT_MALLOC_HEAP();
    keepHeapCompact();
    constexpr double BlockMiB = 1.0 / 1024.0 / 1024.0;
    // The first frees a large mapping, which would raise the allocator's thresholds above the rest.
    for (const std::size_t size : {std::size_t(6) << 20, std::size_t(4) << 20, std::size_t(1) << 20,
                                   std::size_t(OwnMappingBytes) + 4096}) {
        SCOPED_TRACE(size);
        const MemoryUse before = memoryUse();
        auto* block = static_cast<char*>(std::malloc(size));
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, size);
        const MemoryUse held = memoryUse();
        EXPECT_GE(held.heapMappedMiB - before.heapMappedMiB, 0.99 * static_cast<double>(size) * BlockMiB);
        std::free(block);
        const MemoryUse after = memoryUse();
        EXPECT_LT(after.heapMappedMiB - before.heapMappedMiB, 0.01);
        EXPECT_LT(after.anonymousMiB - before.anonymousMiB, 0.5 * static_cast<double>(size) * BlockMiB + 0.1);
    }
}

} // namespace
} // namespace platform
