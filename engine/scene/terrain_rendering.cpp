#include "engine/scene/terrain_rendering.h"

#include "engine/render/light_emitter.h"
#include "engine/render/light_manager.h"
#include "engine/world/portal.h"

#include <algorithm>

namespace engine {

void TerrainLightRecord::update(const SearchCamera& camera, const Matrix4& projectionIn,
                                const LightManager* lights, int zone) {
    view = camera.view;
    projection = projectionIn;
    cameraPosition = camera.position;
    LightManager::Lighting lighting;
    if (lights != nullptr) {
        lights->getDirectionalLighting(lighting, zone);
    }
    light = lighting.directions;
    colour = lighting.colours;
    lightDirection = Vec3{-light.m[0][0], -light.m[0][1], -light.m[0][2], 0};
    lightEnabled = lightDirection.x != 0 || lightDirection.y != 0 || lightDirection.z != 0;
    for (int i = 0; i < 3; ++i) {
        lightColour[i] = colour.m[i][0];
    }
    lightColour[3] = 1.0f;
}

void TerrainShaderConstants::compute(const TerrainLightRecord& record, const Matrix4& screenSpace,
                                     const float register63[4]) {
    const auto matrixBlock = [](int first, const Matrix4& m) {
        Block b;
        b.first = first;
        b.count = 4;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                b.values[static_cast<std::size_t>(r * 4 + c)] = m.m[r][c];
            }
        }
        return b;
    };
    const auto vectorBlock = [](int first, float x, float y, float z, float w) {
        Block b;
        b.first = first;
        b.count = 1;
        b.values[0] = x, b.values[1] = y, b.values[2] = z, b.values[3] = w;
        return b;
    };
    const float largest = std::max({register63[0], register63[1], register63[2], register63[3]});
    const float scale =
        largest > 1.0f && largest <= 2.0f ? 0.5f : (largest > 2.0f && largest <= 4.0f ? 0.25f : 1.0f);
    float scaled[4];
    for (int i = 0; i < 4; ++i) {
        scaled[i] = register63[i] * scale;
    }
    Matrix4 colours = record.colour;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            colours.m[r][c] *= scaled[r];
        }
    }
    const Vec3& p = record.cameraPosition;
    blocks = {matrixBlock(-72, screenSpace),
              vectorBlock(-94, p.x, p.y, p.z, p.w),
              vectorBlock(-32, 7.0f, 0.25f, 1.0f, 1.0f),
              vectorBlock(-31, 0.25f, 0.25f, 0.35f, 1.0f),
              vectorBlock(-33, 32768.0f, 255.0f, 0.001f, 0.0f),
              vectorBlock(-64, scaled[0], scaled[1], scaled[2], scaled[3]),
              matrixBlock(-88, colours),
              matrixBlock(-92, record.light)};
    ambient = packColourBytes(record.colour.m[0][3] * 255.0f, record.colour.m[1][3] * 255.0f,
                              record.colour.m[2][3] * 255.0f, record.colour.m[3][3] * 255.0f);
}

const TerrainShaderConstants::Block* TerrainShaderConstants::find(int first) const {
    for (const Block& b : blocks) {
        if (b.first == first && b.count > 0) {
            return &b;
        }
    }
    return nullptr;
}

namespace {
TerrainPassItemMaker gPassItemMaker = nullptr;
} // namespace

TerrainPassItemMaker setTerrainPassItemMaker(TerrainPassItemMaker maker) {
    const TerrainPassItemMaker previous = gPassItemMaker;
    gPassItemMaker = maker;
    return previous;
}

TerrainPassItem* createTerrainPassItem(Terrain& terrain, int role) {
    return gPassItemMaker != nullptr ? gPassItemMaker(terrain, role) : new TerrainPassItem(terrain, role);
}

std::array<float, 4> terrainFinalPassOffsets() {
    return {1.0f / 1152.0f, -1.0f / 1152.0f, 0.0f, 0.0f};
}

std::array<float, 4> terrainFinalPassLayer(int layer, int j, int k) {
    return {0.1f * static_cast<float>(layer), 256.0f, 0.5f * static_cast<float>(j),
            0.5f * static_cast<float>(k)};
}

} // namespace engine
