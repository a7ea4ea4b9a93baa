#include "engine/audio/game/qv_audio_manager.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/listener_zone.h"
#include "engine/audio/pc/pc_music.h"
#include "engine/audio/pc/pc_sound_group.h"
#include "engine/audio/sound_interface.h"
#include "engine/render/camera.h"
#include "engine/scene/basic_scene.h"

namespace engine {
namespace {

AuralScape* scape() {
    SoundInterface* sound = SoundInterface::instance();
    return sound ? sound->auralScape() : nullptr;
}

} // namespace

QvAudioManager::QvAudioManager(bool active) : GameObject(active) {}

QvAudioManager::~QvAudioManager() {
    if (AuralScape* s = scape()) s->destroyListenerZones();
}

GameObject* QvAudioManager::initialize() {
    GameObject::initialize();
    createSoundGroups();
    if (AuralScape* s = scape()) {
        s->activate();
        s->clearStartingUp();
    }
    return this;
}

void QvAudioManager::createSoundGroups() {
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        PCSoundGroup*& group = groups_[i];
        if (group) continue;
        group = new PCSoundGroup(true);
        group->initialize();
        group->setVolume(DefaultGroupVolumes[i]);
        addChild(group, EventTick);
    }
}

void QvAudioManager::loadStreamLists() {
    SoundInterface* sound = SoundInterface::instance();
    if (!sound) return;
    sound->loadNameTable(NameListFile);
    sound->loadStreamBank((sound->audioFolder() + StreamBankFile).c_str());
}

void QvAudioManager::loadMusic() {
    if (music_) return;
    SoundInterface* sound = SoundInterface::instance();
    const std::string path = (sound ? sound->audioFolder() : std::string("Aud\\")) + MusicListFile;
    music_ = new PCMusic(groups_[GroupMusic], true);
    music_->loadSongList(path.c_str());
    addChild(music_, EventTick);
}

PCSoundGroup* QvAudioManager::group(int index) const {
    return index >= 0 && index < GroupCount ? groups_[static_cast<std::size_t>(index)] : nullptr;
}

SoundGroup* QvAudioManager::sceneGroup() {
    BasicScene* scene = BasicScene::current;
    return scene ? dynamic_cast<SoundGroup*>(scene->soundGroup()) : nullptr;
}

void QvAudioManager::releaseGroupSounds(int index) {
    if (PCSoundGroup* g = group(index)) g->releaseAll();
}

void QvAudioManager::pauseAll(bool paused) {
    for (PCSoundGroup* g : groups_)
        if (g) g->setPaused(paused);
    if (SoundGroup* scene = sceneGroup()) scene->setPaused(paused);
}

void QvAudioManager::pauseGroup(int index, bool paused) {
    if (PCSoundGroup* g = group(index)) g->setPaused(paused);
    if (index == GroupMusic && music_) music_->pause(paused);
}

void QvAudioManager::pauseGameSounds(bool paused, bool withMusic) {
    if (withMusic) pauseGroup(GroupMusic, paused);
    for (const int index : {GroupEffects, GroupEngines, GroupCrowd})
        if (PCSoundGroup* g = group(index)) g->setPaused(paused);
    if (SoundGroup* scene = sceneGroup()) scene->setPaused(paused);
}

void QvAudioManager::stopGameSounds() {
    for (const int index : {GroupMusic, GroupEffects, GroupEngines, GroupCrowd})
        if (PCSoundGroup* g = group(index)) g->stopAll();
    if (SoundGroup* scene = sceneGroup()) scene->stopAll();
}

void QvAudioManager::setMusicLevel(std::int32_t percent, std::int32_t) {
    const float level = static_cast<float>(percent) * 0.01f;
    if (music_)
        for (int i = 0; i < music_->playlistCount(); ++i)
            if (music_->getPlaylistType(i) == 0) music_->setPlaylistLevel(level, i);
    if (PCSoundGroup* g = group(GroupMusic)) g->setVolume(DefaultGroupVolumes[GroupMusic]);
    if (music_) music_->setVolume(100);
}

void QvAudioManager::createListeners(int count) {
    listenerResetFlags_.assign(static_cast<std::size_t>(count > 0 ? count : 0), 0);
    AuralScape* s = scape();
    for (int i = 0; s && i < count; ++i)
        s->addListenerZone(1.0f, 1.0f);
}

void QvAudioManager::bindListenersToCameras(std::span<Camera* const> cameras) {
    AuralScape* s = scape();
    if (!s) return;
    for (int i = 0; i < s->listenerZoneCount() && i < static_cast<int>(cameras.size()); ++i) {
        ListenerZone* zone = s->listenerZone(i);
        Camera* camera = cameras[static_cast<std::size_t>(i)];
        if (zone && camera) zone->setSources(&camera->position, &camera->forward, &camera->up);
    }
}

void QvAudioManager::resetListener(int index) {
    if (index >= 0 && index < static_cast<int>(listenerResetFlags_.size()))
        listenerResetFlags_[static_cast<std::size_t>(index)] = 1;
}

void QvAudioManager::updateListeners(float seconds) {
    AuralScape* s = scape();
    if (!s) return;
    for (int i = 0; i < s->listenerZoneCount(); ++i) {
        const bool reset = i < static_cast<int>(listenerResetFlags_.size()) &&
                           listenerResetFlags_[static_cast<std::size_t>(i)] != 0;
        s->updateListenerZone(i, seconds, reset);
        if (i < static_cast<int>(listenerResetFlags_.size()))
            listenerResetFlags_[static_cast<std::size_t>(i)] = 0;
    }
}

void QvAudioManager::destroyListeners() {
    if (AuralScape* s = scape()) s->destroyListenerZones();
    listenerResetFlags_.clear();
}

int QvAudioManager::tick(float seconds) {
    if (SoundInterface* sound = SoundInterface::instance()) sound->processStreams();
    updateListeners(seconds);
    return GameObject::tick(seconds);
}

} // namespace engine
