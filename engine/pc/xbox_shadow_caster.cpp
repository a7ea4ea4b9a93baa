#include "engine/pc/xbox_shadow_caster.h"

#include "engine/pc/dynamic_projected_texture.h"
#include "engine/pc/xbox_object_shadow.h"
#include "engine/render/surface_geometry.h"

namespace pc {

namespace {

engine::ShadowCaster* makeCaster(engine::RenderableObject* object) {
    return new XboxShadowCaster(object);
}

template <class Receiver>
engine::ShadowReceiver* makeReceiver(engine::ProjectedShadow* shadow, const char* materialName) {
    auto* receiver = new Receiver(true);
    if (receiver->setup(shadow, materialName)) return receiver;
    receiver->release();
    return nullptr;
}

} // namespace

void installShadowForms(bool on) {
    engine::setShadowCasterMaker(on ? makeCaster : nullptr);
    engine::setShadowReceiverMakers(
        on ? engine::ShadowReceiverMakers{makeReceiver<ObjectShadow>, makeReceiver<DynamicShadowReceiver>}
           : engine::ShadowReceiverMakers{});
}

XboxShadowCaster::XboxShadowCaster(engine::RenderableObject* objectIn) : ShadowCaster(objectIn) {
    makeItems();
}

void XboxShadowCaster::repoint(engine::RenderableObject* objectIn) {
    ShadowCaster::repoint(objectIn);
    makeItems();
}

void XboxShadowCaster::makeItems() {
    animItems_.clear();
    staticItem_.reset();
    data_.reset();
    model_ = dynamic_cast<XboxRenderableObject*>(object);
    if (!model_) return;
    data_ = std::make_unique<XboxRenderableObjectShaderData>(*model_);
    staticItem_ = std::make_unique<XboxStaticRenderableObjectDataItem>(*data_);
}

int XboxShadowCaster::draw(engine::ProjectedShadow& shadow) {
    if (!model_ || !data_ || !shadow.camera) return ShadowCaster::draw(shadow);
    model_->updateShaderData(*shadow.camera, *data_);
    const int count = model_->geometryCount(level);
    while (model_->multiNode && int(animItems_.size()) < count)
        animItems_.push_back(std::make_unique<XboxAnimRenderableObjectDataItem>(*data_));
    for (int i = 0; i < count; ++i) {
        engine::SurfaceGeometry* g = model_->geometry(level, i);
        if (!g) continue;
        engine::GraphicsDataItem* item = staticItem_.get();
        if (model_->multiNode) {
            animItems_[std::size_t(i)]->pair = model_->getGeometryPair(level, i);
            item = animItems_[std::size_t(i)].get();
        }
        g->queueForRender(item, model_, shadow.shadowMaterial, 1.0f);
    }
    return count;
}

} // namespace pc
