// A vehicle's own emitters from its sound file: the sections it has make its emitters, which
// follow what the vehicle says of itself, take its shifts and landings, and go cleanly
// whether the vehicle or the scape lets go first.
#include "engine/audio/car_engine_sound_emitter.h"
#include "engine/audio/game/qv_vehicle_sounds.h"
#include "engine/audio/tests/scape_test_support.h"
#include "engine/audio/vehicle_body_sound_emitter.h"
#include "engine/audio/vehicle_sound_writer.h"
#include "engine/audio/vehicle_suspension_sound_emitter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace engine {
namespace {

using test::point;

class FakeVehicle : public QvVehicleSoundSource {
public:
    const Vec3* soundPosition() const override { return &position; }
    const Vec3* soundVelocity() const override { return &velocity; }
    const float* soundEngineRPM() const override { return &rpm; }
    const float* soundThrottle() const override { return &throttle; }
    float soundRPMScale() const override { return 6000.0f; }
    const std::int32_t* soundWreckState() const override { return &wrecked; }
    const std::int32_t* soundBodyContact() const override { return &contact; }
    const Vec3* soundBodyJolt() const override { return &jolt; }

    Vec3 position = point(0, 0, 10), velocity{0, 0, 20, 0}, jolt{0, 0, 0, 0};
    float rpm = 1000.0f, throttle = 1.0f;
    std::int32_t wrecked = 0, contact = 0;
};

VehicleSoundFileSource wholeFile() {
    VehicleSoundFileSource f;
    CarEngineSoundSource engine;
    engine.minRPM = 1000;
    engine.maxRPM = 6000;
    engine.sampleRateBase = 22050;
    engine.shiftSound = "shift.wav";
    engine.loops = {{"low.wav", {{1000, 80, 0}, {4000, 40, 44100}}},
                    {"high.wav", {{3000, 0, 0}, {6000, 80, 22050}}}};
    f.carEngine = engine;
    VehicleBodySoundSource body;
    body.maxDistance = 300;
    body.minImpulse = 5;
    body.maxImpulse = 40;
    body.wrecks = test::soundList({"crash.wav"});
    f.body = body;
    VehicleSuspensionSoundSource suspension;
    suspension.maxDistance = 300;
    suspension.touchdown =
        VehicleSuspensionSoundSource::Touchdown{5, 40, 30, 90, test::soundList({"land.wav"})};
    f.suspension = suspension;
    return f;
}

class QvVehicleSoundsTest : public test::ScapeTest {
protected:
    void SetUp() override {
        ScapeTest::SetUp();
        addZone(point(0, 0, 0));
    }
    bool registered(SoundEmitter* e) {
        const auto& list = scape().emitters();
        return std::find(list.begin(), list.end(), e) != list.end();
    }
    FakeVehicle vehicle;
};

TEST_F(QvVehicleSoundsTest, TheFilesSectionsMakeEmittersThatFollowTheVehicleAndItsEvents) {
    std::string error;
    const std::string text = writeVehicleSoundFile(wholeFile(), &error);
    ASSERT_FALSE(text.empty()) << error;
    auto file = test::paramText(text);
    QvVehicleSounds sounds;
    ASSERT_EQ(sounds.create(scape(), *file, group, group, vehicle), 3);
    ASSERT_TRUE(sounds.engine() && sounds.body() && sounds.suspension());
    EXPECT_EQ(sounds.surface(), nullptr) << "no table, no surfaces";
    for (SoundEmitter* e :
         {static_cast<SoundEmitter*>(sounds.engine()), static_cast<SoundEmitter*>(sounds.body()),
          static_cast<SoundEmitter*>(sounds.suspension())})
        EXPECT_TRUE(registered(e));

    // The engine's speed on the file's scale: 3000 of 6000 is the file's 3000.
    vehicle.rpm = 2500.0f;
    step();
    step();
    test::FakeSound* low = fake("low.wav");
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->getStatus(), SoundPlaying);
    EXPECT_EQ(low->frequency(), 22050u + 22050u) << "halfway from 1000 to 4000 rpm";
    vehicle.rpm = 3500.0f;
    step();
    EXPECT_GT(low->frequency(), 44100u) << "the loop follows the vehicle's speed";

    sounds.onShift(1);
    EXPECT_EQ(fake("shift.wav")->plays, 1);
    sounds.onLanding(Vec3{0, -10, 0, 0});
    EXPECT_EQ(fake("land.wav")->plays, 1);
    sounds.disable();
    sounds.onShift(1);
    EXPECT_EQ(fake("shift.wav")->plays, 1) << "a switched-off engine shifts silently";

    SoundEmitter* engine = sounds.engine();
    sounds.release();
    EXPECT_EQ(sounds.engine(), nullptr);
    EXPECT_FALSE(registered(engine));
    EXPECT_TRUE(scape().emitters().empty());
}

TEST_F(QvVehicleSoundsTest, OnlyTheSectionsGivenMakeEmittersAndTheScapeMayGoFirst) {
    VehicleSoundFileSource source = wholeFile();
    source.body.reset();
    source.suspension.reset();
    auto file = test::paramText(writeVehicleSoundFile(source));
    QvVehicleSounds sounds;
    EXPECT_EQ(sounds.create(scape(), *file, group, group, vehicle), 1);
    EXPECT_NE(sounds.engine(), nullptr);
    EXPECT_EQ(sounds.body(), nullptr);
    EXPECT_EQ(sounds.suspension(), nullptr);
    sounds.onLanding(Vec3{0, -10, 0, 0}); // nothing to land on
    // The scape lets its emitters go before the vehicle does.
    scape().releaseEmitters();
    sounds.release();
    auto empty = test::paramText("[Other]\nKey = 1\n");
    EXPECT_EQ(sounds.create(scape(), *empty, group, group, vehicle), 0);
}

} // namespace
} // namespace engine
