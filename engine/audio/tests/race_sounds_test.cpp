// The sounds that hear the race on the message bus: a stadium crowd's tier (ambient loops
// raised at the start, cheers and oh reactions nearest to a listener, two at most), a
// vehicle's rumble at the world's edge and cannon in the cannonball wreck, and the event
// sounds of an activity, each on its flag; from files our writers make.
#include "engine/audio/crowd_sound.h"
#include "engine/audio/game/qv_activity_sounds.h"
#include "engine/audio/game/qv_audio_manager.h"
#include "engine/audio/game/qv_crowd_audio.h"
#include "engine/audio/game/qv_environment_sounds.h"
#include "engine/audio/pc/pc_sound_group.h"
#include "engine/audio/sound_emitter.h"
#include "engine/audio/static_sound.h"
#include "engine/audio/tests/scape_test_support.h"
#include "engine/audio/world_sound_writer.h"
#include "engine/race/racer_record.h"
#include "engine/race/vehicle_event_record.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/terrain.h"

#include <gtest/gtest.h>

#include <cstring>

namespace engine {
namespace {

using test::FakeSound;
using test::point;

PlacedSoundSource at(const char* file, float z) {
    PlacedSoundSource s;
    s.soundFiles = {file};
    s.position = point(0, 0, z);
    return s;
}

struct Sender : VNObject {
    explicit Sender(std::uint32_t groups) : VNObject(groups) {}
};

class CrowdTest : public test::ScapeTest {
protected:
    void SetUp() override {
        ScapeTest::SetUp();
        CrowdTierSource tier;
        tier.ambients = {at("roar.wav", 0)};
        tier.cheers = {at("cheer1.wav", 10), at("cheer2.wav", 50), at("cheer3.wav", 90)};
        tier.ohs = {at("oh1.wav", 30)};
        CrowdTierSource second;
        second.ambientVolume = 60;
        second.ambientVolumeRange = 30;
        second.ambients = {at("murmur.wav", 0)};
        CrowdSoundsSource crowd;
        crowd.tiers = {tier, second};
        file = test::paramText(writeCrowdSounds(crowd));
        ASSERT_EQ(tiers[0].load(group, *file, nullptr, 0), 1);
        ASSERT_EQ(tiers[1].load(group, *file, nullptr, 1), 1);
        addZone(point(0, 0, 0));
        tiers[0].activate();
        step();
    }
    void TearDown() override {
        tiers[0].deactivate();
        ScapeTest::TearDown();
    }
    void send(VNObject& from, std::int32_t kind, std::int32_t type, void* data = nullptr) {
        bus.send(&from, kind, type, data, 0);
        step();
    }
    std::vector<std::string> playingCheers() {
        std::vector<std::string> names;
        for (const char* n : {"cheer1.wav", "cheer2.wav", "cheer3.wav"})
            if (fake(n)->getStatus() == SoundPlaying) names.push_back(n);
        return names;
    }
    // Ends every cheer and lets their emitters turn themselves off.
    void endCheers() {
        for (const char* n : {"cheer1.wav", "cheer2.wav", "cheer3.wav"})
            fake(n)->finish();
        step();
    }

    VirtualNetwork bus{true};
    Sender vehicle{0x1}, activity{0x4}, camera{0x40};
    std::unique_ptr<ParamFile> file;
    QvCrowdAudio tiers[2];
    RacerRecord local, computer;
    VehicleEventRecord event;
};

TEST_F(CrowdTest, ATierReadsItsOwnVolumesAndTheSharedCounts) {
    EXPECT_EQ(tiers[0].ambientVolume(), 80);
    EXPECT_EQ(tiers[0].ambientVolumeRange(), 20);
    EXPECT_EQ(tiers[1].ambientVolume(), 60);
    EXPECT_EQ(tiers[1].ambientVolumeRange(), 30);
    ASSERT_EQ(tiers[1].cheers().size(), 3u) << "every tier reads the same counts";
    EXPECT_EQ(tiers[1].cheers()[0]->emitter(), nullptr)
        << "a tier without those sections keeps empty entries";
    EXPECT_EQ(fake("roar.wav")->getStatus(), SoundPlaying) << "the active tier's ambient loop";
    EXPECT_EQ(fake("roar.wav")->getVolume(), 80);
    EXPECT_FALSE(tiers[0].cheers()[0]->emitter()->isEnabled()) << "reactions wait to be called";
    tiers[1].playReaction(2); // entries without emitters are passed over
    ParamFile empty;
    empty.loadText("[Other]\nA = 1\n");
    QvCrowdAudio none;
    EXPECT_EQ(none.load(group, empty, nullptr, 0), 0);
}

// A count below 0, written so or too large for a number, refuses the tier instead of making
// a list of that size.
TEST_F(CrowdTest, ANegativeCountRefusesTheTier) {
    for (const char* key : {"NumAmbientCrowdSounds", "NumCheerCrowdSounds", "NumOhCrowdSounds"})
        for (const char* count : {"-1", "-2147483648", "4294967295"}) {
            SCOPED_TRACE(std::string(key) + " = " + count);
            auto damaged = test::paramText(std::string("[CrowdSounds]\n") + key + " = " + count +
                                           "\n[Tier1_AmbientCrowdSound1]\n");
            QvCrowdAudio crowd;
            EXPECT_EQ(crowd.load(group, *damaged, nullptr, 0), 0);
            EXPECT_TRUE(crowd.cheers().empty());
        }
}

TEST_F(CrowdTest, TheStartRaisesTheAmbientCrowdAndABonusCalmsIt) {
    send(activity, 1, 16);
    EXPECT_EQ(fake("roar.wav")->getVolume(), 100);
    send(activity, 1, 21);
    EXPECT_EQ(fake("roar.wav")->getVolume(), 80);
    char text[] = "About To Start";
    send(camera, 15, 0, text);
    EXPECT_EQ(fake("roar.wav")->getVolume(), 100);
    send(activity, 1, 21);
    char other[] = "About To";
    send(camera, 15, 0, other);
    EXPECT_EQ(fake("roar.wav")->getVolume(), 80);
}

TEST_F(CrowdTest, TwoCheersAtOnceAndANewOneFromTheCandidateNearestToAListener) {
    local.flags = RacerRecord::FlagLocalPlayer;
    local.raceTime = 12.0f;
    event.racer = &local;
    event.flag = 0; // the place was gained
    send(vehicle, 8, 3, &event);
    EXPECT_EQ(playingCheers(), (std::vector<std::string>{"cheer1.wav", "cheer2.wav"})) << "the two nearest";
    EXPECT_EQ(fake("cheer1.wav")->getVolume(), 100);
    send(vehicle, 8, 3, &event);
    EXPECT_EQ(fake("cheer3.wav")->plays, 0) << "two playing cheers block a third";
    fake("cheer2.wav")->finish();
    step();
    send(vehicle, 8, 3, &event);
    EXPECT_EQ(playingCheers(), (std::vector<std::string>{"cheer1.wav", "cheer2.wav"}))
        << "one slot: the nearest candidate";
    EXPECT_EQ(fake("cheer3.wav")->plays, 0);
}

TEST_F(CrowdTest, OvertakesCheerOnlyAfterFiveSecondsAndTricksByWhoLandedThem) {
    local.flags = RacerRecord::FlagLocalPlayer;
    computer.flags = RacerRecord::FlagAi;
    local.raceTime = 4.9f;
    event.racer = &local;
    for (int i = 0; i < 3; ++i)
        send(vehicle, 8, 3, &event);
    EXPECT_TRUE(playingCheers().empty()) << "early in the race";
    local.raceTime = 5.0f;
    event.flag = 1;
    send(vehicle, 8, 3, &event);
    EXPECT_TRUE(playingCheers().empty()) << "a place lost";
    event.flag = 0;
    event.racer = &computer;
    computer.raceTime = 20.0f;
    send(vehicle, 8, 3, &event);
    EXPECT_TRUE(playingCheers().empty()) << "a computer's overtake";

    struct Case {
        RacerRecord* racer;
        std::int32_t landed;
        int volume; // 0: none
    };
    for (const Case c :
         {Case{&computer, 1, 75}, Case{&local, 1, 100}, Case{&local, 0, 0}, Case{&computer, 0, 0}}) {
        endCheers();
        event.racer = c.racer;
        event.flag = c.landed;
        send(vehicle, 8, 7, &event);
        if (c.volume == 0) {
            EXPECT_TRUE(playingCheers().empty());
        } else {
            ASSERT_FALSE(playingCheers().empty());
            EXPECT_EQ(fake("cheer1.wav")->getVolume(), c.volume);
        }
    }
    endCheers();
    event.racer = &local;
    send(vehicle, 8, 6, &event);
    EXPECT_EQ(fake("cheer1.wav")->getVolume(), 75) << "a local trick starting";
}

TEST_F(CrowdTest, AWreckDrawsAnOhAndADeactivatedTierHearsNothing) {
    send(vehicle, 8, 11, &event);
    EXPECT_EQ(fake("oh1.wav")->getStatus(), SoundPlaying);
    fake("oh1.wav")->finish();
    step();
    tiers[0].deactivate();
    step();
    EXPECT_EQ(fake("roar.wav")->getStatus(), SoundStopped);
    send(vehicle, 8, 11, &event);
    EXPECT_EQ(fake("oh1.wav")->plays, 1);
    tiers[0].activate();
    step();
    EXPECT_EQ(fake("roar.wav")->getStatus(), SoundPlaying);
}

class EnvironmentHost : public QvEnvironmentSoundsHost {
public:
    bool networkGameRunning() const override { return network; }
    bool noMusic() const override { return keepMusic; }
    std::int32_t musicVolume() const override { return 70; }
    QvAudioManager* audioManager() const override { return manager; }
    bool network = false, keepMusic = false;
    QvAudioManager* manager = nullptr;
};

class EnvironmentTest : public test::ScapeTest {
protected:
    void SetUp() override {
        ScapeTest::SetUp();
        EventSoundSource events;
        events.cannon = {"cannon.wav", false, false, false};
        events.rumble = {"rumble.wav", false, true, false};
        file = test::paramText(writeEventSoundFile(events));
        scene = new BasicScene(true);
        auto* ground = new Terrain(true);
        ground->boundsMax = Vec3{1000, 0, 1000, 1};
        scene->addChild(ground, 0);
        scene->terrain = ground;
        manager = new QvAudioManager(true);
        manager->initialize();
        host.manager = manager;
        sounds = new QvEnvironmentSounds(true, manager->group(QvAudioManager::GroupEffects), scene);
        ASSERT_EQ(sounds->load(*file, &position, &wreckKind, 1), sounds);
        sounds->setHost(&host);
    }
    void TearDown() override {
        sounds->release();
        manager->release();
        scene->release();
        ScapeTest::TearDown();
    }
    void tick() { sounds->tick(1.0f / 30.0f); }
    bool musicPaused() const { return manager->group(QvAudioManager::GroupMusic)->pausedFlag(); }

    std::unique_ptr<ParamFile> file;
    BasicScene* scene = nullptr;
    QvAudioManager* manager = nullptr;
    QvEnvironmentSounds* sounds = nullptr;
    EnvironmentHost host;
    Vec3 position = point(500, 0, 500);
    std::int32_t wreckKind = 0;
};

TEST_F(EnvironmentTest, TheRumbleGrowsTowardsTheWorldsEdge) {
    EXPECT_EQ(QvEnvironmentSounds::rumbleVolume(350.0f), 25);
    EXPECT_EQ(QvEnvironmentSounds::rumbleVolume(150.0f), 100);
    FakeSound* rumble = fake("rumble.wav");
    ASSERT_NE(rumble, nullptr);
    EXPECT_EQ(rumble->creationFlags(), SoundFlagStatic | SoundFlagLooping);
    // Heard in the effects group, at its level.
    const std::int32_t group = QvAudioManager::DefaultGroupVolumes[QvAudioManager::GroupEffects];
    tick();
    EXPECT_EQ(rumble->getStatus(), SoundStopped) << "500 from every edge";
    position = point(651, 0, 500); // 349 from the edge
    tick();
    EXPECT_EQ(rumble->getStatus(), SoundPlaying);
    EXPECT_EQ(rumble->effectiveVolume(), 25 * group / 100);
    position = point(850, 0, 500);
    tick();
    EXPECT_EQ(rumble->effectiveVolume(), group);
    position = point(990, 0, 500);
    tick();
    EXPECT_GT(rumble->effectiveVolume(), group) << "nearer still plays at full volume";
    position = point(500, 0, 500);
    tick();
    EXPECT_EQ(rumble->getStatus(), SoundStopped);
}

TEST_F(EnvironmentTest, TheCannonballWreckFiresTheCannonAndHoldsTheMusicUntilFarFromTheEdge) {
    position = point(900, 0, 500);
    tick();
    ASSERT_EQ(fake("rumble.wav")->getStatus(), SoundPlaying);
    wreckKind = QvEnvironmentSounds::CannonballWreck;
    tick();
    EXPECT_EQ(fake("cannon.wav")->plays, 1);
    EXPECT_EQ(fake("rumble.wav")->getStatus(), SoundStopped);
    EXPECT_TRUE(musicPaused());
    tick();
    EXPECT_EQ(fake("cannon.wav")->plays, 1) << "once per wreck";
    wreckKind = 0;
    tick();
    EXPECT_TRUE(musicPaused()) << "still near the edge";
    position = point(500, 0, 500);
    tick();
    EXPECT_FALSE(musicPaused());
    EXPECT_FALSE(sounds->musicPausedByCannon());

    host.keepMusic = true;
    wreckKind = QvEnvironmentSounds::CannonballWreck;
    tick();
    EXPECT_EQ(fake("cannon.wav")->plays, 2);
    EXPECT_FALSE(musicPaused()) << "the no-music setting leaves the music alone";
}

TEST_F(EnvironmentTest, InANetworkGameNothingSounds) {
    host.network = true;
    position = point(900, 0, 500);
    wreckKind = QvEnvironmentSounds::CannonballWreck;
    tick();
    wreckKind = 0;
    tick();
    EXPECT_EQ(fake("cannon.wav")->plays, 0);
    EXPECT_EQ(fake("rumble.wav")->plays, 0);
}

TEST_F(EnvironmentTest, WithoutItsSectionOrSwitchThereAreNoEnvironmentSounds) {
    auto* off = new QvEnvironmentSounds(true, group, scene);
    EXPECT_EQ(off->load(*file, &position, &wreckKind, 0), nullptr);
    off->release();
    auto other = test::paramText("[Elsewhere]\nCannon = cannon.wav\n");
    auto* missing = new QvEnvironmentSounds(true, group, scene);
    EXPECT_EQ(missing->load(*other, &position, &wreckKind, 1), nullptr);
    missing->release();
}

struct Vehicle {
    int player = 0;
};

class PlayerTypes : public QvPlayerTypeQuery {
public:
    std::int32_t vehiclePlayerType(const void* vehicle) const override {
        return vehicle ? static_cast<const Vehicle*>(vehicle)->player : 0;
    }
};

class ActivitySoundsTest : public test::ScapeTest {
protected:
    void SetUp() override {
        ScapeTest::SetUp();
        ActivitySoundSource s;
        s.countdown = "beep.wav";
        s.start = "go.wav";
        s.gateDrop = "drop.wav";
        s.gateImpact = "clang.wav";
        s.timer = "tick.wav";
        s.fireworks = "boom.wav";
        s.raceWon = "won.wav";
        s.raceLost = "lost.wav";
        s.waypoint = "ding.wav";
        s.ghost = "ghost.wav";
        s.followTheLeader = "ftl.wav";
        s.highScore = "hsc.wav";
        s.stuntFail = "fail.wav";
        auto file = test::paramText(writeActivitySoundFile(s));
        sounds = new QvActivitySounds(true, 0);
        ASSERT_EQ(sounds->load(*file, group), sounds);
        sounds->setPlayerTypes(&types);
        sounds->activate();
    }
    void TearDown() override {
        sounds->release();
        ScapeTest::TearDown();
    }
    void send(VNObject& from, std::int32_t kind, std::int32_t type, void* data = nullptr) {
        bus.send(&from, kind, type, data, 0);
    }
    int plays() const {
        int n = 0;
        for (FakeSound* s : system.made)
            n += s->plays;
        return n;
    }

    VirtualNetwork bus{true};
    Sender activity{0x4}, leader{0x80};
    PlayerTypes types;
    QvActivitySounds* sounds = nullptr;
};

TEST_F(ActivitySoundsTest, StreamsTheLongSoundsAndPlaysNothingWithoutItsFlags) {
    EXPECT_EQ(fake("boom.wav")->creationFlags(), SoundFlagStreaming);
    EXPECT_EQ(fake("won.wav")->creationFlags(), SoundFlagStreaming);
    EXPECT_EQ(fake("beep.wav")->creationFlags(), SoundFlagStatic);
    RacerRecord first;
    first.flags = RacerRecord::FlagLocalPlayer;
    first.position = 1;
    for (const std::int32_t type : {3, 4, 7, 23, 24, 25, 26, 27})
        send(activity, 1, type, type == 4 || type == 27 ? &first : nullptr);
    EXPECT_EQ(plays(), 0) << "an activity without audio keys";
    sounds->setSoundFlags(QvActivitySounds::WantsGhost);
    send(activity, 1, 26);
    EXPECT_EQ(fake("ghost.wav")->plays, 1) << "the ghost race's own flag";
}

TEST_F(ActivitySoundsTest, EachEventPlaysItsSoundOnItsFlag) {
    sounds->setSoundFlags(0x3FF);
    struct Case {
        std::int32_t kind, type;
        const char* sound;
    };
    for (const Case c :
         {Case{1, 3, "drop.wav"}, Case{1, 3, "go.wav"}, Case{1, 7, "boom.wav"}, Case{1, 23, "tick.wav"},
          Case{1, 24, "beep.wav"}, Case{1, 25, "clang.wav"}, Case{1, 26, "ghost.wav"}}) {
        const int before = fake(c.sound)->plays;
        send(activity, c.kind, c.type);
        EXPECT_EQ(fake(c.sound)->plays, before + 1) << c.kind << "/" << c.type;
    }
    sounds->setSoundFlags(QvActivitySounds::Wants321);
    const int drops = fake("drop.wav")->plays, starts = fake("go.wav")->plays;
    send(activity, 1, 3);
    EXPECT_EQ(fake("drop.wav")->plays, drops) << "the gate drop has its own flag";
    EXPECT_EQ(fake("go.wav")->plays, starts + 1);
}

TEST_F(ActivitySoundsTest, TheRaceIsWonWhenALocalHumanIsFirst) {
    sounds->setSoundFlags(QvActivitySounds::WantsRaceOver);
    RacerRecord a, b, c;
    a.flags = RacerRecord::FlagAi;
    a.position = 1;
    b.flags = RacerRecord::FlagLocalPlayer;
    b.position = 2;
    a.next = &b;
    send(activity, 1, 4, &a);
    EXPECT_EQ(fake("lost.wav")->plays, 1);
    EXPECT_EQ(fake("won.wav")->plays, 0);
    c.flags = RacerRecord::FlagLocalPlayer;
    c.position = 1;
    b.position = 3;
    c.next = &b;
    send(activity, 1, 4, &c);
    EXPECT_EQ(fake("won.wav")->plays, 1) << "first, though the other local player is not";
}

TEST_F(ActivitySoundsTest, WaypointsAndChallengesSoundOnlyForALocalHuman) {
    sounds->setSoundFlags(0x3FF);
    RacerRecord human, computer;
    human.flags = RacerRecord::FlagLocalPlayer;
    computer.flags = RacerRecord::FlagAi;
    send(activity, 1, 27, &computer);
    send(activity, 1, 27, &human);
    EXPECT_EQ(fake("ding.wav")->plays, 1);

    Vehicle mine{1}, theirs{2};
    void* stats[2] = {&mine, nullptr};
    void* otherStats[2] = {&theirs, nullptr};
    send(activity, 4, 0, stats);
    send(activity, 4, 0, otherStats);
    send(activity, 4, 1, stats);
    EXPECT_EQ(fake("hsc.wav")->plays, 1);
    EXPECT_EQ(fake("fail.wav")->plays, 1);
    send(leader, 10, 0, stats);
    send(leader, 10, 0, otherStats);
    EXPECT_EQ(fake("ftl.wav")->plays, 1);

    sounds->deactivate();
    send(activity, 1, 27, &human);
    EXPECT_EQ(fake("ding.wav")->plays, 1) << "a set given back hears nothing";
}

} // namespace
} // namespace engine
