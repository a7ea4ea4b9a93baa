// The race world's sounds: each car's own emitters from its sound file, the player's rumble
// and cannon of the open world, the race's event sounds and a stadium's crowd, all let go
// before the world's vehicles and the groups' sounds.
#include "engine/audio/aural_scape.h"
#include "engine/audio/game/qv_activity_sounds.h"
#include "engine/audio/game/qv_audio_manager.h"
#include "engine/audio/game/qv_crowd_audio.h"
#include "engine/audio/game/qv_environment_sounds.h"
#include "engine/audio/listener_zone.h"
#include "engine/audio/pc/pc_sound_group.h"
#include "engine/audio/sound_interface.h"
#include "engine/core/data/param_file.h"
#include "engine/physics/collision_material_table.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/world/qv_pools.h"
#include "game/shell/world/qv_scene.h"
#include "game/shell/world/qv_world.h"
#include "game/shell/world/track_view.h"
#include "game/vehicles/qv_vehicle.h"

namespace game {
namespace {

constexpr const char* MaterialFile = "Col\\template.cmt";

} // namespace

// What the world sounds need of the game: the practice race is never a network game and the
// music is the audio manager's.
class QvWorld::Sounds : public engine::QvEnvironmentSoundsHost {
public:
    explicit Sounds(engine::QvAudioManager& a) : audio(a) {}
    bool networkGameRunning() const override { return false; }
    bool noMusic() const override { return false; }
    std::int32_t musicVolume() const override { return 100; }
    engine::QvAudioManager* audioManager() const override { return &audio; }

    engine::QvAudioManager& audio;
    engine::GameObject* node = nullptr;
    engine::QvActivitySounds* activity = nullptr;       // the node's
    engine::QvEnvironmentSounds* environment = nullptr; // the node's
    std::vector<std::unique_ptr<engine::QvCrowdAudio>> crowd;
    // The surfaces' drive-on sounds the cars' tires play.
    engine::CollisionMaterialTable* materials = nullptr; // owned
};

void QvWorld::createSounds() {
    engine::SoundInterface* system = engine::SoundInterface::instance();
    engine::AuralScape* scape = system ? system->auralScape() : nullptr;
    if (!scape) return;
    engine::SoundGroup* effects = audio_->group(engine::QvAudioManager::GroupEffects);
    engine::SoundGroup* engines = audio_->group(engine::QvAudioManager::GroupEngines);
    sounds_ = new Sounds(*audio_);
    sounds_->materials = new engine::CollisionMaterialTable();
    engine::CollisionMaterialTable& materials = *sounds_->materials;
    for (int m = 1; m <= engine::CollisionMaterialTable::MaterialCount; ++m)
        materials.markMaterialUsed(m);
    materials.enabled = 1;
    if (materials.openFile(MaterialFile)) materials.readTable();
    materials.closeFile();
    for (QvVehicle* v : vehicles_)
        v->makeSounds(*scape, engines, effects, &materials);

    // Without a camera (a race run headless) the player's vehicle hears.
    QvVehicle* mine = playerVehicle();
    if (!camera_ && mine && scape->listenerZoneCount() > 0)
        if (engine::ListenerZone* zone = scape->listenerZone(0))
            zone->setSources(&mine->worldPosition, &mine->forwardAxis, &mine->upAxis);

    sounds_->node = group();
    engine::ParamFile file;
    // A stadium's crowd, tier by tier, from its scene file's sections the track kept.
    if (engine::ParamFile* sections = track_->crowdSections()) {
        sections->selectSection(engine::QvCrowdAudio::Section);
        const int tiers = engine::readParamInt(*sections, "NumTiers", 0);
        for (int t = 0; t < tiers && t < 16; ++t) {
            auto crowd = std::make_unique<engine::QvCrowdAudio>();
            if (!crowd->load(audio_->group(engine::QvAudioManager::GroupCrowd), *sections, track_->scene(),
                             t))
                break;
            crowd->activate();
            sounds_->crowd.push_back(std::move(crowd));
        }
    }
    // The world's and the race's event sounds, read once; a file that cannot be read leaves
    // both without their sounds.
    const bool events = file.load(engine::QvEnvironmentSounds::FileName);
    // A stadium has its crowd instead of the open world's edge.
    const QvScene* race = track_->raceScene();
    const bool stadium = race ? race->inStadium != 0 : !sounds_->crowd.empty();
    if (!stadium && mine && track_->scene() && events) {
        auto* environment = new engine::QvEnvironmentSounds(true, effects, track_->scene());
        if (environment->load(file, &mine->worldPosition, &mine->wreckKind, 1)) {
            environment->setHost(sounds_);
            sounds_->node->addChild(environment, engine::EventAll);
            sounds_->environment = environment;
        } else {
            environment->release();
        }
    }
    // One set of event sounds for each local player; without the file they have no sounds.
    activitySoundPool_ = new QvActivitySoundPool(true);
    addChild(activitySoundPool_, 0);
    activitySoundPool_->setup(events ? &file : nullptr, 1, effects);
    if (engine::QvActivitySounds* events = activitySoundPool_->acquire()) {
        events->setSoundFlags(activity_->audioFlags);
        sounds_->activity = events;
    }
    // The sounds of the name table load together, each file once.
    system->loadPendingSounds();
}

engine::QvActivitySounds* QvWorld::activitySounds() const {
    return sounds_ ? sounds_->activity : nullptr;
}

engine::QvEnvironmentSounds* QvWorld::environmentSounds() const {
    return sounds_ ? sounds_->environment : nullptr;
}

int QvWorld::crowdTiers() const {
    return sounds_ ? static_cast<int>(sounds_->crowd.size()) : 0;
}

void QvWorld::releaseSounds() {
    // The cars' surface emitters let go of the table first.
    for (QvVehicle* v : vehicles_)
        if (v) v->releaseSounds();
    if (sounds_) {
        for (const auto& crowd : sounds_->crowd)
            crowd->deactivate();
        if (sounds_->activity && activitySoundPool_) activitySoundPool_->release(sounds_->activity);
        sounds_->node->detach();
        sounds_->node->release();
        if (sounds_->materials) sounds_->materials->release();
        delete sounds_;
        sounds_ = nullptr;
    }
}

} // namespace game
