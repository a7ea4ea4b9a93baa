// The game's thrill camera: for a vehicle on the ground the spot lies ahead and to the right,
// half-way down to the ground where the vehicle will pass; for a vehicle in the air it lies
// along the flight from the take-off, so that the jump is seen from the side. The spot keeps
// off walls (a ray toward it stops at them), above the ground and below a ceiling, and its
// height settles through a filter.
#pragma once

#include "engine/core/math/scalar_filter.h"
#include "engine/race/simple_thrill_camera.h"

#include <cstdint>
#include <memory>

namespace engine {

class CollisionObject;
class DynamicRayCollisionObject;
class SearchNode;
class TerrainSurface;

class QvThrillCamera : public SimpleThrillCamera {
public:
    // The game's targets must also carry the take-off record.
    static constexpr std::uint32_t RequiredCapabilities = SimpleThrillCamera::RequiredCapabilities | 0x100;
    // 1 / 32.2: the seconds a vertical speed of 1 ft/s lasts against gravity.
    static constexpr float InverseGravity = 0.0310559f;

    QvThrillCamera();
    // The ray leaves the search before it goes.
    ~QvThrillCamera() override;

    // Without a node there is no ray; without a terrain no ground heights.
    std::int32_t init(float maxFovIn, float minFovIn, float farDistanceIn, float nearDistanceIn,
                      float clearanceIn, float ceilingIn, SearchNode* node, TerrainSurface* terrainIn);

    // The ray is armed, and the view always blends in.
    void activateBehavior(std::int32_t blend) override;
    void deactivateBehavior() override;
    // The zoom, then the height follows the chosen spot's through its filter.
    float computeFov(const Vec3& look, float dt) override;
    Vec3 placeCamera(const Vec3& position, const Vec3& velocity) override;

    TerrainSurface* terrain = nullptr;
    float clearance = 3.0f;
    float minimumHeight = 3.0f;
    float ceiling = FltMax;
    std::unique_ptr<ScalarFilter> heightFilter;
    DynamicRayCollisionObject* ray = nullptr;
    SearchNode* searchNode = nullptr;
    std::int32_t rayHit = 0;
    Vec3 desiredPosition{0, 0, 0, 1};
    Vec3 hitPoint{0, 0, 0, 1};
    Vec3 hitNormal{0, 0, 1, 1};

private:
    static void onRayHit(CollisionObject* self, CollisionObject* other);
    // The ground height under p; p.y itself without a terrain.
    float groundUnder(const Vec3& p) const;
    // The camera's clearance from walls and the ground.
    float keptClearance() const;
    // A ray from the camera to point: the spot one clearance off the nearest wall it meets.
    void keepOffWalls(Vec3& point, float c);
    void takeRayOutOfSearch();

    float hitFraction_ = 1.0f;
};

} // namespace engine
