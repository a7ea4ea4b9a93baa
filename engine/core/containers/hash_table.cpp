#include "engine/core/containers/hash_table.h"

#include "engine/core/containers/block_allocator.h"
#include "platform/os/trace.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace engine {

std::int32_t hashStringSum(const void* key) {
    std::int32_t sum = 0;
    for (const auto* p = static_cast<const signed char*>(key); *p; ++p)
        sum += *p;
    return sum;
}

int equalStrings(const void* storedKey, const void* askedKey) {
    return std::strcmp(static_cast<const char*>(storedKey), static_cast<const char*>(askedKey)) == 0;
}

std::int32_t hashIntText(const void* key) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", valueFromKey(key));
    std::uint32_t h = 0;
    for (const char* p = text; *p; ++p)
        h = static_cast<std::uint32_t>(std::tolower(static_cast<unsigned char>(*p))) ^ (h * 2u);
    return static_cast<std::int32_t>(h);
}

int equalValues(const void* storedKey, const void* askedKey) {
    return storedKey == askedKey;
}

HashTable::~HashTable() {
    if (initialised_) {
        for (std::int32_t b = 0; b < bucketCount_; ++b) {
            for (Node* n = buckets_[b]; n;) {
                Node* next = n->next;
                if (nodes_) nodes_->free(n);
                n = next;
            }
        }
        std::free(buckets_);
    }
    if (nodes_) nodes_->release();
}

int HashTable::init(std::int32_t bucketCount, std::int32_t nodesPerChunk, HashFunction hash,
                    EqualFunction equal, const char* file, int line) {
    if (initialised_ || bucketCount <= 0 || nodesPerChunk <= 0 || !hash || !equal) {
        platform::trace(platform::TraceLevel::Warning, "Memory", "%s:%d: hash table set-up refused", file,
                        line);
        return 0;
    }
    buckets_ = static_cast<Node**>(std::calloc(static_cast<std::size_t>(bucketCount), sizeof(Node*)));
    if (!buckets_) {
        platform::trace(platform::TraceLevel::Warning, "Memory", "%s:%d: no memory for %d hash buckets", file,
                        line, bucketCount);
        return 0;
    }
    bucketCount_ = bucketCount;
    initialised_ = true;
    hash_ = hash;
    equal_ = equal;
    const auto nodeSize = static_cast<std::int32_t>(sizeof(Node));
    nodes_ = new (std::nothrow) BlockAllocator(nodeSize, nodeSize * nodesPerChunk);
    return 1;
}

std::int32_t HashTable::bucketOf(std::int32_t hash) const {
    const std::uint32_t magnitude =
        hash < 0 ? 0u - static_cast<std::uint32_t>(hash) : static_cast<std::uint32_t>(hash);
    return static_cast<std::int32_t>(magnitude % static_cast<std::uint32_t>(bucketCount_));
}

int HashTable::insert(const void* key, void* value) {
    if (!initialised_ || !nodes_) return 0;
    auto* node = static_cast<Node*>(nodes_->alloc());
    if (!node) return 0;
    const std::int32_t h = hash_(key);
    const std::int32_t b = bucketOf(h);
    *node = Node{value, h, key, buckets_[b], b};
    buckets_[b] = node;
    return 1;
}

int HashTable::find(const void* key, void** value) const {
    if (!initialised_) return 0;
    const std::int32_t h = hash_(key);
    for (const Node* n = buckets_[bucketOf(h)]; n; n = n->next) {
        if (n->hash == h && equal_(n->key, key)) {
            if (value) *value = n->value;
            return 1;
        }
    }
    return 0;
}

int HashTable::remove(const void* key, const void** storedKey, void** value) {
    if (!initialised_) return 0;
    const std::int32_t h = hash_(key);
    for (Node** link = &buckets_[bucketOf(h)]; *link; link = &(*link)->next) {
        Node* n = *link;
        if (n->hash == h && equal_(n->key, key)) {
            *link = n->next;
            if (storedKey) *storedKey = n->key;
            if (value) *value = n->value;
            if (nodes_) nodes_->free(n);
            return 1;
        }
    }
    return 0;
}

std::int32_t HashTable::forEach(NodeFunction function, void* user) {
    if (!initialised_) return 0;
    for (std::int32_t b = 0; b < bucketCount_; ++b) {
        for (Node* n = buckets_[b]; n;) {
            Node* next = n->next;
            function(n, user);
            n = next;
        }
    }
    return bucketCount_;
}

int HashTable::next(Node*& cursor, const void** key, void** value) const {
    if (!initialised_) {
        cursor = nullptr;
        return 0;
    }
    Node* n = nullptr;
    std::int32_t b = 0;
    if (cursor) {
        n = cursor->next;
        b = cursor->bucket + 1;
    }
    for (; !n && b < bucketCount_; ++b)
        n = buckets_[b];
    cursor = n;
    if (!n) return 0;
    if (key) *key = n->key;
    if (value) *value = n->value;
    return 1;
}

} // namespace engine
