// Little-endian writing of binary file bytes in memory, for the writers that make content
// and test fixtures: the counterpart of ByteReader.
#pragma once

#include "engine/core/math/vec3.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ByteWriter {
public:
    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void s16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void s32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void f32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    // x, y and z.
    void vec3(const Vec3& v) {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    // A zero-filled field of the given size; the text is cut to leave its terminator.
    void text(std::string_view s, std::size_t field) {
        for (std::size_t i = 0; i < field; ++i)
            u8(i + 1 < field && i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
    }
    // A 16-bit length, then the characters without a terminator.
    void counted(std::string_view s) {
        u16(static_cast<std::uint16_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    void raw(const std::vector<std::uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    void raw(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }

    std::vector<std::uint8_t> bytes;
};

// Replaces the file; false when it cannot be written whole.
bool writeBytesToFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool writeTextToFile(const std::string& path, std::string_view text);

} // namespace engine
