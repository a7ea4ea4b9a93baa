// The aircraft's physics parameter files: the biplane's ("Veh\biplane.phy"), the
// helicopter's ("Veh\chopper.phy") and the helicopter's wreck blades' ("Veh\WreckBlade.phy").
// The readers keep the keys, defaults and unit conversions the aircraft read (miles per hour
// and degrees become feet per second and radians) and refuse a damaged file whole with the
// reason; keys written with a model prefix ("ModelOne"/"ModelTwo") are read for both models,
// the aircraft taking those of its variant. The writers make such files for tests and the
// content build. The vehicle base's own keys ("[Mass Properties]", the wreck times) pass
// through the writers as other sections.
#pragma once

#include "engine/core/data/param_file_writer.h"
#include "engine/core/math/vec3.h"
#include "game/vehicles/biplane_models.h"
#include "game/vehicles/helicopter_models.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {
class ParamFile;
}

namespace game {

enum BiplaneTire {
    BiplaneFrontLeftTire = 0,
    BiplaneFrontRightTire = 1,
    BiplaneRearTire = 2,
    BiplaneTireCount = 3
};
extern const char* const biplaneTireSectionNames[BiplaneTireCount];

// The two model variants a prefixed key is read for.
inline constexpr const char* aircraftModelPrefixes[2] = {"ModelOne", "ModelTwo"};

// The "[Camera]" keys of both aircraft.
struct AircraftCameraParameters {
    engine::Vec3 leftShoulderOffset{0, 0, 0, 1};
    engine::Vec3 rightShoulderOffset{0, 0, 0, 1};
    engine::Vec3 firstPersonOffset[2] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
    // Empty: the vehicle keeps its name.
    std::string cameraFileName;
};

// The pilot's pelvis box of one model.
struct AircraftPelvisBox {
    engine::Vec3 position{0, 0, 0, 1};
    engine::Vec3 size{0, 0, 0, 1};
};

// Values of the keys with a model prefix, for one model.
struct BiplaneModelValues {
    float chord = 0, span = 0, surfaceArea = 0, aspectRatio = 0;
    float defaultAngleOfAttack = 0;                       // radians
    float maxElevator = 0, maxAileron = 0, maxRudder = 0; // radians
    float tireRadius[BiplaneTireCount] = {1.0f, 1.0f, 1.0f};
    engine::Vec3 bodyTireCenter[BiplaneTireCount] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    AircraftPelvisBox pelvis;
};

struct BiplaneTireParameters {
    float strutCompression = 1.0f;
    float maxDecompressionRate = 1.0f;
    float sideForce = 1.0f;
    float brakeFriction = 1.0f;
    float maxBrakingForce = 1.0f;
    float springCoefficient = 0.0f; // body weights per foot
    float bounceDampingRatio = 0.0f;
    float reboundDampingRatio = 0.0f;
    float steeringMoment = 0.0f; // the rear wheel's only
};

struct BiplanePhysicsParameters {
    // "[Engine]"
    float maxPower = 0;    // hp
    float maxAltitude = 0; // ft
    float minPropEfficiency = 0;
    float minPropEfficiencySpeed = 0; // ft/s
    // "[Aerodynamics]"
    BiplaneModelValues models[2];
    BiplaneAeroCoefficients coefficients;
    float cmBreakAngleOfAttack = 0;                               // radians
    float elevatorRampOffRollAngle = 0, elevatorOffRollAngle = 0; // radians
    float minElevator = 0;
    BiplaneTireParameters tires[BiplaneTireCount];
    // "[Autopilot]"
    float aileronDeadZone = 0;
    float maxPitchRate = 0;
    float maxRollAngle = 0; // radians
    float pitchRateFeedForwardScale = 0, pitchRateGain = 0, pitchRateIntegratorGain = 0;
    // "[Joystick]"
    float throttleIncrement = 0, reverseThrottle = 0;
    float aileronControlRateLimit = 0, elevatorControlRateLimit = 0, rudderControlRateLimit = 0;
    // "[Wrecks]"
    float minWreckSpeed = 0; // ft/s
    AircraftCameraParameters camera;
};

struct HelicopterFlightControllerParameters {
    float maxRollCommand = 0; // radians
    float rollGain = 0;
    float speedCommandRate = 0, minSpeedCommand = 0, maxSpeedCommand = 0; // ft/s
    float speedGain = 0;
    float maxPitchCommand = 0; // radians
    float pitchGain = 0;
    float minPitchRateFeedForwardSpeed = 0; // ft/s
    float minPitchRateFeedForwardScale = 0;
    float maxPitchRateFeedForwardSpeed = 0; // ft/s
    float maxPitchRateFeedForwardScale = 0;
    engine::Vec3 minRateCommand{0, 0, 0, 1}; // x pitch, y yaw, z roll
    engine::Vec3 maxRateCommand{0, 0, 0, 1};
    float lateralCyclicGain = 0, longitudinalCyclicGain = 0, pedalGain = 0;
    float maxAltitude = 0; // ft
    float collectiveGain = 0, climbRateGain = 0, descentRateGain = 0, altitudeHoldGain = 0;
    float collectiveIntegratorGain = 0, minCollective = 0;
};

struct HelicopterPhysicsParameters {
    // "[Main Rotor]"
    float maxLateralCyclicPitchAngle = 0, maxLongitudinalCyclicPitchAngle = 0, maxCollectivePitchAngle = 0;
    float liftCurveSlope = 0, bladeChord = 0, numberOfBlades = 0, radius = 0, angularRate = 0, inertia = 0;
    engine::Vec3 position{0, 0, 0, 1};
    engine::Vec3 maxRotorMoment{0, 0, 0, 1};
    float minAltitude = 0, maxAltitude = 0;
    // "[Tail Rotor]"
    float tailMaxPitchAngle = 0, tailLiftCurveSlope = 0, tailBladeChord = 0, tailNumberOfBlades = 0;
    float tailRadius = 0, tailGearRatio = 0, tailInertia = 0;
    engine::Vec3 tailPosition{0, 0, 0, 1};
    // "[Aerodynamics]"
    float chord = 0, span = 0, surfaceArea = 0, aspectRatio = 0, defaultAngleOfAttack = 0;
    HelicopterAeroCoefficients coefficients;
    float turbulenceMagnitude = 0; // ft/s
    float turbulenceTimeScale = 0;
    engine::Vec3 turbulenceTimeOffset{0, 0, 0, 1};
    engine::Vec3 steadyWind{0, 0, 0, 1}; // ft/s
    HelicopterFlightControllerParameters controller;
    // "[Wrecks]"
    float minWreckSpeed = 0; // ft/s
    float wreckRotorRadius = 1.0f;
    float wreckRotorHeight = 0.0f;
    // "[Animation]"
    AircraftPelvisBox pelvis[2];
    AircraftCameraParameters camera;
};

// The wreck blade's body: the keys of "[PhysicsPart1]" the blades are made with, with the
// defaults of the physics body's loader.
struct WreckBladeParameters {
    float weight = 500.0f;
    engine::Vec3 centreOfGravity{0, 0, 0, 1};
    float gravityScale = 1.0f;
    engine::Vec3 inertiaScale{2, 2, 2, 1};
    float radius = 0.5f;
    engine::Vec3 velocityDamping{1, 1, 1, 1};
    engine::Vec3 angularRateDamping{1, 1, 1, 1};
    float friction = 1.0f;
    float restitution = 0.0f;
    float resetTime = 5.0f;
};

// Sections the aircraft do not read, or keys of the vehicle base in sections they share,
// written as given: the base's come first in a section both write.
using AircraftOtherSections = std::vector<std::pair<std::string, engine::ParamSectionSource>>;

// Each reader reads every key of its file in order into params; a refused file leaves params
// as they were and gives the reason in error.
bool readBiplanePhysics(engine::ParamFile& file, BiplanePhysicsParameters& params, std::string* error);
bool readHelicopterPhysics(engine::ParamFile& file, HelicopterPhysicsParameters& params, std::string* error);
bool readWreckBladePhysics(engine::ParamFile& file, WreckBladeParameters& params, std::string* error);
// "[Camera]" alone, as the aircraft read it last.
bool readAircraftCameraParameters(engine::ParamFile& file, AircraftCameraParameters& params,
                                  std::string* error);

std::string writeBiplanePhysicsFile(const BiplanePhysicsParameters& params,
                                    const AircraftOtherSections& others = {});
std::string writeHelicopterPhysicsFile(const HelicopterPhysicsParameters& params,
                                       const AircraftOtherSections& others = {});
std::string writeWreckBladePhysicsFile(const WreckBladeParameters& params,
                                       const AircraftOtherSections& others = {});

} // namespace game
