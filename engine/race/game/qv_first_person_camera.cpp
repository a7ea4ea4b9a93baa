#include "engine/race/game/qv_first_person_camera.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/geometry.h"
#include "engine/core/math/trig_tables.h"
#include "engine/race/first_person_camera_interface.h"
#include "engine/render/camera.h"
#include "engine/world/terrain_surface.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::int32_t QvFirstPersonCamera::readPresets(ParamFile& file, const char* name) {
    if (!FirstPersonCamera::readPresets(file, name)) return 0;
    for (LayoutSwing& swing : layoutSwing)
        swing = LayoutSwing{};
    if (!file.selectSection("General")) return 0;
    float rollTime = 0.55f, yawTime = 0.85f;
    file.readFloat("ObjectRollFilter", 0.55f, &rollTime);
    file.readFloat("YawRateFilter", 0.85f, &yawTime);
    LayoutSwing read[LayoutCount];
    bool finite = std::isfinite(rollTime) && std::isfinite(yawTime);
    for (int i = 0; i < LayoutCount; ++i) {
        file.selectSection(std::string(LayoutPrefixes[i]) + "Player");
        file.readFloat("LookSwing", 1.0f, &read[i].lookSwing);
        file.readFloat("ObjectRollScale", 1.0f, &read[i].objectRollScale);
        finite = finite && std::isfinite(read[i].lookSwing) && std::isfinite(read[i].objectRollScale);
    }
    if (!finite) {
        platform::trace(platform::TraceLevel::Warning, "Camera",
                        "first-person presets %s: a swing or filter is not finite; swings of 1 kept",
                        name ? name : "");
        return 0;
    }
    objectRollFilter = rollTime;
    yawRateFilterTime = yawTime;
    std::copy(std::begin(read), std::end(read), std::begin(layoutSwing));
    if (rollFilter) rollFilter->set(FltMax, objectRollFilter, FltMax);
    if (yawRateFilter) yawRateFilter->set(FltMax, yawRateFilterTime, FltMax);
    return 1;
}

void QvFirstPersonCamera::copyPresets(const FirstPersonCamera& other) {
    if (const auto* game = dynamic_cast<const QvFirstPersonCamera*>(&other)) {
        std::copy(std::begin(game->layoutSwing), std::end(game->layoutSwing), std::begin(layoutSwing));
        objectRollFilter = game->objectRollFilter;
        yawRateFilterTime = game->yawRateFilterTime;
        if (rollFilter) rollFilter->set(FltMax, objectRollFilter, FltMax);
        if (yawRateFilter) yawRateFilter->set(FltMax, yawRateFilterTime, FltMax);
    }
    FirstPersonCamera::copyPresets(other);
}

std::int32_t QvFirstPersonCamera::setup(TerrainSurface* terrainIn, const Vec3& offset,
                                        std::int32_t layoutModeIn, const char* presetFileIn,
                                        float fieldOfViewIn, float lookTimeConstant,
                                        const QvFirstPersonCamera* copyFrom) {
    terrain = terrainIn;
    presetFile = presetFileIn ? presetFileIn : "";
    if (!rollFilter) rollFilter = std::make_unique<ScalarFilter>(0.0f, objectRollFilter, FltMax);
    if (!yawRateFilter) yawRateFilter = std::make_unique<ScalarFilter>(0.0f, yawRateFilterTime, FltMax);
    return FirstPersonCamera::setup(offset, fieldOfViewIn, lookTimeConstant, layoutModeIn, presetFileIn,
                                    copyFrom);
}

void QvFirstPersonCamera::setLayout(std::int32_t mode, const QvFirstPersonCamera* copyFrom,
                                    std::int32_t force) {
    if (mode != layoutMode || force) {
        layoutMode = mode;
        if (copyFrom)
            copyPresets(*copyFrom);
        else
            loadPresets(presetFile.c_str());
    }
    const LayoutSwing& swing = layoutSwing[layoutIndex(mode)];
    lookSwing = swing.lookSwing;
    objectRollScale = swing.objectRollScale;
    applyLayout(mode);
}

void QvFirstPersonCamera::activateBehavior(std::int32_t blend) {
    cut = blend == 0 ? 1 : 0;
    if (interface) {
        interface->firstPersonActive = 1;
        interface->setFirstPerson(1);
    }
    FirstPersonCamera::activateBehavior(blend);
}

void QvFirstPersonCamera::deactivateBehavior() {
    if (camera) {
        const float level = 0.0f;
        camera->setPose(nullptr, nullptr, nullptr, &level, nullptr);
    }
    if (interface) {
        interface->firstPersonActive = 0;
        interface->setFirstPerson(0);
    }
    GameObject::deactivate();
}

int QvFirstPersonCamera::tick(float dt) {
    if (!interface || !camera || !lookFilter || !rollFilter || !yawRateFilter)
        return CameraBehavior::tick(dt);
    const FirstPersonCameraInterface& f = *interface;
    Vec3 eye, forward, up;
    readFrame(eye, forward, up);
    const float target = f.special ? 0.0f : f.steering * lookSwing * 0.11f;
    if (cut) {
        rollFilter->set(f.rollAngle, FltMax, FltMax);
        yawRateFilter->set(target, FltMax, FltMax);
    }
    // The horizon stays level but for the share of the vehicle's roll the layout shows.
    if (f.rollAngle != FirstPersonCameraInterface::NoRoll) {
        Vec3 side, level;
        cross3(side, up, forward);
        side.y = 0.0f;
        normalize3(side, side);
        cross3(level, forward, side);
        const float rollTarget = f.special ? 0.0f : f.rollAngle * objectRollScale;
        const float roll = rollFilter->update(rollTarget, dt);
        rotateVectorAboutAxis(-roll, forward, level, &up);
    }
    yaw = wrapAngle(yawRateFilter->update(target, dt));
    Vec3 look;
    rotateVectorAboutAxis(yaw, up, forward, &look);
    normalize3(look, look);
    if (!f.special && !cut) {
        lookFilter->update(look, look, dt);
    } else {
        lookFilter->set(&forward, nullptr, nullptr);
        look = forward;
        cut = 0;
    }
    normalize3(look, look);
    // The eye stays clear of the ground.
    if (terrain) {
        const float clearance = std::max(camera->nearPlane * 2.1f, 1.5f);
        Vec3 ground = eye;
        terrain->getHeight(ground, nullptr, 0, nullptr);
        eye.y = std::max(eye.y, ground.y + clearance);
    }
    Vec3 side;
    crossInto(side, look, up);
    crossInto(up, side, look);
    normalize3(up, up);
    const float level = 0.0f;
    camera->setPose(&eye, &look, &up, &level, &fieldOfView);
    return CameraBehavior::tick(dt);
}

} // namespace engine
