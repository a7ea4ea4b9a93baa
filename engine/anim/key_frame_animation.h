// One motion played on its own clock: the object a key-framed sound emitter follows (its
// animating bit, whether it has finished and its time), and that can pose one node from the
// motion's track of that node's name. A looping motion wraps at its end; any other stops
// there and counts as finished.
#pragma once

#include "engine/core/game_object.h"

#include <cstdint>

namespace engine {

class Motion;
struct MotionTrack;
class VelmiranObject;

class KeyFrameAnimation : public GameObject {
public:
    explicit KeyFrameAnimation(bool active = true);

    // Starts motion at time 0 (a null motion stops the animation). With a target, the
    // motion's track of the target's name sets its local position and rotation each tick.
    // loop -1 takes the motion's own loop flag.
    void play(const Motion* motionIn, std::int32_t loop = -1, VelmiranObject* targetIn = nullptr);
    void stop();
    // Moves the time by dt while animating.
    int tick(float dt) override;
    void advance(float dt);

    std::int32_t isAnimating() const { return animating; }
    std::int32_t isFinished() const { return finished; }
    float currentTime() const { return time; }
    const Motion* currentMotion() const { return motion; }

    const Motion* motion = nullptr;
    VelmiranObject* target = nullptr;
    const MotionTrack* track = nullptr;
    float time = 0.0f;
    std::int32_t animating = 0;
    std::int32_t finished = 0;
    std::int32_t looping = 0;

private:
    void poseTarget();
};

} // namespace engine
