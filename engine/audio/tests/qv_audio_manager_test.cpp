// The game audio manager: its six groups, which of them each pause and stop reaches (the
// scene's group included), the music level, the stream pool stepped by its tick, and the
// listener zones it creates, binds to the players' cameras and updates.
#include "engine/audio/audio_list_writer.h"
#include "engine/audio/aural_scape.h"
#include "engine/audio/game/qv_audio_manager.h"
#include "engine/audio/listener_zone.h"
#include "engine/audio/pc/pc_music.h"
#include "engine/audio/tests/audio_test_support.h"
#include "engine/core/data/string_table.h"
#include "engine/render/camera.h"
#include "engine/scene/basic_scene.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::AudioTest;

// The zones of a scape: at most two, and a record of every update asked for.
class FakeScape : public AuralScape {
public:
    struct Update {
        int index;
        float seconds;
        bool teleported;
    };
    ListenerZone* addListenerZone(float, float) override {
        if (zones.size() == 2) return nullptr;
        zones.push_back(std::make_unique<ListenerZone>());
        return zones.back().get();
    }
    void destroyListenerZones() override { zones.clear(); }
    int listenerZoneCount() const override { return static_cast<int>(zones.size()); }
    ListenerZone* listenerZone(int index) const override {
        return zones[static_cast<std::size_t>(index)].get();
    }
    int updateListenerZone(int index, float seconds, bool teleported) override {
        updates.push_back({index, seconds, teleported});
        return 1;
    }
    std::vector<std::unique_ptr<ListenerZone>> zones;
    std::vector<Update> updates;
};

class ScapeSoundInterface : public PCSoundInterface {
public:
    ScapeSoundInterface() : PCSoundInterface(nullptr) {}
    FakeScape* useFakeScape() {
        releaseScape();
        auto* fake = new FakeScape;
        scape_ = fake;
        return fake;
    }
};

class QvAudioManagerTest : public AudioTest {
protected:
    void open() {
        auto system = std::make_unique<ScapeSoundInterface>();
        ASSERT_EQ(system->init(4, 44100, 1, 16, 0), 0);
        scape = system->useFakeScape();
        scape->deactivate();
        sound = std::move(system);
        manager = new QvAudioManager(true);
        manager->initialize();
    }
    void TearDown() override {
        if (scene) scene->release();
        if (manager) manager->release();
        AudioTest::TearDown();
    }
    // One looping static sound playing in the group.
    PCSound* playIn(SoundGroup* g) {
        auto* s = static_cast<PCSound*>(
            sound->createSound(g, "tone.wav", SoundFlagStatic | SoundFlagLooping, 1, nullptr, 0));
        EXPECT_NE(s, nullptr);
        if (s) {
            EXPECT_EQ(s->play(0), 1);
        }
        return s;
    }
    // A scene whose audio file gives it its sound group.
    SoundGroup* makeScene() {
        scene = new BasicScene(true);
        EXPECT_EQ(scene->openAudioFile("scene"), 1);
        scene->loadSounds();
        scene->closeAudioFile();
        return dynamic_cast<SoundGroup*>(scene->soundGroup());
    }
    void addFiles() {
        addSound("tone.wav", test::toneFile(440, 0.2));
        addFile("scene.aud", test::bytesOf("[Sounds]\nNumAmbientSounds = 0\n"));
        MusicListSource list;
        list.songs.resize(2);
        list.songs[0].fileName = "Music\\a";
        list.songs[1].fileName = "Music\\b";
        list.playlists = {{"Mine", {2}}};
        addSound("Music\\music.pb", test::bytesOf(writeMusicList(list)));
        addSound("Music\\a.wav", test::toneFile(300, 1.0));
        addSound("Music\\b.wav", test::toneFile(400, 1.0));
        addFile("AppStart\\AudioStr.txt", test::bytesOf(writeSoundNameList({"tone.wav"})));
    }

    FakeScape* scape = nullptr;
    QvAudioManager* manager = nullptr;
    BasicScene* scene = nullptr;
};

TEST_F(QvAudioManagerTest, InitialisationMakesSixTickedGroupsAndStartsTheScape) {
    addFiles();
    mount();
    open();
    int children = 0;
    for (GameObject* c = manager->firstChild(); c; c = c->nextSibling()) {
        ++children;
        EXPECT_EQ(c->eventMask(), EventTick);
    }
    EXPECT_EQ(children, QvAudioManager::GroupCount);
    for (int i = 0; i < QvAudioManager::GroupCount; ++i) {
        ASSERT_NE(manager->group(i), nullptr);
        EXPECT_EQ(manager->group(i)->getVolume(), QvAudioManager::DefaultGroupVolumes[i]);
        EXPECT_TRUE(manager->group(i)->isActive());
    }
    EXPECT_TRUE(scape->isActive());
    EXPECT_FALSE(scape->startingUp());

    manager->loadStreamLists();
    ASSERT_NE(sound->nameTable(), nullptr);
    EXPECT_EQ(sound->nameTable()->find("aud\\tone"), 0);
    manager->loadMusic();
    ASSERT_NE(manager->music(), nullptr);
    EXPECT_EQ(manager->music()->songCount(), 2);
    EXPECT_EQ(manager->music()->track()->group(), manager->group(QvAudioManager::GroupMusic));
}

TEST_F(QvAudioManagerTest, PausesReachTheirGroupsAndTheScenes) {
    addFiles();
    mount();
    open();
    manager->loadMusic();
    SoundGroup* sceneGroup = makeScene();
    ASSERT_NE(sceneGroup, nullptr) << "the scene's sounds play in a group of the device";
    ASSERT_EQ(QvAudioManager::sceneGroup(), sceneGroup);
    std::vector<PCSound*> sounds;
    for (int i = 0; i < QvAudioManager::GroupCount; ++i)
        sounds.push_back(playIn(manager->group(i)));
    PCSound* inScene = playIn(sceneGroup);
    PCMusic* music = manager->music();
    ASSERT_EQ(music->playSong(0, true), 1);
    manager->tick(0.01f);
    manager->tick(0.01f);
    ASSERT_EQ(music->track()->getStatus(), SoundPlaying);

    auto playing = [&](int i) { return sounds[static_cast<std::size_t>(i)]->getStatus() == SoundPlaying; };
    manager->pauseGameSounds(true, false);
    for (int i : {1, 4, 5})
        EXPECT_FALSE(playing(i)) << i;
    for (int i : {0, 2, 3})
        EXPECT_TRUE(playing(i)) << i;
    EXPECT_EQ(inScene->getStatus(), SoundStopped);
    EXPECT_TRUE(music->isPlaying());
    manager->pauseGameSounds(true, true);
    EXPECT_FALSE(playing(0));
    EXPECT_TRUE(music->isSongPaused());
    EXPECT_TRUE(playing(2) && playing(3)) << "the interface sounds and the menu music play on";
    manager->pauseGroup(0, false);
    EXPECT_TRUE(playing(0));
    EXPECT_TRUE(music->isPlaying());
    manager->pauseGameSounds(false, true);
    for (int i = 0; i < QvAudioManager::GroupCount; ++i)
        EXPECT_TRUE(playing(i)) << i;

    manager->pauseAll(true);
    for (int i = 0; i < QvAudioManager::GroupCount; ++i)
        EXPECT_FALSE(playing(i)) << i;
    EXPECT_EQ(inScene->getStatus(), SoundStopped);
    manager->pauseAll(false);
    EXPECT_EQ(inScene->getStatus(), SoundPlaying);

    manager->stopGameSounds();
    for (int i : {0, 1, 4, 5})
        EXPECT_FALSE(playing(i)) << i;
    EXPECT_TRUE(playing(2) && playing(3));
    EXPECT_EQ(inScene->getStatus(), SoundStopped);

    manager->releaseGroupSounds(2);
    EXPECT_EQ(manager->group(2)->soundCount(), 0);
}

TEST_F(QvAudioManagerTest, MusicLevelBecomesTheSongsLevelFactor) {
    addFiles();
    mount();
    open();
    manager->loadMusic();
    PCMusic* music = manager->music();
    music->addPlaylist(music->createPlaylist("Other kind", 1));
    manager->group(0)->setVolume(70);
    manager->setMusicLevel(50);
    EXPECT_FLOAT_EQ(music->getSong(0)->level, 0.5f);
    EXPECT_FLOAT_EQ(music->getSong(1)->level, 0.5f);
    EXPECT_EQ(manager->group(0)->getVolume(), QvAudioManager::DefaultGroupVolumes[0]);
    EXPECT_EQ(music->volume(), 100);
    EXPECT_EQ(music->track()->effectiveVolume(), 50 * QvAudioManager::DefaultGroupVolumes[0] / 100)
        << "the current song plays at 50 of its group's level";
}

TEST_F(QvAudioManagerTest, TickStepsTheStreamPool) {
    addFiles();
    mount();
    open();
    auto* s = static_cast<PCSound*>(sound->createSound(manager->group(3), "tone.wav",
                                                       SoundFlagStreaming | SoundFlagLooping, 1, nullptr, 0));
    ASSERT_EQ(s->play(0), 1);
    EXPECT_EQ(s->getStatus(), SoundWaitingForSlot);
    manager->tick(0.01f);
    EXPECT_EQ(s->getStatus(), SoundPlaying);
}

TEST_F(QvAudioManagerTest, ListenerZonesFollowThePlayersCameras) {
    mount();
    open();
    manager->createListeners(3);
    ASSERT_EQ(scape->listenerZoneCount(), 2) << "the scape refuses a third zone";
    Camera first(true), second(true);
    Camera* cameras[] = {&first, &second};
    manager->bindListenersToCameras(cameras);
    EXPECT_EQ(scape->zones[1]->positionSource, &second.position);
    EXPECT_EQ(scape->zones[1]->frontSource, &second.forward);
    EXPECT_EQ(scape->zones[1]->topSource, &second.up);
    EXPECT_EQ(scape->zones[0]->positionSource, &first.position);

    manager->resetListener(0);
    manager->tick(0.02f);
    manager->tick(0.03f);
    ASSERT_EQ(scape->updates.size(), 4u);
    EXPECT_TRUE(scape->updates[0].teleported) << "a cut is not taken as listener velocity";
    EXPECT_FALSE(scape->updates[1].teleported);
    EXPECT_EQ(scape->updates[1].index, 1);
    EXPECT_FALSE(scape->updates[2].teleported) << "the tick after derives the velocity again";
    EXPECT_FLOAT_EQ(scape->updates[3].seconds, 0.03f);
    manager->resetListener(7); // no such zone: nothing

    manager->destroyListeners();
    EXPECT_EQ(scape->listenerZoneCount(), 0);
    manager->tick(0.01f);
    EXPECT_EQ(scape->updates.size(), 4u);
}

} // namespace
} // namespace engine
