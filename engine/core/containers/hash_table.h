// A chained hash table keyed by text or by 32-bit values, its nodes taken from a block pool.
// It never copies or frees keys or values: it holds what the caller hands it.
#pragma once

#include <cstdint>

namespace engine {

class BlockAllocator;

// Keys are text pointers, or 32-bit values carried in the pointer (hashIntText, equalValues).
using HashFunction = std::int32_t (*)(const void* key);
using EqualFunction = int (*)(const void* storedKey, const void* askedKey);

// Sum of the characters as signed bytes; case-sensitive.
std::int32_t hashStringSum(const void* key);
// Byte-for-byte equal up to and including the terminating zero.
int equalStrings(const void* storedKey, const void* askedKey);
// The key formatted as "%d"; h = tolower(c) ^ (h * 2) over its characters.
std::int32_t hashIntText(const void* key);
int equalValues(const void* storedKey, const void* askedKey);

// Carries a 32-bit key in a key pointer, and back.
inline const void* keyFromValue(std::int32_t value) {
    return reinterpret_cast<const void*>(static_cast<std::intptr_t>(value));
}
inline std::int32_t valueFromKey(const void* key) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(key));
}

class HashTable {
public:
    struct Node {
        void* value;
        std::int32_t hash;
        const void* key;
        Node* next;
        std::int32_t bucket;
    };
    using NodeFunction = void (*)(Node* node, void* user);

    HashTable() = default;
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;
    ~HashTable();

    // Returns 1, or 0 when the bucket array cannot be made (or the counts are not positive).
    int init(std::int32_t bucketCount, std::int32_t nodesPerChunk, HashFunction hash, EqualFunction equal,
             const char* file = __builtin_FILE(), int line = __builtin_LINE());
    // Pushes a new node at the head of the key's bucket (a key inserted twice has two nodes;
    // lookups find the newer). 0 when no node can be had.
    int insert(const void* key, void* value);
    // 1 and the value of the newest node for the key; 0 (value untouched) when absent.
    int find(const void* key, void** value) const;
    // Unlinks the newest node for the key; 0 and no output written when absent.
    int remove(const void* key, const void** storedKey, void** value);
    // Every node, bucket by bucket; the function may remove the node it is given.
    std::int32_t forEach(NodeFunction function, void* user);
    // Iteration from a null cursor; 0 and a null cursor at the end. Fetch the next node
    // before removing the one just returned.
    int next(Node*& cursor, const void** key, void** value) const;

    std::int32_t bucketCount() const { return bucketCount_; }
    bool initialised() const { return initialised_; }

private:
    std::int32_t bucketOf(std::int32_t hash) const;

    Node** buckets_ = nullptr;
    std::int32_t bucketCount_ = 0;
    bool initialised_ = false;
    BlockAllocator* nodes_ = nullptr; // reference held by the table
    HashFunction hash_ = nullptr;
    EqualFunction equal_ = nullptr;
};

} // namespace engine
