#include "tools/content_build/track_vegetation.h"

#include "engine/render/material_keys.h"
#include "engine/scene/vegetation_file_writer.h"
#include "tools/content_build/noise_field.h"

#include <algorithm>
#include <cmath>

namespace content {
namespace {

// Steeper than this is the rocky valley wall: no plant grows there.
constexpr float SteepestPlantGround = 0.6f;

// The same source places the same plants.
using Scatter = SeededRandom;

// To the path's centre line, within the spacing of its resampled points. Not std::hypot: its
// last bit may differ between machines.
float pathDistance(const TrackPath& path, float x, float z) {
    float best = 1e30f;
    for (const auto& p : path.points) {
        const float dx = p[0] - x, dz = p[1] - z;
        best = std::min(best, dx * dx + dz * dz);
    }
    return std::sqrt(best);
}

std::uint16_t gridUnits(float feet, float extent) {
    return static_cast<std::uint16_t>(std::clamp(feet / extent * 65536.0f, 0.0f, 65535.0f));
}

std::int8_t variation(Scatter& s) {
    return static_cast<std::int8_t>(static_cast<int>(s.next() % 255u) - 127);
}

bool scatterPlants(const TrackSource& track, const TrackPath& path, const TrackGround& ground,
                   const std::vector<PlacedModel>& placed, TrackVegetation& out, std::string* error) {
    const TrackPlants& rule = track.plants;
    const float side = ground.side(), banks = track.pathWidth / 2 + track.shoulder;
    engine::VegetationTypeRecord type =
        engine::plantType("", plantSpriteName(track) + ".dxt", rule.height, rule.width);
    type.minimumHeight = rule.height * 0.7f;
    type.maximumWidth = rule.width * 1.3f;
    engine::VegetationFileData file;
    file.slots[0] = type;
    Scatter scatter(rule.seed);
    const float margin = rule.width * 1.3f;
    for (int tries = 0; tries < rule.count * 50 && static_cast<int>(file.instances.size()) < rule.count;
         ++tries) {
        const float x = margin + scatter.unit() * (side - 2 * margin);
        const float z = margin + scatter.unit() * (side - 2 * margin);
        const float d = pathDistance(path, x, z);
        if (d < banks + rule.clear + margin || d > rule.reach) continue;
        if (ground.slopeAt(x, z) > SteepestPlantGround) continue;
        const bool nearModel = std::any_of(placed.begin(), placed.end(), [&](const PlacedModel& m) {
            const float dx = m.position.x - x, dz = m.position.z - z;
            return dx * dx + dz * dz < (rule.clear + margin) * (rule.clear + margin);
        });
        if (nearModel) continue;
        engine::VegetationInstanceRecord plant;
        plant.typeSlot = engine::VegetationInstanceRecord::SnapToGround;
        plant.x = gridUnits(x, side);
        plant.z = gridUnits(z, side);
        plant.y = gridUnits(ground.heightAt(x, z), side);
        plant.heightVariation = variation(scatter);
        plant.widthVariation = variation(scatter);
        file.instances.push_back(plant);
    }
    if (file.instances.empty()) {
        if (error) *error = "the plants find no ground off the track within their reach";
        return false;
    }
    out.plantCount = static_cast<int>(file.instances.size());
    out.plants = engine::writeVegetationFile(file);
    return true;
}

bool growGrass(const TrackSource& track, const TrackPath& path, const TrackGround& ground,
               TrackVegetation& out, std::string* error) {
    const TrackGrass& rule = track.grass;
    const float side = ground.side(), banks = track.pathWidth / 2 + track.shoulder;
    engine::ShrubberyFileData file;
    file.slots[0] = engine::plantType("", grassSpriteName(track) + ".dxt", rule.height, rule.width);
    file.cellSize = rule.cell;
    Scatter scatter(rule.seed);
    engine::ShrubberyPatternRecord pattern;
    pattern.height = 1.0f;
    for (auto& p : pattern.points) {
        p.x = static_cast<std::uint8_t>(scatter.next() & 0xFF);
        p.z = static_cast<std::uint8_t>(scatter.next() & 0xFF);
        p.y = 0; // the one ground-cover type
    }
    file.patterns.push_back(pattern);
    // A cell is kept whole or not at all: its corner farthest from its centre stays off the banks.
    const float halfDiagonal = rule.cell * 0.7072f;
    const int cells = static_cast<int>(side / rule.cell);
    for (int row = 0; row < cells; ++row)
        for (int column = 0; column < cells; ++column) {
            const float x0 = static_cast<float>(column) * rule.cell, z0 = static_cast<float>(row) * rule.cell;
            const float d = pathDistance(path, x0 + rule.cell / 2, z0 + rule.cell / 2);
            if (d < banks + rule.clear + halfDiagonal || d > rule.reach) continue;
            std::array<float, engine::ShrubberyPatternRecord::Points> heights{};
            float low = 1e30f, high = -1e30f;
            for (std::size_t i = 0; i < heights.size(); ++i) {
                const auto& p = pattern.points[i];
                heights[i] = ground.heightAt(x0 + p.x * rule.cell / 256, z0 + p.z * rule.cell / 256);
                low = std::min(low, heights[i]);
                high = std::max(high, heights[i]);
            }
            engine::PlacedShrubberyRecord cell;
            cell.x = gridUnits(x0, side);
            cell.z = gridUnits(z0, side);
            cell.y = 0;
            cell.baseHeight = low;
            cell.heightScale = high > low ? (high - low) / 254.0f : 0.0f;
            for (std::size_t i = 0; i < heights.size(); ++i) {
                if (scatter.unit() >= rule.cover) {
                    cell.pointValues[i] = engine::PlacedShrubberyRecord::Absent;
                    continue;
                }
                const float step = cell.heightScale > 0 ? (heights[i] - low) / cell.heightScale : 0.0f;
                cell.pointValues[i] = static_cast<std::uint8_t>(std::clamp(step + 0.5f, 0.0f, 254.0f));
            }
            file.placed.push_back(cell);
        }
    if (file.placed.empty()) {
        if (error) *error = "the grass finds no ground off the track within its reach";
        return false;
    }
    out.grassCells = static_cast<int>(file.placed.size());
    std::string reason;
    out.grass = engine::writeShrubberyFile(file, &reason);
    if (out.grass.empty()) {
        if (error) *error = "the grass cannot be written: " + reason;
        return false;
    }
    return true;
}

} // namespace

std::string plantSpriteName(const TrackSource& track) {
    return track.name + "_plants";
}

std::string grassSpriteName(const TrackSource& track) {
    return track.name + "_grass";
}

pc::MaterialFileDesc spriteMaterial(const std::string& texture) {
    pc::MaterialPassDesc pass;
    pass.vertexShaderName = "dxvecosystem2d.xvu";
    pass.pixelShaderName = "dxpixelshaderps2_10000000000000000.xpu"; // texture x vertex colour
    pass.textureMaps = {{texture, 1, 0}};
    for (int k : {engine::SamplerMagFilter, engine::SamplerMinFilter, engine::SamplerMipFilter})
        pass.samplers[0][std::size_t(k)] = 2;
    const auto set = [&pass](const char* key, std::uint32_t v) {
        pass.renderStates[std::size_t(engine::renderStateKeyIndex(key))] = v;
    };
    set("CULLMODE", 1); // D3DCULL_NONE: a sprite faces the camera either way
    set("ALPHATESTENABLE", 1);
    set("ALPHAREF", 128);
    set("ALPHAFUNC", 5); // D3DCMP_GREATER
    set("FOGENABLE", 0);
    pc::MaterialFileDesc file;
    file.passes = {pass};
    return file;
}

bool buildTrackVegetation(const TrackSource& track, const TrackPath& path, const TrackGround& ground,
                          const std::vector<PlacedModel>& placed, TrackVegetation& out, std::string* error) {
    out = TrackVegetation{};
    if (!track.plants.texture.empty() && !scatterPlants(track, path, ground, placed, out, error))
        return false;
    if (!track.grass.texture.empty() && !growGrass(track, path, ground, out, error)) return false;
    return true;
}

} // namespace content
