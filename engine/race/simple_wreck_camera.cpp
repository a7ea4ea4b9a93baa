#include "engine/race/simple_wreck_camera.h"

#include "engine/anim/camera_interface.h"
#include "engine/core/bit_field_registry.h"
#include "engine/core/math/geometry.h"
#include "engine/core/math/trig_tables.h"
#include "engine/render/camera.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float DegreesToRadians = 0.01745329f;
// The picture's height as a share of its width on the widest screen (16:9).
constexpr float WidestHeightShare = 0.5625f;
// Feet between the eye and the farthest reach of a vehicle's body.
constexpr float ReachMargin = 1.0f;

bool isZero(const Vec3& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

Vec3 along(const Vec3& from, const Vec3& direction, float s) {
    return Vec3{from.x + direction.x * s, from.y + direction.y * s, from.z + direction.z * s, from.w};
}

// The registry's bit of the camera record, looked up without making it: 0 until some
// actor offers one.
std::uint32_t existingCameraBit() {
    const std::uint32_t bit = interfaceRegistry().getBit("CameraInterface", false);
    return bit == BitFieldRegistry::NotFound ? 0u : bit;
}

} // namespace

SimpleWreckCamera::SimpleWreckCamera() : cameraInterfaceBit(existingCameraBit()) {}

std::int32_t SimpleWreckCamera::getInterfaceMask(std::int32_t index, std::uint32_t* bit) {
    if (index != 0) return 0;
    if (!cameraInterfaceBit) cameraInterfaceBit = existingCameraBit();
    if (bit) *bit = cameraInterfaceBit;
    return cameraInterfaceBit ? 1 : 0;
}

void SimpleWreckCamera::bindInterface(std::uint32_t bit, ActorInterface* interface) {
    if (!cameraInterfaceBit) cameraInterfaceBit = existingCameraBit();
    if (!cameraInterfaceBit || !(bit & cameraInterfaceBit)) return;
    auto* record = dynamic_cast<CameraInterface*>(interface);
    if (!record || std::find(members.begin(), members.end(), record) != members.end()) return;
    // The separation table holds ten members.
    if (memberCount() >= MaxMembers) {
        platform::trace(platform::TraceLevel::Warning, "Camera",
                        "wreck camera: an eleventh member is refused");
        return;
    }
    members.push_back(record);
    lastPositions.push_back(record->position);
    // A rider leads the group.
    if (members.size() > 1 && record->kind != CameraInterface::KindVehicle) {
        std::swap(members.front(), members.back());
        std::swap(lastPositions.front(), lastPositions.back());
    }
    countedMembers = memberCount();
}

void SimpleWreckCamera::unbindInterface(std::uint32_t bit) {
    if (cameraInterfaceBit && (bit & cameraInterfaceBit)) unbindAll();
}

void SimpleWreckCamera::unbindAll() {
    members.clear();
    lastPositions.clear();
    countedMembers = 0;
}

void SimpleWreckCamera::setLookFilters(const Vec3* value, const Vec3* timeConstants) {
    for (int a = 0; a < 3; ++a)
        lookFilters[std::size_t(a)].set(value ? (&value->x)[a] : FltMax,
                                        timeConstants ? (&timeConstants->x)[a] : FltMax, FltMax);
}

void SimpleWreckCamera::setPositionFilters(const Vec3* value, const Vec3* timeConstants) {
    for (int a = 0; a < 3; ++a)
        positionFilters[std::size_t(a)].set(value ? (&value->x)[a] : FltMax,
                                            timeConstants ? (&timeConstants->x)[a] : FltMax, FltMax);
}

Vec3 SimpleWreckCamera::filteredLook() const {
    return Vec3{lookFilters[0].value(), lookFilters[1].value(), lookFilters[2].value(), 1.0f};
}

Vec3 SimpleWreckCamera::filteredPosition() const {
    return Vec3{positionFilters[0].value(), positionFilters[1].value(), positionFilters[2].value(), 1.0f};
}

float SimpleWreckCamera::getFieldOfView() {
    const float fov = baseFov + fovOffset;
    if (fov > maxFov) {
        fovOffset = maxFov - minFov;
        return maxFov;
    }
    if (fov < minFov) {
        fovOffset = 0.0f;
        return minFov;
    }
    return fov;
}

void SimpleWreckCamera::updateSeparation() {
    for (auto& row : separation)
        std::fill(std::begin(row), std::end(row), 0.0f);
    const std::size_t n = members.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 1; j < n; ++j) {
            Vec3 d;
            sub3(d, members[i]->position, members[j]->position);
            separation[i][j] = separation[j][i] = length3(d);
        }
}

float SimpleWreckCamera::spread() const {
    if (countedMembers < 2) return minDistance * 1.5f;
    float largest = 0.0f;
    for (const auto& row : separation)
        for (float d : row)
            largest = std::max(largest, d);
    return largest;
}

float SimpleWreckCamera::distanceStep(float spreadNow, float growth, float pull) {
    const float r = growth * 0.1f * (1.0f - transitionBlend) + pull * transitionBlend;
    // A group flying apart is followed by its growth alone.
    if (growth > 0.9f) return r;
    const float a = std::max(minFov, baseFov + fovOffset - 20.0f);
    // The distance at which the spread fills the angle a.
    const float needed = spreadNow / (2.0f * tableTanInterpolated(a * 0.5f * DegreesToRadians));
    const float h = needed - (minDistance + distanceOffset);
    if (h > 0.0f || -h < distanceOffset) return r + h * 0.05f;
    return r;
}

void SimpleWreckCamera::updateFraming() {
    float e = 0.0f, d = 0.0f;
    if (inTransition) {
        e = (transitionFov - (fovOffset + baseFov)) * 0.6f;
        d = (transitionDistance - distance) * 0.13f;
    }
    const float s0 = spread();
    updateSeparation();
    const float s1 = spread();
    const float growth = countedMembers < 2 ? 0.0f : s1 - s0;
    const float h = growth * 0.1f * (1.0f - transitionBlend) + e * transitionBlend;
    if (std::fabs(h) < 0.1f && fovOffset > 0.0f)
        // The view narrows as the camera backs away.
        fovOffset =
            minFov +
            (maxDistance - (distanceOffset + minDistance)) / (maxDistance - minDistance) * (maxFov - minFov) -
            baseFov;
    else
        fovOffset += h;
    distanceOffset += distanceStep(s1, growth, d);
}

void SimpleWreckCamera::groupCentre(float dt, Vec3& centre, Vec3& velocity) {
    centre = Vec3{0, 0, 0, 1};
    velocity = Vec3{0, 0, 0, 1};
    const std::size_t n = members.size();
    if (n == 0) return;
    const Vec3& leader = members[0]->position;
    std::int32_t counted = 0;
    for (std::size_t i = 0; i < n; ++i) {
        CameraInterface& m = *members[i];
        float f = 1.0f;
        if (i == 0) {
            add3(centre, centre, leader);
        } else {
            f = maxSeparation != 0.0f ? 1.0f - separation[0][i] / maxSeparation : 0.0f;
            if (f > 0.0f) {
                // Members farther down the list count less.
                const float k = f * (1.0f - float(i) / float(n + 1));
                Vec3 toMember;
                sub3(toMember, m.position, leader);
                add3(centre, centre, along(leader, toMember, k));
            }
        }
        Vec3 v;
        float speed = 0.0f;
        if (m.capabilities & OwnVelocityCapability) {
            v = m.velocity;
            speed = m.speed;
        } else {
            sub3(v, m.position, lastPositions[i]);
            if (dt > 0.0f) scale3(v, v, 1.0f / dt);
            speed = length3(v);
            lastPositions[i] = m.position;
        }
        if (i == 0 || f > 0.0f) {
            ++counted;
            if (speed < 20.0f) v.y *= 0.7f;
            add3(velocity, velocity, v);
        }
    }
    countedMembers = counted;
    scale3(centre, centre, 1.0f / float(counted));
    scale3(velocity, velocity, 1.0f / float(counted));
    centre.w = velocity.w = 1.0f;
}

bool SimpleWreckCamera::keepMotion(Vec3& velocity, float squaredThreshold) {
    if (lengthSquared3(velocity) > squaredThreshold) {
        lastMotion = velocity;
        return true;
    }
    if (isZero(lastMotion) && !members.empty()) lastMotion = members[0]->forward;
    velocity = lastMotion;
    return false;
}

Vec3 SimpleWreckCamera::lookPointFor(const Vec3& C, const Vec3& V, bool moving, bool handOver) const {
    if (handOver) {
        Vec3 t;
        sub3(t, lookPoint, C);
        scale3(t, t, 0.2f * transitionBlend);
        Vec3 p = C;
        if (moving) p = along(C, V, countedMembers == 1 ? 0.76f : 1.0f);
        add3(p, p, t);
        p.w = C.w;
        return p;
    }
    return moving ? along(C, V, 0.2f) : C;
}

void SimpleWreckCamera::resetFraming() {
    updateSeparation();
    Vec3 G{0, 0, 0, 1};
    for (const CameraInterface* m : members)
        add3(G, G, m->position);
    if (!members.empty()) scale3(G, G, 1.0f / float(members.size()));
    Vec3 d;
    sub3(d, camera ? camera->position : G, G);
    distance = length3(d);
    normalize3(viewDirection, d);
    lookPoint = filteredLook();
    distanceOffset = distance - minDistance;
    fovOffset = 0.0f;
    if (inTransition) return;
    if (distanceOffset < 0.0f) {
        distance = minDistance;
        distanceOffset = 0.0f;
    } else if (distanceOffset > maxDistance - minDistance) {
        distance = maxDistance;
        distanceOffset = maxDistance - minDistance;
    }
}

void SimpleWreckCamera::activateBehavior(std::int32_t blend) {
    if (blend) {
        // A hand-over from the view shown before.
        baseFov = camera ? camera->fieldOfView : baseFov;
        transitionTimer = transitionTime;
        transitionBlend = 1.0f;
        Vec3 look = startLook;
        if (isZero(startLook) && !members.empty()) {
            updateFraming();
            Vec3 C, V;
            groupCentre(1.0f, C, V);
            const bool moving = keepMotion(V, 2.25f);
            look = lookPointFor(C, V, moving, false);
        }
        setLookFilters(&look, nullptr);
        if (camera) setPositionFilters(&camera->position, nullptr);
    } else {
        baseFov = minFov;
        cut = 1;
    }
    inTransition = blend ? 1 : 0;
    resetFraming();
    CameraBehavior::activateBehavior(blend);
}

void SimpleWreckCamera::deactivateBehavior() {
    countedMembers = memberCount();
    startLook = Vec3{0, 0, 0, 1};
    transitionBlend = 0.0f;
    CameraBehavior::deactivateBehavior();
}

bool SimpleWreckCamera::keepOutOfVehicles(Vec3& position) const {
    // The filters carry the eye from the view before in a straight line, and a vehicle thrown back
    // toward it runs into it: the eye keeps the framing's nearest distance from every vehicle's origin
    // (which sits low in a tall vehicle and forward in a long one), and beyond the reach of its
    // body: a long one tumbling swings its tail further than that.
    bool moved = false;
    for (const CameraInterface* m : members) {
        if (m->kind != CameraInterface::KindVehicle) continue;
        const float radius = std::max(minDistance, m->reach + ReachMargin);
        Vec3 d;
        sub3(d, position, m->position);
        const float l = length3(d);
        if (!(l < radius)) continue;
        Vec3 u = Vec3{viewDirection.x, viewDirection.y, viewDirection.z, 0};
        if (l > 1e-3f) scale3(u, d, 1.0f / l);
        position = along(m->position, u, radius);
        position.w = 1.0f;
        moved = true;
    }
    return moved;
}

void SimpleWreckCamera::keepVehicleInView(const Vec3& position, Vec3& look, float fov) const {
    const CameraInterface* vehicle = nullptr;
    for (const CameraInterface* m : members)
        if (m->kind == CameraInterface::KindVehicle) {
            vehicle = m;
            break;
        }
    if (!vehicle) return;
    Vec3 toLook, toVehicle;
    sub3(toLook, look, position);
    sub3(toVehicle, vehicle->position, position);
    const float lookLength = length3(toLook), vehicleLength = length3(toVehicle);
    if (!(lookLength > 1e-3f) || !(vehicleLength > 1e-3f)) return;
    scale3(toLook, toLook, 1.0f / lookLength);
    scale3(toVehicle, toVehicle, 1.0f / vehicleLength);
    // Within most of the picture's half height, on the widest screen the view is drawn on.
    const float limit = std::atan(std::tan(fov * 0.5f * DegreesToRadians) * WidestHeightShare) * 0.8f;
    const float c = std::clamp(dot3(toLook, toVehicle), -1.0f, 1.0f);
    if (std::acos(c) <= limit) return;
    // The look turned toward the vehicle until it is at the limit.
    Vec3 across{toLook.x - toVehicle.x * c, toLook.y - toVehicle.y * c, toLook.z - toVehicle.z * c, 0};
    const float a = length3(across);
    if (a > 1e-4f)
        scale3(across, across, 1.0f / a);
    else
        across = Vec3{0, 0, 0, 0};
    const float cl = std::cos(limit), sl = std::sin(limit);
    const Vec3 direction{toVehicle.x * cl + across.x * sl, toVehicle.y * cl + across.y * sl,
                         toVehicle.z * cl + across.z * sl, 0};
    look = Vec3{position.x + direction.x * vehicleLength, position.y + direction.y * vehicleLength,
                position.z + direction.z * vehicleLength, 1.0f};
}

std::int32_t SimpleWreckCamera::constrainPosition(Vec3&, const Vec3&, std::int32_t, std::int32_t) {
    return 1;
}

int SimpleWreckCamera::tick(float dt) {
    // Nobody to frame.
    if (members.empty() || !camera) return CameraBehavior::tick(dt);
    if (inTransition && transitionTimer > 0.0f) {
        transitionTimer -= dt;
        if (transitionTimer <= 0.0f) {
            inTransition = 0;
            transitionBlend = 0.0f;
        } else {
            transitionBlend = std::max(0.0f, transitionTimer / transitionTime);
        }
    }
    updateFraming();
    float fov = getFieldOfView();
    Vec3 C, V;
    groupCentre(dt, C, V);
    const bool moving = keepMotion(V, 9.0f);
    yaw += (yawTarget - yaw) * 0.05f;
    pitch += (pitchTarget - pitch) * 0.05f;

    // The heading of the group's travel, level when it travels fast enough across.
    Vec3 H;
    if (V.x * V.x + V.z * V.z > 9.0f)
        normalize3(H, Vec3{V.x, 0.0f, V.z, 1.0f});
    else if (!isZero(lastMotion))
        normalize3(H, lastMotion);
    else
        H = Vec3{0, 0, 0, 1};
    Vec3 side;
    cross3(side, H, UnitY);
    normalize3(side, side);
    Vec3 D;
    rotateVectorAboutAxis(pitch, side, H, &D);
    rotateVectorAboutAxis(yaw, UnitY, D, &D);
    Vec3 kept{D.x + (D.x - viewDirection.x) * 0.1f, D.y + (D.y - viewDirection.y) * 0.1f,
              D.z + (D.z - viewDirection.z) * 0.1f, 1.0f};
    normalize3(viewDirection, kept);

    lookPoint = lookPointFor(C, V, moving, inTransition != 0);

    distance = minDistance + distanceOffset;
    if (!inTransition) {
        if (distance < minDistance) {
            distance = minDistance;
            distanceOffset = 0.0f;
        } else if (distance > maxDistance) {
            distance = maxDistance;
            distanceOffset = maxDistance - minDistance;
        }
    }
    Vec3 direction;
    normalize3(direction, kept);
    Vec3 P = along(C, direction, distance);
    P.w = 1.0f;

    const Vec3& reference = members[0]->position;
    Vec3 look = lookPoint;
    if (cut) {
        constrainPosition(P, reference, 1, 0);
        setLookFilters(&lookPoint, nullptr);
        setPositionFilters(&P, nullptr);
        fovFilter.set(fov, FltMax, FltMax);
        cut = 0;
    } else {
        for (int a = 0; a < 3; ++a) {
            (&look.x)[a] = lookFilters[std::size_t(a)].update((&lookPoint.x)[a], dt);
            (&P.x)[a] = positionFilters[std::size_t(a)].update((&P.x)[a], dt);
        }
        fov = fovFilter.update(fov, dt);
        constrainPosition(P, reference, 1, 0);
    }
    if (keepOutOfVehicles(P)) constrainPosition(P, reference, 1, 0);
    keepVehicleInView(P, look, fov);
    camera->setPose(&P, nullptr, nullptr, nullptr, &fov);
    camera->lookAt(look, UnitY);
    return CameraBehavior::tick(dt);
}

} // namespace engine
