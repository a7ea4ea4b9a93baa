// The vehicles' physics files from content/common/vehicles: each car's and aircraft's ".phy"
// source is read as the game reads it, refused with its reason when the game would refuse
// it, and written again through its writer as "Veh\<name>.phy".
#pragma once

#include "tools/content_build/content_files.h"
#include "tools/content_build/model_source.h"

#include <filesystem>
#include <string>
#include <vector>

namespace content {

bool buildVehicleFiles(const std::filesystem::path& common, std::vector<ContentFile>& out,
                       std::string* error);

// One car's file from its source text: the car's keys normalised, every other key of the
// source kept as it stands (the vehicle base's, the vehicle types' own).
bool carPhysicsFile(const std::string& source, std::string& out, std::string* error);

// The aircraft's files ("biplane.phy", "chopper.phy", "WreckBlade.phy") likewise, each read
// by its own reader.
bool isAircraftPhysicsFile(const std::string& fileName);
bool aircraftPhysicsFile(const std::string& fileName, const std::string& source, std::string& out,
                         std::string* error);

// The riders' ragdolls from content/common/riders: each ".phy" source is checked as the game
// reads it (a refused file, or a part that names no node of the figure, stops the build with
// the part or constraint and the reason) and stored as it stands as "<name>.phy", where the
// race's drivers load it.
bool buildRiderFiles(const std::filesystem::path& common, const ModelSource& figure,
                     std::vector<ContentFile>& out, std::string* error);
// One ragdoll source against the figure it poses.
bool checkRiderPhysics(const std::string& source, const ModelSource& figure, std::string* error);

} // namespace content
