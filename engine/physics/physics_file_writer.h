// Writes the parameter files of ragdolls (".phy") and physics collections (".pco") from
// sections in memory, numbering the sections and counting them in the header section, for
// the tools that make content and for tests that need fixtures.
#pragma once

#include "engine/core/data/param_file_writer.h"

#include <string>
#include <vector>

namespace engine {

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
