// What the collision passes need of a vegetation instance found by a search (entry kind 3).
#pragma once

#include "engine/core/math/vec3.h"
#include "engine/world/searchable_object.h"

namespace engine {

class CollisionObject;

class VegetationInstance : public SearchableObject {
public:
    VegetationInstance() { kind = SearchKindVegetation; }

    // Position on the ground (y = 0) and collision radius of the instance.
    virtual Vec3 instancePosition() const = 0;
    virtual float instanceRadius() const = 0;
    virtual int getCollisionObjectCount() const = 0;
    // A part may be missing (null).
    virtual CollisionObject* getCollisionObject(int index) const = 0;
};

} // namespace engine
