// The collision file format (".col"): a 12-byte header, the shape kind and the kind's body,
// little-endian without padding; and the bounded reader every collision file goes through.
#pragma once

#include "engine/core/data/byte_reader.h"
#include "engine/physics/collision_shape_kind.h"

#include <cstdint>

namespace engine {

inline constexpr std::uint32_t CollisionFileMagic = 1234;
inline constexpr std::uint32_t CollisionFileMaxVersion = 2;

// Every collision file is read through the shared bounded reader.
using CollisionFileReader = ByteReader;

// 1 when the header has magic 1234, the tag "col" (any case) and version 1 or 2; the
// version read is given back in both cases.
int readCollisionHeader(CollisionFileReader& file, std::uint32_t* outVersion);
int readCollisionKind(CollisionFileReader& file, std::uint32_t* outKind);

// The material word: index in the low byte, signed class in the top byte.
void decodeMaterialWord(std::uint32_t word, std::uint8_t* outIndex, std::int8_t* outClass);

// A packed position component is whole feet; the decoding keeps the original's arithmetic.
inline float unpackCollisionPosition(std::int16_t value) {
    return static_cast<float>(value) * 3.0518509e-05f * 32767.0f;
}

} // namespace engine
