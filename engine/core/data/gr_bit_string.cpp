#include "engine/core/data/gr_bit_string.h"

#include <algorithm>
#include <array>
#include <vector>

namespace engine {
namespace {

constexpr std::array<std::uint8_t, 256> makeReversed() {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        std::uint8_t r = 0;
        for (int b = 0; b < 8; ++b)
            if (i & (1 << b)) r |= std::uint8_t(0x80 >> b);
        table[i] = r;
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> ReversedByte = makeReversed();

} // namespace

GR_BitString::GR_BitString(void* buffer, std::uint32_t bitCount, bool fillWithOnes)
    : bytes_(static_cast<std::uint8_t*>(buffer)), bitCount_(buffer ? bitCount : 0),
      words_((bitCount_ + 31) / 32), fill_(fillWithOnes) {}

bool GR_BitString::bit(std::uint32_t i) const {
    return i < storedBits() && (bytes_[i / 8] >> (7 - i % 8)) & 1;
}

void GR_BitString::setBit(std::uint32_t i, bool on) {
    if (i >= storedBits()) return;
    const std::uint8_t mask = std::uint8_t(0x80 >> (i % 8));
    bytes_[i / 8] = on ? (bytes_[i / 8] | mask) : (bytes_[i / 8] & ~mask);
}

std::uint32_t GR_BitString::readBits(int n) {
    n = std::clamp(n, 0, 32);
    std::uint32_t v = 0;
    for (int k = 0; k < n; ++k, ++readPosition_)
        v = (v << 1) | ((readPosition_ < bitCount_ && bit(readPosition_)) ? 1 : 0);
    return v;
}

void GR_BitString::shift(int count) {
    const std::uint32_t total = storedBits();
    if (count == 0 || total == 0) return;
    std::vector<bool> bits(total);
    for (std::uint32_t i = 0; i < total; ++i)
        bits[i] = bit(i);
    for (std::int64_t i = 0; i < std::int64_t(total); ++i) {
        const std::int64_t from = i - count;
        setBit(std::uint32_t(i),
               (from >= 0 && from < std::int64_t(total)) ? bool(bits[std::size_t(from)]) : fill_);
    }
}

void GR_BitString::invert() {
    for (std::uint32_t i = 0; i < words_ * 4; ++i)
        bytes_[i] = std::uint8_t(~bytes_[i]);
}

int GR_BitString::reverseBytes() {
    const std::uint32_t n = words_ * 4;
    std::reverse(bytes_, bytes_ + n);
    for (std::uint32_t i = 0; i < n; ++i)
        bytes_[i] = ReversedByte[bytes_[i]];
    return -int(storedBits() - bitCount_);
}

void GR_BitString::reverse() {
    shift(reverseBytes());
}

std::uint32_t lzwDecode(std::uint8_t* output, std::uint32_t capacity, const std::uint8_t* input,
                        std::uint32_t inputBytes) {
    constexpr std::uint32_t EndCode = 256, WiderCode = 257, ClearCode = 258, FirstFree = 259;
    constexpr std::uint32_t MaxEntries = 35023;
    constexpr int MaxWidth = 24;
    if (!output || !input || inputBytes == 0) return 0;
    // A private copy: the bit string reads the caller's buffer as whole words.
    std::vector<std::uint8_t> copy(input, input + inputBytes);
    copy.resize((copy.size() + 3) / 4 * 4, 0);
    GR_BitString bits(copy.data(), inputBytes * 8, false);

    std::vector<std::uint32_t> prefix(FirstFree + MaxEntries);
    std::vector<std::uint8_t> last(FirstFree + MaxEntries);
    std::vector<std::uint8_t> first(FirstFree + MaxEntries);
    for (std::uint32_t c = 0; c < 256; ++c) {
        last[c] = first[c] = std::uint8_t(c);
        prefix[c] = c;
    }
    std::vector<std::uint8_t> stack;
    std::uint32_t written = 0;
    int width = 9;
    std::uint32_t next = FirstFree;
    std::int64_t previous = -1;

    auto emit = [&](std::uint32_t code) {
        stack.clear();
        while (code >= FirstFree) {
            stack.push_back(last[code]);
            code = prefix[code];
        }
        stack.push_back(std::uint8_t(code));
        for (auto it = stack.rbegin(); it != stack.rend() && written < capacity; ++it)
            output[written++] = *it;
    };

    std::uint32_t readBits = 0;
    while (written < capacity && readBits + std::uint32_t(width) <= inputBytes * 8) {
        const std::uint32_t code = bits.readBits(width);
        readBits += std::uint32_t(width);
        if (code == EndCode) break;
        if (code == WiderCode) {
            if (width < MaxWidth) ++width;
            continue;
        }
        if (code == ClearCode) {
            next = FirstFree;
            width = 9;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            // The first code of a string is a literal.
            if (code > 255) break;
            emit(code);
            previous = code;
            continue;
        }
        std::uint8_t head;
        if (code < 256 || (code >= FirstFree && code < next)) {
            head = first[code];
            emit(code);
        } else if (code == next && next < FirstFree + MaxEntries) {
            // Not yet known: the previous string followed by its own first byte.
            head = first[std::uint32_t(previous)];
            emit(std::uint32_t(previous));
            if (written < capacity) output[written++] = head;
        } else {
            break; // a code that cannot occur: damaged data
        }
        if (next < FirstFree + MaxEntries) {
            prefix[next] = std::uint32_t(previous);
            last[next] = head;
            first[next] = first[std::uint32_t(previous)];
            ++next;
        }
        previous = code;
    }
    return written;
}

} // namespace engine
