#include "tools/content_build/replay_content.h"

#include "engine/core/data/source_text.h"
#include "tools/content_build/source_values.h"
#include "tools/content_build/track_builder.h"

#include <algorithm>
#include <cmath>

namespace content {
namespace {

using engine::SourceLine;

// The threshold of every entry rises and ends at most at 100.
bool validList(const std::string& list) {
    if (list.empty()) return true;
    if (list.size() > static_cast<std::size_t>(engine::MaxReplayChoiceText)) return false;
    int last = 0;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string_view entry(list.data() + start, end - start);
        const std::size_t colon = entry.find(':');
        std::int64_t threshold = 0;
        if (colon == 0 || colon == std::string_view::npos ||
            !engine::sourceInteger(entry.substr(colon + 1), 1, 100, threshold) || threshold <= last)
            return false;
        last = static_cast<int>(threshold);
        start = end + 1;
    }
    return true;
}

bool readCamera(const SourceLine& line, const std::vector<std::string>& words, const TrackPath& path,
                const TrackGround& ground, std::vector<std::pair<float, engine::ReplayCamera>>& cameras,
                std::string* error) {
    StatementOptions o;
    float at = 0, offset = 0, height = 0;
    float fov[2] = {10.0f, 70.0f}, range[2] = {20.0f, 200.0f};
    engine::ReplayCamera c;
    if (!o.read(line, words, 1, {"at", "offset", "height", "stationary", "fov", "range", "alt", "fx"},
                error) ||
        !o.require("at", error) || !o.require("offset", error) || !o.require("height", error) ||
        !o.numberIn("at", 0, 1e6f, at, error) || !o.numberIn("offset", -2000, 2000, offset, error) ||
        !o.numberIn("height", 1, 1000, height, error) ||
        !o.numberIn("stationary", 0, 100, c.point.stationary, error) || !o.numbers("fov", 2, fov, error) ||
        !o.numbers("range", 2, range, error))
        return false;
    if (!(fov[0] > 0 && fov[0] <= fov[1] && fov[1] < 180))
        return engine::sourceError(line, "the views must rise from above 0 to below 180 degrees", error);
    if (!(range[0] >= 0 && range[1] > range[0]))
        return engine::sourceError(line, "the range must rise", error);
    o.text("alt", c.alt);
    o.text("fx", c.fx);
    for (const std::string* list : {&c.alt, &c.fx})
        if (!validList(*list))
            return engine::sourceError(
                line, "a cut list is \"name:threshold\" entries, rising to at most 100", error);
    const float along = std::fmod(at, path.length);
    const auto point = path.pointAt(along), tangent = path.tangentAt(along);
    // Right of the direction of travel, seen from above with y up.
    const float x = point[0] + tangent[1] * offset, z = point[1] - tangent[0] * offset;
    const float side = ground.side();
    if (!(x >= 0 && z >= 0 && x <= side && z <= side))
        return engine::sourceError(line, "the camera stands off the terrain", error);
    const float y = ground.heightAt(x, z) + height;
    c.point.position = {x, y, z, 1};
    // A stationary shot looks at the track beside it.
    const float lx = point[0] - x, ly = ground.heightAt(point[0], point[1]) - y, lz = point[1] - z;
    const float length = std::sqrt(lx * lx + ly * ly + lz * lz);
    c.point.look =
        length > 0 ? engine::Vec3{lx / length, ly / length, lz / length, 0} : engine::Vec3{0, 0, 1, 0};
    c.point.up = {0, 1, 0, 0};
    c.point.minFov = fov[0];
    c.point.maxFov = fov[1];
    c.point.minFovDistance = range[0];
    c.point.maxFovDistance = range[1];
    cameras.emplace_back(along, std::move(c));
    return true;
}

} // namespace

bool parseReplayCameras(std::string_view text, const TrackPath& path, const TrackGround& ground,
                        engine::ReplayCameraFile& out, std::string* error) {
    out = engine::ReplayCameraFile{};
    std::vector<std::pair<float, engine::ReplayCamera>> cameras;
    std::vector<std::string> words;
    bool held = false;
    for (const SourceLine& line : engine::sourceLines(text)) {
        if (!engine::sourceWords(line, words, error)) return false;
        if (words[0] == "camera") {
            if (!readCamera(line, words, path, ground, cameras, error)) return false;
        } else if (words[0] == "hold") {
            if (held) return engine::sourceError(line, "\"hold\" comes once", error);
            held = true;
            StatementOptions o;
            if (!o.read(line, words, 1, {"min", "max"}, error) ||
                !o.numberIn("min", 0, 600, out.minSwitchWait, error) ||
                !o.numberIn("max", 0, 600, out.maxSwitchWait, error))
                return false;
            if (out.maxSwitchWait < out.minSwitchWait)
                return engine::sourceError(line, "the longest hold is shorter than the shortest", error);
        } else {
            return engine::sourceError(line, "unknown statement \"" + words[0] + "\"", error);
        }
    }
    if (cameras.empty()) {
        if (error) *error = "no camera";
        return false;
    }
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [along, camera] : cameras)
        out.cameras.push_back(std::move(camera));
    return true;
}

} // namespace content
