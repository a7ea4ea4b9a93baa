#include "engine/scene/matrix_toy.h"

#include "engine/core/data/name_mask_table.h"
#include "engine/core/data/param_file.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/toy_manager.h"
#include "engine/world/orientation.h"
#include "engine/world/velmiran_object.h"

namespace engine {

namespace {

constexpr float DegreesToRadians = 0.01745329f;

std::uint32_t matrixToyBit() {
    static const std::uint32_t bit = toyKindTable().getMask("ToyMatrix");
    return bit;
}

// The node below a static model's world object, or the object itself without a sub-object.
VelmiranObject* nodeOf(const BasicScene::StaticModel* model, const char* subObject) {
    if (!model || !model->object) return nullptr;
    return subObject ? model->object->findByName(subObject) : model->object;
}

} // namespace

MatrixToy::MatrixToy(bool active) : ToyObject(active) {
    kindBits = matrixToyBit();
}

ToyObject* MatrixToy::load(ParamFile* file) {
    if (!file) return ToyObject::load(file);
    int zoneValue = 0;
    if (file->readBool("Zone", 0, &zoneValue)) zone = indexFromNumber(zoneValue);
    int multiple = 0;
    file->readBool("AllowMultipleZones", 0, &multiple);
    allowMultipleZones = multiple;
    file->readFloat("Radius", 0.0f, &radius);
    const Vec3 boxDefault{0, 0, 0, 1};
    file->readVector("Box", &boxDefault, &box);
    const Vec3 origin{0, 0, 0, 1};
    Vec3 position = origin;
    file->readVector("Position", &origin, &position);
    position.w = 1.0f;

    Vec3 look, up;
    readLookAndUp(file, &look, &up);
    readAttachment(file);
    basisFromVectors(placement, position, look, up, 1, 1);
    return ToyObject::load(file);
}

void readLookAndUp(ParamFile* file, Vec3* look, Vec3* up) {
    *look = Vec3{0, 0, 1, 1};
    *up = Vec3{0, 1, 0, 1};
    if (!file) return;
    float yaw = 0.0f;
    if (file->readFloat("Yaw", 0.0f, &yaw)) {
        float pitch = 0.0f, roll = 0.0f;
        file->readFloat("Pitch", 0.0f, &pitch);
        file->readFloat("Roll", 0.0f, &roll);
        orientationFromAngles(look, up, yaw * DegreesToRadians, pitch * DegreesToRadians,
                              roll * DegreesToRadians);
    } else {
        const Vec3 lookDefault = *look, upDefault = *up;
        file->readVector("LookVector", &lookDefault, look);
        file->readVector("UpVector", &upDefault, up);
    }
}

void MatrixToy::readAttachment(ParamFile* file) {
    char sceneRef[MaxAttachName + 1], toyName[MaxAttachName + 1], object[MaxAttachName + 1],
        subObject[MaxAttachName + 1];
    const bool hasSub = file->readString("AttachToSubObject", "none", subObject, sizeof subObject) != 0;
    const char* sub = hasSub ? subObject : nullptr;
    BasicScene* scene = BasicScene::current;
    if (file->readString("AttachToSceneRef", "none", sceneRef, sizeof sceneRef)) {
        if (scene) attachment = nodeOf(scene->findStaticModel(sceneRef), sub);
    } else if (file->readString("AttachToToy", "none", toyName, sizeof toyName)) {
        ToyObject* toy = ToyManager::current ? ToyManager::current->findToy(toyName) : nullptr;
        if (!toy) return;
        attachFlags |= AttachedToToy;
        file->readString("AttachToObject", "none", object, sizeof object);
        VelmiranObject* first = toy->getObject(0);
        if (hasSub) attachFlags |= AttachedToSubObject;
        if (first) attachment = first->findByName(hasSub ? subObject : object);
        return;
    } else if (file->readString("AttachToObject", "none", object, sizeof object)) {
        if (scene) attachment = nodeOf(scene->findStaticModelByModelName(object, nullptr), sub);
    } else {
        return;
    }
    if (hasSub && attachment) attachFlags |= AttachedToSubObject;
}

int MatrixToy::prepareGeometry() {
    VelmiranObject* first = attachment ? getObject(0) : nullptr;
    if (first) {
        attachment->updateWorldTransform();
        const Matrix4& w = attachment->worldMatrix();
        const Vec3 position{w.m[3][0], w.m[3][1], w.m[3][2], 1.0f};
        const Vec3 forward{w.m[2][0], w.m[2][1], w.m[2][2], 0.0f};
        const Vec3 up{w.m[1][0], w.m[1][1], w.m[1][2], 0.0f};
        Matrix4 m;
        basisFromVectors(m, position, forward, up, 0, 0);
        first->setMatrixRelativeTo(nullptr, m);
    }
    return ToyObject::prepareGeometry();
}

void MatrixToy::setPosition(const Vec3* point) {
    if (!point) return;
    placement.m[3][0] = point->x;
    placement.m[3][1] = point->y;
    placement.m[3][2] = point->z;
}

void MatrixToy::setOrientation(const Vec3* look, const Vec3* up) {
    if (!look || !up) return;
    basisFromVectors(placement, getPosition(), *look, *up, 1, 1);
}

Vec3 MatrixToy::getPosition() const {
    return Vec3{placement.m[3][0], placement.m[3][1], placement.m[3][2], 1.0f};
}

} // namespace engine
