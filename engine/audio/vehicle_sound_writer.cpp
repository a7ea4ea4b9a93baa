#include "engine/audio/vehicle_sound_writer.h"

namespace engine {
namespace {

bool section(std::string& out, const std::string& name, const ParamSectionSource& keys, std::string* error) {
    if (!validSectionName(name))
        return writerFailure(error, "the section name \"" + name + "\" cannot be written");
    writeParamSection(out, name, keys);
    return true;
}

bool listSection(std::string& out, const std::string& name, ParamSectionSource keys,
                 const SoundListSection& list, std::string* error) {
    if (!writeSoundListSection(keys, list))
        return writerFailure(error, name + ": a sound name cannot be written");
    return section(out, name, keys, error);
}

} // namespace

bool validSectionName(const std::string& name) {
    return name.find_first_of(std::string_view("[]\"\r\n\0", 6)) == std::string::npos;
}

bool writeCarEngineSoundSections(std::string& out, const CarEngineSoundSource& e, std::string* error) {
    ParamSectionSource main;
    if (e.minDistance) main.set("AttenuationMinDistance", *e.minDistance);
    if (e.maxDistance) main.set("AttenuationMaxDistance", *e.maxDistance);
    main.set("ThrottleThreshold", e.throttleThreshold)
        .set("OffThrottleVolume", e.offThrottleVolume)
        .set("OnThrottleVolumeRampTime", e.onThrottleRampTime)
        .set("OffThrottleVolumeRampTime", e.offThrottleRampTime)
        .set("DopplerFactor", e.dopplerFactor)
        .set("RolloffFactor", e.rolloffFactor)
        .set("MinRPM", e.minRPM)
        .set("MaxRPM", e.maxRPM)
        .set("NumberOfEngineLoops", static_cast<int>(e.loops.size()))
        .set("OriginalSampleRateXbox", e.sampleRateBase);
    if (!section(out, e.prefix, main, error)) return false;
    if (!e.shiftSound.empty()) {
        ParamSectionSource shift;
        if (!setParamText(shift, "Filename", e.shiftSound, error) ||
            !section(out, e.prefix + "ShiftSound", shift, error))
            return false;
    }
    for (std::size_t i = 0; i < e.loops.size(); ++i) {
        const CarEngineLoopSource& loop = e.loops[i];
        ParamSectionSource keys;
        if (!setParamText(keys, "Filename", loop.fileName, error)) return false;
        keys.set("NumberOfKeys", static_cast<int>(loop.keys.size()));
        for (std::size_t k = 0; k < loop.keys.size(); ++k) {
            const std::string base = "Key" + std::to_string(k + 1);
            keys.set(base + "RPM", loop.keys[k].rpm)
                .set(base + "Vol", loop.keys[k].volume)
                .set(base + "Rate", loop.keys[k].rate);
        }
        if (!section(out, e.prefix + "Loop" + std::to_string(i + 1), keys, error)) return false;
    }
    return true;
}

bool writePitchBendEngineSoundSection(std::string& out, const PitchBendEngineSoundSource& e,
                                      std::string* error) {
    ParamSectionSource keys;
    if (!setParamText(keys, "EngineLoop", e.engineLoop, error)) return false;
    keys.set("PitchVariance", e.pitchVariance)
        .set("MaxSoundDistance", e.maxDistance)
        .set("MinSoundDistance", e.minDistance)
        .set("DopplerFactor", e.dopplerFactor)
        .set("RolloffFactor", e.rolloffFactor);
    return section(out, e.section, keys, error);
}

bool writeMotocrossEngineSoundSections(std::string& out, const MotocrossEngineSoundSource& e,
                                       std::string* error) {
    ParamSectionSource params;
    if (e.minDistance) params.set("MinAttenuationDistance", *e.minDistance);
    if (e.maxDistance) params.set("MaxAttenuationDistance", *e.maxDistance);
    params.set("DopplerFactor", e.dopplerFactor)
        .set("LowTorqueSpeed", e.lowTorqueSpeedMph)
        .set("AirborneTimeToDecel", e.airborneTimeToDecel)
        .set("OverlapTime", e.overlapTime)
        .set("RevMidpoint", e.revMidpoint)
        .set("PitchVariance", e.pitchVariance)
        .set("PositionalDeadZone", e.positionalDeadZone);
    if (!section(out, "Params", params, error)) return false;
    const std::pair<const char*, const SoundListSection*> lists[] = {
        {"Idle", &e.idle},   {"LowAccel", &e.lowAccel}, {"HighAccel", &e.highAccel}, {"Decel", &e.decel},
        {"Power", &e.power}, {"Sputter", &e.sputter},   {"Panic", &e.panic},         {"Clutch", &e.clutch}};
    for (const auto& [name, list] : lists)
        if (!listSection(out, name, {}, *list, error)) return false;
    return true;
}

bool writeMotocrossRiderSoundSections(std::string& out, const MotocrossRiderSoundSource& r,
                                      std::string* error) {
    ParamSectionSource params;
    params.set("MinDistance", r.minDistance)
        .set("MaxDistance", r.maxDistance)
        .set("MinImpulse", r.minImpulse);
    return section(out, "Params", params, error) && listSection(out, "Fall", {}, r.falls, error) &&
           listSection(out, "Impact", {}, r.impacts, error);
}

bool writeVehicleBodySoundSections(std::string& out, const VehicleBodySoundSource& b, std::string* error) {
    ParamSectionSource keys;
    keys.set("MinDistance", b.minDistance)
        .set("MaxDistance", b.maxDistance)
        .set("MinImpulse", b.minImpulse)
        .set("MaxImpulse", b.maxImpulse);
    return listSection(out, b.prefix + "Wreck", keys, b.wrecks, error);
}

bool writeVehicleSuspensionSoundSections(std::string& out, const VehicleSuspensionSoundSource& s,
                                         std::string* error) {
    ParamSectionSource tire;
    tire.set("MinDistance", s.minDistance).set("MaxDistance", s.maxDistance);
    if (!section(out, s.prefix + "TireParams", tire, error)) return false;
    if (s.touchdown) {
        ParamSectionSource keys;
        keys.set("MinLevelVelocity", s.touchdown->minLevelVelocityMph)
            .set("MaxLevelVelocity", s.touchdown->maxLevelVelocityMph)
            .set("MinLevelAttenuation", s.touchdown->minLevel)
            .set("MaxLevelAttenuation", s.touchdown->maxLevel);
        if (!listSection(out, s.prefix + "TireTouchdown", keys, s.touchdown->sounds, error)) return false;
    }
    if (s.suspension) {
        ParamSectionSource keys;
        keys.set("MinLevelVelocity", s.suspension->minLevelVelocity)
            .set("MaxLevelVelocity", s.suspension->maxLevelVelocity)
            .set("MinLevelAttenuation", s.suspension->minLevel)
            .set("MaxLevelAttenuation", s.suspension->maxLevel);
        for (std::size_t i = 0; i < s.suspension->tierStarts.size(); ++i)
            keys.set("Sound" + std::to_string(i + 1) + "VelocityTierStart", s.suspension->tierStarts[i]);
        if (!listSection(out, s.prefix + "Suspension", keys, s.suspension->sounds, error)) return false;
    }
    return true;
}

std::string writeVehicleSoundFile(const VehicleSoundFileSource& file, std::string* error) {
    std::string out;
    const bool ok =
        (!file.carEngine || writeCarEngineSoundSections(out, *file.carEngine, error)) &&
        (!file.motocrossEngine || writeMotocrossEngineSoundSections(out, *file.motocrossEngine, error)) &&
        (!file.body || writeVehicleBodySoundSections(out, *file.body, error)) &&
        (!file.suspension || writeVehicleSuspensionSoundSections(out, *file.suspension, error));
    return ok ? out : std::string();
}

} // namespace engine
