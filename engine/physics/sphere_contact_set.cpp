#include "engine/physics/sphere_contact_set.h"

#include "engine/core/math/intersection.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_query.h"

#include <cmath>
#include <cstring>

namespace engine {

int SphereContactSet::allocate(int capacity, int oneSidedIn, float minArea) {
    triangles_.assign(static_cast<std::size_t>(capacity > 0 ? capacity : 0), Triangle{});
    oneSided = oneSidedIn;
    minimumArea = minArea;
    count_ = 0;
    return 1;
}

void SphereContactSet::release() {
    triangles_.clear();
    triangles_.shrink_to_fit();
    count_ = 0;
}

int SphereContactSet::append(const Vec3 corners[3], const Vec3* normals) {
    if (count_ >= static_cast<int>(triangles_.size())) {
        return 0;
    }
    Triangle& t = triangles_[static_cast<std::size_t>(count_++)];
    for (int i = 0; i < 3; ++i) {
        t.corners[i] = corners[i];
    }
    if (normals != nullptr) {
        for (int i = 0; i < 3; ++i) {
            t.normals[i] = normals[i];
        }
    } else {
        Vec3 e1, e2, n;
        sub3(e1, corners[1], corners[0]);
        sub3(e2, corners[2], corners[0]);
        cross3(n, e1, e2);
        normalize3(n, n);
        t.normals[0] = t.normals[1] = t.normals[2] = n;
    }
    return 1;
}

bool SphereContactSet::holds(const Vec3 corners[3]) const {
    for (int i = 0; i < count_; ++i) {
        if (std::memcmp(triangles_[static_cast<std::size_t>(i)].corners, corners, sizeof(Vec3) * 3) == 0) {
            return true;
        }
    }
    return false;
}

void SphereContactSet::gather(const Vec3& centreIn, float radiusIn, const CollisionQuery& query,
                              int meshFlags) {
    centre = centreIn;
    radius = radiusIn;
    radiusSquared = radiusIn * radiusIn;
    for (int i = 0; i < query.hitCount(); ++i) {
        const CollisionQuery::Hit& hit = query.hit(i);
        if (hit.distance > radius) {
            continue;
        }
        CollisionObject* object = CollisionObject::fromSearchEntry(hit.entry);
        if (object == nullptr || !object->isActive() || object->shapeKind != ShapeMesh ||
            object->streamedOut()) {
            continue;
        }
        const auto& mesh = *static_cast<const VelmiranCollisionObject*>(object);
        if (((meshFlags & 1) != 0 && (mesh.meshFlags & 1) == 0) ||
            ((meshFlags & 2) != 0 && (mesh.meshFlags & 2) == 0)) {
            continue;
        }
        if (mesh.data() != nullptr && !mesh.data()->faces.empty()) {
            gatherFromTree(mesh, mesh.root);
        }
    }
}

void SphereContactSet::gatherFromTree(const VelmiranCollisionObject& mesh, std::uint16_t reference) {
    const CollisionMeshData& data = *mesh.data();
    if (isLeafReference(reference)) {
        const int index = referenceIndex(reference);
        if (index < static_cast<int>(data.faces.size())) {
            addTriangle(data.faces[static_cast<std::size_t>(index)], mesh.meshMatrix, data);
        }
        return;
    }
    if (reference >= data.nodes.size()) {
        return;
    }
    const BoxTreeNode& node = data.nodes[reference];
    if (sphereOverlapsBox(node.centre, node.half, centre, radius, radiusSquared, mesh.meshMatrix)) {
        gatherFromTree(mesh, node.left);
        gatherFromTree(mesh, node.right);
    }
}

void SphereContactSet::addTriangle(const MeshTriangle& triangle, const Matrix4& matrix,
                                   const CollisionMeshData& mesh) {
    if (!sphereTouchesMeshTriangle(triangle, centre, radius, radiusSquared, matrix, mesh, oneSided,
                                   minimumArea)) {
        return;
    }
    const VertexArray vertices = mesh.vertexArray();
    Vec3 corners[3], normals[3];
    getTriangleVertices(corners[0], corners[1], corners[2], triangle, vertices);
    for (Vec3& c : corners) {
        transformPoint(c, c, matrix);
        c.w = 1;
    }
    if (vertices.normals != nullptr) {
        getTriangleNormals(normals[0], normals[1], normals[2], triangle, vertices);
    } else {
        Vec3 n{0, 0, 0, 1};
        unpackFixedVector(n, triangle.normal);
        normals[0] = normals[1] = normals[2] = n;
    }
    // The normals turn with the mesh, like its corners.
    for (Vec3& n : normals) {
        transformVector3(n, n, matrix);
    }
    append(corners, normals);
}

int sphereTouchesMeshTriangle(const MeshTriangle& triangle, const Vec3& c, float r, float,
                              const Matrix4& matrix, const CollisionMeshData& mesh, int oneSided,
                              float minArea) {
    Vec3 local, n{0, 0, 0, 0};
    inverseTransformPoint(local, c, matrix);
    unpackFixedVector(n, triangle.normal);
    const VertexArray vertices = mesh.vertexArray();
    Vec3 t0, t1, t2;
    getTriangleVertices(t0, t1, t2, triangle, vertices);
    Vec3 rel;
    sub3(rel, local, t0);
    const float s = dot3(rel, n);
    if (std::fabs(s) > r || (oneSided == 1 && s < 0)) {
        return 0;
    }
    if (minArea != 0) {
        Vec3 e0, e1, e2;
        sub3(e0, t1, t0);
        sub3(e1, t2, t1);
        sub3(e2, t0, t2);
        const float a = length3(e0), b = length3(e1), d = length3(e2);
        const float half = (a + b + d) / 2;
        const float radicand = half * (half - a) * (half - b) * (half - d);
        const float area = radicand > 0 ? std::sqrt(radicand) : 0.0f;
        if (minArea >= area) {
            return 0;
        }
    }
    const Vec3 p{local.x - n.x * s, local.y - n.y * s, local.z - n.z * s, 1};
    GeometryQueryContext& context = queryContext();
    const VertexArray saved = context.vertices;
    context.vertices = vertices;
    const bool inside = pointInMeshTriangle(p, triangle);
    context.vertices = saved;
    if (inside) {
        return 1;
    }
    return pointSegmentDistance(local, t0, t1) < r || pointSegmentDistance(local, t1, t2) < r ||
                   pointSegmentDistance(local, t2, t0) < r
               ? 1
               : 0;
}

} // namespace engine
