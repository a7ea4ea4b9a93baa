#include "engine/physics/physics_file_writer.h"

#include <cstdio>

namespace engine {

namespace {

std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

void section(std::string& out, const std::string& name, const ParamSectionSource& keys) {
    out += "[" + name + "]\n";
    for (const auto& [key, value] : keys.keys)
        out += key + " = " + value + "\n";
    out += "\n";
}

void numbered(std::string& out, const char* prefix, const std::vector<ParamSectionSource>& sections) {
    for (std::size_t i = 0; i < sections.size(); ++i)
        section(out, prefix + std::to_string(i + 1), sections[i]);
}

} // namespace

ParamSectionSource& ParamSectionSource::set(const std::string& key, const std::string& value) {
    keys.emplace_back(key, value);
    return *this;
}

ParamSectionSource& ParamSectionSource::set(const std::string& key, float value) {
    return set(key, number(value));
}

ParamSectionSource& ParamSectionSource::set(const std::string& key, int value) {
    return set(key, std::to_string(value));
}

ParamSectionSource& ParamSectionSource::set(const std::string& key, const Vec3& value) {
    return set(key, number(value.x) + ", " + number(value.y) + ", " + number(value.z));
}

std::string writeRagdollFile(const RagdollFileSource& file) {
    ParamSectionSource header;
    header.set("NumberOfIterations", file.iterations)
        .set("NumberOfParts", static_cast<int>(file.parts.size()))
        .set("NumberOfConstraints", static_cast<int>(file.constraints.size()))
        .set("NumberOfForces", static_cast<int>(file.forces.size()))
        .set("SimulationRate", file.simulationRate);
    std::string out;
    section(out, "Physics", header);
    numbered(out, "Part", file.parts);
    numbered(out, "Force", file.forces);
    numbered(out, "Constraint", file.constraints);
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
    section(out, "PhysicsParts", header);
    numbered(out, "PhysicsPart", file.parts);
    numbered(out, "Constraint", file.constraints);
    return out;
}

} // namespace engine
