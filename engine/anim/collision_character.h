// An animated model whose moving parts collide: its collision file, read from the
// animation folder, gives one collision object per part of a world-technology hierarchy
// (or one for a single mesh), each following its node; the character stands in for them
// towards the section streaming.
#pragma once

#include "engine/anim/character.h"
#include "engine/world/searchable_object.h"
#include "engine/world/streaming_component.h"

#include <cstdint>
#include <vector>

namespace engine {

class CollisionObject;
class SearchNode;
class VelmiranObject;

class CollisionCharacter : public Character, public StreamingComponent {
public:
    explicit CollisionCharacter(bool active = true);
    ~CollisionCharacter() override;

    // Reads "<animation prefix><controller file>" (Character::load), then its collision as
    // loadCollision does with the character's own model.
    int loadController(const MotionControllerLoad& request) override;
    // Binds the model (the character's world object) and loads the collision.
    int load(const char* collisionFile, VelmiranObject* model, std::int32_t withCollision, void* ownerIn,
             CollisionObject* preloaded);
    // With withCollision, reads "<animation prefix><collisionFile>.col" unless a preloaded
    // object is given. Returns 1 when the character has collision objects or none were
    // asked for.
    int loadCollision(const char* collisionFile, std::int32_t withCollision, void* ownerIn,
                      CollisionObject* preloaded);
    void addToScene(SearchNode* renderNode, SearchNode* collisionNode, SearchMethodBits methods,
                    bool spread) override;
    void updateCollisionObjects() override;
    void removeFromScene() override;

    // Consecutive slices of one block go to the parts in order.
    std::size_t streamIn(const std::uint8_t* data, std::size_t size) override;
    void streamOut() override;

    int collisionObjectCount() const override { return static_cast<int>(objects_.size()); }
    CollisionObject* collisionObject(int i) const override {
        return i >= 0 && i < collisionObjectCount() ? objects_[static_cast<std::size_t>(i)] : nullptr;
    }
    void* owner() const { return owner_; }

private:
    void adopt(CollisionObject* object);
    // Stands in for a registered hierarchy towards the streaming manager.
    void takeStreamingPlaceOf(StreamingComponent& registered);

    std::vector<CollisionObject*> objects_; // children of the character
    void* owner_ = nullptr;
};

} // namespace engine
