#include "engine/physics/dynamic_ray.h"

#include "engine/core/math/query_context.h"
#include "engine/physics/collision_file.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/terrain_collision_grid.h"
#include "engine/physics/triangle_tests.h"
#include "engine/world/velmiran_object.h"

#include <algorithm>
#include <cmath>

namespace engine {

void vec4Min(Vec3& out, const Vec3& a, const Vec3& b) {
    out = Vec3{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
}

void vec4Max(Vec3& out, const Vec3& a, const Vec3& b) {
    out = Vec3{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

int lineCrossesRectXZ(const Vec3& start, const Vec3& direction, const Vec3& boxCentre, const Vec3& boxHalf) {
    const float xs[2] = {boxCentre.x - boxHalf.x, boxCentre.x + boxHalf.x};
    const float zs[2] = {boxCentre.z - boxHalf.z, boxCentre.z + boxHalf.z};
    const float corners[4][2] = {{xs[0], zs[0]}, {xs[1], zs[0]}, {xs[0], zs[1]}, {xs[1], zs[1]}};
    auto side = [&](int i) {
        return (corners[i][0] - start.x) * direction.z - (corners[i][1] - start.z) * direction.x;
    };
    const bool firstPositive = side(0) > 0;
    for (int i = 1; i < 4; ++i) {
        const float s = side(i);
        if (firstPositive ? s < 0 : s > 0) {
            return 1;
        }
    }
    return 0;
}

DynamicRayCollisionObject::DynamicRayCollisionObject(bool active) : CollisionObject(active) {
    shapeKind = ShapeDynamicRays;
}

void DynamicRayCollisionObject::setRays(int count, const Vec3* ends, VelmiranObject* const* owners) {
    freeResult();
    rayCount_ = count > 0 ? count : 0;
    const auto n = static_cast<std::size_t>(rayCount_);
    owners_.assign(2 * n, nullptr);
    localEnds_.assign(2 * n, Vec3{0, 0, 0, 1});
    for (std::size_t i = 0; i < 2 * n; ++i) {
        if (owners != nullptr) {
            owners_[i] = owners[i];
        }
        if (ends != nullptr) {
            localEnds_[i] = ends[i];
        }
    }
    lengths_.assign(n, 0.0f);
    worldStarts_.assign(n, Vec3{0, 0, 0, 1});
    worldDirections_.assign(n, Vec3{0, 0, 0, 1});
    rays_ = std::make_unique<SegmentSetResult>();
    rays_->resize(rayCount_);
    rays_->keyMatching = 1;
}

void DynamicRayCollisionObject::worldEnds(int ray, Vec3& start, Vec3& end) const {
    for (int k = 0; k < 2; ++k) {
        const std::size_t at = 2 * static_cast<std::size_t>(ray) + static_cast<std::size_t>(k);
        Vec3& out = k == 0 ? start : end;
        if (owners_[at] != nullptr) {
            owners_[at]->localPointToWorld(out, localEnds_[at]);
        } else {
            out = localEnds_[at];
        }
        out.w = 1;
    }
}

float DynamicRayCollisionObject::updateRays(const Vec3* ends, VelmiranObject* const* owners) {
    for (std::size_t i = 0; i < localEnds_.size(); ++i) {
        if (ends != nullptr) {
            localEnds_[i] = ends[i];
        }
        owners_[i] = owners != nullptr ? owners[i] : nullptr;
    }
    recomputeBounds();
    return boundRadius;
}

void DynamicRayCollisionObject::recomputeBounds() {
    Vec3 c{0, 0, 0, 1}, h{0, 0, 0, 1};
    getBounds(&c, &h);
    position = c;
    boundCentre = c;
    boundRadius = length3(h);
    radius = boundRadius;
}

void DynamicRayCollisionObject::getBounds(Vec3* outCentre, Vec3* outHalfExtents) const {
    Vec3 lo{0, 0, 0, 1}, hi{0, 0, 0, 1};
    for (int i = 0; i < rayCount_; ++i) {
        Vec3 s, e;
        worldEnds(i, s, e);
        if (i == 0) {
            lo = hi = s;
        }
        vec4Min(lo, lo, s);
        vec4Min(lo, lo, e);
        vec4Max(hi, hi, s);
        vec4Max(hi, hi, e);
    }
    if (outCentre != nullptr) {
        *outCentre = Vec3{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2, 1};
    }
    if (outHalfExtents != nullptr) {
        *outHalfExtents = Vec3{(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2, 1};
    }
}

int DynamicRayCollisionObject::anyRayCrossesBoxXZ(const Vec3& boxCentre, const Vec3& boxHalf) const {
    for (int i = 0; i < rayCount_; ++i) {
        const Vec3& start = worldStarts_[static_cast<std::size_t>(i)];
        const Vec3& direction = worldDirections_[static_cast<std::size_t>(i)];
        if (lineCrossesRectXZ(start, direction, boxCentre, boxHalf)) {
            return 1;
        }
        // A vertical ray has no line across the ground to test; the cells between it and
        // the first ray's cell must still be walked to reach it.
        if (direction.x == 0 && direction.z == 0) {
            return 1;
        }
    }
    return 0;
}

void DynamicRayCollisionObject::freeResult() {
    owners_.clear();
    localEnds_.clear();
    lengths_.clear();
    worldStarts_.clear();
    worldDirections_.clear();
    rays_.reset();
    rayCount_ = 0;
    result_.reset();
}

void DynamicRayCollisionObject::beginStep() {
    collisionFlags &= static_cast<std::uint8_t>(~FlagTouched);
    position = Vec3{0, 0, 0, 1};
    radius = 0;
    Vec3 lo{0, 0, 0, 1}, hi{0, 0, 0, 1};
    for (int i = 0; i < rayCount_; ++i) {
        Vec3 s, e, d;
        worldEnds(i, s, e);
        sub3(d, e, s);
        const float length = length3(d);
        const auto at = static_cast<std::size_t>(i);
        lengths_[at] = length;
        worldStarts_[at] = s;
        worldDirections_[at] =
            length > 0 ? Vec3{d.x / length, d.y / length, d.z / length, 1} : Vec3{0, 0, 0, 1};
        if (i == 0) {
            lo = hi = s;
        }
        vec4Min(lo, lo, s);
        vec4Min(lo, lo, e);
        vec4Max(hi, hi, s);
        vec4Max(hi, hi, e);
    }
    boundCentre = Vec3{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2, 1};
    position = boundCentre;
    boundRadius = length3(Vec3{(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2, 1});
    radius = boundRadius;
    if (rays_) {
        rays_->nearestStart = rays_->nearestEnd = Vec3{0, 0, 0, 1};
        rays_->bestFraction = 1.0f;
        rays_->count = 0;
    }
}

namespace {

// Clears the hit flags; when other lies within the rays' reach, also the fractions, the best
// hit and the count, and true.
bool beginCastAt(const DynamicRayCollisionObject& rays, const CollisionObject& other, SegmentSetResult& r) {
    std::fill(r.hitFlags.begin(), r.hitFlags.end(), 0);
    Vec3 d;
    sub3(d, rays.boundCentre, other.position);
    const float reach = rays.boundRadius + other.radius;
    if (!(reach * reach > lengthSquared3(d))) {
        return false;
    }
    std::fill(r.fractions.begin(), r.fractions.end(), -1.0f);
    r.bestFraction = 1.0f;
    r.count = 0;
    return true;
}

} // namespace

int DynamicRayCollisionObject::collide(CollisionObject* other) {
    if (other == nullptr || !other->isActive() || !rays_) {
        return 0;
    }
    SegmentSetResult& r = *rays_;
    std::fill(r.transformed.begin(), r.transformed.end(), 0);
    std::fill(r.values.begin(), r.values.end(), 0.0f);
    if (!beginCastAt(*this, *other, r)) {
        return 0;
    }
    switch (other->shapeKind) {
    case ShapeMesh:
    case ShapeHierarchy:
        return castRaysAtMesh(*this, other, r, normalMode);
    case ShapeFinitePlane: {
        auto* planes = static_cast<CollisionFinitePlane*>(other);
        int any = 0;
        float fraction = 1.0f; // shared by the rays: a later ray counts only when nearer
        for (int i = 0; i < rayCount_; ++i) {
            Vec3 point, normal;
            const auto at = static_cast<std::size_t>(i);
            if (planes->segmentTest(worldStarts_[at], worldDirections_[at], lengths_[at], &point, &fraction,
                                    &normal, nullptr)) {
                any = 1;
                if (fraction < r.bestFraction) {
                    r.bestFraction = fraction;
                    r.bestPoint = point;
                    r.bestNormal = normal;
                }
            }
        }
        return any;
    }
    default:
        return 0;
    }
}

int rayCastObject(DynamicRayCollisionObject& rays, CollisionObject* object, SegmentSetResult& result) {
    if (object == nullptr || !object->isActive() || result.capacity < rays.rayCount()) {
        return 0;
    }
    if (!beginCastAt(rays, *object, result)) {
        return 0;
    }
    if (object->shapeKind != ShapeMesh && object->shapeKind != ShapeHierarchy) {
        return 0;
    }
    return castRaysAtMesh(rays, object, result, queryContext().normalMode);
}

int DynamicRayCollisionObject::collideTerrainCell(VelmiranTerrainCollisionGrid& grid, int cell,
                                                  const Vec3& cellCentre, const Vec3& cellHalf,
                                                  const Vec3& boxCentre, const Vec3& boxHalf, int* visited,
                                                  int& visitedCount) {
    if (visitedCount >= VelmiranTerrainCollisionGrid::MaxWalkCells) {
        return 0;
    }
    visited[visitedCount++] = cell;
    SegmentSetResult& r = *rays_;
    int result = 0;
    const float top = cellCentre.y + cellHalf.y;
    if (!(top < boxCentre.y - boxHalf.y)) {
        for (int i = 0; i < rayCount_; ++i) {
            const auto at = static_cast<std::size_t>(i);
            const Vec3& s = worldStarts_[at];
            const Vec3& d = worldDirections_[at];
            const float lowEnd = std::min(s.y, s.y + d.y * lengths_[at]);
            if (lowEnd > top) {
                continue;
            }
            // A ray that hit in an earlier cell is tested again only where a nearer crossing
            // can lie: the walk may reach a farther cell first.
            float fraction = 1.0f;
            if (r.hitFlags[at] != 0) {
                fraction = r.fractions[at];
                const float reach = lengths_[at] * fraction;
                if (!VelmiranTerrainCollisionGrid::segmentMeetsBoxXZ(
                        s, Vec3{s.x + d.x * reach, s.y + d.y * reach, s.z + d.z * reach, 1}, cellCentre,
                        cellHalf)) {
                    continue;
                }
            }
            Vec3 point, normal;
            const int face = grid.nearestFaceHit(cell, s, d, lengths_[at], &fraction, &point, &normal);
            if (face < 0) {
                continue;
            }
            r.hitFlags[at] = 1;
            r.points[at] = point;
            r.normals[at] = normal;
            r.fractions[at] = fraction;
            r.objects[at] = grid.collisionObject();
            r.count = std::max(r.count, i + 1);
            float value = 0;
            grid.sampleTriangle(cell, face, point, &value);
            r.values[at] = value;
            result = 1;
        }
    }
    // Every cell on the way is walked, also once every ray has hit: a nearer crossing may
    // lie in a cell not reached yet.
    if (VelmiranTerrainCollisionGrid::cellHoldsBoxXZ(cellCentre, cellHalf, boxCentre, boxHalf)) {
        return result;
    }
    const float size = static_cast<float>(grid.cellSize());
    grid.visitNeighboursMeeting(
        cell, boxCentre, boxHalf, visited, visitedCount, [&](int next, const Vec3& c, const Vec3& h) {
            if (((boxHalf.x < size && boxHalf.z < size) || anyRayCrossesBoxXZ(c, h)) &&
                collideTerrainCell(grid, next, c, h, boxCentre, boxHalf, visited, visitedCount)) {
                result = 1;
            }
            return false;
        });
    return result;
}

int DynamicRayCollisionObject::collideWithTerrainGrid(VelmiranTerrainCollisionGrid* grid) {
    if (grid == nullptr || !rays_ || rayCount_ == 0) {
        return 0;
    }
    Vec3 boxCentre, boxHalf;
    getBounds(&boxCentre, &boxHalf);
    int cell = 0;
    if (!grid->cellIndexAt(worldStarts_[0], &cell)) {
        return 0;
    }
    std::fill(rays_->hitFlags.begin(), rays_->hitFlags.end(), 0);
    rays_->count = 0;
    Vec3 c, h;
    grid->getCellBox(cell, &c, &h);
    int visited[VelmiranTerrainCollisionGrid::MaxWalkCells];
    int visitedCount = 0;
    const int result = collideTerrainCell(*grid, cell, c, h, boxCentre, boxHalf, visited, visitedCount);
    if (result != 0) {
        dispatchTerrainContact(grid->collisionObject());
    }
    return result;
}

} // namespace engine
