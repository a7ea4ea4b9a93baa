#include "tools/content_build/camera_content.h"

#include "engine/core/data/param_file.h"
#include "engine/race/follow_preset_file.h"
#include "engine/race/game/qv_first_person_preset_file.h"
#include "tools/content_build/common_content.h"

#include <algorithm>

namespace content {
namespace {

namespace fs = std::filesystem;

bool failIn(const fs::path& file, const std::string& reason, std::string* error) {
    if (error) *error = file.filename().string() + ": " + reason;
    return false;
}

bool hasPrefix(const std::string& name, const char* prefix) {
    return name.rfind(prefix, 0) == 0;
}

// A follow-camera file as the game reads it, written again; every file has views for the
// 4x3 full screen, which every display falls back to.
bool followFile(const fs::path& file, const std::string& text, std::string& out, std::string* error) {
    engine::ParamFile params;
    params.loadText(text);
    std::vector<engine::FollowPresetLayout> layouts;
    engine::RaceCameraGeneral general;
    std::string reason;
    if (!engine::readFollowPresetFile(params, layouts, &general, &reason)) return failIn(file, reason, error);
    const bool single = std::any_of(layouts.begin(), layouts.end(), [](const engine::FollowPresetLayout& l) {
        return l.aspect == "4x3" && l.split == "1p";
    });
    if (!single) return failIn(file, "no views for 4x3/1p", error);
    const bool hasGeneral = params.selectSection("General") != 0;
    if (!engine::writeFollowPresetFile(layouts, hasGeneral ? &general : nullptr, out, &reason))
        return failIn(file, reason, error);
    return true;
}

bool helmetFile(const fs::path& file, const std::string& text, std::string& out, std::string* error) {
    engine::ParamFile params;
    params.loadText(text);
    engine::QvFirstPersonCamera camera;
    if (!camera.readPresets(params, file.filename().string().c_str()))
        return failIn(file, "a layout is damaged or the section General is missing", error);
    engine::QvFirstPersonPresets presets;
    std::copy(std::begin(camera.layouts), std::end(camera.layouts), std::begin(presets.layouts));
    std::copy(std::begin(camera.layoutSwing), std::end(camera.layoutSwing), std::begin(presets.swings));
    presets.general =
        engine::QvFirstPersonPresets::General{camera.objectRollFilter, camera.yawRateFilterTime};
    out = engine::writeFirstPersonPresetFile(presets);
    return true;
}

} // namespace

bool buildCameras(const fs::path& common, ContentArchive& out, std::string* error) {
    const fs::path folder = common / "cameras";
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == ".ini") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ContentBundle presets{"Cam\\CameraPresets.res", {}};
    bool helmet = false;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        std::string text, written;
        if (!readSourceFile(file, text, error)) return false;
        if (name == "FPPreset.ini") {
            if (!helmetFile(file, text, written, error)) return false;
            out.loose.push_back(
                textFile("Cam\\FPPreset.ini", written, {"first_person_presets", "param_file"}));
            helmet = true;
        } else if (hasPrefix(name, "FC_") || hasPrefix(name, "RC_")) {
            if (!followFile(file, text, written, error)) return false;
            presets.files.push_back(textFile("Cam\\" + name, written, {"camera_presets", "param_file"}));
        } else {
            return failIn(file, "a camera file is \"FPPreset.ini\" or begins \"FC_\" or \"RC_\"", error);
        }
    }
    if (!helmet) return failIn(folder / "FPPreset.ini", "missing", error);
    if (presets.files.empty()) return failIn(folder, "no follow-camera presets", error);
    out.bundles.push_back(std::move(presets));
    return true;
}

} // namespace content
