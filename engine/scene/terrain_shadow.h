// A shadow received by an "LOD" terrain: each frame the receiver finds the patches the
// shadow volume covers and the camera sees, and lays the shadow onto them by drawing them
// again with the shadow's texture coordinates and colour, which it computes here per vertex.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/matrix4.h"
#include "engine/render/graphics_data_item.h"
#include "engine/render/object_ref.h"
#include "engine/render/projected_shadow.h"
#include "engine/render/shadow_projection.h"
#include "engine/scene/terrain_lod.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class DrawableGridNode;
class GridNode;
class SurfaceGeometry;
class Terrain;
class TerrainShadow;
struct SearchCamera;

// The receiver's draw in its pass: the drawing side installs the form that sets the
// shadow's registers and draws the received patches; without one nothing is drawn.
class LODTerrainShadowItem : public GraphicsDataItem {
public:
    explicit LODTerrainShadowItem(TerrainShadow& receiverIn) : receiver(receiverIn) {}
    void draw() override {}
    TerrainShadow& receiver;
};
using LODTerrainShadowItemMaker = LODTerrainShadowItem* (*)(TerrainShadow& receiver);
// Returns the previous maker.
LODTerrainShadowItemMaker setLODTerrainShadowItemMaker(LODTerrainShadowItemMaker maker);

class TerrainShadow : public ShadowReceiver {
public:
    static constexpr int MaxPatches = 64;

    // What the receiver's passes set: registers -84 (matrix), -29, -28 and -27.
    struct Tweak {
        Matrix4 matrix = IdentityMatrix4;
        Vec3 centre{0, 0, 0, 1};
        Vec3 forward{0, 0, 0, 0};
        float colour[4] = {0, 0, 0, 0};
    };

    explicit TerrainShadow(bool active = true);
    // Gives back the receiver material's use.
    ~TerrainShadow() override;

    // Null without a shadow. On an "LOD" terrain the receiver draws with the material
    // materialName + "LOD".
    static TerrainShadow* setup(Terrain* terrainIn, const ShadowProjection* shadowIn,
                                const char* materialName);
    // The same for a projected shadow, which then updates the receiver each frame.
    static TerrainShadow* setupFor(Terrain* terrainIn, ProjectedShadow* shadowIn, const char* materialName);

    // The grid rectangle of the patches the shadow volume covers; 0 when the shadow falls
    // on none or, from a point light, covers too little of the screen of view.
    int update(const SearchCamera& view);
    // The same through the current render target's camera; 0 without one.
    int update() override;
    // The patches of the rectangle drawn this frame whose box reaches into the shadow's
    // texture (at most 64); 1 when there is one.
    // In the current render target's camera, which also drops a shadow that falls wholly
    // outside the view (each viewport asks again).
    int isReceiving() override;
    int isReceiving(const SearchCamera* view);
    // 0 with a shadow switch off; otherwise 1, with the tweak filled and the pass queued on
    // an "LOD" terrain when the shadow is there to draw.
    int render3D() override;
    // The shadow's projection goes with it.
    void shadowGone() override {
        shadow = nullptr;
        patches_.clear();
        ShadowReceiver::shadowGone();
    }
    // The patch's strip vertices as the receiver draws them: the shadow's texture
    // coordinates and its colour, its alpha by how much the vertex faces the light.
    void receiverVertices(const DrawableGridNode& patch, std::vector<TerrainVertex>& out) const;

    const std::vector<const GridNode*>& patches() const { return patches_; }
    const Tweak& tweak() const { return tweak_; }
    bool queued() const { return queued_; }

    static bool terrainShadowSwitch;
    static bool shadowSwitch;

    Terrain* terrain = nullptr;
    const ShadowProjection* shadow = nullptr;
    std::string materialName;
    std::int32_t materialRow = -1;
    // Queued with the receiver material; its data item draws the patches.
    ObjectRef<SurfaceGeometry> geometry;
    // Grid units; empty as (INT_MAX, INT_MIN, INT_MAX, INT_MIN).
    std::int32_t gridRect[4] = {INT_MAX, INT_MIN, INT_MAX, INT_MIN};
    // Screen pixels; empty as (FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX).
    float screenRect[4] = {3.4028235e38f, -3.4028235e38f, 3.4028235e38f, -3.4028235e38f};
    // Cleared when the shadow is too small on the screen.
    bool bigEnough = true;

private:
    void growGrid(const GridNode& patch);
    bool underShadow(const GridNode& patch) const;
    bool footprintOutOfView(const SearchCamera& view) const;
    void fillTweak();

    std::vector<const GridNode*> patches_;
    Tweak tweak_;
    bool queued_ = false;
};

} // namespace engine
