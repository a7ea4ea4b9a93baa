#include "engine/anim/collision_character.h"

#include "engine/physics/collision_file.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/world/streaming_manager.h"
#include "engine/world/velmiran_object.h"
#include "platform/os/trace.h"

#include <vector>

namespace engine {

CollisionCharacter::CollisionCharacter(bool active) : Character(active) {}

CollisionCharacter::~CollisionCharacter() = default;

void CollisionCharacter::adopt(CollisionObject* object) {
    object->streamingState = streamingState;
    object->streamingRegistered = streamingRegistered;
    object->streamingKind = streamingKind;
    CollisionTypeRegistry& types = collisionTypeRegistry();
    object->setOwnerAndType(this, types.getTypeBit("PHYSICSBODY") | types.getTypeBit("CHARACTER"));
    addChild(object, 0);
    objects_.push_back(object);
}

void CollisionCharacter::takeStreamingPlaceOf(StreamingComponent& registered) {
    StreamingManager* manager = StreamingManager::current();
    if (manager) manager->replaceComponent(this, &registered);
    if (streamingRegistered) return;
    // Not listed (no manager, or registered before there was one): the parts must still
    // wait for their data rather than be taken as streamed in.
    markRegisteredForStreaming(registered.streamingKind);
    streamingIndices[0] = registered.streamingIndices[0];
    streamingIndices[1] = registered.streamingIndices[1];
}

int CollisionCharacter::loadController(const MotionControllerLoad& request) {
    const std::string path = animationFolderPrefix() + (request.controllerFile ? request.controllerFile : "");
    if (!Character::load(path.c_str(), request.lightingType, request.model)) return 0;
    return loadCollision(request.collisionFile, request.withCollision, request.owner, request.collision);
}

int CollisionCharacter::load(const char* collisionFile, VelmiranObject* model, std::int32_t withCollision,
                             void* ownerIn, CollisionObject* preloaded) {
    bindModel(model);
    return loadCollision(collisionFile, withCollision, ownerIn, preloaded);
}

int CollisionCharacter::loadCollision(const char* collisionFile, std::int32_t withCollision, void* ownerIn,
                                      CollisionObject* preloaded) {
    owner_ = ownerIn;
    VelmiranObject* model = modelRoot();
    if (preloaded) {
        streamingState = preloaded->streamingState;
        streamingRegistered = preloaded->streamingRegistered;
        streamingKind = preloaded->streamingKind;
    }
    if (!withCollision) return 1;

    CollisionObject* loaded = preloaded;
    if (!loaded) {
        // From the animation folder, not the collision folder.
        std::string path = animationFolderPrefix() + (collisionFile ? collisionFile : "");
        const std::size_t slash = path.find_last_of("\\/");
        const std::size_t dot = path.find_last_of('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
        path += ".col";
        std::vector<std::uint8_t> bytes;
        if (readCollisionFileBytes(path, bytes))
            loaded = createCollisionObjectFromMemory(bytes, model, path.c_str(), 5);
        if (!loaded) {
            platform::trace(platform::TraceLevel::Warning, "Anim", "no character collision in %s",
                            path.c_str());
            return 0;
        }
    }
    if (loaded->shapeKind == ShapeMesh) {
        loaded->resetTransform();
        adopt(loaded);
    } else if (loaded->shapeKind == ShapeHierarchy) {
        auto* hierarchy = static_cast<VelmiranHierarchyCollisionObject*>(loaded);
        if (hierarchy->streamingRegistered) takeStreamingPlaceOf(*hierarchy);
        for (auto& part : hierarchy->splitIntoObjects())
            adopt(part.release());
        loaded->release();
    } else {
        loaded->release();
    }
    return objects_.empty() ? 0 : 1;
}

void CollisionCharacter::addToScene(SearchNode* renderNode, SearchNode* collisionNode,
                                    SearchMethodBits methods, bool spread) {
    if (modelRoot() && renderNode) modelRoot()->insertIntoSearchTree(renderNode, methods, spread);
    for (CollisionObject* o : objects_) {
        o->updateSearchPosition();
        if (collisionNode) o->addToSearchNode(collisionNode, methods, spread);
    }
}

void CollisionCharacter::updateCollisionObjects() {
    if (modelRoot()) modelRoot()->updateSearchPosition();
    for (CollisionObject* o : objects_)
        o->updateSearchPosition();
}

void CollisionCharacter::removeFromScene() {
    if (modelRoot()) modelRoot()->removeFromSearch();
    for (CollisionObject* o : objects_)
        o->removeFromSearch();
}

std::size_t CollisionCharacter::streamIn(const std::uint8_t* data, std::size_t size) {
    std::size_t taken = 0;
    for (CollisionObject* o : objects_) {
        if (taken > size) break;
        taken += o->streamIn(data ? data + taken : nullptr, size - taken);
    }
    streamingState = StreamingIn;
    return taken;
}

void CollisionCharacter::streamOut() {
    streamingState = StreamingOut;
    for (CollisionObject* o : objects_)
        o->streamOut();
}

} // namespace engine
