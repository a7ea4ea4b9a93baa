// The shadow on world objects near the casters: each frame the receiver gathers the
// shadow-receiving world models around the casters, from the drawing camera's zone and the
// zones the shadow camera sees through portals, and queues their geometry a second time with
// the receiver material and the shadow's constants.
#pragma once

#include "engine/render/graphics_data_item.h"
#include "engine/render/projected_shadow.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class RenderableObject;
class SearchMethod;
class SearchNode;
class SurfaceGeometry;
} // namespace engine

namespace pc {

// Registers -84 to -81 the shadow matrix, -35 the casters' centre, -34 the shadow camera's
// forward vector, -33 the shadow colour and -32 (0, 0, 0, 0.15); the draw that follows takes
// its colour from the diffuse, not from the black casters in the texture.
class XboxObjectShadowTweakItem : public engine::GraphicsDataItem {
public:
    void draw() override;
    engine::Matrix4 shadowMatrix = engine::IdentityMatrix4;
    const engine::ProjectedShadow* shadow = nullptr;
    float colour[4] = {0, 0, 0, 0};
};

class ObjectShadow : public engine::ShadowReceiver {
public:
    static constexpr int MaxReceivers = 200;

    explicit ObjectShadow(bool active = true) : ShadowReceiver(active) {}
    ~ObjectShadow() override;

    // Null without a shadow.
    ObjectShadow* setup(engine::ProjectedShadow* shadowIn, const char* materialName);
    // Gathers this frame's receivers; nonzero when it gathered any.
    int update() override;
    int isReceiving() override { return 1; }
    int prepareGeometry() override { return 1; }
    // Queues the gathered receivers with the shadow's constants, then forgets them.
    int render3D() override;
    void shadowGone() override {
        shadow = nullptr;
        count_ = 0;
        ShadowReceiver::shadowGone();
    }

    int receiverCount() const { return count_; }
    engine::RenderableObject* receiver(int i) const { return receivers_[std::size_t(i)]; }
    const XboxObjectShadowTweakItem* tweak() const { return tweak_.get(); }

    engine::ProjectedShadow* shadow = nullptr;
    engine::SurfaceGeometry* receiverGeometry = nullptr; // one reference
    std::int32_t receiverMaterial = -1;
    float heightLimit = 500.0f;
    float reach = 400.0f;
    // The row of the dynamic object table under the receiver material's name; -1 without.
    std::int32_t dynamicRow = -1;

private:
    void unregister();
    void gather(engine::SearchMethod* method);
    void gatherThroughPortals(engine::SearchNode& node, engine::SearchNode& origin, const void* region);

    std::array<engine::RenderableObject*, MaxReceivers> receivers_{};
    int count_ = 0;
    std::unique_ptr<XboxObjectShadowTweakItem> tweak_;
};

} // namespace pc
