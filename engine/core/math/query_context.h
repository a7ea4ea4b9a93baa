// Shared inputs of the collision geometry tests: mesh triangles and vertex storage, the
// records contacts and hits are written into, and the per-query context that the tree
// queries and collision shapes set before running the tests.
#pragma once

#include "engine/core/math/matrix4.h"

#include <bit>
#include <cstdint>

namespace engine {

// One triangle of a collision mesh: vertex indices, the face value carried from the file
// (the plane distance, as float bits, for triangles built at run time) and the face normal
// in 2.14 fixed point.
struct MeshTriangle {
    std::uint16_t v[3] = {};
    std::uint32_t face = 0;
    std::int16_t normal[3] = {};

    float planeDistance() const { return std::bit_cast<float>(face); }
};

// Vertex storage of a mesh. Unpacked: three floats per position and per normal. Packed:
// three signed 16-bit values per position (whole feet) and per normal (2.14 fixed point).
struct VertexArray {
    const void* positions = nullptr;
    const void* normals = nullptr; // null when the mesh has no vertex normals
    int packed = 0;
};

// The nearest sphere contact of a one-sided sphere query.
struct SphereContactRecord {
    std::int32_t capacity = 3;
    std::int32_t count = 0;
    float distance = 0.0f;
    Vec3 normal;
    Vec3 point;
    std::int32_t contactWord = 0;
};

// Hits of a segment set. The per-entry arrays (capacity entries each) are the owner's
// storage; without them only the best hit is kept.
struct SegmentHitRecord {
    Vec3 bestStart, bestEnd, bestNormal, bestPoint;
    Vec3 penetration;
    Vec3 minCorner, maxCorner;
    Vec3 nearestPoint;
    float nearestFraction = 1.0f;
    std::int32_t capacity = 0;
    std::int32_t count = 0;
    Vec3* entryStarts = nullptr;
    Vec3* entryEnds = nullptr;
    Vec3* entryNormals = nullptr;
    Vec3* entryPoints = nullptr;
    std::int32_t* entryFlags = nullptr;
    float* entryFractions = nullptr;
    std::uint16_t* entryKeys = nullptr;
    float bestFraction = 1.0f;
    std::uint8_t flags = 0; // bit 0 cleared on a new best hit; bit 1: its normal is interpolated
    int keyMatching = 0;

    bool hasEntries() const { return entryFractions != nullptr; }
};

// What one query sets up for the tests it runs. One query at a time per thread.
struct GeometryQueryContext {
    VertexArray vertices;
    Matrix4 boxFrame = IdentityMatrix4;    // second box's frame into the first box's
    Matrix4 absBoxFrame = IdentityMatrix4; // boxFrame's 3x3 part, every element non-negative
    Matrix4 meshToBox = IdentityMatrix4;
    int normalMode = 0; // 0 flat, 1 linear vertex normals, other values quadratic
    SphereContactRecord* sphereContacts = nullptr;
    SegmentHitRecord* segmentHits = nullptr;
    // Triangle references collected by the box query (at most BoxHitListCapacity), or none.
    std::uint16_t* boxHitList = nullptr;
    int* boxHitCount = nullptr;
    int leafPairSwitch = 1;
};

inline constexpr int BoxHitListCapacity = 100;

GeometryQueryContext& queryContext();

// Sets the box frame and its absolute value.
void setBoxFrame(const Matrix4& R);

} // namespace engine
