#include "engine/race/game/replay_camera_file.h"

#include "engine/core/data/param_file.h"
#include "engine/core/data/param_file_writer.h"

#include <cmath>
#include <cstdlib>

namespace engine {
namespace {

constexpr const char* CameraPrefix = "Camera";
constexpr const char* MinWaitKey = "CameraSwitchMinWaitTimer";
constexpr const char* MaxWaitKey = "CameraSwitchMaxWaitTimer";
// The keys before the first section header.
constexpr const char* FileKeysSection = "None";

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

bool finite(const TVCameraPoint& p) {
    return finite(p.position) && finite(p.look) && finite(p.up) && std::isfinite(p.stationary) &&
           std::isfinite(p.maxFov) && std::isfinite(p.minFov) && std::isfinite(p.maxFovDistance) &&
           std::isfinite(p.minFovDistance);
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "key = value" as a parameter file reads it back; false for a value it cannot hold.
bool textLine(const char* key, const std::string& value, std::string& out, std::string* error) {
    if (!paramTextValue(value, out) || std::string(key).size() + 3 + out.size() > ParamFile::MaxLine) {
        if (error) *error = std::string("the ") + key + " text cannot be written";
        return false;
    }
    return true;
}

} // namespace

int readReplaySwitchWaits(ParamFile& file, float& minWait, float& maxWait, std::string* error) {
    const int selected = file.selectSection(FileKeysSection);
    const float low = selected ? readParamFloat(file, MinWaitKey, 3.0f) : 3.0f;
    const float high = selected ? readParamFloat(file, MaxWaitKey, 8.0f) : 8.0f;
    if (!std::isfinite(low) || !std::isfinite(high)) {
        if (error) *error = "a switch time is not a finite number";
        return 0;
    }
    minWait = low;
    maxWait = high;
    return 1;
}

int countReplayCameras(ParamFile& file) {
    return countNumberedSections(file, CameraPrefix);
}

int readReplayCamera(ParamFile& file, int number, ReplayCamera& out, std::string* error) {
    const std::string section = CameraPrefix + std::to_string(number);
    if (!file.selectSection(section)) {
        if (error) *error = "no section " + section;
        return 0;
    }
    ReplayCamera c;
    TVCameraPoint& p = c.point;
    const TVCameraPoint defaults;
    file.readVector("Position", &defaults.position, &p.position);
    file.readVector("Look", &defaults.look, &p.look);
    file.readVector("Up", &defaults.up, &p.up);
    file.readFloat("Stationary", defaults.stationary, &p.stationary);
    file.readFloat("MaxFOV", defaults.maxFov, &p.maxFov);
    file.readFloat("MinFOV", defaults.minFov, &p.minFov);
    file.readFloat("MaxFOVDistance", defaults.maxFovDistance, &p.maxFovDistance);
    file.readFloat("MinFOVDistance", defaults.minFovDistance, &p.minFovDistance);
    c.alt = readParamText(file, "Alt", "", MaxReplayChoiceText);
    c.fx = readParamText(file, "FX", "", MaxReplayChoiceText);
    // A camera at a number that is not finite would show nothing anywhere.
    if (!finite(p)) {
        if (error) *error = "section " + section + " holds a number that is not finite";
        return 0;
    }
    out = std::move(c);
    return 1;
}

int readReplayCameraFile(ParamFile& file, ReplayCameraFile& out, std::string* error) {
    ReplayCameraFile read;
    if (!readReplaySwitchWaits(file, read.minSwitchWait, read.maxSwitchWait, error)) return 0;
    read.cameras.resize(std::size_t(countReplayCameras(file)));
    for (std::size_t n = 0; n < read.cameras.size(); ++n)
        if (!readReplayCamera(file, int(n + 1), read.cameras[n], error)) return 0;
    out = std::move(read);
    return 1;
}

bool writeReplayCameraFile(const ReplayCameraFile& file, std::string& out, std::string* error) {
    out.clear();
    if (!std::isfinite(file.minSwitchWait) || !std::isfinite(file.maxSwitchWait)) {
        if (error) *error = "a switch time is not a finite number";
        return false;
    }
    out += std::string(MinWaitKey) + " = " + paramNumber(file.minSwitchWait) + "\n";
    out += std::string(MaxWaitKey) + " = " + paramNumber(file.maxSwitchWait) + "\n\n";
    std::vector<ParamSectionSource> sections;
    for (std::size_t n = 0; n < file.cameras.size(); ++n) {
        const ReplayCamera& c = file.cameras[n];
        const TVCameraPoint& p = c.point;
        if (!finite(p)) {
            if (error) *error = "camera " + std::to_string(n + 1) + " holds a number that is not finite";
            return false;
        }
        ParamSectionSource s;
        s.set("Position", p.position)
            .set("Look", p.look)
            .set("Up", p.up)
            .set("Stationary", p.stationary)
            .set("MaxFOV", p.maxFov)
            .set("MinFOV", p.minFov)
            .set("MaxFOVDistance", p.maxFovDistance)
            .set("MinFOVDistance", p.minFovDistance);
        std::string text;
        for (const auto& [key, value] : {std::pair{"Alt", &c.alt}, std::pair{"FX", &c.fx}}) {
            if (value->empty()) continue;
            if (!textLine(key, *value, text, error)) return false;
            s.set(key, text);
        }
        sections.push_back(std::move(s));
    }
    writeNumberedParamSections(out, CameraPrefix, sections);
    return true;
}

std::string pickWeighted(std::string_view list, std::int32_t r) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view entry = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        const std::size_t colon = entry.rfind(':');
        // An entry without a threshold is never chosen.
        if (colon == std::string_view::npos) continue;
        const std::string threshold(trimmed(entry.substr(colon + 1)));
        char* end = nullptr;
        const long value = std::strtol(threshold.c_str(), &end, 10);
        if (end == threshold.c_str()) continue;
        if (value > r) return std::string(trimmed(entry.substr(0, colon)));
    }
    return {};
}

bool formatWeightedList(const std::vector<WeightedChoice>& choices, std::string& out, std::string* error) {
    out.clear();
    for (const WeightedChoice& c : choices) {
        const std::string_view name = trimmed(c.name);
        if (name.empty() || name.size() != c.name.size() || c.name.find_first_of(",:") != std::string::npos) {
            if (error) *error = "the choice \"" + c.name + "\" cannot be listed";
            return false;
        }
        if (!out.empty()) out += ',';
        out += c.name + ":" + std::to_string(c.threshold);
    }
    return true;
}

} // namespace engine
