#include "game/vehicles/car_physics_file.h"

#include "engine/core/data/param_file.h"
#include "game/vehicles/physics_section_reader.h"
#include "game/vehicles/qv_car_engine_model.h"
#include "game/vehicles/qv_car_tire_model.h"
#include "game/vehicles/vehicle_stock_data.h"

#include <cmath>
#include <cstdio>

namespace game {

using engine::Vec3;

const char* const carTireSectionNames[CarTireCount] = {"FrontLeftTire", "FrontRightTire", "RearLeftTire",
                                                       "RearRightTire"};

namespace {

std::string numbered(const char* format, int n) {
    char key[64];
    std::snprintf(key, sizeof key, format, n);
    return key;
}

std::string surfaceSection(int tire, int n) {
    return std::string(carTireSectionNames[tire]) + " Surface " + std::to_string(n);
}

void readMass(PhysicsSectionReader& in, CarMassParameters& m, const Vec3& baseCentreOfGravity) {
    in.select("Mass Properties");
    m.cofgAI = in.vector("CofGAI", baseCentreOfGravity);
    m.cofgTravelForward = in.number("CofGTravelForward", 0.0f);
    m.cofgTravelBack = in.number("CofGTravelBack", 0.0f);
    m.yawRateLimit = in.number("YawRateLimit", 0.0f);
    m.handBrakeYawRateLimit = in.number("HandBrakeYawRateLimit", 0.0f);
    m.handBrakeFrictionScale = in.number("HandBrakeFrictionScale", 0.0f);
    m.handBrakeBrakeScale = in.number("HandBrakeBrakeScale", 0.0f);
    m.handBrakeFadeTime = in.number("HandBrakeFadeTime", 0.0f);
    // The body's own keys, read by the body; a car outside these cannot be driven.
    in.within("Weight", in.number("Weight", 500.0f), CarLimits::MinWeight, CarLimits::MaxWeight);
    const Vec3 scale = in.vector("InertiaScale", Vec3{2, 2, 2, 1});
    for (const float s : {scale.x, scale.y, scale.z})
        in.within("InertiaScale", s, CarLimits::MinInertiaScale, CarLimits::MaxInertiaScale);
}

void readSurface(PhysicsSectionReader& in, CarSurfaceParameters& s) {
    s.c1 = in.number("C1", 0.0f);
    s.c2 = in.number("C2", 0.0f);
    s.c3 = in.number("C3", 0.0f);
    s.c4 = in.number("C4", 0.0f);
    s.a0 = in.number("A0", 0.0f);
    s.a1 = in.number("A1", 0.0f);
    s.a2 = in.number("A2", 0.0f);
    s.a3 = in.number("A3", 0.0f);
    s.a4 = in.number("A4", 0.0f);
    s.momentScale = in.number("MomentScale", 0.0f);
    s.corneringStiffness = in.number("CorneringStiffness", 0.0f);
    s.maxNormalLoad = in.number("MaxNormalLoad", 0.0f);
    s.frictionPeak = in.number("FrictionPeak", 0.0f);
    s.frictionEndPoint = in.number("FrictionEndPoint", 0.0f);
    s.maxBrakingTorque = in.number("MaxBrakingTorque", 0.0f);
    s.wheelFriction = in.number("WheelFriction", 0.0f);
    // The force law divides by these.
    in.nonZero("A2", s.a2);
    in.nonZero("A4", s.a4);
    in.positive("FrictionPeak", s.frictionPeak);
}

void readTire(PhysicsSectionReader& in, int index, CarTireParameters& t) {
    in.select(carTireSectionNames[index]);
    t.maxCompression = in.number("MaxCompression", 1.0f);
    t.maxCompressionRate = in.number("MaxCompressionRate", 1.0f);
    t.maxDecompressionRate = in.number("MaxDecompressionRate", 1.0f);
    t.tireRadius = in.number("TireRadius", 1.0f);
    t.tireWidth = in.number("TireWidth", 0.0f);
    t.tireInertia = in.number("TireInertia", 1.0f);
    t.gyroInertia = in.number("GyroInertia", 1.0f);
    t.spring = in.number("Spring", 0.0f);
    t.bounceDampingRatio = in.number("BounceDampingRatio", 0.0f);
    t.reboundDampingRatio = in.number("ReboundDampingRatio", 0.0f);
    t.maxSteerAngle = in.number("MaxSteerAngle", 0.0f) * DegreesToRadians;
    t.maxTireAngleRate = in.number("MaxTireAngleRate", engine::FltMax);
    t.maxTireScale = in.number("MaxTireScale", 0.0f);
    t.camberRollRatio = in.number("CamberRollRatio", 0.0f);
    t.absEnabled = in.integer("ABSEnabled", 0);
    t.minBrakingSlip = in.number("MinBrakingSlip", 0.0f);
    t.maxBrakingSlip = in.number("MaxBrakingSlip", 0.0f);
    t.surfaceCount = in.count("NumberOfSurfaces", CarTireParameters::MaxSurfaces);
    in.positive("MaxCompression", t.maxCompression);
    in.within("MaxCompression", t.maxCompression, 0.0f, CarLimits::MaxTravel);
    in.within("MaxCompressionRate", t.maxCompressionRate, 0.0f, CarLimits::MaxTravelRate);
    in.within("MaxDecompressionRate", t.maxDecompressionRate, 0.0f, CarLimits::MaxTravelRate);
    in.within("TireRadius", t.tireRadius, CarLimits::MinTireRadius, CarLimits::MaxTireRadius);
    in.within("TireWidth", t.tireWidth, 0.0f, CarLimits::MaxTireWidth);
    in.within("TireInertia", t.tireInertia, CarLimits::MinTireInertia, CarLimits::MaxTireInertia);
    in.within("GyroInertia", t.gyroInertia, 0.0f, CarLimits::MaxTireInertia);
    in.within("Spring", t.spring, 0.0f, CarLimits::MaxSpring);
    in.within("BounceDampingRatio", t.bounceDampingRatio, 0.0f, CarLimits::MaxDampingRatio);
    in.within("ReboundDampingRatio", t.reboundDampingRatio, 0.0f, CarLimits::MaxDampingRatio);
    for (int n = 1; n <= t.surfaceCount && in.ok(); ++n) {
        if (n > CarTireParameters::StoredSurfaces) break; // read and ignored: nothing to keep
        in.select(surfaceSection(index, n));
        readSurface(in, t.surfaces[n - 1]);
    }
}

void readEngine(PhysicsSectionReader& in, engine::ParamFile& file, CarEngineParameters& e,
                const VehicleStockData* stock, bool& modified) {
    in.select("Engine");
    e.driveTrain = in.integer("DriveTrain", 0);
    std::string reason;
    if (!readCarStockValues(file, e.stock, &reason)) {
        in.failWhole(reason);
        return;
    }
    if (stock && !matchesStockData(stock, e.stock)) {
        modified = true;
        return;
    }
    in.select("Engine");
    const CarStockValues& v = e.stock;
    for (int i = 1; i < v.pointCount; ++i)
        if (v.rpm[static_cast<std::size_t>(i)] < v.rpm[static_cast<std::size_t>(i - 1)])
            in.fail(numbered("RPM%d", i + 1) + " " + physicsNumberText(v.rpm[static_cast<std::size_t>(i)]) +
                    " is below " + numbered("RPM%d", i));
    in.positive(numbered("RPM%d", v.pointCount).c_str(), v.rpm.back());
    for (int i = 0; i < v.gearCount; ++i)
        in.positive(numbered("GearRatio%d", i + 1).c_str(), v.gearRatios[static_cast<std::size_t>(i)]);
    in.positive("FinalGearRatio", v.finalGearRatio);

    e.transmissionLoss = in.number("TransmissionLoss", 0.0f) * 0.01f;
    e.engineInertia = in.number("EngineInertia", 0.0f);
    in.positive("EngineInertia", e.engineInertia);
    in.within("EngineInertia", e.engineInertia, 0.0f, CarLimits::MaxEngineInertia);
    in.within(numbered("RPM%d", v.pointCount).c_str(), v.rpm.back(), 0.0f, CarLimits::MaxRPM);
    for (int i = 0; i < v.pointCount; ++i)
        in.within(numbered("HP%d", i + 1).c_str(), v.hp[static_cast<std::size_t>(i)], 0.0f, CarLimits::MaxHP);
    for (int i = 0; i < v.gearCount; ++i)
        in.within(numbered("GearRatio%d", i + 1).c_str(), v.gearRatios[static_cast<std::size_t>(i)], 0.0f,
                  CarLimits::MaxGearRatio);
    in.within("FinalGearRatio", v.finalGearRatio, 0.0f, CarLimits::MaxGearRatio);
    e.minRPM = in.number("MinRPM", 0.0f);
    if (e.minRPM < 0.0f || !(e.minRPM < v.rpm.back()))
        in.fail("MinRPM " + physicsNumberText(e.minRPM) + " is outside 0 to the last RPM point " +
                physicsNumberText(v.rpm.back()));
    e.idleThrottle = in.number("IdleThrottle", 0.0f);
    e.engineBraking = in.number("EngineBraking", 0.0f);
    e.maxK = in.number("maxK", 0.0f);
    e.pumpTorqueScale = in.number("PumpTorqueScale", 0.0f);
    e.maxPumpTorque = in.number("MaxPumpTorque", 0.0f);
    e.lowLoadRPM = in.number("LowLoadRPM", 0.0f);
    e.lowLoadUpShiftRPM = in.number("LowLoadUpShiftRPM", 0.0f);
    e.lowLoadDownShiftRPM = in.number("LowLoadDownShiftRPM", 0.0f);
    // Without it the high-load shift points never apply.
    e.highLoadRPM = in.number("HighLoadRPM", e.lowLoadRPM);
    e.highLoadUpShiftRPM = in.number("HighLoadUpShiftRPM", 0.0f);
    e.highLoadDownShiftRPM = in.number("HighLoadDownShiftRPM", 0.0f);
    e.shiftTime = in.number("ShiftTime", 0.0f);
    e.shiftUpDuration = in.number("ShiftUpDuration", 0.0f);
    e.shiftUpThrottle = in.number("ShiftUpThrottle", 0.0f);
    e.shiftDownDuration = in.number("ShiftDownDuration", 0.0f);
    e.shiftDownThrottle = in.number("ShiftDownThrottle", 0.0f);
    e.tcsEnabled = in.integer("TCSEnabled", 0);
    e.minTractionSlip = in.number("MinTractionSlip", 0.0f);
    e.maxTractionSlip = in.number("MaxTractionSlip", 0.0f);
    e.noxVolume = in.number("NOXVolume", 0.0f);
    e.noxBurnRate = in.number("NOXBurnRate", 0.0f);
    e.noxHPBoost = in.number("NOXHPBoost", 0.0f);
}

void readAerodynamics(PhysicsSectionReader& in, CarAerodynamicsParameters& a) {
    in.select("Aerodynamics");
    a.airborneDamping = in.number("AirborneDamping", 0.0f);
    a.airborneControlMoment = in.vector("AirborneControlMoment", Vec3{0, 0, 0, 1});
    a.unrollGain = in.number("UnrollGain", 0.0f);
    a.unrollTorque = in.number("UnrollTorque", 0.0f);
    a.unyawGain = in.number("UnyawGain", 0.0f);
    a.unyawTorque = in.number("UnyawTorque", 0.0f);
    a.brakeGyroTorque = in.number("BrakeGyroTorque", 0.0f);
    a.aeroSurfaceArea = in.number("AeroSurfaceArea", 0.0f);
    const int wings = in.count("NumberOfWings", CarAerodynamicsParameters::MaxWings);
    a.wings.assign(static_cast<std::size_t>(wings), CarWingParameters{});
    for (int n = 1; n <= wings && in.ok(); ++n) {
        CarWingParameters& w = a.wings[static_cast<std::size_t>(n - 1)];
        in.select(numbered("Wing %d", n));
        w.liftSlope = in.number("LiftSlope", 0.0f);
        w.angleOfAttack = in.number("AngleOfAttack", 0.0f) * DegreesToRadians;
        w.basicDrag = in.number("BasicDrag", 0.0f);
        w.inducedDrag = in.number("InducedDrag", 0.0f);
        w.position = in.vector("Position", Vec3{0, 0, 0, 1});
    }
}

void readPreload(PhysicsSectionReader& in, CarPreloadParameters& p) {
    in.select("Preload");
    in.optional("PreloadTime", p.preloadTime);
    in.optional("MinPreloadTime", p.minPreloadTime);
    in.optional("MaxPreloadTime", p.maxPreloadTime);
}

void readSteerTable(PhysicsSectionReader& in, const char* prefix, CarSteerTable& t) {
    for (int n = 1; n <= 3; ++n) {
        t.speed[n - 1] = in.number(numbered((std::string(prefix) + "SteerSpeed%d").c_str(), n).c_str(), 0.0f);
        t.scale[n - 1] = in.number(numbered((std::string(prefix) + "SteerScale%d").c_str(), n).c_str(), 0.0f);
    }
}

void readJoystick(PhysicsSectionReader& in, CarJoystickParameters& j) {
    in.select("Joystick");
    j.squareSteeringInput = in.integer("SquareSteeringInput", 0);
    j.xAxisRateLimit = in.number("XAxisRateLimit", 0.0f);
    j.xDPadRateLimitOn = in.number("XDPadRateLimitOn", 0.0f);
    j.xDPadRateLimitOff = in.number("XDPadRateLimitOff", 0.0f);
    j.brakeRateLimit = in.number("BrakeRateLimit", 0.0f);
    j.gasRateLimit = in.number("GasRateLimit", 0.0f);
    j.maxAnalogThrottle = in.number("MaxAnalogThrottle", 1.0f);
    j.digitalThrottleSpeed = in.number("DigitalThrottleSpeed", 0.0f);
    j.digitalSideSlipAngle = in.number("DigitalSideSlipAngle", 0.0f);
    readSteerTable(in, "", j.stick);
    readSteerTable(in, "Wheel", j.wheel);
    readSteerTable(in, "DPad", j.dpad);
    j.rearSteerSpeed1 = in.number("RearSteerSpeed1", 0.0f);
    j.rearSteerScale1 = in.number("RearSteerScale1", 1.0f);
    j.rearSteerSpeed2 = in.number("RearSteerSpeed2", 1.0f);
    j.rearSteerScale2 = in.number("RearSteerScale2", 1.0f);

    // The conversions once the section is read.
    j.digitalThrottleSpeed *= MphToFeetPerSecond;
    j.digitalSideSlipAngle *= DegreesToRadians;
    for (CarSteerTable* t : {&j.stick, &j.wheel, &j.dpad})
        for (float& s : t->speed)
            s *= MphToFeetPerSecond;
    j.rearSteerSpeed1 *= MphToFeetPerSecond;
    j.rearSteerSpeed2 *= MphToFeetPerSecond;
}

// The value the file must hold for the reader's value x factor to give back stored: the
// nearest float whose product is exactly stored, when one is within a few steps.
float fileValue(float stored, float factor) {
    const float guess = stored / factor;
    if (guess * factor == stored) return guess;
    float below = guess, above = guess;
    for (int i = 0; i < 8; ++i) {
        below = std::nextafter(below, -engine::FltMax);
        above = std::nextafter(above, engine::FltMax);
        if (below * factor == stored) return below;
        if (above * factor == stored) return above;
    }
    return guess;
}

void setVector(engine::ParamSectionSource& s, const char* key, const Vec3& v) {
    // With its fourth value, which the reader keeps.
    s.set(key, engine::paramNumber(v.x) + ", " + engine::paramNumber(v.y) + ", " + engine::paramNumber(v.z) +
                   ", " + engine::paramNumber(v.w));
}

engine::ParamSectionSource otherKeys(const OtherParamSections& others, const std::string& section) {
    engine::ParamSectionSource out;
    for (const auto& [name, keys] : others)
        if (name == section) out.keys.insert(out.keys.end(), keys.keys.begin(), keys.keys.end());
    return out;
}

void steerKeys(engine::ParamSectionSource& s, const char* prefix, const CarSteerTable& t) {
    for (int n = 1; n <= 3; ++n) {
        s.set(numbered((std::string(prefix) + "SteerSpeed%d").c_str(), n),
              fileValue(t.speed[n - 1], MphToFeetPerSecond));
        s.set(numbered((std::string(prefix) + "SteerScale%d").c_str(), n), t.scale[n - 1]);
    }
}

} // namespace

CarPhysicsResult readCarPhysics(engine::ParamFile& file, CarPhysicsParameters& params,
                                const Vec3& baseCentreOfGravity, const VehicleStockData* stock,
                                std::string* error) {
    CarPhysicsParameters read = params;
    PhysicsSectionReader in(file);
    bool modified = false;
    readMass(in, read.mass, baseCentreOfGravity);
    for (int t = 0; t < CarTireCount && in.ok(); ++t)
        readTire(in, t, read.tires[t]);
    if (in.ok()) readEngine(in, file, read.engine, stock, modified);
    if (modified) {
        if (error) *error = "the power train differs from the stock data";
        return CarPhysicsResult::Modified;
    }
    if (in.ok()) readAerodynamics(in, read.aerodynamics);
    if (in.ok()) readPreload(in, read.preload);
    if (in.ok()) readJoystick(in, read.joystick);
    if (!in.ok()) {
        if (error) *error = in.error();
        return CarPhysicsResult::Refused;
    }
    params = std::move(read);
    return CarPhysicsResult::Loaded;
}

void configureCarTire(QvCarTireModel& tire, const CarTireParameters& t) {
    tire.setSuspension(t.maxCompression, t.maxCompressionRate, t.maxDecompressionRate, t.spring,
                       t.bounceDampingRatio, t.reboundDampingRatio);
    tire.setWheel(t.tireRadius, t.tireWidth, t.tireInertia, t.gyroInertia);
    tire.setMaxSteerAngle(t.maxSteerAngle);
    tire.setCamberRollRatio(t.camberRollRatio);
    tire.setABS(t.absEnabled, t.minBrakingSlip, t.maxBrakingSlip);
    tire.setMaxTireScale(t.maxTireScale);
    tire.setMaxSpinRate(t.maxTireAngleRate);
    const int stored = t.surfaceCount < CarTireParameters::StoredSurfaces ? t.surfaceCount
                                                                          : CarTireParameters::StoredSurfaces;
    for (int i = 0; i < stored; ++i) {
        const CarSurfaceParameters& s = t.surfaces[i];
        tire.setSurface(i, s.c1, s.c2, s.c3, s.c4, s.a0, s.a1, s.a2, s.a3, s.a4, s.momentScale,
                        s.corneringStiffness, s.maxNormalLoad, s.frictionPeak, s.frictionEndPoint);
        tire.setSurfaceBraking(i, s.maxBrakingTorque, s.wheelFriction);
    }
}

void configureCarEngine(QvCarEngineModel& engine, const CarEngineParameters& e,
                        QvCarTireModel* const tires[CarTireCount]) {
    if (e.driveTrain == 0)
        engine.setDrivenTires(tires[FrontLeftTire], tires[FrontRightTire], nullptr, nullptr);
    else if (e.driveTrain == 1)
        engine.setDrivenTires(tires[RearLeftTire], tires[RearRightTire], nullptr, nullptr);
    else
        engine.setDrivenTires(tires[FrontLeftTire], tires[FrontRightTire], tires[RearLeftTire],
                              tires[RearRightTire]);
    const CarStockValues& v = e.stock;
    engine.setTorqueCurve(v.pointCount, v.hp.data(), v.rpm.data(), e.engineBraking);
    engine.setGears(v.gearCount, v.gearRatios.data(), v.finalGearRatio);
    engine.setInertia(e.engineInertia);
    engine.setTransmissionLoss(e.transmissionLoss);
    engine.setTorqueConverter(e.maxK, e.pumpTorqueScale, e.maxPumpTorque);
    engine.setShiftSchedule(e.lowLoadRPM, e.lowLoadUpShiftRPM, e.lowLoadDownShiftRPM, e.highLoadRPM,
                            e.highLoadUpShiftRPM, e.highLoadDownShiftRPM, e.shiftTime, e.shiftUpDuration,
                            e.shiftUpThrottle, e.shiftDownDuration, e.shiftDownThrottle);
    engine.setBoost(e.noxVolume, e.noxBurnRate, e.noxHPBoost);
    engine.setTractionControl(e.tcsEnabled, e.minTractionSlip, e.maxTractionSlip);
    engine.setMinRPM(e.minRPM);
    engine.setIdleThrottle(e.idleThrottle);
}

std::string writeCarPhysicsFile(const CarPhysicsParameters& p, const OtherParamSections& others) {
    std::string out;
    std::vector<std::string> written;
    const auto section = [&](const std::string& name, engine::ParamSectionSource keys) {
        engine::ParamSectionSource all = otherKeys(others, name);
        all.keys.insert(all.keys.end(), keys.keys.begin(), keys.keys.end());
        engine::writeParamSection(out, name, all);
        written.push_back(name);
    };

    engine::ParamSectionSource mass;
    setVector(mass, "CofGAI", p.mass.cofgAI);
    mass.set("CofGTravelForward", p.mass.cofgTravelForward)
        .set("CofGTravelBack", p.mass.cofgTravelBack)
        .set("YawRateLimit", p.mass.yawRateLimit)
        .set("HandBrakeYawRateLimit", p.mass.handBrakeYawRateLimit)
        .set("HandBrakeFrictionScale", p.mass.handBrakeFrictionScale)
        .set("HandBrakeBrakeScale", p.mass.handBrakeBrakeScale)
        .set("HandBrakeFadeTime", p.mass.handBrakeFadeTime);
    section("Mass Properties", mass);

    for (int i = 0; i < CarTireCount; ++i) {
        const CarTireParameters& t = p.tires[i];
        const int surfaces = t.surfaceCount < CarTireParameters::StoredSurfaces
                                 ? t.surfaceCount
                                 : CarTireParameters::StoredSurfaces;
        engine::ParamSectionSource s;
        s.set("MaxCompression", t.maxCompression)
            .set("MaxCompressionRate", t.maxCompressionRate)
            .set("MaxDecompressionRate", t.maxDecompressionRate)
            .set("TireRadius", t.tireRadius)
            .set("TireWidth", t.tireWidth)
            .set("TireInertia", t.tireInertia)
            .set("GyroInertia", t.gyroInertia)
            .set("Spring", t.spring)
            .set("BounceDampingRatio", t.bounceDampingRatio)
            .set("ReboundDampingRatio", t.reboundDampingRatio)
            .set("MaxSteerAngle", fileValue(t.maxSteerAngle, DegreesToRadians))
            .set("MaxTireAngleRate", t.maxTireAngleRate)
            .set("MaxTireScale", t.maxTireScale)
            .set("CamberRollRatio", t.camberRollRatio)
            .set("ABSEnabled", t.absEnabled)
            .set("MinBrakingSlip", t.minBrakingSlip)
            .set("MaxBrakingSlip", t.maxBrakingSlip)
            .set("NumberOfSurfaces", surfaces);
        section(carTireSectionNames[i], s);
        for (int n = 1; n <= surfaces; ++n) {
            const CarSurfaceParameters& f = t.surfaces[n - 1];
            engine::ParamSectionSource k;
            k.set("C1", f.c1)
                .set("C2", f.c2)
                .set("C3", f.c3)
                .set("C4", f.c4)
                .set("A0", f.a0)
                .set("A1", f.a1)
                .set("A2", f.a2)
                .set("A3", f.a3)
                .set("A4", f.a4)
                .set("MomentScale", f.momentScale)
                .set("CorneringStiffness", f.corneringStiffness)
                .set("MaxNormalLoad", f.maxNormalLoad)
                .set("FrictionPeak", f.frictionPeak)
                .set("FrictionEndPoint", f.frictionEndPoint)
                .set("MaxBrakingTorque", f.maxBrakingTorque)
                .set("WheelFriction", f.wheelFriction);
            section(surfaceSection(i, n), k);
        }
    }

    const CarEngineParameters& e = p.engine;
    const CarStockValues& v = e.stock;
    engine::ParamSectionSource en;
    en.set("DriveTrain", e.driveTrain).set("NumberOfRPMPoints", v.pointCount);
    for (int n = 1; n <= v.pointCount; ++n)
        en.set(numbered("RPM%d", n), v.rpm[static_cast<std::size_t>(n - 1)])
            .set(numbered("HP%d", n), v.hp[static_cast<std::size_t>(n - 1)]);
    en.set("NumberOfGears", v.gearCount);
    for (int n = 1; n <= v.gearCount; ++n)
        en.set(numbered("GearRatio%d", n), v.gearRatios[static_cast<std::size_t>(n - 1)]);
    en.set("FinalGearRatio", v.finalGearRatio)
        .set("TransmissionLoss", fileValue(e.transmissionLoss, 0.01f))
        .set("EngineInertia", e.engineInertia)
        .set("MinRPM", e.minRPM)
        .set("IdleThrottle", e.idleThrottle)
        .set("EngineBraking", e.engineBraking)
        .set("maxK", e.maxK)
        .set("PumpTorqueScale", e.pumpTorqueScale)
        .set("MaxPumpTorque", e.maxPumpTorque)
        .set("LowLoadRPM", e.lowLoadRPM)
        .set("LowLoadUpShiftRPM", e.lowLoadUpShiftRPM)
        .set("LowLoadDownShiftRPM", e.lowLoadDownShiftRPM)
        .set("HighLoadRPM", e.highLoadRPM)
        .set("HighLoadUpShiftRPM", e.highLoadUpShiftRPM)
        .set("HighLoadDownShiftRPM", e.highLoadDownShiftRPM)
        .set("ShiftTime", e.shiftTime)
        .set("ShiftUpDuration", e.shiftUpDuration)
        .set("ShiftUpThrottle", e.shiftUpThrottle)
        .set("ShiftDownDuration", e.shiftDownDuration)
        .set("ShiftDownThrottle", e.shiftDownThrottle)
        .set("TCSEnabled", e.tcsEnabled)
        .set("MinTractionSlip", e.minTractionSlip)
        .set("MaxTractionSlip", e.maxTractionSlip)
        .set("NOXVolume", e.noxVolume)
        .set("NOXBurnRate", e.noxBurnRate)
        .set("NOXHPBoost", e.noxHPBoost)
        .set("ClutchTorqueScaleTime", v.clutchScale[0])
        .set("MaxClutchTorqueScaleSpeed", v.clutchScale[1])
        .set("MaxClutchTorqueScale", v.clutchScale[2]);
    section("Engine", en);

    const CarAerodynamicsParameters& a = p.aerodynamics;
    engine::ParamSectionSource ae;
    ae.set("AirborneDamping", a.airborneDamping);
    setVector(ae, "AirborneControlMoment", a.airborneControlMoment);
    ae.set("UnrollGain", a.unrollGain)
        .set("UnrollTorque", a.unrollTorque)
        .set("UnyawGain", a.unyawGain)
        .set("UnyawTorque", a.unyawTorque)
        .set("BrakeGyroTorque", a.brakeGyroTorque)
        .set("AeroSurfaceArea", a.aeroSurfaceArea)
        .set("NumberOfWings", static_cast<int>(a.wings.size()));
    section("Aerodynamics", ae);
    for (std::size_t n = 0; n < a.wings.size(); ++n) {
        const CarWingParameters& w = a.wings[n];
        engine::ParamSectionSource k;
        k.set("LiftSlope", w.liftSlope)
            .set("AngleOfAttack", fileValue(w.angleOfAttack, DegreesToRadians))
            .set("BasicDrag", w.basicDrag)
            .set("InducedDrag", w.inducedDrag);
        setVector(k, "Position", w.position);
        section(numbered("Wing %d", static_cast<int>(n + 1)), k);
    }

    engine::ParamSectionSource pre;
    pre.set("PreloadTime", p.preload.preloadTime)
        .set("MaxPreload", v.maxPreload)
        .set("MinPreloadTime", p.preload.minPreloadTime)
        .set("MaxPreloadTime", p.preload.maxPreloadTime);
    section("Preload", pre);

    const CarJoystickParameters& j = p.joystick;
    engine::ParamSectionSource joy;
    joy.set("SquareSteeringInput", j.squareSteeringInput)
        .set("XAxisRateLimit", j.xAxisRateLimit)
        .set("XDPadRateLimitOn", j.xDPadRateLimitOn)
        .set("XDPadRateLimitOff", j.xDPadRateLimitOff)
        .set("BrakeRateLimit", j.brakeRateLimit)
        .set("GasRateLimit", j.gasRateLimit)
        .set("MaxAnalogThrottle", j.maxAnalogThrottle)
        .set("DigitalThrottleSpeed", fileValue(j.digitalThrottleSpeed, MphToFeetPerSecond))
        .set("DigitalSideSlipAngle", fileValue(j.digitalSideSlipAngle, DegreesToRadians));
    steerKeys(joy, "", j.stick);
    steerKeys(joy, "Wheel", j.wheel);
    steerKeys(joy, "DPad", j.dpad);
    joy.set("RearSteerSpeed1", fileValue(j.rearSteerSpeed1, MphToFeetPerSecond))
        .set("RearSteerScale1", j.rearSteerScale1)
        .set("RearSteerSpeed2", fileValue(j.rearSteerSpeed2, MphToFeetPerSecond))
        .set("RearSteerScale2", j.rearSteerScale2);
    section("Joystick", joy);

    for (const auto& [name, keys] : others) {
        bool done = false;
        for (const std::string& w : written)
            done = done || w == name;
        if (done) continue;
        engine::writeParamSection(out, name, otherKeys(others, name));
        written.push_back(name);
    }
    return out;
}

} // namespace game
