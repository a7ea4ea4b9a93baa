// An animated model whose moving parts collide: its collision file, read from the
// animation folder, gives one collision object per part of a world-technology hierarchy
// (or one for a single mesh), each following its node; the character stands in for them
// towards the section streaming.
#pragma once

#include "engine/anim/character.h"
#include "engine/world/searchable_object.h"
#include "engine/world/streaming_component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class CollisionObject;
class SearchNode;
class VelmiranObject;

// The process-wide animation folder prefix put in front of motion and character collision
// file names: normally "Anim\", or a track's animation folder.
std::string& animationFolderPrefix();

class CollisionCharacter : public Character, public StreamingComponent {
public:
    explicit CollisionCharacter(bool active = true);
    ~CollisionCharacter() override;

    // Binds the model (the character's world object); with withCollision, reads
    // "<animation prefix><collisionFile>.col" unless a preloaded object is given. Returns 1
    // when the character has collision objects or none were asked for.
    int load(const char* collisionFile, VelmiranObject* model, std::int32_t withCollision, void* ownerIn,
             CollisionObject* preloaded);
    void addToScene(SearchNode* renderNode, SearchNode* collisionNode, SearchMethodBits methods, bool spread);
    void updateCollisionObjects();
    void removeFromScene();

    // Consecutive slices of one block go to the parts in order.
    std::size_t streamIn(const std::uint8_t* data, std::size_t size) override;
    void streamOut() override;

    int collisionObjectCount() const { return static_cast<int>(objects_.size()); }
    CollisionObject* collisionObject(int i) const { return objects_[static_cast<std::size_t>(i)]; }
    void* owner() const { return owner_; }

private:
    void adopt(CollisionObject* object);
    // Stands in for a registered hierarchy towards the streaming manager.
    void takeStreamingPlaceOf(StreamingComponent& registered);

    std::vector<CollisionObject*> objects_; // children of the character
    void* owner_ = nullptr;
};

} // namespace engine
