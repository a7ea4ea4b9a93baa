#include "engine/scene/scene_file_writer.h"

#include <algorithm>

namespace engine {

namespace {

bool hasKey(const ParamSectionSource& s, const std::string& key) {
    return std::any_of(s.keys.begin(), s.keys.end(), [&](const auto& k) { return k.first == key; });
}

// The header with the count added unless it names one itself.
ParamSectionSource counted(ParamSectionSource header, const char* key, std::size_t count) {
    if (!hasKey(header, key)) {
        header.set(key, static_cast<int>(count));
    }
    return header;
}

void modelSections(std::string& out, const std::vector<ParamSectionSource>& models,
                   const std::vector<ParamSectionSource>& objects) {
    if (!models.empty()) {
        writeParamSection(out, "StaticModels", counted({}, "NumberOfStaticModels", models.size()));
        writeNumberedParamSections(out, "Model", models);
    }
    if (!objects.empty()) {
        writeParamSection(out, "CollisionObjects", counted({}, "NumberOfCollisionObjects", objects.size()));
        writeNumberedParamSections(out, "Object", objects);
    }
}

} // namespace

std::string writeSceneFile(const SceneFileSource& scene) {
    std::string out;
    ParamSectionSource info = scene.sceneInfo;
    if (!scene.zones.empty()) {
        info = counted(info, "NumZones", scene.zones.size());
    }
    if (!scene.portals.empty()) {
        info = counted(info, "NumPortals", scene.portals.size());
    }
    writeParamSection(out, "SceneInfo", info);
    if (scene.environment) writeParamSection(out, "Environment", *scene.environment);
    if (scene.fog) writeParamSection(out, "Fog", *scene.fog);
    if (scene.distanceFade) writeParamSection(out, "DistanceFade", *scene.distanceFade);
    if (scene.velmiranTerrain) writeParamSection(out, "VelmiranTerrain", *scene.velmiranTerrain);
    writeNumberedParamSections(out, "Zone", scene.zones);
    writeNumberedParamSections(out, "Portal", scene.portals);
    if (scene.lightsHeader || !scene.lights.empty()) {
        writeParamSection(out, "Lights",
                          counted(scene.lightsHeader.value_or(ParamSectionSource{}), "NumberOfLights",
                                  scene.lights.size()));
        writeNumberedParamSections(out, "Light", scene.lights);
    }
    if (!scene.instanceMasters.empty()) {
        writeParamSection(out, "InstanceMasters",
                          counted({}, "NumberOfInstanceMasters", scene.instanceMasters.size()));
        writeNumberedParamSections(out, "InstanceMaster", scene.instanceMasters);
    }
    modelSections(out, scene.models, scene.objects);
    for (const auto& [name, section] : scene.extraSections)
        writeParamSection(out, name, section);
    return out;
}

std::string writeSolFile(const SolFileSource& sol) {
    std::string out;
    modelSections(out, sol.models, sol.objects);
    return out;
}

std::string writeAudioFile(const AudioFileSource& audio) {
    ParamSectionSource counts;
    counts.set("NumAmbientSounds", static_cast<int>(audio.ambientSounds.size()));
    counts.set("NumVelmiranSounds", static_cast<int>(audio.velmiranSounds.size()));
    std::string out;
    writeParamSection(out, "Sounds", counts);
    writeNumberedParamSections(out, "AmbientSound", audio.ambientSounds);
    writeNumberedParamSections(out, "VelmiranSound", audio.velmiranSounds);
    return out;
}

} // namespace engine
