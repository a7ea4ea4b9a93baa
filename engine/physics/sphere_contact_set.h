// Every triangle near a sphere, as world-space corners and corner normals: what effects that
// lay geometry on the world around a point collect from meshes and the terrain.
#pragma once

#include "engine/core/math/vec3.h"

#include <vector>

namespace engine {

class CollisionQuery;

class SphereContactSet {
public:
    struct Triangle {
        Vec3 corners[3];
        Vec3 normals[3];
    };

    int allocate(int capacity, int oneSided, float minArea);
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

} // namespace engine
