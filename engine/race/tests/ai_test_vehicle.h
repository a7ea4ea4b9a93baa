// A kinematic stand-in for a vehicle, steered only through its AI interface: it turns
// at a rate proportional to the steering, speeds up and slows down with the pedals, and
// stays on a ground given by a height function. It records what the driver asked of it.
#pragma once

#include "engine/core/math/vec3.h"
#include "engine/race/game/ai_activity_interface.h"
#include "engine/race/game/qv_vehicle_ai_interface.h"

#include <cmath>
#include <functional>
#include <vector>

namespace engine::test {

class AITestVehicle : public QvVehicleAIInterface {
public:
    AITestVehicle() : QvVehicleAIInterface(nullptr, 0) {}

    // Fills the record from the body below.
    std::int32_t readState() override {
        VehicleAIRecord& r = *driverRecord;
        const float s = std::sin(heading), c = std::cos(heading);
        r.axisZ = Vec3{s, 0, c, 0};
        r.axisX = Vec3{c, 0, -s, 0};
        r.axisY = Vec3{0, 1, 0, 0};
        if (pose) {
            r.axisX = poseX;
            r.axisY = poseY;
            r.axisZ = poseZ;
        }
        r.previousPosition = r.position;
        r.position = position;
        r.velocity = velocity;
        r.angularRates = angularRates;
        r.speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
        r.groundBelow = ground(position.x, position.z);
        r.groundHeight = r.groundBelow + groundRiseAhead;
        r.groundNormal = Vec3{0, 1, 0, 0};
        if (onGround)
            r.flags |= AIFlagOnGround;
        else
            r.flags &= ~AIFlagOnGround;
        if (stuntBlocked)
            r.flags |= AIFlagStuntBlocked;
        else
            r.flags &= ~AIFlagStuntBlocked;
        ++reads;
        return 1;
    }

    // Integrates the pedals and the steering over dt when driving; always keeps the controls.
    std::int32_t applyControls(float dt) override {
        const VehicleAIRecord& r = *driverRecord;
        lastThrottle = r.throttle;
        lastBrake = r.brake;
        lastSteer = r.steer;
        lastPitch = r.pitchControl;
        ++applies;
        if (!drive) return 1;
        float v = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
        v += (r.throttle * acceleration - r.brake * deceleration - drag * v) * dt;
        if (v < 0) v = 0;
        heading += r.steer * turnRate * dt;
        velocity = Vec3{std::sin(heading) * v, 0, std::cos(heading) * v, 0};
        position.x += velocity.x * dt;
        position.z += velocity.z * dt;
        position.y = ground(position.x, position.z);
        return 1;
    }

    std::int32_t startStunt(std::int32_t id) override {
        stunts.push_back(id);
        return 1;
    }
    std::int32_t chooseStunt(std::int32_t* outStuntId, float air) override {
        chooseAirTimes.push_back(air);
        if (!stuntFits) return 0;
        *outStuntId = nextStunt;
        return 1;
    }
    std::int32_t updateDesiredVelocity(float) override {
        ++desiredVelocityUpdates;
        return 1;
    }
    std::int32_t update(float) override {
        ++updates;
        return 1;
    }
    std::int32_t beginNearbyObjects() override {
        cursor = 0;
        ++searches;
        return searchable ? 1 : 0;
    }
    SearchableObject* nextNearbyObject() override {
        return cursor < nearby.size() ? nearby[cursor++] : nullptr;
    }
    std::int32_t endNearbyObjects() override {
        ++searchEnds;
        return 1;
    }
    std::int32_t groundHeightAt(Vec3& point, Vec3* outNormal) override {
        point.y = ground(point.x, point.z);
        if (outNormal != nullptr) *outNormal = Vec3{0, 1, 0, 0};
        return 1;
    }
    float onBlocked(std::uint32_t blockFlags, Vec3&, float&, const Vec3&, float) override {
        blocks.push_back(blockFlags);
        if (reactToBlocks) driverRecord->flags |= AIFlagBlockedResponse;
        return 0.0f;
    }
    std::int32_t resetOntoPath() override {
        ++resets;
        return 1;
    }

    // The body.
    Vec3 position{0, 0, 0, 1};
    Vec3 velocity{0, 0, 0, 0};
    Vec3 angularRates{0, 0, 0, 0};
    float heading = 0; // about y, from +z toward +x
    bool onGround = true;
    bool stuntBlocked = false;
    // Axes given instead of those of the heading.
    bool pose = false;
    Vec3 poseX{1, 0, 0, 0}, poseY{0, 1, 0, 0}, poseZ{0, 0, 1, 0};
    std::function<float(float, float)> ground = [](float, float) { return 0.0f; };
    // How much higher the ground ahead stands than the ground under it (an aircraft's ground
    // height looks ahead).
    float groundRiseAhead = 0.0f;

    // Driving.
    bool drive = true;
    float acceleration = 30.0f;
    float deceleration = 60.0f;
    float drag = 0.05f;
    float turnRate = 1.5f; // radians a second at full steering

    // Stunts.
    bool stuntFits = true;
    std::int32_t nextStunt = 7;
    std::vector<std::int32_t> stunts;
    std::vector<float> chooseAirTimes;

    // Nearby objects.
    bool searchable = true;
    std::vector<SearchableObject*> nearby;
    std::size_t cursor = 0;

    bool reactToBlocks = true;
    std::vector<std::uint32_t> blocks;
    int resets = 0;
    int reads = 0;
    int applies = 0;
    int updates = 0;
    int searches = 0;
    int searchEnds = 0;
    int desiredVelocityUpdates = 0;
    float lastThrottle = 0, lastBrake = 0, lastSteer = 0, lastPitch = 0;
};

// An activity of a given type, its kind as the game's activities give it.
class AITestActivity : public AIActivityInterface {
public:
    explicit AITestActivity(std::int32_t typeIn = 0) : type(typeIn) {}
    std::int32_t getActivityType() override { return type; }
    std::int32_t getActivityKind(std::int32_t t) override {
        return t <= 11 ? AIActivityRace : (t <= 16 ? AIActivityScore : AIActivityFreeRide);
    }
    std::int32_t type;
};

} // namespace engine::test
