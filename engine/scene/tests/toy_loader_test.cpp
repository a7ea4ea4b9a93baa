#include "engine/scene/toy_loader.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/physics_collection.h"
#include "engine/physics/physics_file_writer.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_object.h"
#include "engine/render/sun_flare.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/bird_manager_toy.h"
#include "engine/scene/sequence_animated_toy.h"
#include "engine/scene/tests/scene_world_support.h"
#include "engine/scene/toy_file_writer.h"
#include "engine/scene/toy_manager.h"
#include "engine/scene/trigger_object.h"
#include "engine/world/velmiran_object.h"
#include "platform/os/trace.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::ParamSectionSource;
using engine::ToyFileSource;
using engine::ToyLoader;

std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

struct Loading : ::testing::Test {
    void SetUp() override {
        engine::buildMathTables();
        scene.terrain = &world.terrain;
        scene.addZone(world.zone, world.zone);
        loader.physicsManager = &physics;
    }
    void TearDown() override {
        worldRoot.reset();
        for (engine::VelmiranObject* n : nodes)
            n->release();
    }
    int load(const std::string& text, const char* name = "level") {
        world.addFiles({{std::string(name) + ".toy", bytes(text)}});
        return loader.load(&scene, name, worldRoot.get());
    }
    engine::VelmiranObject* model(const char* nodeName, const char* instance) {
        auto* n = new engine::VelmiranObject(true);
        n->setName(nodeName);
        nodes.push_back(n);
        scene.staticModels.push_back({n, instance, 0});
        return n;
    }
    engine::ToyManager& toys() { return *engine::ToyManager::current; }

    scene_world::World world;
    engine::BasicScene scene;
    engine::PhysicsManager physics{true, 32, 32};
    std::unique_ptr<engine::GameObject> worldRoot = std::make_unique<engine::GameObject>(true);
    ToyLoader loader;
    std::vector<engine::VelmiranObject*> nodes;
};

TEST_F(Loading, ManagerTriggersAndToysComeFromTheFile) {
    ToyFileSource f;
    ParamSectionSource sign, trigger, action;
    sign.set("Name", "Sign").set("Position", engine::Vec3{1, 2, 3, 1});
    f.matrixToys = {sign};
    trigger.set("Name", "Start").set("Radius", 4.0f).set("ParentName", "sign").set("ParentNodeName", "x");
    action.set("ActionType", "EnableToyObject").set("ToyObjectName", "Sign");
    f.triggers = {{trigger, {action}}};
    ASSERT_EQ(load(engine::writeToyFile(f)), 1);
    ASSERT_NE(engine::ToyManager::current, nullptr);
    EXPECT_EQ(toys().parent(), worldRoot.get());
    EXPECT_EQ(toys().toyCount(), 1);
    ASSERT_EQ(toys().triggerCount(), 1);
    EXPECT_EQ(toys().trigger(0)->actionCount(), 1);
    EXPECT_EQ(loader.file(), nullptr) << "the file is closed after loading";
    EXPECT_EQ(loader.resolveTriggerParents(), 1);
    EXPECT_EQ(toys().trigger(0)->parentNode, nullptr) << "a matrix toy has no objects to follow";
}

TEST_F(Loading, BinaryFormWinsAndAMissingFileLoadsNothing) {
    world.addFiles(
        {{"level.tob", bytes("[MatrixToys]\nNumberOfMatrixToys = 1\n[MatrixToy1]\nName = FromTob\n")}});
    ASSERT_EQ(load("[MatrixToys]\nNumberOfMatrixToys = 1\n[MatrixToy1]\nName = FromToy\n"), 1);
    EXPECT_STREQ(toys().toy(0)->name(), "FromTob");
    worldRoot = std::make_unique<engine::GameObject>(true);
    EXPECT_EQ(loader.load(&scene, "elsewhere", worldRoot.get()), 0);
    ASSERT_NE(engine::ToyManager::current, nullptr) << "the manager made beforehand stays";
    EXPECT_EQ(toys().toyCount(), 0);
}

TEST_F(Loading, HugeCountsAreBoundByTheSectionsTheFileHolds) {
    std::vector<std::string> warnings;
    platform::TraceSink previous = platform::setTraceSink(
        [&](platform::TraceLevel, std::string_view, std::string_view text) { warnings.emplace_back(text); });
    const std::string huge = "2147483647";
    const std::string text =
        "[MatrixToys]\nNumberOfMatrixToys = " + huge + "\n[MatrixToy1]\nName = A\n[MatrixToy3]\nName = C\n" +
        "[AnimatedToys]\nNumberOfAnimatedToys = " + huge +
        "\n[AnimatedToy1]\nName = Gate\nNumberOfSounds = " + huge +
        "\n[SequenceAnimatedToys]\nNumberOfSequenceAnimatedToys = " + huge +
        "\n[SequenceAnimatedToy1]\nName = Flag\nNumberOfMotionsInSequence = " + huge +
        "\nNumberInSequence = " + huge + "\nMotionSequence = 1, 1\n" +
        "[PhysicsToys]\nNumberOfPhysicsToys = " + huge +
        "\n[WeatherBoxToys]\nNumberOfWeatherBoxToys = " + huge + "\n[WeatherBoxToy1]\nName = Rain\n" +
        "[BirdManagers]\nNumberOfBirdManagers = " + huge +
        "\n[BirdManager1]\n[BirdSplines]\nNumberOfBirdSplines = " + huge +
        "\n[BirdSpline1]\nName = Loop\n[BirdPerches]\nNumberOfBirdPerches = " + huge +
        "\n[BirdPerch1]\nNumberOfPoints = " + huge + "\n[BirdSounds]\nNumberOfBirdSounds = " + huge +
        "\n[BirdSound1]\nSoundFile = caw.wav\n[Birds]\nNumberOfBirds = " + huge +
        "\n[Bird1]\nIsFlying = 1\n" + "[PhysicsCollections]\nNumberOfPhysicsCollections = " + huge +
        "\n[BirdFlocks]\nNumberOfBirdFlocks = " + huge +
        "\n[BirdFlock1]\nLoopingSpline = Loop\nNumFlyingBirds = " + huge +
        "\n[Triggers]\nNumberOfTriggers = " + huge + "\n[Trigger1]\nRadius = 1\nNumberOfActions = " + huge +
        "\n[Trigger1Action1]\nActionType = Reverb\n" + "[SunFlares]\nNumberOfSunFlares = " + huge +
        "\n[SunFlare2]\nTextureMap = glare\n";
    ASSERT_EQ(load(text), 1);
    platform::setTraceSink(previous);
    // Matrix toys 1 to 3 (the missing second from defaults), one of each other kind, the
    // bird path as a toy of its own.
    EXPECT_EQ(toys().toyCount(), 3 + 1 + 1 + 1 + 1 + 1);
    ASSERT_EQ(toys().triggerCount(), 1);
    EXPECT_EQ(toys().trigger(0)->actionCount(), 1);
    ASSERT_NE(engine::BirdManagerToy::current, nullptr);
    EXPECT_EQ(engine::BirdManagerToy::current->birdCount(), 1 + engine::BirdManagerToy::MaxFlockBirds);
    EXPECT_EQ(engine::BirdManagerToy::current->sounds.size(), 1u);
    EXPECT_EQ(loader.collectionCount(), 0);
    EXPECT_EQ(scene.sunFlares().size(), 1u) << "the second of two sun flares";
    ASSERT_EQ(engine::BirdManagerToy::current->perches.size(), 1u);
    EXPECT_EQ(engine::BirdManagerToy::current->perches[0].points.size(),
              static_cast<std::size_t>(engine::BirdManagerToy::MaxPerchPoints));
    auto* flag = dynamic_cast<engine::SequenceAnimatedToy*>(toys().findToy("Flag"));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->motions.size(), static_cast<std::size_t>(engine::SequenceAnimatedToy::MaxMotions));
    EXPECT_LE(flag->sequence.size(), static_cast<std::size_t>(engine::ParamFile::MaxLine));
    EXPECT_GE(warnings.size(), 16u) << "every cut count is reported";
}

TEST_F(Loading, MissingToySectionsGiveToysOfDefaults) {
    // With no section selected a key count reads as -1: the numbered keys of the first toy
    // must not be taken for present.
    ASSERT_EQ(
        load("[AnimatedToys]\nNumberOfAnimatedToys = 2\n[AnimatedToy2]\nName = Second\nDependentToy1 = x\n"
             "[SequenceAnimatedToys]\nNumberOfSequenceAnimatedToys = 2\n[SequenceAnimatedToy2]\nName = Flag\n"
             "[Triggers]\nNumberOfTriggers = 2\n[Trigger2]\nRadius = 3\nNumberOfActions = 1\n"),
        1);
    EXPECT_EQ(toys().toyCount(), 4);
    EXPECT_STREQ(toys().toy(0)->name(), "");
    EXPECT_STREQ(toys().toy(1)->name(), "Second");
    EXPECT_EQ(toys().triggerCount(), 1) << "the first trigger, of defaults, has no shape";
    EXPECT_EQ(toys().trigger(0)->actionCount(), 0) << "no action section: bound to none";
}

TEST_F(Loading, SunFlaresPointFromTheirPositionToTheirTargetUnlessGivenADirection) {
    ToyFileSource f;
    ParamSectionSource given, aimed;
    given.set("TextureMap", "glare").set("LightDirection", engine::Vec3{0, -2, 0, 0}).set("Width", 64);
    given.set("Saturation", 1)
        .set("SaturationMinColor", "10,20,30")
        .set("SaturationMaxColor", "200,210,220,230");
    aimed.set("TextureMap", "glare2").set("Position", engine::Vec3{0, 10, 0, 1}).set("VertexColor", "1,2,3");
    aimed.set("Saturation", 1)
        .set("SaturationMinColorForZone1", "5,6,7")
        .set("SaturationMaxColorForZone1", "8,9,10");
    f.sunFlares = {given, aimed};
    std::string text = engine::writeToyFile(f);
    // The second of three is missing: it is skipped, and the third is read.
    const std::string second = "[SunFlare2]";
    text.replace(text.find(second), second.size(), "[SunFlare3]");
    text.replace(text.find("NumberOfSunFlares = 2"), 21, "NumberOfSunFlares = 3");
    ASSERT_EQ(load(text), 1);
    ASSERT_EQ(scene.sunFlares().size(), 2u);
    const engine::SunFlare& a = *scene.sunFlares()[0];
    EXPECT_EQ(a.parent(), worldRoot.get());
    EXPECT_FALSE(a.isActive()) << "a flare starts inactive";
    EXPECT_FLOAT_EQ(a.sunDirection.y, -1.0f);
    EXPECT_EQ(a.sprite.width, 64);
    EXPECT_EQ(a.sprite.material, "glare");
    EXPECT_EQ(a.retrieveMaterial, "flarezretrieve");
    EXPECT_EQ(a.sprite.colours[0], 0x00808080u) << "the vertex colour, alpha 0 until measured";
    EXPECT_EQ(a.maximumColours[0][3], 230);
    EXPECT_EQ(a.minimumColours[0][1], 20);
    const engine::SunFlare& b = *scene.sunFlares()[1];
    EXPECT_FLOAT_EQ(b.sunDirection.y, -1.0f) << "from (0, 10, 0) to the origin";
    EXPECT_EQ(b.sprite.colours[3], 0x00010203u);
    EXPECT_EQ(b.minimumColours[0][2], 7);
    EXPECT_EQ(b.maximumColours[0][0], 8);
    EXPECT_EQ(b.flags & engine::SunFlare::FlagColoursSet, engine::SunFlare::FlagColoursSet);
}

TEST_F(Loading, PhysicsCollectionsBindTheirSceneModels) {
    engine::CollectionFileSource barrel;
    ParamSectionSource part;
    part.set("Type", "RigidBody").set("Name", "Barrel").set("Weight", 80.0f).set("ResetTime", 4.0f);
    barrel.parts = {part};
    world.addFiles({{"barrel.pco", bytes(engine::writeCollectionFile(barrel))}});
    model("Barrel", "Barrel01");
    model("BARREL", "Barrel02");
    model("Crate", "Crate01");
    ToyFileSource f;
    ParamSectionSource single, group;
    single.set("Name", "Barrel");
    group.set("Name", "Crate").set("Type", "group");
    f.physicsCollections = {single, group};
    ASSERT_EQ(load(engine::writeToyFile(f)), 1);
    ASSERT_EQ(loader.collectionCount(), 2) << "one per barrel; the crate has no file and is released";
    EXPECT_EQ(scene.staticModels[0].used, 1);
    EXPECT_EQ(scene.staticModels[1].used, 1);
    EXPECT_EQ(scene.staticModels[2].used, 0);
    EXPECT_EQ(loader.collection(0)->parent(), worldRoot.get());
    int at = 0;
    EXPECT_EQ(loader.findPhysicsCollection("BAR", &at), loader.collection(1));
    EXPECT_EQ(at, 1);
    at = 0;
    EXPECT_EQ(loader.findPhysicsCollection("Bar", &at), loader.collection(0));
    EXPECT_EQ(loader.findPhysicsCollection("bar"), nullptr) << "this lookup keeps case";
    loader.setCollectionsResetTime("BARREL", -1.0f);
    EXPECT_EQ(loader.collection(0)->part(0)->parameters().resetTime, -1.0f);
    loader.startPhysicsCollections();
    EXPECT_FALSE(loader.collection(0)->ticking());
}

} // namespace
