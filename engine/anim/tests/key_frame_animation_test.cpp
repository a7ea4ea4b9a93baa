// A key-frame animation on its own clock: its time, the node it poses from the track of the
// node's name, its finish at the end of a motion that does not loop, and its wrap when it
// loops.
#include "engine/anim/key_frame_animation.h"
#include "engine/anim/motion.h"
#include "engine/anim/tests/anim_test_support.h"
#include "engine/core/math/packed_rotation.h"
#include "engine/world/velmiran_object.h"

#include <gtest/gtest.h>

namespace {

using engine::Motion;
using engine::Vec3;

// A camera's flight of four seconds: up and along, turning a quarter about y.
Motion flight() {
    Motion m;
    m.name = "Flight";
    m.duration = 4.0f;
    m.flags = Motion::FlagShortRotations;
    engine::MotionTrack eye;
    eye.node = "Camera";
    eye.translationTimes = {0.0f, 2.0f, 4.0f};
    eye.translations = {Vec3{0, 10, 0, 1}, Vec3{20, 10, 0, 1}, Vec3{20, 30, 0, 1}};
    eye.rotationTimes = {0.0f, 4.0f};
    eye.rotations = {anim_test::turn(0, Vec3{0, 1, 0, 0}), anim_test::turn(90, Vec3{0, 1, 0, 0})};
    m.tracks = {eye};
    return m;
}

TEST(KeyFrameAnimations, RunTheirClockPoseTheirNodeAndFinishOrWrap) {
    engine::buildMathTables();
    engine::buildRotationCodeTables();
    const Motion m = flight();
    auto* camera = new engine::VelmiranObject(true);
    camera->setName("camera");
    {
        engine::KeyFrameAnimation animation(true);
        EXPECT_EQ(animation.isAnimating(), 0);
        animation.play(&m, 0, camera);
        EXPECT_EQ(animation.isAnimating(), 1);
        EXPECT_EQ(animation.isFinished(), 0);
        animation.tick(1.0f);
        EXPECT_EQ(animation.currentTime(), 1.0f);
        EXPECT_NEAR(camera->getLocalPosition().x, 10.0f, 1e-4f) << "the track of the node's name, any case";
        animation.tick(5.0f);
        EXPECT_EQ(animation.currentTime(), 4.0f);
        EXPECT_EQ(animation.isFinished(), 1);
        EXPECT_EQ(animation.isAnimating(), 0);
        EXPECT_NEAR(camera->getLocalPosition().y, 30.0f, 1e-4f);
        engine::Matrix4 local;
        camera->getLocalMatrix(local);
        EXPECT_NEAR(std::fabs(local.m[2][0]), 1.0f, 1e-3f) << "turned a quarter";
        // Finished, the clock stands.
        animation.tick(1.0f);
        EXPECT_EQ(animation.currentTime(), 4.0f);
        // Looping, it wraps.
        animation.play(&m, 1, camera);
        animation.tick(5.0f);
        EXPECT_NEAR(animation.currentTime(), 1.0f, 1e-5f);
        EXPECT_EQ(animation.isFinished(), 0);
        animation.stop();
        animation.tick(1.0f);
        EXPECT_NEAR(animation.currentTime(), 1.0f, 1e-5f);
    }
    camera->release();
}

} // namespace
