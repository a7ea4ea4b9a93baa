#include "engine/physics/ray_collision_object.h"

#include "engine/core/math/intersection.h"
#include "engine/core/math/tree_query.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/physics/terrain_collision_grid.h"
#include "engine/physics/triangle_tests.h"
#include "engine/world/velmiran_object.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>

namespace engine {

int readCollisionRaySetBody(CollisionFileReader& file, CollisionRaySetData& out) {
    CollisionRaySetData set;
    float m[16];
    std::uint32_t rayCount = 0, nodeCount = 0, leafCount = 0;
    if (!file.readF32s(m, 16) || !file.readU32(rayCount) || !file.readU32(nodeCount) ||
        !file.readU32(leafCount)) {
        return 0;
    }
    // Every reported ray must be stored, and references reach 32768 nodes and leaves.
    if (rayCount > leafCount || leafCount > 0x8000 || nodeCount > 0x8000 ||
        (leafCount > 1 && nodeCount == 0) || !file.canRead(nodeCount, 32)) {
        return 0;
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            set.transform.m[r][c] = m[r * 4 + c];
        }
    }
    set.nodes.resize(nodeCount);
    for (BoxTreeNode& node : set.nodes) {
        float v[7]{};
        file.readF32s(v, 7);
        file.readU16(node.left);
        file.readU16(node.right);
        node.volume = v[0];
        node.centre = Vec3{v[1], v[2], v[3], 1};
        node.half = Vec3{v[4], v[5], v[6], 1};
        node.radius = length3(node.half);
    }
    if (!file.canRead(leafCount, 24)) {
        return 0;
    }
    set.leaves.resize(leafCount);
    for (SegmentLeaf& leaf : set.leaves) {
        float p[6]{};
        file.readF32s(p, 6);
        leaf.start = Vec3{p[0], p[1], p[2], 1};
        leaf.end = Vec3{p[3], p[4], p[5], 1};
    }
    if (!file.ok() || ((leafCount > 0 || nodeCount > 0) &&
                       !checkBoxTree(set.nodes.data(), static_cast<int>(nodeCount),
                                     static_cast<int>(leafCount), nodeCount == 0 ? LeafReference : 0))) {
        return 0;
    }
    set.rayCount = static_cast<std::int32_t>(rayCount);
    out = std::move(set);
    return 1;
}

RayCollisionObject::RayCollisionObject(bool active) : CollisionObject(active) {
    shapeKind = ShapeRaySet;
}

void RayCollisionObject::createResult() {
    rays_ = std::make_unique<SegmentSetResult>();
    rays_->resize(rayCount());
    rays_->keyMatching = 1;
}

int RayCollisionObject::readBody(VelmiranObject* ownerIn, CollisionFileReader& file) {
    freeResult();
    ownerObject = ownerIn;
    auto set = std::make_shared<CollisionRaySetData>();
    if (!readCollisionRaySetBody(file, *set)) {
        platform::trace(platform::TraceLevel::Warning, "Collision", "ray set refused: damaged body");
        return 0;
    }
    set->materialIndex = materialIndex;
    set->materialClass = materialClass;
    root = set->nodes.empty() ? LeafReference : 0;
    data_ = std::move(set);
    createResult();
    setTransform(&worldMatrix);
    return 1;
}

void RayCollisionObject::takeSharedData(VelmiranObject* ownerIn,
                                        std::shared_ptr<const CollisionRaySetData> data) {
    freeResult();
    ownerObject = ownerIn;
    if (!data) {
        return;
    }
    materialIndex = data->materialIndex;
    materialClass = data->materialClass;
    root = data->nodes.empty() ? LeafReference : 0;
    data_ = std::move(data);
    createResult();
    setTransform(&worldMatrix);
}

int RayCollisionObject::buildFromSegments(int count, const SegmentLeaf* segments, std::int32_t normalModeIn,
                                          VelmiranObject* ownerIn) {
    freeResult();
    worldMatrix = IdentityMatrix4;
    auto set = std::make_shared<CollisionRaySetData>();
    std::uint16_t treeRoot = 0;
    if (segments == nullptr ||
        !buildSegmentTree(set->nodes, set->leaves, treeRoot, IdentityMatrix4, segments, count)) {
        return 0;
    }
    set->rayCount = count;
    root = treeRoot;
    ownerObject = ownerIn;
    normalMode = normalModeIn;
    data_ = std::move(set);
    createResult();
    setTransform(nullptr);
    return 1;
}

int RayCollisionObject::loadCollisionFile(VelmiranObject* ownerIn, const char* fileName,
                                          std::int32_t normalModeIn) {
    const std::string path = collisionFilePath(fileName, ".col");
    CollisionObject* loaded = loadCollisionObject(ownerIn, fileName, collisionFlags);
    std::unique_ptr<CollisionObject> object(loaded);
    // A file of another kind would be misread as rays.
    if (!object || object->shapeKind != ShapeRaySet) {
        if (object) {
            platform::trace(platform::TraceLevel::Warning, "Collision", "%s is not a ray set", path.c_str());
        }
        return 0;
    }
    takeSharedData(ownerIn, static_cast<RayCollisionObject&>(*object).sharedData());
    setName(path.c_str());
    normalMode = normalModeIn;
    return 1;
}

void RayCollisionObject::freeResult() {
    data_.reset();
    rays_.reset();
    result_.reset();
}

void RayCollisionObject::beginStep() {
    collisionFlags &= static_cast<std::uint8_t>(~FlagTouched);
    if (!rays_) {
        return;
    }
    SegmentSetResult& r = *rays_;
    const Vec3 zero{0, 0, 0, 1};
    r.nearestStart = r.nearestEnd = r.bestNormal = r.bestPoint = r.penetration = r.minCorner = r.maxCorner =
        r.nearestPoint = zero;
    r.nearestFraction = 1.0f;
    r.bestFraction = 1.0f;
    r.flags = 0;
    r.count = 0;
}

int RayCollisionObject::rootBox(Vec3* outCentre, Vec3* outHalfExtents, Matrix4* outMatrix) const {
    if (!data_ || data_->leaves.empty()) {
        return 0;
    }
    if ((root & LeafReference) == 0 && !data_->nodes.empty()) {
        const BoxTreeNode& n = data_->nodes[root];
        *outCentre = n.centre;
        *outHalfExtents = n.half;
    } else {
        const Vec3& s = data_->leaves[0].start;
        const Vec3& e = data_->leaves[0].end;
        *outCentre = Vec3{(s.x + e.x) / 2, (s.y + e.y) / 2, (s.z + e.z) / 2, 1};
        *outHalfExtents =
            Vec3{std::fabs(e.x - s.x) / 2, std::fabs(e.y - s.y) / 2, std::fabs(e.z - s.z) / 2, 1};
    }
    if (outMatrix != nullptr) {
        *outMatrix = worldMatrix;
    }
    return 1;
}

void RayCollisionObject::getBounds(Vec3* outCentre, Vec3* outHalfExtents) const {
    Vec3 c, h;
    if (!rootBox(&c, &h, nullptr)) {
        return;
    }
    computeOrientedBoxAabb(c, h, worldMatrix, outCentre, outHalfExtents);
}

void RayCollisionObject::setTransform(const Matrix4* matrix) {
    worldMatrix = matrix != nullptr ? *matrix : IdentityMatrix4;
    Vec3 c, h;
    if (!rootBox(&c, &h, nullptr)) {
        return;
    }
    transformPoint(position, c, worldMatrix);
    position.w = 1;
    radius = length3(h);
}

void RayCollisionObject::updateTransform() {
    if (ownerObject == nullptr) {
        return; // a set without an owner cannot follow a node
    }
    Matrix4 m;
    ownerObject->getMatrixRelativeTo(nullptr, m);
    setTransform(&m);
}

namespace {

void pointToWorld(Vec3& v, const Matrix4& m) {
    transformPoint(v, v, m);
    v.w = 1;
}

} // namespace

int RayCollisionObject::walkMesh(VelmiranCollisionObject& mesh, CollisionObject* tag) {
    const CollisionMeshData* meshData = mesh.data();
    if (meshData == nullptr || meshData->faces.empty() || mesh.streamedOut() || !data_ || !rays_) {
        return 0;
    }
    SegmentSetResult& r = *rays_;
    SegmentHitRecord record;
    record.bestStart = r.nearestStart;
    record.bestEnd = r.nearestEnd;
    record.bestNormal = r.bestNormal;
    record.bestPoint = r.bestPoint;
    record.penetration = r.penetration;
    record.minCorner = Vec3{0, 0, 0, 1};
    record.maxCorner = Vec3{0, 0, 0, 1};
    record.nearestPoint = r.nearestPoint;
    record.nearestFraction = r.nearestFraction;
    record.capacity = r.capacity;
    record.count = r.count;
    record.entryStarts = r.rayStarts.data();
    record.entryEnds = r.rayEnds.data();
    record.entryNormals = r.normals.data();
    record.entryPoints = r.points.data();
    record.entryFlags = r.transformed.data();
    record.entryFractions = r.fractions.data();
    record.entryKeys = r.keys.data();
    record.bestFraction = r.bestFraction;
    record.flags = 1; // the summary held so far is in world space
    record.keyMatching = r.keyMatching;
    GeometryQueryContext& context = queryContext();
    SegmentHitRecord* saved = context.segmentHits;
    context.segmentHits = &record;
    const int savedMode = context.normalMode;
    context.normalMode = normalMode;
    const int hit = segmentTreeVsTriangleTree(root, mesh.root, data_->treeView(), meshData->treeView(),
                                              worldMatrix, mesh.meshMatrix, 1, meshData->vertexArray());
    context.segmentHits = saved;
    context.normalMode = savedMode;
    if (hit == 0) {
        return 0;
    }
    // Hits come in the mesh's frame: the summary (when it is new) and the new entries go
    // into world space and name the mesh.
    const Matrix4& m = mesh.meshMatrix;
    if ((record.flags & 1) == 0) {
        r.bestFraction = record.bestFraction;
        r.nearestStart = record.bestStart;
        r.nearestEnd = record.bestEnd;
        pointToWorld(r.nearestStart, worldMatrix);
        pointToWorld(r.nearestEnd, worldMatrix);
        r.bestPoint = record.bestPoint;
        pointToWorld(r.bestPoint, m);
        transformVector3(r.bestNormal, record.bestNormal, m);
    }
    if (record.nearestFraction < r.nearestFraction) {
        r.nearestFraction = record.nearestFraction;
        r.nearestPoint = record.nearestPoint;
        pointToWorld(r.nearestPoint, m);
    }
    Vec3 push;
    add3(push, record.minCorner, record.maxCorner);
    transformVector3(r.penetration, push, m);
    r.count = record.count;
    for (int i = 0; i < r.count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (r.transformed[k] != 0) {
            continue;
        }
        pointToWorld(r.points[k], m);
        transformVector3(r.normals[k], r.normals[k], m);
        pointToWorld(r.rayStarts[k], worldMatrix);
        pointToWorld(r.rayEnds[k], worldMatrix);
        r.objects[k] = tag;
        r.hitFlags[k] = 1;
        r.transformed[k] = 1;
        r.values[k] = 0;
    }
    return 1;
}

int RayCollisionObject::collide(CollisionObject* other) {
    if (other == nullptr || !data_ || !rays_ || data_->leaves.empty()) {
        return 0;
    }
    switch (other->shapeKind) {
    case ShapeMesh:
        return walkMesh(*static_cast<VelmiranCollisionObject*>(other), other);
    case ShapeHierarchy: {
        auto& hierarchy = *static_cast<VelmiranHierarchyCollisionObject*>(other);
        Vec3 c, h;
        if (!rootBox(&c, &h, nullptr) ||
            !orientedBoxesOverlap(c, h, worldMatrix, hierarchy.boxCentre, hierarchy.boxHalfExtents,
                                  hierarchy.worldMatrix)) {
            return 0;
        }
        int any = 0;
        for (int i = 0; i < hierarchy.partCount(); ++i) {
            VelmiranHierarchyCollisionObject::Part& part = hierarchy.part(i);
            if (part.active != 0 && walkMesh(*part.mesh, part.mesh.get())) {
                hierarchy.lastHitPart = part.mesh.get();
                any = 1;
            }
        }
        return any;
    }
    case ShapeSphere: {
        auto& sphere = *static_cast<SphereCollisionObject*>(other);
        return sphereVsSegmentTree(sphere.position, sphere.sphereRadius, sphere.sphereRadiusSquared, root,
                                   data_->treeView(), worldMatrix);
    }
    case ShapeBox: {
        auto& box = *static_cast<BoxCollisionObject*>(other);
        return boxVsSegmentTree(box.localCentre, box.halfExtents, box.worldMatrix, root, data_->treeView(),
                                worldMatrix);
    }
    default:
        return 0;
    }
}

void RayCollisionObject::recordHit(int ray, const Vec3& point, const Vec3& normal, float fraction,
                                   CollisionObject* object, float value) {
    SegmentSetResult& r = *rays_;
    const auto key = static_cast<std::uint16_t>(ray | LeafReference);
    int entry = r.keyMatching != 0 ? r.findKey(key) : -1;
    if (entry >= 0) {
        if (!(fraction < r.fractions[static_cast<std::size_t>(entry)])) {
            return;
        }
    } else {
        if (r.count >= r.capacity) {
            return;
        }
        entry = r.count++;
        r.keys[static_cast<std::size_t>(entry)] = key;
    }
    const auto at = static_cast<std::size_t>(entry);
    Vec3 s, e;
    transformPoint(s, data_->leaves[static_cast<std::size_t>(ray)].start, worldMatrix);
    transformPoint(e, data_->leaves[static_cast<std::size_t>(ray)].end, worldMatrix);
    r.rayStarts[at] = s;
    r.rayEnds[at] = e;
    r.points[at] = point;
    r.normals[at] = normal;
    r.fractions[at] = fraction;
    r.objects[at] = object;
    r.values[at] = value;
    r.hitFlags[at] = 1;
    r.transformed[at] = 1;
    if (fraction < r.nearestFraction) {
        r.nearestFraction = fraction;
        r.nearestPoint = point;
    }
    if (fraction <= r.bestFraction) {
        r.bestFraction = fraction;
        r.nearestStart = s;
        r.nearestEnd = e;
        r.bestPoint = point;
        r.bestNormal = normal;
    }
}

int RayCollisionObject::walkTerrainCell(VelmiranTerrainCollisionGrid& grid, int cell, const Vec3& cellCentre,
                                        const Vec3& cellHalf, const Vec3& boxCentre, const Vec3& boxHalf,
                                        int* visited, int& visitedCount) {
    if (visitedCount >= VelmiranTerrainCollisionGrid::MaxWalkCells) {
        return 0;
    }
    visited[visitedCount++] = cell;
    SegmentSetResult& r = *rays_;
    int hit = 0;
    const float top = cellCentre.y + cellHalf.y;
    if (!(boxCentre.y - boxHalf.y > top)) {
        for (int i = 0; i < data_->rayCount; ++i) {
            Vec3 s, e, d;
            transformPoint(s, data_->leaves[static_cast<std::size_t>(i)].start, worldMatrix);
            transformPoint(e, data_->leaves[static_cast<std::size_t>(i)].end, worldMatrix);
            if (std::min(s.y, e.y) > top) {
                continue;
            }
            sub3(d, e, s);
            const float length = length3(d);
            if (!(length > 0)) {
                continue;
            }
            d = Vec3{d.x / length, d.y / length, d.z / length, 0};
            // A ray that hit in an earlier cell is tested again only where a nearer crossing
            // can lie: the walk may reach a farther cell first.
            float fraction = 1.0f;
            const int entry = r.findKey(static_cast<std::uint16_t>(i | LeafReference));
            if (entry >= 0) {
                fraction = r.fractions[static_cast<std::size_t>(entry)];
                const Vec3 reach{s.x + d.x * length * fraction, s.y + d.y * length * fraction,
                                 s.z + d.z * length * fraction, 1};
                if (!VelmiranTerrainCollisionGrid::segmentMeetsBoxXZ(s, reach, cellCentre, cellHalf)) {
                    continue;
                }
            }
            Vec3 point, normal;
            const int face = grid.nearestFaceHit(cell, s, d, length, &fraction, &point, &normal);
            if (face < 0) {
                continue;
            }
            hit = 1;
            float value = 0;
            grid.sampleTriangle(cell, face, point, &value);
            recordHit(i, point, normal, fraction, grid.collisionObject(), value);
            const float push = dot3(normal, Vec3{d.x * (1 - fraction) * length, d.y * (1 - fraction) * length,
                                                 d.z * (1 - fraction) * length, 0});
            r.penetration = Vec3{normal.x * push, normal.y * push, normal.z * push, 1};
        }
    }
    // Every cell under the box is walked, also once every ray has hit: a nearer crossing
    // may lie in a cell not reached yet.
    if (VelmiranTerrainCollisionGrid::cellHoldsBoxXZ(cellCentre, cellHalf, boxCentre, boxHalf)) {
        return hit;
    }
    grid.visitNeighboursMeeting(
        cell, boxCentre, boxHalf, visited, visitedCount, [&](int next, const Vec3& c, const Vec3& h) {
            if (walkTerrainCell(grid, next, c, h, boxCentre, boxHalf, visited, visitedCount)) {
                hit = 1;
            }
            return false;
        });
    return hit;
}

int RayCollisionObject::collideWithTerrainGrid(VelmiranTerrainCollisionGrid* grid) {
    if (grid == nullptr || !data_ || !rays_ || data_->leaves.empty()) {
        return 0;
    }
    Vec3 boxCentre, boxHalf;
    getBounds(&boxCentre, &boxHalf);
    Vec3 first;
    transformPoint(first, data_->leaves[0].start, worldMatrix);
    int cell = 0;
    if (!grid->cellIndexAt(first, &cell)) {
        return 0;
    }
    if (rays_->count > 0) {
        beginStep();
    }
    Vec3 c, h;
    grid->getCellBox(cell, &c, &h);
    int visited[VelmiranTerrainCollisionGrid::MaxWalkCells];
    int visitedCount = 0;
    const int hit = walkTerrainCell(*grid, cell, c, h, boxCentre, boxHalf, visited, visitedCount);
    if (hit != 0) {
        dispatchTerrainContact(grid->collisionObject());
    }
    return hit;
}

} // namespace engine
