// Fuzzes the emitter sections of vehicle sound files: the input is read as a vehicle's
// sound file by the car engine ("Engine"), the motocross engine, the rider, the body and
// the suspension ("Car"), against one real sound, and the emitters are driven for a few
// frames around a listener.
#include "engine/audio/aural_scape.h"
#include "engine/audio/car_engine_sound_emitter.h"
#include "engine/audio/motocross_engine_sound_emitter.h"
#include "engine/audio/motocross_rider_sound_emitter.h"
#include "engine/audio/vehicle_body_sound_emitter.h"
#include "engine/audio/vehicle_suspension_sound_emitter.h"
#include "engine/core/data/param_file.h"
#include "fuzz/audio_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    PCSoundInterface* sound = fuzz::soundInterface();
    if (!sound || !sound->auralScape()) return 0;
    const std::vector<std::uint8_t>& real = fuzz::someSoundFile();
    PakWriter writer;
    writer.add("data\\Veh\\sounds.aud", fuzz::bytesOf(data, size));
    writer.add("data\\Aud\\a.wav", real);
    fuzz::FuzzFileSystem files(writer);
    fuzz::FuzzGroup group;
    ParamFile file;
    if (!file.load("Veh\\sounds.aud")) return 0;

    AuralScape& scape = *sound->auralScape();
    fuzz::FuzzListener listener(scape);
    Vec3 position{0, 0, 10, 1}, velocity{0, 0, 30, 1}, jolt{0, 12, 0, 0}, motion{0, 0, 20, 0};
    float rpm = 3000.0f, throttle = 1.0f, speed = 30.0f, clutch = 0.0f;
    std::int32_t ground = 1, bodyMode = 1, wrecked = 1, contact = 1, wreckKind = 3, wreckActive = 1;

    auto* car = new CarEngineSoundEmitter(group.group);
    car->initialise(&file, "Engine", &rpm, &position, &velocity, 7000.0f, &throttle);
    scape.addEmitter(car, true);
    auto* bike = new MotocrossEngineSoundEmitter(group.group, 0, true);
    bike->load(&file, &position, &velocity, false);
    bike->bindInputs({&ground, &bodyMode, &throttle, &speed, &clutch});
    scape.addEmitter(bike, true);
    auto* rider = new MotocrossRiderSoundEmitter(group.group, 0, true);
    rider->load("Veh\\sounds.aud", &position, &velocity, false);
    rider->bindWreckState(&wreckKind, &wreckActive, &motion);
    scape.addEmitter(rider, true);
    auto* body = new VehicleBodySoundEmitter(group.group, 0, true);
    body->load(&file, "Car", &position, &velocity, &wrecked, &contact);
    body->setImpulseSource(&jolt);
    scape.addEmitter(body, true);
    auto* suspension = new VehicleSuspensionSoundEmitter(group.group, 0, true);
    suspension->load(&file, "Car", &position, &velocity);
    scape.addEmitter(suspension, true);

    for (int frame = 0; frame < 12; ++frame) {
        rpm = static_cast<float>(frame * 700);
        throttle = frame % 3 ? 1.0f : 0.0f;
        clutch = frame % 5 == 0 ? 1.0f : 0.0f;
        ground = frame % 4 != 0;
        car->playShiftSound(frame % 6 != 0);
        rider->onWreck(false);
        suspension->onTouchdown(false, &jolt);
        group.group->tick(1.0f / 30.0f);
        scape.tick(1.0f / 30.0f);
    }
    return 0;
}
