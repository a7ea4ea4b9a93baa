#include "engine/scene/velmiran_toy.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/name_mask_table.h"
#include "engine/core/data/param_file.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_object.h"
#include "engine/render/renderable_object.h"
#include "engine/scene/basic_scene.h"

namespace engine {

namespace {

std::uint32_t velmiranToyBit() {
    static const std::uint32_t bit = toyKindTable().getMask("ToyVelmiran");
    return bit;
}

// Collision flags of a toy's collision object.
constexpr std::uint32_t ToyCollisionFlags = 7;
// The masks the engine gives a toy's renderable and collision object.
constexpr std::uint32_t RenderableEvents = 0;
constexpr std::uint32_t CollisionEvents = 1026;

} // namespace

VelmiranToy::VelmiranToy(bool active) : MatrixToy(active) {
    kindBits |= velmiranToyBit();
}

ToyObject* VelmiranToy::load(ParamFile* file) {
    MatrixToy::load(file);
    if (!file) return this;
    char slt[MaxFileName + 1] = {};
    file->readString("SLT", "none", slt, sizeof slt);
    int hasCollisionValue = 0;
    file->readBool("HasCollision", 0, &hasCollisionValue);
    collision = hasCollisionValue;
    char lighting[32] = {};
    file->readString("LightingType", "default", lighting, sizeof lighting);
    const int lightingMode = equalsNoCase(lighting, "default")   ? 0
                             : equalsNoCase(lighting, "dynamic") ? 1
                                                                 : 2;

    BasicScene* scene = BasicScene::current;
    RenderableObject* object = createRenderableObject(true);
    // A file that cannot be read releases the object.
    if (!object || !object->load(slt, 0, lightingMode)) return this;
    renderable_ = object;
    renderable_->setLocalMatrix(placement);
    renderable_->setName(slt);
    addChild(renderable_, RenderableEvents);
    if (SearchNode* node = scene ? scene->getRenderSearchNode(zone) : nullptr)
        renderable_->insertIntoSearchTree(node, SearchDynamic, allowMultipleZones != 0);

    if (collision) {
        collisionObject_ =
            loadCollisionObject(static_cast<VelmiranObject*>(renderable_), slt, ToyCollisionFlags);
        if (collisionObject_) {
            addChild(collisionObject_, CollisionEvents);
            collisionObject_->updateSearchPosition();
            if (SearchNode* node = scene ? scene->getCollisionSearchNode(zone) : nullptr)
                collisionObject_->addToSearchNode(node, SearchDynamic, allowMultipleZones != 0);
        }
    }
    return this;
}

VelmiranObject* VelmiranToy::getObject(int /*index*/) {
    return renderable_;
}

CollisionObject* VelmiranToy::getCollisionObject(int /*index*/) {
    return collision ? collisionObject_ : nullptr;
}

} // namespace engine
