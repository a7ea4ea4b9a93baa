// The race world's sounds on the built-in tracks, headless and on the audio device's silent
// output: the player's buggy makes its emitters from its sound file, its engine loops follow
// its speed and its tires play the ground's sound, the countdown and the start sound, and the
// stadium's crowd tiers.
#include "engine/anim/motion.h"
#include "engine/anim/motion_file_writer.h"
#include "engine/audio/aural_scape.h"
#include "engine/audio/car_engine_sound_emitter.h"
#include "engine/audio/game/qv_activity_sounds.h"
#include "engine/audio/game/qv_audio_manager.h"
#include "engine/audio/material_sound_emitter.h"
#include "engine/audio/pc/pc_sound_interface.h"
#include "engine/audio/pitch_bend_sound_emitter.h"
#include "engine/audio/sound.h"
#include "engine/audio/vehicle_body_sound_emitter.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "game/shell/qv_settings.h"
#include "game/shell/world/qv_pools.h"
#include "game/shell/world/qv_world.h"
#include "game/vehicles/qv_car_engine_model.h"
#include "game/vehicles/qv_vehicle_biplane.h"
#include "game/vehicles/qv_vehicle_car.h"
#include "game/vehicles/qv_vehicle_helicopter.h"
#include "game/vehicles/qv_vehicle_pool.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace game {
namespace {

constexpr float Step = 1.0f / 30.0f;

class WorldSounds : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        platform::seedRandom(5);
        for (const char* archive : {"Common.pak", "Valley.pak", "Arena.pak", "Sound.pak"})
            ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0)
                << "build the content first: " << archive;
        sound = std::make_unique<engine::PCSoundInterface>(nullptr);
        if (sound->init(4, 44100, 1, 16, 0) != 0) GTEST_SKIP() << "no audio device";
        engine::mountBundle("GameAudio.res");
        sound->setAudioFolder("Aud\\");
        audio = new engine::QvAudioManager(true);
        audio->initialize();
        audio->loadStreamLists();
        engine::unmountBundle("GameAudio.res", false);
        root.addChild(audio, engine::EventTick);
        root.addChild(sound->auralScape(), engine::EventAll);
        previousMaker = QvWorld::vehicleMaker;
        QvWorld::vehicleMaker = &QvVehiclePool::AllocVehicle;
    }
    void TearDown() override {
        if (world) {
            world->detach();
            world->release();
        }
        if (sound && sound->auralScape()) sound->auralScape()->detach();
        if (audio) {
            audio->detach();
            audio->release();
        }
        sound.reset();
        QvWorld::vehicleMaker = previousMaker;
    }
    void load(const char* track, const char* vehicle = "buggy", bool computerDrives = true) {
        RaceSetup setup;
        setup.track = track;
        setup.vehicle = vehicle;
        setup.opponents = 1;
        // An aircraft takes its free ride: laps would make it the lap race.
        if (!findVehicleKind(vehicle)->flies) setup.laps = 1;
        setup.computerDrivesPlayer = computerDrives;
        world = new QvWorld();
        std::string why;
        ASSERT_TRUE(world->load(setup, &root, nullptr, nullptr, audio, why)) << why;
    }

    engine::test::FileSystemFixture files;
    engine::VirtualNetwork bus{true};
    engine::GameObject root{true};
    std::unique_ptr<engine::PCSoundInterface> sound;
    engine::QvAudioManager* audio = nullptr;
    QvWorld* world = nullptr;
    // Kept even when the set-up skips before it changes the maker.
    QvWorld::VehicleMaker previousMaker = QvWorld::vehicleMaker;
};

bool playing(engine::Sound* s) {
    return s && s->getStatus() == engine::SoundPlaying;
}

TEST_F(WorldSounds, TheBuggysEngineFollowsItsSpeedAndTheRaceCountsDownAndStartsAloud) {
    load("Valley");
    auto* car = dynamic_cast<QvVehicleCar*>(world->playerVehicle());
    ASSERT_TRUE(car && car->ownSounds()) << "the buggy made no sounds of Aud\\Vehicles\\Buggy.aud";
    const engine::QvVehicleSounds& own = car->ownSounds()->emitters();
    ASSERT_NE(own.engine(), nullptr);
    EXPECT_NE(own.body(), nullptr);
    EXPECT_NE(own.suspension(), nullptr);
    ASSERT_NE(own.surface(), nullptr);
    EXPECT_GE(own.surface()->soundSets().size(), 5u) << "a set for each surface the tires may touch";
    ASSERT_EQ(own.engine()->loops().size(), 4u);
    EXPECT_NE(world->environmentSounds(), nullptr) << "the open world's cannon and rumble";
    engine::QvActivitySounds* events = world->activitySounds();
    ASSERT_NE(events, nullptr);
    ASSERT_NE(events->sound(engine::QvActivitySounds::Countdown), nullptr);
    ASSERT_NE(events->sound(engine::QvActivitySounds::Start), nullptr);

    bool countdown = false, start = false, rolling = false;
    // The lowest and highest engine speed at which the first loop was heard, with its rate.
    float slowRPM = 1e9f, fastRPM = 0;
    std::uint32_t slowRate = 0, fastRate = 0;
    engine::Sound* idle = own.engine()->loops().front().sound;
    ASSERT_NE(idle, nullptr);
    for (float t = 0; t < 9.0f; t += Step) {
        // The emitters tick before the cars: they hear the speed the car had before the step.
        const float rpm = own.engine()->scaledRPM();
        root.tick(Step);
        countdown |= playing(events->sound(engine::QvActivitySounds::Countdown));
        start |= playing(events->sound(engine::QvActivitySounds::Start));
        // Moving on the valley's ground, some tire plays its surface's sound.
        for (int tire = 0; tire < own.surface()->sourceCount(); ++tire)
            if (const auto* set = own.surface()->currentSet(tire); set && car->speed > 5.0f)
                for (engine::Sound* s : set->sounds)
                    rolling |= playing(s) && s->getVolume() > 0;
        if (!playing(idle) || idle->getVolume() <= 0) continue;
        if (rpm < slowRPM) slowRPM = rpm, slowRate = idle->frequency();
        if (rpm > fastRPM) fastRPM = rpm, fastRate = idle->frequency();
    }
    EXPECT_TRUE(countdown) << "no countdown sound";
    EXPECT_TRUE(start) << "no start sound";
    EXPECT_TRUE(rolling) << "the tires rolled silently";
    ASSERT_GT(fastRPM, slowRPM + 200.0f) << "the engine never changed its speed while heard";
    EXPECT_GT(fastRate, slowRate) << "the loop plays faster as the engine speeds up";
    // The loop sounds at 969 rpm (content/README.md): its rate scales with the speed over that.
    EXPECT_NEAR(static_cast<double>(slowRate), 22050.0 * slowRPM / 969.0, 22050.0 * 0.01);
}

TEST_F(WorldSounds, TheStadiumsCrowdSitsInItsTiersAndTheWorldLetsItsSoundsGo) {
    load("Arena");
    EXPECT_EQ(world->crowdTiers(), 2);
    EXPECT_EQ(world->environmentSounds(), nullptr) << "a stadium has no edge of the open world";
    const std::size_t emitters = sound->auralScape()->emitters().size();
    EXPECT_GE(emitters, 2u * 3u) << "both cars' engines, bodies and suspensions";
    for (float t = 0; t < 1.0f; t += Step)
        root.tick(Step);
    world->detach();
    world->release();
    world = nullptr;
    EXPECT_LT(sound->auralScape()->emitters().size(), emitters) << "the cars' emitters stay behind";
}

// The next heat of the same world is heard as the first: each new car makes its emitters, the
// world its event sounds, the open world's edge and the stadium's crowd again, and the racers
// released leave the scape with theirs.
TEST_F(WorldSounds, TheNextHeatOnTheSameWorldSoundsAsTheFirst) {
    for (const char* track : {"Valley", "Arena"}) {
        SCOPED_TRACE(track);
        load(track);
        const std::size_t emitters = sound->auralScape()->emitters().size();
        const int tiers = world->crowdTiers();
        const bool edge = world->environmentSounds() != nullptr;
        for (float t = 0; t < 2.0f; t += Step)
            root.tick(Step);
        std::string why;
        ASSERT_TRUE(world->reloadRacers(why)) << why;
        EXPECT_EQ(sound->auralScape()->emitters().size(), emitters) << "as many emitters as the first heat";
        EXPECT_EQ(world->crowdTiers(), tiers);
        EXPECT_EQ(world->environmentSounds() != nullptr, edge);
        auto* car = dynamic_cast<QvVehicleCar*>(world->playerVehicle());
        ASSERT_TRUE(car && car->ownSounds()) << "the new buggy made no sounds";
        const engine::QvVehicleSounds& own = car->ownSounds()->emitters();
        ASSERT_NE(own.engine(), nullptr);
        ASSERT_FALSE(own.engine()->loops().empty());
        engine::QvActivitySounds* events = world->activitySounds();
        ASSERT_NE(events, nullptr);
        bool countdown = false, engineHeard = false;
        for (float t = 0; t < 6.0f; t += Step) {
            root.tick(Step);
            countdown |= playing(events->sound(engine::QvActivitySounds::Countdown));
            for (const auto& loop : own.engine()->loops())
                engineHeard |= playing(loop.sound) && loop.sound->getVolume() > 0;
        }
        EXPECT_TRUE(countdown) << "the heat counts down aloud";
        EXPECT_TRUE(engineHeard) << "the new buggy's engine is heard";
        world->detach();
        world->release();
        world = nullptr;
    }
}

TEST_F(WorldSounds, TheBiplanesEngineSoundsOnItsFreeRide) {
    load("Valley", "biplane");
    auto* plane = dynamic_cast<QvVehicleBiplane*>(world->playerVehicle());
    ASSERT_TRUE(plane && plane->ownSounds()) << "the biplane made no sounds of Aud\\Vehicles\\Biplane.aud";
    const engine::QvVehicleSounds& own = plane->ownSounds()->emitters();
    ASSERT_NE(own.engine(), nullptr);
    EXPECT_NE(own.body(), nullptr);
    EXPECT_EQ(own.surface(), nullptr) << "the biplane's wheels have no surface sounds";
    bool heard = false;
    for (float t = 0; t < 1.0f && !heard; t += Step) {
        root.tick(Step);
        for (const auto& loop : own.engine()->loops())
            heard |= playing(loop.sound) && loop.sound->getVolume() > 0;
    }
    EXPECT_TRUE(heard) << "no engine loop plays";
    // A crash stops the engine; the body stays to sound the wreck, and a respawn starts the engine.
    plane->enterCrashState(QvVehicleBiplane::CrashCrashed);
    EXPECT_FALSE(own.engine()->isEnabled());
    EXPECT_TRUE(own.body()->isEnabled()) << "the wreck would be silent";
    plane->respawn();
    EXPECT_TRUE(own.engine()->isEnabled());
}

TEST_F(WorldSounds, TheHelicoptersRotorSoundsOnItsFreeRideAndRisesWithItsEngineAsItLiftsOff) {
    // The test flies it.
    load("Valley", "helicopter", false);
    auto* heli = dynamic_cast<QvVehicleHelicopter*>(world->playerVehicle());
    ASSERT_TRUE(heli && heli->ownSounds()) << "the helicopter made no sounds";
    HelicopterSounds& own = *heli->ownSounds();
    EXPECT_EQ(own.emitters().engine(), nullptr) << "no car engine";
    EXPECT_NE(own.emitters().body(), nullptr) << "its wreck, from Aud\\Vehicles\\Helicopter.aud";
    EXPECT_NE(own.emitters().suspension(), nullptr) << "its touchdown";
    ASSERT_NE(own.rotor(), nullptr) << "no rotor loop of aud\\otherengine.aud";
    ASSERT_EQ(own.rotor()->sounds().size(), 1u);
    engine::Sound* rotor = own.rotor()->sounds().front();
    ASSERT_NE(rotor, nullptr);
    const std::uint32_t base = rotor->getBaseFrequency();

    // It settles from the grid onto the valley's ground, the rotor turning over.
    for (float t = 0; t < 6.0f && !heli->inCollisionContact(); t += Step)
        root.tick(Step);
    ASSERT_TRUE(heli->inCollisionContact()) << "it fell through the ground";
    for (float t = 0; t < 1.0f; t += Step)
        root.tick(Step);
    ASSERT_EQ(heli->crashState, QvVehicle::CrashNone);
    ASSERT_TRUE(playing(rotor) && rotor->getVolume() > 0) << "the rotor is silent on the ground";
    EXPECT_LE(rotor->frequency(), base) << "idling, at most its own rate";
    const float start = heli->worldPosition.y;

    // Up: the engine works harder and the rotor's pitch rises with it as it climbs.
    std::uint32_t last = rotor->frequency();
    bool rising = true;
    for (float t = 0; t < 3.0f; t += Step) {
        heli->collectiveUpInput = 1.0f;
        root.tick(Step);
        rising &= rotor->frequency() >= last;
        last = rotor->frequency();
    }
    EXPECT_GT(heli->worldPosition.y - start, 10.0f) << "it lifted off";
    EXPECT_TRUE(rising) << "the pitch fell while the engine's load rose";
    EXPECT_TRUE(playing(rotor));
    EXPECT_GT(rotor->frequency(), base + heli->engineSound.pitchVariance * 0.8f)
        << "near the top of its span at full load";
}

// Every driver of every car hears its own falls and impacts: its emitter is read from the
// riders' sound file, joins the scape active and bound to the driver, and a wreck of the driver
// plays a fall or an impact by the wreck's kind. The aircraft seat no driver.
TEST_F(WorldSounds, EveryDriverHasItsFallsAndImpactsAndItsWreckPlaysThem) {
    for (const QvVehicleKind& kind : QvVehicleKinds) {
        SCOPED_TRACE(kind.name);
        load("Valley", kind.name);
        const auto& riders = world->riderPool()->riders();
        EXPECT_EQ(riders.size(), kind.flies ? 0u : 2u) << "one driver a car";
        const auto& emitters = sound->auralScape()->emitters();
        for (const QvRiderPool::Entry& e : riders) {
            ASSERT_NE(e.sound, nullptr) << "a driver without the sounds of Aud\\Rider.aud";
            EXPECT_EQ(e.sound->falls().size(), 2u);
            EXPECT_EQ(e.sound->impacts().size(), 2u);
            EXPECT_TRUE(e.sound->isActive());
            EXPECT_NE(std::find(emitters.begin(), emitters.end(), e.sound), emitters.end())
                << "not in the scape";
        }
        for (float t = 0; t < 0.5f; t += Step)
            root.tick(Step);
        // The player's driver sits where the race is heard: its wrecks sound.
        const struct {
            std::int32_t wreckKind;
            bool fall;
        } wrecks[] = {{8, true}, {3, false}};
        for (const auto& w : wrecks) {
            if (riders.empty()) break;
            const QvRiderPool::Entry* mine = nullptr;
            for (const QvRiderPool::Entry& e : riders)
                if (e.riderId == world->playerVehicle()->networkId) mine = &e;
            ASSERT_NE(mine, nullptr);
            for (engine::Sound* s : mine->sound->falls())
                s->stop();
            for (engine::Sound* s : mine->sound->impacts())
                s->stop();
            mine->rider->startWreck(w.wreckKind);
            bool fall = false, impact = false;
            for (engine::Sound* s : mine->sound->falls())
                fall |= playing(s);
            for (engine::Sound* s : mine->sound->impacts())
                impact |= playing(s);
            EXPECT_EQ(fall, w.fall) << "wreck kind " << w.wreckKind;
            EXPECT_EQ(impact, !w.fall) << "wreck kind " << w.wreckKind;
            mine->rider->endWreck();
            for (float t = 0; t < 0.2f; t += Step)
                root.tick(Step);
        }
        world->detach();
        world->release();
        world = nullptr;
    }
}

// In the race, a car that wrecks throws its driver, and the driver's impact sounds; the
// respawn seats it again.
TEST_F(WorldSounds, ACarsWreckThrowsItsDriverAndTheDriverIsHeard) {
    load("Valley");
    auto* car = dynamic_cast<QvVehicleCar*>(world->playerVehicle());
    ASSERT_NE(car, nullptr);
    const QvRiderPool::Entry* mine = nullptr;
    for (const QvRiderPool::Entry& e : world->riderPool()->riders())
        if (e.riderId == car->networkId) mine = &e;
    ASSERT_TRUE(mine && mine->sound);
    for (float t = 0; t < 0.5f; t += Step)
        root.tick(Step);
    car->enterCrashState(QvVehicle::CrashWrecked);
    bool heard = false;
    for (float t = 0; t < 0.5f && !heard; t += Step) {
        root.tick(Step);
        for (engine::Sound* s : mine->sound->impacts())
            heard |= playing(s);
    }
    EXPECT_FALSE(mine->rider->seated()) << "the wreck left the driver in its seat";
    EXPECT_TRUE(heard) << "the thrown driver made no sound";
}

// Every car's driver binds the two animations of its vehicle's kind to the motions of the
// riders' folder in the settings' set: a motion the folder has is bound (found without regard
// to case), one it lacks or holds damaged stays unbound and the race runs.
TEST_F(WorldSounds, EveryDriverBindsItsVehiclesAnimationsToTheMotionsOfTheRidersFolder) {
    const struct {
        const char* vehicle;
        const char* steer;
        const char* reverse;
    } kinds[] = {
        {"buggy", "buggy_steer", "Buggy_reverse"},          {"baja", "baja_steer", "Baja_reverse"},
        {"monstertruck", "baja_steer", "Baja_reverse"},     {"golfcart", "Golf_steer", "Golf_reverse"},
        {"sandrail", "SandRail_steer", "SandRail_reverse"},
    };
    engine::test::FileSystemFixture withMotion;
    engine::PakWriter pak;
    engine::Motion steer;
    steer.name = "buggy_steer";
    steer.duration = 1.0f;
    steer.tracks.resize(1);
    steer.tracks[0].node = "FrontLeftWheelHub";
    steer.tracks[0].rotationTimes = {0.0f, 1.0f};
    steer.tracks[0].rotations = {engine::Quaternion{0, 0, 0, 1}, engine::Quaternion{0, 0.38f, 0, 0.92f}};
    // Written in another case than the name the buggy binds.
    pak.add("data\\Rider\\Anim\\BUGGY_STEER.MOT", engine::writeMotionFile(steer));
    // A damaged one binds nothing.
    pak.add("data\\Rider\\Anim\\Baja_reverse.MOT", std::vector<std::uint8_t>{'K', 'M', 'T', 'N', 1, 0, 0});
    withMotion.addPak(pak, "motions.pak");
    for (const char* archive : {"Common.pak", "Valley.pak", "Arena.pak", "Sound.pak"})
        ASSERT_GE(withMotion.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0);
    // Published while it lives.
    QvSettings settings;
    settings.riderAnimationSet = 2;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.vehicle);
        load("Valley", k.vehicle);
        ASSERT_NE(world->riderMotions(), nullptr);
        EXPECT_EQ(world->riderMotions()->selectedSet(), 2);
        ASSERT_FALSE(world->riderPool()->riders().empty());
        for (const QvRiderPool::Entry& e : world->riderPool()->riders()) {
            ASSERT_NE(e.animations[0], nullptr);
            ASSERT_NE(e.animations[1], nullptr);
            EXPECT_STREQ(e.animations[0], k.steer);
            EXPECT_STREQ(e.animations[1], k.reverse);
            const bool buggy = std::string(k.steer) == "buggy_steer";
            EXPECT_EQ(e.motions[0] != nullptr, buggy);
            if (buggy) {
                EXPECT_NE(e.motions[0]->findTrack("frontleftwheelhub"), nullptr);
            }
            EXPECT_EQ(e.motions[1], nullptr) << "the folder has no " << k.reverse;
        }
        for (float t = 0; t < 0.5f; t += Step)
            root.tick(Step);
        world->detach();
        world->release();
        world = nullptr;
    }
}

// The riders' and the race's sound files missing (no sound archive at all) or damaged in a
// file system where the damaged copy comes first: the drivers and the race's events go without
// those sounds, and the race loads, runs and goes without a crash.
TEST_F(WorldSounds, MissingOrDamagedRiderAndEventSoundsLeaveThemSilentAndTheRaceRuns) {
    const struct {
        const char* name;
        const char* riders; // null: no sound archive
        const char* events;
    } cases[] = {
        {"no sound archive", nullptr, nullptr},
        {"garbage", "\x01\xff[[\x7f=\xfe", "\xfe\xff[\x01]]=="},
        {"no sections", "Fall = 3\n", "Sound = Events\\go.wav\n"},
        {"sounds that are not there",
         "[Params]\nMinDistance = nan\nMaxDistance = -inf\nMinImpulse = 1e39\n[Fall]\nSound1 = "
         "Nowhere\\fall.wav\n[Impact]\nSound1 = \n",
         "[321]\nCountdownSound = Nowhere\\a.wav\n[Cannonball]\nCannon = Nowhere\\b.wav\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::FileSystemFixture damaged;
        if (c.riders) {
            engine::PakWriter pak;
            const std::string riders = c.riders, events = c.events;
            pak.add("data\\Aud\\Rider.aud", std::vector<std::uint8_t>(riders.begin(), riders.end()));
            pak.add("data\\Aud\\event.aud", std::vector<std::uint8_t>(events.begin(), events.end()));
            damaged.addPak(pak, "damaged.pak");
        }
        for (const char* archive : {"Common.pak", "Valley.pak", "Arena.pak", "Sound.pak"}) {
            if (!c.riders && std::string(archive) == "Sound.pak") continue;
            ASSERT_GE(damaged.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0);
        }
        load("Valley");
        for (const QvRiderPool::Entry& e : world->riderPool()->riders()) {
            if (!e.sound) continue;
            EXPECT_TRUE(e.sound->falls().empty());
            EXPECT_TRUE(e.sound->impacts().empty());
        }
        // With its section and none of its sounds, the edge's emitter stays, silent.
        if (!c.events || !std::string(c.events).starts_with("[321]")) {
            EXPECT_EQ(world->environmentSounds(), nullptr);
        }
        if (engine::QvActivitySounds* events = world->activitySounds()) {
            EXPECT_EQ(events->sound(engine::QvActivitySounds::Countdown), nullptr);
        }
        for (float t = 0; t < 2.0f; t += Step)
            root.tick(Step);
        for (const QvRiderPool::Entry& e : world->riderPool()->riders()) {
            e.rider->startWreck(8);
            root.tick(Step);
            e.rider->endWreck();
        }
        world->detach();
        world->release();
        world = nullptr;
    }
}

} // namespace
} // namespace game
