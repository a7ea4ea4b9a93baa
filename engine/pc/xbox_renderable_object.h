// The renderable the game creates for every drawable model: it tests its box against the
// view, streams its geometry in and out with the world sections, and each frame it is seen
// queues the geometry of its chosen level on each geometry's material with a data item that,
// when the queue draws it, loads the object's transforms, light and material into the device.
#pragma once

#include "engine/core/math/matrix4.h"
#include "engine/render/graphics_data_item.h"
#include "engine/render/renderable_object.h"
#include "platform/gfx/device_types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Camera;
}

namespace pc {

class XboxRenderableObject;

// A geometry of a level, as the geometry's draw fetches its data block by.
struct GeometryPair {
    std::int32_t level = 0;
    std::int32_t index = 0;
};

// The per-object state the data items load into the device.
struct XboxRenderableObjectShaderData {
    explicit XboxRenderableObjectShaderData(XboxRenderableObject& ownerIn);

    XboxRenderableObject& owner;
    engine::Matrix4 world = engine::IdentityMatrix4;
    engine::Matrix4 worldView = engine::IdentityMatrix4;
    engine::Matrix4 viewProjT = engine::IdentityMatrix4;
    engine::Matrix4 worldViewProjT = engine::IdentityMatrix4;
    // Rows 0-2 toward the lights; row 3 (0, 0, 0, 1).
    engine::Matrix4 lightDirections{};
    // Column 0 the directional colour (rows red, green, blue, alpha), column 3 the ambient.
    engine::Matrix4 lightColours{};
    engine::Matrix4 view = engine::IdentityMatrix4;
    engine::Matrix4 projection = engine::IdentityMatrix4;
    platform::Light lights[3];
    platform::Material material;
    engine::Vec3 cameraLocal{0, 0, 0, 1};
    float tint[4] = {1, 1, 1, 1};
    engine::Vec3 cameraWorld{0, 0, 0, 1};
    float targetVector[4] = {0, 0, 0, 1};

    // The same camera with another world transform: the matrices that follow it.
    void moveTo(const engine::Matrix4& newWorld);
};

// Queued with every geometry of a single-node object.
// The shared data of the PC form adds nothing to the engine's.
using XboxRenderableObjectSharedData = engine::RenderableObjectSharedData;

class XboxStaticRenderableObjectDataItem : public engine::GraphicsDataItem {
public:
    explicit XboxStaticRenderableObjectDataItem(XboxRenderableObjectShaderData& data) : data_(data) {}
    void draw() override;

private:
    XboxRenderableObjectShaderData& data_;
};

// One per geometry slot of a multi-node object: drawn with the second vertex shader variant,
// it also publishes which geometry draws next; in node-table mode the geometry is drawn
// where its node is.
class XboxAnimRenderableObjectDataItem : public engine::GraphicsDataItem {
public:
    explicit XboxAnimRenderableObjectDataItem(XboxRenderableObjectShaderData& data) : data_(data) {
        itemFlags = SecondVertexVariant;
    }
    void draw() override;

    const GeometryPair* pair = nullptr;

private:
    XboxRenderableObjectShaderData& data_;
};

class XboxRenderableObject : public engine::RenderableObject {
public:
    // The test frustum is five times as wide and as tall as the view.
    static constexpr float VisibilityScale = 0.2f;

    explicit XboxRenderableObject(bool active);
    // Clears the current renderable when it is this one.
    ~XboxRenderableObject() override;

    engine::GameObject* loadFromItem(int item, const char* name, int wrap, int mode) override;
    engine::GameObject* load(const char* name, int wrap, int mode) override;
    // Whether the hierarchy box can be in view (the far plane left out).
    int isVisible() override;
    // Queues the geometries of the chosen level, then the children's pass.
    int render3D() override;
    // The bytes of every geometry's device buffers (made now); the object is streamed in.
    std::size_t streamIn(const std::uint8_t* data, std::size_t size) override;
    // Not drawn nor prepared until streamed in again.
    void streamOut() override;

    // The record of a geometry of a level, the level's list grown as needed.
    const GeometryPair* getGeometryPair(int level, int index);
    // In node-table mode, the world transform a geometry of a level is drawn with when its
    // data block names a node of the table: its vertices, stored with every node at rest,
    // through the node's inverse rest transform and its world transform now. False for a
    // geometry that moves with the object.
    bool geometryWorld(int level, int index, engine::Matrix4& out);
    // The transforms, lighting and camera constants of this frame.
    void updateShaderData(const engine::Camera& camera);
    // The same into data of another drawing of this object (its shadow caster's).
    void updateShaderData(const engine::Camera& camera, XboxRenderableObjectShaderData& data);
    // What both data items load into the device.
    void applyShaderData();
    void applyShaderData(const XboxRenderableObjectShaderData& data);

    // The renderable whose data the device holds, and the geometry the draw is at.
    static XboxRenderableObject* current();
    // The device holds no renderable's data any more (another drawable loaded its own).
    static void clearCurrent();
    static const GeometryPair* currentPair();

    std::unique_ptr<XboxRenderableObjectShaderData> shaderData;
    std::unique_ptr<XboxStaticRenderableObjectDataItem> staticItem;
    std::vector<std::unique_ptr<XboxAnimRenderableObjectDataItem>> animItems;
    std::vector<std::vector<GeometryPair>> geometryPairs;
    std::int32_t useScaledProjection = -1;

private:
    void makeDataItems();
    // Gives the geometries of every level shared device buffers (see shareStripBuffers).
    void shareBuffers();
    void lightObject(XboxRenderableObjectShaderData& data);
};

// The lighting lines of load-mode-1 objects, traced at debug level ("Lighting") while on;
// off by default.
bool& traceObjectLighting();

// The lighting matrices of a zone's directional and ambient lights (zone 0 without zones).
void directionalLighting(engine::Matrix4& directions, engine::Matrix4& colours, int zone);

} // namespace pc
