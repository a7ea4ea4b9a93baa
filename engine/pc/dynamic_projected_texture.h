// A decal made of the world's own triangles: around a point that moves (the centre of a
// shadow's casters) it gathers the terrain's triangles and those of nearby collision objects,
// copies them with one colour into a dynamic mesh, and keeps the projector values with which
// its material's program projects a texture (the shadow's) onto them. The dynamic shadow
// receiver lays its shadow on the ground this way.
#pragma once

#include "engine/pc/xbox_mesh.h"
#include "engine/physics/sphere_contact_set.h"
#include "engine/render/camera.h"
#include "engine/render/projected_shadow.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class CollisionQuery;
class SphereCollisionObject;
} // namespace engine

namespace pc {

class DynamicProjectedTexture;

// Draws the decal's blocks as triangles with its projector registers: -84 to -81 the
// projection matrix, -35 the projection direction, -34 the projector point and depth, -33
// the further vector, and the camera's matrices as meshes have them.
class DecalDataItem : public engine::GraphicsDataItem {
public:
    explicit DecalDataItem(DynamicProjectedTexture& decal) : decal_(decal) {}
    void draw() override;

private:
    DynamicProjectedTexture& decal_;
};

class DynamicProjectedTexture : public XboxDynamicMesh {
public:
    static constexpr int MaxVertices = 1500;
    static constexpr float FarDistance = 120.0f;

    DynamicProjectedTexture();
    ~DynamicProjectedTexture() override;

    // 0 when the camera cannot be made. Given objects are used (not owned); missing ones are
    // made unless collision is off, where only the terrain grid's triangles are gathered.
    // The decal and a sphere of its own go into zone 0 of the current scene.
    int setup(const char* materialName, int fadingIn, float radiusIn, float searchRadiusIn,
              int triangleCapacity, int collisionOffIn, engine::CollisionQuery* queryIn,
              engine::SphereCollisionObject* sphereIn, engine::SphereContactSet* setIn);
    // 1 when the decal moved far enough to gather its triangles again.
    int move(const engine::Vec3& where);
    // The gathered triangles (the first 500) into the mesh with the decal colour.
    int rebuild();
    bool isDirty() const { return rebuildPending != 0; }
    // The further vector, and the fifth tuning value scaled by the drawing camera's distance.
    int render3D() override;
    // Queues the mesh with the decal's draw.
    void queue();

    engine::SphereContactSet& triangles() { return *triangleSet_; }
    // The vertices the last rebuild wrote.
    int stagedVertexCount() const { return int(staging_.size()); }
    bool collides() const { return query_ != nullptr && sphere_ != nullptr; }
    engine::SphereCollisionObject* collisionSphere() const { return sphere_; }

    engine::Vec3 position{0, 0, 0, 1};
    engine::Vec3 lastPosition{0, 0, 0, 1};
    std::int32_t decalColour[4] = {80, 80, 80, 60}; // blue, green, red, alpha
    engine::Camera* camera = nullptr;               // one reference
    std::int32_t collisionOff = 0;
    std::int32_t fading = 0;
    float moveThresholdSquared = 4.0f;
    std::int32_t moved = 0, forceRebuild = 0, rebuildPending = 0;
    float radius = 8.0f;
    float searchRadius = 10.0f;
    std::int32_t distanceScaling = 1;
    float nearValue = 0.0f, farValue = 0.0f;
    // The projector values its owner and render3D set.
    float projectionDirection[4] = {0, -1, 0, 0};
    float projectorPoint[4] = {0, 0, 0, 0}; // x, y, z, depth
    float furtherVector[4] = {0, 0, 0, 0};

private:
    friend class DecalDataItem;

    engine::CollisionQuery* query_ = nullptr;
    engine::SphereCollisionObject* sphere_ = nullptr;
    engine::SphereContactSet* triangleSet_ = nullptr;
    bool ownsQuery_ = true, ownsSphere_ = true, ownsSet_ = true;
    std::vector<DynamicMeshVertex> staging_;
    std::unique_ptr<DecalDataItem> drawItem_;
    std::unique_ptr<XboxMeshVSDataItem> cameraItem_;
};

// The shadow laid on the ground around the casters as a decal of the ground's triangles.
class DynamicShadowReceiver : public engine::ShadowReceiver {
public:
    explicit DynamicShadowReceiver(bool active = true) : ShadowReceiver(active) {}
    ~DynamicShadowReceiver() override;

    // Null without a shadow.
    DynamicShadowReceiver* setup(engine::ProjectedShadow* shadowIn, const char* materialName);
    // Moves the decal to the casters' centre and rebuilds it when it moved.
    int prepareGeometry() override;
    // The projector from the light's direction and the shadow's matrix, then the decal.
    int render3D() override;
    void shadowGone() override {
        shadow = nullptr;
        ShadowReceiver::shadowGone();
    }

    engine::ProjectedShadow* shadow = nullptr;
    DynamicProjectedTexture* decal = nullptr; // one reference
};

} // namespace pc
