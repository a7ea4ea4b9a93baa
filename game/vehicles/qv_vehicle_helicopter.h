// The flyable helicopter ("QvHeli"): its parameters from "Veh\chopper.phy", the rotor and
// fuselage models, a flight controller that turns stick, pedal and collective into the rotor
// inputs (speed hold, attitude and rate loops, climb, descent and altitude hold), the animated
// main and tail rotor, a rotor-disc probe whose strikes wreck it, four rotor blades that fly
// off in a wreck, the sound hooks, the presentation records and its race operations.
#pragma once

#include "engine/core/math/scalar_filter.h"
#include "game/vehicles/aircraft_physics_file.h"
#include "game/vehicles/helicopter_models.h"
#include "game/vehicles/qv_aircraft.h"
#include "game/vehicles/vehicle_sound_source.h"

#include <memory>
#include <string>

namespace engine {
class PitchBendSoundEmitter;
class RayCollisionObject;
class VelmiranObject;
} // namespace engine

namespace game {

class HelicopterSounds;

// The engine loop's sound values of the helicopter's sound section.
struct HelicopterEngineSound {
    std::string engineLoop;
    std::int32_t pitchVariance = 0;
    float maxSoundDistance = 300.0f;
    float minSoundDistance = 100.0f;
    float dopplerFactor = 1.0f;
    float rolloffFactor = 1.0f;
};

class QvVehicleHelicopter : public QvAircraft {
public:
    static constexpr const char* ObjectName = "QvHeli";
    static constexpr const char* ParameterFile = "chopper.phy";
    static constexpr const char* WreckBladeFile = "WreckBlade.phy";
    static constexpr const char* FlowChart = "FC_HeliDefault.pb";
    // The rotor's loop is one of the other engines', bent by the engine's load.
    static constexpr const char* SoundFile = "aud\\otherengine.aud";
    static constexpr const char* SoundSection = "helicopter";
    static constexpr int ActionCollectiveUp = 28, ActionCollectiveDown = 29;
    static constexpr int ActionPedalRight = 30, ActionPedalLeft = 31;
    static constexpr int BladeCount = 4;
    static constexpr int DiscSpokes = 8;
    static constexpr float HoldTimerReset = 2.0f;
    static constexpr float MinSpeedCommandLimit = -30.0f;
    static constexpr float RotorAnimationRate = 27.0f;

    QvVehicleHelicopter();
    ~QvVehicleHelicopter() override;

    void readParameters(engine::ParamFile* file) override;
    void applyParameters(const HelicopterPhysicsParameters& params);
    // The four blade bodies read their keys from the wreck blade file; 0 when it is missing
    // or refused (the blades then keep their defaults).
    int loadWreckBlades(engine::ParamFile& file);
    void resetPhysics() override;

    void preProcess(float dt) override;
    void applyForces(float h) override;
    void postProcess(float dt) override;
    int tick(float dt) override;

    void applyControls(const engine::PlayerInput& input) override;
    virtual void flightController(float dt);

    // Reads the engine loop's values from the sound file's section; false when it does not open.
    virtual bool loadSounds(const std::string& file, const std::string& section);
    // The rotor's loop of the values read, the wreck and the touchdown of the vehicle's sound
    // file.
    int makeSounds(engine::AuralScape& scape, engine::SoundGroup* engines, engine::SoundGroup* effects,
                   engine::CollisionMaterialTable* materials) override;
    void releaseSounds() override;
    HelicopterSounds* ownSounds() const { return ownSounds_.get(); }
    virtual void breakRotor();
    virtual void checkWreck(float dt);
    // Whether a spoke of the rotor disc struck the ground or a foreign object.
    bool rotorStrike();
    void animateRotor(float dt);

    void enterCrashState(std::int32_t kind) override;
    void respawn() override;
    void bindParticleInputs() override;
    void updatePresentation() override;

    std::int32_t applyAIControls(float dt) override;
    std::int32_t placeForRace(const engine::Vec3& point, const engine::Vec3& direction,
                              std::int32_t flag) override;

    // Inputs.
    float collectiveUpInput = 0, collectiveDownInput = 0;
    float rollCommand = 0, pitchCommand = 0, yawCommand = 0;
    // Outputs.
    float lateralCyclic = 0, longitudinalCyclic = 0, collective = 0, pedal = 0;
    // Controller state.
    float speedCommand = 0, lastPitchCommand = 0;
    float holdAltitude = 0, holdTimer = 0;
    float collectiveIntegrator = 0;
    float groundSpeed = 0;
    engine::ScalarFilter engineLoad{0.5f, 1.0f, engine::FltMax};
    // The load as the rotor's emitter reads it, once a tick.
    float soundLoad = 0.5f;

    HelicopterPhysicsParameters params;
    HelicopterEngineModel* rotorModel = nullptr;
    HelicopterAeroModel* fuselageModel = nullptr;
    HelicopterEngineSound engineSound;

    // The rotor disc: eight spokes in the plane of the rotor.
    engine::RayCollisionObject* rotorDisc = nullptr; // a child
    engine::Vec3 spokeEnds[DiscSpokes];
    std::uint32_t vehicleTypeBit = 0, bikeTypeBit = 0, rotorTypeBit = 0;

    engine::VelmiranObject* rotorSpindle = nullptr;
    engine::VelmiranObject* blades[BladeCount] = {};
    engine::VelmiranObject* tailRotor = nullptr;
    engine::Matrix4 spindleRest = engine::IdentityMatrix4;
    engine::Matrix4 tailRotorRest = engine::IdentityMatrix4;
    engine::VelmiranObject* bladeBlurs[BladeCount] = {}; // children
    engine::VelmiranObject* tailBlur = nullptr;
    engine::VelmiranObject* tailBent = nullptr;
    float rotorAngle = 0.0f;
    // The flying blades, on the "bladebent" models; null without them.
    engine::PhysicsObject* wreckBlades[BladeCount] = {};
    engine::VelmiranObject* bladeModels[BladeCount] = {};
    std::string wreckBladePath;
    std::int32_t wasInContact = 0;

protected:
    int setupAircraft(const VehiclePlacement& placement) override;

private:
    void makeRotorParts(const VehiclePlacement& placement);

    std::unique_ptr<HelicopterSounds> ownSounds_;
};

// The helicopter's own emitters: the rotor's loop, whose pitch follows the engine's load, and
// the body's wreck and touchdown sounds. A wreck stops the rotor, not the crash.
class HelicopterSounds : public AircraftSoundHooks, public VehicleSoundSource {
public:
    explicit HelicopterSounds(QvVehicleHelicopter& heli) : VehicleSoundSource(heli), heli_(heli) {}
    ~HelicopterSounds() override;
    HelicopterSounds(const HelicopterSounds&) = delete;
    HelicopterSounds& operator=(const HelicopterSounds&) = delete;

    // The rotor's emitter in the scape, in the engines' group: 1 made, 0 without a loop.
    int makeRotor(engine::AuralScape& scape, engine::SoundGroup* engines, const HelicopterEngineSound& sound);
    void release();
    // Once a tick, from the helicopter: the load and the contact flag.
    void update();

    void engineStart() override;
    void engineStop() override;
    void touchdown(const engine::Vec3& impulse) override { emitters_.onLanding(impulse); }

    const float* soundEngineRPM() const override { return nullptr; }
    const float* soundThrottle() const override { return nullptr; }
    float soundRPMScale() const override { return 1.0f; }

    engine::PitchBendSoundEmitter* rotor() const { return rotor_; }

private:
    QvVehicleHelicopter& heli_;
    engine::PitchBendSoundEmitter* rotor_ = nullptr;
};

} // namespace game
