// The sound scape: its two listener zones and their updates, the nearest zone, the turn of
// a second zone's sounds into the first zone's frame, the registry, and the update that
// places the emitters and starts or stops them by range.
#include "engine/audio/aural_scape.h"
#include "engine/audio/sound_emitter.h"
#include "engine/audio/tests/scape_test_support.h"
#include "engine/core/game.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

using test::FakeSound;
using test::point;

class AuralScapeTest : public test::ScapeTest {
protected:
    // An emitter at the point with one looping sound, the given maximum distance and flags.
    SoundEmitter* emitterAt(const Vec3& at, float maxDistance = 100.0f, std::uint32_t flags = 0,
                            const char* sound = "hum.wav") {
        Sound3DParams params;
        params.maxDistance = maxDistance;
        params.minDistance = 1.0f;
        return scape().createEmitter(group, sound, &params, &at, nullptr, true, 0, flags, 0.0f, 100.0f, 0,
                                     false);
    }
};

TEST_F(AuralScapeTest, HoldsAtMostTwoZonesAndTellsTheDeviceTheirFactors) {
    ASSERT_NE(scape().addListenerZone(0.5f, 2.0f), nullptr);
    EXPECT_EQ(system.dopplerFactor, 0.5f);
    EXPECT_EQ(system.rolloffFactor, 2.0f);
    EXPECT_EQ(system.distanceFactor, AuralScape::DistanceFactor);
    ASSERT_NE(scape().addListenerZone(1.0f, 1.0f), nullptr);
    EXPECT_EQ(scape().addListenerZone(1.0f, 1.0f), nullptr) << "a third zone";
    EXPECT_EQ(scape().listenerZone(0)->zoneNumber, 0);
    EXPECT_EQ(scape().listenerZone(1)->zoneNumber, 1);
    scape().destroyListenerZones();
    EXPECT_EQ(scape().listenerZoneCount(), 0);
    EXPECT_FALSE(scape().zonesReady());

    system.refuseListeners = true;
    EXPECT_EQ(scape().addListenerZone(1.0f, 1.0f), nullptr) << "a zone without its listener";
    EXPECT_EQ(scape().listenerZoneCount(), 0);
}

TEST_F(AuralScapeTest, IsReadyOnlyOnceEveryZoneWasPositioned) {
    ListenerZone* first = scape().addListenerZone(1.0f, 1.0f);
    ListenerZone* second = scape().addListenerZone(1.0f, 1.0f);
    first->setSources(&zonePositions[0], &zoneFronts[0], &up);
    EXPECT_FALSE(scape().zonesReady());
    scape().updateListenerZone(0, 0.1f, false);
    EXPECT_FALSE(scape().zonesReady()) << "the second zone has no position yet";
    scape().updateListenerZone(1, 0.1f, false);
    EXPECT_FALSE(scape().zonesReady()) << "a zone without sources is not positioned";
    second->setSources(&zonePositions[1], nullptr, nullptr);
    scape().updateListenerZone(1, 0.1f, false);
    EXPECT_TRUE(scape().zonesReady());

    // Before that, nothing is started.
    scape().destroyListenerZones();
    SoundEmitter* e = emitterAt(point(0, 0, 5));
    scape().addListenerZone(1.0f, 1.0f)->setSources(&zonePositions[0], &zoneFronts[0], &up);
    step();
    EXPECT_EQ(e->getStatus(), SoundStopped) << "no emitter starts before every zone was positioned";
    scape().updateListenerZone(0, 0.1f, false);
    step();
    EXPECT_EQ(e->getStatus(), SoundPlaying);
}

TEST_F(AuralScapeTest, AZoneTakesItsVelocityFromItsMoveButNotFromAJumpOrItsFirstPosition) {
    ListenerZone* zone = scape().addListenerZone(1.0f, 1.0f);
    zonePositions[0] = point(100, 0, 0);
    zone->setSources(&zonePositions[0], &zoneFronts[0], &up);
    Vec3 v;
    scape().updateListenerZone(0, 0.5f, false);
    zone->getVelocity(&v);
    EXPECT_EQ(v.x, 0.0f) << "from the origin to its first place is no move";
    moveZone(0, point(110, 0, 0), 0.5f);
    zone->getVelocity(&v);
    EXPECT_FLOAT_EQ(v.x, 20.0f);
    zonePositions[0] = point(500, 0, 0);
    scape().updateListenerZone(0, 0.5f, true);
    zone->getVelocity(&v);
    EXPECT_EQ(v.x, 0.0f) << "a camera cut";
    zoneFronts[0] = Vec3{1, 0, 0, 0};
    scape().updateListenerZone(0, 0.5f, false);
    Vec3 front;
    zone->getOrientation(&front, nullptr);
    EXPECT_EQ(front.x, 1.0f) << "the orientation follows its sources";
}

TEST_F(AuralScapeTest, FindsTheNearestActiveZone) {
    addZone(point(0, 0, 0));
    addZone(point(100, 0, 0));
    float d = 0;
    EXPECT_EQ(scape().findNearestListener(point(70, 0, 0), &d), scape().listenerZone(1));
    EXPECT_FLOAT_EQ(d, 30.0f);
    EXPECT_EQ(scape().findNearestListener(point(50, 0, 0), &d), scape().listenerZone(0))
        << "the first of equals";
    scape().listenerZone(1)->active = 0;
    EXPECT_EQ(scape().findNearestListener(point(70, 0, 0), &d), scape().listenerZone(0));
    scape().listenerZone(0)->active = 0;
    EXPECT_EQ(scape().findNearestListener(point(70, 0, 0), &d), nullptr);
    EXPECT_EQ(d, FltMax);
}

TEST_F(AuralScapeTest, ASoundAheadOfTheSecondZoneIsHeardAheadOfTheFirstZonesFacing) {
    const float s = std::sqrt(0.5f);
    addZone(point(0, 0, 0), Vec3{s, 0, s, 0});     // zone 0 faces between +x and +z
    addZone(point(1000, 0, 0), Vec3{-1, 0, 0, 0}); // zone 1 faces -x
    Sound* sound =
        group ? system.createSound(group, "ping.wav", SoundFlagStatic | SoundFlag3D, 1, nullptr, 0) : nullptr;
    ASSERT_NE(sound, nullptr);
    // Ten feet ahead of zone 1 and four above it.
    ASSERT_EQ(scape().positionSound(sound, point(990, 4, 0), point(-3, 0, 0), 1.0f, 100.0f), 1);
    EXPECT_NEAR(sound->position().x, 10.0f * s, 1e-4f);
    EXPECT_NEAR(sound->position().y, 4.0f, 1e-4f) << "height stays";
    EXPECT_NEAR(sound->position().z, 10.0f * s, 1e-4f);
    EXPECT_NEAR(sound->velocity().x, 3.0f * s, 1e-4f) << "moving on ahead";
    EXPECT_NEAR(sound->velocity().z, 3.0f * s, 1e-4f);

    // A sound nearest to zone 0 is placed as it is, relative to zone 0.
    ASSERT_EQ(scape().positionSound(sound, point(3, 0, -2), point(0, 0, 0), 1.0f, 100.0f), 1);
    EXPECT_FLOAT_EQ(sound->position().x, 3.0f);
    EXPECT_FLOAT_EQ(sound->position().z, -2.0f);

    EXPECT_EQ(scape().positionSound(sound, point(0, 0, 100), point(0, 0, 0), 1.0f, 100.0f), 0)
        << "at its maximum distance it is not placed";
    scape().destroyListenerZones();
    EXPECT_EQ(scape().positionSound(sound, point(0, 0, 1), point(0, 0, 0), 1.0f, 100.0f), 0) << "no zones";
}

TEST_F(AuralScapeTest, EmittersStartInRangeAndStopBeyondItUnlessTheyKeepPlaying) {
    addZone(point(0, 0, 0));
    SoundEmitter* plain = emitterAt(point(0, 0, 50), 100.0f);
    SoundEmitter* keeps =
        emitterAt(point(0, 0, 50), 100.0f, SoundEmitter::FlagKeepPlayingOutOfRange, "keep.wav");
    step();
    EXPECT_EQ(plain->getStatus(), SoundPlaying);
    EXPECT_EQ(keeps->getStatus(), SoundPlaying);
    EXPECT_EQ(scape().inRange().size(), 2u);
    EXPECT_EQ(scape().playing().size(), 2u);
    EXPECT_EQ(fake("hum.wav")->position().z, 50.0f) << "placed relative to the listener";

    moveZone(0, point(0, 0, 50 - 130)); // 1.3 x the maximum distance
    step();
    EXPECT_FALSE(plain->inRange());
    EXPECT_EQ(plain->getStatus(), SoundStopped);
    EXPECT_EQ(keeps->getStatus(), SoundPlaying) << "flag 0x20 keeps it playing";
    moveZone(0, point(0, 0, 50 - 119)); // within 1.2 x
    step();
    EXPECT_EQ(plain->getStatus(), SoundPlaying) << "back in range, started again";

    plain->disable();
    step();
    EXPECT_EQ(plain->getStatus(), SoundStopped);
}

TEST_F(AuralScapeTest, AnEmitterWithinItsNearRadiusIsHeardStraightAhead) {
    addZone(point(10, 0, 10), Vec3{1, 0, 0, 0});
    auto* e = new SoundEmitter(group, 0, true);
    Sound3DParams params;
    params.maxDistance = 100.0f;
    const Vec3 at = point(12, 0, 9);
    e->configure(&params, &at, nullptr, 0, 0.0f, 100.0f, 5.0f, 0, false);
    e->addSound("near.wav", true, false);
    scape().addEmitter(e, true);
    step();
    EXPECT_EQ(fake("near.wav")->position().x, 1.0f) << "the listener's front";
    EXPECT_EQ(fake("near.wav")->position().z, 0.0f);
}

TEST_F(AuralScapeTest, NothingBelowTheScapeTicksWhileTheApplicationIsInactive) {
    struct Shell : Game {
        int changeDisplayMode(void*) override { return 1; }
    } game;
    addZone(point(0, 0, 0));
    SoundEmitter* e = emitterAt(point(0, 0, 5));
    game.onAppDeactivate();
    step();
    EXPECT_EQ(e->getStatus(), SoundStopped);
    game.onAppActivate();
    step();
    EXPECT_EQ(e->getStatus(), SoundPlaying);
}

TEST_F(AuralScapeTest, TheRegistryForgetsEmittersThatGoAndReleasesAllAtOnce) {
    addZone(point(0, 0, 0));
    SoundEmitter* a = emitterAt(point(0, 0, 5));
    SoundEmitter* b = emitterAt(point(0, 0, 6));
    ASSERT_EQ(scape().emitters().size(), 2u);
    scape().destroyEmitter(a);
    EXPECT_EQ(scape().emitters().size(), 1u);
    b->addRef(); // an owner keeps it
    scape().detachEmitter(b);
    EXPECT_EQ(scape().emitters().size(), 0u);
    EXPECT_EQ(b->parent(), nullptr);
    b->release();
    b->release();

    SoundEmitter* c = emitterAt(point(0, 0, 7));
    c->addRef();
    EXPECT_EQ(scape().releaseEmitters(), 1);
    EXPECT_TRUE(scape().emitters().empty());
    EXPECT_EQ(c->parent(), nullptr) << "held elsewhere, it survives unlinked";
    EXPECT_NE(scape().emitterRoot(), nullptr);
    c->release();
    step();

    SoundEmitter* d = emitterAt(point(0, 0, 8));
    d->release(); // its last reference goes while registered
    EXPECT_TRUE(scape().emitters().empty());
    step();
}

TEST_F(AuralScapeTest, UpdatesCanBeSwitchedOff) {
    addZone(point(0, 0, 0));
    SoundEmitter* e = emitterAt(point(0, 0, 5));
    scape().disableUpdates();
    step();
    EXPECT_EQ(e->getStatus(), SoundStopped);
    scape().enableUpdates();
    step();
    EXPECT_EQ(e->getStatus(), SoundPlaying);
    EXPECT_GT(system.commits, 0) << "the device's deferred settings are committed";
}

} // namespace
} // namespace engine
