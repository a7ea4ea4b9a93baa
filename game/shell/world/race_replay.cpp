#include "game/shell/world/race_replay.h"

#include "engine/core/math/quaternion.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "game/vehicles/body_math.h"

#include <cmath>
#include <cstring>

namespace game {
namespace {

// A vehicle in a packet: position, orientation, velocity and angular velocity.
constexpr std::size_t FloatsPerVehicle = 13;
constexpr std::size_t VehicleBytes = FloatsPerVehicle * sizeof(float);
constexpr std::size_t HeaderBytes = sizeof(std::int32_t);

void put(std::uint8_t*& at, const float* values, std::size_t count) {
    std::memcpy(at, values, count * sizeof(float));
    at += count * sizeof(float);
}

} // namespace

RaceReplay::RaceReplay() : GameObject(true) {}

RaceReplay::~RaceReplay() = default;

bool RaceReplay::init(const std::vector<QvVehicle*>& vehicles) {
    if (recorder_ || vehicles.empty() || vehicles.size() > MaxVehicles) return false;
    vehicles_ = vehicles;
    packet_.resize(HeaderBytes + vehicles_.size() * VehicleBytes);
    recorder_ = new engine::NetworkModulePacketRecorder();
    addChild(recorder_, engine::EventAll);
    return recorder_->init(this, static_cast<std::uint32_t>(HeaderBytes + MaxVehicles * VehicleBytes),
                           RecordBytes, 0) != 0;
}

VehicleNetworkState RaceReplay::stateOf(QvVehicle& v) {
    VehicleNetworkState s;
    if (engine::PhysicsRigidBodyParticle* b = v.body()) {
        // The body origin, as the network carries it; the particle sits at the centre of gravity.
        s.orientation = b->orientation;
        const engine::Vec3 offset = rotated(b->orientation, b->centerOfGravity);
        s.position =
            engine::Vec3{b->position.x - offset.x, b->position.y - offset.y, b->position.z - offset.z, 1};
        s.velocity = b->velocity;
        s.angularVelocity = b->angularVelocity;
    } else {
        s.position = v.worldPosition;
        s.position.w = 1.0f;
        engine::quaternionFromVectors(s.orientation, v.forwardAxis, v.upAxis);
        s.velocity =
            engine::Vec3{v.forwardAxis.x * v.speed, v.forwardAxis.y * v.speed, v.forwardAxis.z * v.speed, 0};
    }
    return s;
}

void RaceReplay::apply(QvVehicle& v, const VehicleNetworkState& state) {
    v.receiveNetworkState(state);
    v.applyReceivedState(0.0f);
    v.updateCameraRecord();
}

int RaceReplay::tick(float dt) {
    if (recorder_ && recorder_->isRecording() && !replaying_) {
        std::uint8_t* at = packet_.data();
        const auto count = static_cast<std::int32_t>(vehicles_.size());
        std::memcpy(at, &count, sizeof count);
        at += sizeof count;
        for (QvVehicle* v : vehicles_) {
            const VehicleNetworkState s = stateOf(*v);
            const float values[FloatsPerVehicle] = {
                s.position.x,       s.position.y,    s.position.z,        s.orientation.x,
                s.orientation.y,    s.orientation.z, s.orientation.w,     s.velocity.x,
                s.velocity.y,       s.velocity.z,    s.angularVelocity.x, s.angularVelocity.y,
                s.angularVelocity.z};
            put(at, values, FloatsPerVehicle);
        }
        recorder_->onPacketSent(packet_.data(), static_cast<std::int32_t>(packet_.size()));
    }
    const int result = GameObject::tick(dt);
    // The vehicles' own step moved them since: they stand where the replay has them.
    if (replaying_ && played_.size() == vehicles_.size())
        for (std::size_t i = 0; i < vehicles_.size(); ++i)
            apply(*vehicles_[i], played_[i]);
    return result;
}

void RaceReplay::parsePacket(const std::uint8_t* data, std::int32_t length, std::int32_t connection) {
    std::int32_t count = 0;
    if (!replaying_ || connection != 0 || !data || length < static_cast<std::int32_t>(HeaderBytes)) {
        ++packetsRefused;
        return;
    }
    std::memcpy(&count, data, sizeof count);
    if (count != static_cast<std::int32_t>(vehicles_.size()) ||
        static_cast<std::size_t>(length) != HeaderBytes + vehicles_.size() * VehicleBytes) {
        ++packetsRefused;
        return;
    }
    std::vector<VehicleNetworkState> states(vehicles_.size());
    const std::uint8_t* at = data + HeaderBytes;
    for (VehicleNetworkState& s : states) {
        float f[FloatsPerVehicle];
        std::memcpy(f, at, sizeof f);
        at += sizeof f;
        for (float x : f)
            if (!std::isfinite(x)) {
                ++packetsRefused;
                return;
            }
        s.position = engine::Vec3{f[0], f[1], f[2], 1};
        s.orientation = engine::Quaternion{f[3], f[4], f[5], f[6]};
        s.velocity = engine::Vec3{f[7], f[8], f[9], 0};
        s.angularVelocity = engine::Vec3{f[10], f[11], f[12], 0};
    }
    played_ = std::move(states);
}

void RaceReplay::begin() {
    if (replaying_) return;
    saved_.clear();
    played_.clear();
    for (QvVehicle* v : vehicles_) {
        saved_.push_back({stateOf(*v), v->effectivePlayerType});
        v->effectivePlayerType = QvVehicle::PlayerPlayback;
    }
    replaying_ = true;
}

void RaceReplay::end() {
    if (!replaying_) return;
    replaying_ = false;
    for (std::size_t i = 0; i < vehicles_.size() && i < saved_.size(); ++i) {
        apply(*vehicles_[i], saved_[i].state);
        vehicles_[i]->networkStateReceived = 0;
        vehicles_[i]->effectivePlayerType = saved_[i].playerType;
    }
    saved_.clear();
    played_.clear();
}

} // namespace game
