#include "engine/race/game/qv_vehicle_ai_class.h"

#include "ai_test_vehicle.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/race/game/ai_character_writer.h"
#include "engine/race/game/qv_vehicle_ai_interface.h"
#include "platform/os/random.h"
#include "platform/os/trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace engine {
namespace {

using test::AITestVehicle;

class QvVehicleAICharacterTest : public ::testing::Test {
protected:
    void SetUp() override { platform::seedRandom(5); }

    // The character file as a loose file of the data folder.
    void install(const std::string& text, const std::string& name = "AIChrctr.aip") {
        PakWriter writer;
        writer.add("data\\" + name, test::bytesOf(text));
        files.addPak(writer, "chars" + std::to_string(++paks) + ".pak");
    }
    // A file of the one character.
    void installCharacter(int index, const ParamSectionSource& keys) {
        AICharacterFileSource source;
        source.characters.emplace_back(index, keys);
        install(writeAICharacterFile(source));
    }
    QvVehicleAIClass& make(std::int32_t type) {
        QvVehicleAIClass* d = vehicle.createAI(type, AIModeRace);
        EXPECT_NE(d, nullptr);
        return *d;
    }

    test::FileSystemFixture files;
    int paks = 0;
    AITestVehicle vehicle;
};

TEST_F(QvVehicleAICharacterTest, CreationGivesTheGameTuningOnce) {
    QvVehicleAIClass& d = make(AIVehicleBike);
    EXPECT_EQ(vehicle.driver, &d);
    EXPECT_EQ(vehicle.driverRecord, &d);
    EXPECT_EQ(d.aiInterface, &vehicle);
    EXPECT_EQ(vehicle.vehicleType, AIVehicleBike);
    EXPECT_EQ(d.vehicleTypeBit, 1u);
    EXPECT_EQ(d.drivingMode, AIModeRace);
    EXPECT_EQ(d.flags, 0x43A0B803u);
    EXPECT_EQ(d.approachDistance, 60.0f);
    EXPECT_EQ(d.stuntProbability, 10.0f);
    EXPECT_EQ(d.steeringGain, 5.1f);
    EXPECT_EQ(d.speedMinTolerance, 1.0f);
    EXPECT_EQ(d.maxLookAhead, 80.1f);
    EXPECT_EQ(d.minLookAhead, 25.0f);
    EXPECT_EQ(d.lookAheadGain, 4.0f);
    EXPECT_EQ(d.pitchControlDistance, 10.0f);
    EXPECT_EQ(d.maxDriftSize, 3.0f);
    EXPECT_EQ(d.alodWindow, 175.0f);
    EXPECT_EQ(d.alodUpperLimit, 0.9f);
    EXPECT_EQ(d.alodLowerLimit, 0.5f);
    EXPECT_EQ(d.rayHeight, 3.0f);
    // The game's own defaults over the driver's.
    EXPECT_EQ(d.nearCollisionRange, 12.0f);
    EXPECT_EQ(d.lateralMargin, 5.0f);
    // A second call keeps the driver and its type.
    EXPECT_EQ(vehicle.createAI(AIVehicleHelicopter, AIModeRoam), &d);
    EXPECT_EQ(vehicle.vehicleType, AIVehicleBike);
    vehicle.releaseAI();
    EXPECT_EQ(vehicle.driver, nullptr);
    EXPECT_EQ(vehicle.driverRecord, nullptr);
}

TEST_F(QvVehicleAICharacterTest, ADriverInTheObjectTreeGoesWithItsLastReference) {
    AITestVehicle owner;
    QvVehicleAIClass* d = owner.createAI(AIVehicleAtv, AIModeRace);
    auto* parent = new GameObject(true);
    d->addRef();
    parent->addChild(d, EventTick);
    EXPECT_EQ(d->getRefCount(), 2);
    parent->release();
    EXPECT_EQ(d->getRefCount(), 1);
    EXPECT_EQ(d->parent(), nullptr);
    owner.releaseAI();
    EXPECT_EQ(owner.driver, nullptr);
}

TEST_F(QvVehicleAICharacterTest, AircraftGetNoMissedGateRecovery) {
    AITestVehicle plane, heli, buggy;
    EXPECT_EQ(plane.createAI(AIVehicleBiplane, AIModeRace)->flags & AIFlagGroundVehicle, 0u);
    EXPECT_EQ(heli.createAI(AIVehicleHelicopter, AIModeRace)->flags & AIFlagGroundVehicle, 0u);
    EXPECT_NE(buggy.createAI(AIVehicleBuggy, AIModeRace)->flags & AIFlagGroundVehicle, 0u);
    EXPECT_EQ(buggy.driver->vehicleTypeBit, 0x10u);
}

TEST_F(QvVehicleAICharacterTest, TheRubberBandComesFromTheMinAndMaxPairs) {
    AICharacterFileSource source;
    source.hasALODDefaults = true;
    source.alodDefaults.set("MinALODWindow", 40.0f).set("MaxALODWindow", 60.0f);
    source.alodDefaults.set("MinALODLowerLimit", 0.25f).set("MaxALODLowerLimit", 0.5f);
    source.alodDefaults.set("MinALODUpperLimit", 0.8f).set("MaxALODUpperLimit", 0.8f);
    source.alodDefaults.set("MinALODSpeed", 50.0f).set("MaxALODSpeed", 50.0f);
    source.alodDefaults.set("MinALODLeadWindow", 30.0f).set("MaxALODLeadWindow", 35.0f);
    install(writeAICharacterFile(source));
    QvVehicleAIClass& d = make(AIVehicleBike);
    ASSERT_EQ(vehicle.loadCharacter(3), 1);
    EXPECT_EQ(vehicle.characterIndex, 3);
    // Min x 2^-20 + Max x (1 - 2^-20): 60 - 20 x 2^-20.
    EXPECT_NEAR(d.alodWindow, 60.0f - 20.0f / 1048576.0f, 1e-5f);
    EXPECT_NEAR(d.alodLowerLimit, 0.5f - 0.25f / 1048576.0f, 1e-7f);
    EXPECT_FLOAT_EQ(d.alodUpperLimit, 0.8f);
    EXPECT_FLOAT_EQ(d.alodSpeed, 50.0f * 1.4666667f);
    EXPECT_FLOAT_EQ(d.alodLeadWindow, 35.0f);
    EXPECT_EQ(vehicle.minALODWindow, 40.0f);
    EXPECT_EQ(vehicle.maxALODLeadWindow, 35.0f);
}

TEST_F(QvVehicleAICharacterTest, CollisionRangesAreTheRootsOfTheKeys) {
    struct Case {
        float value;
        std::int32_t type;
        float range;
    };
    const Case cases[] = {{169.0f, AIVehicleBike, 13.0f},       {-4.0f, AIVehicleBike, 0.0f},
                          {400.0f, AIVehicleHelicopter, 20.0f}, {400.0f, AIVehicleBuggy, 13.0f},
                          {1.0f, AIVehicleMonsterTruck, 13.0f}, {1.0f, AIVehicleBaja, 13.0f}};
    AICharacterFileSource source;
    for (int i = 0; i < 6; ++i) {
        ParamSectionSource keys;
        keys.set("NearCollisionRange", cases[i].value).set("FarCollisionRange", cases[i].value);
        source.characters.emplace_back(i + 1, keys);
    }
    install(writeAICharacterFile(source));
    for (int i = 0; i < 6; ++i) {
        AITestVehicle v;
        QvVehicleAIClass* d = v.createAI(cases[i].type, AIModeRace);
        ASSERT_EQ(v.loadCharacter(i + 1), 1);
        EXPECT_FLOAT_EQ(d->nearCollisionRange, cases[i].range) << i;
        EXPECT_FLOAT_EQ(d->farCollisionRange, std::sqrt(std::fmax(0.0f, cases[i].value))) << i;
    }
}

TEST_F(QvVehicleAICharacterTest, TheCharactersKeysReachTheDriverAndTheInterface) {
    ParamSectionSource keys;
    keys.set("SteeringGain", 3.5f)
        .set("SteeringJitterFilter", Vec3{0.1f, 0.2f, 0.3f, 0})
        .set("MinRandomOffset", 1.0f)
        .set("MaxRandomOffset", 4.0f)
        .set("MaxDriftSize", 7.0f)
        .set("MaxDesiredOffsetDriftRate", 2.0f)
        .set("MaxLookAheadDistance", 70.0f)
        .set("MinLookAheadDistance", 15.0f)
        .set("LookAheadGain", 2.5f)
        .set("SpeedMinTolerance", 3.0f)
        .set("LandingPitchAngle", 10.0f)
        .set("NearCollisionSeperationRate", 30.0f)
        .set("PitchJitterDeadZone", 0.3f)
        .set("StuntProbability", 45.0f)
        .set("MinimumStuntInterval", 6.0f)
        .set("MinHorsePowerScale", 90.0f)
        .set("MaxHorsePowerScale", 100.0f)
        .set("OverDriveHorsePowerScale", 120.0f)
        .set("PreloadPercentagePerMPHDifference", 20.0f)
        .set("RandomStartGateDelay", 2.0f)
        .set("WheelieStartMaxDuration", 1.5f)
        .set("CrossUpProbability", 0.4f);
    installCharacter(2, keys);
    QvVehicleAIClass& d = make(AIVehicleBike);
    ASSERT_EQ(vehicle.loadCharacter(2), 1);
    EXPECT_EQ(d.steeringGain, 3.5f);
    EXPECT_FLOAT_EQ(d.steeringJitterFilter.z, 0.3f);
    EXPECT_EQ(d.minRandomOffset, 1.0f);
    EXPECT_EQ(d.maxRandomOffset, 4.0f);
    EXPECT_EQ(d.raceMaxDriftSize, 7.0f);
    EXPECT_EQ(d.maxOffsetDriftRate, 2.0f);
    EXPECT_EQ(d.raceMaxLookAhead, 70.0f);
    EXPECT_EQ(d.raceMinLookAhead, 15.0f);
    EXPECT_EQ(vehicle.lookAheadGain, 2.5f);
    EXPECT_EQ(d.lookAheadGain, 4.0f); // the driver's own gain is left
    EXPECT_EQ(d.speedMinTolerance, 3.0f);
    EXPECT_EQ(d.speedMaxTolerance, 1.0f); // absent: kept
    EXPECT_FLOAT_EQ(d.landingPitchAngle, 0.17453292f);
    EXPECT_FLOAT_EQ(d.nearCollisionSeparationRate, 3.0f);
    EXPECT_FLOAT_EQ(d.pitchBlend, 0.3f);
    EXPECT_EQ(d.raceStuntProbability, 45.0f);
    EXPECT_EQ(d.raceStuntInterval, 6.0f);
    EXPECT_EQ(d.stuntProbability, 10.0f); // the race's value comes with the activity
    EXPECT_EQ(vehicle.overDriveHorsePowerScale, 120.0f);
    EXPECT_NEAR(vehicle.horsePowerScale, 100.0f, 1e-4f);
    EXPECT_FLOAT_EQ(vehicle.preloadPercentagePerMPHDifference, 20.0f * 0.006818182f);
    EXPECT_GE(vehicle.randomStartGateDelay, 0.0f);
    EXPECT_LT(vehicle.randomStartGateDelay, 2.0f);
    EXPECT_GE(vehicle.wheelieStartMaxDuration, 0.5f);
    EXPECT_LT(vehicle.wheelieStartMaxDuration, 1.5f);
    EXPECT_FLOAT_EQ(vehicle.crossUpProbability, 0.4f);
    // Defaults of the absent keys that have them.
    EXPECT_EQ(d.farCollisionAvoidanceRadius, 7.0f);
    EXPECT_EQ(d.nearCollisionMinBrakingSpeed, 20.0f);
    EXPECT_NEAR(vehicle.gLoadWreckScale, 100.0f, 1e-4f);
    EXPECT_NEAR(vehicle.brilliantMomentPercent, 50.0f, 1e-4f);
    EXPECT_EQ(vehicle.brilliantMomentRandomDuration, 4.0f);
}

TEST_F(QvVehicleAICharacterTest, VehicleTypesFixTheirLookAhead) {
    ParamSectionSource keys;
    keys.set("MaxLookAheadDistance", 70.0f).set("MinLookAheadDistance", 15.0f).set("LookAheadGain", 2.5f);
    installCharacter(1, keys);
    struct Case {
        std::int32_t type;
        float maximum, minimum, interfaceGain, driverGain;
    };
    const Case cases[] = {{AIVehicleBiplane, 200, 100, 8, 8},   {AIVehicleHelicopter, 100, 20, 4, 4},
                          {AIVehicleBuggy, 85, 20, 8, 5},       {AIVehicleMonsterTruck, 85, 20, 8, 5},
                          {AIVehicleBaja, 85, 20, 8, 5},        {AIVehicleAtv, 70, 15, 2.5f, 4},
                          {AIVehicleGolfCart, 70, 15, 2.5f, 4}, {AIVehicleSandRail, 70, 15, 2.5f, 4}};
    for (const Case& c : cases) {
        AITestVehicle v;
        QvVehicleAIClass* d = v.createAI(c.type, AIModeRace);
        ASSERT_EQ(v.loadCharacter(1), 1);
        EXPECT_EQ(d->raceMaxLookAhead, c.maximum) << c.type;
        EXPECT_EQ(d->raceMinLookAhead, c.minimum) << c.type;
        EXPECT_EQ(v.lookAheadGain, c.interfaceGain) << c.type;
        EXPECT_EQ(d->lookAheadGain, c.driverGain) << c.type;
    }
}

TEST_F(QvVehicleAICharacterTest, AMissingFileChangesNothingAndAMissingSectionGivesTheDefaults) {
    QvVehicleAIClass& d = make(AIVehicleBike);
    d.farCollisionAvoidanceRadius = 3.0f;
    d.steeringGain = 9.0f;
    EXPECT_EQ(vehicle.loadCharacter(4), 0);
    EXPECT_EQ(vehicle.characterIndex, 4);
    EXPECT_EQ(d.farCollisionAvoidanceRadius, 3.0f);
    EXPECT_EQ(vehicle.horsePowerScale, 0.0f);
    EXPECT_EQ(d.alodWindow, 175.0f);

    installCharacter(1, ParamSectionSource{}.set("SteeringGain", 1.0f));
    ASSERT_EQ(vehicle.loadCharacter(4), 1);
    EXPECT_EQ(d.steeringGain, 9.0f);
    EXPECT_EQ(d.farCollisionAvoidanceRadius, 7.0f);
    EXPECT_NEAR(vehicle.horsePowerScale, 98.0f, 1e-4f);
    // Without the rubber-band section the driver's values stay.
    EXPECT_EQ(d.alodWindow, 175.0f);
}

TEST_F(QvVehicleAICharacterTest, ValuesThatAreNoFiniteNumbersAreRefused) {
    ParamSectionSource keys;
    keys.set("SteeringGain", "nan")
        .set("FarCollisionAvoidanceRadius", "inf")
        .set("NearCollisionRange", "-inf")
        .set("MaxHorsePowerScale", "1e99")
        .set("SteeringRateFilter", "1, nan, 3")
        .set("PassingSpeed", "12");
    installCharacter(1, keys);
    QvVehicleAIClass& d = make(AIVehicleBike);
    ASSERT_EQ(vehicle.loadCharacter(1), 1);
    EXPECT_EQ(d.steeringGain, 5.1f);
    EXPECT_EQ(d.farCollisionAvoidanceRadius, 7.0f);
    EXPECT_EQ(d.nearCollisionRange, 12.0f);
    EXPECT_NEAR(vehicle.horsePowerScale, 98.0f, 1e-4f);
    EXPECT_EQ(d.steeringRateFilter.y, 0.0f);
    EXPECT_EQ(d.passingSpeed, 12.0f);
}

// Huge finite numbers are refused as no numbers are: a driver of such values never gets
// round. Every key of the format, either way, each named in its warning.
TEST_F(QvVehicleAICharacterTest, ValuesOutsideTheirRangesAreRefused) {
    const char* const alodKeys[] = {
        "MinALODWindow",     "MaxALODWindow", "MinALODLowerLimit", "MaxALODLowerLimit", "MinALODUpperLimit",
        "MaxALODUpperLimit", "MinALODSpeed",  "MaxALODSpeed",      "MinALODLeadWindow", "MaxALODLeadWindow"};
    const char* const characterKeys[] = {"SteeringGain",
                                         "MinRandomOffset",
                                         "MaxRandomOffset",
                                         "MaxDriftSize",
                                         "MaxDesiredOffsetDriftRate",
                                         "NoTrackOffsetLookAhead",
                                         "NoTrackOffsetMinTurnDP",
                                         "NearCollisionRange",
                                         "MaxLookAheadDistance",
                                         "MinLookAheadDistance",
                                         "LookAheadGain",
                                         "OversteerCorrectionGain",
                                         "SpeedMinTolerance",
                                         "SpeedMaxTolerance",
                                         "MinNearCollisionAvoidanceResponseScale",
                                         "MaxNearCollisionAvoidanceResponseScale",
                                         "OverDriveNearCollisionAvoidanceResponseScale",
                                         "FarCollisionRange",
                                         "FarCollisionAvoidanceRadius",
                                         "FarCollisionAvoidanceResponseScale",
                                         "FarCollisionBrakingApproachRateLimit",
                                         "FarCollisionMinBrakingSpeed",
                                         "FarCollisionBrakingResponseScale",
                                         "NearCollisionSeperationRate",
                                         "NearCollisionBrakingResponse",
                                         "PassingSpeed",
                                         "NearCollisionMinBrakingSpeed",
                                         "FrontLateralAvoidanceWindow",
                                         "RearLateralAvoidanceWindow",
                                         "RollGain",
                                         "RollControlDistance",
                                         "PitchControlDistance",
                                         "PitchGain",
                                         "PitchJitterDeadZone",
                                         "MinimumStuntInterval",
                                         "StuntProbability",
                                         "MinPreloadSuccessProbability",
                                         "MaxPreloadSuccessProbability",
                                         "OverDrivePreloadSuccessProbability",
                                         "PullBackSpeed",
                                         "PullBackAmount",
                                         "LandingPitchAngle",
                                         "MinHangTimeForLandingLag",
                                         "MinLandingLagProbability",
                                         "MaxLandingLagProbability",
                                         "OverDriveLandingLagProbability",
                                         "MaxLandingLagTime",
                                         "MinHorsePowerScale",
                                         "MaxHorsePowerScale",
                                         "OverDriveHorsePowerScale",
                                         "OverPowerPhysicsTurnRateTweak",
                                         "OverPowerPhysicsVelocityTweak",
                                         "MinBrilliantMomentPercent",
                                         "MaxBrilliantMomentPercent",
                                         "OverDriveBrilliantMomentPercent",
                                         "BrilliantMomentMinDuration",
                                         "BrilliantMomentRandomDuration",
                                         "PreloadPercentagePerMPHDifference",
                                         "MinGLoadWreckScale",
                                         "MaxGLoadWreckScale",
                                         "OverDriveGLoadWreckScale",
                                         "RandomStartGateDelay",
                                         "ClutchStartProbability",
                                         "WheelieStartProbability",
                                         "WheelieStartMinDuration",
                                         "WheelieStartMaxDuration",
                                         "WheelieMinPullBackWithClutch",
                                         "WheelieMaxPullBackWithClutch",
                                         "WheelieMinPullBackWithoutClutch",
                                         "WheelieMaxPullBackWithoutClutch",
                                         "CrossUpProbability",
                                         "CrossUpMinDuration",
                                         "CrossUpMaxDuration",
                                         "CrossUpMinHeight"};
    int files = 0;
    for (const char* huge : {"1e38", "-1e38", "3.4e38"}) {
        SCOPED_TRACE(huge);
        // A file of its own name each: the first file of a name is the one found.
        const std::string prefix = "Huge" + std::to_string(++files) + "\\";
        AICharacterFileSource source;
        source.hasALODDefaults = true;
        for (const char* key : alodKeys)
            source.alodDefaults.set(key, std::string(huge));
        ParamSectionSource keys;
        for (const char* key : characterKeys)
            keys.set(key, std::string(huge));
        keys.set("SteeringJitterFilter", std::string("0.5, ") + huge + ", 0.5");
        keys.set("SteeringRateFilter", std::string(huge) + ", 0, 0");
        source.characters.emplace_back(1, keys);
        install(writeAICharacterFile(source), prefix + "AIChrctr.aip");
        std::vector<std::string> warnings;
        const platform::TraceSink previous =
            platform::setTraceSink([&](platform::TraceLevel, std::string_view, std::string_view text) {
                warnings.emplace_back(text);
            });
        AITestVehicle v;
        v.dataPathPrefix = prefix;
        QvVehicleAIClass* d = v.createAI(AIVehicleBike, AIModeRace);
        ASSERT_EQ(v.loadCharacter(1), 1);
        platform::setTraceSink(previous);
        std::vector<const char*> every(std::begin(alodKeys), std::end(alodKeys));
        every.insert(every.end(), std::begin(characterKeys), std::end(characterKeys));
        for (const char* key : every) {
            const std::string named = std::string("] ") + key + " ";
            EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) {
                return w.find(named) != std::string::npos && w.find(" is outside ") != std::string::npos;
            })) << key;
        }
        EXPECT_EQ(warnings.size(), std::size(alodKeys) + std::size(characterKeys) + 2);
        // As a file without the keys: the driver's tuning and the defaults.
        EXPECT_EQ(d->alodWindow, 0.0f) << "absent rubber-band keys are 0 before the first read";
        EXPECT_EQ(d->speedMaxTolerance, 1.0f);
        EXPECT_EQ(d->steeringGain, 5.1f);
        EXPECT_EQ(d->farCollisionAvoidanceRadius, 7.0f);
        EXPECT_EQ(d->nearCollisionMinBrakingSpeed, 20.0f);
        EXPECT_NEAR(v.horsePowerScale, 98.0f, 1e-4f);
        EXPECT_EQ(d->steeringJitterFilter.y, 0.0f);
    }
}

TEST_F(QvVehicleAICharacterTest, TheEdgesOfTheRangesAreTaken) {
    installCharacter(1, ParamSectionSource{}
                            .set("SpeedMaxTolerance", 300.0f)
                            .set("NoTrackOffsetMinTurnDP", -1.0f)
                            .set("FarCollisionRange", 250000.0f)
                            .set("PitchJitterDeadZone", 1.0f));
    QvVehicleAIClass& d = make(AIVehicleBike);
    ASSERT_EQ(vehicle.loadCharacter(1), 1);
    EXPECT_EQ(d.speedMaxTolerance, 300.0f);
    EXPECT_EQ(d.noTrackOffsetMinTurnDP, -1.0f);
    EXPECT_EQ(d.farCollisionRange, 500.0f);
    EXPECT_EQ(d.pitchBlend, 1.0f);
}

TEST_F(QvVehicleAICharacterTest, TheFileIsFoundInTheVehiclesBundleUnderThePrefix) {
    AICharacterFileSource source;
    source.characters.emplace_back(1, ParamSectionSource{}.set("SteeringGain", 2.0f));
    const std::vector<std::uint8_t> bundle = writeAIParameterBundle(writeAICharacterFile(source), "Bikes\\");
    ASSERT_FALSE(bundle.empty());
    PakWriter writer;
    writer.add("data\\Vehicles\\Bike\\AIParams.res", bundle);
    files.addPak(writer);
    vehicle.dataPathPrefix = "Bikes\\";
    QvVehicleAIClass& d = make(AIVehicleBike);
    EXPECT_EQ(vehicle.loadCharacter(1), 0); // not mounted
    ASSERT_EQ(mountBundle("Vehicles\\Bike\\AIParams.res"), 1);
    EXPECT_EQ(vehicle.loadCharacter(1), 1);
    EXPECT_EQ(d.steeringGain, 2.0f);
    unmountBundle("Vehicles\\Bike\\AIParams.res", true);
}

TEST_F(QvVehicleAICharacterTest, AWrittenFileReadsBackKeyForKey) {
    AICharacterFileSource source;
    source.hasALODDefaults = true;
    source.alodDefaults.set("MinALODWindow", 1.5f);
    source.characters.emplace_back(10, ParamSectionSource{}.set("PassingSpeed", 0.1f));
    const std::string text = writeAICharacterFile(source);
    ParamFile file;
    ASSERT_EQ(file.loadText(text), 1);
    ASSERT_EQ(file.selectSection("DefaultALODSettings"), 1);
    float value = 0;
    EXPECT_EQ(file.readFloat("MinALODWindow", 0.0f, &value), 1);
    EXPECT_EQ(value, 1.5f);
    ASSERT_EQ(file.selectSection("AI_10"), 1);
    EXPECT_EQ(file.readFloat("PassingSpeed", 0.0f, &value), 1);
    EXPECT_EQ(value, 0.1f);
    EXPECT_TRUE(writeAIParameterBundle(text, std::string(300, 'x')).empty());
}

} // namespace
} // namespace engine
