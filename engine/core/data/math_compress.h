// Quantises changes of named float channels into 1 to 4 byte integers; sender and
// receiver keep the same reference value per channel.
#pragma once

#include "engine/core/containers/hash_table.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class MathCompress {
public:
    MathCompress(int capacity, bool byId, bool byName);
    ~MathCompress();
    MathCompress(const MathCompress&) = delete;
    MathCompress& operator=(const MathCompress&) = delete;

    // id 0 and a null name are not entered in their tables.
    int addChannel(float initialValue, float threshold, float scale, std::uint32_t id, const char* name);
    // Bytes written; 0 (and the reference unchanged) when the id is unknown or room is short.
    int encode(float value, std::uint32_t id, void* destination, int room);
    // The delta to add; 0 for an unknown id or a length outside 1 to 4.
    float decode(const void* source, std::uint32_t id, int length) const;
    int resetChannel(float value, std::uint32_t id);

    // The reference both ends agree on, or 0 for an unknown id.
    float reference(std::uint32_t id) const;
    int slotOfName(const char* name) const;

    // Bytes of the smallest signed little-endian form of q.
    static int lengthOf(std::int32_t q);

private:
    struct Slot {
        int state = 0; // 0 free, 2 in use
        float reference = 0;
        float previous = 0;
        float scale = 1;
        float invScale = 1;
        float threshold = 0;
        std::string name;
    };
    const Slot* slotOf(std::uint32_t id) const;

    std::unique_ptr<HashTable> byId_;
    std::unique_ptr<HashTable> byName_;
    std::vector<Slot> slots_;
    int added_ = 0;
};

} // namespace engine
