// An emitter bound to a node of a world object: it follows the node's world position (or
// the root object's, or stays where it was put without either), takes its velocity from the
// move, and may wait a retrigger interval between plays.
#pragma once

#include "engine/audio/sound_emitter.h"

#include <string>

namespace engine {

class VelmiranObject;

class VelmiranSoundEmitter : public SoundEmitter {
public:
    VelmiranSoundEmitter(SoundGroup* group, std::int16_t id, bool active);

    using SoundEmitter::configure;
    // The base configuration, then the node by name below the root (without case); a node
    // found gives the position.
    int configure(const char* nodeName, VelmiranObject* rootObject, const Sound3DParams* params3D,
                  const Vec3* positionSource, const Vec3* velocitySource, std::uint32_t flags,
                  float triggerDistance, float chance, float retriggerInterval, int marker,
                  bool nonPositional);
    // Finds the node again under a new root and takes its position.
    void rebind(VelmiranObject* rootObject);

    int tick(float seconds) override;
    // Waits out the retrigger interval.
    int play() override;

    VelmiranObject* node() const { return node_; }
    VelmiranObject* rootObject() const { return root_; }
    const std::string& nodeName() const { return nodeName_; }
    float retriggerInterval() const { return retriggerInterval_; }
    float timeSincePlay() const { return timeSincePlay_; }

protected:
    // The world position of the node, else of the root, else the current position.
    Vec3 boundPosition() const;
    // Follows the node and, with a current sound and without flag 0x80, takes the velocity.
    void followNode(float seconds, bool needsSound);

    std::string nodeName_;
    VelmiranObject* node_ = nullptr;
    VelmiranObject* root_ = nullptr;
    float retriggerInterval_ = 0.0f;
    float timeSincePlay_ = 0.0f;
};

} // namespace engine
