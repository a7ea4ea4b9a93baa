#include "engine/pc/xbox_object_shadow.h"

#include "engine/pc/render_state_cache.h"
#include "engine/pc/xbox_renderable_object.h"
#include "engine/render/camera.h"
#include "engine/render/material_string_table.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/render_target.h"
#include "engine/render/renderable_object.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/surface_geometry.h"
#include "engine/render/surface_material.h"
#include "engine/render/surface_shader_list.h"
#include "engine/world/portal.h"
#include "engine/world/search_method.h"
#include "engine/world/search_node.h"

#include <algorithm>
#include <vector>

namespace pc {

namespace {

constexpr float SearchHalfExtent = 1.0e6f;

} // namespace

void XboxObjectShadowTweakItem::draw() {
    VertexShaderConstantTable& c = vertexShaderConstants();
    c.setRegisters(-84, &shadowMatrix.m[0][0], 4);
    if (shadow) {
        const engine::ShadowProjection& p = shadow->projection();
        c.setRegisters(-35, &p.casterCentre.x, 1);
        c.setRegisters(-34, &p.forward.x, 1);
    }
    c.setRegisters(-33, colour, 1);
    static const float constant[4] = {0, 0, 0, 0.15f};
    c.setRegisters(-32, constant, 1);
    if (RenderStateCache* cache = renderStateCache()) cache->setShadowColour(true);
}

ObjectShadow::~ObjectShadow() {
    unregister();
    if (receiverGeometry) receiverGeometry->release();
}

void ObjectShadow::unregister() {
    engine::RenderStringTables* tables = engine::RenderStringTables::current();
    // A later receiver of the same name may have taken the row over.
    if (tables && tables->dynamicObjects.column(dynamicRow, 0) == this)
        tables->dynamicObjects.setColumn(dynamicRow, 0, nullptr);
    dynamicRow = -1;
}

ObjectShadow* ObjectShadow::setup(engine::ProjectedShadow* shadowIn, const char* materialName) {
    if (receiverGeometry) receiverGeometry->release();
    receiverGeometry = engine::createSurfaceGeometry();
    unregister();
    if (engine::RenderStringTables* tables = engine::RenderStringTables::current()) {
        const std::string name =
            engine::folderJoined(engine::textureFolderPrefix(), materialName ? materialName : "");
        dynamicRow = tables->dynamicObjects.find(name.c_str());
        if (dynamicRow < 0)
            dynamicRow = tables->dynamicObjects.add(name.c_str(), this);
        else
            tables->dynamicObjects.setColumn(dynamicRow, 0, this);
        if (tables->materials.find(name.c_str()) < 0) {
            const int row = tables->materials.add(name.c_str(), nullptr);
            tables->materials.setUser(row, &engine::shaderPassTemplates().standard);
            receiverGeometry->setMaterialByName(materialName, &engine::shaderPassTemplates().standard,
                                                nullptr);
            tables->materials.releaseObject(row);
        } else {
            receiverGeometry->setMaterialByName(materialName, &engine::shaderPassTemplates().standard,
                                                nullptr);
        }
    }
    receiverMaterial = receiverGeometry->materialRow;
    if (!shadowIn) return nullptr;
    shadow = shadowIn;
    shadow->addReceiver(this);
    tweak_ = std::make_unique<XboxObjectShadowTweakItem>();
    return this;
}

void ObjectShadow::gather(engine::SearchMethod* method) {
    if (!method || !shadow) return;
    const engine::Vec3 c = shadow->centre;
    const engine::Vec3 half{SearchHalfExtent, SearchHalfExtent, SearchHalfExtent, 1};
    method->beginBoxSearch(&c, &half, nullptr, nullptr);
    while (engine::SearchableObject* entry = method->nextResult()) {
        if (count_ >= MaxReceivers) break;
        auto* model = dynamic_cast<engine::RenderableObject*>(entry);
        if (!model || !(model->modeFlags & engine::RenderableObject::ModeShadowReceiver)) continue;
        if (std::find(receivers_.begin(), receivers_.begin() + count_, model) != receivers_.begin() + count_)
            continue;
        const float radius = model->nodeCount == 1 ? model->boundsRadius() : model->hierarchyRadius();
        if (!(model->cameraDistance - radius < heightLimit) || model->multiNode != 0) continue;
        engine::Vec3 q, extent, d;
        model->getWorldBounds(&q, &extent);
        engine::sub3(d, q, c);
        if (engine::lengthSquared3(d) - radius * radius < reach) receivers_[std::size_t(count_++)] = model;
    }
    method->endSearch();
}

int ObjectShadow::update() {
    count_ = 0;
    if (!shadow || shadow->casterCount() == 0 || shadow->tooFar || !shadow->camera) return 0;
    const engine::RenderTarget* target = engine::RenderTarget::current();
    engine::SearchNode* start = target && target->camera ? target->camera->searchNode : nullptr;
    if (!start) return 0;
    gather(start->staticMethod());
    gather(start->dynamicMethod());
    // The zones the shadow's camera sees through portals, each once.
    const engine::SearchCamera light = shadow->camera->searchCamera();
    std::vector<engine::SearchNode*> visited{start};
    struct Step {
        engine::SearchNode* node;
        engine::ScreenQuad region;
    };
    std::vector<Step> pending{{start, engine::ScreenQuad::fullScreen()}};
    while (!pending.empty() && count_ < MaxReceivers) {
        const Step step = pending.back();
        pending.pop_back();
        for (const engine::SearchNode::PortalLink& link : step.node->portalLinks()) {
            if (!link.neighbour || !link.portal) continue;
            if (std::find(visited.begin(), visited.end(), link.neighbour) != visited.end()) continue;
            engine::ScreenQuad seen, clipped;
            if (!link.portal->projectToScreen(seen, light)) continue;
            if (!engine::intersectScreenQuads(step.region, seen, clipped)) continue;
            visited.push_back(link.neighbour);
            if (!start->isExcluded(link.neighbour->zoneIndex)) gather(link.neighbour->staticMethod());
            pending.push_back({link.neighbour, clipped});
        }
    }
    return count_ > 0 ? 1 : 0;
}

int ObjectShadow::render3D() {
    engine::RenderStringTables* tables = engine::RenderStringTables::current();
    engine::SurfaceMaterial* material = tables ? tables->materials.material(receiverMaterial) : nullptr;
    engine::SurfaceShaderList* list = engine::SurfaceShaderList::global();
    if (!shadow || !shadow->usable() || !material || material->passCount == 0 || !list || !tweak_) {
        count_ = 0;
        return 1;
    }
    tweak_->shadow = shadow;
    tweak_->shadowMatrix = shadow->worldToTexture;
    tweak_->shadowMatrix.m[3][0] = tweak_->shadowMatrix.m[3][1] = 0.5f;
    const engine::ShadowProjection& p = shadow->projection();
    const float f = shadow->objectFade();
    for (int i = 0; i < 3; ++i)
        tweak_->colour[i] = p.colour[i] / 255.0f;
    tweak_->colour[3] = (1.0f - f) * p.intensity / 255.0f;
    const engine::Camera* camera =
        engine::RenderTarget::current() ? engine::RenderTarget::current()->camera : nullptr;
    for (int r = 0; r < count_; ++r) {
        auto* model = dynamic_cast<XboxRenderableObject*>(receivers_[std::size_t(r)]);
        if (!model || !camera) continue;
        model->updateShaderData(*camera);
        for (int g = 0; g < model->geometryCount(model->currentLod); ++g) {
            engine::SurfaceGeometry* geometry = model->geometry(model->currentLod, g);
            if (!geometry) continue;
            for (int pass = 0; pass < material->passCount; ++pass)
                if (engine::SurfaceShaderPass* target = list->pass(material->getPassSlot(pass, nullptr)))
                    target->addRenderEntry(geometry, model->staticItem.get(), nullptr, nullptr, tweak_.get());
        }
    }
    count_ = 0;
    return 1;
}

} // namespace pc
