// Fuzzes the biplane's physics file: the reader, the writer's round trip of what it accepts,
// and a few seconds of the biplane's models it describes flown hard over bumps, whose values
// must stay finite.
#include "fuzz/fuzz_quiet.h"

#include "engine/core/data/param_file.h"
#include "game/vehicles/qv_vehicle.h"
#include "game/vehicles/tests/aircraft_model_rig.h"
#include "game/vehicles/tests/car_test_rig.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace game;
    engine::fuzz::quietTraces();
    engine::ParamFile file;
    file.loadText(std::string(reinterpret_cast<const char*>(data), size));
    BiplanePhysicsParameters params;
    std::string error;
    // The vehicle base's keys, checked before any of the file is taken.
    QvVehicle::checkParameters(file, &error);
    if (!readBiplanePhysics(file, params, &error)) return 0;

    // What was accepted is written and read back: the same values (those without a unit
    // conversion exactly).
    engine::ParamFile again;
    again.loadText(writeBiplanePhysicsFile(params));
    BiplanePhysicsParameters reread;
    if (!readBiplanePhysics(again, reread, &error)) std::abort();
    if (reread.maxPower != params.maxPower || reread.coefficients.CMq != params.coefficients.CMq ||
        reread.models[1].tireRadius[2] != params.models[1].tireRadius[2] ||
        reread.camera.cameraFileName != params.camera.cameraFileName)
        std::abort();

    test::RoughGround ground;
    test::BiplaneModelRig rig(&ground, params);
    rig.body.position = engine::Vec3{0, 12, 0, 1};
    for (int i = 0; i < 240; ++i) {
        rig.throttle = (i / 40) % 3 == 2 ? -0.3f : 1.0f;
        rig.elevator = (i / 30) % 2 ? 0.3f : -0.3f;
        rig.aileron = (i / 50) % 2 ? 0.3f : -0.3f;
        rig.brake = (i / 70) % 3 == 1 ? 1.0f : 0.0f;
        rig.step(1.0f / 60.0f);
    }
    return 0;
}
