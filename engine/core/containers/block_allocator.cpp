#include "engine/core/containers/block_allocator.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace engine {
namespace {

// Chunks and free blocks are linked through their first word; blocks need not be aligned
// for a pointer, so the word is copied rather than dereferenced.
unsigned char* linkOf(const unsigned char* p) {
    unsigned char* next;
    std::memcpy(&next, p, sizeof next);
    return next;
}
void setLink(unsigned char* p, unsigned char* next) {
    std::memcpy(p, &next, sizeof next);
}

} // namespace

BlockAllocator::BlockAllocator(std::int32_t blockSize, std::int32_t chunkBytes)
    : blocksPerChunk_(blockSize > 0 ? (chunkBytes - blockSize) / blockSize : 0), blockSize_(blockSize),
      chunkBytes_(chunkBytes) {
    // A chunk always holds at least one block, whatever the arguments.
    if (blocksPerChunk_ < 1) blocksPerChunk_ = 1;
    blocksUsed_ = blocksPerChunk_;
}

BlockAllocator::~BlockAllocator() {
    releaseAll();
}

void* BlockAllocator::alloc(int* grew) {
    if (grew) *grew = 0;
    if (blockSize_ <= 0) return nullptr;
    if (blocksUsed_ < blocksPerChunk_) {
        unsigned char* block = nextFresh_;
        nextFresh_ += blockSize_;
        ++blocksUsed_;
        return block;
    }
    if (freeHead_) {
        unsigned char* block = freeHead_;
        freeHead_ = linkOf(block);
        return block;
    }
    if (grew && chunkHead_) *grew = 1;
    return startChunk();
}

void* BlockAllocator::startChunk() {
    unsigned char* chunk = spareHead_;
    if (chunk) {
        spareHead_ = linkOf(chunk);
    } else {
        chunk = allocChunk();
        if (!chunk) return nullptr;
    }
    setLink(chunk, nullptr);
    if (chunkTail_)
        setLink(chunkTail_, chunk);
    else
        chunkHead_ = chunk;
    chunkTail_ = chunk;
    unsigned char* first = chunk + ChunkHeaderSize;
    blocksUsed_ = 1;
    nextFresh_ = first + blockSize_;
    return first;
}

unsigned char* BlockAllocator::allocChunk() {
    const std::size_t blockBytes =
        static_cast<std::size_t>(blocksPerChunk_) * static_cast<std::size_t>(blockSize_);
    const std::size_t bytes = chunkBytes_ > 0 && static_cast<std::size_t>(chunkBytes_) > blockBytes
                                  ? static_cast<std::size_t>(chunkBytes_)
                                  : blockBytes;
    auto* chunk = static_cast<unsigned char*>(std::malloc(ChunkHeaderSize + bytes));
    if (!chunk) return nullptr;
    if (initializer_) {
        for (std::int32_t i = 0; i < blocksPerChunk_; ++i)
            initializer_(chunk + ChunkHeaderSize + i * blockSize_);
    }
    return chunk;
}

void BlockAllocator::free(void* block) {
    // A block too small to hold the link waits for the next reset.
    if (!block || blockSize_ < static_cast<std::int32_t>(sizeof(void*))) return;
    auto* p = static_cast<unsigned char*>(block);
    setLink(p, freeHead_);
    freeHead_ = p;
}

void BlockAllocator::reset() {
    if (chunkHead_) {
        setLink(chunkTail_, spareHead_);
        spareHead_ = chunkHead_;
    }
    chunkHead_ = chunkTail_ = nullptr;
    freeHead_ = nullptr;
    nextFresh_ = nullptr;
    blocksUsed_ = blocksPerChunk_;
}

void BlockAllocator::releaseAll() {
    for (unsigned char* list : {chunkHead_, spareHead_}) {
        while (list) {
            unsigned char* next = linkOf(list);
            std::free(list);
            list = next;
        }
    }
    chunkHead_ = chunkTail_ = spareHead_ = nullptr;
    freeHead_ = nullptr;
    nextFresh_ = nullptr;
    blocksUsed_ = blocksPerChunk_;
}

} // namespace engine
