#include "engine/audio/scene_sound_services.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_emitter.h"
#include "engine/audio/sound_group.h"
#include "engine/audio/sound_interface.h"
#include "engine/audio/static_sound.h"
#include "engine/audio/velmiran_sound_emitter.h"
#include "engine/scene/basic_scene.h"
#include "engine/world/velmiran_object.h"

namespace engine {
namespace {

// A sound played once where the caller puts it; it holds a reference, so the group may go
// first.
class PlacedOneShot : public OneShotSceneSound {
public:
    explicit PlacedOneShot(Sound* sound) : sound_(sound) { sound_->addRef(); }
    ~PlacedOneShot() override { sound_->release(); }
    int placeAt(const Vec3& position, float range) override {
        AuralScape* scape = currentAuralScape();
        const Vec3 still{0.0f, 0.0f, 0.0f, 1.0f};
        return scape && scape->positionSound(sound_, position, still, 1.0f, range) ? 1 : 0;
    }
    void play() override { sound_->play(0); }

private:
    Sound* sound_;
};

} // namespace

SceneSoundServices::SceneSoundServices() = default;
SceneSoundServices::~SceneSoundServices() = default;

SoundGroup* SceneSoundServices::sceneGroup() {
    BasicScene* scene = BasicScene::current;
    return scene ? dynamic_cast<SoundGroup*>(scene->soundGroup()) : nullptr;
}

SceneSoundEmitter* SceneSoundServices::createTriggerEmitter(const TriggerSoundRequest& request) {
    AuralScape* scape = currentAuralScape();
    if (!scape || !request.fileName || !*request.fileName) return nullptr;
    Sound3DParams params;
    params.minDistance = request.minDistance;
    params.maxDistance = request.maxDistance;
    const bool nonPositional = request.positional == 0;
    SoundEmitter* emitter = nullptr;
    if (request.attachTo)
        emitter = scape->createVelmiranEmitter(request.attachTo->getName(), request.attachTo, sceneGroup(),
                                               request.fileName, &params, &request.position, &ZeroPoint,
                                               false, 0, request.flags, request.oneShotDistance, 100.0f, 0.0f,
                                               0, nonPositional);
    else
        emitter =
            scape->createEmitter(sceneGroup(), request.fileName, &params, &request.position, &ZeroPoint,
                                 false, 0, request.flags, request.oneShotDistance, 100.0f, 0, nonPositional);
    if (!emitter) return nullptr;
    emitter->setVolumeAll(request.volume);
    triggerEmitters_.push_back(std::make_unique<SceneEmitterLink>(emitter));
    return triggerEmitters_.back().get();
}

SceneSoundEmitter* SceneSoundServices::placedSoundEmitter(const char* name) {
    BasicScene* scene = BasicScene::current;
    auto* sound = scene ? dynamic_cast<StaticSound*>(scene->findSound(name)) : nullptr;
    return sound ? sound->sceneEmitter() : nullptr;
}

std::unique_ptr<ToySound> SceneSoundServices::loadToySound(ParamFile& file, const char* name) {
    auto sound = std::make_unique<AnimatedToySound>();
    if (!sound->load(file, name, sceneGroup(), BasicScene::current, nullptr)) return nullptr;
    return sound;
}

std::unique_ptr<OneShotSceneSound> SceneSoundServices::loadSound(const char* fileName) {
    SoundInterface* system = SoundInterface::instance();
    if (!system || !fileName) return nullptr;
    Sound* sound = system->createSound(sceneGroup(), fileName, SoundFlagStatic | SoundFlag3D,
                                       SoundControlVolume, nullptr, 0);
    if (!sound) return nullptr;
    auto placed = std::make_unique<PlacedOneShot>(sound);
    // Without a group the one-shot's reference is the only one.
    if (!sound->group()) sound->release();
    return placed;
}

} // namespace engine
