// Outdoor drawing content for the PC drawing tests: the terrain programs of the default
// content, a level-of-detail terrain with two tiles written by our terrain writer, its
// material, and a detail texture that leaves the tiles as they are.
#pragma once

#include "engine/pc/tests/render_content.h"
#include "engine/render/sky_cube_file.h"
#include "engine/scene/terrain_file_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pc::test {

// A file of the default content.
inline std::vector<std::uint8_t> contentFile(const std::string& relative) {
    std::ifstream in(std::string(KESTRUN_CONTENT) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in.good()) << relative;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void addTerrainShaders(RenderContent& content) {
    content.add({{"shaders\\DXVTerrain.xvu", contentFile("common/shaders/DXVTerrain.xvu")},
                 {"shaders\\DXPTerrain.xpu", contentFile("common/shaders/DXPTerrain.xpu")}});
}

// A flat square of side samples - 1 feet at height(x, z), its 16 tiles of 64 x 64 feet red
// in the first column of tiles (x below 64) and green elsewhere; under "trk\".
inline constexpr std::uint32_t TerrainRed = 0xFFFF0000u, TerrainGreen = 0xFF00FF00u;
template <class Height> void addTerrain(RenderContent& content, int samples, Height&& height) {
    engine::TerrainSource s = engine::terrainFromFunction(samples, samples, 1.0f, height);
    s.lod = true;
    for (int i = 0; i < 16; ++i) {
        engine::TerrainTexture t;
        t.format = 200;
        t.width = t.height = 4;
        const std::uint32_t colour = (i & 3) == 0 ? TerrainRed : TerrainGreen;
        std::vector<std::uint8_t> bytes(64);
        for (int p = 0; p < 16; ++p)
            std::memcpy(bytes.data() + p * 4, &colour, 4);
        t.levels.push_back({4, 4, bytes});
        s.textures.push_back(t);
    }
    std::string error;
    const std::vector<std::uint8_t> file = engine::writeTerrainFile(s, &error);
    ASSERT_FALSE(file.empty()) << error;
    content.add(
        {{"trk\\ground.dx.trn", file},
         {"trk\\detail.dxt", argbTexture(4, 4, [](std::uint32_t, std::uint32_t) { return 0x00FFFFFFu; })}});
    MaterialPassDesc pass;
    pass.vertexShaderName = "DXVTerrain.xvu";
    pass.pixelShaderName = "DXPTerrain.xpu";
    // As the editor writes it: two empty maps, the terrain binds its own textures.
    pass.textureMaps = {{"", 1, 0}, {"", 1, 1}};
    pass.shaderConstants = {{"TerrainColor", {1, 1, 1, 1}}};
    MaterialFileDesc material;
    material.passes = {pass};
    content.addMaterial("trk\\terrainlod.dxm", material);
    addTerrainShaders(content);
}

// The vertex program of the test sky: the panel through register -72, its depth held at the
// far plane so that the sky lies behind everything whatever the order of drawing.
inline constexpr const char* SkyProgram = R"(void main() {
    vec4 p = vec4(aPosition.xyz, 1.0);
    vec4 clip = vec4(dot(p, reg(-72)), dot(p, reg(-71)), dot(p, reg(-70)), dot(p, reg(-69)));
    clip.z = clip.w * 0.99999;
    gl_Position = clip;
    oTexCoord[0] = aTexCoord0;
}
)";

// "Skies\sky.dx.cub": every panel of every face 64 texels of one colour, and the material
// "SkyAsTexture" that draws the panels' textures as they are, without depth writes.
inline void addSky(RenderContent& content, std::uint32_t colour) {
    engine::SkyCubeRecord r;
    r.formatCode = 200;
    for (engine::SkyCubeFace& face : r.faces) {
        face.mask = 0xFFFF;
        for (int k = 0; k < engine::sky_cube_file::PanelsPerFace; ++k) {
            face.sizeCodes |= engine::sky_cube_file::sizeCodeOf(64) << (8 * (k / 4) + 2 * (k % 4));
            engine::TextureFileImage& image = face.panels[std::size_t(k)].image;
            image.formatCode = 200;
            image.width = image.height = 64;
            engine::TextureFileLevel level{64, 64, std::vector<std::uint8_t>(64 * 64 * 4)};
            for (std::size_t t = 0; t < 64 * 64; ++t)
                std::memcpy(level.bytes.data() + t * 4, &colour, 4);
            image.levels.push_back(std::move(level));
        }
    }
    engine::SkyCubeFile file;
    file.frames.push_back(std::move(r));
    MaterialPassDesc pass;
    pass.vertexShaderName = "dxvicon.xvu";
    pass.pixelShaderName = "dxpfiltersimple.xpu";
    pass.totalTextureMaps = 0;
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("ZWRITEENABLE"))] = 0;
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("CULLMODE"))] = 1; // none
    MaterialFileDesc material;
    material.passes = {pass};
    content.addMaterial("skyastexture.dxm", material);
    content.add({{"Skies\\sky.dx.cub", engine::writeSkyCubeFile(file)},
                 {"shaders\\dxvicon.xvu", engine::test::bytesOf(SkyProgram)},
                 {"shaders\\dxpfiltersimple.xpu", {0}}});
}

} // namespace pc::test
