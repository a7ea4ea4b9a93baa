#include "engine/pc/xbox_particle_manager.h"

#include "engine/core/game.h"
#include "engine/pc/display_mode.h"
#include "engine/pc/first_pass_texture.h"
#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/xbox_particle_simulation.h"
#include "engine/pc/xbox_surface_geometry.h"
#include "engine/render/camera.h"
#include "engine/render/fog_particle_emitter.h"
#include "engine/render/light_manager.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/render_target.h"
#include "engine/render/renderable_object.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/surface_material.h"
#include "engine/render/surface_shader_list.h"
#include "engine/render/texture_map.h"
#include "platform/gfx/device.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace pc {

using engine::Particle;
using engine::Vec3;

namespace {

constexpr std::uint32_t ScreenFvf =
    platform::fvf::XyzRhw | platform::fvf::Diffuse | platform::fvf::Specular | platform::fvf::Tex1;
constexpr float CornerOffsets[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
// The corners of the two triangles of a quad.
constexpr int QuadCorners[6] = {0, 1, 2, 0, 2, 3};
// Frames slower than this shrink the fill factor.
constexpr float SlowFrame = 0.034f;

// The fades of a particle whose emitter has gone or has no parameters: the file's defaults.
struct Fades {
    float fadeInTillPercentAge, fadeInInverse, fadeOutFromPercentAge, fadeOutInverse;
};
constexpr Fades DefaultFades{0.25f, 4.0f, 0.75f, 4.0f};

// The video mode's vertical factor of the particle size.
float verticalModeFactor(float k) {
    const std::int32_t mode = displayState().videoMode;
    if (mode == 2 || mode == 3) return 2.0f * k;
    if (mode == 4) return k;
    return 1.0f;
}

} // namespace

std::uint32_t particleColourByte(float c) {
    if (c >= 1.0f) return 255;
    if (!(c > 0.0f)) return 0; // NaN too
    return static_cast<std::uint32_t>(c * 255.0f + 0.5f);
}

ParticleScreenParams particleScreenParams(const engine::Camera& camera,
                                          const std::uint32_t templateColours[4], float targetWidth,
                                          float targetHeight, float fillFactor) {
    ParticleScreenParams out;
    std::memcpy(out.viewProjection, camera.viewProjection.m, sizeof out.viewProjection);
    const float w = float(camera.viewport.width), h = float(camera.viewport.height);
    const float displayAspect = camera.aspect != 0.0f ? camera.aspect : 1.0f;
    const float aspect = h > 0.0f ? (w / h) / displayAspect : 1.0f;
    const float k = camera.verticalScale != 0.0f ? 1.0f / camera.verticalScale : 1.0f;
    const float s = camera.pixelScale;
    const float P = w * h * k * aspect * 0.016f * 1.33333f;
    out.scaleX = 1.2f * s;
    out.scaleY = 1.2f * verticalModeFactor(k) * s;
    const float footprint = 1.44f * P * fillFactor;
    out.fade = footprint > 0.0f ? 1.0f / footprint : std::numeric_limits<float>::max();
    out.width = targetWidth;
    out.height = targetHeight;
    // Corners 2 and 3 share the template's third colour.
    const int templateIndex[4] = {0, 1, 2, 2};
    for (int c = 0; c < 4; ++c) {
        const std::uint32_t colour = templateColours[templateIndex[c]];
        for (int i = 0; i < 3; ++i)
            out.cornerColour[c][i] = float((colour >> (16 - 8 * i)) & 0xFFu) * 1.5f / 255.0f;
    }
    return out;
}

ParticleScreenVertex transformParticleVertex(const ParticleSourceVertex& in, const ParticleScreenParams& p) {
    const auto& m = p.viewProjection;
    float clip[4];
    for (int i = 0; i < 4; ++i)
        clip[i] = in.x * m[0][i] + in.y * m[1][i] + in.z * m[2][i] + m[3][i];
    const float rhw = 1.0f / clip[3];
    const float sx = in.size * p.scaleX * rhw;
    const float sy = in.size * p.scaleY * rhw;
    // Particles that cover much of the screen fade; a fully faded one collapses to a point.
    const float alpha = in.alpha * (1.0f - sx * sy * p.fade);
    const float keep = alpha < 0.0f ? 0.0f : 1.0f;
    const int corner = std::clamp(int(in.corner), 0, 3);
    const float halfW = p.width * 0.5f, halfH = p.height * 0.5f;
    ParticleScreenVertex out;
    out.x = halfW + halfW * clip[0] * rhw + CornerOffsets[corner][0] * sx * keep;
    out.y = halfH - halfH * clip[1] * rhw + CornerOffsets[corner][1] * sy * keep;
    out.z = clip[2] * rhw;
    out.rhw = 1.0f;
    const float* c = p.cornerColour[corner];
    out.diffuse = particleColourByte(std::min(alpha, 1.0f)) << 24 | particleColourByte(c[0]) << 16 |
                  particleColourByte(c[1]) << 8 | particleColourByte(c[2]);
    out.u = in.u;
    out.v = in.v;
    return out;
}

void XboxParticleDataItem::draw() {
    if (manager) manager->drawParticles();
}

XboxParticleManager::XboxParticleManager(bool active) : ParticleManager(active) {}

XboxParticleManager::~XboxParticleManager() {
    if (holder_) {
        holder_->setSurfaceData(nullptr, false);
        holder_->release();
    }
    delete dataItem_;
}

float& XboxParticleManager::fillFactor() {
    static float fill = 1.0f;
    return fill;
}

float XboxParticleManager::adaptFillFactor(float fill, float frameSeconds) {
    fill += frameSeconds > SlowFrame ? -0.05f : 0.05f;
    return std::clamp(fill, 0.2f, 1.0f);
}

XboxParticleManager* XboxParticleManager::init(const char* particleFile, const char* materialName,
                                               int capacity, int useGpu, int gpuPages, int gpuCapacity) {
    ParticleManager::init(particleFile, materialName, capacity, useGpu, gpuPages, gpuCapacity);
    if (!dataItem_) dataItem_ = new XboxParticleDataItem(this);
    if (holder_) holder_->setSurfaceData(dataItem_, false);
    const int particles = this->capacity();
    alphaVertices_.assign(std::size_t(particles) * 6, ParticleSourceVertex{});
    additiveCapacity_ = int(float(particles) * 0.5f);
    additiveVertices_.assign(std::size_t(additiveCapacity_) * 6, ParticleSourceVertex{});
    screen_.clear();
    alphaBuffer_.reset();
    additiveBuffer_.reset();
    fillFactor() = 1.0f;
    return this;
}

void XboxParticleManager::loadMaterial(const char* name) {
    if (holder_) {
        holder_->setSurfaceData(nullptr, false);
        holder_->release();
    }
    holder_ = new XboxSurfaceGeometry;
    holder_->setMaterialByName(name, &engine::shaderPassTemplates().standard,
                               engine::materialFolderPrefix().c_str());
    if (dataItem_) holder_->setSurfaceData(dataItem_, false);
}

bool XboxParticleManager::particleTextureSize(float& width, float& height) {
    const engine::BaseTextureMap* texture = holder_ ? firstPassTexture(holder_->materialRow) : nullptr;
    if (!texture || texture->width <= 0 || texture->height <= 0) return false;
    width = float(texture->width);
    height = float(texture->height);
    return true;
}

engine::ParticleSimulation* XboxParticleManager::createSimulation(const char* materialName, int pageCount,
                                                                  int capacity) {
    auto* simulation = new XboxParticleSimulation;
    // Without a particle material the simulation stays, disabled for good.
    simulation->init(materialName, pageCount, capacity);
    return simulation;
}

int XboxParticleManager::tick(float seconds) {
    drawnThisFrame = 0;
    return ParticleManager::tick(seconds);
}

engine::SurfaceShaderPass* XboxParticleManager::particlePass() const {
    engine::RenderStringTables* tables = engine::RenderStringTables::current();
    engine::SurfaceMaterial* material =
        tables && holder_ ? tables->materials.material(holder_->materialRow) : nullptr;
    engine::SurfaceShaderList* list = engine::SurfaceShaderList::global();
    if (!material || !list || material->passCount < 1) return nullptr;
    return list->pass(material->getPassSlot(0, nullptr));
}

int XboxParticleManager::prepareGeometry() {
    if (liveCount() < 1 || (oncePerFrame && drawnThisFrame)) return 1;
    const engine::RenderTarget* target = engine::RenderTarget::current();
    const engine::Camera* camera = target ? target->camera : nullptr;
    if (!camera || buckets_.empty()) return 1;
    const float range = camera->farPlane - camera->nearPlane;
    const float invRange = range != 0.0f ? 1.0f / range : 0.0f;
    ++bucketStamp_;
    queued_ = 0;
    lowestBucket_ = std::numeric_limits<std::int32_t>::max();
    highestBucket_ = 0;
    additiveCount_ = 0;
    const auto& v = camera->view.m;
    const int bucketCount = int(buckets_.size());
    for (int i = 0; i < liveCount(); ++i) {
        Particle* p = liveParticle(i);
        const Vec3& at = p->position;
        const float depth = at.x * v[0][2] + at.y * v[1][2] + at.z * v[2][2] + v[3][2];
        // Split screen shares the buffers between views: nothing is culled by depth then.
        if (!oncePerFrame && (depth > camera->farPlane || depth < camera->nearPlane)) continue;
        // A position that is not a number sorts nearest rather than anywhere.
        const float scaled = depth * invRange;
        const float t = scaled > 0.0f ? (scaled < 1.0f ? scaled : 1.0f) : 0.0f;
        const int bucket = int(t * float(bucketCount - 1));
        if (bucket >= bucketCount) continue;
        engine::ParticleBucket& b = buckets_[std::size_t(bucket)];
        if (b.stamp != bucketStamp_) {
            b.stamp = bucketStamp_;
            b.head = p;
            p->bucketNext = nullptr;
        } else {
            p->bucketNext = b.head;
            b.head = p;
        }
        ++queued_;
        lowestBucket_ = std::min(lowestBucket_, bucket);
        highestBucket_ = std::max(highestBucket_, bucket);
    }
    if (queued_ > 0) lightTemplate(*camera);
    return 1;
}

void XboxParticleManager::lightTemplate(const engine::Camera& camera) {
    const engine::LightManager* lights = engine::LightManager::current();
    if (!litTemplate || !lights) {
        for (engine::ParticleQuadVertex& q : quadTemplate)
            q.colour = 0x80808080u;
        return;
    }
    // The quad faces the camera from 100 feet ahead of it.
    Vec3 forward = camera.forward, up = camera.up, side;
    engine::normalize3(forward, forward);
    const Vec3 back{-forward.x, -forward.y, -forward.z, 0};
    engine::cross3(side, up, back);
    engine::normalize3(side, side);
    engine::Matrix4 basis = engine::IdentityMatrix4;
    const Vec3 rows[4] = {side, up, back,
                          Vec3{camera.position.x + 100.0f * forward.x, camera.position.y + 100.0f * forward.y,
                               camera.position.z + 100.0f * forward.z, 1}};
    for (int r = 0; r < 4; ++r) {
        basis.m[r][0] = rows[r].x;
        basis.m[r][1] = rows[r].y;
        basis.m[r][2] = rows[r].z;
        basis.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    float normals[4][3];
    for (int i = 0; i < 4; ++i) {
        normals[i][0] = quadNormals[i].x;
        normals[i][1] = quadNormals[i].y;
        normals[i][2] = quadNormals[i].z;
    }
    std::uint8_t records[4][32] = {};
    lights->computeVertexColours(basis, 4, normals, int(sizeof normals[0]), records, 0);
    for (int i = 0; i < 4; ++i) {
        std::uint32_t colour;
        std::memcpy(&colour, records[i] + 16, 4);
        quadTemplate[i].colour = colour & 0x00FFFFFFu;
    }
}

int XboxParticleManager::render3D() {
    if (engine::ParticleSimulation* s = simulation()) {
        auto* gpu = static_cast<XboxParticleSimulation*>(s);
        const engine::RenderTarget* target = engine::RenderTarget::current();
        if (gpu->isEnabled() && target && target->camera) {
            gpu->cameraPixelScale = target->camera->pixelScale;
            gpu->render();
        }
    }
    const bool none = liveCount() <= 0 || queued_ <= 0;
    if (none && warmed_) return 1;
    if (none) {
        alphaCount_ = additiveCount_ = 0;
    } else if (!(oncePerFrame && drawnThisFrame)) {
        buildVertices();
        drawnThisFrame = 1;
    }
    engine::SurfaceShaderPass* pass = particlePass();
    if (pass && holder_) {
        holder_->setSurfaceData(dataItem_, false);
        pass->addRenderEntry(holder_, nullptr, nullptr, nullptr, nullptr);
    }
    return 1;
}

float XboxParticleManager::particleAlpha(const Particle& p, float base, const Vec3& camera) const {
    const engine::ParticleEmitterParams* params = p.emitter ? p.emitter->params() : nullptr;
    const Fades r = params ? Fades{params->fadeInTillPercentAge, params->fadeInInverse,
                                   params->fadeOutFromPercentAge, params->fadeOutInverse}
                           : DefaultFades;
    const float f = p.age * p.inverseLife;
    if (p.flags & engine::ParticleFades) {
        if ((p.flags & engine::ParticleFadesIn) && f < r.fadeInTillPercentAge)
            return base * f * r.fadeInInverse;
        if (f > r.fadeOutFromPercentAge)
            return base * (1.0f - (f - r.fadeOutFromPercentAge) * r.fadeOutInverse);
        return 1.0f;
    }
    if (p.flags & engine::ParticleFadesIn)
        return f < r.fadeInTillPercentAge ? base * f * r.fadeInInverse : 1.0f;
    if (p.flags & engine::ParticleFadeNonLinear) {
        const float ratio = p.size != 0.0f ? p.initialSize / p.size : 0.0f;
        return base * f * ratio * ratio * ratio;
    }
    if (p.flags & engine::ParticlePersistent) {
        Vec3 d;
        engine::sub3(d, p.position, camera);
        const float d2 = engine::dot3(d, d);
        float a = 1.0f - f;
        if (const auto* fog = dynamic_cast<const engine::FogParticleEmitter*>(p.emitter);
            fog && d2 < fog->fadeDistanceSquared)
            a = d2 * a * fog->fadeDistanceSquaredInverse;
        return base * a;
    }
    return base;
}

void XboxParticleManager::addQuad(const Particle& p, float alpha, std::vector<ParticleSourceVertex>& stream,
                                  int index) {
    const engine::ParticleFrameRect& rect = atlas().frame(p.frame);
    float left = rect.left(), right = rect.right(), top = rect.top(), bottom = rect.bottom();
    if (p.flags & engine::ParticleMirrorX) std::swap(left, right);
    if (p.flags & engine::ParticleMirrorY) std::swap(top, bottom);
    const float uv[4][2] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
    ParticleSourceVertex* out = stream.data() + std::size_t(index) * 6;
    for (int i = 0; i < 6; ++i) {
        const int c = QuadCorners[i];
        out[i] = ParticleSourceVertex{p.position.x, p.position.y, p.position.z, uv[c][0],
                                      uv[c][1],     float(c),     p.size,       alpha};
    }
}

void XboxParticleManager::buildVertices() {
    alphaCount_ = 0;
    additiveCount_ = 0;
    const engine::RenderTarget* target = engine::RenderTarget::current();
    const Vec3 camera = target && target->camera ? target->camera->position : Vec3{0, 0, 0, 1};
    const int alphaRoom = int(alphaVertices_.size() / 6);
    for (int b = highestBucket_; b >= 0 && b < int(buckets_.size()); --b) {
        const engine::ParticleBucket& bucket = buckets_[std::size_t(b)];
        if (bucket.stamp != bucketStamp_) continue;
        for (const Particle* p = bucket.head; p; p = p->bucketNext) {
            bool additive = false;
            float base = 1.0f;
            if (p->flags & engine::ParticleGlows) {
                additive = true;
                base = atlas().glowScalar();
            } else if (p->flags & engine::ParticleAdditive) {
                additive = true;
            }
            // Past the additive room the particle is blended with the others.
            if (additive && additiveCount_ >= additiveCapacity_) additive = false;
            const float alpha = particleAlpha(*p, base, camera);
            if (additive) {
                addQuad(*p, alpha, additiveVertices_, additiveCount_++);
            } else if (alphaCount_ < alphaRoom) {
                addQuad(*p, alpha, alphaVertices_, alphaCount_++);
            }
        }
    }
}

bool XboxParticleManager::ensureBuffers() {
    platform::Device* device = renderDevice();
    if (!device) return false;
    const auto make = [device](platform::RefPtr<platform::VertexBuffer>& buffer, std::size_t vertices) {
        if (buffer || vertices == 0) return;
        buffer = device->createVertexBuffer(std::uint32_t(vertices * sizeof(ParticleScreenVertex)),
                                            platform::usage::Dynamic | platform::usage::WriteOnly, ScreenFvf,
                                            platform::Pool::Default);
    };
    make(alphaBuffer_, alphaVertices_.size());
    make(additiveBuffer_, additiveVertices_.size());
    return (alphaBuffer_ || alphaVertices_.empty()) && (additiveBuffer_ || additiveVertices_.empty());
}

void XboxParticleManager::drawParticles() {
    platform::Device* device = renderDevice();
    const engine::RenderTarget* target = engine::RenderTarget::current();
    const engine::Camera* camera = target ? target->camera : nullptr;
    if (!device || !camera || !ensureBuffers()) return;
    if (!warmed_ && alphaCount_ + additiveCount_ == 0) {
        drawStates(false);
        warmed_ = true;
        return;
    }
    warmed_ = true;
    const engine::Game* game = engine::Game::instance();
    // A paused game draws the same picture each frame: the fill stays where it was.
    if (!game || !game->enginePaused())
        fillFactor() = adaptFillFactor(fillFactor(), game ? game->measuredFrameTime() : 0.0f);
    std::uint32_t templateColours[4];
    for (int i = 0; i < 4; ++i)
        templateColours[i] = quadTemplate[i].colour;
    const platform::PresentParameters present = device->presentParameters();
    const ParticleScreenParams params =
        particleScreenParams(*camera, templateColours, float(present.backBufferWidth),
                             float(present.backBufferHeight), fillFactor());

    screen_.resize(std::size_t(alphaCount_ + additiveCount_) * 6);
    const auto transform = [&](const std::vector<ParticleSourceVertex>& in, int count, std::size_t at,
                               platform::VertexBuffer* buffer) {
        for (std::size_t i = 0; i < std::size_t(count) * 6; ++i)
            screen_[at + i] = transformParticleVertex(in[i], params);
        if (!buffer || count == 0) return;
        void* locked = nullptr;
        const std::uint32_t bytes = std::uint32_t(count) * 6 * sizeof(ParticleScreenVertex);
        if (buffer->lock(0, bytes, &locked, platform::lock::Discard) == platform::Result::Ok && locked) {
            std::memcpy(locked, screen_.data() + at, bytes);
            buffer->unlock();
        }
    };
    transform(alphaVertices_, alphaCount_, 0, alphaBuffer_.get());
    transform(additiveVertices_, additiveCount_, std::size_t(alphaCount_) * 6, additiveBuffer_.get());

    drawStates(true);
}

void XboxParticleManager::drawStates(bool withParticles) {
    platform::Device* device = renderDevice();
    RenderStateCache* cache = renderStateCache();
    if (cache) cache->applyPreset();
    device->setVertexShader(nullptr);
    device->setFVF(ScreenFvf);
    const auto blend = [&](platform::Blend destination) {
        if (cache) {
            cache->applyRenderStateNow(platform::rs::SrcBlend, std::uint32_t(platform::Blend::SrcAlpha));
            cache->applyRenderStateNow(platform::rs::DestBlend, std::uint32_t(destination));
        } else {
            device->setRenderState(platform::rs::SrcBlend, std::uint32_t(platform::Blend::SrcAlpha));
            device->setRenderState(platform::rs::DestBlend, std::uint32_t(destination));
        }
    };
    if (!withParticles) {
        // One triangle of no area at each blend: nothing drawn, the states' programs built.
        const ParticleScreenVertex none[3] = {};
        for (platform::Blend destination : {platform::Blend::One, platform::Blend::InvSrcAlpha}) {
            blend(destination);
            device->drawPrimitiveUP(platform::PrimitiveType::TriangleList, 1, none, sizeof none[0]);
        }
        return;
    }
    if (additiveCount_ > 0 && additiveBuffer_) {
        blend(platform::Blend::One);
        device->setStreamSource(0, additiveBuffer_.get(), 0, sizeof(ParticleScreenVertex));
        device->drawPrimitive(platform::PrimitiveType::TriangleList, 0, std::uint32_t(additiveCount_) * 2);
    }
    if (alphaCount_ > 0 && alphaBuffer_) {
        blend(platform::Blend::InvSrcAlpha);
        device->setStreamSource(0, alphaBuffer_.get(), 0, sizeof(ParticleScreenVertex));
        device->drawPrimitive(platform::PrimitiveType::TriangleList, 0, std::uint32_t(alphaCount_) * 2);
    }
}

} // namespace pc
