// A shadow caster drawn into its shadow's texture. The pieces of the caster's level are moved
// into the world on the processor and drawn as one list of triangles with the shadow camera's
// transform: one draw a caster, whatever its pieces and strips. A piece whose vertices the
// record cannot read (morphing, or drawn by other surface data) is queued on its own with the
// caster's transforms for the shadow camera, in data of the record's own, so that the
// object's ordinary drawing in the same frame keeps its own.
#pragma once

#include "engine/pc/xbox_renderable_object.h"
#include "engine/render/object_ref.h"
#include "engine/render/projected_shadow.h"
#include "engine/render/surface_geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pc {

class XboxShadowCaster : public engine::ShadowCaster {
public:
    explicit XboxShadowCaster(engine::RenderableObject* objectIn);
    void repoint(engine::RenderableObject* objectIn) override;
    // The level's pieces gathered into one draw queued with the shadow's material, the
    // pieces it cannot gather queued each on its own; the geometry count.
    int draw(engine::ProjectedShadow& shadow) override;

    // What the last draw gathered: world positions and the triangles' indices into them.
    const std::vector<float>& gatheredPositions() const { return positions_; }
    const std::vector<std::uint32_t>& gatheredTriangles() const { return triangles_; }
    // Draws the gathered triangles with the shadow camera's transform; the draws made.
    int drawGathered();

private:
    void makeItems();
    // The piece's strips as world triangles; false when its vertices cannot be read.
    bool gather(const engine::SurfaceGeometry& g, const engine::Matrix4& world);

    XboxRenderableObject* model_ = nullptr;
    std::unique_ptr<XboxRenderableObjectShaderData> data_;
    std::unique_ptr<XboxStaticRenderableObjectDataItem> staticItem_;
    std::vector<std::unique_ptr<XboxAnimRenderableObjectDataItem>> animItems_;
    engine::ObjectRef<engine::SurfaceGeometry> gathered_;
    engine::Matrix4 viewProjT_ = engine::IdentityMatrix4;
    std::vector<float> positions_;
    std::vector<std::uint32_t> triangles_;
    std::vector<std::uint16_t> batch_;
};

// The casters of every projected shadow become records of this kind, and the scene's
// shadows get object and dynamic receivers; all off with false.
void installShadowForms(bool on);

} // namespace pc
