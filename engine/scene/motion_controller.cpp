#include "engine/scene/motion_controller.h"

#include "engine/world/velmiran_object.h"
#include "platform/os/trace.h"

namespace engine {

namespace {

MotionControllerMaker& maker() {
    static MotionControllerMaker installed = nullptr;
    return installed;
}

} // namespace

void MotionController::addToScene(SearchNode* renderNode, SearchNode* /*collisionNode*/,
                                  SearchMethodBits methods, bool spread) {
    if (worldObject() && renderNode) worldObject()->insertIntoSearchTree(renderNode, methods, spread);
}

void MotionController::updateCollisionObjects() {
    if (worldObject()) worldObject()->updateSearchPosition();
}

void MotionController::removeFromScene() {
    if (worldObject()) worldObject()->removeFromSearch();
}

MotionControllerMaker setMotionControllerMaker(MotionControllerMaker newMaker) {
    MotionControllerMaker previous = maker();
    maker() = newMaker;
    return previous;
}

MotionController* createMotionController(bool withCollision) {
    if (!maker()) {
        platform::trace(platform::TraceLevel::Warning, "Scene", "no animation library to make a character");
        return nullptr;
    }
    return maker()(withCollision);
}

} // namespace engine
