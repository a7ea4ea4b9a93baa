#include "tools/content_build/texture_levels.h"

#include "engine/pc/pixel_conversion.h"
#include "platform/gfx/block_encoder.h"
#include "platform/gfx/pixel_format.h"

#include <algorithm>

namespace content {

engine::TextureFileImage textureFromImage(const std::vector<std::uint8_t>& bgra, std::uint32_t width,
                                          std::uint32_t height, std::uint32_t code, bool mips) {
    engine::TextureFileImage file;
    file.formatCode = code;
    file.width = width;
    file.height = height;
    const platform::Format blocks =
        code == engine::CodeDxt1 ? platform::Format::Dxt1 : platform::Format::Dxt5;
    std::vector<std::uint8_t> level = bgra;
    std::uint32_t w = width, h = height;
    for (std::uint32_t l = 0, n = mips ? engine::fullMipChain(w, h) : 1; l < n; ++l) {
        engine::TextureFileLevel stored{w, h, {}};
        if (code == engine::CodeArgb8888) {
            stored.bytes = level;
        } else {
            stored.bytes.resize(platform::levelBytes(blocks, w, h));
            platform::encodeCompressed(blocks, level.data(), w, h, stored.bytes.data());
        }
        file.levels.push_back(std::move(stored));
        if (l + 1 == n) break;
        std::vector<std::uint8_t> half(std::size_t(std::max(1u, w / 2)) * std::max(1u, h / 2) * 4);
        // 21: the A8R8G8B8 box filter.
        pc::downsampleLevel(half.data(), level.data(), w, h, 21, nullptr, 0);
        level = std::move(half);
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    return file;
}

} // namespace content
