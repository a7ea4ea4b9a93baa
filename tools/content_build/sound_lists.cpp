#include "tools/content_build/sound_lists.h"

#include "engine/audio/game/qv_activity_sounds.h"
#include "engine/audio/game/qv_environment_sounds.h"
#include "engine/audio/vehicle_sound_writer.h"
#include "engine/core/data/host_path.h"
#include "engine/core/data/source_text.h"
#include "tools/content_build/sound_synth.h"
#include "tools/content_build/source_values.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace content {
namespace {

using engine::SourceLine;

struct VehicleBuild {
    std::string model;
    engine::VehicleSoundFileSource file;
    int line = 0;
};

// The lists write a sound's folders with '/', as the recipes do.
std::string recipeName(std::string word) {
    for (char& c : word)
        if (c == '/') c = '\\';
    return word;
}

// "a,b,c" of known sound names into a list section.
bool soundList(const SourceLine& line, const std::string& word, const ListedSounds& sounds,
               engine::SoundListSection& out, std::string* error) {
    std::size_t at = 0;
    while (at <= word.size()) {
        const std::size_t comma = word.find(',', at);
        const std::string name =
            recipeName(word.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (!sounds.count(name)) return engine::sourceError(line, "there is no sound " + name, error);
        out.sounds.push_back({listedSoundName(name)});
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return true;
}

bool oneSound(const SourceLine& line, const std::string& word, const ListedSounds& sounds, std::string& out,
              std::string* error) {
    const std::string name = recipeName(word);
    if (!sounds.count(name)) return engine::sourceError(line, "there is no sound " + name, error);
    out = listedSoundName(name);
    return true;
}

// "rpm:volume,rpm:volume,...": the rates follow from the loop's own speed.
bool engineKeys(const SourceLine& line, const std::string& word, float at, int rate,
                std::vector<engine::CarEngineLoopSource::Key>& out, std::string* error) {
    std::size_t pos = 0;
    int last = -1;
    while (pos <= word.size()) {
        const std::size_t comma = word.find(',', pos);
        const std::string key =
            word.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        float v[2];
        const std::size_t colon = key.find(':');
        if (colon == std::string::npos || !engine::sourceFloat(key.substr(0, colon), v[0]) ||
            !engine::sourceFloat(key.substr(colon + 1), v[1]) || v[0] < 0 || v[1] < 0 || v[1] > 100)
            return engine::sourceError(line, "a key is <rpm>:<volume 0 to 100>", error);
        const int rpm = static_cast<int>(v[0]);
        if (rpm <= last) return engine::sourceError(line, "the keys' speeds must rise", error);
        last = rpm;
        // The loop plays faster in proportion to the engine's speed over its own.
        const int added = static_cast<int>(std::lround(rate * (v[0] / at) - rate));
        out.push_back({rpm, static_cast<int>(v[1]), added});
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return true;
}

const std::map<std::string, std::string engine::ActivitySoundSource::*>& activitySlots() {
    using A = engine::ActivitySoundSource;
    static const std::map<std::string, std::string A::*> slots{{"countdown", &A::countdown},
                                                               {"start", &A::start},
                                                               {"gate-drop", &A::gateDrop},
                                                               {"gate-impact", &A::gateImpact},
                                                               {"timer", &A::timer},
                                                               {"fireworks", &A::fireworks},
                                                               {"race-won", &A::raceWon},
                                                               {"race-lost", &A::raceLost},
                                                               {"waypoint", &A::waypoint},
                                                               {"ghost", &A::ghost},
                                                               {"follow-the-leader", &A::followTheLeader},
                                                               {"high-score", &A::highScore},
                                                               {"stunt-fail", &A::stuntFail}};
    return slots;
}

bool finishVehicle(VehicleBuild& v, SoundListsSource& out, std::string* error) {
    if (v.model.empty()) return true;
    std::string reason;
    const std::string text = engine::writeVehicleSoundFile(v.file, &reason);
    if (text.empty()) {
        if (error) *error = "line " + std::to_string(v.line) + ": vehicle " + v.model + ": " + reason;
        return false;
    }
    out.vehicleFiles.emplace_back("Aud\\Vehicles\\" + v.model + ".aud", text);
    v = VehicleBuild{};
    return true;
}

} // namespace

std::string listedSoundName(const std::string& recipeName) {
    return recipeName + ".wav";
}

ListedSounds listedSounds(const std::vector<SoundRecipe>& recipes) {
    ListedSounds out;
    for (const SoundRecipe& r : recipes) {
        float rpm = 0;
        for (const SoundLayer& layer : r.layers)
            if (layer.kind == SoundLayer::Kind::Engine && r.loop)
                rpm = loopEngineRpm(layer.engine, r.samples(), r.rate);
        out[r.name] = rpm;
    }
    return out;
}

bool readSoundLists(const std::string& text, const ListedSounds& sounds, SoundListsSource& out,
                    std::string* error) {
    out = SoundListsSource{};
    VehicleBuild vehicle;
    std::set<std::string> models, otherSections;
    engine::EventSoundSource events;
    engine::ActivitySoundSource activity;
    bool anyEvent = false, anyActivity = false;
    engine::ResponseEmitterSource ui;
    ui.prefix = "UI";
    std::vector<std::string> words;
    for (const SourceLine& line : engine::sourceLines(text)) {
        if (!engine::sourceWords(line, words, error)) return false;
        const std::string& what = words[0];
        StatementOptions o;
        const auto needVehicle = [&]() {
            return !vehicle.model.empty() ||
                   engine::sourceError(line, what + " comes before any \"vehicle\"", error);
        };
        if (what == "vehicle") {
            if (words.size() != 2) return engine::sourceError(line, "a line is \"vehicle <model>\"", error);
            if (!finishVehicle(vehicle, out, error)) return false;
            if (!models.insert(words[1]).second)
                return engine::sourceError(line, "vehicle " + words[1] + " comes twice", error);
            vehicle.model = words[1];
            vehicle.line = line.number;
        } else if (what == "engine") {
            if (!needVehicle()) return false;
            engine::CarEngineSoundSource e;
            // The rate our sounds are made at.
            e.sampleRateBase = 22050;
            float distance[2] = {0, 0};
            std::string shift;
            if (!o.read(line, words, 1,
                        {"min-rpm", "max-rpm", "shift", "throttle", "off-throttle", "on-ramp", "off-ramp",
                         "distance", "rate"},
                        error) ||
                !o.require("max-rpm", error) || !o.integer("min-rpm", 0, 30000, e.minRPM, error) ||
                !o.integer("max-rpm", 1, 30000, e.maxRPM, error) ||
                !o.numberIn("throttle", 0, 1, e.throttleThreshold, error) ||
                !o.numberIn("off-throttle", 0, 1, e.offThrottleVolume, error) ||
                !o.numberIn("on-ramp", 0, 10, e.onThrottleRampTime, error) ||
                !o.numberIn("off-ramp", 0, 10, e.offThrottleRampTime, error) ||
                !o.numbers("distance", 2, distance, error) ||
                !o.integer("rate", 8000, 96000, e.sampleRateBase, error))
                return false;
            if (o.has("distance")) {
                e.minDistance = distance[0];
                e.maxDistance = distance[1];
            }
            if (o.text("shift", shift) && !oneSound(line, shift, sounds, e.shiftSound, error)) return false;
            vehicle.file.carEngine = e;
        } else if (what == "loop") {
            if (!needVehicle()) return false;
            if (!vehicle.file.carEngine)
                return engine::sourceError(line, "a loop needs its \"engine\"", error);
            engine::CarEngineSoundSource& e = *vehicle.file.carEngine;
            if (words.size() < 2)
                return engine::sourceError(line, "a line is \"loop <sound>\" and its options", error);
            engine::CarEngineLoopSource loop;
            std::string keys;
            if (!oneSound(line, words[1], sounds, loop.fileName, error) ||
                !o.read(line, words, 2, {"keys"}, error) || !o.require("keys", error))
                return false;
            const float at = sounds.at(recipeName(words[1]));
            if (!(at > 0)) return engine::sourceError(line, words[1] + " is no engine loop", error);
            o.text("keys", keys);
            if (!engineKeys(line, keys, at, e.sampleRateBase, loop.keys, error)) return false;
            e.loops.push_back(std::move(loop));
        } else if (what == "wreck") {
            if (!needVehicle()) return false;
            engine::VehicleBodySoundSource b;
            float impulse[2] = {b.minImpulse, b.maxImpulse}, distance[2] = {b.minDistance, b.maxDistance};
            if (words.size() < 2) return engine::sourceError(line, "a line is \"wreck <sounds>\"", error);
            if (!soundList(line, words[1], sounds, b.wrecks, error) ||
                !o.read(line, words, 2, {"impulse", "distance"}, error) ||
                !o.numbers("impulse", 2, impulse, error) || !o.numbers("distance", 2, distance, error))
                return false;
            b.minImpulse = impulse[0];
            b.maxImpulse = impulse[1];
            b.minDistance = distance[0];
            b.maxDistance = distance[1];
            vehicle.file.body = b;
        } else if (what == "touchdown" || what == "suspension") {
            if (!needVehicle()) return false;
            if (!vehicle.file.suspension) vehicle.file.suspension.emplace();
            engine::VehicleSuspensionSoundSource& s = *vehicle.file.suspension;
            if (words.size() < 2)
                return engine::sourceError(line, "a line is \"" + what + " <sounds>\"", error);
            engine::SoundListSection list;
            float speed[2] = {0, 0}, level[2] = {0, 100}, distance[2] = {s.minDistance, s.maxDistance};
            std::vector<float> tiers;
            if (!soundList(line, words[1], sounds, list, error) ||
                !o.read(line, words, 2, {"speed", "level", "distance", "tiers"}, error) ||
                !o.numbers("speed", 2, speed, error) || !o.numbers("level", 2, level, error) ||
                !o.numbers("distance", 2, distance, error) || !o.numberList("tiers", tiers, error))
                return false;
            if (o.has("distance")) {
                s.minDistance = distance[0];
                s.maxDistance = distance[1];
            }
            if (what == "touchdown") {
                s.touchdown = engine::VehicleSuspensionSoundSource::Touchdown{
                    speed[0], speed[1], static_cast<int>(level[0]), static_cast<int>(level[1]), list};
            } else {
                if (tiers.size() != list.sounds.size())
                    return engine::sourceError(line, "the suspension needs a tier for each sound", error);
                s.suspension = engine::VehicleSuspensionSoundSource::Suspension{
                    speed[0], speed[1], static_cast<int>(level[0]), static_cast<int>(level[1]), list, tiers};
            }
        } else if (what == "other-engine") {
            engine::PitchBendEngineSoundSource e;
            float distance[2] = {e.minDistance, e.maxDistance};
            if (words.size() < 3)
                return engine::sourceError(
                    line, "a line is \"other-engine <section> <sound>\" and its options", error);
            e.section = words[1];
            if (!otherSections.insert(e.section).second)
                return engine::sourceError(line, "other-engine " + e.section + " comes twice", error);
            if (!oneSound(line, words[2], sounds, e.engineLoop, error) ||
                !o.read(line, words, 3, {"variance", "distance", "doppler", "rolloff"}, error) ||
                !o.integer("variance", 0, 48000, e.pitchVariance, error) ||
                !o.numbers("distance", 2, distance, error) ||
                !o.numberIn("doppler", 0, 10, e.dopplerFactor, error) ||
                !o.numberIn("rolloff", 0, 10, e.rolloffFactor, error))
                return false;
            e.minDistance = distance[0];
            e.maxDistance = distance[1];
            if (!engine::writePitchBendEngineSoundSection(out.otherEngineFile, e, error)) return false;
        } else if (what == "rider") {
            if (!out.riderFile.empty()) return engine::sourceError(line, "rider comes twice", error);
            engine::MotocrossRiderSoundSource r;
            std::string falls, impacts;
            float distance[2] = {r.minDistance, r.maxDistance};
            if (!o.read(line, words, 1, {"fall", "impact", "impulse", "distance"}, error) ||
                !o.require("fall", error) || !o.require("impact", error) ||
                !o.numberIn("impulse", 0, 1000, r.minImpulse, error) ||
                !o.numbers("distance", 2, distance, error))
                return false;
            o.text("fall", falls);
            o.text("impact", impacts);
            if (!soundList(line, falls, sounds, r.falls, error) ||
                !soundList(line, impacts, sounds, r.impacts, error))
                return false;
            r.minDistance = distance[0];
            r.maxDistance = distance[1];
            std::string reason;
            if (!engine::writeMotocrossRiderSoundSections(out.riderFile, r, &reason))
                return engine::sourceError(line, "the rider's sounds: " + reason, error);
        } else if (what == "event") {
            std::string cannon, rumble;
            if (!o.read(line, words, 1, {"cannon", "rumble"}, error)) return false;
            if (o.text("cannon", cannon) && !oneSound(line, cannon, sounds, events.cannon.name, error))
                return false;
            if (o.text("rumble", rumble) && !oneSound(line, rumble, sounds, events.rumble.name, error))
                return false;
            events.rumble.looping = !events.rumble.name.empty();
            anyEvent = true;
        } else if (what == "activity") {
            const auto& slots = activitySlots();
            if (words.size() != 3 || !slots.count(words[1]))
                return engine::sourceError(line, "a line is \"activity <event> <sound>\"", error);
            if (!oneSound(line, words[2], sounds, activity.*(slots.at(words[1])), error)) return false;
            anyActivity = true;
        } else if (what == "ui") {
            if (words.size() != 3)
                return engine::sourceError(line, "a line is \"ui <event> <sound>\"", error);
            for (const std::string& named : ui.eventNames)
                if (engine::equalsNoCase(named, words[1]))
                    return engine::sourceError(line, "ui " + words[1] + " comes twice", error);
            engine::SoundListEntry entry;
            if (!oneSound(line, words[2], sounds, entry.name, error)) return false;
            ui.sounds.sounds.push_back(entry);
            ui.eventNames.push_back(words[1]);
        } else if (what == "crowd-tier") {
            engine::CrowdTierSource tier;
            int volume = 80, range = 20;
            if (!o.read(line, words, 1, {"volume", "range"}, error) ||
                !o.integer("volume", 0, 100, volume, error) || !o.integer("range", 0, 100, range, error))
                return false;
            if (o.has("volume")) tier.ambientVolume = volume;
            if (o.has("range")) tier.ambientVolumeRange = range;
            out.crowd.tiers.push_back(tier);
        } else if (what == "crowd") {
            if (out.crowd.tiers.empty())
                return engine::sourceError(line, "a crowd sound comes before any \"crowd-tier\"", error);
            if (words.size() < 3 || (words[1] != "ambient" && words[1] != "oh" && words[1] != "cheer"))
                return engine::sourceError(
                    line, "a line is \"crowd ambient|oh|cheer <sound>\" and its options", error);
            engine::PlacedSoundSource placed;
            std::string name;
            float at[3] = {0, 0, 0}, distance[2] = {0, 1};
            if (!oneSound(line, words[2], sounds, name, error) ||
                !o.read(line, words, 3, {"at", "distance"}, error) || !o.require("at", error) ||
                !o.numbers("at", 3, at, error) || !o.numbers("distance", 2, distance, error))
                return false;
            placed.soundFiles = {name};
            placed.position = engine::Vec3{at[0], at[1], at[2], 1};
            placed.minDistance = distance[0];
            placed.maxDistance = distance[1];
            engine::CrowdTierSource& tier = out.crowd.tiers.back();
            if (words[1] == "ambient") {
                placed.looping = true;
                tier.ambients.push_back(placed);
            } else {
                (words[1] == "oh" ? tier.ohs : tier.cheers).push_back(placed);
            }
        } else {
            return engine::sourceError(line, "there is no statement " + what, error);
        }
    }
    if (!finishVehicle(vehicle, out, error)) return false;
    std::string reason;
    if (anyEvent) {
        out.eventFile = engine::writeEventSoundFile(events, &reason);
        if (out.eventFile.empty()) return error ? (*error = "the event sounds: " + reason, false) : false;
    }
    if (!ui.eventNames.empty() && !engine::writeResponseEmitterSection(out.uiFile, ui, &reason))
        return error ? (*error = "the interface's sounds: " + reason, false) : false;
    if (anyActivity) {
        out.activityFile = engine::writeActivitySoundFile(activity, &reason);
        if (out.activityFile.empty())
            return error ? (*error = "the activity sounds: " + reason, false) : false;
    }
    return true;
}

void soundListFiles(const SoundListsSource& lists, std::vector<ContentFile>& out) {
    for (const auto& [name, text] : lists.vehicleFiles)
        out.push_back(textFile(name, text, {"vehicle_sounds", "param_file"}));
    if (!lists.otherEngineFile.empty())
        out.push_back(textFile(OtherEngineFile, lists.otherEngineFile, {"vehicle_sounds", "param_file"}));
    if (!lists.riderFile.empty())
        out.push_back(textFile(RiderSoundFile, lists.riderFile, {"vehicle_sounds", "param_file"}));
    if (!lists.uiFile.empty())
        out.push_back(textFile(UISoundFile, lists.uiFile, {"placed_sounds", "param_file"}));
    // The world's and the race's event sounds share one file, which the race reads once.
    static_assert(std::string_view(engine::QvEnvironmentSounds::FileName) ==
                  std::string_view(engine::QvActivitySounds::FileName));
    std::vector<std::string> formats;
    if (!lists.eventFile.empty()) formats.push_back("event_sounds");
    if (!lists.activityFile.empty()) formats.push_back("activity_sounds");
    if (!formats.empty()) {
        formats.push_back("param_file");
        out.push_back(textFile(engine::QvEnvironmentSounds::FileName, lists.eventFile + lists.activityFile,
                               std::move(formats)));
    }
}

} // namespace content
