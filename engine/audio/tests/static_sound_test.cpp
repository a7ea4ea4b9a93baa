// The placed world sounds: the level's ambient and world-node sounds made through the
// scene's sound maker from an audio file our writers make, the toy sounds of procedural cars
// and animated toys, and what the level's triggers reach of them by name.
#include "engine/audio/ambient_emitter.h"
#include "engine/audio/key_framed_anim_sound_emitter.h"
#include "engine/audio/pc/pc_sound_group.h"
#include "engine/audio/scene_sound_services.h"
#include "engine/audio/static_sound.h"
#include "engine/audio/tests/scape_test_support.h"
#include "engine/audio/velmiran_sound_emitter.h"
#include "engine/audio/world_sound_writer.h"
#include "engine/core/data/name_mask_table.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/scene_file_writer.h"
#include "engine/scene/static_model.h"
#include "engine/world/velmiran_object.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::FakeSound;
using test::point;

GameObject* makeGroup() {
    return new PCSoundGroup(true);
}

ParamSectionSource sectionOf(const PlacedSoundSource& sound) {
    ParamSectionSource keys;
    EXPECT_TRUE(writePlacedSoundSection(keys, sound));
    return keys;
}

class PlacedSoundTest : public test::ScapeTest {
protected:
    void SetUp() override {
        ScapeTest::SetUp();
        previousMaker = setSceneSoundMaker(makePlacedSound);
        previousGroupMaker = setSceneSoundGroupMaker(makeGroup);
        addZone(point(0, 0, 0));
    }
    void TearDown() override {
        if (scene) scene->release();
        setSceneSoundMaker(previousMaker);
        setSceneSoundGroupMaker(previousGroupMaker);
        ScapeTest::TearDown();
    }
    // A section of the given text, selected.
    std::unique_ptr<ParamFile> section(const PlacedSoundSource& sound, const char* name = "S") {
        std::string text;
        writeParamSection(text, name, sectionOf(sound));
        auto file = test::paramText(text);
        file->selectSection(name);
        return file;
    }
    BasicScene& loadScene(const AudioFileSource& audio) {
        PakWriter writer;
        writer.add("data\\level.aud", test::bytesOf(writeAudioFile(audio)));
        files.addPak(writer, "level" + std::to_string(++paks) + ".pak");
        scene = new BasicScene(true);
        EXPECT_EQ(scene->openAudioFile("level"), 1);
        scene->loadSounds();
        scene->closeAudioFile();
        return *scene;
    }

    test::FileSystemFixture files;
    int paks = 0;
    BasicScene* scene = nullptr;
    SceneSoundMaker previousMaker = nullptr;
    SceneSoundGroupMaker previousGroupMaker = nullptr;
};

TEST_F(PlacedSoundTest, AnAmbientSoundNeedsItsFilesAndPlaysItsCandidatesAtItsInterval) {
    PlacedSoundSource none;
    none.cycleTime = 2.5f;
    AmbientSound empty;
    EXPECT_EQ(empty.load(*section(none), "", group, nullptr, nullptr), 0) << "no \"NumSounds\", no file";
    EXPECT_EQ(empty.emitter(), nullptr);

    PlacedSoundSource one = none;
    one.soundFiles = {"birds.wav"};
    one.position = point(0, 0, 40);
    one.refName = "Birds";
    AmbientSound birds;
    ASSERT_EQ(birds.load(*section(one), "", group, nullptr, nullptr), 1);
    AmbientEmitter* e = birds.ambientEmitter();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->candidates().size(), 1u);
    EXPECT_EQ(e->interval(), 2.5f);
    EXPECT_EQ(e->position().z, 40.0f);
    EXPECT_EQ(e->id(), 10) << "the default priority";
    EXPECT_EQ(birds.refName, "Birds");
    EXPECT_EQ(birds.kindBit(), classMaskTable().getMask("AmbientSound"));

    PlacedSoundSource list = none;
    list.soundFiles = {"a.wav", "b.wav", "c.wav"};
    list.looping = true;
    list.priority = 3;
    AmbientSound three;
    ASSERT_EQ(three.load(*section(list), "", group, nullptr, nullptr), 1);
    EXPECT_EQ(three.ambientEmitter()->candidates().size(), 3u);
    EXPECT_EQ(three.emitter()->flags(), SoundEmitter::FlagNoMovementVelocity | SoundEmitter::FlagLooping);
    EXPECT_EQ(three.emitter()->id(), 3);
}

TEST_F(PlacedSoundTest, AWorldNodeSoundRetriggersInWholeSecondsAndPlaysOncePerApproach) {
    PlacedSoundSource s;
    s.soundFiles = {"chime.wav"};
    s.position = point(0, 0, 100);
    s.cycleTime = 2.7f;
    s.rolloffFactor = 0.5f;
    s.maxDistance = 300.0f;
    VelmiranSound cycling;
    ASSERT_EQ(cycling.load(*section(s), "", group, nullptr, nullptr), 1);
    auto* e = dynamic_cast<VelmiranSoundEmitter*>(cycling.emitter());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->retriggerInterval(), 2.0f);
    EXPECT_EQ(e->params3D().rolloffFactor, 0.5f);
    EXPECT_EQ(e->nodeName(), "body") << "the default node, not found without an object";
    EXPECT_EQ(e->position().z, 100.0f) << "it stays at its position";

    PlacedSoundSource once;
    once.soundFiles = {"gong.wav"};
    once.position = point(0, 0, 50);
    once.oneShot = true;
    once.resetWhenInaudible = true;
    once.maxDistance = 300.0f;
    VelmiranSound gong;
    ASSERT_EQ(gong.load(*section(once), "", group, nullptr, nullptr), 1);
    EXPECT_EQ(gong.emitter()->triggerDistance(), 20.0f);
    FakeSound* sound = fake("gong.wav");
    for (int approach = 1; approach <= 2; ++approach) {
        moveZone(0, point(0, 0, 10));
        step();
        EXPECT_EQ(sound->plays, approach - 1) << "40 away: not within 20";
        moveZone(0, point(0, 0, 40));
        step();
        sound->finish();
        step();
        EXPECT_EQ(sound->plays, approach);
    }

    PlacedSoundSource missing;
    missing.position = point(1, 2, 3);
    VelmiranSound nothing;
    EXPECT_EQ(nothing.load(*section(missing), "", group, nullptr, nullptr), 0);
}

TEST_F(PlacedSoundTest, TheLevelsSoundsAreMadeByTheSceneAndFoundByTheFirstReferenceName) {
    PlacedSoundSource wind;
    wind.soundFiles = {"wind.wav"};
    wind.refName = "Gate";
    PlacedSoundSource bell;
    bell.soundFiles = {"bell.wav"};
    bell.refName = "gate";
    AudioFileSource audio;
    audio.ambientSounds = {sectionOf(wind)};
    audio.velmiranSounds = {ParamSectionSource{}, sectionOf(bell)}; // the first section is missing its file
    BasicScene& level = loadScene(audio);
    ASSERT_EQ(level.sounds().size(), 3u);
    auto* first = dynamic_cast<AmbientSound*>(level.sounds()[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->loaded, 1);
    EXPECT_EQ(dynamic_cast<VelmiranSound*>(level.sounds()[1])->emitter(), nullptr)
        << "kept without an emitter";
    EXPECT_NE(dynamic_cast<VelmiranSound*>(level.sounds()[2])->emitter(), nullptr);
    EXPECT_EQ(first->emitter()->group(), level.soundGroup()) << "in the scene's own group";

    SceneSoundServices services;
    SceneSoundEmitter* found = services.placedSoundEmitter("GATE");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, first->sceneEmitter()) << "the first listed";
    EXPECT_EQ(services.placedSoundEmitter("nobody"), nullptr);

    found->disable();
    EXPECT_FALSE(first->emitter()->isEnabled());
    EXPECT_EQ(found->isPlaying(), 0);
    found->activate();
    found->fadeIn();
    EXPECT_EQ(found->state(), SceneSoundEmitter::StatePlaying);
    found->fadeOut(300);
    EXPECT_FALSE(first->emitter()->isEnabled());

    // The scene's reset puts the ambient sound back at full volume and switches it on.
    first->emitter()->setVolumeAll(10);
    level.resetState();
    EXPECT_EQ(first->emitter()->getLastSound()->getVolume(), 100);
    EXPECT_TRUE(first->emitter()->isEnabled());

    const std::size_t registered = scape().emitters().size();
    scene->release();
    scene = nullptr;
    EXPECT_EQ(scape().emitters().size(), registered - 2) << "the level's emitters go with it";
    step();
}

TEST_F(PlacedSoundTest, AnAnimatedToysSoundFollowsItsToyAndAConfiguredOneIsKeyFramed) {
    KeyFrameSoundSource config;
    config.sounds = {{"creak.wav", false, true}};
    config.startPoints = {{1, 0.2f}};
    PakWriter writer;
    writer.add("data\\Aud\\gate.kfe", test::bytesOf(writeKeyFrameSoundConfig(config)));
    files.addPak(writer);

    PlacedSoundSource hum;
    hum.soundFiles = {"hum.wav"};
    hum.motionName = "Open";
    hum.startTime = 0.5f;
    hum.attachToObject = "hinge";
    PlacedSoundSource creak;
    creak.soundFiles = {"unused.wav"};
    creak.configFile = "gate.kfe";
    std::string text;
    writeParamSection(text, "ToySound_Hum", sectionOf(hum));
    writeParamSection(text, "ToySound_Creak", sectionOf(creak));
    auto file = test::paramText(text);

    SceneSoundServices services;
    std::unique_ptr<ToySound> plain = services.loadToySound(*file, "Hum");
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->motionName(), "Open");
    EXPECT_EQ(plain->startTime(), 0.5f);
    EXPECT_EQ(plain->configurable(), 0);
    auto* toy = new VelmiranObject(true);
    auto* hinge = new VelmiranObject(true);
    hinge->setName("Hinge");
    toy->addChild(hinge);
    hinge->setLocalPosition(5, 0, 0);
    plain->attachTo(toy);
    auto& humSound = dynamic_cast<AnimatedToySound&>(*plain);
    auto* emitter = dynamic_cast<VelmiranSoundEmitter*>(humSound.StaticSound::emitter());
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->node(), hinge);
    EXPECT_EQ(emitter->position().x, 5.0f);
    EXPECT_EQ(emitter->id(), 5);
    EXPECT_EQ(plain->emitter()->isPlaying(), 1) << "made inactive, then enabled";

    std::unique_ptr<ToySound> configured = services.loadToySound(*file, "Creak");
    ASSERT_NE(configured, nullptr);
    EXPECT_EQ(configured->configurable(), 1);
    auto& creakSound = dynamic_cast<AnimatedToySound&>(*configured);
    EXPECT_EQ(creakSound.kindBit(), classMaskTable().getMask("ConfigurableAnimatedToySound"));
    auto* keyFramed = dynamic_cast<KeyFramedAnimSoundEmitter*>(creakSound.StaticSound::emitter());
    ASSERT_NE(keyFramed, nullptr);
    EXPECT_EQ(keyFramed->entries().size(), 1u);
    EXPECT_EQ(fake("unused.wav"), nullptr) << "no sound of its own beyond the configuration's";

    EXPECT_EQ(services.loadToySound(*file, "Absent"), nullptr);
    const std::size_t registered = scape().emitters().size();
    plain.reset();
    configured.reset();
    EXPECT_EQ(scape().emitters().size(), registered - 2) << "a toy sound takes its emitter out of the scape";
    toy->release();
}

TEST_F(PlacedSoundTest, AProceduralCarsSoundFollowsTheCarItIsBoundTo) {
    PlacedSoundSource engine;
    engine.soundFiles = {"motor.wav"};
    engine.looping = true;
    std::string text;
    writeParamSection(text, "ToySound_Motor", sectionOf(engine));
    auto file = test::paramText(text);
    CarProceduralSound sound;
    ASSERT_EQ(sound.load(*file, "Motor", group, nullptr, nullptr), 1);
    EXPECT_EQ(fake("motor.wav")->creationFlags() & SoundFlagLooping, SoundFlagLooping);
    auto* car = new VelmiranObject(true);
    car->setName("body");
    car->setLocalPosition(0, 0, 60);
    sound.rebind(car);
    EXPECT_EQ(sound.emitter()->position().z, 60.0f);
    CarProceduralSound absent;
    EXPECT_EQ(absent.load(*file, "Horn", group, nullptr, nullptr), 0);
    car->release();
}

TEST_F(PlacedSoundTest, ATriggersSoundIsAnEmitterOfTheScenesGroup) {
    BasicScene& level = loadScene({});
    SceneSoundServices services;
    TriggerSoundRequest request;
    request.fileName = "alarm.wav";
    request.positional = 1;
    request.position = point(0, 0, 30);
    request.maxDistance = 80.0f;
    request.flags = 0x81;
    request.oneShotDistance = 80.0f;
    request.volume = 70;
    SceneSoundEmitter* e = services.createTriggerEmitter(request);
    ASSERT_NE(e, nullptr);
    FakeSound* alarm = fake("alarm.wav");
    EXPECT_EQ(alarm->group(), level.soundGroup());
    EXPECT_EQ(alarm->getVolume(), 70);
    step();
    EXPECT_EQ(alarm->plays, 0) << "made disabled";
    e->reset();
    e->enable();
    step();
    EXPECT_EQ(alarm->plays, 1);
    EXPECT_EQ(e->state(), SceneSoundEmitter::StatePlaying);

    std::unique_ptr<OneShotSceneSound> call = services.loadSound("tweet.wav");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->placeAt(point(0, 0, 150), 100.0f), 0) << "out of range of every listener";
    EXPECT_EQ(call->placeAt(point(0, 0, 50), 100.0f), 1);
    call->play();
    EXPECT_EQ(fake("tweet.wav")->plays, 1);
}

} // namespace
} // namespace engine
