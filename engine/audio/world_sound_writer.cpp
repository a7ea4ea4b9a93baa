#include "engine/audio/world_sound_writer.h"

#include "engine/audio/vehicle_sound_writer.h"

#include <algorithm>
#include <iterator>

namespace engine {
namespace {

void setBool(ParamSectionSource& keys, const char* key, const std::optional<bool>& v) {
    if (v) keys.set(key, *v ? 1 : 0);
}

void setFloat(ParamSectionSource& keys, const char* key, const std::optional<float>& v) {
    if (v) keys.set(key, *v);
}

bool setOptionalText(ParamSectionSource& keys, const char* key, const std::optional<std::string>& v,
                     std::string* error) {
    return !v || setParamText(keys, key, *v, error);
}

} // namespace

bool writePlacedSoundSection(ParamSectionSource& out, const PlacedSoundSource& s, std::string* error) {
    if (s.soundFiles.size() == 1 && !s.candidateList) {
        if (!setParamText(out, "SoundResourceFile", s.soundFiles.front(), error)) return false;
    } else if (!s.soundFiles.empty() || s.candidateList) {
        out.set("NumSounds", static_cast<int>(s.soundFiles.size()));
        for (std::size_t i = 0; i < s.soundFiles.size(); ++i)
            if (!setParamText(out, "SoundResourceFile" + std::to_string(i + 1), s.soundFiles[i], error))
                return false;
    }
    if (!setOptionalText(out, "RefName", s.refName, error)) return false;
    if (s.position) out.set("Position", *s.position);
    setBool(out, "Looping", s.looping);
    setBool(out, "OneShot", s.oneShot);
    setBool(out, "ResetWhenInaudible", s.resetWhenInaudible);
    setBool(out, "Force2D", s.force2D);
    setBool(out, "Stereo", s.stereo);
    setFloat(out, "OneShotDistance", s.oneShotDistance);
    setFloat(out, "RandomTriggerPercent", s.randomTriggerPercent);
    setFloat(out, "CycleTime", s.cycleTime);
    setFloat(out, "MaxDistance", s.maxDistance);
    setFloat(out, "MinDistance", s.minDistance);
    if (s.priority) out.set("Priority", *s.priority);
    setBool(out, "IsStream", s.isStream);
    setBool(out, "StartEnabled", s.startEnabled);
    setFloat(out, "RolloffFactor", s.rolloffFactor);
    setFloat(out, "StartTime", s.startTime);
    return setOptionalText(out, "AttachToObject", s.attachToObject, error) &&
           setOptionalText(out, "MotionName", s.motionName, error) &&
           setOptionalText(out, "ConfigFile", s.configFile, error) &&
           setOptionalText(out, "AttenuationCurve", s.attenuationCurve, error);
}

std::string writeKeyFrameSoundConfig(const KeyFrameSoundSource& config, std::string* error) {
    std::string out;
    ParamSectionSource head;
    head.set("NumberOfSounds", static_cast<int>(config.sounds.size()))
        .set("NumberOfStartPoints", static_cast<int>(config.startPoints.size()));
    writeParamSection(out, "KeyFrameAnimEmitter", head);
    for (std::size_t i = 0; i < config.sounds.size(); ++i) {
        ParamSectionSource keys;
        if (!setParamText(keys, "File", config.sounds[i].file, error)) return {};
        keys.set("Looping", config.sounds[i].looping ? 1 : 0)
            .set("Primary", config.sounds[i].primary ? 1 : 0);
        writeParamSection(out, "Sound" + std::to_string(i + 1), keys);
    }
    for (std::size_t i = 0; i < config.startPoints.size(); ++i) {
        ParamSectionSource keys;
        keys.set("SoundId", config.startPoints[i].soundId).set("StartPoint", config.startPoints[i].startTime);
        writeParamSection(out, "StartPoint" + std::to_string(i + 1), keys);
    }
    return out;
}

bool writeResponseEmitterSection(std::string& out, const ResponseEmitterSource& e, std::string* error) {
    const std::string name = e.prefix + "ResponseEmitter";
    if (!validSectionName(name))
        return writerFailure(error, "the section name \"" + name + "\" cannot be written");
    ParamSectionSource keys;
    keys.set("Positional", e.positional ? 1 : 0);
    if (!writeSoundListSection(keys, e.sounds))
        return writerFailure(error, name + ": a sound name cannot be written");
    for (std::size_t i = 0; i < e.eventNames.size(); ++i)
        if (!e.eventNames[i].empty() &&
            !setParamText(keys, "Sound" + std::to_string(i + 1) + "EventName", e.eventNames[i], error))
            return false;
    writeParamSection(out, name, keys);
    return true;
}

bool crowdSoundSections(std::vector<std::pair<std::string, ParamSectionSource>>& out,
                        const CrowdSoundsSource& crowd, std::string* error) {
    std::size_t ambients = 0, ohs = 0, cheers = 0;
    for (const CrowdTierSource& t : crowd.tiers) {
        ambients = std::max(ambients, t.ambients.size());
        ohs = std::max(ohs, t.ohs.size());
        cheers = std::max(cheers, t.cheers.size());
    }
    ParamSectionSource head;
    head.set("NumTiers", static_cast<int>(crowd.tiers.size()))
        .set("NumAmbientCrowdSounds", static_cast<int>(ambients))
        .set("NumCheerCrowdSounds", static_cast<int>(cheers))
        .set("NumOhCrowdSounds", static_cast<int>(ohs));
    for (std::size_t i = 0; i < crowd.tiers.size(); ++i) {
        const std::string tier = "Tier" + std::to_string(i + 1);
        if (crowd.tiers[i].ambientVolume) head.set(tier + "AmbientVolume", *crowd.tiers[i].ambientVolume);
        if (crowd.tiers[i].ambientVolumeRange)
            head.set(tier + "AmbientVolumeRange", *crowd.tiers[i].ambientVolumeRange);
    }
    out.emplace_back("CrowdSounds", head);
    for (std::size_t i = 0; i < crowd.tiers.size(); ++i) {
        const std::string tier = "Tier" + std::to_string(i + 1) + "_";
        const std::pair<const char*, const std::vector<PlacedSoundSource>*> lists[] = {
            {"AmbientCrowdSound", &crowd.tiers[i].ambients},
            {"OhCrowdSound", &crowd.tiers[i].ohs},
            {"CheerCrowdSound", &crowd.tiers[i].cheers}};
        for (const auto& [kind, list] : lists)
            for (std::size_t n = 0; n < list->size(); ++n) {
                ParamSectionSource keys;
                if (!writePlacedSoundSection(keys, (*list)[n], error)) return false;
                out.emplace_back(tier + kind + std::to_string(n + 1), std::move(keys));
            }
    }
    return true;
}

std::string writeCrowdSounds(const CrowdSoundsSource& crowd, std::string* error) {
    std::vector<std::pair<std::string, ParamSectionSource>> sections;
    if (!crowdSoundSections(sections, crowd, error)) return {};
    std::string out;
    for (const auto& [name, keys] : sections)
        writeParamSection(out, name, keys);
    return out;
}

std::string writeEventSoundFile(const EventSoundSource& events, std::string* error) {
    ParamSectionSource keys;
    const std::pair<const char*, const EventSoundSource::Sound*> sounds[] = {{"Cannon", &events.cannon},
                                                                             {"Rumble", &events.rumble}};
    for (const auto& [key, sound] : sounds) {
        if (sound->name.empty()) continue;
        const std::string k = key;
        if (!setParamText(keys, k, sound->name, error)) return {};
        keys.set(k + "Streaming", sound->streaming ? 1 : 0)
            .set(k + "Looping", sound->looping ? 1 : 0)
            .set(k + "Stereo", sound->stereo ? 1 : 0);
    }
    std::string out;
    writeParamSection(out, "Cannonball", keys);
    return out;
}

std::string writeActivitySoundFile(const ActivitySoundSource& s, std::string* error) {
    struct Entry {
        const char* section;
        const char* key;
        const std::string* name;
    };
    const Entry entries[] = {{"321", "CountdownSound", &s.countdown},
                             {"321", "StartSound", &s.start},
                             {"Gate", "DropSound", &s.gateDrop},
                             {"Gate", "ImpactSound", &s.gateImpact},
                             {"Timer", "Sound", &s.timer},
                             {"Fireworks", "Sound", &s.fireworks},
                             {"RaceWon", "Sound", &s.raceWon},
                             {"RaceLost", "Sound", &s.raceLost},
                             {"Waypoint", "Sound", &s.waypoint},
                             {"Ghost", "Sound", &s.ghost},
                             {"FTL", "Sound", &s.followTheLeader},
                             {"HSC", "Sound", &s.highScore},
                             {"StuntFail", "Sound", &s.stuntFail}};
    std::string out;
    for (std::size_t i = 0; i < std::size(entries);) {
        // The keys of one section go together.
        const std::string section = entries[i].section;
        ParamSectionSource keys;
        for (; i < std::size(entries) && section == entries[i].section; ++i)
            if (!entries[i].name->empty() && !setParamText(keys, entries[i].key, *entries[i].name, error))
                return {};
        if (!keys.keys.empty()) writeParamSection(out, section, keys);
    }
    return out;
}

} // namespace engine
