#include "engine/scene/collision_object_model.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/physics/collision_file.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/scene_records.h"
#include "engine/scene/static_model.h"
#include "engine/world/velmiran_object.h"

namespace engine {

namespace {
// Collision flags of the scenery's collision objects.
constexpr std::uint32_t SceneryCollisionFlags = 13;
} // namespace

CollisionObjectModel::CollisionObjectModel(bool active) : GameObject(active) {
    static const std::uint32_t mask = classMaskTable().getMask("CollisionObjectModel");
    typeMask = mask;
}

int CollisionObjectModel::read(ParamFile* file, BasicScene* scene) {
    if (file == nullptr) {
        return 0;
    }
    bool hasCol = false;
    collisionName = readParamText(*file, "COL", "none", &hasCol);
    if (!hasCol) {
        collisionName = readParamText(*file, "SLT", "none");
    }
    position = readParamVector(*file, "Position", Vec3{0, 0, 0, 1});
    lookVector = readParamVector(*file, "LookVector", Vec3{0, 0, 1, 1});
    upVector = readParamVector(*file, "UpVector", Vec3{0, 1, 0, 1});
    allowMultipleZones = readParamInt(*file, "AllowMultipleZones", 1);
    zone = indexFromNumber(readParamInt(*file, "Zone", 1));
    refName = readParamText(*file, "RefName", "").substr(0, 31);
    bool shadowKeyGiven = false;
    allowShadowReceiving = readParamInt(*file, "AllowShadowReceiving", 1, &shadowKeyGiven);
    allowEffectReceiving = readParamInt(*file, "AllowEffectReceiving", 1);
    cameraCollision = readParamInt(*file, "CameraCollision", 1);

    // The collision follows the node hierarchy of the named model when it has one.
    VelmiranObject* owner = nullptr;
    if (!refName.empty() && scene != nullptr) {
        if (BasicScene::StaticModel* model = scene->findStaticModel(refName.c_str())) {
            if (model->object != nullptr && model->object->nodeCount >= 2) {
                owner = model->object;
            }
        }
    }
    collision = loadCollisionObject(owner, collisionName.c_str(), SceneryCollisionFlags);
    if (collision == nullptr) {
        return 0;
    }
    CollisionTypeRegistry& types = collisionTypeRegistry();
    if ((collision->typeBits & types.getTypeBit("COLLISIONFINITEPLANE")) == 0) {
        collision->typeBits = types.getTypeBit("STATICOBJECT");
        if (cameraCollision != 0) {
            collision->typeBits |= types.getTypeBit("CAMERACOLLISION");
        }
    }
    // Placed first: a mesh knows its bounding radius once it has a transform.
    Matrix4 m;
    basisFromVectors(m, position, lookVector, upVector, 1, 1);
    collision->setTransform(&m);
    const float smallest = scene != nullptr ? scene->smallestShadowRadius() : 15.0f;
    if (collision->shapeKind == ShapeMesh && !shadowKeyGiven && collision->radius < smallest) {
        allowShadowReceiving = 0;
    }
    receivingFlags = static_cast<std::uint8_t>((allowShadowReceiving != 0 ? ReceivesShadows : 0) |
                                               (allowEffectReceiving != 0 ? ReceivesEffects : 0));
    addChild(collision, 0);
    if (scene != nullptr) {
        collision->addToSearchNode(scene->getCollisionSearchNode(zone), SearchStatic,
                                   allowMultipleZones != 0);
    }
    if (!refName.empty() && scene != nullptr) {
        scene->registerCollisionModelName(refName.c_str(), this);
    }
    return 1;
}

WaterCollisionObjectModel::WaterCollisionObjectModel(bool active) : CollisionObjectModel(active) {
    static const std::uint32_t mask = classMaskTable().getMask("WaterCollisionObjectModel");
    typeMask = mask;
}

int WaterCollisionObjectModel::read(ParamFile* file, BasicScene* scene) {
    if (!CollisionObjectModel::read(file, scene)) {
        return 0;
    }
    collision->typeBits = collisionTypeRegistry().getTypeBit("WATERSTATICOBJECT");
    return 1;
}

} // namespace engine
