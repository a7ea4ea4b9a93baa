// Bounded little-endian reading of file bytes held in memory, for every loader that parses
// a binary format. A read past the end fails, leaves its output untouched and makes every
// later read fail too, so a short file is one error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace engine {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return ok_ ? bytes_.size() - position_ : 0; }
    // Whether count items of itemSize bytes can still be read.
    bool canRead(std::uint64_t count, std::size_t itemSize) const {
        return ok_ && itemSize != 0 && count <= remaining() / itemSize;
    }

    bool readBytes(void* out, std::size_t size) {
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
    bool readF32(float& out) {
        std::uint32_t bits;
        if (!readU32(bits)) {
            return false;
        }
        std::memcpy(&out, &bits, sizeof out);
        return true;
    }
    bool readF32s(float* out, int count) {
        for (int i = 0; i < count; ++i) {
            if (!readF32(out[i])) {
                return false;
            }
        }
        return true;
    }
    // A 16-bit length, then that many characters; a length above maxLength fails.
    bool readCounted(std::string& out, std::size_t maxLength) {
        std::uint16_t length = 0;
        if (!readU16(length)) {
            return false;
        }
        if (length > maxLength || length > remaining()) {
            ok_ = false;
            return false;
        }
        out.assign(reinterpret_cast<const char*>(bytes_.data() + position_), length);
        position_ += length;
        return true;
    }
    bool skip(std::size_t size) {
        if (!ok_ || size > bytes_.size() - position_) {
            ok_ = false;
            return false;
        }
        position_ += size;
        return true;
    }

private:
    template <typename T> bool readLittle(T& out) {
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

} // namespace engine
