// Drawables whose vertices code writes. XboxMesh keeps triangle strips of 36-byte vertices
// (position, normal, colour, texture coordinate) in system memory and draws them through its
// material; the terrain overlay, lights and tire tracks use it. XboxDynamicMesh is a ring of
// vertex blocks with quantised parts, filled a batch of triangles at a time and aged by a
// clock; the dynamic projected texture draws its blocks.
#pragma once

#include "engine/core/math/matrix4.h"
#include "engine/render/graphics_data_item.h"
#include "engine/render/mesh.h"
#include "engine/world/searchable_object.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Camera;
}

namespace pc {

class XboxSurfaceGeometry;

// The vertices and the strip draw of a mesh.
class XboxMeshGeometryDataItem : public engine::GraphicsDataItem {
public:
    static constexpr std::uint32_t Stride = 36;
    XboxMeshGeometryDataItem(int stripCount, const std::vector<std::int32_t>& lengths);

    // The "XboxMesh" declaration, the render state cache's preset, then every strip of more
    // than two vertices from system memory.
    void draw() override;
    // The vertex at a strip's first vertex plus index; null past the strip's room.
    std::uint8_t* vertex(int strip, int index);

    std::vector<std::uint8_t> vertices;
    std::uint32_t primitiveType = 5; // triangle strips
    int stripCount;
    int stripCapacity;
    std::vector<std::int32_t> stripLengths;
    std::vector<std::int32_t> initialLengths;
    std::vector<std::int32_t> firstVertex;
};

// The camera's matrices for a mesh's vertex shader.
class XboxMeshVSDataItem : public engine::GraphicsDataItem {
public:
    void update(const engine::Camera& camera);
    void draw() override;

    std::int32_t useScaledProjection = -1;
    engine::Matrix4 viewT = engine::IdentityMatrix4;
    engine::Matrix4 viewProjectionT = engine::IdentityMatrix4;
    engine::Matrix4 view = engine::IdentityMatrix4;
    engine::Matrix4 projection = engine::IdentityMatrix4;
    engine::Vec3 cameraPosition{0, 0, 0, 1};
    float tint[4] = {1, 1, 1, 1};
};

// The vertex format of meshes, registered on first use.
int meshVertexFormat();

class XboxMesh : public engine::Mesh {
public:
    explicit XboxMesh(bool active);
    ~XboxMesh() override;

    XboxMesh* init(const char* materialName, std::uint32_t componentMask, int stripCount,
                   const std::int32_t* stripLengths, std::uint32_t flags) override;
    void setVertexPosition(int strip, int index, const engine::Vec3& position) override;
    void setVertexNormal(int strip, int index, const engine::Vec3& normal) override;
    void setVertexColour(int strip, int index, std::uint32_t colour) override;
    void setVertexUV(int strip, int index, float u, float v) override;
    int setStripLength(int strip, std::int32_t length) override;
    void setStripCount(int count) override;
    int replaceMaterial(int oldRow, int newRow) override;
    int prepareGeometry() override;
    // Queues the strips while any are in use, then the children's pass; hidden: nothing.
    int render3D() override;

    int stripCountInUse() const { return geometryItem_ ? geometryItem_->stripCount : 0; }
    XboxSurfaceGeometry* drawGeometry() const { return drawGeometry_; }
    XboxMeshGeometryDataItem* geometryItem() const { return geometryItem_.get(); }
    XboxMeshVSDataItem* vsItem() const { return vsItem_.get(); }

private:
    XboxSurfaceGeometry* drawGeometry_ = nullptr;
    std::unique_ptr<XboxMeshVSDataItem> vsItem_;
    std::unique_ptr<XboxMeshGeometryDataItem> geometryItem_;
    const engine::Camera* camera_ = nullptr;
    bool firstDraw_ = true;
};

// One block of a dynamic mesh: 24 vertices as parallel arrays, 864 bytes.
struct DynamicMeshBlock {
    static constexpr int Vertices = 24;
    struct Position {
        float x, y, z;
        std::uint32_t colourWord;
    } positions[Vertices];
    std::int16_t quantised[Vertices][4];
    std::int16_t texCoords[Vertices][2];
    std::uint32_t colours[Vertices];
    float values[Vertices];
};
static_assert(sizeof(DynamicMeshBlock) == 864);

// A vertex handed to addVertices.
struct DynamicMeshVertex {
    float position[3];
    std::uint32_t spare;
    float vector[4];
    float u, v;
    std::uint32_t colour;
    float value;
};

class XboxDynamicMesh;

// The dynamic mesh's surface data: counts the blocks that are to be drawn.
class DynamicMeshDataItem : public engine::GraphicsDataItem {
public:
    explicit DynamicMeshDataItem(XboxDynamicMesh& mesh) : mesh_(mesh) {}
    void draw() override;

private:
    XboxDynamicMesh& mesh_;
};

class XboxDynamicMesh : public engine::SearchableGameObject {
public:
    enum : std::uint32_t {
        ComponentTexCoords = 0x2,
        ComponentColour = 0x4,
        ComponentVector = 0x8,
    };
    static constexpr float StartedStamp = 1e20f;

    XboxDynamicMesh();
    ~XboxDynamicMesh() override;

    int init(const char* materialName, int blockCount);
    // No block counts as drawn; the next writes start a new block.
    void restart();
    void resetBlocks();
    void setExtents(float x, float y, float z);
    void addVertices(const DynamicMeshVertex* vertices, int count, std::uint32_t components);
    int tick(float seconds) override;
    // The derived projected texture draws the blocks.
    int render3D() override { return 1; }

    const DynamicMeshBlock& block(int i) const { return blocks_[std::size_t(i)]; }
    engine::SurfaceGeometry* drawGeometry() const { return drawGeometry_; }

    std::vector<float> blockStamps;
    std::int32_t expireBlocks = 1;
    int blockCount = 0, currentBlock = 0, currentVertex = 0;
    float now = 0.0f;
    int drawBlockCount = 0;
    // Defaults the projected texture reads.
    std::int32_t tuningMode = 1;
    float tuning[4] = {0.6f, 0.15f, 6.0f, 600.0f};
    float extents[4] = {50, 50, 50, 50};
    float quantScales[4] = {655.34f, 655.34f, 655.34f, 655.34f};
    float uvScale = 3276.7f;
    float uvRange = 10.0f;
    engine::Matrix4 matrices[2] = {engine::IdentityMatrix4, engine::IdentityMatrix4};

private:
    void startBlock(int index);

    std::vector<DynamicMeshBlock> blocks_;
    engine::SurfaceGeometry* drawGeometry_ = nullptr;
};

} // namespace pc
