// A byte buffer read and written bit by bit, least significant bit of each byte first;
// the game packs its save records with it. Nothing is ever written past the capacity:
// such writes are dropped and the stream reports that it overflowed.
#pragma once

#include <cstdint>

namespace engine {

class BitStream {
public:
    // For writing: the first byte is cleared.
    BitStream(void* buffer, std::uint32_t capacity);
    BitStream() = default;
    // For reading: the same without clearing.
    void openRead(const void* buffer, std::uint32_t capacity);

    // 1 when a new byte was started.
    int writeBit(int value);
    void writeByte(std::uint8_t value);
    void write32(std::uint32_t value);

    // The bit's mask (not 1) when it is set.
    std::uint32_t readBit();
    std::uint32_t readByte();
    std::uint32_t read32();

    // Bytes used, counting the current byte even when it holds no bit yet; moves past it.
    std::uint32_t finish();

    bool overflowed() const { return overflowed_; }
    std::uint32_t bytePosition() const { return cursor_; }
    std::uint32_t capacity() const { return capacity_; }
    int bitPosition() const { return bit_; }

private:
    std::uint8_t byteAt(std::uint32_t i) const { return i < capacity_ ? buffer_[i] : 0; }
    void orByte(std::uint32_t i, std::uint8_t v);
    void clearByte(std::uint32_t i);

    std::uint8_t* buffer_ = nullptr;
    std::uint32_t cursor_ = 0;
    int bit_ = 0;
    std::uint32_t capacity_ = 0;
    bool overflowed_ = false;
};

} // namespace engine
