#include "engine/physics/physics_file_writer.h"

namespace engine {

std::string writeRagdollFile(const RagdollFileSource& file) {
    ParamSectionSource header;
    header.set("NumberOfIterations", file.iterations)
        .set("NumberOfParts", static_cast<int>(file.parts.size()))
        .set("NumberOfConstraints", static_cast<int>(file.constraints.size()))
        .set("NumberOfForces", static_cast<int>(file.forces.size()))
        .set("SimulationRate", file.simulationRate);
    std::string out;
    writeParamSection(out, "Physics", header);
    writeNumberedParamSections(out, "Part", file.parts);
    writeNumberedParamSections(out, "Force", file.forces);
    writeNumberedParamSections(out, "Constraint", file.constraints);
    return out;
}

std::string writeCollectionFile(const CollectionFileSource& file) {
    ParamSectionSource header;
    header.set("NumberOfPhysicsParts", static_cast<int>(file.parts.size()))
        .set("NumberOfConstraints", static_cast<int>(file.constraints.size()))
        .set("NumberOfIterations", file.iterations)
        .set("SimulationHz", file.simulationHz)
        .set("ResetTime", file.resetTime);
    std::string out;
    writeParamSection(out, "PhysicsParts", header);
    writeNumberedParamSections(out, "PhysicsPart", file.parts);
    writeNumberedParamSections(out, "Constraint", file.constraints);
    return out;
}

} // namespace engine
