// The flyable biplane ("QvPlane"): its parameters from "Veh\biplane.phy", the aero, engine
// and three landing-gear models stepped in the physics step, the pilot's controls with rate
// limits and a pitch-rate autopilot that holds the nose in banked turns, the animated
// control surfaces and propeller, the wreck test, the sound hooks, the presentation records
// and its computer-driver and race operations.
#pragma once

#include "game/vehicles/aircraft_physics_file.h"
#include "game/vehicles/biplane_models.h"
#include "game/vehicles/qv_aircraft.h"
#include "game/vehicles/vehicle_sound_source.h"

#include <memory>

namespace engine {
class VelmiranObject;
}

namespace game {

class BiplaneSounds;

class QvVehicleBiplane : public QvAircraft {
public:
    static constexpr const char* ObjectName = "QvPlane";
    static constexpr const char* ParameterFile = "biplane.phy";
    static constexpr const char* FlowChart = "FC_BiplaneDefault.pb";
    // Player actions.
    static constexpr int ActionThrottleUp = 20, ActionThrottleDown = 21;
    static constexpr int ActionYawLeft = 22, ActionYawRight = 23;
    // The turn term of the autopilot is left out below this forward speed (ft/s).
    static constexpr float MinTurnTermSpeed = 1.0f;
    // The bank hold at the limit: aileron per radian short of it and per radian a second of
    // roll toward it, and the band below the limit over which the autopilot takes the elevator.
    static constexpr float BankHoldGain = 4.0f, BankHoldRateGain = 1.0f;
    static constexpr float BankHoldBand = 0.26f;
    static constexpr float MaxStickBank = 0.7853982f; // 45 degrees
    // The held turn's pitch rate (rad/s) per unit of the nose's climb sine.
    static constexpr float BankHoldClimbGain = 1.0f;

    QvVehicleBiplane();
    ~QvVehicleBiplane() override;

    void readParameters(engine::ParamFile* file) override;
    // The computer pilot keeps above the speed the biplane flies at, whatever the path's
    // speeds (made for the cars), and climbs no steeper than its speed bears, so that it
    // rolls out level before it lifts off.
    static constexpr float AIFlyingSpeed = 120.0f;
    static constexpr float AIMinClearance = 40.0f;
    static constexpr float AIMaxBank = 1.2f;
    static constexpr float AIBankFadeRate = 1.0f;
    static constexpr float AILowAltitude = 5.0f;
    static constexpr float AIMaxDescent = 0.15f;
    static constexpr float AIGroundLookAhead = 3.0f;
    static constexpr float AITurnPitchGain = 1.0f;
    static constexpr float AIPitchGain = 3.0f, AIPitchRateGain = 0.6f;
    static constexpr float AIRollGain = 4.0f, AIRollRateGain = 0.8f;
    static constexpr float AIClimbPerSpeed = 0.004f;
    static constexpr float AIAltitudeScale = 0.6f;
    static constexpr float AIAngleOfAttackGain = 10.0f;
    static constexpr float AIEnergyBand = 20.0f;
    static constexpr float AIMinLookAhead = 100.0f, AIMaxLookAhead = 200.0f;
    int loadAIParameters(float skill = DefaultAISkill) override;
    // The parameters as read: the models, the controls and the autopilot take them.
    void applyParameters(const BiplanePhysicsParameters& params);
    void resetPhysics() override;

    void preProcess(float dt) override;
    void applyForces(float h) override;
    void postProcess(float dt) override;
    int tick(float dt) override;

    // The pilot's controls.
    void applyControls(const engine::PlayerInput& input) override;
    void updateControls(float dt) override;
    virtual void pitchAutopilot(float dt);
    // The roll command the ailerons get: the stick rolls the plane freely up to the bank limit
    // and then holds the bank there, so that a held stick turns the plane instead of rolling it
    // over into the ground.
    float bankLimitedRoll() const;
    // The bank a held stick stops at: the autopilot's MaxRollAngle, but no steeper than the
    // plane holds on cruise power (steeper, it bleeds its speed into a stall).
    float stickBankLimit() const;
    // How much of the elevator the autopilot flies while the stick rolls: none while the plane
    // rolls, all of it once the bank is held at the limit.
    float bankHoldShare() const;
    // The share of the stick the elevator gets at the present bank.
    float elevatorAuthority() const;

    virtual void loadSounds();
    // The engine's loops, the wreck and the touchdown of the biplane's sound file.
    int makeSounds(engine::AuralScape& scape, engine::SoundGroup* engines, engine::SoundGroup* effects,
                   engine::CollisionMaterialTable* materials) override;
    void releaseSounds() override;
    BiplaneSounds* ownSounds() const { return ownSounds_.get(); }
    virtual void findControlSurfaces();
    virtual void animateControlSurfaces(float dt);
    virtual void checkWreck(float dt);

    void enterCrashState(std::int32_t kind) override;
    void bindParticleInputs() override;
    void updatePresentation() override;
    void updatePresentationInputs();

    std::int32_t applyAIControls(float dt) override;
    std::int32_t placeForRace(const engine::Vec3& point, const engine::Vec3& direction,
                              std::int32_t flag) override;

    // Controls.
    float throttleUpInput = 0, throttleDownInput = 0;
    float pitchCommand = 0, rollCommand = 0, yawCommand = 0;
    float brake = 0;
    float elevatorCommand = 0, elevator = 0, aileron = 0, rudder = 0;
    float tailWheelSteer = 0;
    float pitchIntegrator = 0;
    // The stick's bank limit and hold; the computer pilot flies its own.
    bool stickLimitsBank = false;
    std::int32_t wasOnGround = 0;

    BiplanePhysicsParameters params;
    // The variant's values of the prefixed keys.
    const BiplaneModelValues& model() const { return params.models[modelOne ? 0 : 1]; }

    BiplaneEngineModel* engineModel = nullptr;
    BiplaneAeroModel* aeroModel = nullptr;
    BiplaneTireModel* tires[BiplaneTireCount] = {};

    // Nodes of the model, null when missing.
    enum Surface {
        BottomLeftFlap,
        TopLeftFlap,
        BottomRightFlap,
        TopRightFlap,
        RearLeftFlap,
        RearRightFlap,
        RudderNode,
        SurfaceCount
    };
    engine::VelmiranObject* surfaces[SurfaceCount] = {};
    engine::Matrix4 aileronRest[4] = {engine::IdentityMatrix4, engine::IdentityMatrix4,
                                      engine::IdentityMatrix4, engine::IdentityMatrix4};
    engine::Vec3 aileronHinge[4];
    engine::Matrix4 tailRest[3] = {engine::IdentityMatrix4, engine::IdentityMatrix4, engine::IdentityMatrix4};
    engine::VelmiranObject* propeller = nullptr;
    engine::Matrix4 propellerRest = engine::IdentityMatrix4;
    engine::VelmiranObject* pilotTargets[4] = {};
    engine::VelmiranObject* propellerBlur = nullptr; // children
    engine::VelmiranObject* propellerBent = nullptr;
    const float soundThrottle = 1.0f;

protected:
    int setupAircraft(const VehiclePlacement& placement) override;

private:
    void makeModels(const VehiclePlacement& placement);

    std::unique_ptr<BiplaneSounds> ownSounds_;
};

// The biplane's own emitters and what they read of it: the engine model's sound speed at full
// throttle (the note says how hard the engine works), the body, the crash state and whether
// the wheels or the body touch anything.
class BiplaneSounds : public AircraftSoundHooks, public VehicleSoundSource {
public:
    explicit BiplaneSounds(QvVehicleBiplane& plane) : VehicleSoundSource(plane), plane_(plane) {}

    // Once a step, from the biplane: the contact flag.
    void update();

    // The engine alone: the body's wreck and touchdown go on sounding through a crash.
    void engineStart() override;
    void engineStop() override;
    void touchdown(const engine::Vec3& impulse) override { emitters_.onLanding(impulse); }

    const float* soundEngineRPM() const override;
    const float* soundThrottle() const override { return &plane_.soundThrottle; }
    float soundRPMScale() const override;

private:
    QvVehicleBiplane& plane_;
};

} // namespace game
