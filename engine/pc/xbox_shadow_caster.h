// A shadow caster drawn into its shadow's texture: the object's transforms for the shadow
// camera go into data of the record's own, so that the object's ordinary drawing in the
// same frame keeps its own.
#pragma once

#include "engine/pc/xbox_renderable_object.h"
#include "engine/render/projected_shadow.h"

#include <memory>
#include <vector>

namespace pc {

class XboxShadowCaster : public engine::ShadowCaster {
public:
    explicit XboxShadowCaster(engine::RenderableObject* objectIn);
    void repoint(engine::RenderableObject* objectIn) override;
    // Every geometry of the level queued with the shadow's material and this record's data,
    // computed for the shadow camera; the geometry count.
    int draw(engine::ProjectedShadow& shadow) override;

private:
    void makeItems();

    XboxRenderableObject* model_ = nullptr;
    std::unique_ptr<XboxRenderableObjectShaderData> data_;
    std::unique_ptr<XboxStaticRenderableObjectDataItem> staticItem_;
    std::vector<std::unique_ptr<XboxAnimRenderableObjectDataItem>> animItems_;
};

// The casters of every projected shadow become records of this kind, and the scene's
// shadows get object and dynamic receivers; all off with false.
void installShadowForms(bool on);

} // namespace pc
