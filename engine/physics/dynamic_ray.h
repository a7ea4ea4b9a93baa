// Line segments that move with the objects their ends are attached to: the wheel and
// suspension probes of vehicles, ground probes, aim probes. Each step reports per ray the
// nearest hit on meshes, finite planes and the terrain grid. Entry i of the result is ray
// i's; its count is one past the last ray that hit.
#pragma once

#include "engine/physics/collision_object.h"

#include <memory>
#include <vector>

namespace engine {

class VelmiranObject;

class DynamicRayCollisionObject : public CollisionObject {
public:
    explicit DynamicRayCollisionObject(bool active = true);

    // ends: 2 x count points (start, end of each ray), owners: 2 x count frames (null = world).
    void setRays(int count, const Vec3* ends, VelmiranObject* const* owners);
    float updateRays(const Vec3* ends, VelmiranObject* const* owners);
    void recomputeBounds();
    int anyRayCrossesBoxXZ(const Vec3& boxCentre, const Vec3& boxHalf) const;

    void freeResult() override;
    void beginStep() override;
    int collide(CollisionObject* other) override;
    void getBounds(Vec3* outCentre, Vec3* outHalfExtents) const override;
    int collideWithTerrainGrid(VelmiranTerrainCollisionGrid* grid) override;

    int rayCount() const { return rayCount_; }
    SegmentSetResult* rayResult() const { return rays_.get(); }
    const Vec3& worldStart(int i) const { return worldStarts_[static_cast<std::size_t>(i)]; }
    const Vec3& worldDirection(int i) const { return worldDirections_[static_cast<std::size_t>(i)]; }
    float rayLength(int i) const { return lengths_[static_cast<std::size_t>(i)]; }

    Vec3 boundCentre{0, 0, 0, 1};
    float boundRadius = 0;
    std::int32_t normalMode = 0;

private:
    void worldEnds(int ray, Vec3& start, Vec3& end) const;
    int collideTerrainCell(VelmiranTerrainCollisionGrid& grid, int cell, const Vec3& cellCentre,
                           const Vec3& cellHalf, const Vec3& boxCentre, const Vec3& boxHalf, int* visited,
                           int& visitedCount);

    int rayCount_ = 0;
    std::vector<VelmiranObject*> owners_;
    std::vector<Vec3> localEnds_;
    std::vector<float> lengths_;
    std::vector<Vec3> worldStarts_;
    std::vector<Vec3> worldDirections_;
    std::unique_ptr<SegmentSetResult> rays_;
};

// The rays, as the last beginStep placed them, against one mesh or hierarchy on demand,
// into result (sized for the ray count); the triangle tests keep their normal mode.
// 1 when any ray hit.
int rayCastObject(DynamicRayCollisionObject& rays, CollisionObject* object, SegmentSetResult& result);

// 1 when the unbounded line through start along direction crosses the rectangle in x and z.
int lineCrossesRectXZ(const Vec3& start, const Vec3& direction, const Vec3& boxCentre, const Vec3& boxHalf);
void vec4Min(Vec3& out, const Vec3& a, const Vec3& b);
void vec4Max(Vec3& out, const Vec3& a, const Vec3& b);

} // namespace engine
