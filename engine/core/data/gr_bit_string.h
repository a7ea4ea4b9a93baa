// A big-endian bit string over 32-bit words (bit 0 is the most significant bit of the
// first byte), and the LZW decoder of the colour-map files that reads codes from one.
#pragma once

#include <cstdint>

namespace engine {

class GR_BitString {
public:
    // Uses the caller's buffer of (bitCount + 31) / 32 words; reading starts at bit 0.
    GR_BitString(void* buffer, std::uint32_t bitCount, bool fillWithOnes);
    virtual ~GR_BitString() = default;
    GR_BitString(const GR_BitString&) = delete;
    GR_BitString& operator=(const GR_BitString&) = delete;

    virtual void reverse();
    // Reverses the bytes and the bits within each; returns the shift that aligns the
    // result (pass it to shift).
    virtual int reverseBytes();
    // Negative: toward bit 0; positive: toward the end. Vacated bits take the fill value.
    virtual void shift(int count);
    virtual void invert();

    // The next n bits (up to 32), most significant first; bits past the end read as 0.
    std::uint32_t readBits(int n);
    void rewind() { readPosition_ = 0; }

    bool bit(std::uint32_t i) const;
    void setBit(std::uint32_t i, bool on);
    std::uint32_t bitCount() const { return bitCount_; }

private:
    std::uint32_t storedBits() const { return words_ * 32; }

    std::uint8_t* bytes_;
    std::uint32_t bitCount_;
    std::uint32_t words_;
    bool fill_;
    std::uint32_t readPosition_ = 0;
};

// Decodes an LZW stream into output; the bytes written (never more than capacity).
std::uint32_t lzwDecode(std::uint8_t* output, std::uint32_t capacity, const std::uint8_t* input,
                        std::uint32_t inputBytes);

} // namespace engine
