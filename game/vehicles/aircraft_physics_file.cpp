#include "game/vehicles/aircraft_physics_file.h"

#include "engine/core/data/param_file.h"
#include "game/vehicles/car_physics_file.h"
#include "game/vehicles/physics_section_reader.h"

#include <cmath>
#include <type_traits>

namespace game {

using engine::Vec3;

const char* const biplaneTireSectionNames[BiplaneTireCount] = {"FrontLeft Tire", "FrontRight Tire",
                                                               "Rear Tire"};

namespace {

// The camera file name names a file of the camera folder: a plain name, at most 32 characters.
constexpr std::size_t CameraFileNameLength = 32;

bool plainFileName(const std::string& name) {
    if (name.find("..") != std::string::npos) return false;
    for (const char ch : name) {
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                        ch == '_' || ch == '-' || ch == '.';
        if (!ok) return false;
    }
    return true;
}

// Reads the keys a walk over a file's layout names, in its order. A value read is the file's
// times the scale.
class KeyReader {
public:
    explicit KeyReader(engine::ParamFile& file) : file_(file), in_(file) {}

    void section(const char* name) { in_.select(name); }
    void number(const std::string& key, float& value, float fallback, float scale = 1.0f) {
        value = in_.number(key.c_str(), fallback) * scale;
    }
    void vector(const std::string& key, Vec3& value, const Vec3& fallback, float scale = 1.0f) {
        const Vec3 v = in_.vector(key.c_str(), fallback);
        value = Vec3{v.x * scale, v.y * scale, v.z * scale, v.w};
    }
    void text(const std::string& key, std::string& value) {
        char buffer[CameraFileNameLength + 1] = {};
        if (!file_.readString(key, "", buffer, static_cast<int>(sizeof buffer))) return;
        const std::string read(buffer);
        if (!plainFileName(read)) {
            in_.fail(key + " \"" + read + "\" is not a plain file name");
            return;
        }
        if (!read.empty()) value = read;
    }
    // Sizes, rates and counts that a negative value makes meaningless.
    void nonNegative(const std::string& key, float value) {
        if (value < 0.0f) in_.fail(key + " " + physicsNumberText(value) + " is below 0");
    }
    void positive(const std::string& key, float value) { in_.positive(key.c_str(), value); }
    void require(bool condition, const std::string& reason) {
        if (!condition) in_.fail(reason);
    }
    bool ok() const { return in_.ok(); }
    const std::string& error() const { return in_.error(); }

private:
    engine::ParamFile& file_;
    PhysicsSectionReader in_;
};

// Writes the same walk: each value divided by its scale, the base's keys of a section first.
class KeyWriter {
public:
    explicit KeyWriter(const AircraftOtherSections& others) : others_(others) {}

    void section(const char* name) {
        flush();
        name_ = name;
        keys_ = ParamSectionKeys();
        for (const auto& [other, keys] : others_)
            if (other == name_) keys_.keys.insert(keys_.keys.end(), keys.keys.begin(), keys.keys.end());
    }
    void number(const std::string& key, const float& value, float, float scale = 1.0f) {
        keys_.set(key, scale == 1.0f ? value : value / scale);
    }
    void vector(const std::string& key, const Vec3& value, const Vec3&, float scale = 1.0f) {
        keys_.set(key, Vec3{value.x / scale, value.y / scale, value.z / scale, 1});
    }
    void text(const std::string& key, const std::string& value) {
        if (!value.empty()) keys_.set(key, value);
    }
    void nonNegative(const std::string&, float) {}
    void positive(const std::string&, float) {}
    void require(bool, const std::string&) {}

    std::string finish() {
        flush();
        for (const auto& [name, keys] : others_) {
            bool done = false;
            for (const std::string& w : written_)
                done = done || w == name;
            if (done) continue;
            engine::writeParamSection(out_, name, keys);
            written_.push_back(name);
        }
        return out_;
    }

private:
    using ParamSectionKeys = engine::ParamSectionSource;
    void flush() {
        if (name_.empty()) return;
        engine::writeParamSection(out_, name_, keys_);
        written_.push_back(name_);
        name_.clear();
    }

    const AircraftOtherSections& others_;
    std::string name_;
    ParamSectionKeys keys_;
    std::vector<std::string> written_;
    std::string out_;
};

std::string prefixed(int model, const char* key) {
    return std::string(aircraftModelPrefixes[model]) + key;
}

template <class Keys, class Camera> void walkCamera(Keys& k, Camera& c) {
    k.section("Camera");
    k.vector("Left1stPerShoulderOffset", c.leftShoulderOffset, Vec3{0, 0, 0, 1});
    k.vector("Right1stPerShoulderOffset", c.rightShoulderOffset, Vec3{0, 0, 0, 1});
    for (int m = 0; m < 2; ++m)
        k.vector(prefixed(m, "FPCameraOffset"), c.firstPersonOffset[m], Vec3{0, 0, 0, 1});
    k.text("FCamFileName", c.cameraFileName);
}

template <class Keys, class Box> void walkPelvis(Keys& k, Box* boxes) {
    k.section("Animation");
    for (int m = 0; m < 2; ++m) {
        k.vector(prefixed(m, "PelvisBoxPosition"), boxes[m].position, Vec3{0, 0, 0, 1});
        k.vector(prefixed(m, "PelvisBoxSize"), boxes[m].size, Vec3{0, 0, 0, 1});
    }
}

// The biplane's keys in reading order; P is the parameters, const for the writer.
template <class Keys, class P> void walkBiplane(Keys& k, P& p) {
    constexpr float deg = DegreesToRadians, mph = MphToFeetPerSecond;
    k.section("Engine");
    k.number("MaxPower", p.maxPower, 0);
    k.number("MaxAltitude", p.maxAltitude, 0);
    k.number("MinPropEfficiency", p.minPropEfficiency, 0);
    k.number("MinPropEfficiencySpeed", p.minPropEfficiencySpeed, 0, mph);
    k.nonNegative("MaxAltitude", p.maxAltitude);

    k.section("Aerodynamics");
    for (int m = 0; m < 2; ++m) {
        auto& v = p.models[m];
        k.number(prefixed(m, "Chord"), v.chord, 0);
        k.number(prefixed(m, "Span"), v.span, 0);
        k.number(prefixed(m, "SurfaceArea"), v.surfaceArea, 0);
        k.number(prefixed(m, "AspectRatio"), v.aspectRatio, 0);
        k.number(prefixed(m, "DefaultAngleOfAttack"), v.defaultAngleOfAttack, 0, deg);
        k.nonNegative(prefixed(m, "Chord"), v.chord);
        k.nonNegative(prefixed(m, "Span"), v.span);
        k.nonNegative(prefixed(m, "SurfaceArea"), v.surfaceArea);
    }
    auto& c = p.coefficients;
    const std::pair<const char*, decltype(&c.CLRoundOff)> first[] = {{"CLRoundOff", &c.CLRoundOff},
                                                                     {"CLDropOff", &c.CLDropOff},
                                                                     {"CLScale", &c.CLScale},
                                                                     {"CLAngleScale", &c.CLAngleScale},
                                                                     {"CLq", &c.CLq},
                                                                     {"CLde", &c.CLde},
                                                                     {"CD0", &c.CD0},
                                                                     {"CD1", &c.CD1},
                                                                     {"CDde", &c.CDde},
                                                                     {"CYbeta", &c.CYbeta},
                                                                     {"CYda", &c.CYda},
                                                                     {"CYdr", &c.CYdr},
                                                                     {"CYp", &c.CYp},
                                                                     {"CYr", &c.CYr},
                                                                     {"Clbeta", &c.Clbeta},
                                                                     {"Clp", &c.Clp},
                                                                     {"Clr", &c.Clr},
                                                                     {"Clda", &c.Clda},
                                                                     {"Cldr", &c.Cldr},
                                                                     {"CM0", &c.CM0},
                                                                     {"CMalpha", &c.CMalpha},
                                                                     {"CMq", &c.CMq},
                                                                     {"CMde", &c.CMde}};
    for (const auto& [key, value] : first)
        k.number(key, *value, 0);
    k.number("CmBreakAngleOfAttack", p.cmBreakAngleOfAttack, 0, deg);
    const std::pair<const char*, decltype(&c.CLRoundOff)> second[] = {
        {"CMstall", &c.CMstall}, {"Cnbeta", &c.Cnbeta}, {"Cnp", &c.Cnp},
        {"Cnr", &c.Cnr},         {"Cndr", &c.Cndr},     {"Cnda", &c.Cnda}};
    for (const auto& [key, value] : second)
        k.number(key, *value, 0);
    for (int m = 0; m < 2; ++m) {
        k.number(prefixed(m, "MaxElevator"), p.models[m].maxElevator, 0, deg);
        k.number(prefixed(m, "MaxAileron"), p.models[m].maxAileron, 0, deg);
        k.number(prefixed(m, "MaxRudder"), p.models[m].maxRudder, 0, deg);
    }
    k.number("ElevatorRampOffRollAngle", p.elevatorRampOffRollAngle, 0, deg);
    k.number("ElevatorOffRollAngle", p.elevatorOffRollAngle, 0, deg);
    k.number("MinElevator", p.minElevator, 0);

    for (int i = 0; i < BiplaneTireCount; ++i) {
        auto& t = p.tires[i];
        k.section(biplaneTireSectionNames[i]);
        k.number("StrutCompression", t.strutCompression, 1.0f);
        k.number("MaxDecompressionRate", t.maxDecompressionRate, 1.0f);
        for (int m = 0; m < 2; ++m) {
            k.number(prefixed(m, "TireRadius"), p.models[m].tireRadius[i], 1.0f);
            k.nonNegative(prefixed(m, "TireRadius"), p.models[m].tireRadius[i]);
        }
        k.number("SideForce", t.sideForce, 1.0f);
        k.number("BrakeFriction", t.brakeFriction, 1.0f);
        k.number("MaxBrakingForce", t.maxBrakingForce, 1.0f);
        k.number("SpringCoefficient", t.springCoefficient, 0);
        k.number("BounceDampingRatio", t.bounceDampingRatio, 0);
        k.number("ReboundDampingRatio", t.reboundDampingRatio, 0);
        if (i == BiplaneRearTire) k.number("SteeringMoment", t.steeringMoment, 0);
        for (int m = 0; m < 2; ++m)
            k.vector(prefixed(m, "BodyTireCenter"), p.models[m].bodyTireCenter[i], Vec3{0, 0, 0, 1});
        k.nonNegative("StrutCompression", t.strutCompression);
        k.nonNegative("MaxDecompressionRate", t.maxDecompressionRate);
    }

    k.section("Autopilot");
    k.number("AileronDeadZone", p.aileronDeadZone, 0);
    k.number("MaxPitchRate", p.maxPitchRate, 0);
    k.number("MaxRollAngle", p.maxRollAngle, 0, deg);
    k.number("PitchRateFeedForwardscale", p.pitchRateFeedForwardScale, 0);
    k.number("PitchRateGain", p.pitchRateGain, 0);
    k.number("PitchRateIntegratorGain", p.pitchRateIntegratorGain, 0);

    k.section("Joystick");
    k.number("ThrottleIncrement", p.throttleIncrement, 0);
    k.number("ReverseThrottle", p.reverseThrottle, 0);
    k.number("AileronControlRateLimit", p.aileronControlRateLimit, 0);
    k.number("ElevatorControlRateLimit", p.elevatorControlRateLimit, 0);
    k.number("RudderControlRateLimit", p.rudderControlRateLimit, 0);
    // The throttle runs from the reverse throttle to full.
    k.require(p.reverseThrottle <= 0.0f && p.reverseThrottle >= -1.0f,
              "ReverseThrottle " + physicsNumberText(p.reverseThrottle) + " is outside -1 to 0");

    k.section("Wrecks");
    k.number("MinWreckSpeed", p.minWreckSpeed, 0, mph);

    AircraftPelvisBox boxes[2] = {p.models[0].pelvis, p.models[1].pelvis};
    walkPelvis(k, boxes);
    if constexpr (!std::is_const_v<P>) {
        p.models[0].pelvis = boxes[0];
        p.models[1].pelvis = boxes[1];
    }
    walkCamera(k, p.camera);
}

template <class Keys, class P> void walkHelicopter(Keys& k, P& p) {
    constexpr float deg = DegreesToRadians, mph = MphToFeetPerSecond;
    k.section("Main Rotor");
    k.number("MaxLateralCyclicPitchAngle", p.maxLateralCyclicPitchAngle, 0, deg);
    k.number("MaxLongitudinalCyclicPitchAngle", p.maxLongitudinalCyclicPitchAngle, 0, deg);
    k.number("MaxCollectivePitchAngle", p.maxCollectivePitchAngle, 0, deg);
    k.number("LiftCurveSlope", p.liftCurveSlope, 0);
    k.number("BladeChord", p.bladeChord, 0);
    k.number("NumberOfBlades", p.numberOfBlades, 0);
    k.number("Radius", p.radius, 0);
    k.number("AngularRate", p.angularRate, 0);
    k.number("Inertia", p.inertia, 0);
    k.vector("Position", p.position, Vec3{0, 0, 0, 1});
    k.vector("MaxRotorMoment", p.maxRotorMoment, Vec3{0, 0, 0, 1});
    k.number("MinAltitude", p.minAltitude, 0);
    k.number("MaxAltitude", p.maxAltitude, 0);
    k.nonNegative("NumberOfBlades", p.numberOfBlades);
    k.nonNegative("Radius", p.radius);
    k.nonNegative("BladeChord", p.bladeChord);

    k.section("Tail Rotor");
    k.number("MaxPitchAngle", p.tailMaxPitchAngle, 0, deg);
    k.number("LiftCurveSlope", p.tailLiftCurveSlope, 0);
    k.number("BladeChord", p.tailBladeChord, 0);
    k.number("NumberOfBlades", p.tailNumberOfBlades, 0);
    k.number("Radius", p.tailRadius, 0);
    k.number("GearRatio", p.tailGearRatio, 0);
    k.number("Inertia", p.tailInertia, 0);
    k.vector("Position", p.tailPosition, Vec3{0, 0, 0, 1});

    k.section("Aerodynamics");
    k.number("Chord", p.chord, 0);
    k.number("Span", p.span, 0);
    k.number("SurfaceArea", p.surfaceArea, 0);
    k.number("AspectRatio", p.aspectRatio, 0);
    k.number("DefaultAngleOfAttack", p.defaultAngleOfAttack, 0, deg);
    k.nonNegative("SurfaceArea", p.surfaceArea);
    auto& c = p.coefficients;
    const std::pair<const char*, decltype(&c.CLRoundOff)> coefficients[] = {
        {"CLRoundOff", &c.CLRoundOff},
        {"CLDropOff", &c.CLDropOff},
        {"CLScale", &c.CLScale},
        {"CLAngleScale", &c.CLAngleScale},
        {"CLalpha", &c.CLalpha},
        {"CLq", &c.CLq},
        {"CD0", &c.CD0},
        {"CD1", &c.CD1},
        {"CYbeta", &c.CYbeta},
        {"CYp", &c.CYp},
        {"CYr", &c.CYr},
        {"Clbeta", &c.Clbeta},
        {"Clp", &c.Clp},
        {"Clr", &c.Clr},
        {"Clda", &c.Clda},
        {"CM0", &c.CM0},
        {"CMalpha", &c.CMalpha},
        {"CMq", &c.CMq},
        {"CMde", &c.CMde},
        {"Cnbeta", &c.Cnbeta},
        {"Cnp", &c.Cnp},
        {"Cnr", &c.Cnr},
        {"Cndr", &c.Cndr},
        {"CYbetaPedal", &c.CYbetaPedal},
        {"CnbetaPedal", &c.CnbetaPedal},
        {"CnrPedal", &c.CnrPedal},
        {"LowSpeedDrag", &c.lowSpeedDrag}};
    for (const auto& [key, value] : coefficients)
        k.number(key, *value, 0);
    k.number("DragHighSpeed", c.dragHighSpeed, 0, mph);
    k.number("HighSpeedDrag", c.highSpeedDrag, 0);
    k.number("LowSpeedAero", c.lowSpeedAero, 0, mph);
    k.number("HighSpeedAero", c.highSpeedAero, 0, mph);
    k.number("TurbulenceMagnitude", p.turbulenceMagnitude, 0, mph);
    k.number("TurbulenceTimeScale", p.turbulenceTimeScale, 0);
    k.vector("TurbulenceTimeOffset", p.turbulenceTimeOffset, Vec3{0, 0, 0, 1});
    k.vector("SteadyWind", p.steadyWind, Vec3{0, 0, 0, 1}, mph);

    auto& f = p.controller;
    k.section("Flight Controller");
    k.number("MaxRollCommand", f.maxRollCommand, 0, deg);
    k.number("RollGain", f.rollGain, 0);
    k.number("SpeedCommandRate", f.speedCommandRate, 0, mph);
    k.number("MinSpeedCommand", f.minSpeedCommand, 0, mph);
    k.number("MaxSpeedCommand", f.maxSpeedCommand, 0, mph);
    k.number("SpeedGain", f.speedGain, 0);
    k.number("MaxPitchCommand", f.maxPitchCommand, 0, deg);
    k.number("PitchGain", f.pitchGain, 0);
    k.number("MinPitchRateFeedForwardSpeed", f.minPitchRateFeedForwardSpeed, 0, mph);
    k.number("MinPitchRateFeedForwardScale", f.minPitchRateFeedForwardScale, 0);
    k.number("MaxPitchRateFeedForwardSpeed", f.maxPitchRateFeedForwardSpeed, 0, mph);
    k.number("MaxPitchRateFeedForwardScale", f.maxPitchRateFeedForwardScale, 0);
    k.vector("MinRateCommand", f.minRateCommand, Vec3{0, 0, 0, 1});
    k.vector("MaxRateCommand", f.maxRateCommand, Vec3{0, 0, 0, 1});
    k.number("LateralCyclicGain", f.lateralCyclicGain, 0);
    k.number("LongitudinalCyclicGain", f.longitudinalCyclicGain, 0);
    k.number("PedalGain", f.pedalGain, 0);
    k.number("MaxAltitude", f.maxAltitude, 0);
    k.number("CollectiveGain", f.collectiveGain, 0);
    k.number("ClimbRateGain", f.climbRateGain, 0);
    k.number("DescentRateGain", f.descentRateGain, 0);
    k.number("AltitudeHoldGain", f.altitudeHoldGain, 0);
    k.number("CollectiveIntegratorGain", f.collectiveIntegratorGain, 0);
    k.number("MinCollective", f.minCollective, 0);
    // The collective runs from its minimum to full.
    k.require(f.minCollective <= 1.0f, "MinCollective " + physicsNumberText(f.minCollective) + " is above 1");

    k.section("Wrecks");
    k.number("MinWreckSpeed", p.minWreckSpeed, 0, mph);
    k.number("WreckRotorRadius", p.wreckRotorRadius, 1.0f);
    k.number("WreckRotorHeight", p.wreckRotorHeight, 0);
    k.nonNegative("WreckRotorRadius", p.wreckRotorRadius);

    walkPelvis(k, p.pelvis);
    walkCamera(k, p.camera);
}

template <class Keys, class P> void walkWreckBlade(Keys& k, P& p) {
    k.section("PhysicsPart1");
    k.number("Weight", p.weight, 500.0f);
    k.vector("CofG", p.centreOfGravity, Vec3{0, 0, 0, 1});
    k.number("GravityScale", p.gravityScale, 1.0f);
    k.vector("InertiaScale", p.inertiaScale, Vec3{2, 2, 2, 1});
    k.number("Radius", p.radius, 0.5f);
    k.vector("DefaultVelocityDamping", p.velocityDamping, Vec3{1, 1, 1, 1});
    k.vector("DefaultAngularRateDamping", p.angularRateDamping, Vec3{1, 1, 1, 1});
    k.number("Friction", p.friction, 1.0f);
    k.number("Restitution", p.restitution, 0.0f);
    k.number("ResetTime", p.resetTime, 5.0f);
    k.positive("Weight", p.weight);
    k.nonNegative("Radius", p.radius);
}

template <class P, class Walk>
bool readWhole(engine::ParamFile& file, P& params, std::string* error, Walk walk) {
    P read = params;
    KeyReader keys(file);
    walk(keys, read);
    if (!keys.ok()) {
        if (error) *error = keys.error();
        return false;
    }
    params = read;
    return true;
}

template <class P, class Walk>
std::string writeWhole(const P& params, const AircraftOtherSections& others, Walk walk) {
    KeyWriter keys(others);
    walk(keys, params);
    return keys.finish();
}

} // namespace

bool readBiplanePhysics(engine::ParamFile& file, BiplanePhysicsParameters& params, std::string* error) {
    return readWhole(file, params, error, [](auto& k, auto& p) { walkBiplane(k, p); });
}

bool readHelicopterPhysics(engine::ParamFile& file, HelicopterPhysicsParameters& params, std::string* error) {
    return readWhole(file, params, error, [](auto& k, auto& p) { walkHelicopter(k, p); });
}

bool readWreckBladePhysics(engine::ParamFile& file, WreckBladeParameters& params, std::string* error) {
    if (!file.selectSection("PhysicsPart1")) {
        if (error) *error = "[PhysicsPart1] is missing";
        return false;
    }
    return readWhole(file, params, error, [](auto& k, auto& p) { walkWreckBlade(k, p); });
}

bool readAircraftCameraParameters(engine::ParamFile& file, AircraftCameraParameters& params,
                                  std::string* error) {
    return readWhole(file, params, error, [](auto& k, auto& p) { walkCamera(k, p); });
}

std::string writeBiplanePhysicsFile(const BiplanePhysicsParameters& params,
                                    const AircraftOtherSections& others) {
    return writeWhole(params, others, [](auto& k, auto& p) { walkBiplane(k, p); });
}

std::string writeHelicopterPhysicsFile(const HelicopterPhysicsParameters& params,
                                       const AircraftOtherSections& others) {
    return writeWhole(params, others, [](auto& k, auto& p) { walkHelicopter(k, p); });
}

std::string writeWreckBladePhysicsFile(const WreckBladeParameters& params,
                                       const AircraftOtherSections& others) {
    return writeWhole(params, others, [](auto& k, auto& p) { walkWreckBlade(k, p); });
}

} // namespace game
