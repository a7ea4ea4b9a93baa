#include "engine/physics/collision_shapes.h"

#include "engine/core/math/intersection.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/physics/terrain_collision_grid.h"
#include "engine/physics/triangle_tests.h"
#include "engine/world/velmiran_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

// Sphere.

SphereCollisionObject::SphereCollisionObject(bool active) : CollisionObject(active) {
    shapeKind = ShapeSphere;
}

void SphereCollisionObject::setSphere(const Vec3& centre, float radiusIn, VelmiranObject* ownerIn) {
    ownerObject = ownerIn;
    localCentre = Vec3{centre.x, centre.y, centre.z, 1};
    sphereRadius = radiusIn;
    sphereRadiusSquared = radiusIn * radiusIn;
    radiusScale = 1.0f;
    centreScale = 1.0f;
    worldMatrix = IdentityMatrix4;
}

void SphereCollisionObject::moveSphere(const Vec3* centre, const float* radiusIn) {
    if (centre != nullptr) {
        localCentre = Vec3{centre->x, centre->y, centre->z, 1};
    }
    if (radiusIn != nullptr) {
        sphereRadius = *radiusIn;
        sphereRadiusSquared = *radiusIn * *radiusIn;
    }
}

void SphereCollisionObject::freeResult() {
    result_.reset();
}

void SphereCollisionObject::beginStep() {
    collisionFlags &= static_cast<std::uint8_t>(~FlagTouched);
    if (result_) {
        result_->count = 0;
    }
}

void SphereCollisionObject::getBounds(Vec3* outCentre, Vec3* outHalfExtents) const {
    const float h = sphereRadius * radiusScale;
    const Vec3 centre{localCentre.x * centreScale, localCentre.y * centreScale, localCentre.z * centreScale,
                      1};
    computeOrientedBoxAabb(centre, Vec3{h, h, h, 1}, worldMatrix, outCentre, outHalfExtents);
}

void SphereCollisionObject::setTransform(const Matrix4* matrix) {
    worldMatrix = matrix != nullptr ? *matrix : IdentityMatrix4;
    transformPoint(position, localCentre, worldMatrix);
    position.w = 1;
    radius = sphereRadius;
}

void SphereCollisionObject::updateTransform() {
    if (ownerObject != nullptr) {
        Matrix4 m;
        ownerObject->getMatrixRelativeTo(nullptr, m);
        setTransform(&m);
    } else {
        setTransform(nullptr);
    }
}

int SphereCollisionObject::collide(CollisionObject* other) {
    if (other == nullptr || !other->isActive()) {
        return 0;
    }
    switch (other->shapeKind) {
    case ShapeSphere: {
        auto* s = static_cast<SphereCollisionObject*>(other);
        Vec3 a, b;
        transformPoint(a, localCentre, worldMatrix);
        transformPoint(b, s->localCentre, s->worldMatrix);
        return spheresOverlap(a, sphereRadius, nullptr, b, s->sphereRadius, nullptr) ? 1 : 0;
    }
    case ShapeBox: {
        auto* box = static_cast<BoxCollisionObject*>(other);
        Matrix4 inverse, m;
        invertRigid(inverse, worldMatrix);
        multiplyMatrix(m, box->worldMatrix, inverse);
        return sphereOverlapsBox(box->localCentre, box->halfExtents, localCentre, sphereRadius,
                                 sphereRadiusSquared, m)
                   ? 1
                   : 0;
    }
    default:
        return collideWithMesh(*this, other);
    }
}

void SphereCollisionObject::addContact(CollisionResult* record, const Vec3& point, const Vec3& normal,
                                       float depth, float value) {
    if (record == nullptr) {
        return;
    }
    record->origin = position;
    if (record->count > 0 && !(depth < record->depth)) {
        return;
    }
    record->normals[0] = normal;
    record->points[0] = point;
    record->objects[0] = nullptr;
    record->valid[0] = 1;
    record->count = 1;
    record->depth = depth;
    record->values[0] = value;
}

int SphereCollisionObject::collideTerrainCell(VelmiranTerrainCollisionGrid& grid, int cell,
                                              const Vec3& boxCentre, const Vec3& boxHalf, int* visited,
                                              int& visitedCount) {
    if (visitedCount >= VelmiranTerrainCollisionGrid::MaxWalkCells) {
        return 0;
    }
    visited[visitedCount++] = cell;
    int result = 0;
    const float bottom = position.y - sphereRadius;
    if (!(boxCentre.y + boxHalf.y < bottom)) {
        for (int n = 0; n < grid.cell(cell).faceCount; ++n) {
            Vec3 t[3], point, normal;
            float depth = 0;
            grid.getTriangle(cell, n, &t[0], &t[1], &t[2]);
            if (sphereTriangleContact(t[0], t[1], t[2], position, sphereRadius, &point, &normal, &depth)) {
                float value = 0;
                grid.sampleTriangle(cell, n, point, &value);
                addContact(result_.get(), point, normal, depth, value);
                if (cacheEnabled != 0) {
                    std::copy(t, t + 3, cachedTriangle);
                    cachedValue = value;
                    cacheValid = 1;
                }
                result = 1;
                break;
            }
        }
    }
    const Vec3 square{sphereRadius, 0, sphereRadius, 1};
    if (VelmiranTerrainCollisionGrid::cellHoldsBoxXZ(boxCentre, boxHalf, position, square)) {
        return result;
    }
    grid.visitNeighboursMeeting(
        cell, position, square, visited, visitedCount, [&](int next, const Vec3& c, const Vec3& h) {
            if (!(bottom > c.y + h.y) && collideTerrainCell(grid, next, c, h, visited, visitedCount)) {
                result = 1;
                return true;
            }
            return false;
        });
    return result;
}

int SphereCollisionObject::collideWithTerrainGrid(VelmiranTerrainCollisionGrid* grid) {
    if (grid == nullptr) {
        return 0;
    }
    bool touched = false;
    if (cacheEnabled != 0 && cacheValid != 0) {
        Vec3 point, normal;
        float depth = 0;
        if (sphereTriangleContact(cachedTriangle[0], cachedTriangle[1], cachedTriangle[2], position,
                                  sphereRadius, &point, &normal, &depth)) {
            addContact(result_.get(), point, normal, depth, cachedValue);
            touched = true;
        } else {
            cacheValid = 0;
        }
    }
    if (!touched) {
        int cell = 0;
        if (!grid->cellIndexAt(position, &cell)) {
            return 0;
        }
        Vec3 c, h;
        grid->getCellBox(cell, &c, &h);
        int visited[VelmiranTerrainCollisionGrid::MaxWalkCells];
        int visitedCount = 0;
        if (!collideTerrainCell(*grid, cell, c, h, visited, visitedCount)) {
            return 0;
        }
    }
    dispatchTerrainContact(grid->collisionObject());
    return 1;
}

int SphereCollisionObject::overlapsObject(CollisionObject* other) {
    if (other == nullptr) {
        return 0;
    }
    switch (other->shapeKind) {
    case ShapeSphere: {
        auto* s = static_cast<SphereCollisionObject*>(other);
        return spheresOverlap(position, sphereRadius, nullptr, s->position, s->sphereRadius, nullptr) ? 1 : 0;
    }
    case ShapeBox: {
        auto* box = static_cast<BoxCollisionObject*>(other);
        return sphereOverlapsBox(box->localCentre, box->halfExtents, position, sphereRadius,
                                 sphereRadiusSquared, box->worldMatrix)
                   ? 1
                   : 0;
    }
    case ShapeDynamicRays: {
        auto* rays = static_cast<DynamicRayCollisionObject*>(other);
        return spheresOverlap(position, sphereRadius, nullptr, rays->boundCentre, rays->boundRadius, nullptr)
                   ? 1
                   : 0;
    }
    default: {
        Vec3 c, h;
        Matrix4 m;
        if (!triggerBoxOf(*other, &c, &h, &m)) {
            return 0;
        }
        return sphereOverlapsBox(c, h, position, sphereRadius, sphereRadiusSquared, m) ? 1 : 0;
    }
    }
}

// Box.

BoxCollisionObject::BoxCollisionObject(bool active) : CollisionObject(active) {
    shapeKind = ShapeBox;
}

void BoxCollisionObject::setBox(const Vec3& centre, const Vec3& halfExtentsIn) {
    freeResult();
    localCentre = Vec3{centre.x, centre.y, centre.z, 1};
    halfExtents = Vec3{halfExtentsIn.x, halfExtentsIn.y, halfExtentsIn.z, 1};
    worldMatrix = IdentityMatrix4;
}

void BoxCollisionObject::setCenterAndExtents(const Vec3* centre, const Vec3* halfExtentsIn) {
    if (centre != nullptr) {
        localCentre = Vec3{centre->x, centre->y, centre->z, 1};
    }
    if (halfExtentsIn != nullptr) {
        halfExtents = Vec3{halfExtentsIn->x, halfExtentsIn->y, halfExtentsIn->z, 1};
    }
}

void BoxCollisionObject::getBounds(Vec3* outCentre, Vec3* outHalfExtents) const {
    computeOrientedBoxAabb(localCentre, halfExtents, worldMatrix, outCentre, outHalfExtents);
}

void BoxCollisionObject::setTransform(const Matrix4* matrix) {
    worldMatrix = matrix != nullptr ? *matrix : IdentityMatrix4;
    transformPoint(position, localCentre, worldMatrix);
    position.w = 1;
    radius = length3(halfExtents);
}

int BoxCollisionObject::collide(CollisionObject* other) {
    if (other == nullptr || !other->isActive() || other->shapeKind != ShapeMesh) {
        return 0;
    }
    return collideWithMesh(*this, other);
}

int BoxCollisionObject::overlapsObject(CollisionObject* other) {
    if (other == nullptr) {
        return 0;
    }
    switch (other->shapeKind) {
    case ShapeSphere: {
        auto* s = static_cast<SphereCollisionObject*>(other);
        return sphereOverlapsBox(localCentre, halfExtents, s->position, s->sphereRadius,
                                 s->sphereRadiusSquared, worldMatrix)
                   ? 1
                   : 0;
    }
    case ShapeBox: {
        auto* b = static_cast<BoxCollisionObject*>(other);
        return orientedBoxesOverlap(b->localCentre, b->halfExtents, b->worldMatrix, localCentre, halfExtents,
                                    worldMatrix)
                   ? 1
                   : 0;
    }
    case ShapeDynamicRays: {
        auto* rays = static_cast<DynamicRayCollisionObject*>(other);
        return sphereOverlapsBox(localCentre, halfExtents, rays->boundCentre, rays->boundRadius,
                                 rays->boundRadius * rays->boundRadius, worldMatrix)
                   ? 1
                   : 0;
    }
    default: {
        Vec3 c, h;
        Matrix4 m;
        if (!triggerBoxOf(*other, &c, &h, &m)) {
            return 0;
        }
        return orientedBoxesOverlap(c, h, m, localCentre, halfExtents, worldMatrix) ? 1 : 0;
    }
    }
}

// Finite planes.

CollisionFinitePlane::CollisionFinitePlane(bool active) : CollisionObject(active) {
    shapeKind = ShapeFinitePlane;
    typeBits = collisionTypeRegistry().getTypeBit("COLLISIONFINITEPLANE");
    collisionFlags |= FlagSkipVegetation;
}

int CollisionFinitePlane::load(CollisionFileReader& file) {
    std::uint32_t count = 0;
    float half[3] = {};
    if (!file.readU32(count) || !file.readF32s(half, 3)) {
        return 0;
    }
    const bool streamed = streamingRegistered != 0;
    if (!streamed && !file.canRead(count, 15 * 4)) {
        return 0;
    }
    std::vector<PlaneRecord> records;
    if (!streamed) {
        records.resize(count);
        for (PlaneRecord& r : records) {
            float v[15];
            file.readF32s(v, 15);
            const int order[4] = {2, 3, 0, 1}; // the file stores c2, c3, c0, c1
            for (int i = 0; i < 4; ++i) {
                r.localCorners[order[i]] = Vec3{v[i * 3], v[i * 3 + 1], v[i * 3 + 2], 1};
                r.corners[i] = Vec3{0, 0, 0, 1};
            }
            r.normal = Vec3{v[12], v[13], v[14], 1};
        }
    }
    planeCount_ = count;
    halfExtents = Vec3{half[0], half[1], half[2], 1};
    radius = length3(halfExtents);
    records_ = std::move(records);
    return 1;
}

std::size_t CollisionFinitePlane::streamIn(const std::uint8_t* data, std::size_t size) {
    const std::size_t needed = static_cast<std::size_t>(planeCount_) * sizeof(PlaneRecord);
    if (data == nullptr || size < needed) {
        return 0;
    }
    records_.resize(planeCount_);
    if (needed != 0) {
        std::memcpy(records_.data(), data, needed);
    }
    streamingState = StreamingIn;
    updateTransform();
    return needed;
}

void CollisionFinitePlane::streamOut() {
    streamingState = StreamingOut;
    records_.clear();
}

void CollisionFinitePlane::getBounds(Vec3* outCentre, Vec3* outHalfExtents) const {
    if (outCentre != nullptr) {
        *outCentre = Vec3{worldMatrix.m[3][0], worldMatrix.m[3][1], worldMatrix.m[3][2], 1};
    }
    if (outHalfExtents != nullptr) {
        *outHalfExtents = halfExtents;
    }
}

void CollisionFinitePlane::setTransform(const Matrix4* matrix) {
    const Matrix4& m = matrix != nullptr ? *matrix : IdentityMatrix4;
    position = Vec3{m.m[3][0], m.m[3][1], m.m[3][2], 1};
    if (streamedOut()) {
        return;
    }
    worldMatrix = m;
    for (PlaneRecord& r : records_) {
        for (int k = 0; k < 4; ++k) {
            transformPoint(r.corners[k], r.localCorners[k], m);
            r.corners[k].w = 1;
        }
        sub3(r.edges[0], r.corners[1], r.corners[0]);
        sub3(r.edges[1], r.corners[3], r.corners[1]);
        sub3(r.edges[2], r.corners[0], r.corners[2]);
        sub3(r.edges[3], r.corners[2], r.corners[3]);
        Vec3 e2, n;
        sub3(e2, r.corners[2], r.corners[0]);
        cross3(n, r.edges[0], e2);
        normalize3(n, n);
        r.normal = n;
    }
}

void CollisionFinitePlane::updateTransform() {
    if (ownerObject == nullptr) {
        return;
    }
    Matrix4 m;
    ownerObject->getMatrixRelativeTo(nullptr, m);
    setTransform(&m);
}

int CollisionFinitePlane::insideQuad(const Vec3& point, const Vec3& normal, int plane) const {
    const PlaneRecord& r = records_[static_cast<std::size_t>(plane)];
    // The outline c0 -> c1 -> c3 -> c2 -> c0 with its edges.
    const Vec3* starts[4] = {&r.corners[0], &r.corners[1], &r.corners[3], &r.corners[2]};
    const Vec3* edges[4] = {&r.edges[0], &r.edges[1], &r.edges[3], &r.edges[2]};
    for (int i = 0; i < 4; ++i) {
        Vec3 rel, c;
        sub3(rel, point, *starts[i]);
        cross3(c, *edges[i], rel);
        if (!(dot3(c, normal) >= 0)) {
            return 0;
        }
    }
    return 1;
}

int CollisionFinitePlane::segmentTest(const Vec3& start, const Vec3& direction, float length, Vec3* outPoint,
                                      float* ioFraction, Vec3* outNormal, const Vec3* end) const {
    if (streamedOut() || !(length > 0)) {
        return 0;
    }
    Vec3 finish;
    if (end != nullptr) {
        finish = *end;
    } else {
        finish = Vec3{start.x + direction.x * length, start.y + direction.y * length,
                      start.z + direction.z * length, 1};
    }
    int result = 0;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const PlaneRecord& r = records_[i];
        Vec3 rs, re, toPlane;
        sub3(rs, start, r.corners[0]);
        sub3(re, finish, r.corners[0]);
        const float s = dot3(rs, r.normal), e = dot3(re, r.normal);
        if (!(s * e < 0)) {
            continue;
        }
        sub3(toPlane, r.corners[0], start);
        const float t = dot3(r.normal, toPlane) / dot3(r.normal, direction);
        if (!(t >= 0 && t <= length)) {
            continue;
        }
        const Vec3 point{start.x + direction.x * t, start.y + direction.y * t, start.z + direction.z * t, 1};
        if (!insideQuad(point, r.normal, static_cast<int>(i))) {
            continue;
        }
        result = 1;
        if (ioFraction != nullptr && (t / length < *ioFraction || *ioFraction < 0)) {
            *ioFraction = t / length;
            if (outPoint != nullptr) {
                *outPoint = point;
            }
            if (outNormal != nullptr) {
                *outNormal = r.normal;
            }
        }
    }
    return result;
}

} // namespace engine
