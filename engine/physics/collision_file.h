// The collision file format (".col"): a 12-byte header, the shape kind and the kind's body,
// little-endian without padding; and the bounded reader every collision file goes through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace engine {

inline constexpr std::uint32_t CollisionFileMagic = 1234;
inline constexpr std::uint32_t CollisionFileMaxVersion = 2;

// Shape kinds, as objects carry them and files name them.
enum CollisionShapeKind : std::int32_t {
    ShapeMesh = 0,
    ShapeHierarchy = 1,
    ShapeRaySet = 2,
    ShapeDynamicRays = 3,
    ShapeSphere = 5,
    ShapeBox = 6,
    ShapeFinitePlane = 8,
    ShapeStreamedMesh = 9,
    ShapeStreamedHierarchy = 10,
    ShapeStreamedFinitePlane = 11,
};

// Reads little-endian values from a byte range. A read past the end fails, leaves its
// output untouched and makes every later read fail too, so a short file is one error.
class CollisionFileReader {
public:
    explicit CollisionFileReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return ok_ ? bytes_.size() - position_ : 0; }
    // Whether count items of itemSize bytes can still be read.
    bool canRead(std::uint64_t count, std::size_t itemSize) const
    {
        return ok_ && itemSize != 0 && count <= remaining() / itemSize;
    }

    bool readBytes(void* out, std::size_t size)
    {
        if (!ok_ || size > bytes_.size() - position_) {
            ok_ = false;
            return false;
        }
        if (size != 0) {
            std::memcpy(out, bytes_.data() + position_, size);
        }
        position_ += size;
        return true;
    }
    bool readU32(std::uint32_t& out) { return readLittle(out); }
    bool readS32(std::int32_t& out) { return readLittle(out); }
    bool readU16(std::uint16_t& out) { return readLittle(out); }
    bool readS16(std::int16_t& out) { return readLittle(out); }
    bool readU8(std::uint8_t& out) { return readBytes(&out, 1); }
    bool readF32(float& out)
    {
        std::uint32_t bits;
        if (!readU32(bits)) {
            return false;
        }
        std::memcpy(&out, &bits, sizeof out);
        return true;
    }
    bool readF32s(float* out, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (!readF32(out[i])) {
                return false;
            }
        }
        return true;
    }
    bool skip(std::size_t size)
    {
        if (!ok_ || size > bytes_.size() - position_) {
            ok_ = false;
            return false;
        }
        position_ += size;
        return true;
    }

private:
    template <typename T> bool readLittle(T& out)
    {
        std::uint8_t raw[sizeof(T)];
        if (!readBytes(raw, sizeof raw)) {
            return false;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            value |= static_cast<std::uint64_t>(raw[i]) << (8 * i);
        }
        out = static_cast<T>(value);
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

// 1 when the header has magic 1234, the tag "col" (any case) and version 1 or 2; the
// version read is given back in both cases.
int readCollisionHeader(CollisionFileReader& file, std::uint32_t* outVersion);
int readCollisionKind(CollisionFileReader& file, std::uint32_t* outKind);

// The material word: index in the low byte, signed class in the top byte.
void decodeMaterialWord(std::uint32_t word, std::uint8_t* outIndex, std::int8_t* outClass);

// A packed position component is whole feet; the decoding keeps the original's arithmetic.
inline float unpackCollisionPosition(std::int16_t value)
{
    return static_cast<float>(value) * 3.0518509e-05f * 32767.0f;
}

} // namespace engine
