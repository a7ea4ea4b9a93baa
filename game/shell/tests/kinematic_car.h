// A stand-in car for the race world's tests: a vehicle of the vehicle base without a physics
// body, which speeds up, brakes and turns by its controls (its computer driver's, or its
// player's) and keeps to the ground, so that a race runs its whole course quickly and the
// same way every time. Its racer record, driver record and camera record come from its pose.
#pragma once

#include "engine/anim/camera_interface.h"
#include "engine/core/math/quaternion.h"
#include "engine/pc/control_interface.h"
#include "engine/race/player.h"
#include "engine/race/racer_record.h"
#include "engine/race/vehicle_ai_interface.h"
#include "engine/world/terrain_surface.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/world/qv_player.h"
#include "game/vehicles/qv_vehicle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace game::test {

class KinematicCar : public QvVehicle {
public:
    static constexpr float Acceleration = 18.0f, Deceleration = 35.0f, Drag = 0.08f, TurnRate = 1.6f;
    static constexpr float TopSpeed = 90.0f;

    explicit KinematicCar(const char* name = "QvBuggy") : QvVehicle(true, name, 4) {}

    // The vehicle maker of the race world.
    static QvVehicle* make(const char* factory) {
        ++made;
        return new KinematicCar(factory);
    }
    static inline int made = 0;

    int createFromPlacement(const VehiclePlacement& placement) override {
        QvVehicle::createFromPlacement(placement);
        setPose(placement.position, placement.forward);
        return 1;
    }
    std::int32_t placeForRace(const engine::Vec3& point, const engine::Vec3& direction,
                              std::int32_t) override {
        ++placed;
        setPose(point, direction);
        sendRaceEvent(MessagePlaced);
        return 1;
    }
    void resetPhysics() override { setPose(startPosition, startForward); }
    // Without a body the received state is the pose itself.
    void applyReceivedState(float) override {
        if (!networkStateReceived) return;
        engine::Vec3 forward, up;
        engine::quaternionAxes(networkState.orientation, forward, up);
        worldPosition =
            engine::Vec3{networkState.position.x, networkState.position.y, networkState.position.z, 1};
        heading = std::atan2(forward.x, forward.z);
        forwardAxis = engine::Vec3{std::sin(heading), 0, std::cos(heading), 0};
        speed = engine::length3(networkState.velocity);
    }
    void setStartPose(const engine::Vec3& position, const engine::Vec3& forward,
                      const engine::Vec3&) override {
        startPosition = position;
        startForward = forward;
    }

    // The player's pedals and steering, as the cars read them: the first axis steers, the
    // buttons the action map binds to accelerate (14) and brake (15) on the player's port.
    void applyControls(const engine::PlayerInput& input) override {
        if (effectivePlayerType != PlayerLocal) return;
        const auto button = [&](int action) {
            auto* p = dynamic_cast<const engine::Player*>(player);
            const pc::ControlInterface* controls = p ? p->controlInterface() : nullptr;
            const int i = controls
                              ? controls->getBinding({action, engine::InputKindController, 10, input.port})
                              : action;
            return input.controls && i >= 0 && i < engine::Player::ControlCount ? input.controls[i].value
                                                                                : 0.0f;
        };
        steerInput = std::clamp(input.axis[0], -1.0f, 1.0f);
        throttleInput = button(14) > 0.0f ? 1.0f : 0.0f;
        brakeInput = button(15) > 0.0f ? 1.0f : 0.0f;
    }
    std::int32_t applyAIControls(float) override {
        const engine::VehicleAIRecord* r = ai().driverRecord;
        if (!r) return 0;
        if (!driverMayDrive()) {
            throttleInput = steerInput = 0.0f;
            brakeInput = 1.0f;
            return 1;
        }
        throttleInput = r->throttle;
        brakeInput = r->brake;
        steerInput = r->steer;
        return 1;
    }

    int tick(float dt) override {
        const engine::RacerRecord* r = racer();
        const bool held = brakeHold || (r && r->timer > 0.0f);
        const float throttleNow = held ? 0.0f : throttleInput;
        const float brakeNow = held ? 1.0f : brakeInput;
        speed += (throttleNow * Acceleration - brakeNow * Deceleration - Drag * speed) * dt;
        speed = std::clamp(speed, 0.0f, TopSpeed);
        heading += steerInput * TurnRate * std::min(1.0f, speed / 20.0f) * dt;
        worldPosition.x += std::sin(heading) * speed * dt;
        worldPosition.z += std::cos(heading) * speed * dt;
        groundPose();
        updateCameraRecord();
        sendRaceEvent(MessageStatus);
        return 1;
    }

    std::int32_t updateRacer(engine::RacerRecord* r) override {
        if (!r) return 0;
        r->worldPosition = worldPosition;
        r->velocity = velocity();
        r->speed = speed;
        r->forward = forwardAxis;
        r->up = upAxis;
        r->heightAboveGround = 0.0f;
        r->flags |= engine::RacerRecord::FlagOnGround;
        return 1;
    }
    std::int32_t readAIState() override {
        engine::VehicleAIRecord* r = ai().driverRecord;
        if (!r) return 0;
        r->previousPosition = r->position;
        r->position = worldPosition;
        r->velocity = velocity();
        r->speed = speed;
        r->axisZ = forwardAxis;
        r->axisY = upAxis;
        r->axisX = engine::Vec3{forwardAxis.z, 0, -forwardAxis.x, 0};
        r->angularRates = engine::Vec3{0, 0, 0, 0};
        r->groundHeight = worldPosition.y;
        r->groundNormal = engine::Vec3{0, 1, 0, 0};
        r->flags |= engine::AIFlagOnGround;
        return 1;
    }
    void updateCameraRecord() override {
        engine::CameraInterface& c = cameraRecord();
        c.position = worldPosition;
        c.forward = forwardAxis;
        c.up = upAxis;
        c.velocity = velocity();
        c.localVelocity = engine::Vec3{0, 0, speed, 0};
        c.speed = speed;
        c.airborne = 0;
    }

    engine::Vec3 velocity() const {
        return engine::Vec3{std::sin(heading) * speed, 0, std::cos(heading) * speed, 0};
    }

    float steerInput = 0.0f;
    float heading = 0.0f; // about y, from +z toward +x
    int placed = 0;

private:
    void setPose(const engine::Vec3& position, const engine::Vec3& forward) {
        worldPosition = engine::Vec3{position.x, position.y, position.z, 1};
        heading = std::atan2(forward.x, forward.z);
        speed = 0.0f;
        groundPose();
    }
    void groundPose() {
        if (terrain) terrain->getHeight(worldPosition, nullptr, 0, nullptr);
        forwardAxis = engine::Vec3{std::sin(heading), 0, std::cos(heading), 0};
        upAxis = engine::Vec3{0, 1, 0, 0};
    }
};

// Kinematic cars driven by players joined to an activity, in slot order: the first player of
// one type, the others of another.
struct KinematicRacers {
    // How many of them the activity took.
    int join(QvActivity& activity, int count, std::int32_t firstType, std::int32_t othersType) {
        int joined = 0;
        for (int i = 0; i < count; ++i) {
            cars.push_back(std::make_unique<KinematicCar>());
            players.push_back(std::make_unique<QvPlayer>(i == 0 ? firstType : othersType));
            players.back()->slot = i;
            players.back()->bindVehicle(cars.back().get());
            if (activity.addParticipant(players.back().get()) == 1) ++joined;
        }
        return joined;
    }

    std::vector<std::unique_ptr<KinematicCar>> cars;
    std::vector<std::unique_ptr<QvPlayer>> players;
};

} // namespace game::test
