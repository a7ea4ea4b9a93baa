// The kinds of collision shape: the number a collision object carries, and a collision
// file names for what it holds.
#pragma once

#include <cstdint>

namespace engine {

// Shape kinds, as objects carry them and files name them.
enum CollisionShapeKind : std::int32_t {
    ShapeNone = -1,
    ShapeMesh = 0,
    ShapeHierarchy = 1,
    ShapeRaySet = 2,
    ShapeDynamicRays = 3,
    ShapeSphere = 5,
    ShapeBox = 6,
    ShapeFinitePlane = 8,
    ShapeStreamedMesh = 9,
    ShapeStreamedHierarchy = 10,
    ShapeStreamedFinitePlane = 11,
};

} // namespace engine
