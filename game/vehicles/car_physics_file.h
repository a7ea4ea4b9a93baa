// The physics parameter file of a four-wheel vehicle ("Veh\<model>.phy"): the car's keys of
// "[Mass Properties]", the four tires with their surfaces, the engine, the aerodynamics and
// wings, the preload jump and the controls. The reader keeps the file's order, defaults and
// unit conversions (miles per hour and degrees become feet per second and radians), runs the
// integrity test against the stock data, and refuses a damaged file whole. The writer makes
// such files for tests and the content build.
#pragma once

#include "engine/core/data/param_file_writer.h"
#include "engine/core/math/vec3.h"
#include "game/vehicles/car_stock_values.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {
class ParamFile;
}

namespace game {

class QvCarEngineModel;
class QvCarTireModel;
struct VehicleStockData;

// 1.46666, not 1.4666667: the files were tuned with it.
inline constexpr float MphToFeetPerSecond = 1.46666f;
inline constexpr float DegreesToRadians = 0.01745329f;

enum CarTire { FrontLeftTire = 0, FrontRightTire = 1, RearLeftTire = 2, RearRightTire = 3, CarTireCount = 4 };

// What a car can be: the reader refuses a file with a value outside these (wide enough for
// a golf cart to a monster truck and beyond; the format's page lists them).
struct CarLimits {
    static constexpr float MinWeight = 50.0f, MaxWeight = 100000.0f; // pounds
    static constexpr float MinInertiaScale = 0.01f, MaxInertiaScale = 100.0f;
    static constexpr float MaxTravel = 20.0f;       // feet of compression
    static constexpr float MaxTravelRate = 1000.0f; // feet a second
    static constexpr float MinTireRadius = 0.1f, MaxTireRadius = 10.0f;
    static constexpr float MaxTireWidth = 10.0f;
    static constexpr float MinTireInertia = 0.001f, MaxTireInertia = 10000.0f;
    static constexpr float MaxSpring = 100.0f; // times the share of weight the wheel carries
    static constexpr float MaxDampingRatio = 10.0f;
    static constexpr float MaxEngineInertia = 100.0f;
    static constexpr float MaxRPM = 50000.0f;
    static constexpr float MaxHP = 20000.0f;
    static constexpr float MaxGearRatio = 100.0f;
};

// The section names of the four tires, in reading order.
extern const char* const carTireSectionNames[CarTireCount];

struct CarSurfaceParameters {
    float c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    float a0 = 0, a1 = 0, a2 = 0, a3 = 0, a4 = 0;
    float momentScale = 0;
    float corneringStiffness = 0;
    float maxNormalLoad = 0;
    float frictionPeak = 0;
    float frictionEndPoint = 0;
    float maxBrakingTorque = 0;
    float wheelFriction = 0;
};

struct CarTireParameters {
    static constexpr int StoredSurfaces = 16;
    static constexpr int MaxSurfaces = 256;

    float maxCompression = 1.0f;
    float maxCompressionRate = 1.0f;
    float maxDecompressionRate = 1.0f;
    float tireRadius = 1.0f;
    float tireWidth = 0.0f;
    float tireInertia = 1.0f;
    float gyroInertia = 1.0f;
    float spring = 0.0f; // body weights per foot
    float bounceDampingRatio = 0.0f;
    float reboundDampingRatio = 0.0f;
    float maxSteerAngle = 0.0f; // radians
    float maxTireAngleRate = engine::FltMax;
    float maxTireScale = 0.0f;
    float camberRollRatio = 0.0f;
    int absEnabled = 0;
    float minBrakingSlip = 0.0f;
    float maxBrakingSlip = 0.0f;
    // "NumberOfSurfaces"; the sections from the 17th on are read and ignored.
    int surfaceCount = 0;
    CarSurfaceParameters surfaces[StoredSurfaces];
};

struct CarEngineParameters {
    // 0 front wheels, 1 rear wheels, anything else all four.
    int driveTrain = 0;
    // The power curve, the gears, the final drive and the launch clutch scale.
    CarStockValues stock;
    float transmissionLoss = 0.0f; // a share: the file's percent x 0.01
    float engineInertia = 0.0f;
    float minRPM = 0.0f;
    float idleThrottle = 0.0f;
    float engineBraking = 0.0f; // as the file gives it; the engine takes x 1e-6
    float maxK = 0.0f;
    float pumpTorqueScale = 0.0f; // as the file gives it; the engine takes x 0.001
    float maxPumpTorque = 0.0f;
    float lowLoadRPM = 0.0f, lowLoadUpShiftRPM = 0.0f, lowLoadDownShiftRPM = 0.0f;
    float highLoadRPM = 0.0f, highLoadUpShiftRPM = 0.0f, highLoadDownShiftRPM = 0.0f;
    float shiftTime = 0.0f;
    float shiftUpDuration = 0.0f, shiftUpThrottle = 0.0f;
    float shiftDownDuration = 0.0f, shiftDownThrottle = 0.0f;
    int tcsEnabled = 0;
    float minTractionSlip = 0.0f, maxTractionSlip = 0.0f;
    float noxVolume = 0.0f, noxBurnRate = 0.0f, noxHPBoost = 0.0f;
};

struct CarWingParameters {
    float liftSlope = 0.0f;
    float angleOfAttack = 0.0f; // radians
    float basicDrag = 0.0f;
    float inducedDrag = 0.0f;
    engine::Vec3 position{0, 0, 0, 1};
};

struct CarAerodynamicsParameters {
    static constexpr int MaxWings = 64;

    float airborneDamping = 0.0f;
    engine::Vec3 airborneControlMoment{0, 0, 0, 1};
    float unrollGain = 0.0f, unrollTorque = 0.0f;
    float unyawGain = 0.0f, unyawTorque = 0.0f;
    float brakeGyroTorque = 0.0f;
    float aeroSurfaceArea = 0.0f;
    std::vector<CarWingParameters> wings;
};

// "[Preload]": fields of the vehicle base; the keys have no default ("MaxPreload" is with
// the stock values).
struct CarPreloadParameters {
    float preloadTime = 0.0f;
    float minPreloadTime = 0.0f;
    float maxPreloadTime = 0.0f;
};

// A steering scale by forward speed: three points, speeds in feet per second.
struct CarSteerTable {
    float speed[3] = {};
    float scale[3] = {};
};

struct CarJoystickParameters {
    int squareSteeringInput = 0;
    float xAxisRateLimit = 0.0f;
    float xDPadRateLimitOn = 0.0f, xDPadRateLimitOff = 0.0f;
    float brakeRateLimit = 0.0f;
    float gasRateLimit = 0.0f;
    float maxAnalogThrottle = 1.0f;
    float digitalThrottleSpeed = 0.0f; // feet per second
    float digitalSideSlipAngle = 0.0f; // radians
    CarSteerTable stick, wheel, dpad;
    float rearSteerSpeed1 = 0.0f;
    float rearSteerScale1 = 1.0f;
    float rearSteerSpeed2 = 1.0f * MphToFeetPerSecond;
    float rearSteerScale2 = 1.0f;
};

// The car's keys of "[Mass Properties]" (the vehicle base reads the others).
struct CarMassParameters {
    engine::Vec3 cofgAI{0, 0, 0, 1};
    float cofgTravelForward = 0.0f;
    float cofgTravelBack = 0.0f;
    float yawRateLimit = 0.0f;
    float handBrakeYawRateLimit = 0.0f;
    float handBrakeFrictionScale = 0.0f;
    float handBrakeBrakeScale = 0.0f;
    float handBrakeFadeTime = 0.0f;
};

struct CarPhysicsParameters {
    CarMassParameters mass;
    CarTireParameters tires[CarTireCount];
    CarEngineParameters engine;
    CarAerodynamicsParameters aerodynamics;
    CarPreloadParameters preload;
    CarJoystickParameters joystick;
};

enum class CarPhysicsResult {
    Loaded,
    // Damaged or out of range: the parameters are as they were.
    Refused,
    // The integrity test failed: the file is not the game's own.
    Modified,
};

// Reads the car sections into params in the file's order. Keys without a default keep
// the value params held. baseCentreOfGravity is the body's as the vehicle base loaded it
// (the default of "CofGAI"). With stock data the integrity test runs as the values are
// read; a refusal or a failed test leaves params unchanged, with the reason in error.
CarPhysicsResult readCarPhysics(engine::ParamFile& file, CarPhysicsParameters& params,
                                const engine::Vec3& baseCentreOfGravity, const VehicleStockData* stock,
                                std::string* error);

// Configures a tire from its parameters: suspension (the body's mass must be set), wheel,
// steering, camber, ABS and the surfaces.
void configureCarTire(QvCarTireModel& tire, const CarTireParameters& params);
// Configures the engine and its driven tires (front left, front right, rear left, rear right).
void configureCarEngine(QvCarEngineModel& engine, const CarEngineParameters& params,
                        QvCarTireModel* const tires[CarTireCount]);

// Sections the car does not read (the vehicle base's keys of "[Mass Properties]", its
// "[Wrecks]", the vehicle types' own), written as given.
using OtherParamSections = std::vector<std::pair<std::string, engine::ParamSectionSource>>;

// Every car key in reading order, each in the file's units, so that the reader gives params
// back unchanged. Keys of other sections come first in a section the car writes too, and
// sections the car does not write follow the car's.
std::string writeCarPhysicsFile(const CarPhysicsParameters& params, const OtherParamSections& others = {});

} // namespace game
