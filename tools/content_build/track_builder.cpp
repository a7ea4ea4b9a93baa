#include "tools/content_build/track_builder.h"
#include "tools/content_build/track_map_picture.h"

#include "tools/content_build/common_content.h"
#include "tools/content_build/sky_gradient.h"

#include "engine/core/data/pak_file_system.h"
#include "engine/pc/material_file_writer.h"
#include "engine/physics/collision_file_writer.h"
#include "engine/render/particle_atlas.h"
#include "engine/render/particle_emitter_params.h"
#include "engine/scene/scene_file_writer.h"
#include "engine/scene/terrain_file_writer.h"
#include "engine/scene/toy_file_writer.h"
#include "tools/content_build/texture_levels.h"
#include "tools/content_build/track_vegetation.h"
#include "tools/content_build/ui_content.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace content {
namespace {

using engine::ParamSectionSource;
using engine::Vec3;
using Point = std::array<float, 2>;

// Not std::hypot: its last bit may differ between machines.
float length2(float x, float y) {
    return std::sqrt(x * x + y * y);
}

float smoothStep(float e0, float e1, float x) {
    if (e1 <= e0) return x < e0 ? 0.0f : 1.0f;
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Catmull-Rom through p1 and p2, t in [0, 1].
Point catmullRom(const Point& p0, const Point& p1, const Point& p2, const Point& p3, float t) {
    Point out;
    for (int i = 0; i < 2; ++i) {
        const float a = p0[std::size_t(i)], b = p1[std::size_t(i)], c = p2[std::size_t(i)],
                    d = p3[std::size_t(i)];
        out[std::size_t(i)] = 0.5f * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t * t +
                                      (3 * b - a - 3 * c + d) * t * t * t);
    }
    return out;
}

float bilinear(const std::vector<float>& grid, int samples, float spacing, float x, float z) {
    const float limit = static_cast<float>(samples - 1);
    const float fx = std::clamp(x / spacing, 0.0f, limit), fz = std::clamp(z / spacing, 0.0f, limit);
    const int ix = std::min(static_cast<int>(fx), samples - 2),
              iz = std::min(static_cast<int>(fz), samples - 2);
    const float u = fx - static_cast<float>(ix), v = fz - static_cast<float>(iz);
    const auto at = [&](int c, int r) { return grid[static_cast<std::size_t>(r) * samples + c]; };
    return (at(ix, iz) * (1 - u) + at(ix + 1, iz) * u) * (1 - v) +
           (at(ix, iz + 1) * (1 - u) + at(ix + 1, iz + 1) * u) * v;
}

// The carving reaches this far from the centre line; beyond it the ground is untouched.
float carvingBand(const TrackSource& t) {
    return t.pathWidth / 2 + t.shoulder;
}

std::string colourText(const Colour& c) {
    return std::to_string(std::lround(c[0])) + ", " + std::to_string(std::lround(c[1])) + ", " +
           std::to_string(std::lround(c[2]));
}

// A texture image of a layer, sampled with wrapping.
struct LayerImage {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> bgra;

    Colour sample(float u, float v) const {
        const float fx = (u - std::floor(u)) * static_cast<float>(width) - 0.5f;
        const float fy = (v - std::floor(v)) * static_cast<float>(height) - 0.5f;
        const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
        const float a = fx - static_cast<float>(x0), b = fy - static_cast<float>(y0);
        const auto texel = [&](int x, int y, int channel) {
            x = (x % static_cast<int>(width) + static_cast<int>(width)) % static_cast<int>(width);
            y = (y % static_cast<int>(height) + static_cast<int>(height)) % static_cast<int>(height);
            return static_cast<float>(
                bgra[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4 +
                     static_cast<std::size_t>(channel)]);
        };
        Colour c;
        for (int i = 0; i < 4; ++i) {
            const int channel = i == 3 ? 3 : 2 - i; // stored blue, green, red, alpha
            c[std::size_t(i)] =
                (texel(x0, y0, channel) * (1 - a) + texel(x0 + 1, y0, channel) * a) * (1 - b) +
                (texel(x0, y0 + 1, channel) * (1 - a) + texel(x0 + 1, y0 + 1, channel) * a) * b;
        }
        return c;
    }
};

// The cells each terrain texture covers, in the order the terrain file refers to them: the
// nodes one level above the leaves depth first, sixteen blocks of 64 by 64 cells each.
void textureBlocks(int level, int x0, int z0, int cells, std::vector<std::array<int, 2>>& out) {
    if (level == 1) {
        for (int k = 0; k < 16; ++k)
            out.push_back({x0 + (k & 3) * 64, z0 + (k >> 2) * 64});
        return;
    }
    const int span = 16 << (4 * (level - 1));
    for (int j = 0; j < 256; ++j) {
        const int x = x0 + (j & 15) * span, z = z0 + (j >> 4) * span;
        if (x < cells && z < cells) textureBlocks(level - 1, x, z, cells, out);
    }
}

engine::TerrainTexture terrainTexture(const engine::TextureFileImage& image) {
    engine::TerrainTexture t;
    t.format = image.formatCode;
    t.width = image.width;
    t.height = image.height;
    // Smallest level first, as in a texture file.
    for (auto it = image.levels.rbegin(); it != image.levels.rend(); ++it)
        t.levels.push_back({it->width, it->height, it->bytes});
    return t;
}

bool terrainTextures(const TrackSource& track, const TrackGround& ground,
                     const std::map<std::string, TextureRecipe>& recipes,
                     std::vector<engine::TerrainTexture>& out, std::string* error) {
    std::vector<LayerImage> layers;
    for (const TrackLayer& l : track.layers) {
        const auto it = recipes.find(l.texture);
        if (it == recipes.end()) {
            if (error) *error = "layer " + l.name + ": no texture " + l.texture;
            return false;
        }
        layers.push_back({it->second.width, it->second.height, drawRecipe(it->second)});
    }
    const int cells = ground.samples - 1;
    int levels = 0;
    while ((16 << (4 * levels)) < cells)
        ++levels;
    if (levels == 0) levels = 1; // a single leaf still needs a level above it for textures
    std::vector<std::array<int, 2>> blocks;
    textureBlocks(levels, 0, 0, cells, blocks);
    if (blocks.size() > 129) {
        if (error) *error = "the terrain needs more than 129 textures: use fewer samples";
        return false;
    }
    const auto size = static_cast<std::uint32_t>(track.texels);
    const NoiseField jitterNoise(NoiseSettings{2, 0.5f, 77});
    // The variation is broad: the grid's samples carry it.
    const NoiseField variation(NoiseSettings{3, 0.5f, 78});
    std::vector<float> shades(ground.heights.size());
    for (int r = 0; r < ground.samples; ++r)
        for (int c = 0; c < ground.samples; ++c) {
            const float x = static_cast<float>(c) * ground.spacing,
                        z = static_cast<float>(r) * ground.spacing;
            shades[static_cast<std::size_t>(r) * ground.samples + c] =
                1 + track.variation * variation.at(x / track.variationSize, z / track.variationSize);
        }
    for (const auto& block : blocks) {
        if (block[0] >= cells || block[1] >= cells) {
            // Blocks beyond the grid are never drawn; the smallest texture keeps their numbers.
            out.push_back(terrainTexture(
                textureFromImage(std::vector<std::uint8_t>(64, 0), 4, 4, engine::CodeDxt1, false)));
            continue;
        }
        std::vector<std::uint8_t> bgra(std::size_t(size) * size * 4);
        for (std::uint32_t j = 0; j < size; ++j)
            for (std::uint32_t i = 0; i < size; ++i) {
                // The texture's middle 15/16 covers the block, a 1/32 border either side.
                const float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(size);
                const float v = (static_cast<float>(j) + 0.5f) / static_cast<float>(size);
                const float x =
                    (static_cast<float>(block[0]) + (u - 0.03125f) / 0.9375f * 64) * ground.spacing;
                const float z =
                    (static_cast<float>(block[1]) + (v - 0.03125f) / 0.9375f * 64) * ground.spacing;
                const float jitter = jitterNoise.at(x / 9, z / 9);
                const std::vector<float> w =
                    layerWeights(track, ground.distanceAt(x, z), ground.slopeAt(x, z), jitter);
                Colour c = layers[0].sample(x / track.layers[0].period, z / track.layers[0].period);
                for (std::size_t l = 1; l < layers.size(); ++l) {
                    if (w[l - 1] <= 0) continue;
                    const float p = track.layers[l].period;
                    const Colour top = layers[l].sample(x / p, z / p);
                    for (int k = 0; k < 4; ++k)
                        c[std::size_t(k)] += (top[std::size_t(k)] - c[std::size_t(k)]) * w[l - 1];
                }
                const float shade = bilinear(shades, ground.samples, ground.spacing, x, z);
                for (int k = 0; k < 3; ++k)
                    c[std::size_t(k)] *= shade;
                const auto b = colourBytes(c);
                std::copy(b.begin(), b.end(),
                          bgra.begin() + static_cast<std::ptrdiff_t>((std::size_t(j) * size + i) * 4));
            }
        out.push_back(terrainTexture(textureFromImage(bgra, size, size, engine::CodeDxt1, true)));
    }
    return true;
}

// The grid of the collision form: the finest whole step of the samples that the format's
// 65535 faces hold.
std::vector<std::uint8_t> collisionGrid(const TrackGround& ground, std::string* error) {
    const int cells = ground.samples - 1;
    int step = 1;
    while (step <= cells && (cells % step != 0 || 2 * (cells / step) * (cells / step) > 65535))
        ++step;
    const int n = cells / step + 1;
    std::vector<float> heights;
    std::vector<std::uint8_t> materials;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const std::size_t i =
                static_cast<std::size_t>(r * step) * ground.samples + static_cast<std::size_t>(c * step);
            heights.push_back(ground.heights[i]);
            materials.push_back(ground.materials[i]);
        }
    constexpr std::int32_t CellSize = 32;
    const auto gridCells = static_cast<std::int32_t>(std::ceil(ground.side() / CellSize));
    engine::TerrainGridSource grid = engine::buildTerrainGridFromHeights(
        heights, n, n, ground.spacing * static_cast<float>(step), CellSize, gridCells, gridCells);
    grid.vertexMaterials = materials;
    const std::set<std::uint8_t> used(materials.begin(), materials.end());
    grid.materialList.assign(used.begin(), used.end());
    std::vector<std::uint8_t> bytes = engine::writeTerrainGrid(grid);
    if (bytes.empty() && error) *error = "the terrain's collision grid cannot be written";
    return bytes;
}

Vec3 turned(const Point& direction, float degrees) {
    float s, c;
    exactSinCos(degrees * 3.14159265358979323846 / 180, s, c);
    return {direction[0] * c + direction[1] * s, 0, -direction[0] * s + direction[1] * c, 0};
}

// The particles' one pass: the puff texture blended over the picture, without depth or fog
// (a haze in the open). Their own drawing replaces the pass's program with screen-space
// vertices.
pc::MaterialFileDesc particleMaterial(const std::string& texture) {
    pc::MaterialFileDesc file = texturedMaterial(texture);
    pc::MaterialPassDesc& pass = file.passes.front();
    const auto set = [&pass](const char* key, std::uint32_t v) {
        pass.renderStates[std::size_t(engine::renderStateKeyIndex(key))] = v;
    };
    set("FOGENABLE", 0);
    set("ZENABLE", 0);
    set("ZWRITEENABLE", 0);
    set("ALPHABLENDENABLE", 1);
    set("CULLMODE", 1); // D3DCULL_NONE
    return file;
}

// A slow haze: puffs born over a few feet of ground, rising, spreading and growing as they
// fade in and out.
std::string dustEmitter(const TrackDust& d) {
    const auto number = [](float v) { return engine::paramNumber(v); };
    return engine::writeEmitterParameterFile(engine::ParticleEmitterKind::Generic,
                                             {{"ParticleGroupName", "dust"},
                                              {"MinimumInitialSize", number(d.size * 0.6f)},
                                              {"MaximumInitialSize", number(d.size)},
                                              {"MinimumLife", number(d.life * 700.0f)},
                                              {"MaximumLife", number(d.life * 1000.0f)},
                                              {"MinimumEmitRate", number(d.rate * 0.8f)},
                                              {"MaximumEmitRate", number(d.rate)},
                                              {"Velocity", "0, " + number(d.rise) + ", 0"},
                                              {"MinimumVelocityNoise", "-1.5, 0, -1.5"},
                                              {"MaximumVelocityNoise", "1.5, 0.6, 1.5"},
                                              {"MinimumEmitPointExtent", "-6, 0, -6"},
                                              {"MaximumEmitPointExtent", "6, 1, 6"},
                                              {"MinimumGrowthRate", number(d.size * 0.1f)},
                                              {"MaximumGrowthRate", number(d.size * 0.3f)},
                                              {"MinAlpha", "24"},
                                              {"MaxAlpha", "64"},
                                              {"Fades", "1"},
                                              {"FadesIn", "1"},
                                              {"HasVelocity", "1"},
                                              {"Grows", "1"},
                                              {"Lit", "0"},
                                              {"UseViewDependentCull", "0"}});
}

pc::MaterialFileDesc terrainMaterial() {
    // The terrain binds its textures itself: the patches' on stage 0, the detail on stage 1.
    pc::MaterialPassDesc pass;
    pass.vertexShaderName = "DXVTerrain.xvu";
    pass.pixelShaderName = "DXPTerrain.xpu";
    pass.textureMaps = {{"", 1, 0}, {"", 1, 1}};
    for (int stage = 0; stage < 2; ++stage) {
        auto& s = pass.samplers[std::size_t(stage)];
        s[engine::SamplerMagFilter] = s[engine::SamplerMinFilter] = s[engine::SamplerMipFilter] = 2; // linear
        s[engine::SamplerMaxAnisotropy] = 1;
        // Stage 0 clamps at the patch texture's edge; the detail repeats.
        s[engine::SamplerAddressU] = s[engine::SamplerAddressV] = stage == 0 ? 3 : 1;
    }
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("ALPHABLENDENABLE"))] = 0;
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("ALPHATESTENABLE"))] = 0;
    pc::MaterialFileDesc file;
    file.passes = {pass};
    return file;
}

} // namespace

std::array<float, 2> TrackPath::pointAt(float distance) const {
    const float s = distance - std::floor(distance / length) * length;
    const float f = s / step;
    const std::size_t i = std::min(static_cast<std::size_t>(f), points.size() - 1),
                      j = (i + 1) % points.size();
    const float t = f - static_cast<float>(i);
    return {points[i][0] + (points[j][0] - points[i][0]) * t,
            points[i][1] + (points[j][1] - points[i][1]) * t};
}

std::array<float, 2> TrackPath::tangentAt(float distance) const {
    const float s = distance - std::floor(distance / length) * length;
    return tangents[std::min(static_cast<std::size_t>(std::lround(s / step)) % tangents.size(),
                             tangents.size() - 1)];
}

TrackPath buildTrackPath(const TrackSource& track) {
    // A fine polyline along the curve, then points at even steps along it.
    const std::size_t n = track.points.size();
    std::vector<Point> fine;
    constexpr int PerSegment = 64;
    for (std::size_t i = 0; i < n; ++i)
        for (int k = 0; k < PerSegment; ++k)
            fine.push_back(catmullRom(track.points[(i + n - 1) % n], track.points[i],
                                      track.points[(i + 1) % n], track.points[(i + 2) % n],
                                      static_cast<float>(k) / PerSegment));
    std::vector<float> along(fine.size() + 1, 0.0f);
    for (std::size_t i = 0; i < fine.size(); ++i) {
        const Point& a = fine[i];
        const Point& b = fine[(i + 1) % fine.size()];
        along[i + 1] = along[i] + length2(b[0] - a[0], b[1] - a[1]);
    }
    TrackPath path;
    path.length = along.back();
    const auto count = static_cast<std::size_t>(std::max(3.0f, std::round(path.length / path.step)));
    path.step = path.length / static_cast<float>(count);
    std::size_t segment = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const float s = static_cast<float>(i) * path.step;
        while (segment + 1 < fine.size() && along[segment + 1] < s)
            ++segment;
        const Point& a = fine[segment];
        const Point& b = fine[(segment + 1) % fine.size()];
        const float span = along[segment + 1] - along[segment];
        const float t = span > 0 ? (s - along[segment]) / span : 0.0f;
        path.points.push_back({a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t});
    }
    for (std::size_t i = 0; i < count; ++i) {
        const Point& a = path.points[(i + count - 1) % count];
        const Point& b = path.points[(i + 1) % count];
        const float length = length2(b[0] - a[0], b[1] - a[1]);
        path.tangents.push_back(length > 0 ? Point{(b[0] - a[0]) / length, (b[1] - a[1]) / length}
                                           : Point{0, 1});
    }
    return path;
}

float TrackGround::heightAt(float x, float z) const {
    return bilinear(heights, samples, spacing, x, z);
}
float TrackGround::distanceAt(float x, float z) const {
    return bilinear(distance, samples, spacing, x, z);
}
float TrackGround::slopeAt(float x, float z) const {
    return bilinear(slope, samples, spacing, x, z);
}

TrackGround buildTrackGround(const TrackSource& track, const TrackPath& path) {
    TrackGround g;
    g.samples = track.samples;
    g.spacing = track.spacing;
    const int n = g.samples;
    const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    const float side = g.side();
    g.natural.resize(count);
    std::vector<NoiseField> hills;
    for (const TrackHills& h : track.hills)
        hills.emplace_back(h.noise);
    const NoiseField rimNoise(NoiseSettings{3, 0.5f, 91});
    const float half = side / 2;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const float x = static_cast<float>(c) * g.spacing, z = static_cast<float>(r) * g.spacing;
            float h = track.height;
            for (std::size_t i = 0; i < hills.size(); ++i)
                h += 0.5f * track.hills[i].height *
                     hills[i].at(x / track.hills[i].size, z / track.hills[i].size);
            if (track.rimHeight > 0) {
                // A rounded square, its edge wandering a little.
                const float dx = (x - half) / half, dz = (z - half) / half;
                const float round = std::sqrt(std::sqrt(dx * dx * dx * dx + dz * dz * dz * dz));
                const float edge = round + 0.06f * rimNoise.at(x / 500, z / 500);
                h += track.rimHeight * smoothStep(1 - track.rimWidth / half, 1.0f, edge);
            }
            g.natural[static_cast<std::size_t>(r) * n + c] = h;
        }

    // The bed follows the ground along the path, smoothed over the smoothing length.
    const std::size_t m = path.points.size();
    std::vector<float> bed(m);
    for (std::size_t i = 0; i < m; ++i)
        bed[i] = bilinear(g.natural, n, g.spacing, path.points[i][0], path.points[i][1]);
    const int radius = static_cast<int>(track.smoothing / 2 / path.step);
    for (int pass = 0; pass < 2 && radius > 0; ++pass) {
        std::vector<float> smoothed(m);
        for (std::size_t i = 0; i < m; ++i) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k)
                sum += bed[(i + static_cast<std::size_t>(k + static_cast<int>(m))) % m];
            smoothed[i] = sum / static_cast<float>(2 * radius + 1);
        }
        bed = std::move(smoothed);
    }

    const float band = carvingBand(track), far = band + 2 * g.spacing;
    g.distance.assign(count, far);
    std::vector<float> bedAt(count, 0.0f);
    for (std::size_t i = 0; i < m; ++i) {
        const Point& a = path.points[i];
        const Point& b = path.points[(i + 1) % m];
        const float dx = b[0] - a[0], dz = b[1] - a[1], span = dx * dx + dz * dz;
        const int c0 = std::max(0, static_cast<int>(std::floor((std::min(a[0], b[0]) - far) / g.spacing)));
        const int c1 = std::min(n - 1, static_cast<int>(std::ceil((std::max(a[0], b[0]) + far) / g.spacing)));
        const int r0 = std::max(0, static_cast<int>(std::floor((std::min(a[1], b[1]) - far) / g.spacing)));
        const int r1 = std::min(n - 1, static_cast<int>(std::ceil((std::max(a[1], b[1]) + far) / g.spacing)));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const float x = static_cast<float>(c) * g.spacing, z = static_cast<float>(r) * g.spacing;
                const float t =
                    span > 0 ? std::clamp(((x - a[0]) * dx + (z - a[1]) * dz) / span, 0.0f, 1.0f) : 0.0f;
                const float d = length2(x - (a[0] + dx * t), z - (a[1] + dz * t));
                const std::size_t k = static_cast<std::size_t>(r) * n + c;
                if (d < g.distance[k]) {
                    g.distance[k] = d;
                    bedAt[k] = bed[i] + (bed[(i + 1) % m] - bed[i]) * t - track.depth;
                }
            }
    }
    g.heights = g.natural;
    for (std::size_t k = 0; k < count; ++k)
        if (g.distance[k] < band) {
            const float t = smoothStep(track.pathWidth / 2, band, g.distance[k]);
            g.heights[k] = bedAt[k] + (g.natural[k] - bedAt[k]) * t;
        }

    g.slope.resize(count);
    g.materials.resize(count);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const auto h = [&](int cc, int rr) {
                return g.heights[static_cast<std::size_t>(std::clamp(rr, 0, n - 1)) * n +
                                 std::clamp(cc, 0, n - 1)];
            };
            const float sx = (h(c + 1, r) - h(c - 1, r)) / (2 * g.spacing);
            const float sz = (h(c, r + 1) - h(c, r - 1)) / (2 * g.spacing);
            const std::size_t k = static_cast<std::size_t>(r) * n + c;
            g.slope[k] = length2(sx, sz);
            // The vertex takes the material of the layer that shows most there.
            const std::vector<float> w = layerWeights(track, g.distance[k], g.slope[k], 0);
            int top = 0;
            for (std::size_t l = 0; l < w.size(); ++l)
                if (w[l] >= 0.5f) top = static_cast<int>(l) + 1;
            g.materials[k] = static_cast<std::uint8_t>(track.layers[static_cast<std::size_t>(top)].material);
        }
    return g;
}

std::vector<float> layerWeights(const TrackSource& track, float distance, float slope, float jitter) {
    std::vector<float> w;
    const float edge = track.pathWidth / 2;
    for (std::size_t l = 1; l < track.layers.size(); ++l) {
        const TrackLayer& layer = track.layers[l];
        if (layer.track)
            w.push_back(1 - smoothStep(edge * 0.85f, edge + std::max(2.0f, track.shoulder * 0.3f),
                                       distance + jitter * 3));
        else
            w.push_back(smoothStep(layer.slopeFrom, layer.slopeTo, slope + jitter * 0.08f));
    }
    return w;
}

bool placeModels(const TrackSource& track, const TrackPath& path, const TrackGround& ground,
                 const std::map<std::string, ModelSource>& models, std::vector<PlacedModel>& out,
                 std::string* error) {
    const float side = ground.side();
    const auto put = [&](const std::string& model, float x, float z, const Vec3& look) {
        if (!(x >= 0 && z >= 0 && x <= side && z <= side)) {
            if (error)
                *error =
                    model + " is placed off the terrain, at " + std::to_string(x) + ", " + std::to_string(z);
            return false;
        }
        out.push_back({model, {x, ground.heightAt(x, z), z, 1}, {look.x, 0, look.z, 0}, {}, {}, 0});
        return true;
    };
    const auto onPath = [&](const TrackPlacement& p, float s, int side) {
        const Point at = path.pointAt(s), t = path.tangentAt(s);
        // Right of the direction of travel, seen from above with y up: (t.z, -t.x).
        const float x = at[0] + t[1] * p.offset * static_cast<float>(side);
        const float z = at[1] - t[0] * p.offset * static_cast<float>(side);
        return put(p.model, x, z, turned(t, p.turn + (side < 0 ? 180.0f : 0.0f)));
    };
    for (const TrackPlacement& p : track.placements) {
        if (models.find(p.model) == models.end()) {
            if (error) *error = "there is no model " + p.model;
            return false;
        }
        const std::size_t first = out.size();
        switch (p.mode) {
        case TrackPlacement::Mode::At:
            if (!onPath(p, p.at, 1)) return false;
            break;
        case TrackPlacement::Mode::Every: {
            const float to = p.to < 0 ? path.length : std::min(p.to, path.length);
            for (float s = p.from; s < to; s += p.every)
                for (int side : {1, -1})
                    if ((p.sides == 0 || p.sides == side) && !onPath(p, s, side)) return false;
            break;
        }
        case TrackPlacement::Mode::Position:
            if (!put(p.model, p.point[0], p.point[1], turned({0, 1}, p.turn))) return false;
            break;
        case TrackPlacement::Mode::Row: {
            const float dx = p.end[0] - p.point[0], dz = p.end[1] - p.point[1], length = length2(dx, dz);
            const Point along = length > 0 ? Point{dx / length, dz / length} : Point{0, 1};
            for (float s = 0; s <= length + 0.001f; s += p.every)
                if (!put(p.model, p.point[0] + along[0] * s, p.point[1] + along[1] * s,
                         turned(along, p.turn)))
                    return false;
            break;
        }
        }
        for (std::size_t i = first; i < out.size(); ++i) {
            out[i].type = p.type;
            out[i].activity = p.activity;
            out[i].waypoint = p.waypoint;
        }
    }
    return true;
}

bool buildTrack(const TrackSource& track, const std::map<std::string, TextureRecipe>& recipes,
                const std::map<std::string, ModelSource>& models, ContentArchive& out, std::string* error,
                const VehicleMaterials& vehicles,
                const std::vector<std::pair<std::string, engine::ParamSectionSource>>& sceneSections) {
    const TrackPath path = buildTrackPath(track);
    const TrackGround ground = buildTrackGround(track, path);
    for (float h : ground.heights)
        if (!(h >= 0 && h <= 65535)) {
            if (error) *error = "the ground leaves 0 to 65535 ft, which its collision grid holds";
            return false;
        }
    std::vector<PlacedModel> placed;
    if (!placeModels(track, path, ground, models, placed, error)) return false;
    TrackVegetation vegetation;
    if (!buildTrackVegetation(track, path, ground, placed, vegetation, error)) return false;
    // The sprite recipes come from the track's folder, as its terrain layers do.
    std::vector<std::pair<std::string, const TextureRecipe*>> sprites;
    for (const auto& [name, recipe] : {std::pair{plantSpriteName(track), track.plants.texture},
                                       std::pair{grassSpriteName(track), track.grass.texture}}) {
        if (recipe.empty()) continue;
        const auto found = recipes.find(recipe);
        if (found == recipes.end()) {
            if (error) *error = "there is no sprite texture " + recipe;
            return false;
        }
        sprites.emplace_back(name, &found->second);
    }
    const TextureRecipe* dust = nullptr;
    if (!track.dust.texture.empty()) {
        const auto found = recipes.find(track.dust.texture);
        if (found == recipes.end()) {
            if (error) *error = "there is no dust texture " + track.dust.texture;
            return false;
        }
        dust = &found->second;
    }

    engine::TerrainSource terrain;
    terrain.columns = terrain.rows = track.samples;
    terrain.heights = ground.heights;
    terrain.materials = ground.materials;
    terrain.gridScale = track.spacing;
    terrain.lod = track.lod;
    if (!terrainTextures(track, ground, recipes, terrain.textures, error)) return false;
    std::string reason;
    std::vector<std::uint8_t> terrainBytes = engine::writeTerrainFile(terrain, &reason);
    if (terrainBytes.empty()) {
        if (error) *error = "the terrain cannot be written: " + reason;
        return false;
    }
    std::vector<std::uint8_t> gridBytes = collisionGrid(ground, error);
    if (gridBytes.empty()) return false;

    const std::string& name = track.name;
    const std::string folder = track.envFolder + name + "\\";
    const float side = ground.side();
    const Point start = path.pointAt(track.startAt), forward = path.tangentAt(track.startAt);

    engine::SceneFileSource scene;
    scene.sceneInfo.set("SceneName", name)
        .set("DefaultStartPosition", Vec3{start[0], ground.heightAt(start[0], start[1]), start[1], 1})
        .set("DefaultStartDirection", Vec3{forward[0], 0, forward[1], 0});
    ParamSectionSource environment;
    environment.set("TerrainFile", name)
        .set("Xmin", 0.0f)
        .set("Zmin", 0.0f)
        .set("Xmax", side)
        .set("Zmax", side)
        .set("DetailMapTilingMultiplier", 8);
    if (track.sky) environment.set("NumberOfSkyCubes", 1).set("CubeFile1", name);
    if (!vegetation.plants.empty() || !vegetation.grass.empty()) {
        // The plants have no models: sprites from the camera on, fading out from 1100 ft to
        // 1500 ft; the grass ends at 260 ft.
        environment.set("EcosystemFile", folder + name)
            .set("EcoDistance2D", 1.0f)
            .set("EcoDistance3D", 0.0f)
            .set("Eco2dFadeDistance", 1100.0f)
            .set("Eco2dClipDistance", 1500.0f)
            .set("ShrubberyDistLimit", 260.0f);
    }
    // The level's particle set: the name of its group file and its material below "Part".
    if (dust) environment.set("ParticleTextureMapName", name);
    scene.environment = environment;
    if (track.fog) {
        ParamSectionSource fog;
        fog.set("ColorRGB", colourText(track.fogColour))
            .set("MinimumFogDistance", track.fogFrom)
            .set("MaximumFogDistance", track.fogTo);
        scene.fog = fog;
    }
    ParamSectionSource grid;
    grid.set("File", name).set("Position", Vec3{0, 0, 0, 1});
    scene.velmiranTerrain = grid;
    scene.zones = {ParamSectionSource{}};
    ParamSectionSource ambient, sun;
    ambient.set("Type", "Ambient").set("ColorRGB", colourText(track.ambient));
    sun.set("Type", "Directional")
        .set("ColorRGB", colourText(track.sunColour))
        .set("Direction", Vec3{track.sunDirection[0], track.sunDirection[1], track.sunDirection[2], 0});
    scene.lights = {ambient, sun};

    engine::SolFileSource sol;
    std::set<std::string> materials;
    for (const PlacedModel& p : placed) {
        const ModelSource& model = models.at(p.model);
        ParamSectionSource m;
        m.set("SLT", p.model)
            .set("Position", p.position)
            .set("LookVector", p.look)
            .set("UpVector", Vec3{0, 1, 0, 0});
        if (!p.type.empty()) {
            // Hidden until an activity it belongs to shows it; a waypoint is a gate that
            // fades while it is not the next one.
            m.set("Type", p.type).set("Activity", p.activity);
            if (p.type == "Waypoint") m.set("Waypoint", p.waypoint).set("IsTrigger", 1).set("AlphaFade", 1);
        }
        sol.models.push_back(m);
        if (model.collisionMaterial >= 0) {
            ParamSectionSource o;
            o.set("COL", p.model + ".col")
                .set("Position", p.position)
                .set("LookVector", p.look)
                .set("UpVector", Vec3{0, 1, 0, 0});
            sol.objects.push_back(o);
        }
        for (const std::string& material : model.materials)
            materials.insert("Tex\\" + material);
    }
    // Any vehicle may race here.
    materials.insert(vehicles.opaque.begin(), vehicles.opaque.end());

    std::vector<std::string> overlays; // blended over the rest, in this order
    engine::ToyFileSource toys;
    const char* inStadium = track.stadium ? "TRUE" : "FALSE";
    toys.namedSections.push_back({"Crowd", ParamSectionSource{}.set("CrowdPresent", inStadium)});
    toys.namedSections.push_back({"InStadium", ParamSectionSource{}.set("InStadium", inStadium)});
    if (!track.flareMaterial.empty()) {
        const int size = static_cast<int>(track.flareSize);
        ParamSectionSource flare;
        flare.set("TextureMap", "Tex\\" + track.flareMaterial)
            .set("RetrieveMaterial", "Tex\\flare_retrieve")
            .set("LightDirection",
                 Vec3{track.sunDirection[0], track.sunDirection[1], track.sunDirection[2], 0})
            .set("Width", size)
            .set("Height", size)
            // The sprite's scale: its size on a 640 x 480 screen in pixels, as given.
            .set("MinScale", 1)
            .set("MaxScale", 1)
            .set("VertexColor", colourText(track.sunColour));
        toys.sunFlares.push_back(flare);
        overlays.push_back("Tex\\" + track.flareMaterial);
        overlays.push_back("Tex\\flare_retrieve");
    }

    if (dust) {
        const Point at = path.pointAt(track.dust.at), along = path.tangentAt(track.dust.at);
        const float x = at[0] + track.dust.offset * along[1], z = at[1] - track.dust.offset * along[0];
        ParamSectionSource emitter;
        emitter.set("Name", "Dust")
            .set("ParticleType", "DUST")
            .set("Position", Vec3{x, ground.heightAt(x, z), z, 1})
            .set("EmitterFilename", name + "_dust.txt");
        toys.particleEmitters.push_back(emitter);
        // Under the sun's glare.
        overlays.insert(overlays.begin(), {"Part\\" + name, "Part\\" + name + "_gpu"});
    }
    // The free ride's start zones: off until a free ride switches them on; only the riders'
    // own vehicles announce the activity.
    for (const TrackStartZone& z : track.startZones) {
        const Point at = path.pointAt(z.at), along = path.tangentAt(z.at);
        const float x = at[0] + z.offset * along[1], y = at[1] - z.offset * along[0];
        engine::ToyTriggerSource trigger;
        trigger.keys.set("Name", "StartZone" + z.activity)
            .set("StartEnabled", 0)
            .set("IgnoreTrigger", "AI")
            .set("Position", Vec3{x, ground.heightAt(x, y) + z.radius * 0.5f, y, 1})
            .set("Radius", z.radius);
        trigger.actions.push_back(ParamSectionSource{}
                                      .set("ActionType", "StartZone")
                                      .set("TriggerActionUponExit", 1)
                                      .set("ActivityName", z.activity));
        toys.triggers.push_back(trigger);
    }
    for (const TrackGap& gap : track.gaps) {
        const Point at = path.pointAt(gap.at), along = path.tangentAt(gap.at);
        const float x = at[0] + gap.offset * along[1], y = at[1] - gap.offset * along[0];
        engine::ToyTriggerSource trigger;
        trigger.keys.set("Name", gap.name)
            .set("Position", Vec3{x, ground.heightAt(x, y) + gap.height, y, 1})
            .set("Radius", gap.radius);
        ParamSectionSource action;
        action.set("ActionType", "Gap")
            .set("GapName", gap.name)
            .set("GapDistance", gap.distance)
            .set("PointValue", gap.points);
        trigger.actions.push_back(action);
        toys.triggers.push_back(trigger);
    }
    // The list's order is the order of drawing: the ground, the models, the cut-out sprites,
    // then the sky, and what blends over them last. The sky lies at the far plane without
    // writing depth, so drawn after everything opaque it shades only the pixels left open.
    std::string script = "; " + name + ": the materials the track draws with, in drawing order\n";
    script += folder + "TerrainLOD\n";
    for (const std::string& m : materials)
        script += m + "\n";
    for (const auto& sprite : sprites)
        script += sprite.first + "\n";
    if (track.sky) script += "Tex\\SkyAsTexture\n";
    for (const std::string& m : vehicles.blended)
        if (std::find(overlays.begin(), overlays.end(), m) == overlays.end()) script += m + "\n";
    for (const std::string& m : overlays)
        script += m + "\n";

    const auto detail = recipes.find(track.detailTexture);
    if (detail == recipes.end()) {
        if (error) *error = "there is no detail texture " + track.detailTexture;
        return false;
    }

    scene.extraSections.insert(scene.extraSections.end(), sceneSections.begin(), sceneSections.end());
    out.name = name + ".pak";
    out.loose.clear();
    ContentBundle level{folder + name + ".res", {}};
    std::vector<std::string> sceneFormats{"scene_file", "param_file"};
    if (track.sky) sceneFormats.push_back("sky_list");
    // The sections handed in are a stadium's crowd.
    if (!sceneSections.empty()) sceneFormats.push_back("crowd_sounds");
    level.files.push_back(textFile(folder + name + ".scn", engine::writeSceneFile(scene), sceneFormats));
    level.files.push_back(
        textFile(folder + name + ".sol", engine::writeSolFile(sol), {"sol_file", "param_file"}));
    level.files.push_back(textFile(folder + name + ".aud", engine::writeAudioFile(engine::AudioFileSource{}),
                                   {"audio_file", "param_file"}));
    level.files.push_back({folder + name + ".dx.trn", std::move(terrainBytes), {"terrain_file"}});
    level.files.push_back({"Col\\" + name + ".grid.col", std::move(gridBytes), {"terrain_grid"}});
    level.files.push_back(
        textFile(folder + name + ".toy", engine::writeToyFile(toys), {"toy_file", "param_file"}));
    if (!vegetation.plants.empty())
        level.files.push_back({folder + name + ".esb", std::move(vegetation.plants), {"vegetation_file"}});
    if (!vegetation.grass.empty())
        level.files.push_back({folder + name + ".ess", std::move(vegetation.grass), {"vegetation_file"}});
    if (dust) {
        engine::ParticleGroupFileSource atlas;
        atlas.frames = {{0, 0, static_cast<float>(dust->width), static_cast<float>(dust->height)}};
        atlas.groups = {{true, "dust", 0, 0}};
        level.files.push_back(textFile("Part\\" + name + ".prt", engine::writeParticleGroupFile(atlas),
                                       {"particle_group", "param_file"}));
        level.files.push_back(textFile("Part\\" + name + "_dust.txt", dustEmitter(track.dust),
                                       {"emitter_params", "param_file"}));
        // The particle set is read with the scene, its materials with it (the same for the
        // particles the graphics card moves).
        for (const char* suffix : {"", "_gpu"})
            level.files.push_back(textFile("Part\\" + name + suffix + ".dxm",
                                           pc::writeMaterialFile(particleMaterial(name + "_dust")),
                                           {"dxm", "param_file"}));
        level.files.push_back(
            {"Part\\" + name + "_dust.dxt", engine::writeTextureImage(recipeTexture(*dust)), {"dxt"}});
    }
    if (track.sky) {
        SkyGradient sky;
        sky.side = track.skySide;
        sky.stars = track.skyStars;
        for (int c = 0; c < 3; ++c) {
            sky.zenith[c] = track.skyZenith[static_cast<std::size_t>(c)];
            sky.horizon[c] = track.skyHorizon[static_cast<std::size_t>(c)];
        }
        level.files.push_back(
            {"Skies\\" + name + ".dx.cub", engine::writeSkyCubeFile(gradientSkyCube(sky)), {"sky_cube"}});
        level.files.push_back(textFile("Skies\\" + name + ".dx.acb",
                                       engine::writeSkySequenceFile(engine::SkySequenceFile{}),
                                       {"sky_cube", "param_file"}));
    }
    ContentBundle look{folder + name + "_mat.res", {}};
    look.files.push_back(
        textFile(folder + "TerrainLOD.dxm", pc::writeMaterialFile(terrainMaterial()), {"dxm", "param_file"}));
    look.files.push_back(
        {folder + name + "_d.dxt", engine::writeTextureImage(recipeTexture(detail->second)), {"dxt"}});
    // The racing map's pictures, full screen and split screen.
    for (const auto& [suffix, size] : {std::pair<const char*, int>{"", 128}, {"_SS", 64}}) {
        look.files.push_back(
            {"UI\\Tex\\" + name + suffix + ".dxt",
             engine::writeTextureImage(trackMapPicture(ground, track.pathWidth, track.shoulder, size)),
             {"dxt"}});
        // The material the HUD's map draws it with.
        look.files.push_back(textFile("UI\\Tex\\" + name + suffix + ".dxm",
                                      pc::writeMaterialFile(interfaceMaterial(name + suffix)),
                                      {"dxm", "param_file"}));
    }
    for (const auto& [sprite, recipe] : sprites) {
        look.files.push_back(
            textFile(sprite + ".dxm", pc::writeMaterialFile(spriteMaterial(sprite)), {"dxm", "param_file"}));
        look.files.push_back({sprite + ".dxt", engine::writeTextureImage(recipeTexture(*recipe)), {"dxt"}});
    }
    ContentBundle names{folder + name + "_mst.res", {}};
    // A user track's script lies in its own folder.
    const std::string scriptName =
        track.envFolder == "Env\\" ? "MST\\Env\\" + name + ".mst" : folder + name + ".mst";
    names.files.push_back(textFile(scriptName, script, {"string_table"}));
    out.bundles = {std::move(level), std::move(look), std::move(names)};
    return true;
}

} // namespace content
