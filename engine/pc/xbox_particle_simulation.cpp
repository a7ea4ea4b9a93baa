#include "engine/pc/xbox_particle_simulation.h"

#include "engine/core/data/param_file.h"
#include "engine/core/data/string_helpers.h"
#include "engine/core/game.h"
#include "engine/pc/display_mode.h"
#include "engine/pc/first_pass_texture.h"
#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/shader_registers.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/xbox_particle_manager.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/pc/xbox_surface_geometry.h"
#include "engine/pc/xbox_texture_map.h"
#include "engine/render/camera.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/render_target.h"
#include "engine/render/renderable_object.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/surface_material.h"
#include "engine/render/surface_shader_list.h"
#include "platform/gfx/device.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace pc {

using engine::Vec3;

namespace {

// The simulation told of device resets.
XboxParticleSimulation* resetListener = nullptr;

constexpr float PrimingTime = -1.0e9f;
constexpr float PointScaleC = 2000.0f;
constexpr float PointSizeMinimum = 1.0f;
constexpr float PointSizeMaximum = 64.0f;
// Point sizes past this are dropped rather than drawn huge.
constexpr float LargestPointSize = 75.0f;

std::uint32_t floatBits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

std::uint8_t alphaByte(float a) {
    return std::uint8_t(std::clamp(a, 0.0f, 1.0f) * 255.0f);
}

// The video mode's factor of point sizes (1 in the PC's modes).
float modeSizeScale() {
    const DisplayState& d = displayState();
    if (d.videoMode == 2 && d.activeWidth > 0) return 853.33f / float(d.activeWidth);
    if (d.videoMode == 4 && d.activeHeight > 0) return 1080.0f / float(d.activeHeight);
    return 1.0f;
}

} // namespace

std::int16_t quantiseParticleMotion(float value) {
    // Past about 90 feet a second the 16 bits would wrap: they saturate instead.
    const float scaled = value * ParticleVelocityScale;
    if (std::isnan(scaled)) return 0;
    return std::int16_t(std::clamp(scaled, -32767.0f, 32767.0f));
}

ParticlePointSprite evaluatePageVertex(const ParticlePageVertex& v, float now, float pixelScale,
                                       float sizeFactor) {
    const float age = now - v.birth;
    const float t = age * 0.001f;
    const float inverse = 1.0f / ParticleVelocityScale;
    const float growth = float(v.motion[3]) * inverse;
    ParticlePointSprite out;
    out.x = v.start[0] + float(v.motion[0]) * inverse * t;
    out.y = v.start[1] + float(v.motion[1]) * inverse * t + v.gravityY * t * t + 0.5f * growth * t;
    out.z = v.start[2] + float(v.motion[2]) * inverse * t;
    const float remaining = v.life - age;
    const float inverseLife = v.life == 1.0f ? 1.0f : v.life == 0.0f ? 99999.0f : 1.0f / v.life;
    const float alphaBytes =
        float(v.alphaMinimum) + (float(v.alphaMaximum) - float(v.alphaMinimum)) * remaining * inverseLife;
    const float alpha = alphaBytes / 255.0f;
    float size = remaining > 0.0f ? (growth * t + v.twiceSize) * pixelScale * 0.0625f * sizeFactor : 0.0f;
    if (size > LargestPointSize) size = 0.0f;
    out.size = size;
    out.diffuse = particleColourByte(alpha) << 24 | (v.colour & 0x00FFFFFFu);
    return out;
}

void XboxParticleSimDataItem::draw() {
    if (simulation) simulation->draw();
}

XboxParticleSimulation::XboxParticleSimulation() {
    cacheFrames_.fill(-1);
    cacheDirty_.fill(false);
}

XboxParticleSimulation::~XboxParticleSimulation() {
    if (resetListener == this) resetListener = nullptr;
    if (PcRenderTables* tables = PcRenderTables::current()) {
        if (vertexShaderRow_ >= 0) tables->vertexShaders.releaseShader(vertexShaderRow_);
        if (pixelShaderRow_ >= 0) tables->pixelShaders.releaseShader(pixelShaderRow_);
    }
    if (holder_) {
        holder_->setSurfaceData(nullptr, false);
        holder_->release();
    }
    enabled_ = false;
}

void XboxParticleSimulation::deviceWasReset() {
    if (resetListener) resetListener->markAllDirty();
}

int XboxParticleSimulation::init(const char* materialName, int pageCount, int recordCapacity) {
    if (PcRenderTables* tables = PcRenderTables::current()) {
        vertexShaderRow_ = tables->vertexShaders.add(const_cast<char*>(VertexShaderName), nullptr);
        tables->vertexShaders.setUser(vertexShaderRow_, nullptr);
        pixelShaderRow_ = tables->pixelShaders.add(const_cast<char*>(PixelShaderName), nullptr);
        tables->pixelShaders.setUser(pixelShaderRow_, nullptr);
    }
    if (platform::Device* device = renderDevice()) {
        using platform::DeclType;
        using platform::DeclUsage;
        const platform::VertexElement elements[] = {
            {0, 0, DeclType::Float3, 0, DeclUsage::Position, 0},
            {0, 12, DeclType::Float1, 0, DeclUsage::TexCoord, 0},
            {0, 16, DeclType::Short4, 0, DeclUsage::TexCoord, 1},
            {0, 24, DeclType::Float3, 0, DeclUsage::TexCoord, 2},
            {0, 36, DeclType::UByte4, 0, DeclUsage::TexCoord, 3},
            {0, 40, DeclType::Color, 0, DeclUsage::Color, 0},
        };
        declaration_ = device->createVertexDeclaration(elements, std::uint32_t(std::size(elements)));
        for (int slot = 0; slot < CacheSlots; ++slot) {
            const std::uint32_t edge = slot < LargeSlots ? 32 : 16;
            cacheTextures_[std::size_t(slot)] =
                device->createTexture(edge, edge, 1, platform::usage::RenderTarget,
                                      platform::Format::A8R8G8B8, platform::Pool::Default);
        }
    }
    usable_ = loadMaterial(materialName);
    if (!usable_) {
        platform::trace(platform::TraceLevel::Warning, "Particles",
                        "no GPU particle material (%s_gpu or particles_gpu): GPU particles are not drawn",
                        materialName ? materialName : "");
        return 0;
    }
    dataItem_ = std::make_unique<XboxParticleSimDataItem>(this);
    holder_->setSurfaceData(dataItem_.get(), false);

    const int pagesWanted = std::max(pageCount, 1);
    pages_.assign(std::size_t(pagesWanted), ParticlePageRecord{});
    pageVertices_.assign(std::size_t(pagesWanted) * ParticlesPerPage, ParticlePageVertex{});
    records_.assign(std::size_t(std::max(recordCapacity, 1)), engine::ParticleSimulationRecord{});
    batches_.reserve(records_.size());
    drawScratch_.resize(ParticlesPerPage);

    // Every page passes through the packing once, so that its records are set.
    time_ = PrimingTime;
    const int rounds = pagesWanted * ParticlesPerPage / capacity() + 1;
    for (int i = 0; i < rounds; ++i) {
        addRecords(capacity());
        closeBatch(capacity());
        flush(false);
    }
    cacheFrames_.fill(-1);
    cacheDirty_.fill(false);
    nextSmallSlot_ = LargeSlots;
    nextLargeSlot_ = 0;
    drawnParticles_ = drawnPages_ = 0;
    time_ = 0.0f;
    fill_ = 1.0f;
    return 1;
}

bool XboxParticleSimulation::loadMaterial(const char* materialName) {
    std::string prefix = engine::materialFolderPrefix();
    std::string name = materialName ? materialName : "";
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    name += "_gpu";
    const auto known = [](const std::string& folder, const std::string& material) {
        engine::ParamFile file;
        engine::RenderStringTables* tables = engine::RenderStringTables::current();
        const std::string path = engine::folderJoined(folder, material.c_str());
        return tables && file.load(path + ".dxm");
    };
    std::string folder = prefix;
    std::string chosen = name;
    if (prefix.empty() || !known(prefix, name)) {
        folder = "Part\\";
        chosen = "particles_gpu";
        if (!known(folder, chosen)) return false;
    }
    holder_ = new XboxSurfaceGeometry;
    holder_->setMaterialByName(chosen.c_str(), &engine::shaderPassTemplates().standard, folder.c_str());
    return true;
}

int XboxParticleSimulation::loadParticleFile(const char* name) {
    std::string base = "Part\\";
    base += name ? name : "";
    std::string gpu = base;
    const std::size_t dot = gpu.rfind('.');
    if (dot != std::string::npos && dot > gpu.rfind('\\')) gpu.resize(dot);
    gpu += "_gpu.prt";
    engine::setFileExtension(base, ".prt");
    atlas_.clear();
    sizeClasses_.clear();
    framesMeasured_ = false;
    for (const std::string& path : {gpu, base}) {
        engine::ParamFile file;
        if (!file.load(path)) continue;
        std::string error;
        if (!atlas_.read(file, false, error)) {
            platform::trace(platform::TraceLevel::Warning, "Particles", "%s: %s", path.c_str(),
                            error.c_str());
            continue;
        }
        sizeClasses_.assign(std::size_t(atlas_.frameCount()), 16);
        return 1;
    }
    return 0;
}

void XboxParticleSimulation::enable() {
    if (enabled_ || !usable_) return;
    enabled_ = true;
    time_ = 0.0f;
}

int XboxParticleSimulation::tick(float seconds) {
    if (enabled_) time_ += seconds * 1000.0f;
    return 1;
}

void XboxParticleSimulation::expireAll() {
    if (!enabled_) return;
    for (ParticlePageRecord& page : pages_)
        page.expiry = 0.0f;
}

engine::ParticleSimulationRecord* XboxParticleSimulation::addRecords(int n) {
    if (n <= 0 || n > capacity() - recordsInUse_) return nullptr;
    engine::ParticleSimulationRecord* first = records_.data() + recordsInUse_;
    std::fill(first, first + n, engine::ParticleSimulationRecord{});
    recordsInUse_ += n;
    return first;
}

void XboxParticleSimulation::setColour(float r, float g, float b, float a) {
    const auto byte = [](float v) { return std::uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    colour_ = byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

void XboxParticleSimulation::setAlphaRange(float minimum, float maximum) {
    alphaMinimum_ = minimum;
    alphaMaximum_ = maximum;
}

void XboxParticleSimulation::setGravity(const Vec3& gravity) {
    gravity_[0] = gravity.x;
    gravity_[1] = gravity.y;
    gravity_[2] = gravity.z;
}

void XboxParticleSimulation::closeBatch(int) {
    if (recordsInUse_ <= openBatch_) return;
    ParticleBatchRecord batch;
    batch.first = openBatch_;
    batch.last = recordsInUse_ - 1;
    batch.slot = cacheSlot(records_[std::size_t(openBatch_)].frame);
    for (int i = 0; i < 3; ++i)
        batch.gravity[i] = gravity_[i] * 0.5f;
    batch.alphaMinimum = alphaMinimum_;
    batch.alphaMaximum = alphaMaximum_;
    batch.colour = colour_;
    batches_.push_back(batch);
    openBatch_ = recordsInUse_;
}

int XboxParticleSimulation::sizeClass(int frame) const {
    return frame >= 0 && frame < int(sizeClasses_.size()) ? sizeClasses_[std::size_t(frame)] : 16;
}

int XboxParticleSimulation::cacheSlot(int frame) {
    if (sizeClasses_.empty()) return 0;
    const bool large = sizeClass(frame) == 32;
    const int first = large ? 0 : LargeSlots, end = large ? LargeSlots : CacheSlots;
    for (int slot = first; slot < end; ++slot)
        if (cacheFrames_[std::size_t(slot)] == frame) return slot;
    int& next = large ? nextLargeSlot_ : nextSmallSlot_;
    const int slot = next;
    next = next + 1 < end ? next + 1 : first;
    cacheFrames_[std::size_t(slot)] = frame;
    cacheDirty_[std::size_t(slot)] = true;
    return slot;
}

void XboxParticleSimulation::markAllDirty() {
    for (int slot = 0; slot < CacheSlots; ++slot)
        if (cacheFrames_[std::size_t(slot)] >= 0) cacheDirty_[std::size_t(slot)] = true;
}

void XboxParticleSimulation::nextPage() {
    currentPage_ = (currentPage_ + 1) % int(pages_.size());
    pageFill_ = 0;
}

void XboxParticleSimulation::packBatch(ParticleBatchRecord& batch, bool write) {
    batch.processed = true;
    std::copy(std::begin(batch.gravity), std::end(batch.gravity), packGravity_);
    packAlphaMinimum_ = batch.alphaMinimum;
    packAlphaMaximum_ = batch.alphaMaximum;
    packColour_ = batch.colour;
    packSlot_ = batch.slot;
    int i = batch.first;
    while (i <= batch.last) {
        ParticlePageRecord& page = pages_[std::size_t(currentPage_)];
        const bool otherSlot = page.slot != packSlot_;
        const int n = std::min(ParticlesPerPage - pageFill_, batch.last - i + 1);
        float longest = 0.0f;
        ParticlePageVertex* out = pageVertices_.data() + std::size_t(currentPage_) * ParticlesPerPage;
        for (int k = 0; k < n; ++k) {
            const engine::ParticleSimulationRecord& r = records_[std::size_t(i + k)];
            longest = std::max(longest, r.initialAge + r.life);
            if (!write) continue;
            ParticlePageVertex& v = out[pageFill_ + k];
            std::copy(std::begin(r.start), std::end(r.start), v.start);
            v.birth = time_ - r.initialAge;
            for (int c = 0; c < 3; ++c)
                v.motion[c] = quantiseParticleMotion(r.velocity[c]);
            v.motion[3] = quantiseParticleMotion(r.growthRate);
            v.twiceSize = 2.0f * r.size;
            v.life = r.life;
            v.gravityY = packGravity_[1];
            v.alphaMinimum = alphaByte(packAlphaMinimum_);
            v.alphaMaximum = alphaByte(packAlphaMaximum_);
            v.colour = packColour_;
        }
        page.slot = packSlot_;
        std::copy(std::begin(packGravity_), std::end(packGravity_), page.gravity);
        page.alphaMinimum = packAlphaMinimum_;
        page.alphaMaximum = packAlphaMaximum_;
        page.colour = packColour_;
        page.expiry = std::max(page.expiry, time_ + longest);
        pageFill_ += n;
        i += n;
        if (write && (otherSlot || i > batch.last))
            for (int k = pageFill_; k < ParticlesPerPage; ++k)
                out[k].life = 0.0f;
        if (pageFill_ == ParticlesPerPage) nextPage();
    }
    // The next batch starts on a page of its own.
    if (pageFill_ > 0) nextPage();
}

void XboxParticleSimulation::flush(bool write) {
    if (pages_.empty()) return;
    for (std::size_t b = 0; b < batches_.size(); ++b) {
        if (batches_[b].processed) continue;
        // Batches of one frame slot go to consecutive pages, so one texture serves them.
        const int slot = batches_[b].slot;
        for (std::size_t c = b; c < batches_.size(); ++c)
            if (!batches_[c].processed && batches_[c].slot == slot) packBatch(batches_[c], write);
    }
    recordsInUse_ = 0;
    openBatch_ = 0;
    batches_.clear();
}

void XboxParticleSimulation::updateFrameTextures() {
    engine::BaseTextureMap* source = holder_ ? firstPassTexture(holder_->materialRow) : nullptr;
    if (!source || source->width <= 0 || source->height <= 0) return;
    const float width = float(source->width), height = float(source->height);
    if (!framesMeasured_) {
        framesMeasured_ = true;
        atlas_.normalise(width, height);
        for (int f = 0; f < int(sizeClasses_.size()); ++f) {
            const engine::ParticleFrameRect& r = atlas_.frame(f);
            sizeClasses_[std::size_t(f)] = int(width * (r.right() - r.left())) >= 18 ? 32 : 16;
        }
    }
    auto* map = dynamic_cast<XboxTextureMap*>(source);
    auto* texture = map ? dynamic_cast<platform::Texture*>(map->deviceTexture()) : nullptr;
    platform::Device* device = renderDevice();
    if (!texture || !device) return;
    platform::RefPtr<platform::Surface> from = texture->getSurfaceLevel(0);
    for (int slot = 0; slot < CacheSlots; ++slot) {
        if (!cacheDirty_[std::size_t(slot)] || cacheFrames_[std::size_t(slot)] < 0) continue;
        cacheDirty_[std::size_t(slot)] = false;
        platform::Texture* target = cacheTextures_[std::size_t(slot)].get();
        if (!target || !from) continue;
        const engine::ParticleFrameRect& r = atlas_.frame(cacheFrames_[std::size_t(slot)]);
        const auto texel = [](float v, float size) {
            return std::int32_t(std::clamp(std::lround(v * size), 0L, long(size)));
        };
        platform::Rect rect{
            texel(std::min(r.left(), r.right()), width), texel(std::min(r.top(), r.bottom()), height),
            texel(std::max(r.left(), r.right()), width), texel(std::max(r.top(), r.bottom()), height)};
        // An empty frame keeps whatever the slot held.
        if (rect.left >= rect.right || rect.top >= rect.bottom) continue;
        platform::RefPtr<platform::Surface> to = target->getSurfaceLevel(0);
        if (to)
            device->stretchRect(from.get(), &rect, to.get(), nullptr, platform::TextureFilterType::Linear);
    }
    if (!registeredForResets_) {
        registeredForResets_ = true;
        resetListener = this;
    }
}

void XboxParticleSimulation::render() {
    flush(true);
    if (!enabled_ || !holder_) return;
    updateFrameTextures();
    engine::RenderStringTables* tables = engine::RenderStringTables::current();
    engine::SurfaceMaterial* material = tables ? tables->materials.material(holder_->materialRow) : nullptr;
    engine::SurfaceShaderList* list = engine::SurfaceShaderList::global();
    if (!material || !list || material->passCount < 1) return;
    if (engine::SurfaceShaderPass* pass = list->pass(material->getPassSlot(0, nullptr))) {
        holder_->setSurfaceData(dataItem_.get(), false);
        pass->addRenderEntry(holder_, nullptr, nullptr, nullptr, nullptr);
    }
}

float XboxParticleSimulation::sizeFactor() {
    return std::sqrt(modeSizeScale());
}

void XboxParticleSimulation::draw() {
    platform::Device* device = renderDevice();
    PcRenderTables* tables = PcRenderTables::current();
    const engine::RenderTarget* target = engine::RenderTarget::current();
    const engine::Camera* camera = target ? target->camera : nullptr;
    RenderStateCache* cache = renderStateCache();
    drawnParticles_ = drawnPages_ = 0;
    if (!device || !tables || !camera || !declaration_) return;
    const VertexShaderRecord* program = tables->vertexShaders.record(vertexShaderRow_);
    if (!program || !program->variants[0]) return;
    const PixelShaderRecord* pixel = tables->pixelShaders.record(pixelShaderRow_);
    if (pixel) setCurrentPixelKind(pixel);
    if (cache) cache->setVertexKind(program->kind);
    device->setVertexShader(program->variants[0].get());
    device->setVertexDeclaration(declaration_.get());

    VertexShaderConstantTable& c = vertexShaderConstants();
    const float position[4] = {camera->position.x, camera->position.y, camera->position.z, 1};
    c.setRegisters(reg::CameraLocal, position, 1);
    engine::Matrix4 viewProjectionT;
    engine::transposeMatrix(viewProjectionT, camera->viewProjection);
    c.setRegisters(reg::ViewProjectionT, &viewProjectionT.m[0][0], 4);
    if (const auto* pcTarget = dynamic_cast<const XboxRenderTarget*>(target))
        c.setRegisters(reg::TargetVector, pcTarget->targetVector, 1);
    const float timing[4] = {time_, cameraPixelScale, 0.0f, 0.001f};
    c.setRegisters(-76, timing, 1);
    platform::Matrix identity, view, projection;
    std::memcpy(view.m, camera->view.m, sizeof view.m);
    std::memcpy(projection.m, camera->projection.m, sizeof projection.m);
    device->setTransform(platform::TransformState::World, identity);
    device->setTransform(platform::TransformState::View, view);
    device->setTransform(platform::TransformState::Projection, projection);

    const float w = float(camera->viewport.width), h = float(camera->viewport.height);
    const float displayAspect = camera->aspect != 0.0f ? camera->aspect : 1.0f;
    const float aspect = h > 0.0f ? (w / h) / displayAspect : 1.0f;
    const float k = camera->verticalScale != 0.0f ? 1.0f / camera->verticalScale : 1.0f;
    const float q = modeSizeScale();
    const float P = w * h * k * aspect * 0.0933333f * q;
    const engine::Game* game = engine::Game::instance();
    // A paused game draws the same picture each frame: the fill stays where it was.
    if (!game || !game->enginePaused())
        fill_ = XboxParticleManager::adaptFillFactor(fill_, game ? game->measuredFrameTime() : 0.0f);
    const float footprint = fill_ * P * q;
    const float sizes[4] = {1.0f / ParticleVelocityScale, std::sqrt(q),
                            footprint > 0.0f ? 1.0f / footprint : 0.0f, 0.0f};
    c.setRegisters(-72, sizes, 1);

    int boundSlot = -1;
    for (int p = 0; p < pageCount(); ++p) {
        const ParticlePageRecord& page = pages_[std::size_t(p)];
        if (!(page.expiry > time_)) continue;
        if (page.slot != boundSlot && page.slot >= 0 && page.slot < CacheSlots) {
            device->setTexture(0, cacheTextures_[std::size_t(page.slot)].get());
            boundSlot = page.slot;
        }
        const float gravity[4] = {page.gravity[0] * 0.5f, page.gravity[1] * 0.5f, page.gravity[2] * 0.5f,
                                  0.0f};
        const float zero[4] = {};
        const float alpha[4] = {page.alphaMinimum, page.alphaMaximum - page.alphaMinimum, 0.0f, 0.0f};
        c.setRegisters(-75, gravity, 1);
        c.setRegisters(-74, zero, 1);
        c.setRegisters(-73, alpha, 1);
        int live = 0;
        const ParticlePageVertex* in = pageVertices_.data() + std::size_t(p) * ParticlesPerPage;
        for (int i = 0; i < ParticlesPerPage; ++i)
            if (in[i].life != 0.0f) drawScratch_[std::size_t(live++)] = in[i];
        if (live == 0) continue;
        if (cache) {
            cache->applyPreset();
            cache->applyRenderStateNow(platform::rs::PointSpriteEnable, 1);
            cache->applyRenderStateNow(platform::rs::PointScaleEnable, 1);
            cache->applyRenderStateNow(platform::rs::PointScaleA, floatBits(0.0f));
            cache->applyRenderStateNow(platform::rs::PointScaleB, floatBits(0.0f));
            cache->applyRenderStateNow(platform::rs::PointScaleC, floatBits(PointScaleC));
            cache->applyRenderStateNow(platform::rs::PointSizeMin, floatBits(PointSizeMinimum));
            cache->applyRenderStateNow(platform::rs::PointSizeMax, floatBits(PointSizeMaximum));
        }
        device->drawPrimitiveUP(platform::PrimitiveType::PointList, std::uint32_t(live), drawScratch_.data(),
                                sizeof(ParticlePageVertex));
        drawnParticles_ += live;
        ++drawnPages_;
    }
    if (cache) {
        cache->applyRenderStateNow(platform::rs::PointSpriteEnable, 0);
        cache->applyRenderStateNow(platform::rs::PointScaleEnable, 0);
    }
}

} // namespace pc
