#include "engine/anim/tests/toy_world_support.h"
#include "engine/core/data/name_mask_table.h"
#include "engine/scene/animated_toy.h"
#include "engine/scene/bird_manager_toy.h"
#include "engine/scene/bird_path.h"
#include "engine/scene/physics_toy.h"
#include "engine/scene/sequence_animated_toy.h"
#include "engine/scene/toy_file_writer.h"
#include "engine/scene/toy_loader.h"
#include "engine/scene/trigger_object.h"
#include "engine/scene/weather_box_toy.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::ParamSectionSource;

struct ToyFiles : toy_world::Level {};

TEST_F(ToyFiles, ToyFileWithEverySectionLoads) {
    engine::ToyFileSource f;
    ParamSectionSource sign, crate, gate, flag, rain, start, play, weather, scare;
    sign.set("Name", "Sign").set("Yaw", 90.0f);
    crate.set("Name", "Crate").set("SLT", "gate");
    gate.set("Name", "Gate").set("MCFName", "gate").set("InitialMotion", "Wave").set("NumberOfSounds", 1);
    gate.set("Sound1", "Creak");
    flag.set("Name", "Flag")
        .set("MCFName", "gate")
        .set("HasCollision", 0)
        .set("NumberOfMotionsInSequence", 1);
    flag.set("MotionToPlay1", "Swing").set("NumberInSequence", 1).set("MotionSequence", "1");
    flag.set("ProbabilityList", "100");
    rain.set("Name", "Rain").set("Box", engine::Vec3{60, 30, 60, 1}).set("NumberOfParticles", 90);
    start.set("Name", "Start").set("Position", engine::Vec3{0, 0, 0, 1}).set("Radius", 6.0f);
    start.set("ParentName", "Gate").set("ParentNodeName", "Arm");
    play.set("ActionType", "PlayMotion").set("ToyName", "Gate").set("MotionName", "Swing");
    weather.set("ActionType", "Weather").set("WeatherBoxName", "Rain").set("ChangeDensity", 0.0f);
    scare.set("ActionType", "ScareBirds").set("ScareDistance", 10.0f);
    f.matrixToys = {sign};
    f.physicsToys = {crate};
    f.animatedToys = {gate};
    f.sequenceAnimatedToys = {flag};
    f.weatherBoxes = {rain};
    f.triggers = {{start, {play, weather, scare}}};
    engine::ToyBirdsSource birds;
    ParamSectionSource loop, bird;
    loop.set("Name", "Loop").set("VUE", "loop.vue");
    bird.set("MCFName", "gate").set("IsFlying", 1).set("StartingSplineName", "Loop");
    birds.splines = {loop};
    birds.birds = {bird};
    f.birds = birds;
    ParamSectionSource creak;
    creak.set("SoundResourceFile", "creak.wav");
    f.namedSections = {{"ToySound_Creak", creak}};

    const std::vector<engine::BirdKeyFrame> frames{{engine::Vec3{0, 10, 0, 1}, engine::Vec3{0, 1, 0, 1}},
                                                   {engine::Vec3{10, 10, 0, 1}, engine::Vec3{0, 1, 0, 1}}};
    const std::string path = engine::writeBirdPath(frames);
    const std::string text = engine::writeToyFile(f);
    world.addFiles({{"level.toy", {text.begin(), text.end()}}, {"loop.vue", {path.begin(), path.end()}}});

    toys.reset();
    auto root = std::make_unique<engine::GameObject>(true);
    engine::ToyLoader loader;
    ASSERT_EQ(loader.load(&scene, "level", root.get()), 1);
    engine::ToyManager& manager = *engine::ToyManager::current;
    const auto kind = [](const char* name) { return engine::toyKindTable().getMask(name); };
    int found = 0;
    EXPECT_NE(manager.findToyOfType(kind("ToyMatrix"), "Sign"), nullptr);
    EXPECT_NE(manager.findToyOfType(kind("ToyPhysics"), "Crate"), nullptr);
    auto* animated = dynamic_cast<engine::AnimatedToy*>(manager.findToyOfType(kind("ToyAnimated"), "Gate"));
    ASSERT_NE(animated, nullptr);
    ASSERT_NE(animated->character(), nullptr);
    EXPECT_EQ(animated->soundCount(), 1) << "a sound whose section does not load leaves its slot empty";
    EXPECT_EQ(animated->sound(0), nullptr);
    EXPECT_NE(dynamic_cast<engine::SequenceAnimatedToy*>(manager.findToy("Flag", &found)), nullptr);
    EXPECT_NE(dynamic_cast<engine::WeatherBoxToy*>(manager.findToyOfType(kind("ToyWeatherBox"), "Rain")),
              nullptr);
    ASSERT_NE(engine::BirdManagerToy::current, nullptr);
    EXPECT_EQ(engine::BirdManagerToy::current->birdCount(), 1);
    ASSERT_EQ(manager.triggerCount(), 1);
    EXPECT_EQ(manager.trigger(0)->actionCount(), 3);

    EXPECT_EQ(loader.resolveTriggerParents(), 1);
    EXPECT_EQ(manager.trigger(0)->parentNode, animated->getObject(0)->findByName("Arm"))
        << "the trigger follows the gate's arm";
    manager.placeTriggers();
    manager.startToys();
    manager.resetToys();
    manager.resetTriggers();
    for (int i = 0; i < 10; ++i)
        root->tick(0.1f);
    manager.trigger(0)->fire(nullptr, engine::TriggerObject::EventEntry, 1);
    root->tick(0.1f);
    EXPECT_STREQ(animated->character()->motionInstanceName(animated->character()->currentMotion()), "Swing");
}

} // namespace
