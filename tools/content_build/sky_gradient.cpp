#include "tools/content_build/sky_gradient.h"

#include "engine/render/sky_cube.h"
#include "platform/gfx/block_encoder.h"

#include <algorithm>
#include <vector>

namespace content {
namespace {

using namespace engine::sky_cube_file;

// A panel's texels, blue-green-red-alpha rows: the colour by the height of each texel row.
std::vector<std::uint8_t> panelTexels(int face, int panel, const SkyGradient& sky) {
    const int side = sky.side;
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
    const int row = panel / 4;
    for (int y = 0; y < side; ++y) {
        float t = 1.0f; // the top face
        if (face == 5) {
            t = 0.0f;
        } else if (face < 4) {
            const float height = engine::DrawableCube::Extent -
                                 64.0f * (static_cast<float>(row) + (y + 0.5f) / static_cast<float>(side));
            t = std::clamp(height / engine::DrawableCube::Extent, 0.0f, 1.0f);
        }
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = &texels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
                                       static_cast<std::size_t>(x)) *
                                      4];
            for (int c = 0; c < 3; ++c) {
                // Red, green, blue into the bytes blue, green, red.
                p[2 - c] = static_cast<std::uint8_t>(
                    std::clamp(sky.horizon[c] + t * (sky.zenith[c] - sky.horizon[c]), 0.0f, 255.0f));
            }
            p[3] = 255;
        }
    }
    // Stars: single texels brightened over the gradient, thinning out and fading towards the
    // horizon, from a generator of their own seeded by the panel, so the sky is the same
    // every build.
    std::uint32_t state = 0x9E3779B9u ^ static_cast<std::uint32_t>(face * 16 + panel + 1) * 2654435761u;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (int i = 0; i < sky.stars && face != 5; ++i) {
        const int x = static_cast<int>(next() % static_cast<std::uint32_t>(side));
        const int y = static_cast<int>(next() % static_cast<std::uint32_t>(side));
        const float shine = 0.35f + 0.65f * static_cast<float>(next() % 1000u) / 1000.0f;
        float t = 1.0f;
        if (face < 4)
            t = (engine::DrawableCube::Extent - 64.0f * (static_cast<float>(row) + (y + 0.5f) / side)) /
                engine::DrawableCube::Extent;
        // None near the horizon's glow; full strength from a third of the way up.
        const float rise = std::clamp((t - 0.15f) / 0.2f, 0.0f, 1.0f);
        if (rise <= 0.0f || next() % 1000u >= static_cast<std::uint32_t>(1000.0f * rise)) continue;
        std::uint8_t* p = &texels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
                                   static_cast<std::size_t>(x)) *
                                  4];
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<std::uint8_t>(std::max<float>(p[c], 255.0f * shine * rise));
    }
    return texels;
}

} // namespace

engine::SkyCubeFile gradientSkyCube(const SkyGradient& sky) {
    engine::SkyCubeFile file;
    engine::SkyCubeRecord& frame = file.frames.emplace_back();
    frame.formatCode = sky.dxt1 ? static_cast<std::uint32_t>(engine::CodeDxt1)
                                : static_cast<std::uint32_t>(engine::CodeArgb8888);
    std::uint32_t sizeCodes = 0;
    for (int k = 0; k < PanelsPerFace; ++k)
        sizeCodes |= sizeCodeOf(sky.side) << (8 * (k / 4) + 2 * (k % 4));
    for (int f = 0; f < Faces; ++f) {
        engine::SkyCubeFace& face = frame.faces[static_cast<std::size_t>(f)];
        face.mask = sky.mask;
        face.sizeCodes = sizeCodes;
        for (int k = 0; k < PanelsPerFace; ++k) {
            if ((sky.mask >> k & 1u) == 0) continue;
            engine::TextureFileImage& image = face.panels[static_cast<std::size_t>(k)].image;
            image.formatCode = frame.formatCode;
            image.width = image.height = static_cast<std::uint32_t>(sky.side);
            std::vector<std::uint8_t> texels = panelTexels(f, k, sky);
            if (sky.dxt1) {
                std::vector<std::uint8_t> blocks(
                    engine::texelLevelBytes(engine::TexelLayout::Dxt1, image.width, image.height));
                platform::encodeCompressed(platform::Format::Dxt1, texels.data(), image.width, image.height,
                                           blocks.data());
                texels = std::move(blocks);
            }
            image.levels.push_back({image.width, image.height, std::move(texels)});
        }
    }
    return file;
}

} // namespace content
