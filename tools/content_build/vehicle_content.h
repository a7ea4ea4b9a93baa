// The vehicles' physics files from content/common/vehicles: each car's ".phy" source is read
// as the game reads it, refused with its reason when the game would refuse it, and written
// again through the car physics writer as "Veh\<model>.phy".
#pragma once

#include "tools/content_build/content_files.h"

#include <filesystem>
#include <string>
#include <vector>

namespace content {

bool buildVehicleFiles(const std::filesystem::path& common, std::vector<ContentFile>& out,
                       std::string* error);

// One car's file from its source text: the car's keys normalised, every other key of the
// source kept as it stands (the vehicle base's, the vehicle types' own).
bool carPhysicsFile(const std::string& source, std::string& out, std::string* error);

} // namespace content
