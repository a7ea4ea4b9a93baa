// A pool of fixed-size blocks carved from large chunks. Freed blocks are reused once the
// current chunk is used up; reset keeps every chunk for reuse, releaseAll gives them back.
#pragma once

#include "engine/core/base_object.h"

#include <cstddef>
#include <cstdint>

namespace engine {

class BlockAllocator : public BaseObject {
public:
    using BlockInitializer = void (*)(void* block);

    // blocksPerChunk = (chunkBytes - blockSize) / blockSize, at least one.
    BlockAllocator(std::int32_t blockSize, std::int32_t chunkBytes);
    ~BlockAllocator() override;

    // A block, or null when no memory is left (or the block size is not positive). grew,
    // when given, is set to 1 only when a chunk beyond the first had to be started.
    void* alloc(int* grew = nullptr);
    void free(void* block);
    void reset();
    void releaseAll();

    // Runs on every block of a newly allocated chunk (not on reused spare chunks).
    void setBlockInitializer(BlockInitializer initializer) { initializer_ = initializer; }

    std::int32_t blocksPerChunk() const { return blocksPerChunk_; }
    std::int32_t blockSize() const { return blockSize_; }
    std::int32_t chunkBytes() const { return chunkBytes_; }

    // Chunks start with their link word, padded so the blocks after it stay aligned.
    static constexpr std::size_t ChunkHeaderSize = alignof(std::max_align_t);

private:
    void* startChunk();
    unsigned char* allocChunk();

    std::int32_t blocksPerChunk_;
    unsigned char* chunkHead_ = nullptr;
    unsigned char* chunkTail_ = nullptr;
    unsigned char* spareHead_ = nullptr;
    std::int32_t blocksUsed_;
    std::int32_t blockSize_;
    std::int32_t chunkBytes_;
    unsigned char* freeHead_ = nullptr;
    unsigned char* nextFresh_ = nullptr;
    BlockInitializer initializer_ = nullptr;
};

} // namespace engine
