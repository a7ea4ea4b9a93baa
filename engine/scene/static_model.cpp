#include "engine/scene/static_model.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/string_helpers.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/render/renderable_object.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/scene_records.h"
#include "engine/scene/scene_views.h"
#include "engine/scene/terrain.h"

#include <algorithm>
#include <cmath>

namespace engine {

NameMaskTable& classMaskTable() {
    static NameMaskTable table;
    return table;
}

int& cameraFlashModelCounter() {
    static int counter = 0;
    return counter;
}

namespace {

std::uint32_t maskOf(const char* name) {
    return classMaskTable().getMask(name);
}

void place(RenderableObject* r, const Vec3& position, const Vec3& forward, const Vec3& up) {
    Matrix4 m;
    basisFromVectors(m, position, forward, up, 1, 1);
    r->setLocalMatrix(m);
}

int lightingModeOf(const std::string& text) {
    if (equalsNoCase(text, "default")) return 0;
    if (equalsNoCase(text, "dynamic")) return 1;
    return 2;
}

} // namespace

StaticModel::StaticModel(bool active) : GameObject(active) {
    static const std::uint32_t mask = maskOf("StaticModel");
    typeMask = mask;
}

int StaticModel::read(ParamFile* file, BasicScene* scene) {
    if (file == nullptr) {
        return 0;
    }
    scene_ = scene;
    modelName = readParamText(*file, "SLT", "none");
    if (stristr(modelName.c_str(), "cameraflash") != nullptr) {
        // Only every fourth camera flash of a scene is made.
        if (++cameraFlashModelCounter() % 4 != 0) {
            return 0;
        }
    }
    position = readParamVector(*file, "Position", Vec3{0, 0, 0, 1});
    lookVector = readParamVector(*file, "LookVector", Vec3{0, 0, 1, 1});
    upVector = readParamVector(*file, "UpVector", Vec3{0, 1, 0, 1});
    lightingMode = lightingModeOf(readParamText(*file, "LightingType", "default"));
    allowShadowReceiving = readParamInt(*file, "AllowShadowReceiving", 0);
    allowMultipleZones = readParamInt(*file, "AllowMultipleZones", 0);
    enabled = readParamInt(*file, "StartEnabled", 1);
    isAnimated = readParamInt(*file, "IsAnimated", 0);
    useBackfaceCull = readParamInt(*file, "UseBackfaceCull", 0);
    collisionOnly = readParamInt(*file, "CollisionOnly", 0);
    zone = indexFromNumber(readParamInt(*file, "Zone", 1));
    ignoreFarClip = readParamInt(*file, "IgnoreFarClip", 0);
    refName = readParamText(*file, "RefName", "").substr(0, 31);
    background = readParamInt(*file, "Background", 0);
    if (collisionOnly == 1) {
        return 0;
    }
    RenderableObject* r = createRenderableObject(true);
    if (r == nullptr || r->load(modelName.c_str(), isAnimated, lightingMode) == nullptr) {
        return 0; // a renderable that cannot load releases itself
    }
    renderable = r;
    if (allowShadowReceiving != 0) {
        r->modeFlags |= RenderableObject::ModeShadowReceiver;
    } else {
        r->modeFlags &= static_cast<std::uint8_t>(~RenderableObject::ModeShadowReceiver);
    }
    constexpr std::uint8_t IgnoreFarClipFlag = 0x20;
    if (ignoreFarClip != 0) {
        r->renderFlags |= IgnoreFarClipFlag;
        r->drawFlags &= static_cast<std::uint8_t>(~RenderableObject::DrawDistanceCulling);
    } else {
        r->renderFlags &= static_cast<std::uint8_t>(~IgnoreFarClipFlag);
        r->drawFlags |= RenderableObject::DrawDistanceCulling;
    }
    r->setName(modelName.c_str());
    place(r, position, lookVector, upVector);
    if (isAnimated == 0 && scene != nullptr) {
        r->insertIntoSearchTree(scene->getRenderSearchNode(zone), SearchStatic, allowMultipleZones != 0);
    }
    if (background != 0) {
        r->drawFlags |= RenderableObject::DrawFromParameter;
    }
    addChild(r, 0);
    if (enabled == 0) {
        r->searchFlags |= SearchFlagHidden;
        deactivate();
    }
    if (!refName.empty() && scene != nullptr) {
        scene->registerStaticModelName(refName.c_str(), this);
    }
    return 1;
}

CameraFollowingModel::CameraFollowingModel(bool active) : StaticModel(active) {
    static const std::uint32_t mask = maskOf("CameraFollowingModel");
    typeMask = mask;
}

int CameraFollowingModel::read(ParamFile* file, BasicScene* scene) {
    if (!StaticModel::read(file, scene)) {
        return 0;
    }
    for (int i = 0; i < 4; ++i) {
        renderLoopCamera[i] =
            readParamInt(*file, ("RenderLoop" + std::to_string(i + 1) + "Camera").c_str(), i == 0 ? 1 : 0);
    }
    faceCamera = readParamInt(*file, "FaceCamera", 0);
    followCamera = readParamInt(*file, "FollowCamera", 0);
    minDistance = readParamFloat(*file, "MinDistance", 0.0f);
    maxDistance = readParamFloat(*file, "MaxDistance", 0.0f);
    fadeDistance = readParamFloat(*file, "FadeDistance", 0.0f);
    lockedAxis = readParamVector(*file, "LockedAxis", Vec3{0, 0, 0, 1});
    maxTiltAngle = readParamFloat(*file, "MaxTiltAngle", 0.0f);
    maxVelocity = readParamFloat(*file, "MaxVelocity", 0.0f);
    return 1;
}

bool CameraFollowingModel::fadeAt(float d, float minD, float maxD, float fade, float* opacity) {
    *opacity = 1.0f;
    if (minD > 0.0f) {
        if (d < minD) {
            return false;
        }
        if (d < minD + fade) {
            *opacity = (d - minD) / fade;
        }
    }
    if (maxD > 0.0f) {
        if (d > maxD) {
            return false;
        }
        if ((minD == 0.0f || d > minD + fade) && d > maxD - fade) {
            *opacity = (maxD - d) / fade;
        }
    }
    return true;
}

namespace {

void rotateAbout(Vec3& v, const Vec3& axis, float angle) {
    Matrix4 r = IdentityMatrix4;
    rotationMatrixFromAxisAngle(angle, axis, &r);
    Vec3 out;
    transformVector3(out, v, r);
    v = Vec3{out.x, out.y, out.z, v.w};
}

// The up vector made perpendicular to forward.
Vec3 perpendicularUp(const Vec3& forward, const Vec3& up) {
    const float k = dot3(up, forward);
    Vec3 u{up.x - forward.x * k, up.y - forward.y * k, up.z - forward.z * k, 0};
    normalize3(u, u);
    return u;
}

} // namespace

int CameraFollowingModel::prepareGeometry() {
    SceneViews* sceneViews = scene_ != nullptr ? scene_->views : nullptr;
    if (renderable != nullptr && (faceCamera != 0 || followCamera != 0) && sceneViews != nullptr &&
        !sceneViews->followingSuspended()) {
        const int v = std::clamp(sceneViews->currentView(), 0, 3);
        const int n = renderLoopCamera[v];
        SceneCameraPose pose;
        if (n >= 1 && sceneViews->cameraPose(std::min(n, 4), &pose)) {
            ViewState& state = views[v];
            Vec3 forward = lookVector, up = upVector;
            if (followCamera != 0 || faceCamera == 0) {
                state.previousPosition = position;
                if (faceCamera != 0) {
                    forward = pose.forward;
                    up = pose.up;
                } else if (maxTiltAngle > 0.0f) {
                    if (!state.initialised) {
                        state.previousForward = lookVector;
                        state.previousUp = upVector;
                        state.position = pose.position;
                        state.initialised = true;
                    }
                    const float dt = sceneViews->frameTime();
                    Vec3 velocity{0, 0, 0, 0};
                    if (dt > 0.0f) {
                        velocity = Vec3{(pose.position.x - state.position.x) / dt,
                                        (pose.position.y - state.position.y) / dt,
                                        (pose.position.z - state.position.z) / dt, 0};
                    }
                    const float s = length3(velocity);
                    forward = state.previousForward;
                    up = state.previousUp;
                    if (s > 0.0f && maxVelocity > 0.0f) {
                        const float tilt =
                            std::min(s, maxVelocity) / maxVelocity * maxTiltAngle * 0.01745329f;
                        Vec3 dir, axis;
                        normalize3(dir, velocity);
                        cross3(axis, dir, UnitY);
                        normalize3(axis, axis);
                        if (lengthSquared3(axis) > 0.0f) {
                            rotateAbout(forward, axis, -tilt);
                            rotateAbout(up, axis, -tilt);
                        }
                    }
                }
                state.position = pose.position;
                position = pose.position;
            } else {
                Vec3 d{position.x - pose.position.x, position.y - pose.position.y,
                       position.z - pose.position.z, 0};
                const float distance = length3(d);
                normalize3(d, d);
                const bool free = lockedAxis.x == 0.0f && lockedAxis.y == 0.0f && lockedAxis.z == 0.0f;
                if (free) {
                    forward = d;
                    up = perpendicularUp(d, UnitY);
                } else {
                    Vec3 axis;
                    normalize3(axis, lockedAxis);
                    const auto project = [&](const Vec3& w) {
                        const float k = dot3(w, axis);
                        Vec3 p{w.x - axis.x * k, w.y - axis.y * k, w.z - axis.z * k, 0};
                        normalize3(p, p);
                        return p;
                    };
                    const Vec3 from = project(lookVector), to = project(d);
                    Vec3 turn;
                    cross3(turn, from, to);
                    if (lengthSquared3(turn) > 0.0f) {
                        normalize3(turn, turn);
                        const float angle = std::acos(std::clamp(dot3(from, to), -1.0f, 1.0f));
                        rotateAbout(forward, turn, angle);
                        rotateAbout(up, turn, angle);
                        up = perpendicularUp(forward, up);
                    }
                }
                float opacity = 1.0f;
                if (fadeAt(distance, minDistance, maxDistance, fadeDistance, &opacity)) {
                    renderable->searchFlags &= static_cast<std::uint8_t>(~SearchFlagHidden);
                    renderable->setOpacity(opacity);
                } else {
                    renderable->searchFlags |= SearchFlagHidden;
                }
            }
            lookVector = forward;
            upVector = up;
            place(renderable, position, forward, up);
            renderable->removeFromSearch();
            renderable->insertIntoSearchTree(scene_->getRenderSearchNode(pose.zone), SearchStatic,
                                             allowMultipleZones != 0);
        }
    }
    return GameObject::prepareGeometry();
}

ShelledStaticModel::ShelledStaticModel(bool active) : StaticModel(active) {
    static const std::uint32_t mask = maskOf("ShelledStaticModel");
    typeMask = mask;
}

int ShelledStaticModel::read(ParamFile* file, BasicScene* scene) {
    if (!StaticModel::read(file, scene)) {
        return 0;
    }
    shellCount = readParamInt(*file, "NumberOfShells", 0);
    shellSpacing = readParamFloat(*file, "ShellSpacing", 0.0f);
    for (int i = 1; i <= shellCount && i <= 256; ++i) {
        auto* shell = new StaticModel(true);
        if (!shell->read(file, scene)) {
            shell->release();
            continue;
        }
        shell->position.y = position.y + static_cast<float>(i) * shellSpacing;
        place(shell->renderable, shell->position, shell->lookVector, shell->upVector);
        shell->renderable->updateSearchPosition();
        shells.push_back(shell);
        shellMaterials.push_back(readParamText(*file, ("Shell" + std::to_string(i)).c_str(), ""));
        addChild(shell, shell->getEventMask());
    }
    return 1;
}

TerrainScreenSpaceStaticModel::TerrainScreenSpaceStaticModel(bool active) : StaticModel(active) {
    static const std::uint32_t mask = maskOf("TerrainScreenSpaceStaticModel");
    typeMask = mask;
}

int TerrainScreenSpaceStaticModel::prepareGeometry() {
    Terrain* terrain = scene_ != nullptr ? scene_->terrain : nullptr;
    if (placed == 0 && renderable != nullptr && terrain != nullptr) {
        placed = 1;
        Vec3 worldCentre, worldHalf, localCentre, localHalf;
        renderable->getWorldBounds(&worldCentre, &worldHalf);
        renderable->getHierarchyLocalBounds(&localCentre, &localHalf);
        Vec3 ground = worldCentre;
        terrain->getHeight(ground, nullptr, 0, nullptr);
        Vec3 local;
        renderable->worldPointToLocal(local, Vec3{worldCentre.x, ground.y, worldCentre.z, 1});
        // The box always reaches the ground, whatever the view.
        const Vec3 half{localHalf.x, 1000.0f, localHalf.z, 1};
        renderable->setOwnBounds(Vec3{localCentre.x, local.y, localCentre.z, 1}, half, length3(half));
        renderable->updateBounds();
        renderable->updateSearchPosition();
    }
    return GameObject::prepareGeometry();
}

} // namespace engine
