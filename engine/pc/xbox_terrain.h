// The PC drawing of the terrain: each pass sets the terrain's constant registers, its
// transforms, light and ambient, then draws the visible patches' strips with their tiles on
// stage 0 (and the detail texture on stage 1 in the base pass). The patches of one tile go
// to the device as one draw: a draw costs a software renderer about as much as a few
// hundred of its small triangles.
#pragma once

#include "engine/scene/terrain_rendering.h"
#include "engine/scene/terrain_shadow.h"

#include "platform/gfx/buffer.h"

#include <cstdint>
#include <unordered_map>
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
    // Patches whose strips were sent to the device by the last draw.
    int patchesUploaded = 0;
    // Patches whose strips the device holds.
    std::size_t patchesHeld() const;

private:
    // One draw: the strips of patches that share a tile, joined into one strip in device
    // buffers of their own, sent again when a member or its strip changes.
    struct Member {
        const engine::DrawableGridNode* patch = nullptr;
        std::uint32_t revision = 0;
        std::int32_t vertexCount = 0, indexCount = 0;
        bool operator==(const Member&) const = default;
    };
    struct DeviceBatch {
        std::vector<Member> members;
        std::uint32_t lastFrame = 0;
        std::uint32_t vertexBytes = 0, indexBytes = 0; // what the buffers hold room for
        std::uint32_t vertexCount = 0, indexCount = 0; // the joined strip
        platform::RefPtr<platform::VertexBuffer> vertices;
        platform::RefPtr<platform::IndexBuffer> indices;
    };
    // The batch of these members up to date; null when the device refuses its buffers.
    DeviceBatch* deviceBatch(std::int64_t key, const std::vector<Member>& members);
    // The base pass's item holds the buffers every pass of the terrain draws from.
    XboxTerrainPassItem& bufferOwner();

    // Draws the patches (with their tiles on stage 0 when asked); false without a device or
    // the vertex format.
    bool drawPatches(const std::vector<const engine::DrawableGridNode*>& patches, bool tiles);
    std::vector<const engine::DrawableGridNode*> patches_;
    std::unordered_map<std::int64_t, DeviceBatch> batches_;
    std::vector<std::uint16_t> joined_;
    std::uint32_t frame_ = 0;
};

// The shadow's registers before its received patches draw: -84 its matrix, -29 the caster,
// -28 the light's forward and -27 the colour, from the receiver's tweak of the frame.
class XboxTerrainShadowTweakItem : public engine::GraphicsDataItem {
public:
    explicit XboxTerrainShadowTweakItem(const engine::TerrainShadow& receiverIn) : receiver(receiverIn) {}
    void draw() override;
    const engine::TerrainShadow& receiver;
};

// A shadow receiver's pass: the terrain's constants, the shadow's tweak, and each received
// patch drawn again with the shadow's coordinates and facing alpha in its vertices.
class XboxLODTerrainShadowItem : public engine::LODTerrainShadowItem {
public:
    explicit XboxLODTerrainShadowItem(engine::TerrainShadow& receiverIn)
        : LODTerrainShadowItem(receiverIn), tweak(receiverIn) {}
    void draw() override;

    XboxTerrainShadowTweakItem tweak;
    int patchesDrawn = 0;

private:
    std::vector<engine::TerrainVertex> vertices_;
    std::vector<std::uint16_t> triangles_;
};

// The triangles of the strip (count indices into vertices) that reach into the shadow's
// texture by their coordinates, as a list turning as the strip does; degenerate triangles
// and those naming a vertex that is not there are left out.
void shadowedTriangles(const std::vector<engine::TerrainVertex>& vertices, const std::uint16_t* strip,
                       std::size_t count, std::vector<std::uint16_t>& out);

// Before every terrain pass: the terrain's registers, its transforms, light 0 and the ambient
// render state.
void setTerrainShaderConstants(const engine::Terrain& terrain);

// The row of the "Terrain" vertex format: position, normal, colour and two coordinate pairs
// in 44 bytes.
int terrainVertexFormat();

} // namespace pc
