// The simple shapes: the sphere (the moving shape of the physics), the oriented box (a
// trigger volume) and the set of finite planes (thin walls that rays test against).
#pragma once

#include "engine/physics/collision_file.h"
#include "engine/physics/collision_object.h"

#include <array>
#include <vector>

namespace engine {

class VelmiranObject;

class SphereCollisionObject : public CollisionObject {
public:
    explicit SphereCollisionObject(bool active = true);

    void setSphere(const Vec3& centre, float radiusIn, VelmiranObject* ownerIn);
    void moveSphere(const Vec3* centre, const float* radiusIn);
    int overlapsObject(CollisionObject* other);
    void addContact(CollisionResult* record, const Vec3& point, const Vec3& normal, float depth, float value);

    void freeResult() override;
    void beginStep() override;
    int collide(CollisionObject* other) override;
    void resetTransform() override { updateTransform(); }
    void getBounds(Vec3* outCentre, Vec3* outHalfExtents) const override;
    void setTransform(const Matrix4* matrix) override;
    void updateTransform() override;
    int collideWithTerrainGrid(VelmiranTerrainCollisionGrid* grid) override;

    Vec3 localCentre{0, 0, 0, 1};
    Matrix4 worldMatrix = IdentityMatrix4;
    float sphereRadius = 0;
    float sphereRadiusSquared = 0;
    float radiusScale = 0;
    float centreScale = 0;
    VelmiranObject* ownerObject = nullptr;
    // The last terrain triangle touched, tried first next time when enabled.
    Vec3 cachedTriangle[3];
    int cacheValid = 0;
    float cachedValue = 0;
    int cacheEnabled = 0;

private:
    int collideTerrainCell(VelmiranTerrainCollisionGrid& grid, int cell, const Vec3& boxCentre,
                           const Vec3& boxHalf, int* visited, int& visitedCount);
};

class BoxCollisionObject : public CollisionObject {
public:
    explicit BoxCollisionObject(bool active = true);

    void setBox(const Vec3& centre, const Vec3& halfExtentsIn);
    void setCenterAndExtents(const Vec3* centre, const Vec3* halfExtentsIn);
    int overlapsObject(CollisionObject* other);

    void freeResult() override { CollisionObject::freeResult(); }
    int collide(CollisionObject* other) override;
    void resetTransform() override { setTransform(nullptr); }
    void getBounds(Vec3* outCentre, Vec3* outHalfExtents) const override;
    void setTransform(const Matrix4* matrix) override;
    void updateTransform() override { setTransform(nullptr); }

    Matrix4 worldMatrix = IdentityMatrix4;
    Vec3 localCentre{0, 0, 0, 1};
    Vec3 halfExtents{0, 0, 0, 1};
};

class CollisionFinitePlane : public CollisionObject {
public:
    // Corners 0 to 3 in the world, the edges c1-c0, c3-c1, c0-c2, c2-c3, the normal, then
    // the corners in the plane's own frame: 13 four-float vectors, 208 bytes.
    struct PlaneRecord {
        Vec3 corners[4];
        Vec3 edges[4];
        Vec3 normal;
        Vec3 localCorners[4];
    };
    static_assert(sizeof(PlaneRecord) == 208);

    explicit CollisionFinitePlane(bool active = true);

    // The plane body of a collision file; a plane registered for streaming reads only
    // the counts. 0 for a damaged body.
    int load(CollisionFileReader& file);
    int segmentTest(const Vec3& start, const Vec3& direction, float length, Vec3* outPoint, float* ioFraction,
                    Vec3* outNormal, const Vec3* end) const;
    int insideQuad(const Vec3& point, const Vec3& normal, int plane) const;

    std::size_t streamIn(const std::uint8_t* data, std::size_t size) override;
    void streamOut() override;
    void getBounds(Vec3* outCentre, Vec3* outHalfExtents) const override;
    void setTransform(const Matrix4* matrix) override;
    void updateTransform() override;

    int planeCount() const { return static_cast<int>(planeCount_); }
    const PlaneRecord& plane(int i) const { return records_[static_cast<std::size_t>(i)]; }
    bool hasRecords() const { return !records_.empty(); }

    VelmiranObject* ownerObject = nullptr;
    Matrix4 worldMatrix = IdentityMatrix4;
    Vec3 halfExtents{0, 0, 0, 1};

private:
    std::vector<PlaneRecord> records_;
    std::uint32_t planeCount_ = 0;
};

} // namespace engine
