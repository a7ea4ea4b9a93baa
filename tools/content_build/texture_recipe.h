// Procedural textures: a recipe of layers (fills, gradients, noise, patches, stripes) in a
// small text source, drawn into a tileable image and stored as a ".dxt".
#pragma once

#include "engine/render/texture_file.h"
#include "tools/content_build/noise_field.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace content {

using Colour = std::array<float, 4>; // red, green, blue, alpha, 0 to 255

struct TextureLayer {
    enum class Kind { Fill, Gradient, Noise, Patches, Stripes, Spot };
    Kind kind = Kind::Fill;
    Colour colour{0, 0, 0, 255};
    Colour to{0, 0, 0, 255}; // gradient: the colour at the far edge
    bool alongY = false;     // gradient, stripes: across rows instead of columns
    float amount = 0;        // noise: added to each channel at full strength
    float features = 4;      // noise, patches: features across the tile
    float stretch = 1;       // noise, patches: how many times longer features are along y
    float cover = 0.5f;      // patches: the share of the tile they cover
    int count = 1;           // stripes
    float width = 0.1f;      // stripes: the share of each period a stripe takes
    float radius = 0.5f;     // spot: where it has faded out, a share of the tile's side
    NoiseSettings noise;
};

struct TextureRecipe {
    std::string name;
    std::uint32_t width = 64, height = 64;
    std::uint32_t code = engine::CodeDxt1;
    bool mips = true;
    std::vector<TextureLayer> layers;
};

// False, with "line <n>: <what>" in error, for a source that does not describe a texture.
bool parseTextureRecipe(std::string_view text, TextureRecipe& recipe, std::string* error);

// width x height texels, bytes blue, green, red, alpha, rows top first.
std::vector<std::uint8_t> drawRecipe(const TextureRecipe& recipe);

engine::TextureFileImage recipeTexture(const TextureRecipe& recipe);

// A colour as four bytes blue, green, red, alpha, each channel clamped to 0..255.
std::array<std::uint8_t, 4> colourBytes(const Colour& c);

} // namespace content
