#include "tools/content_build/track_map_picture.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

constexpr Rgb Low{38, 64, 36}, High{150, 146, 112}, Bank{70, 58, 44}, Bed{236, 226, 198};

} // namespace

engine::TextureFileImage trackMapPicture(const TrackGround& ground, float pathWidth, float shoulder,
                                         int size) {
    size = std::clamp(size, 1, 1024);
    engine::TextureFileImage image;
    image.formatCode = engine::CodeArgb8888;
    image.width = image.height = std::uint32_t(size);
    engine::TextureFileLevel level{image.width, image.height,
                                   std::vector<std::uint8_t>(std::size_t(size) * size * 4)};
    float lo = 0.0f, hi = 0.0f;
    if (!ground.heights.empty()) {
        const auto [mn, mx] = std::minmax_element(ground.heights.begin(), ground.heights.end());
        lo = *mn;
        hi = *mx;
    }
    const float side = ground.side();
    const float half = std::max(pathWidth, 0.0f) * 0.5f;
    const float bank = half + std::max(shoulder, 0.0f) * 0.35f + side / float(size);
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            const float x = (float(i) + 0.5f) * side / float(size);
            const float z = side - (float(j) + 0.5f) * side / float(size);
            const float h = ground.samples > 0 ? ground.heightAt(x, z) : 0.0f;
            const float t = hi > lo ? std::clamp((h - lo) / (hi - lo), 0.0f, 1.0f) : 0.0f;
            const float d = ground.samples > 0 && !ground.distance.empty() ? ground.distanceAt(x, z) : 1e9f;
            Rgb c = mix(Low, High, t);
            std::uint8_t alpha = 200;
            if (d <= half) {
                c = Bed;
                alpha = 255;
            } else if (d <= bank) {
                c = Bank;
                alpha = 255;
            }
            // A8R8G8B8 little-endian: blue first.
            std::uint8_t* p = &level.bytes[(std::size_t(j) * std::size_t(size) + std::size_t(i)) * 4];
            p[0] = std::uint8_t(std::lround(c.b));
            p[1] = std::uint8_t(std::lround(c.g));
            p[2] = std::uint8_t(std::lround(c.r));
            p[3] = alpha;
        }
    image.levels.push_back(std::move(level));
    return image;
}

std::uint32_t trackMapTexel(const engine::TextureFileImage& picture, int i, int j) {
    if (picture.levels.empty() || i < 0 || j < 0 || std::uint32_t(i) >= picture.width ||
        std::uint32_t(j) >= picture.height)
        return 0;
    const std::uint8_t* p = &picture.levels[0].bytes[(std::size_t(j) * picture.width + std::size_t(i)) * 4];
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

} // namespace content
