#include "engine/audio/velmiran_sound_emitter.h"

#include "engine/world/velmiran_object.h"

namespace engine {
namespace {

Vec3 worldPositionOf(VelmiranObject& object) {
    const Matrix4& m = object.worldMatrix();
    return Vec3{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
}

bool isUnsetPoint(const Vec3& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f && v.w == 1.0f;
}

} // namespace

VelmiranSoundEmitter::VelmiranSoundEmitter(SoundGroup* group, std::int16_t id, bool active)
    : SoundEmitter(group, id, active) {}

int VelmiranSoundEmitter::configure(const char* nodeName, VelmiranObject* rootObject,
                                    const Sound3DParams* params3D, const Vec3* positionSource,
                                    const Vec3* velocitySource, std::uint32_t flags, float triggerDistance,
                                    float chance, float retriggerInterval, int marker, bool nonPositional) {
    if (!SoundEmitter::configure(params3D, positionSource, velocitySource, flags, triggerDistance, chance,
                                 0.0f, marker, nonPositional))
        return 0;
    nodeName_ = nodeName ? nodeName : "";
    setKind(KindWorldNode);
    retriggerInterval_ = retriggerInterval;
    rebind(rootObject);
    return 1;
}

void VelmiranSoundEmitter::rebind(VelmiranObject* rootObject) {
    root_ = rootObject;
    node_ = root_ && !nodeName_.empty() ? root_->findByName(nodeName_.c_str()) : nullptr;
    if (node_) previousPosition_ = position_ = worldPositionOf(*node_);
}

Vec3 VelmiranSoundEmitter::boundPosition() const {
    if (node_) return worldPositionOf(*node_);
    if (root_) return worldPositionOf(*root_);
    return position_;
}

void VelmiranSoundEmitter::followNode(float seconds, bool needsSound) {
    const Vec3 now = boundPosition();
    previousPosition_ = position_;
    position_ = now;
    if ((!needsSound || !sounds_.empty()) && !(flags_ & FlagNoMovementVelocity)) {
        if (!isUnsetPoint(previousPosition_) && seconds > 0.0f) {
            sub3(velocity_, position_, previousPosition_);
            scale3(velocity_, velocity_, 1.0f / seconds);
            velocity_.w = 1.0f;
        } else {
            velocity_ = Vec3{0.0f, 0.0f, 0.0f, 1.0f};
        }
    }
}

int VelmiranSoundEmitter::tick(float seconds) {
    timeSincePlay_ += seconds;
    followNode(seconds, true);
    return GameObject::tick(seconds);
}

int VelmiranSoundEmitter::play() {
    if (retriggerInterval_ > 0.0f) {
        if (timeSincePlay_ < retriggerInterval_) return 1;
        timeSincePlay_ = 0.0f;
        setStateBits(StateChanceRolled, false);
    }
    return SoundEmitter::play();
}

} // namespace engine
