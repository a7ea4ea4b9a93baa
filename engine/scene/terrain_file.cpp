#include "engine/scene/terrain_file.h"

#include <array>
#include <cmath>

namespace engine::terrain_file {

namespace {

struct ErrorTables {
    std::array<std::uint16_t, 256> decode{};
    std::array<std::uint8_t, 65536> encode{};

    ErrorTables() {
        for (int i = 0; i < 256; ++i) {
            const long double n = static_cast<long double>(i);
            const long double v = std::pow(n + 1.0L, 1.0L + n * n * 1.53787e-5L);
            decode[static_cast<std::size_t>(i)] =
                static_cast<std::uint16_t>(static_cast<long>(std::trunc(v)) - 1);
        }
        int e = 0;
        for (int v = 0; v < 65535; ++v) {
            while (e < 255 && decode[static_cast<std::size_t>(e)] < v) {
                ++e;
            }
            encode[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(e);
        }
        encode[65535] = 0;
    }
};

const ErrorTables& tables() {
    static const ErrorTables t;
    return t;
}

} // namespace

std::uint16_t errorDecode(int e) {
    return tables().decode[static_cast<std::size_t>(e & 0xFF)];
}

std::uint8_t errorEncode(std::uint16_t v) {
    return tables().encode[v];
}

} // namespace engine::terrain_file
