// The PC drawing of the terrain: each pass sets the terrain's constant registers, its
// transforms, light and ambient, then draws the visible patches' strips with their tiles on
// stage 0 (and the detail texture on stage 1 in the base pass).
#pragma once

#include "engine/scene/terrain_rendering.h"

#include <vector>

namespace engine {
class DrawableGridNode;
}

namespace pc {

class XboxTerrainPassItem : public engine::TerrainPassItem {
public:
    using TerrainPassItem::TerrainPassItem;
    void draw() override;

    // Patches drawn by the last draw.
    int patchesDrawn = 0;

private:
    // Sets registers, transforms, light 0 and the ambient state.
    void setShaderConstants();
    // Draws the patches (with their tiles on stage 0 when asked); false without a device or
    // the vertex format.
    bool drawPatches(const std::vector<const engine::DrawableGridNode*>& patches, bool tiles);
    std::vector<const engine::DrawableGridNode*> patches_;
};

// The row of the "Terrain" vertex format: position, normal, colour and two coordinate pairs
// in 44 bytes.
int terrainVertexFormat();

} // namespace pc
