// The base of the four-wheel vehicles (buggy, baja truck, sand rail, golf cart, monster
// truck): the vehicle's body on four tires and an engine, with the driver's controls and
// their speed-dependent steering, the hand brake, reverse, the centre-of-gravity shift, the
// wheels' contacts with objects and the terrain, the slope hold, the wings and the control in
// the air, the preload jump, the launch clutch, the recovery of a car stuck on its side or
// wrecked, the pose a recording gives, and what the computer driver, the race and the effects
// read of it. Never created by itself: the vehicle types pose their models on it.
#pragma once

#include "engine/physics/collision_query.h"
#include "game/vehicles/car_physics_file.h"
#include "game/vehicles/qv_vehicle.h"
#include "game/vehicles/vehicle_sound_source.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class AuralScape;
class CollisionMaterialTable;
class CollisionObject;
class SoundGroup;
class MotocrossRider;
class RayCollisionObject;
class VelmiranObject;
} // namespace engine

namespace game {

class CarSounds;
class QvCarEngineModel;
class QvCarTireModel;

// The car's sound emitters as the car drives them: crash, respawn, on and off, the engine's
// shifts and the landing. The emitters (engine, body, suspension, surface) implement it; the
// car works without.
class CarSoundHooks {
public:
    virtual ~CarSoundHooks() = default;
    virtual void onCrash() {}
    virtual void onRespawn() {}
    virtual void enable() {}
    virtual void disable() {}
    virtual void onShift(int /*direction*/) {}
    // The landing velocity in the model's frame.
    virtual void onLanding(const engine::Vec3& /*velocity*/) {}
};

// The speed class presets of a car's computer driver: five values of the car at 70, 100 and
// 125 mph, and four of the driver (rubber-band window, upper limit, lower limit and speed
// in mph) and a fifth (the lead window) at 70 and 100 mph.
struct CarAISpeedPresets {
    static constexpr int CarValues = 5;
    static constexpr int DriverValues = 4;
    float car[3][CarValues] = {{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}};
    float driver[2][DriverValues] = {{50.0f, 0.5f, 0.5f, 70.0f}, {50.0f, 0.5f, 0.5f, 100.0f}};
    float fifth[2] = {75.0f, 75.0f};
};

class QvVehicleCar : public QvVehicle {
public:
    // The tires in the car's order; the model nodes they hang from.
    static constexpr const char* TireNodeNames[CarTireCount] = {"FrontLeftTire", "FrontRightTire",
                                                                "RearLeft_Tire", "RearRight_Tire"};
    // Below this forward speed (ft/s) a car without throttle holds on a slope.
    static constexpr float SlopeHoldSpeed = 10.0f;
    // Below this ground speed (ft/s) a car on its side or roof is stuck.
    static constexpr float StuckSpeed = 10.0f;
    static constexpr float ReverseThrottle = 0.4f;
    // The rumble: jolts above the threshold, full strength at the full jolt.
    static constexpr float RumbleJolt = 5.0f;
    static constexpr float RumbleFullJolt = 55.0f;
    static constexpr int RumbleMinimum = 125;
    // Control entries the car reads.
    enum Action : int {
        ActionSteerLeft = 0,
        ActionSteerRight = 1,
        ActionLeanForward = 2,
        ActionLeanBack = 3,
        ActionAccelerate = 14,
        ActionBrake = 15,
        ActionClutch = 16,
        ActionHandBrake = 24,
        // Its value is the preload hold time, read directly.
        ControlPreloadHold = 33,
    };

    QvVehicleCar(bool active, std::string_view actorName);
    ~QvVehicleCar() override;

    // The model's file name of a variant: 1 the name, 2 to 6 "%s%d", 7 "%s_ss", 8 to 12
    // "%s%d_ss"; any other variant leaves out unchanged.
    static void variantName(std::string& out, const std::string& name, int variant);

    // Model, tires, engine, suspension rays and parameters. 0 when the model cannot be
    // loaded, lacks a tire node or its physics file is missing or refused.
    int createFromPlacement(const VehiclePlacement& placement) override;
    // The car's physics file, after the vehicle base's keys; 0 with the reason in loadError
    // when it is refused.
    virtual int loadParameters(engine::ParamFile& file);

    // The physics step.
    void preProcess(float dt) override;
    void applyForces(float h) override;
    void postProcess(float dt) override;
    void updateControls(float dt) override;
    virtual void applyCentreOfGravityShift();
    virtual void applyAerodynamics();
    virtual void holdOnSlope();
    virtual void updatePreload(float dt);
    virtual void updateLaunchClutch(float dt);
    virtual void updateRecovery(float dt);
    // Puts the car back on its wheels where it is.
    virtual void resetOnGround();
    // Each vehicle type poses its model's nodes here, once a frame.
    virtual void poseModel() {}

    // The frame.
    int tick(float dt) override;
    // A vehicle played back or driven by a peer: the recorded body state and what it shows.
    virtual void applyRecordedPose(float dt);
    void applyReceivedState(float dt) override;
    void updatePresentation() override;

    // Controls of a local player.
    void applyControls(const engine::PlayerInput& input) override;
    // The index of the control entry bound to an action on the player's port (the action
    // itself without bindings).
    virtual int controlIndex(int action) const;

    // The shared slots.
    void resetPhysics() override;
    void enablePhysics() override;
    void setBrakeHold(int on) override;
    void enterCrashState(std::int32_t kind) override;
    void respawn() override;
    void activateTree() override;
    void deactivateTree() override;
    void clearActorState() override;
    // The emitters of the car's sound file in the scape (engine loops in `engines`, wrecks
    // and landings in `effects`, and with a material table the tires' drive-on sounds), fed
    // by the car and its hooks from then on; the number made, 0 without a file. Again: the
    // last ones go first.
    int makeSounds(engine::AuralScape& scape, engine::SoundGroup* engines, engine::SoundGroup* effects,
                   engine::CollisionMaterialTable* materials) override;
    void releaseSounds() override;
    CarSounds* ownSounds() const { return ownSounds_.get(); }
    std::int32_t groundContact() const { return onGround; }
    // The surface under the rear-right wheel; the front wheels' travel.
    int surfaceIndex() const;
    float frontWheelTravel() const;

    // The computer driver's side.
    std::int32_t applyAIControls(float dt) override;
    std::int32_t beginAINearbyObjects() override;
    engine::SearchableObject* nextAINearbyObject() override;
    std::int32_t endAINearbyObjects() override;
    std::int32_t resetAIOntoPath() override;
    float onAIBlocked(std::uint32_t blockFlags, engine::Vec3& desiredDirection, float& targetSpeed,
                      const engine::Vec3& forward, float speed) override;
    // Blends the driver's and the car's values for a speed class (mph); an override that is
    // positive replaces the driver value of its index (the fifth: the lead window). Nothing
    // without a driver.
    virtual void setAISpeedClass(float mph, const float* overrides = nullptr, float fifthOverride = 0.0f);

    // Shared by the vehicle types: what the effects read of each wheel, and what the network
    // carries of the body.
    void bindParticleInputs() override;
    void bindNetworkState() override;
    void receiveNetworkState(const VehicleNetworkState& state) override;
    // The vehicle types' frame: the odometer, the physics on for a driver that races or a local
    // player and off for the rest, the rumble, then the car's tick.
    int tickWrapper(float dt);
    // The vehicle types' last step of their creation, whether the model loaded or not: with
    // the model, the rider's targets looked up by name and the rider's presentation values;
    // then the shared search type on the body's objects.
    void finishCreation(int made, const char* const targetNames[engine::RiderInterfaceBlock::TargetCount],
                        engine::VelmiranObject* targets[engine::RiderInterfaceBlock::TargetCount]);
    // "[Animation]": "PelvisBoxPosition" and "PelvisBoxSize" (zero without them).
    static void readPelvisBox(engine::ParamFile& file, engine::Vec3& position, engine::Vec3& size);
    // The rider block of the vehicle types: posture, body state, the model's and the seat's
    // transforms, the targets' world positions (left hand, right hand, left foot, right foot),
    // the body boxes (pairs of position and size), steering and reversing. Written only while
    // the block's rider mask meets the presentation mask.
    void writeRiderBlock(std::int32_t posture, engine::VelmiranObject* seat,
                         engine::VelmiranObject* const targets[engine::RiderInterfaceBlock::TargetCount],
                         const engine::Vec3* const* boxes, int boxVectorCount, const std::int32_t* boxFlag);
    // The rider block of a rider sitting in a car seat with a pelvis box alone.
    void
    writePelvisRiderBlock(engine::VelmiranObject* const targets[engine::RiderInterfaceBlock::TargetCount],
                          const engine::Vec3* pelvisPosition, const engine::Vec3* pelvisSize);
    // The rider sits on this car: it reads the car's rider block and is ticked with the car,
    // which takes the caller's reference (a rider seated before goes).
    void seatRider(engine::MotocrossRider* riderIn);
    engine::MotocrossRider* seatedRider() const { return seatedRider_; }

    // The race.
    std::int32_t placeForRace(const engine::Vec3& point, const engine::Vec3& direction,
                              std::int32_t flag) override;
    std::int32_t onRaceVehicleEvent(std::int32_t kind, void* data, std::int32_t first,
                                    std::int32_t second) override;

    // The rumble a jolt (ft/s) makes: 0 up to RumbleJolt, then at least 125, 255 at 55.
    static int rumbleStrength(float jolt);
    // Whether the player's activity is running, when rumble may play. The game sets it; none:
    // never.
    static bool (*activityRunning)(engine::PlayerBase* player);

    QvCarTireModel* tire(int i) const { return tires_[i]; }
    QvCarEngineModel* engineModel() const { return engine_; }
    engine::RayCollisionObject* suspensionRays() const { return suspensionRays_; }
    engine::VelmiranObject* modelRoot() const { return sceneNode(); }
    // The model's file name and the physics file it was made from.
    const std::string& modelName() const { return modelName_; }

    CarPhysicsParameters params;
    std::string loadError;
    CarSoundHooks* sounds = nullptr;
    CarAISpeedPresets aiPresets;
    // The game's AI speed setting: off, every class drives as 100 mph.
    std::int32_t aiSpeedSettingOn = 1;
    // The blended car values of the last speed class.
    float aiCarValues[CarAISpeedPresets::CarValues] = {1, 1, 1, 1, 1};
    // The side a blocked driver turns to, +1 or -1.
    float blockedSide = 1.0f;

    // Controls.
    float clutchButton = 0.0f;
    float handBrakeButton = 0.0f;
    float steeringInput = 0.0f;
    float leanInput = 0.0f;
    std::int32_t digitalSteering = 0;
    std::int32_t steeringWheel = 0;
    std::int32_t throttlePressed = 0;
    float preloadHoldTime = 0.0f;
    float filteredSteering = 0.0f;
    float frontSteering = 0.0f;
    float rearSteering = 0.0f;
    float frontBrake = 0.0f;
    float rearBrake = 0.0f;
    float clutchValue = 0.0f;
    float yawLimit = 0.0f;
    float handBrakeTimer = 0.0f;
    float launchTimer = 0.0f;
    float launchStartScale = 1.0f;
    std::int32_t controlsEnabled = 1;
    std::int32_t engineReverse = 0;

    // Per step.
    std::int32_t previousOnGround = 0;
    engine::Vec3 worldAngularVelocity;
    float forwardSpeed = 0.0f;
    // The rear wheels' speed over the ground along the heading (ft/s).
    float wheelSpeed = 0.0f;
    std::int32_t preloadMessageSent = 0;

    // Physics suspended (a vehicle that a peer or a recording moves).
    std::int32_t physicsSuspended = 0;
    // What the race reads for a racer of this car without a record of its own.
    float raceRecordValue = 0.5f;
    // The references the network writer compresses.
    struct NetworkStateBinding {
        const engine::Vec3* position = nullptr;
        const engine::Quaternion* orientation = nullptr;
        const engine::Vec3* velocity = nullptr;
        const engine::Vec3* angularVelocity = nullptr;
    } networkBinding;
    std::int32_t networkBound = 0;

    // Recovery.
    std::int32_t autoRecovery = 1;
    std::int32_t recoveryPending = 0;
    std::int32_t respawnFrames = 0;

protected:
    // The tire nodes' positions in the model's frame; false when one is missing.
    bool findTireMounts(engine::Vec3 mounts[CarTireCount]);
    void buildSuspensionRays();
    void findObjectContacts();
    void findGroundContacts();
    // Engine, tires and the ray set exist.
    bool assembled() const;

private:
    // Takes the body out of the physics once the step that found it idle is over.
    class SuspendListener : public engine::DisablePhysicsListener {
    public:
        explicit SuspendListener(QvVehicleCar& o) : owner(o) {}
        std::int32_t tick(float dt) override;
        QvVehicleCar& owner;
    };

    void readControlsFrom(const engine::PlayerInput& input);
    void rumble();
    friend class CarSounds;
    static void onEngineShift(void* context, int direction);

    QvCarTireModel* tires_[CarTireCount] = {};
    QvCarEngineModel* engine_ = nullptr;
    engine::RayCollisionObject* suspensionRays_ = nullptr;
    engine::SearchIterator nearby_;
    bool nearbyOpen_ = false;
    std::string modelName_;
    // The centre of gravity of the physics file, before any shift.
    engine::Vec3 baseCentreOfGravity_{0, 0, 0, 1};
    std::int32_t controlPort_ = 0;
    SuspendListener suspendListener_{*this};
    engine::MotocrossRider* seatedRider_ = nullptr;
    std::unique_ptr<CarSounds> ownSounds_;
};

// The car's own emitters and what they read of it: the engine model's sound speed, the
// throttle, the body's position, velocity and jolt, the crash state, and whether the tires or
// the body touch anything.
class CarSounds : public CarSoundHooks, public VehicleSoundSource {
public:
    explicit CarSounds(QvVehicleCar& car) : VehicleSoundSource(car), car_(car) {}

    int create(engine::AuralScape& scape, engine::ParamFile& file, engine::SoundGroup* engines,
               engine::SoundGroup* effects, engine::CollisionMaterialTable* materials);
    // Once a step, from the car: the contact flag.
    void update();

    void enable() override { emitters_.enable(); }
    void disable() override { emitters_.disable(); }
    void onShift(int direction) override { emitters_.onShift(direction); }
    void onLanding(const engine::Vec3& velocity) override { emitters_.onLanding(velocity); }

    const float* soundEngineRPM() const override;
    const float* soundThrottle() const override { return &car_.throttle; }
    float soundRPMScale() const override;
    int soundTireCount() const override { return CarTireCount; }
    int soundTireMaterial() const override { return RubberMaterial; }
    int soundTireClass() const override { return 1; }
    const engine::Vec3* soundTireContact(int tire) const override;
    engine::CollisionObject* const* soundTireRecord(int tire) const override;
    const std::uint8_t* soundTireSurface(int tire) const override;
    const std::int32_t* soundTireInContact(int tire) const override;

    // The tires' collision material (of class 1).
    static constexpr int RubberMaterial = 1;

private:
    QvVehicleCar& car_;
};

} // namespace game
