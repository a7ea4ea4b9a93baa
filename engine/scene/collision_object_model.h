// A collision object of the level's fixed scenery, placed in a zone's collision search
// node; the water kind collides as water only.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"

#include <cstdint>
#include <string>

namespace engine {

class BasicScene;
class CollisionObject;
class ParamFile;

class CollisionObjectModel : public GameObject {
public:
    enum : std::uint8_t { ReceivesShadows = 0x01, ReceivesEffects = 0x02 };

    explicit CollisionObjectModel(bool active = true);

    // Reads the selected [Object%d] or [Model%d] section; 0 when its collision file
    // cannot be had (the scene then releases this one).
    virtual int read(ParamFile* file, BasicScene* scene);

    std::uint32_t typeMask = 0;
    CollisionObject* collision = nullptr;

    std::string collisionName = "none";
    Vec3 position{0, 0, 0, 1};
    Vec3 lookVector{0, 0, 1, 1};
    Vec3 upVector{0, 1, 0, 1};
    int allowMultipleZones = 1;
    int zone = 0; // 0-based
    std::string refName;
    int allowShadowReceiving = 1;
    int allowEffectReceiving = 1;
    int cameraCollision = 1;
    // What may be put on the object: bit 0 shadows, bit 1 effects (tracks, decals).
    std::uint8_t receivingFlags = ReceivesShadows | ReceivesEffects;
};

class WaterCollisionObjectModel : public CollisionObjectModel {
public:
    explicit WaterCollisionObjectModel(bool active = true);

    int read(ParamFile* file, BasicScene* scene) override;
};

} // namespace engine
