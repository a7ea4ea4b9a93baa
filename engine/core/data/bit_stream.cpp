#include "engine/core/data/bit_stream.h"

namespace engine {

BitStream::BitStream(void* buffer, std::uint32_t capacity)
    : buffer_(static_cast<std::uint8_t*>(buffer)), capacity_(buffer ? capacity : 0) {
    clearByte(0);
}

void BitStream::openRead(const void* buffer, std::uint32_t capacity) {
    buffer_ = static_cast<std::uint8_t*>(const_cast<void*>(buffer));
    capacity_ = buffer ? capacity : 0;
    cursor_ = 0;
    bit_ = 0;
    overflowed_ = false;
}

void BitStream::orByte(std::uint32_t i, std::uint8_t v) {
    if (i < capacity_)
        buffer_[i] |= v;
    else if (v)
        overflowed_ = true;
}

void BitStream::clearByte(std::uint32_t i) {
    if (i < capacity_) buffer_[i] = 0;
}

int BitStream::writeBit(int value) {
    if (cursor_ >= capacity_)
        overflowed_ = true;
    else if (value)
        buffer_[cursor_] |= std::uint8_t(1u << bit_);
    if (++bit_ < 8) return 0;
    bit_ = 0;
    clearByte(++cursor_);
    return 1;
}

void BitStream::writeByte(std::uint8_t value) {
    if (cursor_ >= capacity_) overflowed_ = true;
    orByte(cursor_, std::uint8_t(value << bit_));
    clearByte(cursor_ + 1);
    if (bit_) orByte(cursor_ + 1, std::uint8_t(value >> (8 - bit_)));
    ++cursor_;
}

void BitStream::write32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        writeByte(std::uint8_t(value >> (8 * i)));
}

std::uint32_t BitStream::readBit() {
    const std::uint32_t mask = 1u << bit_;
    const std::uint32_t bit = byteAt(cursor_) & mask;
    if (++bit_ == 8) {
        bit_ = 0;
        ++cursor_;
    }
    return bit;
}

std::uint32_t BitStream::readByte() {
    std::uint32_t v = std::uint32_t(byteAt(cursor_)) >> bit_;
    if (bit_) v |= std::uint32_t(byteAt(cursor_ + 1)) << (8 - bit_);
    ++cursor_;
    return v;
}

std::uint32_t BitStream::read32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= (readByte() & 0xFF) << (8 * i);
    return v;
}

std::uint32_t BitStream::finish() {
    const std::uint32_t used = cursor_ + 1;
    ++cursor_;
    bit_ = 0;
    return used;
}

} // namespace engine
