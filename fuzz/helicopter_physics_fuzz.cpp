// Fuzzes the helicopter's physics files: the helicopter's and the wreck blade's readers on
// the same text, the writers' round trip of what they accept, and a few seconds of the
// rotor and fuselage it describes under changing controls.
#include "fuzz/fuzz_quiet.h"

#include "engine/core/data/param_file.h"
#include "game/vehicles/qv_vehicle.h"
#include "game/vehicles/tests/aircraft_model_rig.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace game;
    engine::fuzz::quietTraces();
    engine::ParamFile file;
    file.loadText(std::string(reinterpret_cast<const char*>(data), size));
    std::string error;
    WreckBladeParameters blade;
    if (readWreckBladePhysics(file, blade, &error)) {
        engine::ParamFile again;
        again.loadText(writeWreckBladePhysicsFile(blade));
        WreckBladeParameters reread;
        if (!readWreckBladePhysics(again, reread, &error) || reread.weight != blade.weight) std::abort();
    }
    // The vehicle base's keys, checked before any of the file is taken.
    QvVehicle::checkParameters(file, &error);
    HelicopterPhysicsParameters params;
    if (!readHelicopterPhysics(file, params, &error)) return 0;
    engine::ParamFile again;
    again.loadText(writeHelicopterPhysicsFile(params));
    HelicopterPhysicsParameters reread;
    if (!readHelicopterPhysics(again, reread, &error)) std::abort();
    if (reread.radius != params.radius || reread.controller.pitchGain != params.controller.pitchGain ||
        reread.pelvis[1].size.z != params.pelvis[1].size.z)
        std::abort();

    test::HelicopterModelRig rig(params);
    for (int i = 0; i < 240; ++i) {
        rig.collective = (i / 40) % 3 == 2 ? 0.0f : 0.5f;
        rig.longitudinalCyclic = (i / 30) % 2 ? 0.4f : -0.4f;
        rig.lateralCyclic = (i / 50) % 2 ? 0.3f : -0.3f;
        rig.pedal = (i / 20) % 2 ? 0.2f : 0.0f;
        rig.yawCommand = rig.pedal;
        rig.pitchCommand = rig.longitudinalCyclic;
        rig.step(1.0f / 60.0f);
    }
    return 0;
}
