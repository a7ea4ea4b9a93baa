#include "engine/race/first_person_camera.h"

#include "engine/core/bit_field_registry.h"
#include "engine/core/data/param_file.h"
#include "engine/core/math/geometry.h"
#include "engine/core/math/math_random.h"
#include "engine/pc/display_mode.h"
#include "engine/race/first_person_camera_interface.h"
#include "engine/render/camera.h"
#include "platform/os/trace.h"

#include <cmath>

namespace engine {
namespace {

constexpr float MaxSteerLook = 0.5235987f; // 30 degrees into the turn

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

} // namespace

FirstPersonCamera::FirstPersonCamera()
    : interfaceMask(interfaceRegistry().getBit("FirstPersonCameraInterface", true)) {}

std::int32_t FirstPersonCamera::readPresets(ParamFile& file, const char* name) {
    Layout read[LayoutCount];
    for (int i = 0; i < LayoutCount; ++i) {
        Layout& l = read[i];
        file.selectSection(std::string(LayoutPrefixes[i]) + "Player");
        const Vec3 lookDefault{0.1f, 0.1f, 0.1f, 1.0f};
        file.readFloat("FOV", fieldOfView, &l.fov);
        file.readVector("OffsetFromBodyPoint", &eyeOffset, &l.offsetFromBodyPoint);
        file.readVector("LookFilter", &lookDefault, &l.lookFilter);
        file.readFloat("ShakeMagnitude", shakeMagnitude, &l.shakeMagnitude);
        file.readFloat("ShakePercentage", shakePercentage, &l.shakePercentage);
        // An eye driven by a number that is not finite would end nowhere.
        if (!std::isfinite(l.fov) || !finite(l.offsetFromBodyPoint) || !finite(l.lookFilter) ||
            !std::isfinite(l.shakeMagnitude) || !std::isfinite(l.shakePercentage)) {
            platform::trace(platform::TraceLevel::Warning, "Camera",
                            "first-person presets %s refused: %sPlayer "
                            "holds a number that is not finite",
                            name ? name : "", LayoutPrefixes[i]);
            return 0;
        }
    }
    for (int i = 0; i < LayoutCount; ++i)
        layouts[i] = read[i];
    layoutCount = LayoutCount;
    return 1;
}

std::int32_t FirstPersonCamera::loadPresets(const char* fileName) {
    if (!fileName || !*fileName) return 0;
    ParamFile file;
    if (!file.load(fileName)) return 0;
    return readPresets(file, fileName);
}

void FirstPersonCamera::copyPresets(const FirstPersonCamera& other) {
    for (int i = 0; i < LayoutCount; ++i)
        layouts[i] = other.layouts[i];
    layoutCount = other.layoutCount;
}

std::int32_t FirstPersonCamera::setup(const Vec3& offset, float fieldOfViewIn, float lookTimeConstant,
                                      std::int32_t layoutModeIn, const char* presetFile,
                                      const FirstPersonCamera* copyFrom) {
    layoutMode = layoutModeIn;
    fieldOfView = fieldOfViewIn;
    eyeOffset = offset;
    if (interface) interface->eyeOffset = offset;
    if (!lookFilter) lookFilter = std::make_unique<VectorFilter>(Vec3{0, 0, 0, 1}, lookTimeConstant, FltMax);
    if (copyFrom) {
        copyPresets(*copyFrom);
        return 1;
    }
    if (presetFile) return loadPresets(presetFile);
    return 1;
}

int FirstPersonCamera::layoutIndex(std::int32_t splitMode) {
    if (pc::displayState().aspectKind == 2) return splitMode < 2 ? 4 : 5;
    if (splitMode < 1) return 0;
    if (splitMode == 1) return 1;
    if (splitMode == 2) return 2;
    return 3;
}

void FirstPersonCamera::applyLayout(std::int32_t mode) {
    if (layoutCount == 0) return;
    const Layout& l = layouts[layoutIndex(mode)];
    fieldOfView = l.fov;
    eyeOffset = l.offsetFromBodyPoint;
    if (interface) interface->eyeOffset = eyeOffset;
    if (lookFilter) lookFilter->set(nullptr, &l.lookFilter, nullptr);
    shakePercentage = l.shakePercentage;
    shakeMagnitude = l.shakeMagnitude;
}

void FirstPersonCamera::readFrame(Vec3& eye, Vec3& forward, Vec3& up) const {
    const FirstPersonCameraInterface& f = *interface;
    eye = f.useFrameB ? f.eyePositionB : f.eyePositionA;
    forward = f.useFrameB ? f.eyeForwardB : f.eyeForwardA;
    up = f.useFrameB ? f.eyeUpB : f.eyeUpA;
}

int FirstPersonCamera::tick(float dt) {
    if (!interface || !camera || !lookFilter) return CameraBehavior::tick(dt);
    Vec3 eye, forward, frameUp;
    readFrame(eye, forward, frameUp);
    Vec3 look = forward;
    if (yaw == 0.0f) {
        // Into the turn, at most 30 degrees.
        const float angle = remapClamped(-interface->steering, -2.0f, MaxSteerLook, 2.0f, -MaxSteerLook);
        rotateVectorAboutAxis(angle, frameUp, forward, &look);
    } else {
        if (yaw < yawTarget)
            yaw = std::min(yaw + yawRate, yawTarget);
        else if (yaw > yawTarget)
            yaw = std::max(yaw - yawRate, yawTarget);
        if (yaw != 0.0f) rotateVectorAboutAxis(yaw, frameUp, forward, &look);
    }
    normalize3(look, look);
    if (cut) {
        lookFilter->set(&look, nullptr, nullptr);
        cut = 0;
    } else {
        lookFilter->update(look, look, dt);
    }
    // The eye shakes by a random direction of the layout's size.
    Vec3 shake{2 * random_.nextFloat() - 1, 2 * random_.nextFloat() - 1, 2 * random_.nextFloat() - 1, 0};
    normalize3(shake, shake);
    const float amount = shakeMagnitude * shakePercentage;
    eye = Vec3{eye.x + shake.x * amount, eye.y + shake.y * amount, eye.z + shake.z * amount, eye.w};
    Vec3 side, up;
    crossInto(side, look, frameUp);
    crossInto(up, side, look);
    normalize3(up, up);
    camera->setPose(&eye, &look, &up, nullptr, &fieldOfView);
    return CameraBehavior::tick(dt);
}

std::int32_t FirstPersonCamera::getInterfaceMask(std::int32_t index, std::uint32_t* bit) {
    if (index != 0) return 0;
    if (bit) *bit = interfaceMask;
    return 1;
}

void FirstPersonCamera::bindInterface(std::uint32_t bit, ActorInterface* offered) {
    if (!(bit & interfaceMask) || interface) return;
    auto* record = dynamic_cast<FirstPersonCameraInterface*>(offered);
    if (!record) return;
    interface = record;
    applyLayout(layoutMode);
}

void FirstPersonCamera::unbindInterface(std::uint32_t bit) {
    if (bit & interfaceMask) interface = nullptr;
}

void FirstPersonCamera::unbindAll() {
    interface = nullptr;
}

} // namespace engine
