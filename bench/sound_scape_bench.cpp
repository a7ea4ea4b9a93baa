// The sound scape's cost per frame on the main thread: six vehicles' emitters (the engine's
// loops, four tires' surface sounds, the body and the suspension) driving around two
// listeners, and a stadium crowd of three tiers (one of them active, its reactions called
// every half second), ticked at 60 Hz through the sound interface on OpenAL Soft's null
// output. The budget is 0.5 ms a frame.
#include "engine/audio/aural_scape.h"
#include "engine/audio/car_engine_sound_emitter.h"
#include "engine/audio/game/qv_crowd_audio.h"
#include "engine/audio/listener_zone.h"
#include "engine/audio/material_sound_emitter.h"
#include "engine/audio/pc/pc_sound_group.h"
#include "engine/audio/pc/pc_sound_interface.h"
#include "engine/audio/pc/sound_file_writer.h"
#include "engine/audio/vehicle_body_sound_emitter.h"
#include "engine/audio/vehicle_sound_writer.h"
#include "engine/audio/vehicle_suspension_sound_emitter.h"
#include "engine/audio/world_sound_writer.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/data/param_file.h"
#include "engine/physics/collision_material_table.h"
#include "engine/physics/collision_material_writer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using namespace engine;

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> tone(double hz, double seconds) {
    PcmSound pcm;
    pcm.sampleRate = 22050;
    for (std::size_t i = 0; i < static_cast<std::size_t>(seconds * 22050); ++i)
        pcm.samples.push_back(static_cast<std::int16_t>(9000 * std::sin(6.283185307 * hz * i / 22050)));
    return writeSoundFile(pcm);
}

SoundListSection listOf(std::initializer_list<const char*> names) {
    SoundListSection list;
    for (const char* n : names)
        list.sounds.push_back({n});
    return list;
}

std::string vehicleSounds() {
    VehicleSoundFileSource file;
    CarEngineSoundSource engine;
    engine.maxDistance = 600.0f;
    engine.minRPM = 800;
    engine.maxRPM = 7000;
    engine.sampleRateBase = 22050;
    engine.offThrottleVolume = 0.6f;
    engine.onThrottleRampTime = engine.offThrottleRampTime = 0.3f;
    engine.shiftSound = "shift.wav";
    engine.loops = {{"idle.wav", {{800, 60, -2000}, {2500, 40, 0}}},
                    {"mid.wav", {{2000, 20, -1000}, {4000, 60, 0}, {5500, 30, 2000}}},
                    {"high.wav", {{5000, 20, -500}, {7000, 70, 3000}}}};
    file.carEngine = engine;
    VehicleBodySoundSource body;
    body.prefix = "Car";
    body.maxDistance = 400.0f;
    body.minImpulse = 5.0f;
    body.maxImpulse = 40.0f;
    body.wrecks = listOf({"crash1.wav", "crash2.wav"});
    file.body = body;
    VehicleSuspensionSoundSource suspension;
    suspension.prefix = "Car";
    suspension.maxDistance = 400.0f;
    VehicleSuspensionSoundSource::Touchdown touchdown;
    touchdown.maxLevelVelocityMph = 60.0f;
    touchdown.maxLevel = 100;
    touchdown.sounds = listOf({"tire.wav"});
    suspension.touchdown = touchdown;
    VehicleSuspensionSoundSource::Suspension thumps;
    thumps.maxLevelVelocity = 30.0f;
    thumps.maxLevel = 100;
    thumps.sounds = listOf({"thump1.wav", "thump2.wav"});
    thumps.tierStarts = {2.0f, 12.0f};
    suspension.suspension = thumps;
    file.suspension = suspension;
    return writeVehicleSoundFile(file);
}

std::string materials() {
    CollisionMaterialFileSource source;
    for (const auto& [female, sound] : {std::pair{2, "asphalt.wav"}, std::pair{3, "dirt.wav"}}) {
        CollisionTagSource tag;
        tag.maleMaterial = tag.maleSubclass = tag.femaleSubclass = 0xFFFFFFFFu;
        tag.femaleMaterial = 1u << (female - 1);
        CollisionAudioSource audio;
        CollisionDriveOnSource on;
        on.soundFile = sound;
        on.sampleSpeed = 30;
        on.minVolume = 40;
        on.minSpeed = 10;
        on.maxSpeed = 70;
        on.resonantFreqSpeed = 40;
        on.freqSlope = 0.5f;
        on.minDistance = 5.0f;
        on.maxDistance = 300.0f;
        audio.driveOn = on;
        tag.audio = audio;
        source.tags.push_back(tag);
    }
    return writeCollisionMaterialFile(source);
}

std::string crowd() {
    CrowdSoundsSource stadium;
    for (int t = 0; t < 3; ++t) {
        CrowdTierSource tier;
        for (int i = 0; i < 4; ++i) {
            PlacedSoundSource s;
            s.soundFiles = {"roar.wav"};
            s.looping = true;
            s.position = Vec3{-300.0f + 200.0f * static_cast<float>(i), 20.0f, 300.0f + 100.0f * t, 1};
            tier.ambients.push_back(s);
        }
        for (int i = 0; i < 6; ++i) {
            PlacedSoundSource s;
            s.soundFiles = {i % 2 ? "cheer1.wav" : "cheer2.wav"};
            s.position = Vec3{-300.0f + 120.0f * static_cast<float>(i), 20.0f, 300.0f + 100.0f * t, 1};
            tier.cheers.push_back(s);
            if (i < 4) {
                s.soundFiles = {"oh.wav"};
                tier.ohs.push_back(s);
            }
        }
        stadium.tiers.push_back(tier);
    }
    return writeCrowdSounds(stadium);
}

struct Data {
    std::string folder;
    std::unique_ptr<PakFileSystem> paks = std::make_unique<PakFileSystem>();
    std::unique_ptr<DataAccess> files = std::make_unique<DataAccess>();

    Data() {
        char pattern[] = "/tmp/kestrun-scape-bench-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        PakWriter writer;
        double hz = 110.0;
        for (const char* name : {"idle.wav", "mid.wav", "high.wav", "shift.wav", "crash1.wav", "crash2.wav",
                                 "tire.wav", "thump1.wav", "thump2.wav", "asphalt.wav", "dirt.wav",
                                 "roar.wav", "cheer1.wav", "cheer2.wav", "oh.wav"}) {
            writer.add(std::string("data\\Aud\\") + name, tone(hz, 0.5));
            hz *= 1.1;
        }
        writer.add("data\\Col\\template.cmt", bytesOf(materials()));
        writer.write(folder + "/bench.pak");
        paks->addArchive(folder + "/bench.pak");
    }
    ~Data() {
        files.reset();
        paks.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// One vehicle's bound values and emitters.
struct Car {
    Vec3 position{0, 0, 0, 1}, velocity{0, 0, 0, 1}, jolt{0, 0, 0, 0};
    std::array<Vec3, 4> contacts{};
    std::array<std::uint8_t, 4> surfaces{2, 2, 3, 3};
    std::array<std::int32_t, 4> inContact{1, 1, 1, 1};
    float rpm = 2000.0f, throttle = 1.0f;
    std::int32_t wrecked = 0, contact = 0;
    CarEngineSoundEmitter* engine = nullptr;
    VehicleSuspensionSoundEmitter* suspension = nullptr;
};

void BM_TickVehiclesAndCrowd(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    Data data;
    PCSoundInterface sound(nullptr);
    if (sound.init(4, 44100, 1, 16, 0) != 0 || !sound.auralScape()) {
        state.SkipWithError("no sound device");
        return;
    }
    AuralScape& scape = *sound.auralScape();
    auto* engines = new PCSoundGroup(true);
    auto* effects = new PCSoundGroup(true);
    auto* crowdGroup = new PCSoundGroup(true);

    Vec3 ears[2] = {{0, 5, 0, 1}, {50, 5, 0, 1}}, fronts[2] = {{0, 0, 1, 0}, {1, 0, 0, 0}}, up{0, 1, 0, 0};
    for (int i = 0; i < 2; ++i) {
        ListenerZone* zone = scape.addListenerZone(1.0f, 1.0f);
        zone->setSources(&ears[i], &fronts[i], &up);
        zone->update(0.0f, true);
    }

    auto* table = new CollisionMaterialTable;
    table->openFile("Col\\template.cmt");
    table->enabled = 1;
    table->markMaterialUsed(2);
    table->markMaterialUsed(3);
    table->readTable();

    ParamFile file;
    file.loadText(vehicleSounds());
    std::vector<std::unique_ptr<Car>> cars;
    for (int c = 0; c < 6; ++c) {
        auto car = std::make_unique<Car>();
        Car& v = *car;
        v.engine = new CarEngineSoundEmitter(engines);
        v.engine->initialise(&file, "Engine", &v.rpm, &v.position, &v.velocity, 7000.0f, &v.throttle);
        scape.addEmitter(v.engine, true);
        MaterialSoundEmitter* tires =
            scape.createMaterialSoundEmitter(4, table, 1, 1, effects, &v.position, &v.velocity, true);
        for (int t = 0; t < 4; ++t) {
            tires->setSource(t, &v.contacts[static_cast<std::size_t>(t)], nullptr, nullptr);
            tires->setSurfaceSource(t, &v.surfaces[static_cast<std::size_t>(t)],
                                    &v.inContact[static_cast<std::size_t>(t)]);
        }
        auto* body = new VehicleBodySoundEmitter(effects, 0, true);
        body->load(&file, "Car", &v.position, &v.velocity, &v.wrecked, &v.contact);
        body->setImpulseSource(&v.jolt);
        scape.addEmitter(body, true);
        v.suspension = new VehicleSuspensionSoundEmitter(effects, 0, true);
        v.suspension->load(&file, "Car", &v.position, &v.velocity);
        scape.addEmitter(v.suspension, true);
        cars.push_back(std::move(car));
    }

    ParamFile crowdFile;
    crowdFile.loadText(crowd());
    std::array<QvCrowdAudio, 3> tiers;
    for (int t = 0; t < 3; ++t)
        tiers[static_cast<std::size_t>(t)].load(crowdGroup, crowdFile, nullptr, t);
    for (QvCrowdAudio& t : tiers)
        t.deactivate();
    tiers[0].activate();

    constexpr float Step = 1.0f / 60.0f;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        const float time = static_cast<float>(frame) * Step;
        for (std::size_t c = 0; c < cars.size(); ++c) {
            Car& v = *cars[c];
            const float angle = 0.3f * time + static_cast<float>(c);
            v.position = Vec3{120.0f * std::cos(angle), 0, 120.0f * std::sin(angle), 1};
            v.velocity = Vec3{-36.0f * std::sin(angle), 0, 36.0f * std::cos(angle), 1};
            for (std::size_t t = 0; t < 4; ++t)
                v.contacts[t] =
                    Vec3{v.position.x + (t % 2 ? 2.0f : -2.0f), 0, v.position.z + (t < 2 ? 3.0f : -3.0f), 1};
            v.rpm = 1500.0f + 2500.0f * (1.0f + std::sin(time + static_cast<float>(c)));
            v.throttle = std::fmod(time + static_cast<float>(c), 3.0f) < 2.0f ? 1.0f : 0.0f;
            if (frame % 90 == static_cast<int>(c) * 10) {
                v.jolt = Vec3{0, 15.0f, 0, 0};
                v.suspension->onTouchdown(false, &v.jolt);
            }
            if (frame % 120 == 0) v.engine->playShiftSound(false);
        }
        if (frame % 30 == 0) tiers[0].playReaction(frame % 60 == 0 ? 2 : 0);
        ears[0] = Vec3{cars[0]->position.x, 5, cars[0]->position.z - 10.0f, 1};
        for (int z = 0; z < 2; ++z)
            scape.updateListenerZone(z, Step, false);
        sound.processStreams();
        engines->tick(Step);
        effects->tick(Step);
        crowdGroup->tick(Step);
        scape.tick(Step);
    }
    state.counters["emitters"] = static_cast<double>(scape.emitters().size());
    state.counters["playing"] = static_cast<double>(scape.playing().size());
    for (QvCrowdAudio& t : tiers)
        t.deactivate();
    scape.releaseEmitters();
    scape.destroyListenerZones();
    engines->release();
    effects->release();
    crowdGroup->release();
    table->release();
}
// One iteration is one frame; its time is the frame's cost on the main thread.
BENCHMARK(BM_TickVehiclesAndCrowd)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
