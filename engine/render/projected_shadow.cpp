#include "engine/render/projected_shadow.h"

#include "engine/core/math/trig_tables.h"
#include "engine/render/light_manager.h"
#include "engine/render/material_string_table.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/render_target.h"
#include "engine/render/renderable_object.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/surface_geometry.h"
#include "engine/render/surface_material.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float RadiansToDegrees = 57.29578f;
constexpr float DefaultShadowIntensity = 169.0f;

// 2 acos(d / sqrt(r^2 + d^2)) in degrees, with the sign of r.
float coneDegrees(float radius, float distance) {
    const float c = distance / std::sqrt(radius * radius + distance * distance);
    const float degrees = 2.0f * tableAcos(c) * RadiansToDegrees;
    return radius < 0.0f ? -degrees : degrees;
}

ShadowCasterMaker gCasterMaker = nullptr;
ShadowReceiverMakers gReceiverMakers;

} // namespace

bool ProjectedShadow::shadowsBegun = false;

ShadowCasterMaker setShadowCasterMaker(ShadowCasterMaker maker) {
    const ShadowCasterMaker previous = gCasterMaker;
    gCasterMaker = maker;
    return previous;
}

ShadowReceiverMakers setShadowReceiverMakers(ShadowReceiverMakers makers) {
    const ShadowReceiverMakers previous = gReceiverMakers;
    gReceiverMakers = makers;
    return previous;
}

const ShadowReceiverMakers& shadowReceiverMakers() {
    return gReceiverMakers;
}

ShadowReceiver::~ShadowReceiver() {
    if (listedWith_) listedWith_->removeReceiver(this);
}

int ShadowCaster::draw(ProjectedShadow& shadow) {
    if (!object) return 0;
    const int count = object->geometryCount(level);
    for (int i = 0; i < count; ++i)
        if (SurfaceGeometry* g = object->geometry(level, i))
            g->queueForRender(nullptr, object, shadow.shadowMaterial, 1.0f);
    return count;
}

ProjectedShadow::ProjectedShadow(bool activeFlag) : GameObject(activeFlag) {}

ProjectedShadow::~ProjectedShadow() {
    // Receivers may outlive the shadow: they forget it rather than reach a freed one.
    const std::vector<ShadowReceiver*> listed = std::move(receivers);
    receivers.clear();
    for (ShadowReceiver* r : listed)
        r->shadowGone();
    RenderStringTables* tables = RenderStringTables::current();
    // Passes that name the camera fall back to the drawing camera once it is gone.
    if (tables && cameraRow >= 0 && camera && tables->cameraNames.column(cameraRow, 0) == camera)
        tables->cameraNames.setColumn(cameraRow, 0, nullptr);
    if (camera) camera->release();
    if (SurfaceMaterial* m = tables ? tables->materials.material(shadowMaterial) : nullptr)
        if (m->prologue && m->prologue->dataItem == preamble.get()) m->prologue->dataItem = nullptr;
    if (tables && shadowMaterial >= 0) tables->materials.releaseObject(shadowMaterial);
}

ProjectedShadow* ProjectedShadow::init(const char* name) {
    materialName = folderJoined(materialFolderPrefix(), name ? name : "");
    preamble = std::make_unique<ShadowPreambleDataItem>(this);
    if (RenderStringTables* tables = RenderStringTables::current()) {
        // Named before the material loads, whose passes look the camera up by row.
        cameraRow = tables->cameraNames.add(name ? name : "", camera);
        int row = tables->materials.findMaterial(materialName.c_str(), 0);
        if (row < 0) row = tables->materials.add(materialName.c_str(), nullptr);
        tables->materials.setUser(row, &shaderPassTemplates().standard);
        shadowMaterial = row;
    }
    return this;
}

int ProjectedShadow::setLight(Vec3& position, Vec3& direction, std::int32_t kind) {
    if (kind != ShadowProjection::KindPoint && kind != ShadowProjection::KindDirectional) return 0;
    normalize3(direction, direction);
    Vec3 right, upVector;
    cross3(right, UnitY, direction);
    // A light straight up or down has no side from the vertical: any level one will do.
    if (lengthSquared3(right) < 1e-12f) right = UnitX;
    normalize3(right, right);
    cross3(upVector, direction, right);
    if (kind == ShadowProjection::KindDirectional) scale3(position, direction, -LightDistance);
    position.w = 1.0f;
    lightPosition = position;
    lightDirection = direction;
    lightUp = upVector;
    if (camera) camera->setPose(&position, &direction, &upVector, nullptr, nullptr);
    cameraKind = kind;
    return 1;
}

void ProjectedShadow::addReceiver(ShadowReceiver* receiver) {
    if (!receiver || std::find(receivers.begin(), receivers.end(), receiver) != receivers.end()) return;
    if (receiver->listedWith_ && receiver->listedWith_ != this)
        receiver->listedWith_->removeReceiver(receiver);
    receivers.push_back(receiver);
    receiver->listedWith_ = this;
}

void ProjectedShadow::removeReceiver(ShadowReceiver* receiver) {
    const auto at = std::find(receivers.begin(), receivers.end(), receiver);
    if (at == receivers.end()) return;
    receivers.erase(at);
    receiver->shadowGone();
}

void ProjectedShadow::addCaster(RenderableObject* object, std::int32_t maximumLevel) {
    if (!object) return;
    if (casterCount_ >= std::int32_t(casters_.size())) casters_.emplace_back();
    std::unique_ptr<ShadowCaster>& slot = casters_[std::size_t(casterCount_)];
    if (slot)
        slot->repoint(object);
    else
        slot.reset(gCasterMaker ? gCasterMaker(object) : new ShadowCaster(object));
    slot->level = std::max(0, std::min(object->lodCount() - 1, maximumLevel));
    ++casterCount_;
}

int ProjectedShadow::removeCaster(RenderableObject* object) {
    for (std::int32_t i = casterCount_ - 1; i >= 0; --i) {
        if (casters_[std::size_t(i)]->object != object) continue;
        for (std::int32_t j = i; j + 1 < casterCount_; ++j) {
            casters_[std::size_t(j)]->repoint(casters_[std::size_t(j + 1)]->object);
            casters_[std::size_t(j)]->level = casters_[std::size_t(j + 1)]->level;
        }
        --casterCount_;
        break;
    }
    if (casterCount_ == 0) active = 0;
    return casterCount_;
}

void ProjectedShadow::clearCasters() {
    casterCount_ = 0;
    active = 0;
}

int ProjectedShadow::isAllowed(std::int32_t key) const {
    return std::find(excludedKeys.begin(), excludedKeys.end(), key) == excludedKeys.end() ? 1 : 0;
}

int ProjectedShadow::tick(float seconds) {
    if (casterCount_ > 0) {
        tooFar = 0;
        fitted = 0;
        for (ShadowReceiver* r : receivers)
            r->prepared = 0;
    }
    return GameObject::tick(seconds);
}

bool ProjectedShadow::createCamera() {
    RenderTarget* target = RenderTarget::current();
    std::int32_t w = 128, h = 128;
    RenderStringTables* tables = RenderStringTables::current();
    if (const SurfaceMaterial* m = tables ? tables->materials.material(shadowMaterial) : nullptr)
        if (m->prologue && m->prologue->targetWidth && m->prologue->targetHeight) {
            w = std::int32_t(m->prologue->targetWidth);
            h = std::int32_t(m->prologue->targetHeight);
        }
    textureWidth = w;
    textureHeight = h;
    auto* made = new ShadowCamera;
    // The camera takes its screen from the render target: the shadow texture's size for now.
    std::uint32_t savedWidth = 0, savedHeight = 0;
    if (target) {
        savedWidth = target->width, savedHeight = target->height;
        target->width = std::uint32_t(w), target->height = std::uint32_t(h);
    }
    const float aspect = target ? target->display().aspect : 4.0f / 3.0f;
    GameObject* ok = made->init(aspect, w, h); // releases the camera when it fails
    if (target) target->width = savedWidth, target->height = savedHeight;
    if (!ok) return false;
    camera = made;
    if (tables && cameraRow >= 0) tables->cameraNames.setColumn(cameraRow, 0, camera);
    camera->setFieldOfView(StartFieldOfView);
    camera->setPose(&lightPosition, &lightDirection, &lightUp, nullptr, nullptr);
    mipLevels = std::int32_t(std::log2(float(std::max(w, 1))));
    textureRect[0] = textureRect[1] = 0;
    textureRect[2] = w - 1;
    textureRect[3] = h - 1;
    return true;
}

void ProjectedShadow::fit() {
    Vec3 lo{FltMax, FltMax, FltMax, 1}, hi{-FltMax, -FltMax, -FltMax, 1};
    for (std::int32_t i = 0; i < casterCount_; ++i) {
        RenderableObject* o = casters_[std::size_t(i)]->object;
        Vec3 c, e;
        o->getHierarchyLocalBounds(&c, &e);
        const Matrix4& M = o->worldMatrix();
        Vec3 wc;
        transformPoint(wc, c, M);
        for (int a = 0; a < 3; ++a) {
            const float ext =
                std::fabs(e.x * M.m[0][a]) + std::fabs(e.y * M.m[1][a]) + std::fabs(e.z * M.m[2][a]);
            (&lo.x)[a] = std::min((&lo.x)[a], (&wc.x)[a] - ext);
            (&hi.x)[a] = std::max((&hi.x)[a], (&wc.x)[a] + ext);
        }
    }
    boxMin = lo;
    boxMax = hi;
    for (int a = 0; a < 3; ++a) {
        (&centre.x)[a] = ((&lo.x)[a] + (&hi.x)[a]) * 0.5f;
        (&halfExtent.x)[a] = ((&hi.x)[a] - (&lo.x)[a]) * 0.5f;
    }
    centre.w = halfExtent.w = 1.0f;
    scaledRadius = length3(halfExtent) * radiusScale;
    inverseScaledRadius = scaledRadius != 0.0f ? 1.0f / scaledRadius : 0.0f;
    const float s = inverseScaledRadius;
    if (cameraKind == ShadowProjection::KindDirectional) {
        Vec3 eye;
        const auto eyeFromCentre = [&] {
            scale3(eye, camera->forward, -LightDistance);
            add3(eye, eye, centre);
            eye.w = 1.0f;
        };
        eyeFromCentre();
        camera->setFieldOfView(coneDegrees(scaledRadius, LightDistance));
        camera->updateMatrices();
        eyeFromCentre();
        camera->setPose(&eye, nullptr, nullptr, nullptr, nullptr);
        camera->updateMatrices();
        camera->projection = IdentityMatrix4;
        camera->projection.m[0][0] = camera->projection.m[1][1] = s;
    } else {
        Vec3 v;
        sub3(v, centre, camera->position);
        camera->setFieldOfView(coneDegrees(scaledRadius, length3(v)));
        camera->lookAt(centre, UnitY);
        camera->updateMatrices();
    }
    // The casters are drawn inside a one-texel clear border (the receivers clamp to it), so
    // the light's square covers the texture less those two texels.
    const auto inner = [](std::int32_t size) { return size > 2 ? float(size - 2) / float(size) : 1.0f; };
    Matrix4 T = IdentityMatrix4;
    T.m[0][0] = 0.5f * s * inner(textureWidth);
    T.m[1][1] = -0.5f * s * inner(textureHeight);
    T.m[3][0] = T.m[3][1] = 0.5f;
    multiplyMatrix4(worldToTexture, camera->view, T);
}

float ProjectedShadow::objectFade() const {
    return std::clamp(
        (cameraDistanceSquared - fadeStartSquared) / (rangeSquared - fadeStartSquared + 0.0001f), 0.0f, 1.0f);
}

void ProjectedShadow::updateProjection() {
    ShadowProjection& p = projection_;
    p.casterCentre = centre;
    if (camera) {
        p.position = camera->position;
        p.forward = camera->forward;
        p.up = camera->up;
        p.farDistance = camera->farPlane;
    }
    p.cameraKind = cameraKind;
    p.textureWidth = float(textureWidth);
    p.scaledRadius = scaledRadius;
    p.worldToTexture = worldToTexture;
    p.fade[0] = cameraDistanceSquared;
    p.fade[1] = fadeStartSquared;
    p.fade[2] = rangeSquared;
    const LightManager* lights = LightManager::current();
    // A strength that is not a number lays no shadow.
    const float share = strength >= 0.0f ? std::min(strength, 1.0f) : 0.0f;
    p.intensity =
        (lights && lights->shadowColourEnabled ? lights->shadowIntensity : DefaultShadowIntensity) * share;
    for (int i = 0; i < 3; ++i)
        p.colour[i] = lights ? lights->shadowColour[i] : 0.0f;
    p.active = active != 0;
    p.inFadeRange = !tooFar;
    p.hasCasters = casterCount_ > 0;
}

int ProjectedShadow::prepareGeometry() {
    if (casterCount_ == 0) return GameObject::prepareGeometry();
    if (!camera && !createCamera()) return 0;
    if (!fitted) {
        fit();
        fitted = 1;
    }
    const RenderTarget* target = RenderTarget::current();
    if (target && target->camera) {
        Vec3 d;
        sub3(d, target->camera->position, centre);
        cameraDistanceSquared = lengthSquared3(d);
    }
    if (cameraDistanceSquared > rangeSquared) {
        tooFar = 1;
    } else {
        // Receivers that read the projection lay this frame's fit, not the last one's.
        updateProjection();
        tooFar = 0;
        active = 0;
        for (ShadowReceiver* r : receivers) {
            if (!r->prepared) {
                r->update();
                r->prepared = 1;
            }
            active |= r->isReceiving() ? 1 : 0;
        }
    }
    updateProjection();
    return GameObject::prepareGeometry();
}

int ProjectedShadow::render3D() {
    if (!shadowsBegun) {
        shadowsBegun = true;
        active = 0;
    } else if (active && !tooFar && camera) {
        multiplyMatrix4(camera->viewProjection, camera->view, camera->projection);
        if (RenderStringTables* tables = RenderStringTables::current())
            if (SurfaceMaterial* m = tables->materials.material(shadowMaterial))
                if (m->prologue) m->prologue->dataItem = preamble.get();
        for (std::int32_t i = 0; i < casterCount_; ++i)
            casters_[std::size_t(i)]->draw(*this);
    } else if (tooFar) {
        active = 0;
    }
    tooFar = 0;
    return GameObject::render3D();
}

} // namespace engine
