// Bounded little-endian reading of the render layer's model data held in memory: a read
// past the end fails and fails every later read, so a short file is one error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace engine {

class GeometryBytes {
public:
    explicit GeometryBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    std::size_t position() const { return at_; }
    std::size_t remaining() const { return ok_ ? bytes_.size() - at_ : 0; }
    // Whether count items of itemSize bytes are still there (itemSize above 0).
    bool holds(std::uint64_t count, std::size_t itemSize) const {
        return ok_ && count <= remaining() / itemSize;
    }
    const std::uint8_t* here() const { return bytes_.data() + at_; }

    bool take(void* out, std::size_t size) {
        if (!ok_ || size > bytes_.size() - at_) {
            ok_ = false;
            return false;
        }
        if (size != 0 && out != nullptr) {
            std::memcpy(out, bytes_.data() + at_, size);
        }
        at_ += size;
        return true;
    }
    bool skip(std::size_t size) { return take(nullptr, size); }
    std::uint8_t u8() {
        std::uint8_t v = 0;
        take(&v, 1);
        return v;
    }
    std::uint16_t u16() {
        std::uint8_t b[2] = {};
        take(b, 2);
        return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    }
    std::uint32_t u32() {
        std::uint8_t b[4] = {};
        take(b, 4);
        return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
               (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    }
    float f32() {
        const std::uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

} // namespace engine
