#include "game/vehicles/car_physics_file.h"

#include "engine/core/data/param_file.h"
#include "game/vehicles/qv_car_engine_model.h"
#include "game/vehicles/qv_car_tire_model.h"
#include "game/vehicles/tests/car_test_rig.h"
#include "game/vehicles/vehicle_stock_data.h"
#include "game/vehicles/vehicle_type.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace game {
namespace {

using engine::Vec3;

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

CarPhysicsResult readCar(const std::string& text, CarPhysicsParameters& params, std::string* error = nullptr,
                         const VehicleStockData* stock = nullptr) {
    engine::ParamFile file;
    file.loadText(text);
    std::string ignored;
    return readCarPhysics(file, params, Vec3{0.25f, 1.0f, -0.5f, 1}, stock, error ? error : &ignored);
}

// The text with the first line of a key in a section replaced by "key = value", or left out
// without a value.
std::string withValue(const std::string& text, const std::string& section, const std::string& key,
                      const char* value) {
    std::istringstream in(text);
    std::string line, out, current;
    bool done = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            current = line.substr(1, line.find(']') - 1);
        } else if (!done && current == section && line.find('=') != std::string::npos) {
            std::string name = line.substr(0, line.find('='));
            name.erase(name.find_last_not_of(" \t") + 1);
            if (name == key) {
                done = true;
                if (value) out += key + " = " + value + "\n";
                continue;
            }
        }
        out += line + "\n";
    }
    EXPECT_TRUE(done) << "no " << key << " in [" << section << "]";
    return out;
}

void expectVector(const Vec3& v, float x, float y, float z, float w) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

TEST(CarPhysicsFile, EveryKeyLoadsWithItsConversion) {
    CarPhysicsParameters p;
    std::string error;
    ASSERT_EQ(readCar(fileText(std::filesystem::path(KESTRUN_TEST_DATA) / "every_key.phy"), p, &error),
              CarPhysicsResult::Loaded)
        << error;

    expectVector(p.mass.cofgAI, 0.5f, 1.5f, 2.5f, 1.0f);
    EXPECT_FLOAT_EQ(p.mass.cofgTravelForward, 0.41f);
    EXPECT_FLOAT_EQ(p.mass.cofgTravelBack, 0.42f);
    EXPECT_FLOAT_EQ(p.mass.yawRateLimit, 3.1f);
    EXPECT_FLOAT_EQ(p.mass.handBrakeYawRateLimit, 4.2f);
    EXPECT_FLOAT_EQ(p.mass.handBrakeFrictionScale, 0.53f);
    EXPECT_FLOAT_EQ(p.mass.handBrakeBrakeScale, 0.44f);
    EXPECT_FLOAT_EQ(p.mass.handBrakeFadeTime, 0.65f);

    for (int i = 0; i < CarTireCount; ++i) {
        SCOPED_TRACE(carTireSectionNames[i]);
        const CarTireParameters& t = p.tires[i];
        const float b = static_cast<float>(i + 1);
        EXPECT_FLOAT_EQ(t.maxCompression, 0.9f + b * 0.01f);
        EXPECT_FLOAT_EQ(t.maxCompressionRate, 10.0f + b);
        EXPECT_FLOAT_EQ(t.maxDecompressionRate, 20.0f + b);
        EXPECT_FLOAT_EQ(t.tireRadius, 1.1f + b * 0.01f);
        EXPECT_FLOAT_EQ(t.tireWidth, 0.2f + b * 0.01f);
        EXPECT_FLOAT_EQ(t.tireInertia, 2.0f + b * 0.1f);
        EXPECT_FLOAT_EQ(t.gyroInertia, 3.0f + b * 0.1f);
        EXPECT_FLOAT_EQ(t.spring, 1.6f + b * 0.01f);
        EXPECT_FLOAT_EQ(t.bounceDampingRatio, 0.3f + b * 0.01f);
        EXPECT_FLOAT_EQ(t.reboundDampingRatio, 0.2f + b * 0.01f);
        EXPECT_FLOAT_EQ(t.maxSteerAngle, (30.0f + b) * 0.01745329f);
        EXPECT_FLOAT_EQ(t.maxTireAngleRate, 60.0f + b);
        EXPECT_FLOAT_EQ(t.maxTireScale, 1.0f + b * 0.01f);
        EXPECT_FLOAT_EQ(t.camberRollRatio, 0.5f + b * 0.01f);
        EXPECT_EQ(t.absEnabled, i % 2);
        EXPECT_FLOAT_EQ(t.minBrakingSlip, 0.1f + b * 0.01f);
        EXPECT_FLOAT_EQ(t.maxBrakingSlip, 0.4f + b * 0.01f);
        EXPECT_EQ(t.surfaceCount, i == 0 ? 2 : 1);
        for (int n = 0; n < t.surfaceCount; ++n) {
            const CarSurfaceParameters& s = t.surfaces[n];
            const float tail = 0.1f * static_cast<float>(n + 1);
            const float base = 100.0f * b + tail;
            const float values[] = {s.c1,
                                    s.c2,
                                    s.c3,
                                    s.c4,
                                    s.a0,
                                    s.a1,
                                    s.a2,
                                    s.a3,
                                    s.a4,
                                    s.momentScale,
                                    s.corneringStiffness,
                                    s.maxNormalLoad,
                                    s.frictionPeak,
                                    s.frictionEndPoint,
                                    s.maxBrakingTorque,
                                    s.wheelFriction};
            for (int k = 0; k < 16; ++k)
                EXPECT_FLOAT_EQ(values[k], base + static_cast<float>(k + 1))
                    << "key " << k << " of surface " << n;
        }
    }

    const CarEngineParameters& e = p.engine;
    EXPECT_EQ(e.driveTrain, 2);
    EXPECT_EQ(e.stock.pointCount, 3);
    EXPECT_EQ(e.stock.rpm, (std::vector<float>{900, 4000, 7100}));
    EXPECT_EQ(e.stock.hp, (std::vector<float>{20, 110, 140}));
    EXPECT_EQ(e.stock.gearCount, 2);
    EXPECT_EQ(e.stock.gearRatios, (std::vector<float>{2.9f, 1.3f}));
    EXPECT_FLOAT_EQ(e.stock.finalGearRatio, 3.7f);
    EXPECT_FLOAT_EQ(e.transmissionLoss, 0.12f);
    EXPECT_FLOAT_EQ(e.engineInertia, 0.27f);
    EXPECT_FLOAT_EQ(e.minRPM, 850.0f);
    EXPECT_FLOAT_EQ(e.idleThrottle, 0.09f);
    EXPECT_FLOAT_EQ(e.engineBraking, 0.52f);
    EXPECT_FLOAT_EQ(e.maxK, 1.8f);
    EXPECT_FLOAT_EQ(e.pumpTorqueScale, 0.015f);
    EXPECT_FLOAT_EQ(e.maxPumpTorque, 230.0f);
    EXPECT_FLOAT_EQ(e.lowLoadRPM, 310.0f);
    EXPECT_FLOAT_EQ(e.lowLoadUpShiftRPM, 4810.0f);
    EXPECT_FLOAT_EQ(e.lowLoadDownShiftRPM, 2010.0f);
    EXPECT_FLOAT_EQ(e.highLoadRPM, 1510.0f);
    EXPECT_FLOAT_EQ(e.highLoadUpShiftRPM, 6610.0f);
    EXPECT_FLOAT_EQ(e.highLoadDownShiftRPM, 3410.0f);
    EXPECT_FLOAT_EQ(e.shiftTime, 0.61f);
    EXPECT_FLOAT_EQ(e.shiftUpDuration, 0.16f);
    EXPECT_FLOAT_EQ(e.shiftUpThrottle, 0.21f);
    EXPECT_FLOAT_EQ(e.shiftDownDuration, 0.13f);
    EXPECT_FLOAT_EQ(e.shiftDownThrottle, 0.51f);
    EXPECT_EQ(e.tcsEnabled, 1);
    EXPECT_FLOAT_EQ(e.minTractionSlip, 0.22f);
    EXPECT_FLOAT_EQ(e.maxTractionSlip, 0.52f);
    EXPECT_FLOAT_EQ(e.noxVolume, 5.5f);
    EXPECT_FLOAT_EQ(e.noxBurnRate, 1.5f);
    EXPECT_FLOAT_EQ(e.noxHPBoost, 50.0f);
    EXPECT_FLOAT_EQ(e.stock.clutchScale[0], 0.62f);
    EXPECT_FLOAT_EQ(e.stock.clutchScale[1], 31.0f);
    EXPECT_FLOAT_EQ(e.stock.clutchScale[2], 1.36f);

    const CarAerodynamicsParameters& a = p.aerodynamics;
    EXPECT_FLOAT_EQ(a.airborneDamping, 0.66f);
    expectVector(a.airborneControlMoment, 1800, 900, 1200, 7);
    EXPECT_FLOAT_EQ(a.unrollGain, 1.1f);
    EXPECT_FLOAT_EQ(a.unrollTorque, 610.0f);
    EXPECT_FLOAT_EQ(a.unyawGain, 0.55f);
    EXPECT_FLOAT_EQ(a.unyawTorque, 305.0f);
    EXPECT_FLOAT_EQ(a.brakeGyroTorque, 405.0f);
    EXPECT_FLOAT_EQ(a.aeroSurfaceArea, 12.5f);
    ASSERT_EQ(a.wings.size(), 2u);
    EXPECT_FLOAT_EQ(a.wings[0].liftSlope, -0.5f);
    EXPECT_FLOAT_EQ(a.wings[0].angleOfAttack, 2.0f * 0.01745329f);
    EXPECT_FLOAT_EQ(a.wings[0].basicDrag, 0.35f);
    EXPECT_FLOAT_EQ(a.wings[0].inducedDrag, 0.1f);
    expectVector(a.wings[0].position, 0, 2, 0.5f, 1);
    EXPECT_FLOAT_EQ(a.wings[1].angleOfAttack, -4.0f * 0.01745329f);
    expectVector(a.wings[1].position, 0, 3, -4, 1);

    EXPECT_FLOAT_EQ(p.preload.preloadTime, 0.15f);
    EXPECT_FLOAT_EQ(e.stock.maxPreload, 3510.0f);
    EXPECT_FLOAT_EQ(p.preload.minPreloadTime, 0.11f);
    EXPECT_FLOAT_EQ(p.preload.maxPreloadTime, 0.81f);

    const CarJoystickParameters& j = p.joystick;
    EXPECT_EQ(j.squareSteeringInput, 1);
    EXPECT_FLOAT_EQ(j.xAxisRateLimit, 4.1f);
    EXPECT_FLOAT_EQ(j.xDPadRateLimitOn, 3.1f);
    EXPECT_FLOAT_EQ(j.xDPadRateLimitOff, 5.1f);
    EXPECT_FLOAT_EQ(j.brakeRateLimit, 6.1f);
    EXPECT_FLOAT_EQ(j.gasRateLimit, 4.2f);
    EXPECT_FLOAT_EQ(j.maxAnalogThrottle, 0.91f);
    // Miles per hour by 1.46666, degrees by 0.01745329.
    EXPECT_FLOAT_EQ(j.digitalThrottleSpeed, 25.0f * 1.46666f);
    EXPECT_FLOAT_EQ(j.digitalSideSlipAngle, 20.0f * 0.01745329f);
    const CarSteerTable* tables[] = {&j.stick, &j.wheel, &j.dpad};
    for (int k = 0; k < 3; ++k)
        for (int n = 0; n < 3; ++n) {
            EXPECT_FLOAT_EQ(tables[k]->speed[n], 10.0f * static_cast<float>((k + 1) * (n + 1)) * 1.46666f);
            EXPECT_FLOAT_EQ(tables[k]->scale[n],
                            0.1f * static_cast<float>(k + 1) + 0.01f * static_cast<float>(n + 1));
        }
    EXPECT_FLOAT_EQ(j.rearSteerSpeed1, 5.0f * 1.46666f);
    EXPECT_FLOAT_EQ(j.rearSteerScale1, -0.2f);
    EXPECT_FLOAT_EQ(j.rearSteerSpeed2, 45.0f * 1.46666f);
    EXPECT_FLOAT_EQ(j.rearSteerScale2, 0.3f);
}

// The smallest file the reader takes: an engine of one point and one gear.
const char* const MinimalEngine =
    "[Engine]\nNumberOfRPMPoints = 1\nRPM1 = 5000\nHP1 = 100\nNumberOfGears = 1\n"
    "GearRatio1 = 3\nFinalGearRatio = 4\nEngineInertia = 0.3\n";

TEST(CarPhysicsFile, MissingKeysTakeTheirDefaults) {
    CarPhysicsParameters p;
    ASSERT_EQ(readCar(MinimalEngine, p), CarPhysicsResult::Loaded);
    // CofGAI falls back on the body's centre of gravity.
    expectVector(p.mass.cofgAI, 0.25f, 1.0f, -0.5f, 1.0f);
    const CarTireParameters& t = p.tires[RearRightTire];
    EXPECT_EQ(t.maxCompression, 1.0f);
    EXPECT_EQ(t.tireRadius, 1.0f);
    EXPECT_EQ(t.tireInertia, 1.0f);
    EXPECT_EQ(t.spring, 0.0f);
    EXPECT_EQ(t.maxTireAngleRate, engine::FltMax);
    EXPECT_EQ(t.surfaceCount, 0);
    EXPECT_EQ(t.surfaces[0].frictionPeak, 0.0f);
    EXPECT_EQ(p.engine.driveTrain, 0);
    EXPECT_EQ(p.joystick.maxAnalogThrottle, 1.0f);
    EXPECT_EQ(p.joystick.rearSteerSpeed1, 0.0f);
    EXPECT_EQ(p.joystick.rearSteerScale1, 1.0f);
    EXPECT_EQ(p.joystick.rearSteerSpeed2, 1.46666f);
    EXPECT_EQ(p.joystick.rearSteerScale2, 1.0f);
    expectVector(p.aerodynamics.airborneControlMoment, 0, 0, 0, 1);
    // A missing HighLoadRPM is the low-load one: the high-load points never apply.
    CarPhysicsParameters shifts;
    ASSERT_EQ(readCar(std::string(MinimalEngine) + "LowLoadRPM = 350\n", shifts), CarPhysicsResult::Loaded);
    EXPECT_EQ(shifts.engine.highLoadRPM, 350.0f);
}

TEST(CarPhysicsFile, KeysWithoutADefaultKeepTheirValues) {
    CarPhysicsParameters p;
    p.preload.preloadTime = 0.3f;
    p.engine.stock.clutchScale[1] = 22.0f;
    p.engine.stock.maxPreload = 1234.0f;
    ASSERT_EQ(
        readCar(std::string(MinimalEngine) + "MaxClutchTorqueScale = 1.5\n[Preload]\nMaxPreloadTime = 0.9\n",
                p),
        CarPhysicsResult::Loaded);
    EXPECT_EQ(p.preload.preloadTime, 0.3f);
    EXPECT_EQ(p.preload.maxPreloadTime, 0.9f);
    EXPECT_EQ(p.engine.stock.clutchScale[1], 22.0f);
    EXPECT_EQ(p.engine.stock.clutchScale[2], 1.5f);
    EXPECT_EQ(p.engine.stock.maxPreload, 1234.0f);
}

TEST(CarPhysicsFile, SurfacesFromThe17thOnAreReadAndIgnored) {
    CarPhysicsParameters p = test::sampleCar();
    p.tires[FrontLeftTire].surfaceCount = 16;
    // Sixteen written, then a 17th and 18th added with an unusable A2: nothing refuses them.
    std::string text = writeCarPhysicsFile(p);
    const std::string at = "NumberOfSurfaces = 16";
    text.replace(text.find(at), at.size(), "NumberOfSurfaces = 18");
    text += "[FrontLeftTire Surface 17]\nA2 = 0\nFrictionPeak = 0\n[FrontLeftTire Surface 18]\nC1 = nan\n";
    CarPhysicsParameters read;
    ASSERT_EQ(readCar(text, read), CarPhysicsResult::Loaded);
    EXPECT_EQ(read.tires[FrontLeftTire].surfaceCount, 18);
    auto* tire = new QvCarTireModel();
    configureCarTire(*tire, read.tires[FrontLeftTire]);
    EXPECT_EQ(tire->surfaceEntry(15).frictionPeak, 0.9f);
    EXPECT_EQ(tire->surfaceEntry(16).frictionPeak, 0.0f);
    tire->release();
}

TEST(CarPhysicsFile, TheDriveTrainPicksTheDrivenWheels) {
    for (int driveTrain : {0, 1, 2, 7}) {
        CarPhysicsParameters p = test::sampleCar();
        p.engine.driveTrain = driveTrain;
        test::FlatGround ground;
        test::CarTestRig rig(&ground, p);
        QvCarTireModel* const* t = rig.tires;
        SCOPED_TRACE(driveTrain);
        EXPECT_EQ(rig.engine->tireA, driveTrain == 1 ? t[RearLeftTire] : t[FrontLeftTire]);
        EXPECT_EQ(rig.engine->tireB, driveTrain == 1 ? t[RearRightTire] : t[FrontRightTire]);
        const bool four = driveTrain != 0 && driveTrain != 1;
        EXPECT_EQ(rig.engine->tireC, four ? t[RearLeftTire] : nullptr);
        EXPECT_EQ(rig.engine->tireD, four ? t[RearRightTire] : nullptr);
    }
}

TEST(CarPhysicsFile, ConfiguringGivesTheTiresAndTheEngineTheirValues) {
    CarPhysicsParameters p;
    ASSERT_EQ(readCar(fileText(std::filesystem::path(KESTRUN_TEST_DATA) / "every_key.phy"), p),
              CarPhysicsResult::Loaded);
    test::FlatGround ground;
    test::CarTestRig rig(&ground, p);
    const QvCarTireModel& t = *rig.tires[FrontLeftTire];
    EXPECT_FLOAT_EQ(t.maxCompression, 0.91f);
    EXPECT_FLOAT_EQ(t.radius, 1.11f);
    EXPECT_FLOAT_EQ(t.width, 0.21f);
    EXPECT_FLOAT_EQ(t.inverseInertia, 1.0f / 2.1f);
    EXPECT_FLOAT_EQ(t.springStiffness, 1.61f * test::CarTestRig::DefaultWeight);
    EXPECT_FLOAT_EQ(t.maxSteerAngle, 31.0f * DegreesToRadians);
    EXPECT_FLOAT_EQ(t.maxSpinRate, 61.0f);
    EXPECT_FLOAT_EQ(t.surfaceEntry(1).inverseA2, 1.0f / 107.2f);
    EXPECT_FLOAT_EQ(t.surfaceEntry(1).maxBrakingTorque, 115.2f);
    const QvCarEngineModel& e = *rig.engine;
    EXPECT_EQ(e.maxRPM, 7100.0f);
    EXPECT_FLOAT_EQ(e.ratio, 2.9f * 3.7f);
    EXPECT_FLOAT_EQ(e.transmissionLoss, 0.12f);
    EXPECT_FLOAT_EQ(e.engineBrakingCoefficient, 0.52e-6f);
    EXPECT_FLOAT_EQ(e.pumpCoefficient, 0.015e-3f);
    EXPECT_FLOAT_EQ(e.highLoadUpShiftRPM, 6610.0f);
    EXPECT_EQ(e.tractionControl, 1);
    EXPECT_FLOAT_EQ(e.boostHP, 50.0f);
    EXPECT_EQ(e.boostEnabled, 0);
    EXPECT_FLOAT_EQ(e.minRPM, 850.0f);
    EXPECT_FLOAT_EQ(e.idleThrottle, 0.09f);
}

TEST(CarPhysicsFile, DamagedAndOutOfRangeFilesAreRefusedWhole) {
    const std::string good = writeCarPhysicsFile(test::sampleCar());
    // Each case changes one key of a good file.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        const char* reason;
    };
    const Case cases[] = {
        {"Engine", "NumberOfGears", "0", "[Engine] NumberOfGears 0 is outside 1 to 16"},
        {"Engine", "NumberOfGears", "2000000000", "[Engine] NumberOfGears 2000000000 is outside 1 to 16"},
        {"Engine", "NumberOfRPMPoints", "0", "[Engine] NumberOfRPMPoints 0 is outside 1 to 64"},
        {"Engine", "NumberOfRPMPoints", "-3", "[Engine] NumberOfRPMPoints -3 is outside 1 to 64"},
        {"Engine", "FinalGearRatio", "0", "[Engine] FinalGearRatio 0 is not above 0"},
        {"Engine", "GearRatio3", "-1.5", "[Engine] GearRatio3 -1.5 is not above 0"},
        {"Engine", "EngineInertia", "0", "[Engine] EngineInertia 0 is not above 0"},
        {"Engine", "RPM3", "1500", "[Engine] RPM3 1500 is below RPM2"},
        {"Engine", "MinRPM", "7000", "[Engine] MinRPM 7000 is outside 0 to the last RPM point 7000"},
        {"Engine", "HP2", "inf", "[Engine] HP2 is not a finite number"},
        {"Engine", "ShiftTime", "nan", "[Engine] ShiftTime is not a finite number"},
        {"FrontLeftTire", "MaxCompression", "0", "[FrontLeftTire] MaxCompression 0 is not above 0"},
        {"RearRightTire", "NumberOfSurfaces", "100000",
         "[RearRightTire] NumberOfSurfaces 100000 is outside 0 to 256"},
        {"FrontLeftTire Surface 1", "A2", "0", "[FrontLeftTire Surface 1] A2 is 0"},
        {"RearLeftTire Surface 4", "A4", "0", "[RearLeftTire Surface 4] A4 is 0"},
        {"FrontRightTire Surface 9", "FrictionPeak", "0",
         "[FrontRightTire Surface 9] FrictionPeak 0 is not above 0"},
        {"Aerodynamics", "NumberOfWings", "999", "[Aerodynamics] NumberOfWings 999 is outside 0 to 64"},
        {"Wing 1", "Position", "0, 1e39, 0", "[Wing 1] Position is not a finite vector"},
        {"Preload", "MaxPreload", "-inf", "[Preload] MaxPreload is not a finite number"},
        {"Joystick", "GasRateLimit", "nan", "[Joystick] GasRateLimit is not a finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        CarPhysicsParameters p = test::sampleCar();
        p.mass.yawRateLimit = 99.0f;
        std::string error;
        EXPECT_EQ(readCar(withValue(good, c.section, c.key, c.value), p, &error), CarPhysicsResult::Refused);
        EXPECT_EQ(error, c.reason);
        // Nothing of the refused file was taken.
        EXPECT_EQ(p.mass.yawRateLimit, 99.0f);
    }
}

TEST(CarPhysicsFile, ATruncatedFileIsRefused) {
    const std::string good = writeCarPhysicsFile(test::sampleCar());
    // Cut inside the engine: the gears never come.
    const std::string cut = good.substr(0, good.find("NumberOfGears"));
    CarPhysicsParameters p;
    std::string error;
    EXPECT_EQ(readCar(cut, p, &error), CarPhysicsResult::Refused);
    EXPECT_EQ(error, "[Engine] NumberOfGears 0 is outside 1 to 16");
    EXPECT_EQ(readCar("", p, &error), CarPhysicsResult::Refused);
    EXPECT_EQ(readCar(std::string("\0\xff[\x01garbage", 11), p, &error), CarPhysicsResult::Refused);
}

TEST(CarPhysicsFile, TheWriterGivesBackWhatItWasGiven) {
    CarPhysicsParameters p;
    ASSERT_EQ(readCar(fileText(std::filesystem::path(KESTRUN_TEST_DATA) / "every_key.phy"), p),
              CarPhysicsResult::Loaded);
    const std::string written = writeCarPhysicsFile(p);
    CarPhysicsParameters again;
    ASSERT_EQ(readCar(written, again), CarPhysicsResult::Loaded);
    // The converted values read back exactly: the file holds what gives them.
    EXPECT_EQ(again.joystick.digitalThrottleSpeed, p.joystick.digitalThrottleSpeed);
    EXPECT_EQ(again.joystick.dpad.speed[2], p.joystick.dpad.speed[2]);
    EXPECT_EQ(again.tires[2].maxSteerAngle, p.tires[2].maxSteerAngle);
    EXPECT_EQ(again.engine.transmissionLoss, p.engine.transmissionLoss);
    EXPECT_EQ(again.aerodynamics.wings[1].angleOfAttack, p.aerodynamics.wings[1].angleOfAttack);
    EXPECT_EQ(writeCarPhysicsFile(again), written);
}

TEST(CarPhysicsFile, OtherSectionsAreWrittenAsGiven) {
    OtherParamSections others;
    others.emplace_back("Mass Properties", engine::ParamSectionSource{}.set("Weight", 1400.0f));
    others.emplace_back("Wrecks", engine::ParamSectionSource{}.set("MaxWreckTime", 4.0f));
    engine::ParamFile file;
    file.loadText(writeCarPhysicsFile(test::sampleCar(), others));
    ASSERT_EQ(file.selectSection("Mass Properties"), 1);
    float v = 0;
    EXPECT_EQ(file.readFloat("Weight", 0, &v), 1);
    EXPECT_EQ(v, 1400.0f);
    EXPECT_EQ(file.readFloat("YawRateLimit", 0, &v), 1);
    ASSERT_EQ(file.selectSection("Wrecks"), 1);
    EXPECT_EQ(file.readFloat("MaxWreckTime", 0, &v), 1);
    EXPECT_EQ(v, 4.0f);
}

// The game's own car files, as the content holds them.
std::filesystem::path contentCar(const char* model) {
    return std::filesystem::path(KESTRUN_CONTENT) / "common" / "vehicles" / (std::string(model) + ".phy");
}

// Finite values no vehicle can have are refused, with the limits the format's page gives;
// the limits themselves are taken. (The game's own cars load: see the integrity test.)
TEST(CarPhysicsFile, ValuesBeyondWhatACarCanBeAreRefused) {
    const std::string buggy = fileText(contentCar("Buggy"));
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        const char* reason; // null: taken
    };
    const Case cases[] = {
        {"Mass Properties", "Weight", "1e-30", "[Mass Properties] Weight 1e-30 is outside 50 to 100000"},
        {"Mass Properties", "Weight", "-1400", "[Mass Properties] Weight -1400 is outside 50 to 100000"},
        {"Mass Properties", "Weight", "1e30", "[Mass Properties] Weight 1e+30 is outside 50 to 100000"},
        {"Mass Properties", "Weight", "100000", nullptr},
        {"Mass Properties", "Weight", "50", nullptr},
        {"Mass Properties", "InertiaScale", "1, 0, 1",
         "[Mass Properties] InertiaScale 0 is outside 0.01 to 100"},
        {"FrontLeftTire", "Spring", "1e30", "[FrontLeftTire] Spring 1e+30 is outside 0 to 100"},
        {"RearRightTire", "Spring", "-2", "[RearRightTire] Spring -2 is outside 0 to 100"},
        {"FrontRightTire", "TireRadius", "1e6", "[FrontRightTire] TireRadius 1e+06 is outside 0.1 to 10"},
        {"RearLeftTire", "TireRadius", "0", "[RearLeftTire] TireRadius 0 is outside 0.1 to 10"},
        {"RearLeftTire", "TireRadius", "10", nullptr},
        {"FrontLeftTire", "TireInertia", "1e-30",
         "[FrontLeftTire] TireInertia 1e-30 is outside 0.001 to 10000"},
        {"FrontLeftTire", "MaxCompression", "1e20",
         "[FrontLeftTire] MaxCompression 1e+20 is outside 0 to 20"},
        {"FrontLeftTire", "BounceDampingRatio", "-1",
         "[FrontLeftTire] BounceDampingRatio -1 is outside 0 to 10"},
        {"Engine", "EngineInertia", "1e30", "[Engine] EngineInertia 1e+30 is outside 0 to 100"},
        {"Engine", "HP7", "1e9", "[Engine] HP7 1e+09 is outside 0 to 20000"},
        {"Engine", "FinalGearRatio", "1e9", "[Engine] FinalGearRatio 1e+09 is outside 0 to 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        CarPhysicsParameters p;
        std::string error;
        const CarPhysicsResult result = readCar(withValue(buggy, c.section, c.key, c.value), p, &error);
        if (c.reason) {
            EXPECT_EQ(result, CarPhysicsResult::Refused);
            EXPECT_EQ(error, c.reason);
        } else {
            EXPECT_EQ(result, CarPhysicsResult::Loaded) << error;
        }
    }
}

TEST(CarStockData, TheGamesOwnCarsPassTheIntegrityTest) {
    for (const CarModelName& car : carModelNames) {
        SCOPED_TRACE(car.model);
        const VehicleStockData* stock = findVehicleStockData(car.type, 0);
        ASSERT_NE(stock, nullptr);
        CarPhysicsParameters p;
        std::string error;
        EXPECT_EQ(readCar(fileText(contentCar(car.model)), p, &error, stock), CarPhysicsResult::Loaded)
            << error;
        // Another car's stock data is not this car's.
        const VehicleStockData* other =
            findVehicleStockData(car.type == VehicleBuggy ? VehicleBaja : VehicleBuggy, 0);
        EXPECT_EQ(readCar(fileText(contentCar(car.model)), p, &error, other), CarPhysicsResult::Modified);
    }
    EXPECT_EQ(findVehicleStockData(VehicleBike, 0), nullptr);
}

TEST(CarStockData, AnyChangedValueOfTheTestFailsIt) {
    const std::string stockText = fileText(contentCar("Buggy"));
    const VehicleStockData* stock = findVehicleStockData(VehicleBuggy, 0);
    struct Change {
        const char* section;
        const char* key;
        const char* value;
    };
    const Change changes[] = {
        {"Preload", "MaxPreload", "3501"},
        {"Preload", "MaxPreload", nullptr},
        {"Engine", "NumberOfRPMPoints", "7"},
        {"Engine", "RPM3", "3010"},
        {"Engine", "HP6", "165"},
        {"Engine", "NumberOfGears", "4"},
        {"Engine", "GearRatio2", "2.2"},
        {"Engine", "FinalGearRatio", "4.2"},
        {"Engine", "ClutchTorqueScaleTime", "0.7"},
        {"Engine", "MaxClutchTorqueScaleSpeed", "35"},
        {"Engine", "MaxClutchTorqueScale", "2"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(std::string(c.key) + " = " + (c.value ? c.value : "(none)"));
        CarPhysicsParameters p;
        p.mass.yawRateLimit = 99.0f;
        std::string error;
        EXPECT_EQ(readCar(withValue(stockText, c.section, c.key, c.value), p, &error, stock),
                  CarPhysicsResult::Modified);
        EXPECT_EQ(p.mass.yawRateLimit, 99.0f);
    }
    // Values outside the test may change freely.
    CarPhysicsParameters p;
    EXPECT_EQ(readCar(withValue(stockText, "Engine", "EngineInertia", "0.3"), p, nullptr, stock),
              CarPhysicsResult::Loaded);
}

TEST(CarStockData, EachComparisonReportsAMatch) {
    const VehicleStockData* stock = findVehicleStockData(VehicleBuggy, 0);
    ASSERT_NE(stock, nullptr);
    EXPECT_NE(checkStockValue(stock, StockCheck::PointCount, 0, 8.0f), 0);
    EXPECT_NE(checkStockValue(stock, StockCheck::RPM, 2, 3000.0f), 0);
    EXPECT_EQ(checkStockValue(stock, StockCheck::RPM, 2, 3000.5f), 0);
    EXPECT_EQ(checkStockValue(stock, StockCheck::RPM, 8, 3000.0f), 0);
    EXPECT_NE(checkStockValue(stock, StockCheck::HP, 7, 105.0f), 0);
    EXPECT_NE(checkStockValue(stock, StockCheck::GearCount, 0, 5.0f), 0);
    EXPECT_NE(checkStockValue(stock, StockCheck::GearRatio, 4, 0.85f), 0);
    EXPECT_NE(checkStockValue(stock, StockCheck::FinalGearRatio, 0, 3.9f), 0);
    EXPECT_NE(checkStockValue(stock, StockCheck::ClutchScale, 2, 1.3f), 0);
    EXPECT_EQ(checkStockValue(stock, StockCheck::ClutchScale, 3, 1.3f), 0);
    EXPECT_NE(checkStockValue(stock, StockCheck::MaxPreload, 0, 3500.0f), 0);
    EXPECT_EQ(checkStockValue(nullptr, StockCheck::MaxPreload, 0, 3500.0f), 0);
}

TEST(CarStockDataDeathTest, AFailedTestEndsTheProgramWithAnError) {
    // Without a display the box's text goes to standard error.
    EXPECT_EXIT(
        reportModifiedPhysicsData(), ::testing::ExitedWithCode(1),
        "PHYSICS data has been modified or is corrupted!\nPlease reinstall original data from game disk.");
}

} // namespace
} // namespace game
