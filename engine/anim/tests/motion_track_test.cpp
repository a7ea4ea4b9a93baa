// Motions as the cameras and toys read them: tracks by name sampled at a time (position,
// orientation, field of view), key-frame events fired between two times, the counted loads of
// the motion library, and a key-frame animation on its own clock.
#include "engine/anim/key_frame_animation.h"
#include "engine/anim/motion.h"
#include "engine/anim/motion_file_writer.h"
#include "engine/anim/motion_library.h"
#include "engine/anim/tests/anim_test_support.h"
#include "engine/core/math/packed_rotation.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/world/velmiran_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Motion;
using engine::Vec3;

// A camera's flight: two tracks, a zoom and three events.
Motion cameraFlight() {
    Motion m;
    m.name = "Flight";
    m.duration = 4.0f;
    m.flags = Motion::FlagShortRotations | Motion::FlagFieldOfView | Motion::FlagEvents;
    engine::MotionTrack eye;
    eye.node = "Camera";
    eye.translationTimes = {0.0f, 2.0f, 4.0f};
    eye.translations = {Vec3{0, 10, 0, 1}, Vec3{20, 10, 0, 1}, Vec3{20, 30, 0, 1}};
    eye.rotationTimes = {0.0f, 4.0f};
    eye.rotations = {anim_test::turn(0, Vec3{0, 1, 0, 0}), anim_test::turn(90, Vec3{0, 1, 0, 0})};
    eye.fieldOfViewTimes = {0.0f, 4.0f};
    eye.fieldsOfView = {60.0f, 20.0f};
    engine::MotionTrack target;
    target.node = "Target";
    target.translationTimes = {1.0f};
    target.translations = {Vec3{5, 0, 5, 1}};
    m.tracks = {eye, target};
    m.events = {{0.0f, "Start"}, {1.5f, "Cut"}, {4.0f, "End"}};
    return m;
}

struct MotionTracks : ::testing::Test {
    void SetUp() override {
        engine::buildMathTables();
        engine::buildRotationCodeTables();
    }
};

TEST_F(MotionTracks, FieldsOfViewAndEventsReadBackWhatWasWritten) {
    const Motion written = cameraFlight();
    Motion read;
    std::string error;
    ASSERT_TRUE(engine::readMotionFile(engine::writeMotionFile(written), read, &error)) << error;
    ASSERT_EQ(read.tracks.size(), 2u);
    EXPECT_EQ(read.tracks[0].fieldsOfView, written.tracks[0].fieldsOfView);
    EXPECT_EQ(read.tracks[0].fieldOfViewTimes, written.tracks[0].fieldOfViewTimes);
    EXPECT_TRUE(read.tracks[1].fieldsOfView.empty());
    ASSERT_EQ(read.events.size(), 3u);
    EXPECT_EQ(read.events[1].name, "Cut");
    EXPECT_EQ(read.events[1].time, 1.5f);
    // Every shorter prefix is refused.
    const std::vector<std::uint8_t> bytes = engine::writeMotionFile(written);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        Motion out;
        EXPECT_FALSE(engine::readMotionFile(std::span(bytes.data(), n), out)) << n;
    }
}

TEST_F(MotionTracks, DamagedEventsAndZoomsAreRefused) {
    const auto refused = [](Motion m, const char* why) {
        Motion out;
        std::string error;
        EXPECT_FALSE(engine::readMotionFile(engine::writeMotionFile(m), out, &error)) << why;
        EXPECT_NE(error.find(why), std::string::npos) << error;
    };
    Motion late = cameraFlight();
    late.events[2].time = 4.5f;
    refused(late, "event time outside the clip");
    Motion backwards = cameraFlight();
    backwards.events[1].time = 0.0f;
    backwards.events[0].time = 1.0f;
    refused(backwards, "event times out of order");
    Motion unnamed = cameraFlight();
    unnamed.events[0].name.clear();
    refused(unnamed, "empty name");
    Motion zoom = cameraFlight();
    zoom.tracks[0].fieldsOfView[1] = std::nanf("");
    refused(zoom, "not finite");
    Motion order = cameraFlight();
    order.tracks[0].fieldOfViewTimes = {3.0f, 1.0f};
    refused(order, "key times out of order");
}

TEST_F(MotionTracks, ATrackSampledAtATimeInterpolatesAndHoldsItsEnds) {
    const Motion m = cameraFlight();
    const int eye = m.findTrack("Camera");
    ASSERT_EQ(eye, 0);
    EXPECT_EQ(m.findTrack("camera"), -1) << "exact by default";
    EXPECT_EQ(m.findTrack("camera", 1), 0);
    EXPECT_EQ(m.findTrack("Boom"), -1);
    engine::MotionSample s;
    ASSERT_TRUE(m.sample(eye, 1.0f, s));
    EXPECT_NEAR(s.position.x, 10.0f, 1e-5f);
    EXPECT_NEAR(s.position.y, 10.0f, 1e-5f);
    EXPECT_NEAR(s.fieldOfView, 50.0f, 1e-4f);
    ASSERT_TRUE(m.sample(eye, 3.0f, s));
    EXPECT_NEAR(s.position.y, 20.0f, 1e-5f);
    // Half-way through a quarter turn about y.
    Vec3 forward;
    engine::rotateByQuaternion(forward, s.orientation, Vec3{0, 0, 1, 0});
    EXPECT_NEAR(std::fabs(forward.x), std::sin(3.0f / 4.0f * 1.5707964f), 2e-3f);
    // Before the first key and after the last the end keys hold.
    ASSERT_TRUE(m.sample(eye, 9.0f, s));
    EXPECT_EQ(s.position.y, 30.0f);
    EXPECT_EQ(s.fieldOfView, 20.0f);
    engine::MotionSample t;
    t.fieldOfView = 75.0f;
    ASSERT_TRUE(m.sample(1, 0.0f, t));
    EXPECT_EQ(t.position.x, 5.0f);
    EXPECT_EQ(t.fieldOfView, 75.0f) << "a track without zoom keys keeps the caller's";
    EXPECT_FALSE(m.sample(2, 0.0f, t));
}

TEST_F(MotionTracks, EventsFireAfterTheFirstTimeUpToTheSecondAndAcrossTheWrap) {
    const Motion m = cameraFlight();
    const auto fired = [&](float from, float to) {
        std::vector<std::string> names;
        m.fireEventsBetween(from, to, [&](const engine::MotionEvent& e) { names.push_back(e.name); });
        return names;
    };
    EXPECT_EQ(fired(0.0f, 1.5f), (std::vector<std::string>{"Cut"}));
    EXPECT_EQ(fired(-0.1f, 1.0f), (std::vector<std::string>{"Start"}));
    EXPECT_TRUE(fired(1.5f, 3.9f).empty());
    EXPECT_EQ(fired(3.9f, 4.0f), (std::vector<std::string>{"End"}));
    // Wrapped: from 3.8 to 0.1 through the end and the start.
    EXPECT_EQ(fired(3.8f, 0.1f), (std::vector<std::string>{"End", "Start"}));
}

TEST_F(MotionTracks, TheLibraryCountsItsLoadsAndLetsTheLastReleaseGo) {
    engine::test::FileSystemFixture files;
    engine::PakWriter pak;
    pak.add("data\\Anim\\Flight.MOT", engine::writeMotionFile(cameraFlight()));
    files.addPak(pak);
    engine::MotionLibrary library;
    engine::Motion* a = library.loadMotion("Anim\\", "Flight");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "Flight");
    EXPECT_EQ(library.loadMotion("anim\\", "FLIGHT"), a) << "the same file, any case";
    EXPECT_EQ(library.references(a), 2);
    EXPECT_EQ(library.loadMotion("Anim\\", "Missing"), nullptr);
    library.releaseMotion(a);
    EXPECT_EQ(library.motionCount(), 1);
    library.releaseMotion(a);
    EXPECT_EQ(library.motionCount(), 0);
    // Kept motions stay for the next load.
    library.keepMotions = true;
    engine::Motion* b = library.loadMotion("Anim\\", "Flight");
    library.releaseMotion(b);
    EXPECT_EQ(library.motionCount(), 1);
    EXPECT_EQ(library.references(b), 0);
}

TEST_F(MotionTracks, AKeyFrameAnimationRunsItsClockPosesItsNodeAndFinishes) {
    const Motion m = cameraFlight();
    auto* camera = new engine::VelmiranObject(true);
    camera->setName("Camera");
    {
        engine::KeyFrameAnimation animation(true);
        animation.play(&m, 0, camera);
        EXPECT_EQ(animation.isAnimating(), 1);
        EXPECT_EQ(animation.isFinished(), 0);
        animation.tick(1.0f);
        EXPECT_EQ(animation.currentTime(), 1.0f);
        EXPECT_NEAR(camera->getLocalPosition().x, 10.0f, 1e-4f);
        animation.tick(5.0f);
        EXPECT_EQ(animation.currentTime(), 4.0f);
        EXPECT_EQ(animation.isFinished(), 1);
        EXPECT_EQ(animation.isAnimating(), 0);
        EXPECT_NEAR(camera->getLocalPosition().y, 30.0f, 1e-4f);
        // Looping, it wraps.
        animation.play(&m, 1, camera);
        animation.tick(5.0f);
        EXPECT_NEAR(animation.currentTime(), 1.0f, 1e-5f);
        EXPECT_EQ(animation.isFinished(), 0);
    }
    camera->release();
}

} // namespace
