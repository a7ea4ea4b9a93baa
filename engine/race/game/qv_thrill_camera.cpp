#include "engine/race/game/qv_thrill_camera.h"

#include "engine/anim/camera_interface.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/race/camera_ray.h"
#include "engine/render/camera.h"
#include "engine/world/terrain_surface.h"

#include <algorithm>
#include <cmath>

namespace engine {

QvThrillCamera::QvThrillCamera() {
    requiredCapabilities = RequiredCapabilities;
}

QvThrillCamera::~QvThrillCamera() {
    if (ray) {
        ray->removeFromSearch();
        ray->release();
    }
}

std::int32_t QvThrillCamera::init(float maxFovIn, float minFovIn, float farDistanceIn, float nearDistanceIn,
                                  float clearanceIn, float ceilingIn, SearchNode* node,
                                  TerrainSurface* terrainIn) {
    setFovRange(maxFovIn, minFovIn, farDistanceIn, nearDistanceIn);
    ceiling = ceilingIn;
    clearance = minimumHeight = clearanceIn;
    if (!heightFilter) heightFilter = std::make_unique<ScalarFilter>(0.0f, 0.8f, FltMax);
    searchNode = node;
    if (node) {
        if (!ray) ray = createCameraRay(this, &QvThrillCamera::onRayHit, Vec3{20, 20, 20, 1});
        ray->removeFromSearch();
        ray->addToSearchNode(node, SearchDynamic, true);
        ray->deactivate();
    }
    terrain = terrainIn;
    return 1;
}

void QvThrillCamera::activateBehavior(std::int32_t) {
    if (ray) {
        ray->activate();
        ray->removeFromSearch();
        if (searchNode) ray->addToSearchNode(searchNode, SearchDynamic, true);
    }
    // The view glides in from where it was.
    SimpleThrillCamera::activateBehavior(1);
}

void QvThrillCamera::deactivateBehavior() {
    takeRayOutOfSearch();
    SimpleThrillCamera::deactivateBehavior();
}

void QvThrillCamera::takeRayOutOfSearch() {
    if (!ray) return;
    ray->removeFromSearch();
    ray->deactivate();
}

void QvThrillCamera::onRayHit(CollisionObject* self, CollisionObject*) {
    auto* thrill = static_cast<QvThrillCamera*>(self->owner);
    if (thrill && takeNearerCameraRayHit(thrill->ray, thrill->rayHit, thrill->hitFraction_, thrill->hitPoint,
                                         thrill->hitNormal))
        thrill->rayHit = 1;
}

float QvThrillCamera::computeFov(const Vec3& look, float dt) {
    const float f = SimpleThrillCamera::computeFov(look, dt);
    if (heightFilter) cameraPosition.y = heightFilter->update(desiredPosition.y, dt);
    return f;
}

float QvThrillCamera::groundUnder(const Vec3& p) const {
    if (!terrain) return p.y;
    Vec3 ground = p;
    terrain->getHeight(ground, nullptr, 0, nullptr);
    return ground.y;
}

float QvThrillCamera::keptClearance() const {
    return std::max(clearance, camera ? camera->nearPlane * 2.0f : 0.0f);
}

void QvThrillCamera::keepOffWalls(Vec3& point, float c) {
    if (!ray || !camera) return;
    const Vec3 ends[2] = {camera->position, point};
    rayHit = 0;
    hitFraction_ = 1.0f;
    ray->updateRays(ends, nullptr);
    ray->updateSearchPosition();
    ray->detectCollisions(0);
    if (rayHit)
        point = Vec3{hitPoint.x + hitNormal.x * c, hitPoint.y + hitNormal.y * c, hitPoint.z + hitNormal.z * c,
                     hitPoint.w};
    // The ray is only used to choose the spot.
    takeRayOutOfSearch();
}

Vec3 QvThrillCamera::placeCamera(const Vec3& position, const Vec3&) {
    const float c = keptClearance();
    const CameraInterface& T = *target;
    Vec3 point;
    float w = 0.0f;
    // Ahead along v by t seconds, back by 0.2 s and 0.45 s of travel to the right of it.
    const auto ahead = [](const Vec3& from, const Vec3& v, float t) {
        return Vec3{from.x + t * v.x - 0.2f * v.x + 0.45f * v.z, from.y + t * v.y - 0.2f * v.y,
                    from.z + t * v.z - 0.2f * v.z - 0.45f * v.x, from.w};
    };
    if (T.airborne) {
        // Along the flight from the take-off, one and a half times the time to the top.
        const Vec3& P0 = T.takeoffPosition;
        const Vec3& v = T.takeoffVelocity;
        const float t = v.y * InverseGravity * 1.5f;
        point = ahead(P0, v, t);
        const float g = groundUnder(point);
        point.y = g;
        float h = P0.y;
        if (v.y > 10.0f) h += t * v.y * 0.1f;
        w = std::max(h - 1.0f, g + c + 1.0f);
    } else {
        Vec3 v = T.velocity;
        const float tl0 = std::max(1.5f, v.y * InverseGravity * 1.5f);
        const float tw = std::max(3.0f, v.y * InverseGravity * 2.0f);
        // Slow vehicles are placed for as if they went 30 ft/s.
        const float squared = lengthSquared3(v);
        if (squared < 900.0f && squared > 0.0f) scale3(v, v, 30.0f / std::sqrt(squared));
        float e = position.y;
        if (terrain) {
            const Vec3 p1{position.x + v.x * tw, position.y, position.z + v.z * tw, position.w};
            const float g1 = groundUnder(p1);
            e = std::min(position.y, ceiling);
            if (e - g1 < minimumHeight) e = g1 + minimumHeight;
        }
        float tl = tl0;
        const float climb = std::fabs(T.velocity.y);
        if (climb > 5.0f) tl += (position.y - e) / climb * 0.5f;
        point = ahead(position, v, tl);
        keepOffWalls(point, c);
        const float g = groundUnder(point);
        point.y = g;
        // Half-way between the vehicle and the ground below the spot.
        w = std::max(position.y - (position.y - g) * 0.5f, g + c + 1.0f);
    }
    point.y = w;
    if (heightFilter) heightFilter->set(w, 0.6f, FltMax);
    desiredPosition = point;
    return point;
}

} // namespace engine
