// A toy that owns one renderable world object, loaded from its "SLT" geometry file and
// placed by the toy's placement, and optionally the collision object of the same name.
#pragma once

#include "engine/scene/matrix_toy.h"

#include <cstdint>

namespace engine {

class RenderableObject;

class VelmiranToy : public MatrixToy {
public:
    static constexpr int MaxFileName = 259;

    explicit VelmiranToy(bool active = true);

    // The placement keys, then "SLT", "HasCollision" and "LightingType"; the renderable goes
    // into the render search node of the toy's zone, the collision object into its
    // collision search node.
    ToyObject* load(ParamFile* file) override;

    int getObjectCount() override { return 1; }
    VelmiranObject* getObject(int index) override;
    int hasCollision() override { return collision; }
    CollisionObject* getCollisionObject(int index) override;

    // Null when the geometry file could not be read.
    RenderableObject* renderable() const { return renderable_; }

    std::int32_t collision = 0;

private:
    RenderableObject* renderable_ = nullptr;     // a child object
    CollisionObject* collisionObject_ = nullptr; // a child object
};

} // namespace engine
