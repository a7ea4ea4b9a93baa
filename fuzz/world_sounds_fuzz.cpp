// Fuzzes the world's sound files: the input is read as a level's audio file (its placed
// sounds), a toy file's sounds ("ToySound_<name>"), a key-frame sound configuration, a
// response emitter, a stadium's crowd tiers, "Aud\event.aud" and the activity sound file,
// against one real sound; then the scape runs a few frames and race events reach the crowd
// and the activity sounds.
#include "engine/audio/aural_scape.h"
#include "engine/audio/game/qv_activity_sounds.h"
#include "engine/audio/game/qv_crowd_audio.h"
#include "engine/audio/game/qv_environment_sounds.h"
#include "engine/audio/response_emitter.h"
#include "engine/audio/scene_sound_services.h"
#include "engine/core/data/param_file.h"
#include "engine/core/virtual_network.h"
#include "engine/race/racer_record.h"
#include "engine/race/vehicle_event_record.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/scene_sound.h"
#include "fuzz/audio_fuzz_support.h"

#include <algorithm>
#include <cstring>

namespace {

struct Sender : engine::VNObject {
    explicit Sender(std::uint32_t groups) : VNObject(groups) {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    PCSoundInterface* sound = fuzz::soundInterface();
    if (!sound || !sound->auralScape()) return 0;
    const std::vector<std::uint8_t>& real = fuzz::someSoundFile();
    PakWriter writer;
    writer.add("data\\level.aud", fuzz::bytesOf(data, size));
    writer.add("data\\Aud\\input.cfg", fuzz::bytesOf(data, size));
    writer.add("data\\Aud\\a.wav", real);
    fuzz::FuzzFileSystem files(writer);
    fuzz::FuzzGroup group;
    ParamFile file;
    if (!file.load("level.aud")) return 0;

    VirtualNetwork bus(true);
    AuralScape& scape = *sound->auralScape();
    fuzz::FuzzListener listener(scape);
    {
        auto* scene = new BasicScene(true);
        if (scene->openAudioFile("level")) {
            scene->loadSounds();
            scene->closeAudioFile();
        }
        SceneSoundServices services;
        std::vector<std::unique_ptr<ToySound>> toys;
        for (int i = 0; i < file.sectionCount() && i < 32; ++i) {
            char name[128];
            if (!file.sectionName(i, name, sizeof name) || std::strncmp(name, "ToySound_", 9) != 0) continue;
            if (auto toy = services.loadToySound(file, name + 9)) toys.push_back(std::move(toy));
        }
        for (const SceneSound* s : scene->sounds())
            if (SceneSoundEmitter* e = services.placedSoundEmitter(s->refName.c_str())) {
                e->reset();
                e->enable();
            }
        scape.createKeyFramedEmitter("input.cfg", nullptr, "body", nullptr, group.group, nullptr, nullptr,
                                     &listener.ear, &listener.ear, true, 5, 0, 20.0f, 100.0f, 0, false);
        auto* response = new ResponseEmitter(group.group, 0, true, true);
        response->load("input.cfg", "");
        for (int n = 1; n <= 4; ++n)
            response->trigger(n, n % 2 != 0, n > 2);

        std::vector<std::unique_ptr<QvCrowdAudio>> tiers;
        file.selectSection(QvCrowdAudio::Section);
        const int count = std::min(readParamInt(file, "NumTiers", 0), 4);
        for (int t = 0; t < count; ++t) {
            tiers.push_back(std::make_unique<QvCrowdAudio>());
            tiers.back()->load(group.group, file, scene, t);
        }
        if (!tiers.empty()) tiers.front()->activate();
        auto* activity = new QvActivitySounds(true, 0);
        activity->load(file, group.group);
        activity->setSoundFlags(0x3FF);
        activity->activate();
        Vec3 at{0, 0, 5, 1};
        std::int32_t wreck = 13;
        auto* environment = new QvEnvironmentSounds(true, group.group, scene);
        if (!environment->load(file, &at, &wreck, 1)) {
            environment->release();
            environment = nullptr;
        }

        Sender vehicle(0x1), activitySender(0x4);
        RacerRecord racer;
        racer.flags = RacerRecord::FlagLocalPlayer;
        racer.raceTime = 10.0f;
        racer.position = 1;
        VehicleEventRecord event;
        event.racer = &racer;
        event.flag = 1;
        for (int frame = 0; frame < 10; ++frame) {
            bus.send(&vehicle, 8, 3 + frame % 9, &event, 0);
            bus.send(&activitySender, 1, 3 + frame * 3 % 25, &racer, 0);
            if (environment) environment->tick(1.0f / 30.0f);
            wreck = frame > 4 ? 0 : 13;
            group.group->tick(1.0f / 30.0f);
            scape.tick(1.0f / 30.0f);
        }
        if (environment) environment->release();
        activity->release();
        tiers.clear();
        response->release();
        toys.clear();
        scene->release();
    }
    return 0;
}
