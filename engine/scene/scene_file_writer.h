// Writes a level's parameter files: the scene file (".scn"), its model companion (".sol")
// and its audio companion (".aud"), counting and numbering the sections, for the content
// tools and for tests that need fixtures. A count key already given in its header
// section is written as given, so that damaged and defaulted files can be made too.
#pragma once

#include "engine/core/data/param_file_writer.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct SceneFileSource {
    // [SceneInfo]; "NumZones" and "NumPortals" are added from the lists unless given.
    ParamSectionSource sceneInfo;
    std::optional<ParamSectionSource> environment, fog, distanceFade, velmiranTerrain;
    // [Lights] with "NumberOfLights" added from the list unless given; written when there
    // are lights or a header.
    std::optional<ParamSectionSource> lightsHeader;
    std::vector<ParamSectionSource> zones, portals, lights, instanceMasters;
    // [StaticModels] / [Model%d] and [CollisionObjects] / [Object%d], each header written
    // when its list is not empty.
    std::vector<ParamSectionSource> models, objects;
    // Written after everything else, as given.
    std::vector<std::pair<std::string, ParamSectionSource>> extraSections;
};

struct SolFileSource {
    std::vector<ParamSectionSource> models, objects;
};

struct AudioFileSource {
    std::vector<ParamSectionSource> ambientSounds, velmiranSounds;
};

std::string writeSceneFile(const SceneFileSource& scene);
std::string writeSolFile(const SolFileSource& sol);
std::string writeAudioFile(const AudioFileSource& audio);

} // namespace engine
