#include "engine/anim/character.h"
#include "engine/anim/motion_library.h"
#include "engine/anim/tests/anim_test_support.h"
#include "engine/core/math/packed_rotation.h"
#include "engine/render/renderable_object.h"
#include "engine/world/velmiran_object.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Character;
using engine::Vec3;
using engine::VelmiranObject;

// The angle about z of a node's local rotation, in degrees.
float armAngle(VelmiranObject* arm) {
    engine::Matrix4 m;
    arm->getLocalMatrix(m);
    return std::atan2(m.m[0][1], m.m[0][0]) * 57.29578f;
}

struct Playback : ::testing::Test {
    void SetUp() override {
        engine::buildMathTables();
        engine::buildRotationCodeTables();
        engine::motionLibrary().clear();
        world.addFiles(anim_test::gateFiles());
        ASSERT_EQ(character.load("Anim\\gate.mcf", 0, nullptr), 1);
        arm = character.worldObject()->findByName("Arm");
        ASSERT_NE(arm, nullptr);
    }
    void TearDown() override { engine::motionLibrary().clear(); }

    engine::MotionInstance* motion(const char* name) { return character.findMotionInstance(name); }

    physics_world::World world;
    Character character;
    VelmiranObject* arm = nullptr;
};

TEST_F(Playback, ControllerFileLoadsItsModelMotionsAndMorphs) {
    auto* model = dynamic_cast<engine::RenderableObject*>(character.worldObject());
    ASSERT_NE(model, nullptr) << "the model is the geometry file the controller names";
    EXPECT_EQ(static_cast<engine::GameObject*>(model)->parent(), &character);
    EXPECT_EQ(character.nodeCount(), 2);
    EXPECT_EQ(engine::motionLibrary().motionCount(), 4);
    EXPECT_EQ(engine::motionLibrary().morphCount(), 1);
    EXPECT_NE(engine::motionLibrary().findMotion("SWING"), nullptr) << "names are found without case";
    EXPECT_EQ(engine::motionLibrary().findMotion("SWING", 0), nullptr);
    EXPECT_EQ(character.findMotionInstance("Swing"), character.motionInstanceAt(0))
        << "one instance per motion";
    EXPECT_EQ(character.motionInstanceAt(4), nullptr);
    EXPECT_EQ(character.findMotionInstance("NoSuchMotion"), nullptr);

    Character second;
    ASSERT_EQ(second.load("Anim\\gate.mcf", 0, nullptr), 1);
    EXPECT_EQ(engine::motionLibrary().motionCount(), 4) << "a file is read once";
    EXPECT_NE(second.findMotionInstance("Swing"), character.findMotionInstance("Swing"));
}

TEST_F(Playback, TheLibraryCountsTheReferencesOfItsMotions) {
    engine::MotionLibrary library;
    world.addFiles({{"Anim\\Fly.MOT", engine::writeMotionFile(anim_test::hold("Fly", 30))}});
    engine::Motion* fly = library.loadMotion("Anim\\", "Fly");
    ASSERT_NE(fly, nullptr) << "the folder, the file and the camera motions' extension";
    EXPECT_EQ(library.loadMotion("anim\\fly.mot"), fly) << "a file is read once, whatever its case";
    EXPECT_EQ(library.motionReferences(fly), 2);
    EXPECT_EQ(library.retainMotion(fly), 1);
    engine::Motion stranger;
    EXPECT_EQ(library.retainMotion(&stranger), 0);
    for (int i = 0; i < 3; ++i)
        library.releaseMotion(fly);
    EXPECT_EQ(library.findMotion("Fly"), fly) << "the library keeps its motions unless told";
    EXPECT_EQ(library.motionReferences(fly), 0);

    library.setKeepMotions(false);
    library.retainMotion(fly);
    library.releaseMotion(fly);
    EXPECT_EQ(library.findMotion("Fly"), nullptr) << "the last reference let go";
    EXPECT_EQ(library.loadMotion("Anim\\", "Missing"), nullptr);
}

TEST_F(Playback, MissingOrDamagedControllerFilesAreRefused) {
    world.addFiles({{"Anim\\broken.mcf", {'K', 'M', 'C', 'F', 1, 0}},
                    {"Anim\\nomodel.mcf", engine::writeMotionControllerFile({"nowhere", {}, {}})}});
    for (const char* file : {"Anim\\none.mcf", "Anim\\broken.mcf", "Anim\\nomodel.mcf"}) {
        Character c;
        EXPECT_EQ(c.load(file, 0, nullptr), 0) << file;
        EXPECT_EQ(c.worldObject(), nullptr) << file;
    }
}

TEST_F(Playback, MotionPosesTheNodesAsItsTimeAdvances) {
    EXPECT_TRUE(character.isStopped()) << "nothing plays before the first motion";
    ASSERT_EQ(character.playMotion(motion("Swing")), 1);
    EXPECT_FALSE(character.isStopped());
    const struct {
        float step, angle, x;
    } steps[] = {{0.25f, 22.5f, 0.25f}, {0.25f, 45.0f, 0.5f}, {0.25f, 67.5f, 0.75f}, {1.0f, 90.0f, 1.0f}};
    for (const auto& s : steps) {
        character.advance(s.step);
        EXPECT_NEAR(armAngle(arm), s.angle, 0.05f) << character.currentMotionTime();
        EXPECT_NEAR(arm->getLocalPosition().x, s.x, 1e-4f);
        EXPECT_NEAR(arm->getLocalPosition().y, 1.0f, 1e-4f);
    }
    EXPECT_EQ(character.currentMotionTime(), 1.0f) << "a motion stops at its end";
    EXPECT_TRUE(character.motionFinished());
    EXPECT_TRUE(character.isStopped());
    character.advance(1.0f);
    EXPECT_EQ(character.currentMotionTime(), 1.0f);

    character.stopMotion(1);
    EXPECT_NEAR(armAngle(arm), 0.0f, 1e-3f) << "the rest pose comes back";
    EXPECT_NEAR(arm->getLocalPosition().x, 0.0f, 1e-6f);
    EXPECT_EQ(character.currentMotionTime(), 0.0f);
}

TEST_F(Playback, LoopingMotionWrapsAndNeverFinishes) {
    ASSERT_EQ(character.playMotion(motion("Wave")), 1);
    character.advance(2.5f);
    EXPECT_NEAR(character.currentMotionTime(), 0.5f, 1e-5f);
    EXPECT_NEAR(armAngle(arm), 22.5f, 0.05f);
    EXPECT_FALSE(character.motionFinished());
    EXPECT_FALSE(character.isStopped());
    character.stopMotion(0);
    EXPECT_TRUE(character.isStopped());
    character.advance(0.5f);
    EXPECT_NEAR(armAngle(arm), 22.5f, 0.05f) << "a stopped motion holds its pose";
}

TEST_F(Playback, TransitionBlendsFromTheHeldPose) {
    ASSERT_EQ(character.playMotion(motion("Open")), 1);
    EXPECT_NEAR(armAngle(arm), 90.0f, 0.05f);
    ASSERT_EQ(character.playMotionWithTransition(motion("Shut"), 0.5f), 1);
    EXPECT_NEAR(armAngle(arm), 90.0f, 0.05f) << "the blend starts at the pose it leaves";
    character.advance(0.25f);
    EXPECT_NEAR(armAngle(arm), 45.0f, 0.1f);
    character.advance(0.25f);
    EXPECT_NEAR(armAngle(arm), 0.0f, 0.05f);
    character.advance(0.25f);
    EXPECT_NEAR(armAngle(arm), 0.0f, 0.05f);
    EXPECT_EQ(character.playMotion(nullptr), 0);
    EXPECT_EQ(character.playMotionWithTransition(nullptr, 1.0f), 0);
}

TEST_F(Playback, MorphRunsToItsEndOnce) {
    EXPECT_TRUE(character.morphFinished()) << "no morph set";
    EXPECT_EQ(character.setMorphByName("nothing"), 0);
    ASSERT_EQ(character.setMorphByName("BLINK"), 1);
    EXPECT_FALSE(character.morphFinished());
    character.advanceMorph(0.25f);
    ASSERT_EQ(character.morphWeights().size(), 1u);
    EXPECT_NEAR(character.morphWeights()[0], 1.0f, 1e-6f);
    character.advanceMorph(0.3f);
    EXPECT_TRUE(character.morphFinished());
    EXPECT_NEAR(character.morphWeights()[0], 0.0f, 1e-6f);
    ASSERT_EQ(character.setMorphByName("Blink"), 1);
    EXPECT_FALSE(character.morphFinished()) << "setting the morph again starts it over";
}

} // namespace
