// Fuzzes the helmet camera's preset file: read for every screen layout, shared with a second
// camera, and a few steps of the view from a rolling, steering vehicle with each layout.
#include "fuzz/data_fuzz_support.h"
#include "fuzz/flat_ground.h"

#include "engine/core/bit_field_registry.h"
#include "engine/pc/display_mode.h"
#include "engine/race/first_person_camera_interface.h"
#include "engine/race/game/qv_first_person_camera.h"
#include "engine/render/camera.h"

namespace {

using namespace engine;

using Ground = fuzz::FlatGround;

class Vehicle : public Actor {
public:
    Vehicle() : Actor("Vehicle", 20), eye(&interfaceMask, 0) {}
    FirstPersonCameraInterface eye;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PakWriter writer;
    writer.add("data\\Cam\\FPPreset.ini", fuzz::bytesOf(data, size));
    fuzz::FuzzFileSystem fs(writer);
    Ground ground;
    Camera view(false);
    view.setClipPlanes(1.0f, 1000.0f);
    Vehicle vehicle;
    QvFirstPersonCamera helmet, second;
    helmet.setCamera(&view);
    second.setCamera(&view);
    helmet.setup(&ground, Vec3{0, 0, 0, 1}, 0, "Cam\\FPPreset.ini", 100.0f, 0.2f, nullptr);
    second.setup(&ground, Vec3{0, 0, 0, 1}, 1, nullptr, 100.0f, 0.2f, &helmet);
    const std::uint32_t bit = interfaceRegistry().getBit("FirstPersonCameraInterface", true);
    helmet.bindInterface(bit, &vehicle.eye);
    const std::int32_t savedAspect = pc::displayState().aspectKind;
    for (std::int32_t aspect = 0; aspect < 3; ++aspect) {
        pc::displayState().aspectKind = aspect;
        for (std::int32_t split = 0; split < 4; ++split) {
            helmet.setLayout(split, nullptr, split == 0);
            second.setLayout(split, &helmet, 0);
            helmet.activateBehavior(0);
            for (int step = 0; step < 4; ++step) {
                vehicle.eye.steering = float(step) - 1.5f;
                vehicle.eye.rollAngle = step == 3 ? FirstPersonCameraInterface::NoRoll : 0.3f * float(step);
                vehicle.eye.useFrameB = step % 2;
                helmet.tick(1.0f / 30);
            }
            helmet.deactivateBehavior();
        }
    }
    pc::displayState().aspectKind = savedAspect;
    return 0;
}
