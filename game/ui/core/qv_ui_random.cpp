#include "game/ui/core/qv_ui_random.h"

#include <chrono>
#include <unordered_map>

namespace game {

QvUIRandom& QvUIRandom::shared() {
    static QvUIRandom random(static_cast<std::uint32_t>(
        std::chrono::system_clock::now().time_since_epoch().count() & 0xFFFFFFFFu));
    return random;
}

int QvUIRandom::next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & Max);
}

int QvUIRandom::between(int low, int high) {
    if (high <= low) return low;
    const std::uint32_t span = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low) + 1u;
    // Two draws make 30 bits; a draw past the last whole multiple of the span is drawn again,
    // so that every value is as likely.
    const std::uint32_t range = 1u << 30;
    const std::uint32_t limit = span >= range ? range : range - range % span;
    std::uint32_t r = 0;
    do {
        r = (static_cast<std::uint32_t>(next()) << 15) | static_cast<std::uint32_t>(next());
    } while (r >= limit);
    return static_cast<int>(static_cast<std::uint32_t>(low) + r % span);
}

int randomInt(int low, int high) {
    return QvUIRandom::shared().between(low, high);
}

void drawRandomIntegers(int* dst, int count, int low, int high, bool unique, QvUIRandom& random) {
    if (!dst || count < 1) return;
    if (high < low) high = low;
    if (!unique) {
        for (int i = 0; i < count; ++i)
            dst[i] = random.between(low, high);
        return;
    }
    // The pool is kept sparse (only the places a draw changed), so that a wide range costs
    // no more than the draws.
    const long long size = static_cast<long long>(high) - low + 1;
    std::unordered_map<long long, int> moved;
    auto at = [&](long long i) {
        const auto it = moved.find(i);
        return it == moved.end() ? static_cast<int>(low + i) : it->second;
    };
    long long remaining = size;
    for (int i = 0; i < count; ++i) {
        if (remaining <= 1) {
            dst[i] = at(0);
            continue;
        }
        const long long pick = remaining - 1 > QvUIRandom::Max * 32767LL
                                   ? random.between(0, 0x3FFFFFFF) % remaining
                                   : random.between(0, static_cast<int>(remaining - 1));
        dst[i] = at(pick);
        moved[pick] = at(remaining - 1);
        --remaining;
    }
}

void drawRandomIntegers(int* dst, int count, int low, int high, bool unique) {
    drawRandomIntegers(dst, count, low, high, unique, QvUIRandom::shared());
}

} // namespace game
