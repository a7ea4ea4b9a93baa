// Writes the parameter files of ragdolls (".phy") and physics collections (".pco") from
// sections in memory, numbering the sections and counting them in the header section, for
// the tools that make content and for tests that need fixtures.
#pragma once

#include "engine/core/math/vec3.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {

// One section's keys in order; values are written as given.
struct ParamSectionSource {
    std::vector<std::pair<std::string, std::string>> keys;

    ParamSectionSource& set(const std::string& key, const std::string& value);
    ParamSectionSource& set(const std::string& key, float value);
    ParamSectionSource& set(const std::string& key, int value);
    ParamSectionSource& set(const std::string& key, const Vec3& value);
};

struct RagdollFileSource {
    int iterations = 1;
    float simulationRate = 55.0f;
    // Each with its "Type" among its keys.
    std::vector<ParamSectionSource> parts, forces, constraints;
};

struct CollectionFileSource {
    int iterations = 1;
    float simulationHz = 55.0f;
    float resetTime = -1.0f;
    std::vector<ParamSectionSource> parts, constraints;
};

// "[Physics]" with the counts, then "Part%d", "Force%d" and "Constraint%d".
std::string writeRagdollFile(const RagdollFileSource& file);
// "[PhysicsParts]" with the counts, then "PhysicsPart%d" and "Constraint%d".
std::string writeCollectionFile(const CollectionFileSource& file);

} // namespace engine
