#include "tools/content_build/race_content.h"

#include "engine/core/data/param_file.h"
#include "engine/race/game/ai_character_writer.h"
#include "engine/race/track_definition_text.h"
#include "engine/race/track_gate_class.h"
#include "engine/race/track_type.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/activities/qv_activity_race.h"
#include "game/vehicles/qv_vehicle.h"
#include "tools/content_build/common_content.h"
#include "tools/content_build/model_source.h"
#include "tools/content_build/replay_content.h"
#include "tools/content_build/track_builder.h"
#include "tools/content_build/track_source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace content {
namespace {

namespace fs = std::filesystem;
using Point = std::array<float, 2>;

// What the drivers' speeds are made from, in feet and seconds: the fastest they go, the
// sideways grip a curve allows, how hard they brake into the next one, and how fast they take
// the models on the path.
constexpr float TopSpeed = 80.0f;
constexpr float CurveGrip = 10.0f;
constexpr float Braking = 14.0f;
constexpr float ObstacleSpeed = 30.0f;
// Over the models that take most of the bed (whoops, tabletops), crossed on the line: slower,
// so that their faces do not throw the car.
constexpr float WideObstacleSpeed = 20.0f;
// The underside of a part this high clears every vehicle, the monster truck too.
constexpr float PassUnderHeight = 11.0f;
// The aircraft fly the drivers' path this high over the highest ground within the reach
// of their turns.
constexpr float FlyClearance = 50.0f;
constexpr float FlyReach = 150.0f;
// Half the chord the curve's radius is measured over.
constexpr float CurveReach = 20.0f;
// The lap of a track path is the carved lap within this share.
constexpr float LapTolerance = 0.05f;

bool failIn(const std::string& file, const std::string& reason, std::string* error) {
    if (error) *error = file + ": " + reason;
    return false;
}

std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
    return text;
}

// The radius of the circle through three points; very large for points in a line.
float circleRadius(const Point& a, const Point& b, const Point& c) {
    const auto side = [](const Point& p, const Point& q) { return std::hypot(q[0] - p[0], q[1] - p[1]); };
    const float twiceArea = std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
    if (twiceArea < 1e-4f) return 1e9f;
    return side(a, b) * side(b, c) * side(c, a) / (2.0f * twiceArea);
}

// The stretches of the path (feet along it, around the loop) that the models placed on it
// cover, with a margin: the start arch at the line is not one. Only the models at least
// widest across, when given.
std::vector<std::array<float, 2>> obstacleStretches(const TrackSource& track, const TrackPath& path,
                                                    const std::map<std::string, ModelSource>& models,
                                                    float widest = 0.0f) {
    std::vector<std::array<float, 2>> out;
    for (const TrackPlacement& p : track.placements) {
        if (std::fabs(p.offset) >= track.pathWidth / 2) continue;
        // An activity's own props leave the bed when it starts (the drop gate falls flat).
        if (p.type == "ActivitySpecific") continue;
        const auto model = models.find(p.model);
        if (model == models.end()) continue;
        float half = 0, across = 0;
        bool blocks = false;
        for (const ModelPart& part : model->second.parts) {
            // What every vehicle passes under (an arch's beam) or beside (its posts) is no
            // obstacle.
            if (part.centre.y - part.size.y / 2 >= PassUnderHeight) continue;
            if (std::fabs(std::fabs(p.offset) - std::fabs(part.centre.x)) - part.size.x / 2 >=
                track.pathWidth / 2)
                continue;
            blocks = true;
            half = std::max(half, std::fabs(part.centre.z) + part.size.z / 2);
            across = std::max(across, std::fabs(part.centre.x) + part.size.x / 2);
        }
        if (!blocks || 2.0f * across < widest) continue;
        const auto add = [&](float s) {
            const float fromStart = std::fabs(std::remainder(s - track.startAt, path.length));
            if (fromStart > 1.0f) out.push_back({s - half - 10.0f, s + half + 10.0f});
        };
        if (p.mode == TrackPlacement::Mode::At) {
            add(p.at);
        } else if (p.mode == TrackPlacement::Mode::Every && p.every > 0) {
            const float to = p.to < 0 ? path.length : std::min(p.to, path.length);
            for (float s = p.from; s < to; s += p.every)
                add(s);
        }
    }
    return out;
}

bool within(const std::vector<std::array<float, 2>>& stretches, float s, float lap) {
    for (const auto& [from, to] : stretches) {
        const float ahead = s - from - std::floor((s - from) / lap) * lap;
        if (ahead <= to - from) return true;
    }
    return false;
}

// The least horizontal distance from a point to the carved centre line.
float distanceToPath(const TrackPath& path, float x, float z) {
    float best = 1e30f;
    for (const Point& p : path.points)
        best = std::min(best, (p[0] - x) * (p[0] - x) + (p[1] - z) * (p[1] - z));
    return std::sqrt(best);
}

// A track path of the activity list: the game would load it, its nodes and gates lie on the
// carved track and its lap is the carved lap.
bool trackPathFile(const std::string& name, const std::string& text, const TrackSource& track,
                   const TrackPath& path, std::vector<std::uint8_t>& out, std::string* error) {
    engine::TrackDefinitionSource source;
    std::string reason;
    if (!engine::parseTrackDefinitionText(text, source, &reason)) return failIn(name, reason, error);
    out = engine::writeTrackDefinition(source);
    engine::TrackType loaded;
    if (!loaded.loadFromMemory(out, engine::TrackType::RouteModeShortest, &reason))
        return failIn(name, "the game would refuse it: " + reason, error);
    const float bed = track.pathWidth / 2;
    for (const engine::TrackDefinitionSegment& segment : source.segments)
        for (const engine::TrackDefinitionNode& node : segment.nodes) {
            const float off = distanceToPath(path, node.centre.x, node.centre.z);
            if (off > bed)
                return failIn(name,
                              "the node at " + number(node.centre.x) + ", " + number(node.centre.z) +
                                  " lies " + number(off) + " ft off the carved track",
                              error);
        }
    if (!loaded.finishGate || !loaded.startGate)
        return failIn(name, "it has no start or no finish gate", error);
    for (const engine::TrackGateClass* gate : {loaded.startGate, loaded.finishGate})
        if (distanceToPath(path, gate->position.x, gate->position.z) > bed)
            return failIn(name, "a gate lies off the carved track", error);
    if (std::fabs(loaded.length - path.length) > LapTolerance * path.length)
        return failIn(name,
                      "its lap is " + number(loaded.length) + " ft, the carved lap " + number(path.length) +
                          " ft",
                      error);
    return true;
}

// An activity's parameter file as the activity reads it.
bool activityFile(const std::string& name, const std::string& text, std::string* error) {
    engine::ParamFile file;
    if (!file.loadText(text)) return failIn(name, "it does not read as a parameter file", error);
    game::QvActivityRace race;
    std::string reason;
    if (!race.readParameters(file, &reason)) return failIn(name, reason, error);
    return true;
}

// Every value of the character file is a finite number or a list of them, and each of the
// ten characters has its section.
bool characterFile(const std::string& name, const std::string& text, std::string* error) {
    engine::ParamFile file;
    if (!file.loadText(text)) return failIn(name, "it does not read as a parameter file", error);
    for (int n = 1; n <= 10; ++n)
        if (!file.selectSection("AI_" + std::to_string(n)))
            return failIn(name, "there is no character AI_" + std::to_string(n), error);
    for (int s = 0; s < file.sectionCount(); ++s)
        for (int k = 0; k < file.keyCount(s); ++k) {
            std::string key, value;
            file.keyAt(s, k, key, value);
            std::size_t at = 0;
            while (at <= value.size()) {
                const std::size_t end = std::min(value.find(',', at), value.size());
                const std::string part = value.substr(at, end - at);
                char* stop = nullptr;
                const float v = std::strtof(part.c_str(), &stop);
                while (stop && (*stop == ' ' || *stop == '\t'))
                    ++stop;
                if (part.empty() || !stop || *stop != '\0' || !std::isfinite(v)) {
                    char section[256];
                    file.sectionName(s, section, sizeof section);
                    return failIn(name, std::string("[") + section + "] " + key + " is not a number", error);
                }
                at = end + 1;
            }
        }
    // The rubber band slopes its cap down between the lead window and the window: a lead
    // window reaching the window leaves no slope at all.
    if (file.selectSection("DefaultALODSettings")) {
        float window = 0.0f, lead = 0.0f;
        file.readFloat("MinALODWindow", 0.0f, &window);
        file.readFloat("MaxALODLeadWindow", 0.0f, &lead);
        if (lead >= window) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "[DefaultALODSettings] MaxALODLeadWindow %g is not below MinALODWindow %g",
                          static_cast<double>(lead), static_cast<double>(window));
            return failIn(name, text, error);
        }
    }
    return true;
}

// The replay cameras' source file, written as the game's name and read back.
bool replayCameraFile(const fs::path& folder, const std::string& file, const std::string& name,
                      const TrackSource& track, const TrackPath& path, ContentArchive& out,
                      std::string* error) {
    std::string text, reason;
    if (!readSourceFile(folder / file, text, error)) return false;
    engine::ReplayCameraFile cameras;
    const TrackGround ground = buildTrackGround(track, path);
    std::string written;
    if (!parseReplayCameras(text, path, ground, cameras, &reason) ||
        !engine::writeReplayCameraFile(cameras, written, &reason))
        return failIn(file, reason, error);
    engine::ParamFile params;
    params.loadText(written);
    engine::ReplayCameraFile back;
    if (!engine::readReplayCameraFile(params, back, &reason) || back.cameras.size() != cameras.cameras.size())
        return failIn(file, "the game would refuse it: " + reason, error);
    out.loose.push_back(textFile(name, written, {"replay_cameras", "param_file"}));
    return true;
}

} // namespace

std::string carvedTrackPathText(const TrackSource& track, const std::map<std::string, ModelSource>& models,
                                float every, bool forDrivers) {
    const TrackPath path = buildTrackPath(track);
    const TrackGround ground = buildTrackGround(track, path);
    const float lap = path.length;
    const int count = std::max(8, static_cast<int>(std::lround(lap / every)));
    const float step = lap / static_cast<float>(count);
    const float begin = track.startAt + lap / 2;
    const auto along = [&](int i) { return begin + step * static_cast<float>(i); };

    std::vector<float> speeds(static_cast<std::size_t>(count), -1.0f);
    std::vector<bool> guarded(static_cast<std::size_t>(count), false);
    // No racer is put back onto a model on the path.
    const auto stretches = obstacleStretches(track, path, models);
    // The models that take most of the bed are crossed on the line; beside a narrow one a
    // driver may pass.
    std::vector<bool> onLine(static_cast<std::size_t>(count), false);
    const auto wide = obstacleStretches(track, path, models, track.pathWidth / 2);
    for (int i = 0; i < count; ++i) {
        guarded[static_cast<std::size_t>(i)] = within(stretches, along(i), lap);
        onLine[static_cast<std::size_t>(i)] = within(wide, along(i), lap);
    }
    if (forDrivers) {
        for (int i = 0; i < count; ++i) {
            const float s = along(i);
            const float radius =
                circleRadius(path.pointAt(s - CurveReach), path.pointAt(s), path.pointAt(s + CurveReach));
            float v = std::min(TopSpeed, std::sqrt(CurveGrip * radius));
            if (guarded[static_cast<std::size_t>(i)])
                v = std::min(v, onLine[static_cast<std::size_t>(i)] ? WideObstacleSpeed : ObstacleSpeed);
            speeds[static_cast<std::size_t>(i)] = v;
        }
        // Slow enough before each curve to make it: twice round, so the start knows the end.
        for (int round = 0; round < 2; ++round)
            for (int i = count - 1; i >= 0; --i) {
                const float next = speeds[static_cast<std::size_t>((i + 1) % count)];
                float& v = speeds[static_cast<std::size_t>(i)];
                v = std::min(v, std::sqrt(next * next + 2.0f * Braking * step));
            }
    }

    std::string text = "# " + track.name + ": the " + (forDrivers ? "computer drivers'" : "race's") +
                       " track path along the carved track, a node every " + number(step) +
                       " ft; made by kestrun-content path\n";
    text += "track-flags rolling-start\n\nsegment 0\n";
    // The race counts the bed and half its banks as the track; the drivers keep to the bed.
    const std::string width = number(forDrivers ? track.pathWidth : track.pathWidth + track.shoulder);
    for (int i = 0; i <= count; ++i) {
        const int k = i % count;
        const Point p = path.pointAt(along(k));
        text += "node " + number(p[0]) + " " + number(ground.heightAt(p[0], p[1])) + " " + number(p[1]) +
                " width " + width;
        if (guarded[static_cast<std::size_t>(k)])
            text += forDrivers && onLine[static_cast<std::size_t>(k)] ? " flags no-reset,no-offset"
                                                                      : " flags no-reset";
        if (speeds[static_cast<std::size_t>(k)] > 0)
            text += " speed " + std::to_string(std::lround(speeds[static_cast<std::size_t>(k)]));
        if (forDrivers) {
            float highest = ground.heightAt(p[0], p[1]);
            for (float dz = -FlyReach; dz <= FlyReach; dz += 25.0f)
                for (float dx = -FlyReach; dx <= FlyReach; dx += 25.0f)
                    if (dx * dx + dz * dz <= FlyReach * FlyReach)
                        highest = std::max(highest, ground.heightAt(p[0] + dx, p[1] + dz));
            text += " fly-height " + std::to_string(std::lround(highest + FlyClearance));
        }
        text += "\n";
    }
    text += "next 0\n\n";
    // The line: the start arch, the grid behind it; the gates take the whole bed and its banks.
    const float fromBegin = lap / 2;
    const int node = std::min(count - 1, static_cast<int>(fromBegin / step));
    char gate[96];
    std::snprintf(gate, sizeof gate, "on 0 %d %.3f width %s\n", node,
                  static_cast<double>(fromBegin / step - static_cast<float>(node)),
                  number(track.pathWidth + 2 * track.shoulder).c_str());
    text += std::string("start ") + gate + "finish " + gate;
    return text;
}

bool buildTrackActivities(const fs::path& folder, const TrackSource& track, ContentArchive& out,
                          std::string* error, const std::string& sourceName) {
    // The source list keeps the source's name whatever name the track goes by.
    const std::string listFile = (sourceName.empty() ? track.name : sourceName) + ".atyList";
    std::string text, reason;
    if (!readSourceFile(folder / listFile, text, error)) return false;
    engine::ParamFile list;
    list.loadText(text);
    game::QvTrackInfo info;
    if (!game::readActivityList(list, track.name, track.envFolder, info, &reason))
        return failIn(listFile, reason, error);
    out.loose.push_back(
        textFile(game::activityListName(track.name, track.envFolder), text, {"activity_list", "param_file"}));

    const std::string folderName = track.envFolder + track.name + "\\";
    const TrackPath path = buildTrackPath(track);
    std::set<std::string> done;
    const auto source = [&](const std::string& name) { return name.substr(folderName.size()); };
    for (const game::QvActivityInfo& a : info.activities) {
        if (a.type == game::ActivityNone) return failIn(listFile, a.name + " is of no activity type", error);
        if (a.activityFile.empty()) return failIn(listFile, a.name + " names no ATYFile", error);
        if (a.trackPathFile.empty()) return failIn(listFile, a.name + " names no TDF", error);
        if (a.type == game::ActivityOpenClassWaypoint || a.type == game::ActivityHillClimbWaypoint ||
            a.type == game::ActivityMachineChallengeWaypoint) {
            // The race is its waypoints: without two there is no course to race.
            int waypoints = 0;
            for (const TrackPlacement& p : track.placements)
                if (p.type == "Waypoint" && p.activity == a.name) ++waypoints;
            if (waypoints < 2) return failIn(listFile, a.name + " has fewer than two waypoints", error);
        }
        if (done.insert(a.activityFile).second) {
            const std::string file = source(a.activityFile);
            if (!readSourceFile(folder / file, text, error) || !activityFile(file, text, error)) return false;
            out.loose.push_back(textFile(a.activityFile, text, {"activity_file", "param_file"}));
        }
        if (!a.replayCameraFile.empty() && done.insert(a.replayCameraFile).second &&
            !replayCameraFile(folder, source(a.replayCameraFile) + ".txt", a.replayCameraFile, track, path,
                              out, error))
            return false;
        for (const std::string* tdf : {&a.trackPathFile, &a.aiPathFile}) {
            if (tdf->empty() || !done.insert(*tdf).second) continue;
            const std::string file = source(*tdf) + ".txt";
            std::vector<std::uint8_t> bytes;
            if (!readSourceFile(folder / file, text, error) ||
                !trackPathFile(file, text, track, path, bytes, error))
                return false;
            out.loose.push_back({*tdf, std::move(bytes), {"tdf"}});
        }
    }
    // A start zone or an activity model names an activity of the list.
    const auto listed = [&](const std::string& name) {
        for (const game::QvActivityInfo& a : info.activities)
            if (a.name == name) return true;
        return false;
    };
    for (const TrackStartZone& z : track.startZones)
        if (!listed(z.activity))
            return failIn("track.txt", "a start zone names no activity: " + z.activity, error);
    for (const TrackPlacement& p : track.placements)
        if (!p.type.empty() && !listed(p.activity))
            return failIn("track.txt", "the " + p.model + " belongs to no activity: " + p.activity, error);
    // A file of the folder no activity names is a mistake waiting to be found.
    for (const char* extension : {".aty", ".txt"})
        for (const fs::path& file : filesOf(folder, extension)) {
            const std::string name = file.filename().string();
            if (name == "track.txt") continue;
            const std::string game = folderName + (extension[1] == 't' ? file.stem().string() : name);
            if (!done.count(game)) return failIn(name, "no activity of " + listFile + " names it", error);
        }
    return true;
}

bool buildRaceCommon(const fs::path& common, ContentArchive& out, std::string* error) {
    std::string text;
    for (const fs::path& file : filesOf(common / "activities", ".aty")) {
        const std::string word = file.stem().string();
        bool known = false;
        for (int t = 0; t < game::ActivityTypeCount; ++t)
            if (word == game::getActivityTypeKeyForm(t)) known = true;
        const std::string name = "activities/" + file.filename().string();
        if (!known) return failIn(name, "no activity type's file is named " + word, error);
        if (!readSourceFile(file, text, error) || !activityFile(name, text, error)) return false;
        out.loose.push_back(
            textFile("Env\\" + file.filename().string(), text, {"activity_file", "param_file"}));
    }
    const fs::path characters = common / "ai" / "AIChrctr.aip";
    if (!readSourceFile(characters, text, error) || !characterFile("ai/AIChrctr.aip", text, error))
        return false;
    out.bundles.push_back(
        {std::string(game::QvVehicle::VehicleFolder) + "AIParams.res",
         {textFile(engine::aiCharacterFileName(""), text, {"ai_character", "param_file"})}});
    return true;
}

} // namespace content
