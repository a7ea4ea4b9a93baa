#include "engine/anim/key_frame_animation.h"

#include "engine/anim/motion.h"
#include "engine/core/math/quaternion.h"
#include "engine/world/velmiran_object.h"

#include <cmath>

namespace engine {

KeyFrameAnimation::KeyFrameAnimation(bool active) : GameObject(active) {}

void KeyFrameAnimation::play(const Motion* motionIn, std::int32_t loop, VelmiranObject* targetIn) {
    motion = motionIn;
    target = targetIn;
    time = 0.0f;
    finished = 0;
    animating = motion ? 1 : 0;
    looping = loop < 0 ? (motion && motion->loops() ? 1 : 0) : (loop ? 1 : 0);
    track = motion && target ? motion->findTrack(target->getName()) : nullptr;
    poseTarget();
}

void KeyFrameAnimation::stop() {
    animating = 0;
}

void KeyFrameAnimation::advance(float dt) {
    if (!animating || !motion || !(dt > 0.0f) || !std::isfinite(dt)) return;
    time += dt;
    const float end = motion->duration;
    if (time >= end) {
        if (looping && end > 0.0f) {
            time = std::fmod(time, end);
        } else {
            time = end;
            animating = 0;
            finished = 1;
        }
    }
    poseTarget();
}

int KeyFrameAnimation::tick(float dt) {
    advance(dt);
    return GameObject::tick(dt);
}

void KeyFrameAnimation::poseTarget() {
    if (!target || !track) return;
    // Kinds the track has no keys of keep the node's own.
    Matrix4 local;
    target->getLocalMatrix(local);
    Quaternion rotation;
    quaternionFromMatrix(rotation, local);
    Vec3 position = target->getLocalPosition();
    track->rotationAt(time, rotation);
    track->translationAt(time, position);
    position.w = 1.0f;
    target->setLocalRotation(rotation, &position);
}

} // namespace engine
