#include "tools/content_build/texture_recipe.h"

#include "tools/content_build/source_values.h"
#include "tools/content_build/texture_levels.h"

#include <algorithm>
#include <cmath>

namespace content {
namespace {

using engine::SourceLine;

float smoothStep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

bool readNoise(const StatementOptions& o, TextureLayer& layer, std::string* error) {
    return o.numberIn("features", 0.01f, 4096, layer.features, error) &&
           o.numberIn("stretch", 0.01f, 100, layer.stretch, error) && readNoiseOptions(o, layer.noise, error);
}

bool readStatement(const SourceLine& line, const std::vector<std::string>& words, TextureRecipe& r,
                   bool& header, std::string* error) {
    const std::string& what = words[0];
    StatementOptions o;
    if (what == "texture") {
        if (header) return engine::sourceError(line, "\"texture\" comes once, first", error);
        header = true;
        int size = 64, height = -1, format = 1;
        bool mips = true;
        if (!o.read(line, words, 1, {"size", "height", "format", "mips"}, error) ||
            !o.integer("size", 1, engine::MaxTextureSize, size, error) ||
            !o.integer("height", 1, engine::MaxTextureSize, height, error) ||
            !o.choice("format", {"argb", "dxt1", "dxt5"}, format, error) || !o.yesNo("mips", mips, error))
            return false;
        r.width = static_cast<std::uint32_t>(size);
        r.height = static_cast<std::uint32_t>(height > 0 ? height : size);
        r.code = format == 0 ? engine::CodeArgb8888 : format == 1 ? engine::CodeDxt1 : engine::CodeDxt5;
        r.mips = mips;
        return true;
    }
    if (!header) return engine::sourceError(line, "the source starts with \"texture\"", error);
    TextureLayer layer;
    int along = 0;
    if (what == "fill") {
        layer.kind = TextureLayer::Kind::Fill;
        if (!o.read(line, words, 1, {"colour"}, error) || !o.require("colour", error) ||
            !o.colour("colour", layer.colour, error))
            return false;
    } else if (what == "gradient") {
        layer.kind = TextureLayer::Kind::Gradient;
        if (!o.read(line, words, 1, {"from", "to", "along"}, error) || !o.require("from", error) ||
            !o.require("to", error) || !o.colour("from", layer.colour, error) ||
            !o.colour("to", layer.to, error) || !o.choice("along", {"x", "y"}, along, error))
            return false;
    } else if (what == "noise") {
        layer.kind = TextureLayer::Kind::Noise;
        if (!o.read(line, words, 1, {"amount", "features", "stretch", "octaves", "persistence", "seed"},
                    error) ||
            !o.require("amount", error) || !o.numberIn("amount", 0, 255, layer.amount, error) ||
            !readNoise(o, layer, error))
            return false;
    } else if (what == "patches") {
        layer.kind = TextureLayer::Kind::Patches;
        if (!o.read(line, words, 1,
                    {"colour", "cover", "features", "stretch", "octaves", "persistence", "seed"}, error) ||
            !o.require("colour", error) || !o.colour("colour", layer.colour, error) ||
            !o.numberIn("cover", 0, 1, layer.cover, error) || !readNoise(o, layer, error))
            return false;
    } else if (what == "stripes") {
        layer.kind = TextureLayer::Kind::Stripes;
        if (!o.read(line, words, 1, {"colour", "count", "width", "along"}, error) ||
            !o.require("colour", error) || !o.colour("colour", layer.colour, error) ||
            !o.integer("count", 1, 4096, layer.count, error) ||
            !o.numberIn("width", 0, 1, layer.width, error) || !o.choice("along", {"x", "y"}, along, error))
            return false;
    } else if (what == "spot") {
        layer.kind = TextureLayer::Kind::Spot;
        if (!o.read(line, words, 1, {"colour", "radius"}, error) || !o.require("colour", error) ||
            !o.colour("colour", layer.colour, error) || !o.numberIn("radius", 0.01f, 1, layer.radius, error))
            return false;
    } else {
        return engine::sourceError(line, "unknown statement \"" + what + "\"", error);
    }
    layer.alongY = along == 1;
    r.layers.push_back(layer);
    return true;
}

Colour mixColour(const Colour& a, const Colour& b, float t) {
    Colour out;
    for (int i = 0; i < 4; ++i)
        out[i] = a[i] + (b[i] - a[i]) * t;
    return out;
}

} // namespace

bool parseTextureRecipe(std::string_view text, TextureRecipe& recipe, std::string* error) {
    recipe.layers.clear();
    bool header = false;
    std::vector<std::string> words;
    for (const SourceLine& line : engine::sourceLines(text)) {
        if (!engine::sourceWords(line, words, error)) return false;
        if (!readStatement(line, words, recipe, header, error)) return false;
    }
    if (!header) {
        if (error) *error = "the source has no \"texture\" line";
        return false;
    }
    return true;
}

// The colour at (u, v) of the tile, u and v in [0, 1); fields holds each layer's noise.
static Colour sampleRecipe(const TextureRecipe& recipe, const std::vector<NoiseField>& fields, float u,
                           float v) {
    Colour c{0, 0, 0, 255};
    for (std::size_t i = 0; i < recipe.layers.size(); ++i) {
        const TextureLayer& l = recipe.layers[i];
        // Stretched features are longer along v.
        const auto layerNoise = [&](float uu, float vv) {
            return fields[i].tileable(l.features, l.features / l.stretch, uu, vv);
        };
        const float along = l.alongY ? v : u;
        switch (l.kind) {
        case TextureLayer::Kind::Fill:
            c = l.colour;
            break;
        case TextureLayer::Kind::Gradient:
            c = mixColour(l.colour, l.to, along);
            break;
        case TextureLayer::Kind::Noise: {
            const float n = layerNoise(u, v);
            for (int i = 0; i < 3; ++i)
                c[i] += n * l.amount;
            break;
        }
        case TextureLayer::Kind::Patches: {
            const float n = layerNoise(u, v);
            // The noise's spread is about a third either side of zero: cover maps onto it.
            const float threshold = (0.5f - l.cover) * 0.7f;
            c = mixColour(c, l.colour, smoothStep(threshold - 0.06f, threshold + 0.06f, n));
            break;
        }
        case TextureLayer::Kind::Stripes: {
            const float phase = along * static_cast<float>(l.count);
            if (phase - std::floor(phase) < l.width) c = l.colour;
            break;
        }
        case TextureLayer::Kind::Spot: {
            const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) / l.radius;
            c = mixColour(c, l.colour, 1.0f - smoothStep(0.0f, 1.0f, d));
            break;
        }
        }
    }
    return c;
}

std::array<std::uint8_t, 4> colourBytes(const Colour& c) {
    const auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
    };
    return {byte(c[2]), byte(c[1]), byte(c[0]), byte(c[3])};
}

std::vector<std::uint8_t> drawRecipe(const TextureRecipe& recipe) {
    std::vector<NoiseField> fields;
    for (const TextureLayer& l : recipe.layers)
        fields.emplace_back(l.noise);
    std::vector<std::uint8_t> out(std::size_t(recipe.width) * recipe.height * 4);
    for (std::uint32_t y = 0; y < recipe.height; ++y)
        for (std::uint32_t x = 0; x < recipe.width; ++x) {
            const Colour c = sampleRecipe(recipe, fields,
                                          (static_cast<float>(x) + 0.5f) / static_cast<float>(recipe.width),
                                          (static_cast<float>(y) + 0.5f) / static_cast<float>(recipe.height));
            const auto b = colourBytes(c);
            std::copy(b.begin(), b.end(),
                      out.begin() + static_cast<std::ptrdiff_t>((std::size_t(y) * recipe.width + x) * 4));
        }
    return out;
}

engine::TextureFileImage recipeTexture(const TextureRecipe& recipe) {
    return textureFromImage(drawRecipe(recipe), recipe.width, recipe.height, recipe.code, recipe.mips);
}

} // namespace content
