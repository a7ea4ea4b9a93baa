// What the terrain hands its drawing each frame: the light record (the view's directional
// light and ambient, the camera) and the vertex-shader constant registers every terrain
// pass sets, numbered as the constant table numbers them (-96 to 95).
#pragma once

#include "engine/core/math/matrix4.h"
#include "engine/render/graphics_data_item.h"

#include <array>
#include <cstdint>

namespace engine {

class LightManager;
class Terrain;
struct SearchCamera;

struct TerrainLightRecord {
    // Row 0: toward the directional light (its negated direction).
    Matrix4 light;
    // Column 0 rows 0-2: the light's colour; column 3 and row 3: the ambient colour.
    Matrix4 colour;
    Matrix4 view = IdentityMatrix4;
    Matrix4 projection = IdentityMatrix4;
    Vec3 cameraPosition{0, 0, 0, 1};
    // The fixed-function light 0: on when the direction is not zero.
    bool lightEnabled = false;
    Vec3 lightDirection{0, 0, 0, 0};
    float lightColour[4] = {0, 0, 0, 1};

    // From the view's camera and the zone's lights (none: all black, light off).
    void update(const SearchCamera& camera, const Matrix4& projectionIn, const LightManager* lights,
                int zone);
};

// The registers a terrain pass sets before it draws; a matrix takes four registers, one
// row each.
struct TerrainShaderConstants {
    struct Block {
        std::int32_t first = 0;
        std::int32_t count = 0;
        std::array<float, 16> values{};
    };
    static constexpr int BlockCount = 8;
    std::array<Block, BlockCount> blocks;
    // The ambient render state: column 3 of the colour matrix as A8R8G8B8.
    std::uint32_t ambient = 0;

    // register63: what the constant table holds in register -63 now; it is written back
    // scaled into -64 (halved when its largest component is in (1, 2], quartered in (2, 4]).
    void compute(const TerrainLightRecord& record, const Matrix4& screenSpace, const float register63[4]);
    const Block* find(int first) const;
};

// The final pass draws layered copies of the patches nearer than this.
inline constexpr float TerrainFinalPassReach = 100.0f;
// Register -29 of the final pass, and its register -30 for layer i (0-15) and offset (j, k).
std::array<float, 4> terrainFinalPassOffsets();
std::array<float, 4> terrainFinalPassLayer(int layer, int j, int k);

// The draw of one terrain pass (its surface geometry's data item): the drawing side
// installs the form that sets the constants and draws the patches; without one a pass
// draws nothing.
class TerrainPassItem : public GraphicsDataItem {
public:
    TerrainPassItem(Terrain& terrainIn, int roleIn) : terrain(terrainIn), role(roleIn) {}
    void draw() override {}

    Terrain& terrain;
    int role; // Terrain::MaterialRole
};
// The base, additional and final passes' data items are this one class, told apart by role.
using TerrainBaseDataItem = TerrainPassItem;       // role Terrain::MaterialBase
using TerrainAdditionalDataItem = TerrainPassItem; // role Terrain::MaterialAdditional
using TerrainFinalDataItem = TerrainPassItem;      // role Terrain::MaterialFinal
using TerrainPassItemMaker = TerrainPassItem* (*)(Terrain& terrain, int role);
// Returns the previous maker; null goes back to the form that draws nothing.
TerrainPassItemMaker setTerrainPassItemMaker(TerrainPassItemMaker maker);
TerrainPassItem* createTerrainPassItem(Terrain& terrain, int role);

} // namespace engine
