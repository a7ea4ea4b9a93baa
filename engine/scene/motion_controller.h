// What the level's animated toys and birds ask of the motion controller of an animated
// model: load it, place it in the search structures, play, blend, stop and advance its
// motions and morphs. The animation library sits above the scene, so it implements this
// and installs the maker through which the scene creates its characters.
#pragma once

#include "engine/core/game_object.h"
#include "engine/world/searchable_object.h"

#include <cstdint>

namespace engine {

class CollisionObject;
class MotionInstance;
class SearchNode;
class VelmiranObject;

struct MotionControllerLoad {
    // The motion controller file as the toy names it, ".mcf" included.
    const char* controllerFile = nullptr;
    // With collision: the collision file of the moving parts.
    const char* collisionFile = nullptr;
    int withCollision = 0;
    // 0 default, 1 dynamic, 2 anything else.
    int lightingType = 0;
    void* owner = nullptr;
    // A model and a collision object taken over from the scene, or null.
    VelmiranObject* model = nullptr;
    CollisionObject* collision = nullptr;
};

class MotionController : public GameObject {
public:
    explicit MotionController(bool active = true) : GameObject(active) {}

    // 1 when the file was read and the model set up.
    virtual int loadController(const MotionControllerLoad& request) = 0;
    virtual VelmiranObject* worldObject() const = 0;

    // The character's instance of the library's motion of that name, made when missing;
    // null when the library has no such motion.
    virtual MotionInstance* findMotionInstance(const char* motionName) = 0;
    // The instance of the index-th motion its controller file lists, or null.
    virtual MotionInstance* motionInstanceAt(int index) = 0;
    virtual const char* motionInstanceName(const MotionInstance* instance) const = 0;
    // From time 0, at once or blending from the current pose; 0 for a null instance.
    virtual int playMotion(MotionInstance* instance) = 0;
    virtual int playMotionWithTransition(MotionInstance* instance, float seconds) = 0;
    // Holds the pose; with resetPose the times go back to 0 and the rest pose is written.
    virtual void stopMotion(int resetPose) = 0;
    // Stopped: nothing plays (never played, stopped, or the motion reached its end).
    virtual int isStopped() const = 0;
    virtual int motionFinished() const = 0;
    virtual void advance(float dt) = 0;
    virtual void writeRestPose() = 0;
    virtual MotionInstance* currentMotion() const = 0;
    virtual float currentMotionTime() const = 0;
    // Starts the library's morph of that name from time 0; 0 when there is none.
    virtual int setMorphByName(const char* name) = 0;
    virtual void advanceMorph(float dt) = 0;
    // Also 1 while no morph is set.
    virtual int morphFinished() const = 0;

    // The world object goes into renderNode, the collision parts (when the character has
    // any) into collisionNode; the update moves them to where the animation put them.
    virtual void addToScene(SearchNode* renderNode, SearchNode* collisionNode, SearchMethodBits methods,
                            bool spread);
    virtual void updateCollisionObjects();
    virtual void removeFromScene();
    virtual int collisionObjectCount() const { return 0; }
    virtual CollisionObject* collisionObject(int /*index*/) const { return nullptr; }
};

// The character the scene creates: a collision character or a plain one. Returns the
// previous maker.
using MotionControllerMaker = MotionController* (*)(bool withCollision);
MotionControllerMaker setMotionControllerMaker(MotionControllerMaker maker);
// Null, with a trace, while no animation library has installed its maker.
MotionController* createMotionController(bool withCollision);

} // namespace engine
