#include "engine/pc/xbox_shadow_caster.h"

#include "engine/pc/dynamic_projected_texture.h"
#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/shader_registers.h"
#include "engine/pc/xbox_object_shadow.h"
#include "engine/pc/xbox_surface_geometry.h"
#include "engine/render/surface_geometry.h"
#include "platform/gfx/device.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

// The gathered geometry's draw: the caster record draws what it gathered.
class GatheredCasterItem : public engine::GraphicsDataItem {
public:
    explicit GatheredCasterItem(XboxShadowCaster& casterIn) : caster(casterIn) {}
    void draw() override { caster.drawGathered(); }
    XboxShadowCaster& caster;
};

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
    auto* g = new engine::SurfaceGeometry;
    g->setSurfaceData(new GatheredCasterItem(*this), true);
    gathered_ = engine::ObjectRef<engine::SurfaceGeometry>::adopt(g);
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

bool XboxShadowCaster::gather(const engine::SurfaceGeometry& g, const engine::Matrix4& world) {
    const auto* strips = dynamic_cast<const XboxStripSurfaceData*>(g.surfaceData);
    const engine::StripSurfaceData* d = strips ? strips->data() : nullptr;
    if (!d || g.morph || (g.flags & engine::SurfaceGeometry::Morphing) ||
        !(d->flags & engine::StripSurfaceData::Positions))
        return false;
    const std::uint32_t stride = d->stride();
    const std::size_t count = std::min<std::size_t>(d->vertexCount, d->vertices.size() / stride);
    const std::uint32_t first = std::uint32_t(positions_.size() / 3);
    for (std::size_t v = 0; v < count; ++v) {
        float p[3];
        std::memcpy(p, d->vertices.data() + v * stride, sizeof p);
        const engine::Vec3 local{p[0], p[1], p[2], 1};
        engine::Vec3 out;
        engine::transformPoint(out, local, world);
        positions_.insert(positions_.end(), {out.x, out.y, out.z});
    }
    // Each strip as its triangles, those that repeat a corner (the joins) left out; the
    // casters draw with no culling, so a triangle's turn does not matter.
    std::size_t start = 0;
    for (const std::uint32_t length : d->stripLengths) {
        const std::size_t end = std::min<std::size_t>(start + length, d->indices.size());
        for (std::size_t i = start; i + 2 < end; ++i) {
            const std::uint16_t a = d->indices[i], b = d->indices[i + 1], c = d->indices[i + 2];
            if (a == b || b == c || a == c || a >= count || b >= count || c >= count) continue;
            triangles_.insert(triangles_.end(), {first + a, first + b, first + c});
        }
        start = end;
    }
    return true;
}

int XboxShadowCaster::draw(engine::ProjectedShadow& shadow) {
    if (!model_ || !data_ || !shadow.camera) return ShadowCaster::draw(shadow);
    positions_.clear();
    triangles_.clear();
    engine::transposeMatrix(viewProjT_, shadow.camera->viewProjection);
    const int count = model_->geometryCount(level);
    bool dataReady = false;
    for (int i = 0; i < count; ++i) {
        engine::SurfaceGeometry* g = model_->geometry(level, i);
        if (!g) continue;
        engine::Matrix4 world = model_->worldMatrix();
        if (model_->multiNode) model_->geometryWorld(level, i, world);
        if (gather(*g, world)) continue;
        // A piece drawn on its own, as the object draws it, through the shadow camera.
        if (!dataReady) {
            model_->updateShaderData(*shadow.camera, *data_);
            dataReady = true;
        }
        engine::GraphicsDataItem* item = staticItem_.get();
        if (model_->multiNode) {
            while (int(animItems_.size()) <= i)
                animItems_.push_back(std::make_unique<XboxAnimRenderableObjectDataItem>(*data_));
            animItems_[std::size_t(i)]->pair = model_->getGeometryPair(level, i);
            item = animItems_[std::size_t(i)].get();
        }
        g->queueForRender(item, model_, shadow.shadowMaterial, 1.0f);
    }
    if (!triangles_.empty() && gathered_)
        gathered_->queueForRender(nullptr, this, shadow.shadowMaterial, 1.0f);
    return count;
}

int XboxShadowCaster::drawGathered() {
    platform::Device* device = renderDevice();
    if (!device || triangles_.empty()) return 0;
    vertexShaderConstants().setRegisters(reg::WorldViewProjectionT, &viewProjT_.m[0][0], 4);
    device->setFVF(platform::fvf::Xyz);
    if (RenderStateCache* cache = renderStateCache()) cache->applyPreset();
    // 16-bit indices reach 65536 vertices: a caster past that draws in runs of triangles
    // whose corners lie within one window of vertices.
    int draws = 0;
    std::size_t t = 0;
    while (t < triangles_.size()) {
        std::uint32_t low = triangles_[t], high = low;
        std::size_t end = t;
        batch_.clear();
        for (; end < triangles_.size(); end += 3) {
            const auto [lo, hi] = std::minmax({triangles_[end], triangles_[end + 1], triangles_[end + 2]});
            const std::uint32_t newLow = std::min(low, lo), newHigh = std::max(high, hi);
            if (newHigh - newLow > 0xFFFF) break;
            low = newLow, high = newHigh;
        }
        if (end == t) { // cannot be: a piece's corners lie within its own 65536 vertices
            t += 3;
            continue;
        }
        for (std::size_t i = t; i < end; ++i)
            batch_.push_back(std::uint16_t(triangles_[i] - low));
        device->drawIndexedPrimitiveUP(
            platform::PrimitiveType::TriangleList, 0, high - low + 1, std::uint32_t(batch_.size() / 3),
            batch_.data(), platform::Format::Index16, positions_.data() + std::size_t(low) * 3, 12);
        ++draws;
        t = end;
    }
    return draws;
}

} // namespace pc
