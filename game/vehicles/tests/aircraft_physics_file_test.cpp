// The aircraft's physics files: the keys, defaults and conversions as read, the writers'
// round trip, the refusals, and the built-in files.
#include "engine/core/data/param_file.h"
#include "game/vehicles/aircraft_physics_file.h"
#include "game/vehicles/car_physics_file.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace game {
namespace {

using engine::Vec3;

// A parameter file from text, kept for the test's length.
struct TextFile {
    explicit TextFile(const std::string& text) { file.loadText(text); }
    engine::ParamFile file;
};

std::string contentSource(const char* name) {
    std::ifstream in(std::string(KESTRUN_CONTENT) + "/common/vehicles/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BiplanePhysicsFile, KeysAreReadWithTheirDefaultsConversionsAndModelPrefixes) {
    TextFile fileText("[Engine]\nMaxPower = 120\nMinPropEfficiencySpeed = 40\n"
                      "[Aerodynamics]\nModelOneChord = 2.5\nModelTwoChord = 3\n"
                      "ModelTwoDefaultAngleOfAttack = 90\nCMstall = 1.5\nCmBreakAngleOfAttack = 18\n"
                      "ModelOneMaxElevator = 20\n"
                      "[Rear Tire]\nModelTwoTireRadius = 0.3\nSteeringMoment = 1500\n"
                      "ModelOneBodyTireCenter = 0, 2.7, -12\n"
                      "[FrontLeft Tire]\nSteeringMoment = 99\n"
                      "[Autopilot]\nMaxRollAngle = 60\nPitchRateFeedForwardscale = 0.5\n"
                      "[Wrecks]\nMinWreckSpeed = 25\n"
                      "[Camera]\nModelTwoFPCameraOffset = 1, 2, 3\nFCamFileName = FC_Biplane.pb\n");
    engine::ParamFile& file = fileText.file;
    BiplanePhysicsParameters p;
    std::string error;
    ASSERT_TRUE(readBiplanePhysics(file, p, &error)) << error;
    EXPECT_EQ(p.maxPower, 120.0f);
    EXPECT_EQ(p.maxAltitude, 0.0f);
    EXPECT_NEAR(p.minPropEfficiencySpeed, 40.0f * 1.46666f, 1e-4f);
    EXPECT_EQ(p.models[0].chord, 2.5f);
    EXPECT_EQ(p.models[1].chord, 3.0f);
    EXPECT_NEAR(p.models[1].defaultAngleOfAttack, 90.0f * 0.01745329f, 1e-6f);
    EXPECT_EQ(p.models[0].defaultAngleOfAttack, 0.0f);
    EXPECT_EQ(p.coefficients.CMstall, 1.5f);
    EXPECT_NEAR(p.cmBreakAngleOfAttack, 18.0f * DegreesToRadians, 1e-6f);
    EXPECT_NEAR(p.models[0].maxElevator, 20.0f * DegreesToRadians, 1e-6f);
    EXPECT_EQ(p.models[1].tireRadius[BiplaneRearTire], 0.3f);
    EXPECT_EQ(p.models[0].tireRadius[BiplaneRearTire], 1.0f) << "the tire keys default to 1";
    EXPECT_EQ(p.tires[BiplaneFrontRightTire].sideForce, 1.0f);
    EXPECT_EQ(p.tires[BiplaneFrontLeftTire].springCoefficient, 0.0f);
    EXPECT_EQ(p.tires[BiplaneRearTire].steeringMoment, 1500.0f);
    EXPECT_EQ(p.tires[BiplaneFrontLeftTire].steeringMoment, 0.0f) << "only the rear wheel steers";
    EXPECT_EQ(p.models[0].bodyTireCenter[BiplaneRearTire].z, -12.0f);
    EXPECT_NEAR(p.maxRollAngle, 60.0f * DegreesToRadians, 1e-6f);
    EXPECT_EQ(p.pitchRateFeedForwardScale, 0.5f);
    EXPECT_NEAR(p.minWreckSpeed, 25.0f * 1.46666f, 1e-4f);
    EXPECT_EQ(p.camera.firstPersonOffset[1].z, 3.0f);
    EXPECT_EQ(p.camera.cameraFileName, "FC_Biplane.pb");
}

TEST(BiplanePhysicsFile, TheWriterRoundTripsAndKeepsOtherSections) {
    BiplanePhysicsParameters p;
    std::string error;
    TextFile sourceText(contentSource("biplane.phy"));
    engine::ParamFile& source = sourceText.file;
    ASSERT_TRUE(readBiplanePhysics(source, p, &error)) << error;
    EXPECT_GT(p.maxPower, 0.0f);
    AircraftOtherSections others = {{"Mass Properties", engine::ParamSectionSource().set("Weight", 1100)},
                                    {"Wrecks", engine::ParamSectionSource().set("MaxWreckTime", 4)},
                                    {"Extra", engine::ParamSectionSource().set("Note", "kept")}};
    TextFile writtenText(writeBiplanePhysicsFile(p, others));
    engine::ParamFile& written = writtenText.file;
    BiplanePhysicsParameters again;
    ASSERT_TRUE(readBiplanePhysics(written, again, &error)) << error;
    EXPECT_EQ(writeBiplanePhysicsFile(again), writeBiplanePhysicsFile(p));
    EXPECT_NEAR(again.minWreckSpeed, p.minWreckSpeed, 1e-5f);
    EXPECT_NEAR(again.models[1].maxAileron, p.models[1].maxAileron, 1e-7f);
    float weight = 0, time = 0;
    written.selectSection("Mass Properties");
    EXPECT_EQ(written.readFloat("Weight", 0, &weight), 1);
    written.selectSection("Wrecks");
    EXPECT_EQ(written.readFloat("MaxWreckTime", 0, &time), 1);
    EXPECT_EQ(time, 4.0f);
    EXPECT_EQ(written.selectSection("Extra"), 1);
}

struct Refusal {
    const char* text;
    const char* reason;
};

TEST(BiplanePhysicsFile, DamagedFilesAreRefusedWholeWithTheReason) {
    for (const Refusal& r :
         {Refusal{"[Engine]\nMaxPower = nan\n", "[Engine] MaxPower is not a finite number"},
          Refusal{"[Aerodynamics]\nCLScale = 1e39\n", "[Aerodynamics] CLScale is not a finite number"},
          Refusal{"[Rear Tire]\nModelOneBodyTireCenter = 0, inf, 1\n",
                  "[Rear Tire] ModelOneBodyTireCenter is not a finite vector"},
          Refusal{"[FrontLeft Tire]\nModelTwoTireRadius = -1\n",
                  "[FrontLeft Tire] ModelTwoTireRadius -1 is below 0"},
          Refusal{"[FrontRight Tire]\nStrutCompression = -0.5\n",
                  "[FrontRight Tire] StrutCompression -0.5 is below 0"},
          Refusal{"[Engine]\nMaxAltitude = -10\n", "[Engine] MaxAltitude -10 is below 0"},
          Refusal{"[Joystick]\nReverseThrottle = 0.5\n", "[Joystick] ReverseThrottle 0.5 is outside -1 to 0"},
          Refusal{"[Camera]\nFCamFileName = ..\\..\\x\n",
                  "[Camera] FCamFileName \"..\\..\\x\" is not a plain file name"},
          Refusal{"[Camera]\nFCamFileName = \"a/b.pb\"\n",
                  "[Camera] FCamFileName \"a/b.pb\" is not a plain file name"}}) {
        TextFile fileText(r.text);
        engine::ParamFile& file = fileText.file;
        BiplanePhysicsParameters p;
        p.maxPower = 77.0f;
        std::string error;
        EXPECT_FALSE(readBiplanePhysics(file, p, &error)) << r.text;
        EXPECT_EQ(error, r.reason);
        EXPECT_EQ(p.maxPower, 77.0f) << "left as it was";
    }
    // A long camera file name is cut to 32 characters.
    TextFile fileText("[Camera]\nFCamFileName = " + std::string(40, 'a') + "\n");
    engine::ParamFile& file = fileText.file;
    BiplanePhysicsParameters p;
    ASSERT_TRUE(readBiplanePhysics(file, p, nullptr));
    EXPECT_EQ(p.camera.cameraFileName, std::string(32, 'a'));
}

TEST(HelicopterPhysicsFile, KeysAreReadWithTheirConversions) {
    TextFile fileText("[Main Rotor]\nMaxCollectivePitchAngle = 10\nRadius = 17\nMaxRotorMoment = 1, 2, 3\n"
                      "[Tail Rotor]\nMaxPitchAngle = 15\nRadius = 2.8\n"
                      "[Aerodynamics]\nHighSpeedAero = 40\nSteadyWind = 10, 0, -5\n"
                      "[Flight Controller]\nMaxRollCommand = 35\nMinSpeedCommand = 5\n"
                      "MaxRateCommand = 1, 1.2, 1.5\nMaxAltitude = 2500\n"
                      "[Wrecks]\nMinWreckSpeed = 30\nWreckRotorHeight = 9.3\n"
                      "[Animation]\nModelTwoPelvisBoxSize = 1, 2, 3\n");
    engine::ParamFile& file = fileText.file;
    HelicopterPhysicsParameters p;
    std::string error;
    ASSERT_TRUE(readHelicopterPhysics(file, p, &error)) << error;
    EXPECT_NEAR(p.maxCollectivePitchAngle, 10.0f * DegreesToRadians, 1e-6f);
    EXPECT_EQ(p.radius, 17.0f);
    EXPECT_EQ(p.tailRadius, 2.8f) << "the tail rotor's own radius";
    EXPECT_NEAR(p.tailMaxPitchAngle, 15.0f * DegreesToRadians, 1e-6f);
    EXPECT_EQ(p.maxRotorMoment.z, 3.0f);
    EXPECT_NEAR(p.coefficients.highSpeedAero, 40.0f * MphToFeetPerSecond, 1e-4f);
    EXPECT_NEAR(p.steadyWind.x, 10.0f * MphToFeetPerSecond, 1e-4f);
    EXPECT_NEAR(p.controller.maxRollCommand, 35.0f * DegreesToRadians, 1e-6f);
    EXPECT_NEAR(p.controller.minSpeedCommand, 5.0f * MphToFeetPerSecond, 1e-5f);
    EXPECT_EQ(p.controller.maxRateCommand.y, 1.2f);
    EXPECT_EQ(p.controller.maxAltitude, 2500.0f) << "feet, not converted";
    EXPECT_NEAR(p.minWreckSpeed, 30.0f * MphToFeetPerSecond, 1e-4f);
    EXPECT_EQ(p.wreckRotorRadius, 1.0f) << "its default";
    EXPECT_EQ(p.wreckRotorHeight, 9.3f);
    EXPECT_EQ(p.pelvis[1].size.y, 2.0f);
}

TEST(HelicopterPhysicsFile, TheWritersRoundTripTheBuiltInFiles) {
    HelicopterPhysicsParameters p;
    std::string error;
    TextFile sourceText(contentSource("chopper.phy"));
    engine::ParamFile& source = sourceText.file;
    ASSERT_TRUE(readHelicopterPhysics(source, p, &error)) << error;
    EXPECT_GT(p.radius, 0.0f);
    TextFile writtenText(writeHelicopterPhysicsFile(p));
    engine::ParamFile& written = writtenText.file;
    HelicopterPhysicsParameters again;
    ASSERT_TRUE(readHelicopterPhysics(written, again, &error)) << error;
    EXPECT_EQ(writeHelicopterPhysicsFile(again), writeHelicopterPhysicsFile(p));
    EXPECT_NEAR(again.controller.speedCommandRate, p.controller.speedCommandRate, 1e-5f);

    WreckBladeParameters blade;
    TextFile bladeSourceText(contentSource("WreckBlade.phy"));
    engine::ParamFile& bladeSource = bladeSourceText.file;
    ASSERT_TRUE(readWreckBladePhysics(bladeSource, blade, &error)) << error;
    EXPECT_EQ(blade.weight, 60.0f);
    TextFile bladeWrittenText(writeWreckBladePhysicsFile(blade));
    engine::ParamFile& bladeWritten = bladeWrittenText.file;
    WreckBladeParameters bladeAgain;
    ASSERT_TRUE(readWreckBladePhysics(bladeWritten, bladeAgain, &error)) << error;
    EXPECT_EQ(bladeAgain.radius, blade.radius);
    EXPECT_EQ(bladeAgain.angularRateDamping.x, blade.angularRateDamping.x);
}

TEST(HelicopterPhysicsFile, DamagedFilesAreRefusedWholeWithTheReason) {
    for (const Refusal& r :
         {Refusal{"[Main Rotor]\nNumberOfBlades = -4\n", "[Main Rotor] NumberOfBlades -4 is below 0"},
          Refusal{"[Main Rotor]\nMaxRotorMoment = 1, nan, 3\n",
                  "[Main Rotor] MaxRotorMoment is not a finite vector"},
          Refusal{"[Flight Controller]\nMinCollective = 2\n",
                  "[Flight Controller] MinCollective 2 is above 1"},
          Refusal{"[Wrecks]\nWreckRotorRadius = -17\n", "[Wrecks] WreckRotorRadius -17 is below 0"},
          Refusal{"[Aerodynamics]\nSurfaceArea = -1\n", "[Aerodynamics] SurfaceArea -1 is below 0"}}) {
        TextFile fileText(r.text);
        engine::ParamFile& file = fileText.file;
        HelicopterPhysicsParameters p;
        p.radius = 5.0f;
        std::string error;
        EXPECT_FALSE(readHelicopterPhysics(file, p, &error)) << r.text;
        EXPECT_EQ(error, r.reason);
        EXPECT_EQ(p.radius, 5.0f);
    }
    for (const Refusal& r :
         {Refusal{"[Other]\nWeight = 5\n", "[PhysicsPart1] is missing"},
          Refusal{"[PhysicsPart1]\nWeight = 0\n", "[PhysicsPart1] Weight 0 is not above 0"},
          Refusal{"[PhysicsPart1]\nRadius = -2\n", "[PhysicsPart1] Radius -2 is below 0"}}) {
        TextFile fileText(r.text);
        engine::ParamFile& file = fileText.file;
        WreckBladeParameters p;
        std::string error;
        EXPECT_FALSE(readWreckBladePhysics(file, p, &error)) << r.text;
        EXPECT_EQ(error, r.reason);
        EXPECT_EQ(p.weight, 500.0f);
    }
}

} // namespace
} // namespace game
