// Many short texts stored in a few large zero-filled blocks that never move. Texts of one
// key never share a block with another key's, so an owner that releases all of its texts
// sees its blocks become free again.
#pragma once

#include "engine/core/containers/grow_array.h"

#include <cstdint>

namespace engine {

class StringPool {
public:
    // A later block size of -1 means the first block size.
    StringPool(std::int32_t firstBlockSize, std::int32_t laterBlockSize);
    StringPool(const StringPool&) = delete;
    StringPool& operator=(const StringPool&) = delete;
    ~StringPool();

    // Room for bytes plus a terminator in the first block of the key that has it, else in a
    // new block (made larger than usual when the request needs it). Null when out of memory.
    char* alloc(std::int32_t bytes, std::int32_t key);
    // A copy of the text, terminated.
    char* allocText(const char* text, std::int32_t key);
    // Appends a new block of the first block size for the key.
    int addBlock(std::int32_t key);
    // One use less for the block holding the pointer; at none its cursor returns to its start.
    void release(const void* pointer);
    void rewindAll();
    void freeAll();

    std::int32_t blockCount() const { return blocks_.count(); }

private:
    struct Block {
        char* start;
        std::int32_t uses;
        char* cursor;
        std::int32_t key;
        std::int32_t size;
    };

    Block* newBlock(std::int32_t size, std::int32_t key);

    std::int32_t firstBlockSize_;
    std::int32_t laterBlockSize_;
    GrowArray<Block> blocks_;
};

} // namespace engine
