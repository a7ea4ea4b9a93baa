#include "engine/render/particle_emitter_params.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/param_file_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {

using Key = EmitterParameterKey;
using Kind = ParticleEmitterKind;

constexpr const char* General = "General Info";
constexpr const char* Properties = "Properties";
constexpr const char* Animation = "Animation";

// Every kind's keys, in the order the reader takes them.
const Key commonKeys[] = {
    {General, "ParticleGroupName", Key::Text, "", true, Kind::Generic},
    {General, "MinParticlesPerFrame", Key::Float, "0", true, Kind::Generic},
    {General, "Velocity", Key::Vector, "0, 0, 0, 1", true, Kind::Generic},
    {General, "Drag", Key::Float, "0", true, Kind::Generic},
    {General, "EmitMode", Key::Integer, "0", true, Kind::Generic},
    {General, "DelayTime", Key::Float, "0", true, Kind::Generic},
    {General, "GroundLevel", Key::Float, "3.40282347e+38", true, Kind::Generic},
    {General, "GravityMultiplier", Key::Float, "3", true, Kind::Generic},
    {General, "Restitution", Key::Float, "0.55", true, Kind::Generic},
    {General, "OneShotTime", Key::Float, "0", true, Kind::Generic},
    {General, "RandomMinTimeOn", Key::Float, "0", true, Kind::Generic},
    {General, "RandomMaxTimeOn", Key::Float, "0", true, Kind::Generic},
    {General, "RandomMinTimeOff", Key::Float, "0", true, Kind::Generic},
    {General, "RandomMaxTimeOff", Key::Float, "0", true, Kind::Generic},
    {General, "TimedTimeOn", Key::Float, "0", true, Kind::Generic},
    {General, "TimedTimeOff", Key::Float, "0", true, Kind::Generic},
    {General, "FadeInTillPercentAge", Key::Float, "0.25", true, Kind::Generic},
    {General, "FadeOutFromPercentAge", Key::Float, "0.75", true, Kind::Generic},
    {General, "MinimumInitialSize", Key::Float, "0", true, Kind::Generic},
    {General, "MaximumInitialSize", Key::Float, "5", true, Kind::Generic},
    {General, "MinimumEmitPointExtent", Key::Vector, "0, 0, 0, 1", true, Kind::Generic},
    {General, "MaximumEmitPointExtent", Key::Vector, "0, 0, 0, 1", true, Kind::Generic},
    {General, "MinimumLife", Key::Float, "500", true, Kind::Generic},
    {General, "MaximumLife", Key::Float, "3500", true, Kind::Generic},
    {General, "InitialPercentAge", Key::Float, "0", true, Kind::Generic},
    {General, "MinimumEmitRate", Key::Float, "0", true, Kind::Generic},
    {General, "MaximumEmitRate", Key::Float, "10", true, Kind::Generic},
    {General, "MinimumGrowthRate", Key::Float, "0", true, Kind::Generic},
    {General, "MaximumGrowthRate", Key::Float, "1", true, Kind::Generic},
    {General, "MinimumVelocityNoise", Key::Vector, "0, 0, 0, 1", true, Kind::Generic},
    {General, "MaximumVelocityNoise", Key::Vector, "0, 0, 0, 1", true, Kind::Generic},
    {General, "MinAlpha", Key::Float, "0", true, Kind::Generic},
    {General, "MaxAlpha", Key::Float, "128", true, Kind::Generic},
    {General, "ParticleColor", Key::Vector, "128, 128, 128, 128", true, Kind::Generic},
    {General, "MaxVelocityRange", Key::Vector, "100, 100, 100, 128", true, Kind::Generic},
    {General, "RotateSpeed", Key::Float, "0", true, Kind::Generic},
    {General, "RotateStart", Key::Float, "0", true, Kind::Generic},
    {Properties, "Fades", Key::Switch, "0", true, Kind::Generic},
    {Properties, "FadesIn", Key::Switch, "0", true, Kind::Generic},
    {Properties, "HasVelocity", Key::Switch, "0", true, Kind::Generic},
    {Properties, "HasDrag", Key::Switch, "0", true, Kind::Generic},
    {Properties, "Grows", Key::Switch, "0", true, Kind::Generic},
    {Properties, "FadeNonLinear", Key::Switch, "0", true, Kind::Generic},
    {Properties, "Glows", Key::Switch, "0", true, Kind::Generic},
    {Properties, "Additive", Key::Switch, "0", true, Kind::Generic},
    {Properties, "Gravity", Key::Switch, "0", true, Kind::Generic},
    {Properties, "Lit", Key::Switch, "1", true, Kind::Generic},
    {Properties, "RandomMirrorAboutX", Key::Switch, "0", true, Kind::Generic},
    {Properties, "RandomMirrorAboutY", Key::Switch, "0", true, Kind::Generic},
    {Properties, "Wind", Key::Switch, "0", true, Kind::Generic},
    {Properties, "ApplyEmitterVelocity", Key::Switch, "1", true, Kind::Generic},
    {Properties, "MatchTerrainContour", Key::Switch, "0", true, Kind::Generic},
    {Properties, "Rotates", Key::Switch, "0", true, Kind::Generic},
    {Properties, "UseViewDependentCull", Key::Switch, "1", true, Kind::Generic},
    {Properties, "FarCullDistance", Key::Float, "400", true, Kind::Generic},
    {Properties, "DirectionalCullDistance", Key::Float, "100", true, Kind::Generic},
    {Properties, "UseVUParticles", Key::Switch, "0", true, Kind::Generic},
    {Properties, "UseGpuCorrection", Key::Switch, "1", true, Kind::Generic},
    {Properties, "UseCollisionDetection", Key::Switch, "0", true, Kind::Generic},
    {Properties, "UseAdvancedCollisionDetection", Key::Switch, "0", true, Kind::Generic},
    {Properties, "CollisionSearchRadius", Key::Float, "100", true, Kind::Generic},
    {Properties, "MaxSearchObjects", Key::Integer, "192", true, Kind::Generic},
    {Properties, "UseSizeForCollision", Key::Switch, "0", true, Kind::Generic},
    {Properties, "UseCollisionLODDistance", Key::Switch, "0", true, Kind::Generic},
    {Properties, "CollisionLODDistance", Key::Float, "0", true, Kind::Generic},
    {Animation, "FramesPerSet", Key::Integer, "-1", true, Kind::Generic},
};

const Key kindKeys[] = {
    {General, "InitialSizeToSpeedRatio", Key::Float, "0.01", false, Kind::Generic},
    {General, "LifeToSpeedRatio", Key::Float, "5", false, Kind::Generic},
    {General, "ParticlesToDistanceRatio", Key::Float, "0.01", false, Kind::Generic},
    {General, "ParticlesToSpeedRatio", Key::Float, "0", false, Kind::Generic},
    {General, "MinimumEmissionSpeed", Key::Float, "0", false, Kind::Generic},
    {General, "MinimumMovementSpeed", Key::Float, "0", false, Kind::Generic},
    {General, "MinStreamLength", Key::Float, "3", false, Kind::Firework},
    {General, "MaxStreamLength", Key::Float, "5", false, Kind::Firework},
    {General, "TailThickness", Key::Float, "1", false, Kind::Firework},
    {General, "HeadThickness", Key::Float, "2", false, Kind::Firework},
    {General, "ParticleSeparationFactor", Key::Float, "1.5", false, Kind::Firework},
    {General, "TailLifeModifier", Key::Float, "0.6", false, Kind::Firework},
    {General, "SuperbrightHead", Key::Switch, "1", false, Kind::Firework},
    {General, "MovingEmitter", Key::Switch, "0", false, Kind::Firework},
    {General, "DistanceToFade", Key::Float, "200", false, Kind::Fog},
    {General, "ParticlesInVolume", Key::Float, "100", false, Kind::Fog},
    {General, "MinOscillationSpeed", Key::Float, "10", false, Kind::Fog},
    {General, "MaxOscillationSpeed", Key::Float, "10", false, Kind::Fog},
    {General, "MinOscillationMagnitude", Key::Float, "-1", false, Kind::Fog},
    {General, "MaxOscillationMagnitude", Key::Float, "-1", false, Kind::Fog},
    {General, "InitialSpreadFactor", Key::Float, "0", false, Kind::Fog},
    {General, "MaxRadius", Key::Float, "10", false, Kind::Ring},
    {General, "ExpansionVelocity", Key::Float, "1", false, Kind::Ring},
    {General, "ExpandAndContract", Key::Switch, "0", false, Kind::Ring},
    {General, "ApplySpreadToVelocity", Key::Switch, "0", false, Kind::Ring},
};

bool finiteText(const std::string& text) {
    return std::isfinite(std::strtof(text.c_str(), nullptr));
}

// The number parts of a value, as the vector reader splits them.
bool finiteParts(const char* value) {
    std::string text = value;
    for (char& c : text)
        if (c == ',') c = ' ';
    const char* p = text.c_str();
    for (int part = 0; part < 4; ++part) {
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        if (end == p) break;
        if (!std::isfinite(v)) return false;
        p = end;
    }
    return true;
}

int integerValue(ParamFile& file, const char* section, const char* key, int fallback) {
    file.selectSection(section);
    int value = fallback;
    file.readBool(key, fallback, &value);
    return value;
}

} // namespace

std::vector<EmitterParameterKey> emitterParameterKeys(ParticleEmitterKind kind) {
    std::vector<EmitterParameterKey> own;
    for (const Key& k : kindKeys)
        if (k.kind == kind) own.push_back(k);
    std::vector<EmitterParameterKey> keys;
    // The firework and ring kinds read their own keys first.
    const bool ownFirst = kind == Kind::Firework || kind == Kind::Ring;
    if (ownFirst) keys = own;
    keys.insert(keys.end(), std::begin(commonKeys), std::end(commonKeys));
    if (!ownFirst) keys.insert(keys.end(), own.begin(), own.end());
    return keys;
}

bool checkEmitterParameters(ParamFile& file, ParticleEmitterKind kind, std::string& error) {
    for (const Key& k : emitterParameterKeys(kind)) {
        if (k.type != Key::Float && k.type != Key::Vector) continue;
        file.selectSection(k.section);
        char value[ParamFile::MaxLine + 1];
        if (!file.readString(k.key, "", value, sizeof value)) continue;
        if (k.type == Key::Float ? !finiteText(value) : !finiteParts(value)) {
            error = std::string(k.key) + " is not a finite number";
            return false;
        }
    }
    const bool collision = integerValue(file, Properties, "UseCollisionDetection", 0) ||
                           integerValue(file, Properties, "UseAdvancedCollisionDetection", 0);
    const int searchObjects = integerValue(file, Properties, "MaxSearchObjects", 192);
    if (collision && (searchObjects < 1 || searchObjects > MaxEmitterSearchObjects)) {
        error = "MaxSearchObjects " + std::to_string(searchObjects) + " is outside 1 to " +
                std::to_string(MaxEmitterSearchObjects);
        return false;
    }
    const int framesPerSet = integerValue(file, Animation, "FramesPerSet", -1);
    if (framesPerSet > MaxFramesPerSet) {
        error =
            "FramesPerSet " + std::to_string(framesPerSet) + " is above " + std::to_string(MaxFramesPerSet);
        return false;
    }
    if (kind == Kind::Firework) {
        file.selectSection(General);
        const struct {
            const char* key;
            float fallback, limit;
        } bounded[] = {{"MinStreamLength", 3.0f, MaxFireworkStreamLength},
                       {"MaxStreamLength", 5.0f, MaxFireworkStreamLength},
                       {"TailThickness", 1.0f, MaxFireworkThickness},
                       {"HeadThickness", 2.0f, MaxFireworkThickness}};
        for (const auto& b : bounded) {
            float value = b.fallback;
            file.readFloat(b.key, b.fallback, &value);
            if (value > b.limit) {
                error = std::string(b.key) + " " + paramNumber(value) + " is above " + paramNumber(b.limit);
                return false;
            }
        }
    }
    if (kind == Kind::Fog) {
        file.selectSection(General);
        float inVolume = 100.0f, perFrame = 0.0f;
        file.readFloat("ParticlesInVolume", 100.0f, &inVolume);
        file.readFloat("MinParticlesPerFrame", 0.0f, &perFrame);
        if (maxFloat(inVolume, perFrame) > MaxFogParticles) {
            error = "the fog volume of " + paramNumber(maxFloat(inVolume, perFrame)) +
                    " particles is above " + paramNumber(MaxFogParticles);
            return false;
        }
    }
    return true;
}

std::string writeEmitterParameterFile(ParticleEmitterKind kind,
                                      const std::vector<std::pair<std::string, std::string>>& values,
                                      std::string* error) {
    auto refuse = [error](std::string reason) {
        if (error) *error = std::move(reason);
        return std::string();
    };
    const std::vector<Key> keys = emitterParameterKeys(kind);
    for (const auto& [key, value] : values) {
        const bool known =
            std::any_of(keys.begin(), keys.end(), [&](const Key& k) { return equalsNoCase(key, k.key); });
        if (!known) return refuse("this kind of emitter reads no key " + key);
    }
    std::string out;
    for (const char* section : {General, Properties, Animation}) {
        ParamSectionSource source;
        for (const Key& k : keys) {
            if (std::string_view(k.section) != section) continue;
            std::string text = k.defaultText;
            for (const auto& [key, value] : values)
                if (equalsNoCase(key, k.key)) text = value;
            std::string written = text;
            if (k.type == Key::Text && !paramTextValue(text, written))
                return refuse(std::string(k.key) + ": a text without a double quote or line feed");
            source.set(k.key, written);
        }
        writeParamSection(out, section, source);
    }
    ParamFile file;
    file.loadText(out);
    std::string reason;
    if (!checkEmitterParameters(file, kind, reason)) return refuse(reason);
    return out;
}

} // namespace engine
