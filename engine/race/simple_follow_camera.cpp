#include "engine/race/simple_follow_camera.h"

#include "engine/anim/camera_interface.h"
#include "engine/core/bit_field_registry.h"
#include "engine/core/data/param_file.h"
#include "engine/core/game.h"
#include "engine/core/math/geometry.h"
#include "engine/pc/control_interface.h"
#include "engine/pc/display_mode.h"
#include "engine/physics/collision_query.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/race/camera_ray.h"
#include "engine/race/player.h"
#include "engine/render/camera.h"
#include "engine/world/terrain_surface.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace engine {
namespace {

// The button sub-kind of the binding lookups.
constexpr std::int32_t ButtonSubKind = 10;
constexpr std::size_t MaxFileName = 127;
// A surface whose normal rises more steeply than this is a floor to the camera (slopes up to 45 degrees).
constexpr float FloorNormalY = 0.7f;

// Time constants that are not positive keep the filter's own: a preset's zero means no
// setting, and the filter would refuse it anyway.
Vec3 usableTimeConstants(const Vec3& t) {
    const auto keep = [](float v) { return v > 0.0f ? v : FltMax; };
    return Vec3{keep(t.x), keep(t.y), keep(t.z), t.w};
}

} // namespace

float wrapFollowAngle(float angle) {
    if (angle > Pi)
        angle -= TwoPi;
    else if (angle < -Pi)
        angle += TwoPi;
    return angle;
}

float reduceFollowAngle(float angle) {
    return wrapFollowAngle(std::fmod(angle, TwoPi));
}

SimpleFollowCamera::SimpleFollowCamera()
    : cameraInterfaceBit(interfaceRegistry().getBit("CameraInterface", true)) {}

SimpleFollowCamera::~SimpleFollowCamera() {
    if (ray) {
        ray->removeFromSearch();
        ray->release();
    }
}

void SimpleFollowCamera::activateBehavior(std::int32_t blend) {
    if (ray) {
        rayHit = 0;
        ray->activate();
        ray->removeFromSearch();
        if (searchNode) ray->addToSearchNode(searchNode, SearchDynamic, true);
    }
    CameraBehavior::activateBehavior(blend);
}

void SimpleFollowCamera::deactivateBehavior() {
    if (ray) {
        ray->removeFromSearch();
        ray->deactivate();
    }
    CameraBehavior::deactivateBehavior();
}

void SimpleFollowCamera::createCollisionRay(const Vec3& start, SearchNode* node) {
    makeRay(start, node);
}

void SimpleFollowCamera::makeRay(const Vec3& start, SearchNode* node) {
    if (!ray) ray = createCameraRay(this, &SimpleFollowCamera::onRayHit, start);
    ray->removeFromSearch();
    if (node) ray->addToSearchNode(node, SearchDynamic, true);
    ray->deactivate();
    if (!query) {
        query = std::make_unique<CollisionQuery>();
        query->allocate(192, 30.0f, 100.0f);
    }
}

void SimpleFollowCamera::onRayHit(CollisionObject* self, CollisionObject*) {
    auto* camera = static_cast<SimpleFollowCamera*>(self->owner);
    if (camera && takeNearerCameraRayHit(camera->ray, camera->rayHit, camera->hitFraction_, camera->hitPoint,
                                         camera->hitNormal))
        camera->rayHit = 1;
}

std::int32_t SimpleFollowCamera::nextPreset() {
    if (presetCount_ == 1) return selectPreset(0);
    for (std::int32_t step = 1; step <= presetCount_; ++step) {
        const std::int32_t i = (currentPreset + step) % presetCount_;
        if (presets_[std::size_t(i)].cycleThruThisPreset) return selectPreset(i);
    }
    return -1;
}

std::int32_t SimpleFollowCamera::previousPreset() {
    if (presetCount_ == 1) return selectPreset(0);
    for (std::int32_t step = 1; step <= presetCount_; ++step) {
        const std::int32_t i = ((currentPreset - step) % presetCount_ + presetCount_) % presetCount_;
        if (presets_[std::size_t(i)].cycleThruThisPreset) return selectPreset(i);
    }
    return -1;
}

void SimpleFollowCamera::saveOffsets() {
    savedOffsets[0] = distanceOffset;
    savedOffsets[1] = yawOffset;
    savedOffsets[2] = pitchOffset;
    savedOffsets[3] = fovOffset;
}

void SimpleFollowCamera::restoreOffsets() {
    distanceOffset = savedOffsets[0];
    yawOffset = savedOffsets[1];
    pitchOffset = savedOffsets[2];
    fovOffset = savedOffsets[3];
}

std::int32_t SimpleFollowCamera::clearOffsets() {
    distanceOffset = yawOffset = pitchOffset = fovOffset = 0.0f;
    return 0;
}

std::int32_t SimpleFollowCamera::selectPreset(std::int32_t index) {
    if (presetCount_ <= 0) return -1;
    if (index < 0 || index >= presetCount_) index = 0;
    const std::int32_t previous = currentPreset >= 0 && currentPreset < presetCount_ ? currentPreset : 0;
    currentPreset = index;
    previousPresetIndex = previous;
    const FollowPreset& now = presets_[std::size_t(index)];
    if (!now.cycleThruThisPreset)
        saveOffsets();
    else if (presets_[std::size_t(previous)].cycleThruThisPreset)
        clearOffsets();
    else
        // Back from a view outside the cycle, such as looking back.
        restoreOffsets();
    setLookFilter(nullptr, &now.lookFilters);
    setPositionFilter(nullptr, &now.positionFilters);
    return previousPresetIndex;
}

void SimpleFollowCamera::setLookFilter(const Vec3* value, const Vec3* timeConstants) {
    if (!lookFilter) return;
    const Vec3 t = timeConstants ? usableTimeConstants(*timeConstants) : Vec3{};
    lookFilter->set(value, timeConstants ? &t : nullptr, nullptr);
}

void SimpleFollowCamera::setPositionFilter(const Vec3* value, const Vec3* timeConstants) {
    if (!positionFilter) return;
    const Vec3 t = timeConstants ? usableTimeConstants(*timeConstants) : Vec3{};
    positionFilter->set(value, timeConstants ? &t : nullptr, nullptr);
}

std::int32_t SimpleFollowCamera::constrainPosition(Vec3&, const Vec3&, std::int32_t, std::int32_t) {
    return 1;
}

float SimpleFollowCamera::getLookGroundOffset(const Vec3&) {
    return 0.0f;
}

float SimpleFollowCamera::getFieldOfView() {
    const FollowPreset* p = currentPresetRecord();
    if (!p) return 0.0f;
    const float fov = p->fov + fovOffset;
    if (fov > p->maxFov) {
        fovOffset = p->maxFov - p->fov;
        return p->maxFov;
    }
    if (fov < p->minFov) {
        fovOffset = p->minFov - p->fov;
        return p->minFov;
    }
    return fov;
}

std::int32_t SimpleFollowCamera::loadPresets(const char* fileName, SimpleFollowCamera* source) {
    if (source && source != this) return copyPresets(source);
    if (!fileName || !*fileName) return 0;
    ParamFile file;
    if (!file.load(fileName)) return 0;
    std::string prefix =
        followSectionPrefix(followAspectWord(pc::displayState().aspectKind), followSplitWord(splitMode));
    int count = countFollowPresets(file, prefix);
    if (count == 0) {
        if (prefix.find("4x3") != std::string::npos) return 0;
        // A display without its own views takes the 4x3 ones of the same split.
        prefix = "4x3" + prefix.substr(prefix.find('/'));
        count = countFollowPresets(file, prefix);
        if (count == 0) return 0;
    }
    // Read aside first: a damaged file leaves the table as it was.
    // Keys a section lacks keep what the table holds; a table too small starts from zeros.
    std::vector<FollowPreset> table(static_cast<std::size_t>(count));
    if (std::size_t(count) <= presets_.size())
        std::copy(presets_.begin(), presets_.begin() + count, table.begin());
    for (int n = 1; n <= count; ++n) {
        std::string reason;
        if (!readFollowPreset(file, prefix, n, table[std::size_t(n - 1)], &reason)) {
            platform::trace(platform::TraceLevel::Warning, "Camera", "camera presets %s refused: %s",
                            fileName, reason.c_str());
            return 0;
        }
    }
    if (!growPresets(count)) return 0;
    std::copy(table.begin(), table.end(), presets_.begin());
    presetFileName.assign(fileName, std::min(std::strlen(fileName), MaxFileName));
    selectPreset(currentPreset);
    return 1;
}

std::int32_t SimpleFollowCamera::copyPresets(SimpleFollowCamera* source) {
    if (!source || source == this) return 0;
    if (!growPresets(source->presetCount_)) return 0;
    std::copy(source->presets_.begin(), source->presets_.begin() + source->presetCount_, presets_.begin());
    presetFileName = source->presetFileName.substr(0, MaxFileName);
    selectPreset(currentPreset);
    return 1;
}

std::int32_t SimpleFollowCamera::init(const Vec3& start, SearchNode* node, float fovFilterTime,
                                      const char* fileName, float rollFilterTime, std::int32_t withRay,
                                      float /*reverseSpeedThreshold*/, std::int32_t splitModeIn,
                                      SimpleFollowCamera* source) {
    splitMode = splitModeIn;
    searchNode = node;
    const Vec3 zero{0, 0, 0, 1};
    if (!lookFilter) lookFilter = std::make_unique<VectorFilter>(zero, 0.1f, FltMax);
    if (!positionFilter) positionFilter = std::make_unique<VectorFilter>(zero, 0.1f, FltMax);
    if (!fovFilter) fovFilter = std::make_unique<ScalarFilter>(80.0f, fovFilterTime, FltMax);
    if (!rollFilter) rollFilter = std::make_unique<ScalarFilter>(0.0f, rollFilterTime, FltMax);
    if (withRay) createCollisionRay(start, node);
    return loadPresets(fileName, source);
}

std::int32_t SimpleFollowCamera::findPreset(const char* name) const {
    if (!name) return -1;
    for (std::int32_t i = 0; i < presetCount_; ++i)
        if (::strcasecmp(presets_[std::size_t(i)].name, name) == 0) return i;
    return -1;
}

std::int32_t SimpleFollowCamera::growPresets(std::int32_t count) {
    if (count < 0) return 0;
    if (std::size_t(count) > presets_.size()) presets_.assign(std::size_t(count), FollowPreset{});
    presetCount_ = count;
    return 1;
}

const FollowPreset* SimpleFollowCamera::currentPresetRecord() const {
    if (currentPreset < 0 || currentPreset >= presetCount_) return nullptr;
    return &presets_[std::size_t(currentPreset)];
}

float SimpleFollowCamera::actionValue(const PlayerInput& input, std::int32_t action) const {
    const auto* owner = dynamic_cast<const Player*>(player);
    const pc::ControlInterface* bindings = controls ? controls : owner ? owner->controlInterface() : nullptr;
    if (!bindings || !input.controls) return 0.0f;
    const std::int32_t index =
        bindings->getBinding(pc::InputBinding{action, InputKindController, ButtonSubKind, input.port});
    if (index < 0 || index >= Player::ControlCount) return 0.0f;
    return input.controls[index].value;
}

void SimpleFollowCamera::applyControls(const PlayerInput& input) {
    // Action 33 is the field of view's; these cameras keep theirs, so it never counts as held.
    const bool zoom = actionValue(input, ActionZoom) > 0.0f;
    const float x = input.axis[2], y = input.axis[3];
    if (zoom) {
        distanceOffset += y * 0.3f;
        return;
    }
    yawOffset = wrapFollowAngle(yawOffset - x * 0.05f);
    const float t = y * -0.05f;
    // At the lowest clearance the camera cannot be pushed further into the ground.
    if (!(t < 0.0f && heldAtMinimumHeight)) pitchOffset = wrapFollowAngle(pitchOffset + t);
}

std::int32_t SimpleFollowCamera::getInterfaceMask(std::int32_t index, std::uint32_t* bit) {
    if (index != 0) return 0;
    if (bit) *bit = cameraInterfaceBit;
    return 1;
}

void SimpleFollowCamera::bindInterface(std::uint32_t bit, ActorInterface* interface) {
    if (target || !(bit & cameraInterfaceBit)) return;
    auto* record = dynamic_cast<CameraInterface*>(interface);
    if (!record || (record->capabilities & requiredCapabilities) != requiredCapabilities) return;
    target = record;
    referenceSpeed = record->referenceSpeed;
}

void SimpleFollowCamera::unbindInterface(std::uint32_t bit) {
    if (bit & cameraInterfaceBit) target = nullptr;
}

void SimpleFollowCamera::unbindAll() {
    target = nullptr;
}

std::int32_t SimpleFollowCamera::keepClear(Vec3& position, const Vec3& reference, std::int32_t allowLift,
                                           std::int32_t trackHeight, float c) {
    // A floor that is a model (a stadium's) holds the camera as the terrain does: the player cannot
    // push it on down through the floor and round under the vehicle.
    bool onFloor = false;
    if (ray) {
        Vec3 start = rayHit ? safePoint : reference;
        rayHit = 0;
        Vec3 d;
        sub3(d, position, start);
        const float squared = lengthSquared3(d);
        if (squared != 0.0f) {
            Vec3 u;
            normalize3(u, d);
            // One foot back, so that a ray starting on a wall still sees it.
            start = Vec3{start.x - u.x, start.y - u.y, start.z - u.z, start.w};
            safePoint = start;
            Vec3 end = position;
            if (squared < c * c)
                end = Vec3{start.x + u.x * 2 * c, start.y + u.y * 2 * c, start.z + u.z * 2 * c, 1};
            const Vec3 ends[2] = {start, end};
            ray->updateRays(ends, nullptr);
            ray->updateSearchPosition();
            hitFraction_ = 1.0f;
            if (query) {
                query->gatherNearby(ray, SearchBothMethods);
                ray->collideWithCandidates(query.get(), 1);
            }
            if (rayHit) {
                position = Vec3{hitPoint.x + hitNormal.x * 2 * c, hitPoint.y + hitNormal.y * 2 * c,
                                hitPoint.z + hitNormal.z * 2 * c, hitPoint.w};
                onFloor = hitNormal.y > FloorNormalY;
            }
        }
    }
    if (terrain) {
        Vec3 ground = position;
        terrain->getHeight(ground, nullptr, 0, nullptr);
        position.y = std::min(position.y, ceiling);
        if (position.y - ground.y < c) {
            if (trackHeight) heldAtMinimumHeight = 1;
            if (!allowLift) return 0;
            position.y = ground.y + c;
            return 1;
        }
    }
    if (trackHeight) heldAtMinimumHeight = onFloor ? 1 : 0;
    return 1;
}

float SimpleFollowCamera::groundRaise(const Vec3& probe) {
    Vec3 ground = probe;
    if (terrain) terrain->getHeight(ground, nullptr, 0, nullptr);
    if (ground.y > probe.y)
        lookGroundOffset = (ground.y - probe.y) * 0.6f;
    else
        lookGroundOffset *= 0.02f;
    return lookGroundOffset;
}

Vec3 SimpleFollowCamera::bodyPoint(const FollowPreset& p) const {
    const CameraInterface& t = *target;
    const Vec3& o = p.offsetFromBodyPoint;
    Vec3 b{t.position.x + o.z * t.forward.x + o.y * t.up.x, t.position.y + o.z * t.forward.y + o.y * t.up.y,
           t.position.z + o.z * t.forward.z + o.y * t.up.z, t.position.w};
    if (o.x != 0.0f) {
        Vec3 side;
        cross3(side, t.up, t.forward);
        b.x += o.x * side.x;
        b.y += o.x * side.y;
        b.z += o.x * side.z;
    }
    return b;
}

void SimpleFollowCamera::smoothPose(Vec3& position, Vec3& look, float& fov, float dt, const Vec3& body) {
    lookFilter->update(look, look, dt);
    positionFilter->update(position, position, dt);
    fov = fovFilter->update(fov, dt);
    constrainPosition(position, body, 1, 0);
}

void SimpleFollowCamera::snapPose(const Vec3& position, const Vec3& look, float fov) {
    setLookFilter(&look, nullptr);
    setPositionFilter(&position, nullptr);
    fovFilter->set(fov, FltMax, FltMax);
    cut = 0;
}

void SimpleFollowCamera::keepLookInProportion(Vec3& look, const Vec3& body, const Vec3& position) const {
    Vec3 d;
    sub3(d, position, body);
    const float held = length3(d);
    if (!(distance > 0.0f) || !(held < distance)) return;
    const float share = held / distance;
    look = Vec3{body.x + (look.x - body.x) * share, body.y + (look.y - body.y) * share,
                body.z + (look.z - body.z) * share, look.w};
}

float SimpleFollowCamera::clampDistance(const FollowPreset& p, float dmin) {
    float d = p.followingDistance + distanceOffset;
    if (d < dmin) {
        d = dmin;
        distanceOffset = dmin - p.followingDistance;
    } else if (d > p.maxFollowingDistance) {
        d = p.maxFollowingDistance;
        distanceOffset = p.maxFollowingDistance - p.followingDistance;
    }
    return d;
}

void SimpleFollowCamera::updateAngles(const FollowPreset& p, float turn, float speed, float slopeTerm) {
    yaw = reduceFollowAngle(p.angleY - yawOffset);
    // No swing for views less than 90 degrees from the front, full swing from 120.
    const float w = remapClamped(std::fabs(yaw), 1.5707964f, 0.0f, 2.0943952f, 1.0f);
    yaw = reduceFollowAngle(yaw - w * p.swing * turn);
    constexpr float PitchLimit = 1.4835324f; // 85 degrees
    pitch = p.angleX + pitchOffset;
    if (pitch > PitchLimit || pitch < -PitchLimit) {
        pitch = pitch > 0.0f ? PitchLimit : -PitchLimit;
        pitchOffset = pitch - p.angleX;
    }
    if (p.lowSpeedAngleXVelCutoff != 0.0f && speed < p.lowSpeedAngleXVelCutoff) {
        const float k = p.lowSpeedAngleXScaleFactor;
        pitch *= k + speed / p.lowSpeedAngleXVelCutoff * (1.0f - k);
        pitch -= slopeTerm * k;
    }
    // A wide, flat viewport of a single view looks down less.
    if (pc::displayState().aspectKind != 2 && splitMode == 0 && camera && camera->viewport.width > 0 &&
        float(camera->viewport.height) / float(camera->viewport.width) < 0.55f)
        pitch -= p.angleX * 0.33f;
}

} // namespace engine
