// Rotation keys stored as an angle code and a scaled axis, in four bytes or four 16-bit
// values, turned into unit quaternions (x, y, z, w) through two small code tables and back.
#pragma once

#include "engine/core/math/quaternion.h"

#include <cstdint>

namespace engine {

inline constexpr int ByteRotationCodes = 256;
inline constexpr int ShortRotationCodes = 4096;

struct ByteRotation {
    std::uint8_t angle = 0;
    std::int8_t x = 0;
    std::int8_t y = 0;
    std::int8_t z = 0;
};

struct ShortRotation {
    std::uint16_t angle = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t z = 0;
};

// Fills both code tables; also runs when the program is loaded.
void buildRotationCodeTables();

// The unpacked quaternion always has w >= 0.
void unpackByteRotation(const ByteRotation& code, Quaternion& out);
void unpackShortRotation(const ShortRotation& code, Quaternion& out);

// Exact inverses of the unpackers: for a unit q, unpacking the result gives q or -q up to
// the quantisation of the codes. Angle codes stay inside the tables.
void packByteRotation(ByteRotation& out, const Quaternion& q);
void packShortRotation(ShortRotation& out, const Quaternion& q);

} // namespace engine
