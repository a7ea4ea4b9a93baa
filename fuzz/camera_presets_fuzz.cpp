// Fuzzes the follow cameras' preset files: the whole-file reader, then both chase cameras
// loading the file for every display shape and split, cycling their presets and following
// a vehicle a few steps with each.
#include "fuzz/data_fuzz_support.h"
#include "fuzz/flat_ground.h"

#include "engine/anim/camera_interface.h"
#include "engine/core/bit_field_registry.h"
#include "engine/core/data/param_file.h"
#include "engine/pc/display_mode.h"
#include "engine/race/follow_preset_file.h"
#include "engine/race/game/qv_follow_camera.h"
#include "engine/race/race_camera.h"
#include "engine/render/camera.h"

#include <string>
#include <vector>

namespace {

using namespace engine;

using Ground = fuzz::FlatGround;

class Vehicle : public Actor {
public:
    Vehicle() : Actor("Vehicle", 20), record(&interfaceMask, 0, CameraInterface::AllCapabilities, 0) {}
    CameraInterface record;
};

void follow(SimpleFollowCamera& chase, Vehicle& vehicle) {
    const std::uint32_t bit = interfaceRegistry().getBit("CameraInterface", true);
    chase.bindInterface(bit, &vehicle.record);
    chase.activateBehavior(0);
    for (int step = 0; step < 6 && chase.presetCount() > 0; ++step) {
        vehicle.record.airborne = step % 3 == 2;
        vehicle.record.velocity = Vec3{float(step) * 3, -float(step) * 4, 20, 0};
        vehicle.record.speed = length3(vehicle.record.velocity);
        vehicle.record.position = Vec3{0, 1, float(step), 1};
        chase.tick(step == 4 ? 0.5f : 1.0f / 30);
        if (step == 2) chase.nextPreset();
        if (step == 3) chase.previousPreset();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ParamFile parsed;
    parsed.loadText(text);
    std::vector<FollowPresetLayout> layouts;
    RaceCameraGeneral general;
    std::string error;
    if (readFollowPresetFile(parsed, layouts, &general, &error)) {
        std::string again;
        writeFollowPresetFile(layouts, &general, again, &error);
    }

    PakWriter writer;
    writer.add("data\\Cam\\FC_Fuzz.ini", fuzz::bytesOf(data, size));
    fuzz::FuzzFileSystem fs(writer);
    Ground ground;
    Camera view(false);
    view.setScreen(4.0f / 3.0f, 640, 480);
    view.setClipPlanes(1.0f, 1000.0f);
    const std::int32_t savedAspect = pc::displayState().aspectKind;
    for (std::int32_t aspect = 0; aspect < 3; ++aspect) {
        pc::displayState().aspectKind = aspect;
        for (std::int32_t split = 0; split < 4; ++split) {
            Vehicle vehicle;
            QvFollowCamera chase;
            chase.setCamera(&view);
            chase.setSplitMode(split);
            chase.init(Vec3{0, 0, 0, 1}, nullptr, 0.55f, "Cam\\FC_Fuzz.ini", 400.0f, 0.6f, 2.0f, nullptr, 0,
                       &ground);
            follow(chase, vehicle);
            RaceCamera race;
            race.setCamera(&view);
            race.setSplitMode(split);
            race.init(Vec3{0, 0, 0, 1}, nullptr, 0.55f, "Cam\\FC_Fuzz.ini", 400.0f, 0.6f, 2.0f, nullptr, 0,
                      &ground);
            follow(race, vehicle);
        }
    }
    pc::displayState().aspectKind = savedAspect;
    return 0;
}
