// Fuzzes the replay camera files (the activities' "CAM_REPLAY"): the whole-file reader and
// writer, the cut lists' picks and effects, and a TV camera reading the file and following a
// vehicle round a lap, cutting between the cameras it found.
#include "fuzz/data_fuzz_support.h"

#include "engine/anim/camera_interface.h"
#include "engine/core/bit_field_registry.h"
#include "engine/core/data/param_file.h"
#include "engine/core/virtual_network.h"
#include "engine/race/game/qv_camera_director.h"
#include "engine/race/game/qv_tv_camera.h"
#include "engine/race/game/replay_camera_file.h"
#include "engine/render/camera.h"
#include "engine/render/video_fx_manager.h"

#include <cmath>
#include <string>

namespace {

using namespace engine;

class Vehicle : public Actor {
public:
    Vehicle() : Actor("Vehicle", 20), record(&interfaceMask, 0, CameraInterface::AllCapabilities, 0) {}
    CameraInterface record;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ParamFile parsed;
    parsed.loadText(text);
    ReplayCameraFile file;
    std::string error;
    VirtualNetwork bus(true);
    VideoFXManager effects(true);
    effects.init(1, 0x3F);
    if (readReplayCameraFile(parsed, file, &error)) {
        std::string again;
        writeReplayCameraFile(file, again, &error);
        // What a cut would bring, at the low end, the middle and the top of the draw.
        QvCameraDirector director;
        director.effects = &effects;
        for (const ReplayCamera& c : file.cameras)
            for (std::int32_t r : {0, 50, 99}) {
                pickWeighted(c.alt, r);
                director.applyEffect(pickWeighted(c.fx, r).c_str(), 3.0f, 1.0f);
            }
    }

    Camera view(false);
    view.setScreen(4.0f / 3.0f, 640, 480);
    view.setClipPlanes(1.0f, 4000.0f);
    QvTVCamera tv;
    tv.setCamera(&view);
    tv.loadPoints(parsed);
    Vehicle vehicle;
    const std::uint32_t bit = interfaceRegistry().getBit("CameraInterface", true);
    tv.bindInterface(bit, &vehicle.record);
    tv.activateBehavior(0);
    for (int n = 0; n < 60; ++n) {
        const float a = float(n) * 0.1f;
        vehicle.record.position = Vec3{300 * std::cos(a), 0, 300 * std::sin(a), 1};
        vehicle.record.velocity = Vec3{-90 * std::sin(a), 0, 90 * std::cos(a), 0};
        tv.tick(n % 7 == 3 ? 2.0f : 1.0f / 30);
    }
    return 0;
}
