// Every triangle near a sphere, as world-space corners and corner normals: what effects that
// lay geometry on the world around a point collect from meshes and the terrain.
#pragma once

#include "engine/core/math/vec3.h"

#include <cstdint>
#include <vector>

namespace engine {

class CollisionQuery;
class VelmiranCollisionObject;
struct CollisionMeshData;
struct MeshTriangle;
struct Matrix4;

class SphereContactSet {
public:
    struct Triangle {
        Vec3 corners[3];
        Vec3 normals[3];
    };

    int allocate(int capacity, int oneSided, float minArea);
    // Adds every triangle of the query's meshes that the sphere touches; the set is not
    // emptied first. meshFlags bits 0 and 1 take only meshes with those mesh flags.
    void gather(const Vec3& centreIn, float radiusIn, const CollisionQuery& query, int meshFlags);
    void gatherFromTree(const VelmiranCollisionObject& mesh, std::uint16_t reference);
    void addTriangle(const MeshTriangle& triangle, const Matrix4& matrix, const CollisionMeshData& mesh);
    void release();
    // 1, or 0 when full. Without normals the face normal is used for all three corners.
    int append(const Vec3 corners[3], const Vec3* normals);
    // Whether a triangle with bit-identical corners is already held.
    bool holds(const Vec3 corners[3]) const;

    int count() const { return count_; }
    void resetCount() { count_ = 0; }
    const Triangle& triangle(int i) const { return triangles_[static_cast<std::size_t>(i)]; }

    Vec3 centre{0, 0, 0, 1};
    float radius = 0;
    float radiusSquared = 0;
    int oneSided = 1;
    float minimumArea = 0;

private:
    std::vector<Triangle> triangles_;
    int count_ = 0;
};

// The sphere against a stored mesh triangle in the mesh's frame, placed by matrix.
int sphereTouchesMeshTriangle(const MeshTriangle& triangle, const Vec3& centre, float radius,
                              float radiusSquared, const Matrix4& matrix, const CollisionMeshData& mesh,
                              int oneSided, float minArea);

} // namespace engine
