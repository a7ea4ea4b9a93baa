// The game's vehicle base, under every car and aircraft: the body on the physics step, the
// actor that players, cameras and activities bind to, its parts (the computer driver's
// interface, the race-status side, the first-person and chase camera records, the effects'
// inputs), the message node that tells the race events on the bus, and the state every
// vehicle type shares: controls, crash and respawn, the wreck and preload settings and the
// integrity test of the physics data.
#pragma once

#include "engine/anim/camera_interface.h"
#include "engine/anim/rider_interface_block.h"
#include "engine/core/actor.h"
#include "engine/core/math/matrix4.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/scalar_filter.h"
#include "engine/core/virtual_network.h"
#include "engine/race/first_person_camera_interface.h"
#include "engine/race/game/qv_vehicle_ai_interface.h"
#include "engine/race/race_status_interfaces.h"
#include "engine/race/vehicle_event_record.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_particles_interface.h"
#include "game/vehicles/vehicle_stock_data.h"

#include <cstdint>
#include <string>

namespace engine {
class Activity;
class AuralScape;
class CollisionMaterialTable;
class ParamFile;
class PhysicsManager;
class PlayerBase;
class SearchNode;
class SoundGroup;
class TerrainSurface;
} // namespace engine

namespace game {

class QvVehicle;

// Where and as what the race world creates a vehicle.
struct VehiclePlacement {
    std::int32_t vehicleType = 0;
    std::int32_t vehicleClass = 0;
    std::int32_t variant = 1;
    std::string baseName;
    engine::Vec3 position{0, 0, 0, 1};
    engine::Vec3 forward{0, 0, 1, 0};
    engine::Vec3 up{0, 1, 0, 0};
    engine::TerrainSurface* terrain = nullptr;
    engine::SearchNode* renderNode = nullptr;
    engine::SearchNode* searchNode = nullptr;
    engine::PhysicsManager* physicsManager = nullptr;
    // The vehicle's sound file and section; empty without sounds.
    std::string soundFile;
    std::string soundSection;
    std::int32_t networkId = 0;
};

// The record sent with every race event (message kind 8), cleared before each.
using VehicleEventRecord = engine::VehicleEventRecord;

// What the vehicle publishes every tick (message kind 8, type 4): itself and its state.
struct VehicleStatusRecord {
    QvVehicle* vehicle = nullptr;
    const engine::Vec3* position = nullptr;
    const engine::Vec3* velocity = nullptr;
    const engine::Vec3* forward = nullptr;
    const engine::Vec3* up = nullptr;
    const float* speed = nullptr;
    const std::int32_t* onGround = nullptr;
    const float* throttle = nullptr;
    const float* brake = nullptr;
    const std::int32_t* crashState = nullptr;
    const std::int32_t* wreckKind = nullptr;
    const float* odometer = nullptr;
};

// The body's state as a replay or the network carries it.
struct VehicleNetworkState {
    engine::Vec3 position{0, 0, 0, 1};
    engine::Quaternion orientation{0, 0, 0, 1};
    engine::Vec3 velocity;
    engine::Vec3 angularVelocity;
};

// One of the vehicle's presentation records (chase, first person, third person, rider).
struct VehiclePresentation {
    engine::Vec3 position{0, 0, 0, 1};
    engine::Vec3 forward{0, 0, 1, 0};
    engine::Vec3 up{0, 1, 0, 0};
    engine::Vec3 velocity;
    float speed = 0.0f;
};

// A box of the rider's body, in the model's frame.
struct RiderBodyBox {
    engine::Vec3 centre{0, 0, 0, 1};
    engine::Vec3 halfExtents;
};

// What a vehicle with a rider on it tells the rider (the animation library's record).
using RiderInterfaceBlock = engine::RiderInterfaceBlock;

// A surface that puts a vehicle back after it stays on it (water, the world's edge).
struct SurfaceReset {
    std::uint8_t flag = 0;
    // Seconds on the surface before the reset; below 0 at once.
    float delay = 0.0f;
};

class QvVehicle : public Vehicle, public engine::Actor, public engine::VNObject {
public:
    // Crash states; the vehicle types may use others.
    static constexpr std::int32_t CrashNone = 0;
    static constexpr std::int32_t CrashWrecked = 13;
    static constexpr std::int32_t CrashStuck = 14;
    // Player types.
    static constexpr std::int32_t PlayerLocal = 1;
    static constexpr std::int32_t PlayerComputer = 2;
    static constexpr std::int32_t PlayerPlayback = 3;
    static constexpr std::int32_t PlayerRemote = 4;
    // Messages of kind 8, from the group 0x1.
    static constexpr std::int32_t MessageKind = 8;
    static constexpr std::uint32_t MessageGroup = 0x1;
    enum MessageType : std::int32_t {
        MessageStatusLog = 0,
        MessagePlaceChanged = 3,
        MessageStatus = 4,
        MessageStuntStarted = 6,
        MessageStuntEnded = 7,
        MessageWreckStarted = 11,
        MessageWreckUpdate = 12,
        MessageWreckEnded = 13,
        MessagePreloadJump = 14,
        MessagePlaced = 21,
    };
    static constexpr float PresentationReferenceSpeed = 117.3328f;
    static constexpr const char* VehicleFolder = "Veh\\";
    // Without a player profile the drivers are this good.
    static constexpr float DefaultAISkill = 99.0f;

    // The actor's name and its place in a player's receivers (cars 4, aircraft 3).
    QvVehicle(bool active, std::string_view actorName, std::int32_t inputPriority);
    ~QvVehicle() override;
    QvVehicle(const QvVehicle&) = delete;
    QvVehicle& operator=(const QvVehicle&) = delete;

    // Takes type, class, pose and the world's services from the placement: the first step of
    // every vehicle type's creation.
    virtual int createFromPlacement(const VehiclePlacement& placement);
    // The base's keys: "[Mass Properties]" for the body, "[Wrecks]" for the wreck settings;
    // the vehicle types read theirs after these.
    void readParameters(engine::ParamFile* file) override;
    // Whether the keys readParameters takes are sound: the body's finite, MaxWreckTime 0 to
    // 600 seconds, WreckGravity -100 to 100, WreckDamping 0 to 1 (the speed a wreck keeps a
    // step). The reason when not, naming the section and the key.
    static bool checkParameters(engine::ParamFile& file, std::string* error);
    // "[FirstPerson]": the eye's offset and the shoulders'.
    virtual void readCameraParameters(engine::ParamFile& file);
    // The physics-reset entry: the body back at its start pose, still.
    virtual void resetPhysics();
    // Entries the vehicle types fill.
    virtual void bindParticleInputs() {}
    // The effects the vehicle raises (dust, spray) take its inputs: the pool asks for them
    // while fewer than two local players race (variant 0 is the race's). 1.
    virtual int loadParticles(std::int32_t variant);
    virtual void bindNetworkState() {}

    // The integrity test's comparison of one loaded value with the stock data of the
    // vehicle's type and class: nonzero when it matches.
    int checkStockData(StockCheck check, int index, float value) const;
    const VehicleStockData* stockData() const;

    int tick(float dt) override;
    void postProcess(float dt) override;
    // The model's matrix, axes and world position, the speed and the body-frame velocity from
    // the body (the post-process does it after the step).
    void updateBodyFrame();
    virtual void updateControls(float dt);
    virtual void updatePresentation();
    int keyDown(const engine::InputEvent& event, const engine::ControlState* control) override;
    void activateTree() override;
    void deactivateTree() override;
    // baseType and effectiveType as the player module answers them.
    virtual void setPlayer(engine::PlayerBase* playerIn, std::int32_t baseType, std::int32_t effectiveType);
    virtual void receiveNetworkState(const VehicleNetworkState& state);
    virtual void applyReceivedState(float dt);

    virtual void setBrakeHold(int on);
    // At a start line that holds the riders itself (a drop gate), the racers are free before
    // the start: while the mode is on, a computer driver waits on the brake for the start and
    // a rider's own controls work, the brakes on while the throttle is shut (a rider who goes
    // early meets the gate).
    virtual void setStartLineMode(int on) { startLineMode = on ? 1 : 0; }
    // The computer driver drives: the racer races and waits at no start line.
    bool driverMayDrive() const;
    virtual void enterCrashState(std::int32_t kind);
    virtual void respawn();
    // Time on flagged surfaces: after the largest delay (below 0: at once) the vehicle
    // respawns; 1 when it did.
    virtual int checkSurfaceReset(float dt, float largestDelay, int onFlaggedSurface);

    // Computer drivers.
    std::int32_t chooseAICharacter(float skill) const;
    virtual int loadAIParameters(float skill = DefaultAISkill);
    virtual void enableAI();
    virtual void disableAI();
    virtual void setAIActivity(engine::Activity* activity, float aiSkill);
    engine::QvVehicleAIInterface& ai() { return aiPart_; }

    // The race-status side.
    virtual std::int32_t attachRace(engine::RaceStatusClass* race);
    virtual std::int32_t onAiReset(engine::RaceStatusClass* race, engine::RacerRecord* racer);
    virtual std::int32_t updateRacer(engine::RacerRecord* racer);
    virtual std::int32_t onOffTrackReset(engine::RaceStatusClass* race, engine::RacerRecord* racer);
    virtual std::int32_t placeForRace(const engine::Vec3& point, const engine::Vec3& direction,
                                      std::int32_t flag);
    virtual std::int32_t onRaceVehicleEvent(std::int32_t kind, void* data, std::int32_t first,
                                            std::int32_t second);
    engine::RaceStatusVehicleActorInterface& raceStatus() { return raceStatusPart_; }
    engine::RacerRecord* racer() const { return raceStatusPart_.racer; }

    // The computer driver's side; the vehicle types implement them.
    virtual std::int32_t readAIState();
    virtual std::int32_t applyAIControls(float /*dt*/) { return 0; }
    virtual std::int32_t startAIStunt(std::int32_t /*stuntId*/) { return 0; }
    virtual std::int32_t updateAIDesiredVelocity(float /*dt*/) { return 0; }
    virtual std::int32_t chooseAIStunt(std::int32_t* /*outStuntId*/, float /*airTime*/) { return 0; }
    virtual std::int32_t updateAI(float /*dt*/) { return 0; }
    virtual std::int32_t beginAINearbyObjects() { return 0; }
    virtual engine::SearchableObject* nextAINearbyObject() { return nullptr; }
    virtual std::int32_t endAINearbyObjects() { return 0; }
    virtual std::int32_t aiGroundHeightAt(engine::Vec3& point, engine::Vec3* outNormal);
    virtual float onAIBlocked(std::uint32_t /*blockFlags*/, engine::Vec3& /*desiredDirection*/,
                              float& /*targetSpeed*/, const engine::Vec3& /*forward*/, float /*speed*/) {
        return 0.0f;
    }
    virtual std::int32_t resetAIOntoPath();

    // The cameras' records.
    engine::CameraInterface& cameraRecord() { return cameraPart_; }
    engine::FirstPersonCameraInterface& firstPersonRecord() { return firstPersonPart_; }
    // First person switched on or off.
    virtual void onFirstPersonChanged(std::int32_t on);
    // Writes the helmet camera's eye every step, and the chase camera's record from the body while a
    // camera follows.
    virtual void updateCameraRecord();
    VehicleParticlesInterface& particles() { return particlesPart_; }
    // Set by loadParticles.
    std::int32_t particlesLoaded = 0;

    // The emitters of the vehicle's sound file in the scape (its engine in `engines`, the rest
    // in `effects`; the tires' drive-on sounds from the material table), fed by the vehicle
    // from then on: the number made, 0 for a vehicle without them. Let go by releaseSounds.
    virtual int makeSounds(engine::AuralScape& /*scape*/, engine::SoundGroup* /*engines*/,
                           engine::SoundGroup* /*effects*/, engine::CollisionMaterialTable* /*materials*/) {
        return 0;
    }
    virtual void releaseSounds() {}

    // The race event of type with the record cleared first; 0 without a bus.
    std::int32_t sendRaceEvent(std::int32_t type);

    // Actor: the parts this vehicle offers.
    engine::ActorInterface* queryInterface(std::uint32_t bit) override;

    // The player.
    std::int32_t basePlayerType = 0;
    std::int32_t effectivePlayerType = 0;
    // A player's own AI character (0: none).
    std::int32_t fixedAICharacter = 0;

    std::int32_t vehicleType = 0;
    std::int32_t vehicleClass = 0;
    std::int32_t variant = 1;
    std::string baseName;
    engine::TerrainSurface* terrain = nullptr;
    engine::SearchNode* searchNode = nullptr;
    std::int32_t networkId = 0;
    std::string soundFile;
    std::string soundSection;

    // "[Preload]" and the jump.
    float preloadTime = 0.0f;
    float maxPreload = 0.0f;
    float minPreloadTime = 0.0f;
    float maxPreloadTime = 0.0f;
    std::int32_t preloadArmed = 0;
    std::int32_t jumpInProgress = 0;
    float jumpTimer = 0.0f;
    engine::Vec3 jumpForce;

    // Controls.
    float throttleInput = 0.0f;
    float brakeInput = 0.0f;
    float throttle = 0.0f;
    std::int32_t throttleEnabled = 1;
    std::int32_t reverseEnabled = 1;
    std::int32_t reverseRequest = 0;
    std::int32_t brakeHold = 0;
    std::int32_t startLineMode = 0;
    engine::ScalarFilter steeringFilter{0.0f, 0.1f, engine::FltMax};
    float steerReplacement = 0.0f;
    std::int32_t steerReplaced = 0;

    // Crash and recovery.
    std::int32_t crashState = CrashNone;
    float crashTimer = 0.0f;
    float stateDelay = 2.0f;
    std::int32_t messageSent = 0;
    std::int32_t wreckRequest = 0;
    std::int32_t landed = 0;
    float maxWreckTime = 5.0f;
    float wreckGravity = 3.0f;
    float wreckDamping = 1.0f;
    // 0 none; 13 the cannonball wreck.
    std::int32_t wreckKind = 0;
    float resetTime = 0.0f;
    float wreckTime = 0.0f;
    float placementValue = 0.0f;
    // Whether the model's wheels, hubs and struts follow the physics each step: only what
    // is drawn shows them, and the race never reads them.
    bool posesModel = true;
    std::int32_t respawned = 0;
    std::int32_t respawnCount = 0;
    // Of those, the ones its driver or the race asked for because it made no headway.
    std::int32_t stuckResetCount = 0;
    SurfaceReset surfaceResets[256];
    float surfaceTime = 0.0f;

    // Motion, written by the vehicle types every step.
    std::int32_t onGround = 0;
    std::int32_t oneSide = 0;
    float speed = 0.0f;
    engine::Vec3 localVelocity;
    engine::Vec3 groundVelocity;
    float driftAngle = 0.0f;
    float pitchAngle = 0.0f;
    engine::Vec3 eulerAngles;
    engine::Matrix4 modelMatrix = engine::IdentityMatrix4;
    engine::Vec3 forwardAxis{0, 0, 1, 0};
    engine::Vec3 upAxis{0, 1, 0, 0};
    engine::Vec3 worldPosition{0, 0, 0, 1};
    float odometer = 0.0f;

    // The placement's pose (the start pose of the body is the reset pose).
    engine::Matrix4 placementTransform = engine::IdentityMatrix4;

    VehicleEventRecord eventRecord;
    VehicleStatusRecord statusRecord;
    VehicleNetworkState networkState;
    std::int32_t networkStateReceived = 0;
    std::uint32_t presentationMask = 0;
    VehiclePresentation presentations[4];
    engine::Vec3 presentationReference{0, 0, 0, 1};
    RiderInterfaceBlock rider;

    // Own collision type bits and the types it ignores; the type nearby vehicles search for.
    std::uint32_t ownTypeBits = 0;
    std::uint32_t ignoreMask = 0;
    std::uint32_t nearbyVehicleTypeBit = 0;

    // First person: the eye and the shoulders, in the model's frame.
    engine::Vec3 firstPersonOffset{0, 4.0f, 0.5f, 1};
    engine::Vec3 leftShoulderOffset{-0.8f, 3.5f, 0.0f, 1};
    engine::Vec3 rightShoulderOffset{0.8f, 3.5f, 0.0f, 1};

    // The game's AI speed setting (0 to 2) picks one of the presets (miles per hour).
    std::int32_t aiSpeedSetting = 1;
    float aiSpeedPresets[3] = {70.0f, 100.0f, 125.0f};
    std::string cameraPresetName;

private:
    // The parts, each answering for the vehicle.
    class AIPart : public engine::QvVehicleAIInterface {
    public:
        AIPart(QvVehicle& o, std::uint32_t* mask) : QvVehicleAIInterface(mask, 0), owner(o) {}
        std::int32_t readState() override { return owner.readAIState(); }
        std::int32_t applyControls(float dt) override { return owner.applyAIControls(dt); }
        std::int32_t startStunt(std::int32_t id) override { return owner.startAIStunt(id); }
        std::int32_t updateDesiredVelocity(float dt) override { return owner.updateAIDesiredVelocity(dt); }
        std::int32_t chooseStunt(std::int32_t* id, float airTime) override {
            return owner.chooseAIStunt(id, airTime);
        }
        std::int32_t update(float dt) override { return owner.updateAI(dt); }
        std::int32_t beginNearbyObjects() override { return owner.beginAINearbyObjects(); }
        engine::SearchableObject* nextNearbyObject() override { return owner.nextAINearbyObject(); }
        std::int32_t endNearbyObjects() override { return owner.endAINearbyObjects(); }
        std::int32_t groundHeightAt(engine::Vec3& p, engine::Vec3* n) override {
            return owner.aiGroundHeightAt(p, n);
        }
        float onBlocked(std::uint32_t flags, engine::Vec3& direction, float& targetSpeed,
                        const engine::Vec3& forward, float s) override {
            return owner.onAIBlocked(flags, direction, targetSpeed, forward, s);
        }
        std::int32_t resetOntoPath() override {
            ++owner.stuckResetCount;
            return owner.resetAIOntoPath();
        }
        QvVehicle& owner;
    };
    class RaceStatusPart : public engine::RaceStatusVehicleActorInterface {
    public:
        RaceStatusPart(QvVehicle& o, std::uint32_t* mask)
            : RaceStatusVehicleActorInterface(mask, 0), owner(o) {}
        std::int32_t update(engine::RacerRecord* r) override { return owner.updateRacer(r); }
        std::int32_t onPositionChanged(engine::RaceStatusClass* race, engine::RacerRecord* r,
                                       engine::RacerRecord* other, std::int32_t lost) override;
        std::int32_t onTrickStarted(engine::RacerRecord* r, engine::TrickRecord* trick) override;
        std::int32_t onTrickFinished(engine::RacerRecord* r, std::int32_t landed, float multiplier,
                                     engine::TrickRecord* trick) override;
        std::int32_t onOffTrackReset(engine::RaceStatusClass* race, engine::RacerRecord* r) override {
            return owner.onOffTrackReset(race, r);
        }
        std::int32_t onAiReset(engine::RaceStatusClass* race, engine::RacerRecord* r) override {
            return owner.onAiReset(race, r);
        }
        std::int32_t attachRace(engine::RaceStatusClass* race) override { return owner.attachRace(race); }
        std::int32_t placeAt(const engine::Vec3& point, const engine::Vec3& direction,
                             std::int32_t flag) override {
            return owner.placeForRace(point, direction, flag);
        }
        std::int32_t vehicleEvent(std::int32_t kind, void* data, std::int32_t first,
                                  std::int32_t second) override {
            return owner.onRaceVehicleEvent(kind, data, first, second);
        }
        QvVehicle& owner;
    };
    class FirstPersonPart : public engine::FirstPersonCameraInterface {
    public:
        FirstPersonPart(QvVehicle& o, std::uint32_t* mask) : FirstPersonCameraInterface(mask, 0), owner(o) {}
        void setFirstPerson(std::int32_t on) override {
            FirstPersonCameraInterface::setFirstPerson(on);
            owner.onFirstPersonChanged(on);
        }
        QvVehicle& owner;
    };
    class ParticlesPart : public VehicleParticlesInterface {
    public:
        explicit ParticlesPart(QvVehicle& o) : owner(o) {}
        engine::VelmiranObject* findModelNode(const char* name) override;
        QvVehicle& owner;
    };

    void bindStatusRecord();
    // Sends the event record as it stands.
    std::int32_t sendRecordedEvent(std::int32_t type);

    AIPart aiPart_;
    RaceStatusPart raceStatusPart_;
    FirstPersonPart firstPersonPart_;
    engine::CameraInterface cameraPart_;
    ParticlesPart particlesPart_;
    std::int32_t wasAirborne_ = 0;
};

} // namespace game
