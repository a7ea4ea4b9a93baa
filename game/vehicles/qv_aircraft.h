// What the biplane and the helicopter share on the vehicle base: the flight state they derive
// from the body (body-axes velocity, angle of attack, sideslip, Euler angles, climb sine),
// the model variant their prefixed parameter keys select, the "[Camera]" keys, the race
// side (a status record that never counts them on the ground, the reset above the track and
// the query and restore of the start pose), the odometer of their tick and the hooks their
// sounds hang on.
#pragma once

#include "game/vehicles/aircraft_physics_file.h"
#include "game/vehicles/qv_vehicle.h"

#include <cstdint>

namespace engine {
struct TrackPosition;
class VelmiranObject;
} // namespace engine

namespace game {

// Where the aircraft's sounds are driven from; the sound emitters implement it. The
// vehicle does not own it.
class AircraftSoundHooks {
public:
    virtual ~AircraftSoundHooks() = default;
    // The engine (or rotor) loop starts and stops with the vehicle, a wreck and a respawn.
    virtual void engineStart() = 0;
    virtual void engineStop() = 0;
    // A touchdown, with the body's impulse in the model's axes.
    virtual void touchdown(const engine::Vec3& impulse) = 0;
};

class QvAircraft : public QvVehicle {
public:
    // Crash states of the aircraft: 1 a crash, 13 a launch by the wreck test.
    static constexpr std::int32_t CrashCrashed = 1;
    static constexpr std::int32_t CrashLaunched = 13;
    static constexpr float SpeedLimit = 300.0f;
    static constexpr float AngularVelocityLimit = 12.0f;
    static constexpr float LaunchLandingDelay = 2.5f;

    QvAircraft(std::string_view actorName);

    // With a body made beforehand (a tool, a test) the body is kept; else it is made from the
    // placement's model. Then the flight set-up of the vehicle type.
    int createFromPlacement(const VehiclePlacement& placement) override;
    // The model file name of the placement's variant and whether it is the first model;
    // false for a variant outside 1 to 12.
    static bool modelName(const std::string& base, int variant, bool biplaneNumbering, std::string& out,
                          std::int32_t& modelOneOut);

    void readCameraParameters(engine::ParamFile& file) override;
    // At the start pose, still, or moving at the start speed when one is set.
    void resetPhysics() override;
    void applyCameraParameters(const AircraftCameraParameters& camera);

    // The flight state from the body: run before the force models and after each step.
    virtual void updateFlightState();

    void applyReceivedState(float dt) override;
    std::int32_t updateRacer(engine::RacerRecord* racer) override;
    std::int32_t onRaceVehicleEvent(std::int32_t kind, void* data, std::int32_t first,
                                    std::int32_t second) override;
    // The race's reset: the start pose above the point along the direction; the restore
    // pose kept.
    void placeAbove(const engine::Vec3& point, const engine::Vec3& direction, float height, float tilt);
    // A computer driver's aircraft respawns where its driver is on the track path: at the
    // path's flying height (the height its pilot flies at, not one above the ground there;
    // the cruising height where the path gives none), at least RespawnClearance above the
    // ground, along the path, upright, and (withSpeed) at the path's speed (150 ft/s where it
    // gives none) but no slower than respawnMinSpeed, each interpolated toward the next
    // node. 0 without a place on the path.
    static constexpr float RespawnClearance = 10.0f;
    int followPathResetPose(const engine::TrackPosition& position, bool withSpeed);
    // The computer pilot's ground height: the highest of the ground under it and, when
    // groundLookAhead is above 0, where it will be in that many seconds and half as many.
    std::int32_t readAIState() override;
    float groundLookAhead = 0.0f;
    // Flown off the ground's edge the physics stops the body at its start pose: while its
    // driver races or a local player flies it, it respawns there. 1 when it did.
    int respawnIfStopped();
    // The least speed a respawn on the path starts with: an aircraft that needs speed to fly
    // comes back flying.
    float respawnMinSpeed = 0.0f;
    // Odometer: forward progress over the ground.
    void advanceOdometer(float dt);
    // A local player's pad shakes with a hard knock while the race runs: 0.3 s, from 125 up
    // to full strength at 15 ft/s of jolt. 1 when it shook.
    int rumbleOnImpact();
    // The bound race is running.
    bool raceRunning() const;
    // A wreck's course after its first step: the timer runs; a launched aircraft lands when
    // touching after a moment (1 the step it does; the wreck update is sent), then respawns
    // slowed; a crash respawns after the wreck time.
    int advanceWreck(float dt, bool touching);
    // Wreck and respawn: the weight, and the engine sound stopped or started.
    void enterCrashState(std::int32_t kind) override;
    void respawn() override;
    // The tree's activation starts the engine sound, its deactivation stops it.
    void activateTree() override;
    void deactivateTree() override;
    // The first-person eye and the rider's record from the body and the model.
    void updatePilotRecords();
    // The digital buttons that force the stick full over (roll on 0 and 1, pitch on 2 and 3).
    void applyDigitalStick(const engine::PlayerInput& input, float& roll, float& pitch) const;
    // The value of the control the player's bindings put on the action (the action's own entry
    // without bindings).
    float actionValue(const engine::PlayerInput& input, int action) const;
    // Whether the body touches anything, and the touched object's collision record (null for
    // the terrain or none).
    bool inCollisionContact() const;
    engine::CollisionObject* touchedObject() const;
    // The body's gravity force with the given scale of its weight.
    void setGravityScale(float scale);
    // Takes speedBeforeStep from the body; called first in each step.
    void noteSpeedBeforeStep();

    std::int32_t modelOne = 1;
    std::int32_t controlsEnabled = 1;
    float minWreckSpeed = 0.0f;
    // The body's speed as the step began: what the wreck check weighs, for the impact that
    // ends the step has already taken most of it away.
    float speedBeforeStep = 0.0f;

    // Flight state.
    engine::Vec3 bodyVelocity;     // body axes
    engine::Vec3 worldAngularRate; // world axes
    engine::Vec3 bodyRate;         // body axes: pitch, yaw, roll rate
    float forwardSpeed = 0.0f;     // body z velocity
    float angleOfAttack = 0.0f;
    float sideslip = 0.0f;
    float bankAngle = 0.0f;
    float climbSine = 0.0f;
    float uprightCosine = 1.0f;
    // The body touches something (the effects read it).
    std::int32_t collisionContact = 0;
    engine::Vec3 bodyPositionInModel{0, 0, 0, 1};

    AircraftPelvisBox pelvis;
    // The pelvis box as the rider reads it.
    RiderBodyBox pelvisBox;
    // The speed a respawn starts with along the start direction (0: standing).
    float startSpeed = 0.0f;
    engine::Vec3 restorePosition{0, 0, 0, 1};
    engine::Vec3 restoreForward{0, 0, 1, 0};
    AircraftSoundHooks* sounds = nullptr;

    // A render object of the named model as a child at the placement's pose, in the search
    // node when given; null when the model does not load.
    engine::VelmiranObject* attachModel(const char* name, engine::SearchNode* node);
    // Shows or hides a node (null does nothing); whether it is shown.
    static void show(engine::VelmiranObject* node, bool visible);
    static bool shown(const engine::VelmiranObject* node);
    // The rest matrix turned by angle about an axis given in the parent's frame, or in the
    // node's own frame; the translation stays.
    static engine::Matrix4 turned(const engine::Matrix4& rest, const engine::Vec3& axis, float angle,
                                  bool ownFrame);
    // Puts a render object at the world pose of a node.
    static void follow(engine::VelmiranObject* object, engine::VelmiranObject* node);

protected:
    // The type's own set-up once the body exists: models, parameters, nodes.
    virtual int setupAircraft(const VehiclePlacement& placement) = 0;
    // The last set-up steps: physics on, at the start pose, its network and effects' values.
    int finishSetup();
    // Reads the type's file from the vehicle folder; 0 when it does not open.
    int loadParameterFile(const char* name);
    // The sideslip as a helicopter keeps it: no flip while flying backward.
    std::int32_t keepSideslipWhenBackward = 0;
};

} // namespace game
