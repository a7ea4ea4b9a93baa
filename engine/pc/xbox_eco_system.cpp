#include "engine/pc/xbox_eco_system.h"

#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/shader_registers.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/xbox_renderable_object.h"
#include "engine/pc/xbox_surface_geometry.h"
#include "engine/render/camera.h"
#include "engine/render/distance_fade.h"
#include "engine/render/light_emitter.h"
#include "engine/render/light_manager.h"
#include "engine/render/render_scene.h"
#include "engine/render/render_target.h"
#include "engine/render/renderable_object.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/surface_geometry.h"
#include "engine/scene/eco_system.h"
#include "platform/gfx/device.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace pc {

using engine::Matrix4;
using engine::Vec3;

namespace {

constexpr float Quantum = 32767.0f;
// 32767 / 255: the sprite registers carry directions in the packed texture unit.
constexpr float PackedUnit = 128.498f;

std::int16_t quantise(float v) {
    return static_cast<std::int16_t>(std::clamp(v, -1.0f, 1.0f) * Quantum);
}

std::uint32_t channel(float v) {
    return std::uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f);
}

std::uint32_t packShade(std::uint32_t alpha, const float c[4]) {
    return alpha << 24 | channel(c[0]) << 16 | channel(c[1]) << 8 | channel(c[2]);
}

void setRegister(int reg, float x, float y, float z, float w) {
    const float values[4] = {x, y, z, w};
    vertexShaderConstants().setRegisters(reg, values, 1);
}

void setRegisters(int first, const Matrix4& m) {
    vertexShaderConstants().setRegisters(first, &m.m[0][0], 4);
}

const engine::Camera* targetCamera() {
    const engine::RenderTarget* target = engine::RenderTarget::current();
    return target ? target->camera : nullptr;
}

// The horizontal part of a direction, made unit; false when it has none.
bool horizontal(const Vec3& v, float& x, float& z) {
    const float l = std::sqrt(v.x * v.x + v.z * v.z);
    if (!(l > 0.0f)) return false;
    x = v.x / l;
    z = v.z / l;
    return true;
}

} // namespace

float& coverFadeWidth() {
    static float width = 20.0f;
    return width;
}

int ecoSystemVertexFormat() {
    PcRenderTables* tables = PcRenderTables::current();
    if (!tables) return -1;
    return tables->vertexFormats.getFormat("XboxEcoSystem",
                                           {{AttributeFloat3, 0, platform::DeclUsage::Position},
                                            {AttributeColour, 12, platform::DeclUsage::Color},
                                            {AttributeFloat2, 16, platform::DeclUsage::TexCoord}});
}

QuantisedSpriteRect quantiseSpriteRect(const engine::VegetationType& type) {
    return {quantise(type.spriteLeft), quantise(type.spriteRight), quantise(type.spriteTop),
            quantise(type.spriteBottom), quantise(type.spritePivot)};
}

EcoShades spriteShades(const Vec3& forward, const Vec3* lightDirection, const float base[4],
                       const float light[4]) {
    const float fx = forward.x, fz = forward.z;
    float normals[3][2] = {{-fz + 0.1f * fx, fx + 0.1f * fz}, {-fx, -fz}, {fz + 0.1f * fx, -fx + 0.1f * fz}};
    for (auto& n : normals) {
        const float l = std::sqrt(n[0] * n[0] + n[1] * n[1]);
        if (l > 0.0f) {
            n[0] /= l;
            n[1] /= l;
        }
    }
    float lx = 0.0f, lz = 0.0f;
    if (lightDirection && !horizontal(*lightDirection, lx, lz)) lx = lz = 0.0f;
    EcoShades out{};
    float* shades[3] = {out.left, out.centre, out.right};
    for (int i = 0; i < 3; ++i) {
        const float n = -(lx * normals[i][0] + lz * normals[i][1]);
        for (int c = 0; c < 4; ++c)
            shades[i][c] = n < 0.0f ? base[c] : std::min(base[c] + n * light[c], 1.0f);
    }
    return out;
}

std::uint32_t fadeAlpha(int fade) {
    return std::uint32_t(std::clamp(fade, 0, 96) * 255 / 96);
}

std::uint32_t centreTopAlpha(int fade) {
    return std::uint32_t(std::min(int(float(std::clamp(fade, 0, 255)) + 255.0f / 96.0f), 255));
}

bool spriteUnderTwoPixels(float distance, float width, float focal) {
    return focal > 0.0f && 2.0f * distance >= width * focal;
}

void writeSpriteQuad(EcoVertex out[6], const SpriteQuad& q, const float side[2], const EcoShades& shades) {
    const std::uint32_t a = fadeAlpha(q.fade);
    const float offsets[3] = {-q.leftWidth, 0.0f, q.rightWidth};
    const float* colours[3] = {shades.left, shades.centre, shades.right};
    const std::int16_t us[3] = {q.rect.left, q.rect.centre, q.rect.right};
    for (int column = 0; column < 3; ++column) {
        const float x = q.base.x + offsets[column] * side[0], z = q.base.z + offsets[column] * side[1];
        const std::uint32_t colour = packShade(a, colours[column]);
        const std::uint32_t topColour =
            column == 1 ? packShade(centreTopAlpha(q.fade), colours[column]) : colour;
        const float u = float(us[column]) / Quantum;
        out[column * 2] = {x, q.base.y + q.bottom, z, colour, u, float(q.rect.bottom) / Quantum};
        out[column * 2 + 1] = {x, q.base.y + q.top, z, topColour, u, float(q.rect.top) / Quantum};
    }
}

ModelFade modelFade(int spriteShare) {
    const float f = std::clamp(128.0f - float(spriteShare - 32) * 1.3333334f, 0.0f, 128.0f);
    return {std::uint32_t(f / 2.0f), f / 128.0f};
}

// --- Data items ---------------------------------------------------------------------------

void Eco2DSurfaceDataItem::draw() {
    if (eco && list && count > 0) owner_.drawSpriteList(*eco, list, count, writesDepth);
}

void ShrubberySurfaceDataItem::draw() {
    if (eco && list && count > 0) owner_.drawCoverList(*eco, list, count);
}

void Eco2DTweakItem::draw() {
    if (RenderStateCache* cache = renderStateCache()) {
        cache->applyRenderStateNow(platform::rs::ZWriteEnable, 0);
        cache->applyRenderStateNow(platform::rs::AlphaRef, 1);
    }
}

Eco3DDataItem::Eco3DDataItem() {
    for (platform::Light& l : lights) {
        l.type = platform::LightType::Directional;
        l.attenuation0 = 1.0f;
    }
}

void Eco3DDataItem::draw() {
    Matrix4 t;
    engine::transposeMatrix(t, worldViewProjection);
    setRegisters(reg::WorldViewProjectionT, t);
    setRegisters(reg::World, world);
    setRegister(reg::CameraLocal, cameraLocal.x, cameraLocal.y, cameraLocal.z, 1.0f);
    setRegisters(reg::LightDirections, lightDirections);
    setRegisters(reg::LightColours, lightColours);
    XboxRenderableObject::clearCurrent();
    platform::Device* device = renderDevice();
    RenderStateCache* cache = renderStateCache();
    if (!device || !cache) return;
    device->setTransform(platform::TransformState::View, deviceMatrix(view));
    device->setTransform(platform::TransformState::World, deviceMatrix(world));
    device->setTransform(platform::TransformState::Projection, deviceMatrix(projection));
    cache->setRenderState(platform::rs::AlphaRef, alphaReference);
    cache->setRenderState(platform::rs::AlphaFunc, std::uint32_t(platform::Cmp::Greater));
    cache->setRenderState(platform::rs::ZWriteEnable, 1);
    cache->setRenderState(platform::rs::ZEnable, 1);
    const Matrix4& c = lightColours;
    const Vec3 toward{lightDirections.m[0][0], lightDirections.m[0][1], lightDirections.m[0][2], 0};
    if (toward.x == 0.0f && toward.y == 0.0f && toward.z == 0.0f) {
        device->lightEnable(0, false);
    } else {
        platform::Light sun = lights[0];
        sun.direction = {lightTravel.x, lightTravel.y, lightTravel.z};
        sun.diffuse = {c.m[0][0], c.m[1][0], c.m[2][0], 1.0f};
        device->setLight(0, sun);
        device->lightEnable(0, true);
    }
    const float ambient[4] = {c.m[0][3], c.m[1][3], c.m[2][3], 0.0f};
    const std::uint32_t packed = packShade(channel(c.m[3][3]), ambient);
    cache->setRenderState(platform::rs::Ambient, packed);
    cache->setRenderState(platform::rs::TextureFactor, packed);
}

// --- The batches --------------------------------------------------------------------------

// Strips written into the current buffer of the ring behind what the frame already holds;
// a full buffer is drawn and the next buffer of the ring is taken with a discarding lock.
class XboxEcoSystemRenderer::Batch {
public:
    Batch(XboxEcoSystemRenderer& owner, platform::Device& device) : owner_(owner), device_(device) {}
    ~Batch() { finish(); }

    // Room for one strip; null when the device refuses the buffer.
    EcoVertex* next() {
        if (!out_ && !lock()) return nullptr;
        if (owner_.appendVertex + written_ + 6 > BatchVertices) {
            finish();
            owner_.ringIndex = (owner_.ringIndex + 1) % RingSize;
            owner_.appendVertex = 0;
            if (!lock()) return nullptr;
        }
        EcoVertex* v = out_ + written_;
        written_ += 6;
        return v;
    }
    // Unlocks and draws what the lock holds; the next strips go behind it.
    void finish() {
        if (!out_) return;
        platform::VertexBuffer* buffer = owner_.ring_[std::size_t(owner_.ringIndex)].get();
        buffer->unlock();
        out_ = nullptr;
        if (written_ == 0) return;
        device_.setStreamSource(0, buffer, 0, sizeof(EcoVertex));
        device_.setIndices(owner_.indices_.get());
        if (RenderStateCache* cache = renderStateCache()) cache->applyPreset();
        const std::uint32_t strips = std::uint32_t(written_ / 6);
        device_.drawIndexedPrimitive(platform::PrimitiveType::TriangleList, first_, 0,
                                     std::uint32_t(written_), 0, strips * 4);
        ++owner_.batchesDrawn;
        owner_.appendVertex += written_;
        written_ = 0;
    }

private:
    bool lock() {
        platform::VertexBuffer* buffer = owner_.ring_[std::size_t(owner_.ringIndex)].get();
        if (!buffer) return false;
        const int from = owner_.appendVertex;
        void* p = nullptr;
        const std::uint32_t flags = from > 0 ? platform::lock::NoOverwrite : platform::lock::Discard;
        if (!platform::succeeded(buffer->lock(std::uint32_t(from) * sizeof(EcoVertex),
                                              std::uint32_t(BatchVertices - from) * sizeof(EcoVertex), &p,
                                              flags)) ||
            !p)
            return false;
        out_ = static_cast<EcoVertex*>(p);
        first_ = from;
        return true;
    }

    XboxEcoSystemRenderer& owner_;
    platform::Device& device_;
    EcoVertex* out_ = nullptr;
    int first_ = 0;
    int written_ = 0;
};

// --- The renderer -------------------------------------------------------------------------

XboxEcoSystemRenderer::XboxEcoSystemRenderer() = default;

XboxEcoSystemRenderer::~XboxEcoSystemRenderer() {
    for (engine::SurfaceGeometry* g : {sprites_[0], sprites_[1], cover_})
        if (g) g->release();
}

bool XboxEcoSystemRenderer::initBuffers() {
    if (ring_[0] && ring_[1] && indices_) return true;
    platform::Device* device = renderDevice();
    if (!device) return false;
    for (auto& buffer : ring_)
        buffer = device->createVertexBuffer(BatchVertices * sizeof(EcoVertex),
                                            platform::usage::WriteOnly | platform::usage::Dynamic, 0,
                                            platform::Pool::Default);
    // The strips of a batch are always laid the same way, so the indices are written once: each
    // strip's four triangles listed, as the strip faces them and with its first corner first,
    // and none of no area to join one strip to the next, which the renderer would still set up.
    indices_ = device->createIndexBuffer(BatchIndices * 2, platform::usage::WriteOnly,
                                         platform::Format::Index16, platform::Pool::Managed);
    void* out = nullptr;
    if (!ring_[0] || !ring_[1] || !indices_ ||
        !platform::succeeded(indices_->lock(0, BatchIndices * 2, &out, 0)) || !out) {
        platform::trace(platform::TraceLevel::Error, "Vegetation",
                        "the device refused the vegetation buffers");
        ring_ = {};
        indices_.reset();
        return false;
    }
    auto* index = static_cast<std::uint16_t*>(out);
    for (int strip = 0; strip < BatchVertices / 6; ++strip) {
        const int first = strip * 6;
        for (int k = 0; k < 4; ++k) {
            const int second = (k & 1) ? 2 : 1, third = (k & 1) ? 1 : 2;
            *index++ = std::uint16_t(first + k);
            *index++ = std::uint16_t(first + k + second);
            *index++ = std::uint16_t(first + k + third);
        }
    }
    indices_->unlock();
    ecoSystemVertexFormat();
    ringIndex = 0;
    appendVertex = 0;
    return true;
}

void XboxEcoSystemRenderer::packSpriteRectangles(const engine::VegetationType* const* types, int count) {
    for (int i = 0; i < PackedTypes; ++i)
        packed_[std::size_t(i)] =
            i < count && types && types[i] ? quantiseSpriteRect(*types[i]) : QuantisedSpriteRect{};
}

engine::SurfaceGeometry* XboxEcoSystemRenderer::makeGeometry(const std::string& material,
                                                             engine::GraphicsDataItem* data) {
    auto* g = new XboxSurfaceGeometry();
    g->setMaterialByName(material.c_str(), &engine::shaderPassTemplates().standard, nullptr);
    g->setSurfaceData(data, true);
    return g;
}

void XboxEcoSystemRenderer::createSpriteSurfaces(const std::string& texture) {
    for (int i = 0; i < 2; ++i) {
        if (sprites_[i]) sprites_[i]->release();
        spriteData_[i] = new Eco2DSurfaceDataItem(*this);
        sprites_[i] = makeGeometry(texture, spriteData_[i]);
    }
}

void XboxEcoSystemRenderer::createShrubberySurface(const std::string& texture) {
    if (cover_) cover_->release();
    coverData_ = new ShrubberySurfaceDataItem(*this);
    cover_ = makeGeometry(texture, coverData_);
}

std::unique_ptr<engine::EcoDrawItem> XboxEcoSystemRenderer::new3DItem() {
    return std::make_unique<Eco3DDataItem>();
}

std::unique_ptr<engine::EcoDrawItem> XboxEcoSystemRenderer::newTweakItem() {
    return std::make_unique<Eco2DTweakItem>();
}

void XboxEcoSystemRenderer::refreshHandles(const engine::EcoSystem&) {
    // Materials bind their current textures when their passes begin: nothing is cached.
}

void XboxEcoSystemRenderer::beginFrame(const engine::EcoSystem& eco) {
    const engine::Camera* camera = targetCamera();
    if (camera) {
        frameView = camera->view;
        frameProjection = camera->projection;
        frameFocal = camera->focalLength();
        frameForward = Vec3{camera->forward.x, camera->forward.y, camera->forward.z, camera->forward.w};
        frameFov = camera->fieldOfView;
        frameCameraPos = Vec3{camera->position.x, camera->position.y, camera->position.z, 1.0f};
        const engine::RenderScene* scene = engine::RenderScene::current();
        const engine::DistanceFade* fade = scene ? scene->distanceFade() : nullptr;
        cullDistance = fade ? fade->farPlaneDistance : camera->farPlane;
    }
    frameWorld = engine::IdentityMatrix4;
    float fx = 0.0f, fz = 1.0f;
    horizontal(frameForward, fx, fz);
    side[0] = fz;
    side[1] = -fx;
    const engine::LightManager* lights = engine::LightManager::current();
    const engine::LightEmitter* sun =
        lights ? lights->findLight(engine::LightEmitter::TypeDirectional, 0) : nullptr;
    shades =
        spriteShades(frameForward, sun ? &sun->direction : nullptr, eco.ambientColour(), eco.diffuseColour());
    if (appendVertex != 0) {
        appendVertex = 0;
        ringIndex = (ringIndex + 1) % RingSize;
    }
}

void XboxEcoSystemRenderer::prepareSprites(const engine::EcoSystem& eco) {
    beginFrame(eco);
}

void XboxEcoSystemRenderer::drawSprites(const engine::EcoSystem& eco, const engine::Vegetation* const* list,
                                        int count, int surface, engine::EcoDrawItem* tweak) {
    engine::SurfaceGeometry* geometry = sprites_[surface & 1];
    Eco2DSurfaceDataItem* data = spriteData_[surface & 1];
    if (!geometry || !data) return;
    data->eco = &eco;
    data->list = list;
    data->count = count;
    // The cross-fade's tweak turns depth writes off.
    data->writesDepth = tweak == nullptr;
    geometry->queueForRender(dynamic_cast<Eco2DTweakItem*>(tweak), this, -1, 0.0f);
}

bool XboxEcoSystemRenderer::plantSprite(const engine::EcoSystem& eco, const engine::Vegetation& plant,
                                        SpriteQuad& out) const {
    const engine::VegetationType* type = eco.type(plant.typeIndex);
    if (!type) return false;
    const float distance = float(plant.depthKey) * eco.distanceScale();
    if (distance >= cullDistance) return false;
    const float height = type->instanceHeight(plant.heightVariation);
    const float width = type->instanceWidth(plant.widthVariation);
    if (spriteUnderTwoPixels(distance, width, frameFocal)) return false;
    const float s = eco.gridScale();
    out.base = Vec3{float(plant.x) * s, float(plant.y) * s, float(plant.z) * s, 1.0f};
    out.leftWidth = 2.0f * width * type->pivotLeftFraction;
    out.rightWidth = 2.0f * width * type->pivotRightFraction;
    out.bottom = 0.0f;
    out.top = height;
    out.rect = plant.typeIndex < PackedTypes ? packed_[plant.typeIndex] : quantiseSpriteRect(*type);
    out.fade = plant.blend;
    return true;
}

bool XboxEcoSystemRenderer::setSpriteConstants(const engine::EcoSystem& eco, bool cover) {
    platform::Device* device = renderDevice();
    PcRenderTables* tables = PcRenderTables::current();
    if (!device || !tables || !initBuffers()) return false;
    platform::VertexDeclaration* declaration = tables->vertexFormats.declaration(ecoSystemVertexFormat());
    if (!declaration) return false;
    device->setVertexDeclaration(declaration);
    device->setTransform(platform::TransformState::View, deviceMatrix(frameView));
    device->setTransform(platform::TransformState::World, deviceMatrix(frameWorld));
    device->setTransform(platform::TransformState::Projection, deviceMatrix(frameProjection));
    setRegisters(reg::WorldViewProjectionT, engine::IdentityMatrix4);
    setRegister(reg::CameraLocal, frameCameraPos.x, frameCameraPos.y, frameCameraPos.z, 1.0f);
    vertexShaderConstants().setRegisters(reg::EcoShades, shades.left, 1);
    vertexShaderConstants().setRegisters(reg::EcoShades + 1, shades.centre, 1);
    vertexShaderConstants().setRegisters(reg::EcoShades + 2, shades.right, 1);
    setRegister(reg::EcoShades + 3, 1.0f / 96.0f, 255.0f, 1.0f, 1.0f);
    setRegister(reg::EcoShades + 4, side[0] * PackedUnit, PackedUnit, -side[1] * PackedUnit,
                (cover ? 1.0f : 2.0f) * eco.gridScale());
    return true;
}

void XboxEcoSystemRenderer::drawSpriteList(const engine::EcoSystem& eco,
                                           const engine::Vegetation* const* list, int count,
                                           bool writesDepth) {
    platform::Device* device = renderDevice();
    if (!device || !setSpriteConstants(eco, false)) return;
    Batch batch(*this, *device);
    SpriteQuad quad;
    // The list runs far to near. Sprites that write depth are alpha-tested, not blended: drawn
    // near first, the depth test rejects what they hide before its pixels are shaded. The
    // cross-fading ones leave the depth alone and keep the list's order.
    const bool nearFirst = writesDepth;
    for (int n = 0; n < count; ++n) {
        const int i = nearFirst ? count - 1 - n : n;
        if (!list[i] || !plantSprite(eco, *list[i], quad)) continue;
        EcoVertex* v = batch.next();
        if (!v) break;
        writeSpriteQuad(v, quad, side, shades);
        ++spritesWritten;
    }
    batch.finish();
}

void XboxEcoSystemRenderer::coverDistances(const engine::EcoSystem& eco, float& fadeStart,
                                           float& coverDistance) const {
    coverDistance = frameFov > 0.0f
                        ? engine::EcoSystem::DefaultFieldOfView / frameFov * eco.shrubberyDistanceLimit()
                        : eco.shrubberyDistanceLimit();
    fadeStart = coverDistance - coverFadeWidth();
}

void XboxEcoSystemRenderer::drawShrubbery(const engine::EcoSystem& eco, engine::PlacedShrubbery* const* list,
                                          int count) {
    if (!cover_ || !coverData_) return;
    float fx = 0.0f, fz = 1.0f;
    horizontal(frameForward, fx, fz);
    float fadeStart = 0.0f, coverDistance = 0.0f;
    coverDistances(eco, fadeStart, coverDistance);
    for (int i = 0; i < count; ++i) {
        engine::PlacedShrubbery* cell = list[i];
        if (!cell || !cell->pattern) continue;
        cell->pattern->sortForView(fx, fz, eco.frameCounter());
        cell->computeFadeRamp(frameCameraPos.x, frameCameraPos.z, fx, fz, fadeStart, coverDistance);
    }
    coverData_->eco = &eco;
    coverData_->list = list;
    coverData_->count = count;
    cover_->queueForRender(nullptr, this, -1, 0.0f);
}

void XboxEcoSystemRenderer::drawCoverList(const engine::EcoSystem& eco, engine::PlacedShrubbery* const* list,
                                          int count) {
    platform::Device* device = renderDevice();
    const int typeCount = eco.shrubberyTypeCount();
    if (!device || typeCount == 0 || !setSpriteConstants(eco, true)) return;
    // Cells are not drawn one by one: no register changes between them, so batches run on
    // across cells.
    // The cover is alpha-tested and writes depth, and its order does not change what shows:
    // the nearest cells first and each cell's points near to far (its draw order reversed), so
    // that the depth test rejects the hidden blades before their pixels are shaded.
    coverOrder_.clear();
    for (int i = 0; i < count; ++i)
        if (const engine::PlacedShrubbery* cell = list[i]) {
            const float dx = cell->position.x - frameCameraPos.x, dz = cell->position.z - frameCameraPos.z;
            coverOrder_.push_back({dx * dx + dz * dz, i});
        }
    std::stable_sort(coverOrder_.begin(), coverOrder_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Batch batch(*this, *device);
    for (const auto& [distance, i] : coverOrder_) {
        const engine::PlacedShrubbery* cell = list[i];
        const engine::Shrubbery* pattern = cell ? cell->pattern : nullptr;
        if (!pattern) continue;
        for (auto at = pattern->drawOrder.rbegin(); at != pattern->drawOrder.rend(); ++at) {
            const std::uint8_t index = *at;
            const std::uint8_t value = cell->pointValues[index];
            if (value == engine::PlacedShrubberyRecord::Absent) continue;
            const engine::Shrubbery::Point& p = pattern->points[index];
            // A point's y byte chooses its ground-cover type.
            const engine::VegetationType* type = eco.shrubberyType(p.y % typeCount);
            if (!type) continue;
            SpriteQuad quad;
            quad.base = Vec3{cell->position.x + float(p.x) * pattern->cellStep,
                             cell->position.y + cell->baseHeight + cell->heightScale * float(value),
                             cell->position.z + float(p.z) * pattern->cellStep, 1.0f};
            quad.leftWidth = 2.0f * type->width * type->pivotLeftFraction;
            quad.rightWidth = 2.0f * type->width * type->pivotRightFraction;
            quad.top = type->height * pattern->height;
            quad.rect = quantiseSpriteRect(*type);
            // The cell's ramp: 0 at the fade's start, 128/255 where the cover ends.
            const float ramp = cell->fadeStart + cell->fadeScale * float(p.shade) / 255.0f;
            quad.fade = std::isfinite(ramp) ? int(std::clamp(128.0f - ramp * 255.0f, 0.0f, 128.0f)) : 128;
            if (quad.fade == 0) continue;
            EcoVertex* v = batch.next();
            if (!v) return;
            writeSpriteQuad(v, quad, side, shades);
        }
        coverDrawn += std::uint64_t(cell->presentCount);
    }
    batch.finish();
}

void XboxEcoSystemRenderer::drawModel(const engine::EcoSystem& eco, const engine::Vegetation& instance,
                                      engine::EcoDrawItem& item, const engine::Quaternion* sway) {
    if (auto* data = dynamic_cast<Eco3DDataItem*>(&item)) queueModel(eco, instance, *data, sway);
}

void XboxEcoSystemRenderer::queueModel(const engine::EcoSystem& eco, const engine::Vegetation& plant,
                                       Eco3DDataItem& item, const engine::Quaternion* sway) {
    const engine::VegetationType* type = eco.type(plant.typeIndex);
    const engine::Camera* camera = targetCamera();
    if (!type || !type->model || !camera) return;
    const float across =
        type->modelWidthScale *
        (type->width != 0.0f ? type->instanceWidth(plant.widthVariation) / type->width : 1.0f);
    const float up =
        type->modelHeightScale *
        (type->height != 0.0f ? type->instanceHeight(plant.heightVariation) / type->height : 1.0f);
    const float d = float(plant.facingX) / Quantum, e = float(plant.facingZ) / Quantum;
    const float s = eco.gridScale();
    const Vec3 foot{float(plant.x) * s, float(plant.y) * s, float(plant.z) * s, 1.0f};
    Matrix4 w = engine::IdentityMatrix4;
    const float rows[3][3] = {{d * across, 0, e * across}, {0, up, 0}, {-e * across, 0, d * across}};
    if (sway) {
        // The wind leans the plant about its foot.
        Matrix4 turn;
        engine::matrixFromQuaternion(turn, *sway, Vec3{0, 0, 0, 1});
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                w.m[r][c] = rows[r][0] * turn.m[0][c] + rows[r][1] * turn.m[1][c] + rows[r][2] * turn.m[2][c];
    } else {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                w.m[r][c] = rows[r][c];
    }
    // The model's lowest point stands on the foot.
    const float lift = -type->modelFootHeight;
    w.m[3][0] = foot.x + lift * w.m[1][0];
    w.m[3][1] = foot.y + lift * w.m[1][1];
    w.m[3][2] = foot.z + lift * w.m[1][2];
    item.world = w;
    item.view = camera->view;
    item.projection = camera->projection;
    engine::multiplyMatrix4(item.worldViewProjection, w, camera->viewProjection);

    const ModelFade fade = modelFade(plant.blend);
    item.alphaReference = fade.alphaReference;
    // The camera and the light in the plant's frame: turned by its facing.
    const Vec3 rel{camera->position.x - foot.x, camera->position.y - foot.y, camera->position.z - foot.z, 0};
    item.cameraLocal = Vec3{rel.x * d + rel.z * e, rel.y, rel.z * d - rel.x * e, 1.0f};
    directionalLighting(item.lightDirections, item.lightColours, 0);
    const Vec3 toward{item.lightDirections.m[0][0], item.lightDirections.m[0][1],
                      item.lightDirections.m[0][2], 0};
    item.lightTravel = Vec3{-toward.x, -toward.y, -toward.z, 0};
    item.lightDirections.m[0][0] = toward.x * d + toward.z * e;
    item.lightDirections.m[0][2] = toward.z * d - toward.x * e;
    item.lightDirections.m[3][3] = 1.0f;
    item.lightColours.m[3][3] = fade.opacity;

    const engine::RenderableObject& model = *type->model;
    const float distance = float(plant.depthKey) * eco.distanceScale();
    for (int i = 0; i < model.geometryCount(0); ++i) {
        engine::SurfaceGeometry* g = model.geometry(0, i);
        if (!g) continue;
        const std::size_t slot = std::size_t(g->materialRow);
        const std::int32_t row = slot < model.materialIndices.size() ? model.materialIndices[slot] : -1;
        if (row >= 0) g->queueForRender(&item, &item, row, distance);
    }
}

// --- Installation -------------------------------------------------------------------------

namespace {

std::unique_ptr<engine::EcoSystemRenderer> makeRenderer() {
    return std::make_unique<XboxEcoSystemRenderer>();
}

} // namespace

void installEcoSystemRenderer() {
    engine::setEcoSystemRendererMaker(makeRenderer);
}

void removeEcoSystemRenderer() {
    engine::setEcoSystemRendererMaker(nullptr);
}

} // namespace pc
