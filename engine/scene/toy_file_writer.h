// Writes toy files from sections held in memory, numbering each toy section and counting
// it in its list section, for the tools that make content and for tests that need fixtures.
#pragma once

#include "engine/core/data/param_file_writer.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct ToyTriggerSource {
    // Without "NumberOfActions": the writer counts the actions.
    ParamSectionSource keys;
    // Each with its "ActionType" among its keys.
    std::vector<ParamSectionSource> actions;
};

struct ToyBirdsSource {
    int flockOffset = 1;
    float farDistanceToAnimate = 200.0f;
    int maxAnimatingPerTick = 10;
    // "BirdManager%d" sections, one per manager.
    std::vector<ParamSectionSource> managers{ParamSectionSource{}};
    std::vector<ParamSectionSource> splines, perches, sounds, birds, flocks;
};

struct ToyFileSource {
    std::vector<ParamSectionSource> matrixToys, animatedToys, sequenceAnimatedToys, particleEmitters,
        physicsToys, weatherBoxes;
    std::vector<ParamSectionSource> physicsCollections, sunFlares;
    std::vector<ToyTriggerSource> triggers;
    std::optional<ToyBirdsSource> birds;
    // Sections of their own names, such as a toy sound's "ToySound_<name>".
    std::vector<std::pair<std::string, ParamSectionSource>> namedSections;
};

std::string writeToyFile(const ToyFileSource& file);

} // namespace engine
