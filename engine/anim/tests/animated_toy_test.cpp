#include "engine/scene/animated_toy.h"

#include "engine/anim/collision_character.h"
#include "engine/anim/tests/toy_world_support.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/render/renderable_object.h"
#include "engine/scene/scene_services.h"
#include "engine/world/search_globals.h"
#include "engine/world/search_node.h"
#include "engine/world/velmiran_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::AnimatedToy;
using toy_world::angleOf;

struct AnimatedToys : toy_world::Level {
    AnimatedToy* gate(const std::string& keys, int which = 0) {
        const std::string controller =
            keys.find("MCFName") == std::string::npos ? "MCFName = gate.xsm\n" : "";
        load("[AnimatedToys]\nNumberOfAnimatedToys = 1\n[AnimatedToy1]\nName = Gate\n" + controller + keys);
        return dynamic_cast<AnimatedToy*>(toys->toy(which));
    }
    engine::VelmiranObject* arm(AnimatedToy* toy) { return toy->getObject(0)->findByName("Arm"); }
};

TEST_F(AnimatedToys, PlaysAMotionOfOurWriterAndItsCollisionFollows) {
    AnimatedToy* toy = gate("Position = 10, 0, 0\n");
    ASSERT_NE(toy, nullptr);
    ASSERT_NE(toy->character(), nullptr);
    auto* character = dynamic_cast<engine::CollisionCharacter*>(toy->character());
    ASSERT_NE(character, nullptr) << "HasCollision is on by default";
    EXPECT_EQ(toy->character()->GameObject::parent(), toy);
    EXPECT_EQ(toy->character()->eventMask(), engine::EventTick | engine::EventRenderPre3D);
    ASSERT_EQ(toy->getCollisionObject(0), character->collisionObject(0));
    engine::CollisionObject* part = toy->getCollisionObject(0);
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part->registration(), nullptr);
    EXPECT_EQ(part->registration()->node, world.zone);
    EXPECT_NE(part->typeBits & engine::collisionTypeRegistry().getTypeBit("CAMERACOLLISION"), 0u);
    EXPECT_NE(toy->getObject(0)->nodeFlags & engine::VelmiranObject::NodeAlwaysRecomputeBounds, 0);
    EXPECT_NEAR(toy->getObject(0)->worldMatrix().m[3][0], 10.0f, 1e-5f) << "placed where the file says";

    const engine::Vec3 before = part->position;
    engine::Vec3 onArm;
    arm(toy)->worldPointToLocal(onArm, before);
    auto play = action("ActionType = PlayMotion\nToyName = gate\nMotionName = Swing\n");
    ASSERT_NE(play, nullptr);
    play->execute(nullptr, nullptr, 1);
    tick(0.25f, 4);
    EXPECT_NEAR(angleOf(arm(toy)), 90.0f, 0.05f);
    engine::Vec3 expected;
    arm(toy)->localPointToWorld(expected, onArm);
    EXPECT_NEAR(part->position.x, expected.x, 1e-3f) << "the arm's collision moved with the arm";
    EXPECT_NEAR(part->position.y, expected.y, 1e-3f);
    EXPECT_NEAR(part->position.z, expected.z, 1e-3f);
    EXPECT_GT(std::fabs(part->position.x - before.x) + std::fabs(part->position.y - before.y), 0.5f);
    EXPECT_TRUE(toy->character()->isStopped());
}

TEST_F(AnimatedToys, InitialFrameHoldsItsPoseAndInitialMotionRuns) {
    AnimatedToy* frame = gate("HasCollision = 0\nInitialFrame = Swing\nInitialTime = 0.5\n");
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->character(), nullptr);
    EXPECT_NEAR(angleOf(arm(frame)), 45.0f, 0.05f);
    tick(0.1f, 5);
    EXPECT_NEAR(angleOf(arm(frame)), 45.0f, 0.05f) << "a frame does not move";
    EXPECT_EQ(frame->hasCollision(), 0);
    EXPECT_EQ(frame->getCollisionObject(0), nullptr);

    toys = std::make_unique<engine::ToyManager>();
    AnimatedToy* running = gate("HasCollision = 0\nInitialMotion = Swing\nInitialTime = 0.25\n");
    EXPECT_NEAR(angleOf(arm(running)), 22.5f, 0.05f);
    tick(0.25f);
    EXPECT_NEAR(angleOf(arm(running)), 45.0f, 0.05f);
    running->reset();
    EXPECT_NEAR(angleOf(arm(running)), 22.5f, 0.05f) << "reset plays the initial motion again";
}

TEST_F(AnimatedToys, PlayReplacesQueueAppendsAndTheQueueHoldsTen) {
    AnimatedToy* toy = gate("HasCollision = 0\n");
    auto queue = action("ActionType = QueueMotion\nToyName = Gate\nMotionName = Open\n");
    auto play = action("ActionType = PlayMotion\nToyName = Gate\nMotionName = Swing\n");
    auto waitPlay = action("ActionType = PlayMotion\nToyName = Gate\nMotionName = Shut\nWaitForAudio = 1\n");
    play->execute(nullptr, nullptr, 1);
    queue->execute(nullptr, nullptr, 1);
    EXPECT_EQ(toy->motionQueueCount(), 1);
    waitPlay->execute(nullptr, nullptr, 1);
    EXPECT_EQ(toy->motionQueueCount(), 2) << "with WaitForAudio it joins the queue";
    toy->waitForAudio = 0;
    play->execute(nullptr, nullptr, 1);
    EXPECT_EQ(toy->motionQueueCount(), 0) << "played at once, the queue emptied";
    EXPECT_STREQ(toy->character()->motionInstanceName(toy->character()->currentMotion()), "Swing");

    for (int i = 0; i < 12; ++i)
        queue->execute(nullptr, nullptr, 1);
    EXPECT_EQ(toy->motionQueueCount(), AnimatedToy::MotionQueueSize) << "the eleventh and later are dropped";
    tick(1.0f); // Swing ends
    tick(0.1f); // the first queued motion starts
    EXPECT_STREQ(toy->character()->motionInstanceName(toy->character()->currentMotion()), "Open");
    EXPECT_EQ(toy->motionQueueCount(), AnimatedToy::MotionQueueSize - 1);
    EXPECT_NEAR(angleOf(arm(toy)), 90.0f, 0.05f);
}

TEST_F(AnimatedToys, EnableAnimationWaitsTillIdleAndIdleTurnsIntoDisabled) {
    AnimatedToy* toy = gate("HasCollision = 0\n");
    auto play = action("ActionType = PlayMotion\nToyName = Gate\nMotionName = Swing\n");
    auto stopWhenIdle =
        action("ActionType = EnableAnimation\nToyName = Gate\nEnabled = 1\nWaitTillIdle = 1\n");
    auto off = action("ActionType = EnableAnimation\nToyName = Gate\nEnabled = 0\n");
    play->execute(nullptr, nullptr, 1);
    stopWhenIdle->execute(nullptr, nullptr, 1);
    EXPECT_EQ(toy->pendingDisable, 1) << "asked while enabled, whatever Enabled says";
    tick(0.5f);
    EXPECT_EQ(toy->enabled, 1) << "still moving";
    tick(0.5f);
    tick(0.1f);
    EXPECT_EQ(toy->enabled, 0) << "idle: disabled";
    EXPECT_TRUE(toy->getObject(0)->searchFlags & engine::SearchFlagHidden);

    play->execute(nullptr, nullptr, 1);
    EXPECT_EQ(toy->enabled, 1) << "playing enables the toy again";
    EXPECT_FALSE(toy->getObject(0)->searchFlags & engine::SearchFlagHidden);
    off->execute(nullptr, nullptr, 1);
    EXPECT_EQ(toy->enabled, 0);
    action("ActionType = PlayMotion\nToyName = NoSuchToy\nMotionName = Swing\n")
        ->execute(nullptr, nullptr, 1);
}

TEST_F(AnimatedToys, PlayMorphStartsTheNamedMorph) {
    AnimatedToy* toy = gate("HasCollision = 0\n");
    auto morph = action("ActionType = PlayMorph\nToyName = Gate\nMorphControllerName = blink\n");
    morph->execute(nullptr, nullptr, 1);
    EXPECT_FALSE(toy->character()->morphFinished());
    EXPECT_EQ(toy->pendingDisable, 0);
    tick(0.3f, 2);
    EXPECT_TRUE(toy->character()->morphFinished());
    EXPECT_EQ(toy->enabled, 1);
    // With DisableWhenIdle the toy, whose motion is stopped, is idle and goes off.
    action("ActionType = PlayMorph\nToyName = Gate\nMorphControllerName = blink\nDisableWhenIdle = 1\n")
        ->execute(nullptr, nullptr, 1);
    EXPECT_EQ(toy->pendingDisable, 1);
    tick(0.1f);
    EXPECT_EQ(toy->enabled, 0);
}

TEST_F(AnimatedToys, DependentToysAreLinkedOnceEachWayAndAnimateTogether) {
    load("[AnimatedToys]\nNumberOfAnimatedToys = 2\n"
         "[AnimatedToy1]\nName = Left\nMCFName = gate\nHasCollision = 0\nDependentToy1 = "
         "right\nDependentToy2 = Right\n"
         "AnimateWhenZoneNotVisible = 0\n"
         "[AnimatedToy2]\nName = Right\nMCFName = gate\nHasCollision = 0\nDependentToy1 = LEFT\n"
         "AnimateWhenZoneNotVisible = 0\n");
    auto* left = dynamic_cast<AnimatedToy*>(toys->toy(0));
    auto* right = dynamic_cast<AnimatedToy*>(toys->toy(1));
    ASSERT_EQ(left->dependentToys().size(), 1u);
    ASSERT_EQ(right->dependentToys().size(), 1u);
    EXPECT_EQ(left->dependentToys()[0], right);
    EXPECT_EQ(right->dependentToys()[0], left);

    action("ActionType = PlayMotion\nToyName = Left\nMotionName = Swing\n")->execute(nullptr, nullptr, 1);
    world.zone->visibleStamp = static_cast<std::uint16_t>(engine::searchGlobals().visibleStamp + 1);
    tick(0.5f);
    EXPECT_NEAR(angleOf(left->getObject(0)->findByName("Arm")), 0.0f, 0.05f)
        << "no zone of theirs is in view";
    world.zone->visibleStamp = engine::searchGlobals().visibleStamp;
    tick(0.5f);
    EXPECT_NEAR(angleOf(left->getObject(0)->findByName("Arm")), 45.0f, 0.05f);
}

TEST_F(AnimatedToys, SceneModelIsTakenOver) {
    engine::RenderableObject* model = engine::createRenderableObject(true);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->load("gate", 0, 0), nullptr);
    model->insertIntoSearchTree(world.zone, engine::SearchStatic, false);
    scene.staticModels.push_back({static_cast<engine::VelmiranObject*>(model), "PlacedGate", 0});
    AnimatedToy* toy = gate("HasCollision = 0\nSceneModel = placedgate\n");
    ASSERT_NE(toy->character(), nullptr);
    EXPECT_EQ(toy->getObject(0), static_cast<engine::VelmiranObject*>(model))
        << "the toy animates the scene's own model";
    EXPECT_EQ(static_cast<engine::GameObject*>(model)->parent(), toy->character());
    ASSERT_NE(model->registration(), nullptr);
    scene.staticModels.clear();
    model->release(); // the scene's reference; the character keeps its own
    tick(0.1f);
}

struct PlainEmitter : engine::SceneSoundEmitter {
    void enable() override { ++plays, state_ = 1; }
    void disable() override { state_ = 0; }
    void reset() override {}
    int state() const override { return state_; }
    int isPlaying() const override { return state_ != 0; }
    std::uint32_t emitterFlags() const override { return 0; }
    int plays = 0, state_ = 0;
};

// A toy sound read from its section: "MotionName" and "StartTime".
struct SectionSound : engine::ToySound {
    const char* motionName() const override { return motion.c_str(); }
    float startTime() const override { return start; }
    int configurable() const override { return 0; }
    engine::SceneSoundEmitter* emitter() override { return &out; }
    void attachTo(engine::VelmiranObject* object) override { attached = object; }
    std::string motion;
    float start = 0;
    PlainEmitter out;
    engine::VelmiranObject* attached = nullptr;
};

struct SoundServices : engine::SceneServices {
    std::unique_ptr<engine::ToySound> loadToySound(engine::ParamFile& file, const char* name) override {
        if (!file.selectSection(std::string("ToySound_") + name)) return nullptr;
        auto s = std::make_unique<SectionSound>();
        s->motion = engine::readToyText(file, "MotionName", 63);
        file.readFloat("StartTime", 0.0f, &s->start);
        made.push_back(s.get());
        return s;
    }
    std::vector<SectionSound*> made;
};

TEST_F(AnimatedToys, SoundsFollowTheirMotions) {
    SoundServices audio;
    toys->setServices(&audio);
    AnimatedToy* toy =
        gate("HasCollision = 0\nNumberOfSounds = 3\nSound1 = Creak\nSound2 = Hum\nSound3 = Missing\n"
             "[ToySound_Creak]\nMotionName = Swing\nStartTime = 0.5\n"
             "[ToySound_Hum]\nMotionName = Open\n");
    ASSERT_EQ(audio.made.size(), 2u);
    ASSERT_EQ(toy->soundCount(), 3);
    EXPECT_EQ(toy->sound(2), nullptr) << "a sound without its section leaves its slot empty";
    SectionSound& creak = *audio.made[0];
    SectionSound& hum = *audio.made[1];
    EXPECT_EQ(creak.attached, toy->getObject(0));

    action("ActionType = PlayMotion\nToyName = Gate\nMotionName = Swing\n")->execute(nullptr, nullptr, 1);
    hum.out.enable();
    tick(0.25f);
    EXPECT_EQ(creak.out.plays, 0) << "before its start time";
    EXPECT_EQ(hum.out.state_, 0) << "a sound of another motion stops";
    tick(0.5f);
    EXPECT_EQ(creak.out.plays, 0) << "the step sees the time it starts from, 0.25";
    tick(0.1f);
    EXPECT_EQ(creak.out.plays, 1) << "0.75 is past the start time";
    EXPECT_EQ(creak.started, 1);
    tick(0.1f);
    EXPECT_EQ(creak.out.plays, 1) << "once per playing";

    // Waiting for audio: the queued motion starts once the sound bound to it has played.
    toy->reset();
    EXPECT_EQ(creak.started, 0);
    hum.out.state_ = 0;
    action("ActionType = PlayMotion\nToyName = Gate\nMotionName = Open\nWaitForAudio = 1\n")
        ->execute(nullptr, nullptr, 1);
    EXPECT_EQ(toy->motionQueueCount(), 1);
    tick(0.1f);
    EXPECT_EQ(hum.out.state_, 1) << "the motion's sound plays first";
    EXPECT_EQ(toy->motionQueueCount(), 1);
    tick(0.1f);
    EXPECT_EQ(toy->motionQueueCount(), 1) << "still playing: the motion waits";
    hum.out.state_ = 0;
    tick(0.1f);
    EXPECT_EQ(toy->motionQueueCount(), 0);
    EXPECT_STREQ(toy->character()->motionInstanceName(toy->character()->currentMotion()), "Open");
    toys->setServices(nullptr);
}

TEST_F(AnimatedToys, WithoutItsFilesTheToyStillLoads) {
    AnimatedToy* toy = gate("MCFName = nowhere\n");
    ASSERT_NE(toy, nullptr);
    EXPECT_EQ(toy->character(), nullptr);
    EXPECT_EQ(toy->getObject(0), nullptr);
    action("ActionType = PlayMotion\nToyName = Gate\nMotionName = Swing\n")->execute(nullptr, nullptr, 1);
    tick(0.1f);
    toy->reset();
}

} // namespace
