#include "engine/pc/xbox_renderable_object.h"

#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/shader_registers.h"
#include "engine/pc/xbox_camera.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/pc/xbox_surface_geometry.h"
#include "engine/pc/xbox_surface_material.h"
#include "engine/render/camera.h"
#include "engine/render/light_emitter.h"
#include "engine/render/light_manager.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/render_target.h"
#include "engine/render/surface_geometry.h"
#include "engine/render/surface_material.h"
#include "engine/world/search_node.h"
#include "engine/world/visibility_quad_tree.h"
#include "platform/gfx/device.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstring>

namespace pc {

using engine::Matrix4;
using engine::Vec3;

namespace {

XboxRenderableObject* gCurrent = nullptr;
const GeometryPair* gCurrentPair = nullptr;

// A colour of channels 0..1 as A8R8G8B8.
std::uint32_t packUnit(float r, float g, float b, float a) {
    const auto byte = [](float v) { return std::uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

void setRegisters(int first, const Matrix4& m) {
    vertexShaderConstants().setRegisters(first, &m.m[0][0], 4);
}

void setRegister(int reg, const Vec3& v) {
    const float values[4] = {v.x, v.y, v.z, v.w};
    vertexShaderConstants().setRegisters(reg, values, 1);
}

const XboxShaderPassDescriptor* firstPassOf(std::int32_t row) {
    engine::RenderStringTables* tables = engine::RenderStringTables::current();
    engine::SurfaceMaterial* material = tables ? tables->materials.material(row) : nullptr;
    return material ? dynamic_cast<const XboxShaderPassDescriptor*>(material->pass(0)) : nullptr;
}

} // namespace

bool& traceObjectLighting() {
    static bool on = false;
    return on;
}

void directionalLighting(Matrix4& directions, Matrix4& colours, int zone) {
    directions = Matrix4{};
    colours = Matrix4{};
    const engine::LightManager* manager = engine::LightManager::current();
    if (!manager) return;
    if (const engine::LightEmitter* sun = manager->findLight(engine::LightEmitter::TypeDirectional, zone)) {
        directions.m[0][0] = -sun->direction.x;
        directions.m[0][1] = -sun->direction.y;
        directions.m[0][2] = -sun->direction.z;
        for (int c = 0; c < 3; ++c)
            colours.m[c][0] = sun->colour[c];
    }
    if (const engine::LightEmitter* ambient = manager->findLight(engine::LightEmitter::TypeAmbient, zone)) {
        for (int c = 0; c < 3; ++c)
            colours.m[c][3] = colours.m[3][c] = ambient->colour[c];
        colours.m[3][3] = 1.0f;
    }
}

XboxRenderableObjectShaderData::XboxRenderableObjectShaderData(XboxRenderableObject& ownerIn)
    : owner(ownerIn) {
    for (platform::Light& l : lights) {
        l.type = platform::LightType::Directional;
        l.specular = {1, 1, 1, 1};
        l.attenuation0 = 1.0f;
    }
    material.diffuse = {1, 1, 1, 1};
    material.ambient = {1, 1, 1, 1};
    material.specular = {0.5f, 0.5f, 0.5f, 0.5f};
    material.power = 10.0f;
}

void XboxStaticRenderableObjectDataItem::draw() {
    data_.owner.applyShaderData(data_);
}

void XboxAnimRenderableObjectDataItem::draw() {
    gCurrentPair = pair;
    Matrix4 world;
    if (pair && data_.owner.geometryWorld(pair->level, pair->index, world)) {
        XboxRenderableObjectShaderData moved(data_);
        moved.moveTo(world);
        data_.owner.applyShaderData(moved);
        return;
    }
    data_.owner.applyShaderData(data_);
}

void XboxRenderableObjectShaderData::moveTo(const Matrix4& newWorld) {
    world = newWorld;
    Matrix4 viewProjection, worldViewProjection;
    engine::transposeMatrix(viewProjection, viewProjT);
    engine::multiplyMatrix4(worldViewProjection, world, viewProjection);
    engine::transposeMatrix(worldViewProjT, worldViewProjection);
    engine::multiplyMatrix(worldView, world, view);
    engine::inverseTransformPoint(cameraLocal, cameraWorld, world);
    cameraLocal.w = 1.0f;
}

XboxRenderableObject::XboxRenderableObject(bool active)
    : RenderableObject(active), shaderData(std::make_unique<XboxRenderableObjectShaderData>(*this)) {}

XboxRenderableObject::~XboxRenderableObject() {
    if (gCurrent == this) {
        gCurrent = nullptr;
        gCurrentPair = nullptr;
    }
}

XboxRenderableObject* XboxRenderableObject::current() {
    return gCurrent;
}

void XboxRenderableObject::clearCurrent() {
    gCurrent = nullptr;
    gCurrentPair = nullptr;
}

const GeometryPair* XboxRenderableObject::currentPair() {
    return gCurrentPair;
}

void XboxRenderableObject::shareBuffers() {
    std::vector<XboxStripSurfaceData*> strips;
    for (int level = 0; level < lodCount(); ++level)
        for (int i = 0; i < geometryCount(level); ++i)
            if (engine::SurfaceGeometry* g = geometry(level, i))
                if (auto* s = dynamic_cast<XboxStripSurfaceData*>(g->surfaceData)) strips.push_back(s);
    shareStripBuffers(strips);
}

void XboxRenderableObject::makeDataItems() {
    shareBuffers();
    if (multiNode) {
        animItems.clear();
        for (int i = 0; i < engine::largestLevelGeometryCount(); ++i)
            animItems.push_back(std::make_unique<XboxAnimRenderableObjectDataItem>(*shaderData));
        geometryPairs.assign(std::size_t(lodCount()), {});
        for (int level = 0; level < lodCount(); ++level) {
            auto& pairs = geometryPairs[std::size_t(level)];
            pairs.reserve(10);
            for (int i = 0; i < geometryCount(level); ++i)
                pairs.push_back({level, i});
        }
    } else {
        staticItem = std::make_unique<XboxStaticRenderableObjectDataItem>(*shaderData);
    }
}

engine::GameObject* XboxRenderableObject::loadFromItem(int item, const char* name, int wrap, int mode) {
    // A failed load has released the object: nothing of it may be touched.
    if (!RenderableObject::loadFromItem(item, name, wrap, mode)) return nullptr;
    makeDataItems();
    return this;
}

engine::GameObject* XboxRenderableObject::load(const char* name, int wrap, int mode) {
    if (!RenderableObject::load(name, wrap, mode)) return nullptr;
    makeDataItems();
    return this;
}

const GeometryPair* XboxRenderableObject::getGeometryPair(int level, int index) {
    if (level < 0 || index < 0) return nullptr;
    if (std::size_t(level) >= geometryPairs.size()) geometryPairs.resize(std::size_t(level) + 1);
    auto& pairs = geometryPairs[std::size_t(level)];
    if (std::size_t(index) >= pairs.size()) {
        const std::size_t grown = std::size_t(index) * 2 + 2;
        for (std::size_t i = pairs.size(); i < grown; ++i)
            pairs.push_back({level, std::int32_t(i)});
    }
    return &pairs[std::size_t(index)];
}

bool XboxRenderableObject::geometryWorld(int level, int index, Matrix4& out) {
    if ((drawFlags & DrawNodeTable) == 0) return false;
    const std::vector<std::uint8_t>* block = getGeometryBlock(level, index);
    if (!block || block->size() < 4) return false;
    const std::uint32_t n = std::uint32_t((*block)[0]) | std::uint32_t((*block)[1]) << 8 |
                            std::uint32_t((*block)[2]) << 16 | std::uint32_t((*block)[3]) << 24;
    if (n == 0 || n >= 0x80000000u) return false;
    engine::VelmiranObject* at = node(int(n));
    const Matrix4* rest = inverseBindMatrix(int(n));
    if (!at || !rest) return false;
    engine::multiplyMatrix(out, *rest, at->worldMatrix());
    return true;
}

int XboxRenderableObject::isVisible() {
    const engine::RenderTarget* target = engine::RenderTarget::current();
    if (!target || !target->camera) return 1;
    const Matrix4& world = worldMatrix();
    Matrix4 wide, scratch, m;
    target->camera->getScaledViewProjection(wide, scratch, VisibilityScale, VisibilityScale);
    engine::multiplyMatrix4(m, world, wide);
    Vec3 centre, extent;
    getHierarchyLocalBounds(&centre, &extent);
    int codes = 0;
    const int inside = engine::testBoxAgainstFrustum(&m, &centre, &extent, &codes);
    // Far beyond the far plane is the detail levels' business, not the view's.
    return (codes & ~16) == 0 ? 1 : inside;
}

std::size_t XboxRenderableObject::streamIn(const std::uint8_t*, std::size_t) {
    shareBuffers();
    std::size_t bytes = 0;
    for (int level = 0; level < lodCount(); ++level)
        for (int i = 0; i < geometryCount(level); ++i) {
            engine::SurfaceGeometry* g = geometry(level, i);
            if (auto* strips = dynamic_cast<XboxStripSurfaceData*>(g->surfaceData)) strips->makeBuffers();
            bytes += g->bufferBytes();
        }
    streamingState = StreamingIn;
    return bytes;
}

void XboxRenderableObject::streamOut() {
    streamingState = StreamingOut;
}

void XboxRenderableObject::lightObject(XboxRenderableObjectShaderData& d) {
    // Every mode is lit by the zone's sun and ambient light until objects get lights of
    // their own; a cached object computes it once.
    const int zone = registration() && registration()->node ? registration()->node->zoneIndex : 0;
    if (getLightingMode() == 2) {
        if ((drawFlags & DrawLightingDirty) != 0 && lightCache) {
            directionalLighting((*lightCache)[0], (*lightCache)[1], zone);
            drawFlags &= std::uint8_t(~DrawLightingDirty);
        }
        if (lightCache) {
            d.lightDirections = (*lightCache)[0];
            d.lightColours = (*lightCache)[1];
        }
    } else {
        directionalLighting(d.lightDirections, d.lightColours, zone);
    }
    d.lightDirections.m[3][3] = 1.0f;
    if (getLightingMode() != 1 || !traceObjectLighting()) return;
    const Matrix4& l = d.lightDirections;
    bool lit = false;
    for (int row = 1; row <= 2; ++row)
        for (int c = 0; c < 3; ++c)
            lit = lit || l.m[row][c] != 0.0f;
    if (lit)
        platform::trace(platform::TraceLevel::Debug, "Lighting",
                        "%s: light %5.2f %5.2f %5.2f, %5.2f %5.2f %5.2f, terrain %5.2f %5.2f %5.2f",
                        getName() ? getName() : "", l.m[0][0], l.m[0][1], l.m[0][2], l.m[1][0], l.m[1][1],
                        l.m[1][2], l.m[2][0], l.m[2][1], l.m[2][2]);
}

void XboxRenderableObject::updateShaderData(const engine::Camera& camera) {
    updateShaderData(camera, *shaderData);
}

void XboxRenderableObject::updateShaderData(const engine::Camera& camera, XboxRenderableObjectShaderData& d) {
    d.world = worldMatrix();
    const auto* xboxCamera = dynamic_cast<const XboxCamera*>(&camera);
    const Matrix4& p =
        useScaledProjection == 1 && xboxCamera ? xboxCamera->scaledViewProjection : camera.viewProjection;
    Matrix4 worldViewProjection;
    engine::multiplyMatrix4(worldViewProjection, d.world, p);
    engine::transposeMatrix(d.worldViewProjT, worldViewProjection);
    engine::transposeMatrix(d.viewProjT, p);
    engine::inverseTransformPoint(d.cameraLocal, camera.position, d.world);
    d.cameraLocal.w = 1.0f;
    lightObject(d);
    engine::multiplyMatrix(d.worldView, d.world, camera.view);
    d.view = camera.view;
    d.projection = camera.projection;
    if (RenderStateCache* cache = renderStateCache()) {
        cache->setRenderState(platform::rs::ZEnable, 1);
        cache->setRenderState(platform::rs::ZWriteEnable, 1);
    }
    d.cameraWorld = Vec3{camera.position.x, camera.position.y, camera.position.z, 1};
    if (const auto* target = dynamic_cast<const XboxRenderTarget*>(engine::RenderTarget::current()))
        std::copy(std::begin(target->targetVector), std::end(target->targetVector), d.targetVector);
}

void XboxRenderableObject::applyShaderData() {
    applyShaderData(*shaderData);
}

void XboxRenderableObject::applyShaderData(const XboxRenderableObjectShaderData& d) {
    gCurrent = this;
    setRegisters(reg::World, d.world);
    setRegisters(reg::WorldView, d.worldView);
    setRegisters(reg::ViewProjectionT, d.viewProjT);
    setRegisters(reg::WorldViewProjectionT, d.worldViewProjT);
    setRegister(reg::CameraLocal, d.cameraLocal);
    setRegister(reg::CameraWorld, d.cameraWorld);
    vertexShaderConstants().setRegisters(reg::TargetVector, d.targetVector, 1);
    platform::Device* device = renderDevice();
    RenderStateCache* cache = renderStateCache();
    if (!device || !cache) return;
    device->setTransform(platform::TransformState::View, deviceMatrix(d.view));
    device->setTransform(platform::TransformState::World, deviceMatrix(d.world));
    device->setTransform(platform::TransformState::Projection, deviceMatrix(d.projection));
    float scale[4];
    vertexShaderConstants().getConstants(reg::ColourScale, scale, 1);
    cache->setColourScale(scale[0] != 1.0f || scale[1] != 1.0f || scale[2] != 1.0f);
    const float* t = d.tint;
    cache->setRenderState(platform::rs::TextureFactor,
                          packUnit(scale[0] * t[0], scale[1] * t[1], scale[2] * t[2], scale[3] * t[3]));
    const Matrix4& dirs = d.lightDirections;
    const Matrix4& colours = d.lightColours;
    const Vec3 toward{dirs.m[0][0], dirs.m[0][1], dirs.m[0][2], 0};
    if (toward.x == 0.0f && toward.y == 0.0f && toward.z == 0.0f) {
        device->lightEnable(0, false);
    } else {
        platform::Light sun = d.lights[0];
        sun.direction = {-toward.x, -toward.y, -toward.z};
        sun.diffuse = {colours.m[0][0] * t[0], colours.m[1][0] * t[1], colours.m[2][0] * t[2],
                       colours.m[3][0] * t[3]};
        device->setLight(0, sun);
        device->lightEnable(0, true);
    }
    // The ambient follows the red multiplier alone, as the tint of the object's colour.
    cache->setRenderState(platform::rs::Ambient, packUnit(colours.m[0][3] * t[0], colours.m[1][3] * t[0],
                                                          colours.m[2][3] * t[0], colours.m[3][3] * t[0]));
    device->setMaterial(d.material);
}

int XboxRenderableObject::render3D() {
    if ((nodeFlags2 & Node2Drawn) == 0 || streamingState == StreamingOut) return 1;
    const XboxShaderPassDescriptor* first =
        materialIndices.empty() ? nullptr : firstPassOf(materialIndices[0]);
    if (useScaledProjection < 0)
        useScaledProjection = first && (first->passFlags & XboxShaderPassDescriptor::PassDepthW) ? 1 : 0;
    worldMatrix();
    const engine::Camera* camera = nullptr;
    if (first && first->camera >= 0)
        if (engine::RenderStringTables* tables = engine::RenderStringTables::current())
            camera = static_cast<const engine::Camera*>(tables->cameraNames.column(first->camera, 0));
    if (!camera)
        if (const engine::RenderTarget* target = engine::RenderTarget::current()) camera = target->camera;
    if (!camera) return RenderableObject::render3D();
    updateShaderData(*camera);
    shaderData->tint[0] = colour[0];
    shaderData->tint[1] = colour[1];
    shaderData->tint[2] = colour[2];
    shaderData->tint[3] = opacity;
    for (int i = 0; i < geometryCount(currentLod); ++i) {
        engine::SurfaceGeometry* g = geometry(currentLod, i);
        const std::size_t slot = std::size_t(g->materialRow);
        const std::int32_t row = slot < materialIndices.size() ? materialIndices[slot] : -1;
        engine::GraphicsDataItem* item = staticItem.get();
        if (multiNode && std::size_t(i) < animItems.size()) {
            animItems[std::size_t(i)]->pair = getGeometryPair(currentLod, i);
            item = animItems[std::size_t(i)].get();
        }
        if (row >= 0 && item) g->queueForRender(item, this, row, detail);
    }
    return RenderableObject::render3D();
}

} // namespace pc
