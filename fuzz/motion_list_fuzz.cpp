// Fuzzes the animated cameras' motion lists (the activities' "CAM_CS"): the whole-list
// reader and writer, then an animated camera loading the list with two camera motions of
// its own at hand and playing it forward, backward, held and looped with every effect.
#include "fuzz/camera_motion_fixtures.h"
#include "fuzz/data_fuzz_support.h"

#include "engine/anim/motion_file_writer.h"
#include "engine/anim/motion_library.h"
#include "engine/core/data/param_file.h"
#include "engine/race/animated_camera.h"
#include "engine/race/motion_list_file.h"
#include "engine/render/camera.h"
#include "engine/render/video_fx_manager.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ParamFile parsed;
    parsed.loadText(text);
    std::vector<MotionListEntry> entries;
    std::string error;
    if (readMotionListFile(parsed, entries, &error)) {
        std::string again;
        writeMotionListFile(entries, again, &error);
    }

    PakWriter writer;
    writer.add("data\\Cam\\Fuzz.cs", fuzz::bytesOf(data, size));
    writer.add("data\\Anim\\Fly.MOT", writeMotionFile(fuzz::cameraFlight("Fly", 2.0f, 40.0f)));
    writer.add("data\\Anim\\Dive.MOT", writeMotionFile(fuzz::cameraFlight("Dive", 0.5f, 80.0f)));
    writer.add("data\\Cam\\Fly.MOT", writeMotionFile(fuzz::cameraFlight("Near", 1.0f, 10.0f)));
    fuzz::FuzzFileSystem fs(writer);
    {
        VideoFXManager effects(true);
        effects.init(1, 0x3F);
        Camera view(false);
        view.setScreen(4.0f / 3.0f, 640, 480);
        AnimatedCamera camera;
        camera.setCamera(&view);
        camera.effects = &effects;
        const std::int32_t flagSets[] = {AnimatedCamera::Advance | AnimatedCamera::Wrap,
                                         AnimatedCamera::Reverse, AnimatedCamera::Hold,
                                         AnimatedCamera::Advance | AnimatedCamera::Reverse, 0};
        for (const char* folder : {"Anim\\", static_cast<const char*>(nullptr)}) {
            camera.loadMotionList("Cam\\Fuzz.cs", folder, 1);
            camera.setPositionFilter(1, nullptr, 0.3f);
            camera.setLookFilter(1, nullptr, 0.3f);
            for (std::int32_t flags : flagSets) {
                camera.play(0, AnimatedCamera::LastEntry, flags, 1);
                camera.activateBehavior(0);
                for (float dt : {0.0f, 0.1f, 0.7f, 1.3f, 0.05f, 2.5f, 0.4f, 0.4f})
                    camera.tick(dt);
                camera.stop(1);
            }
            if (camera.entryCount() > 1) camera.removeEntry(1);
        }
        camera.clear();
    }
    motionLibrary().clear();
    return 0;
}
