// The game shell's files of the common content: the stunt tables of the three rider types
// in their bundle "StuntInfo.res", the catalogues in "Assets.res" and the stock track list
// in "TrackList.res".
#pragma once

#include "tools/content_build/content_files.h"

#include <filesystem>
#include <string>

namespace content {

// From content/common/stunts: "QV_Rider_Stunts.ini", "QVF_Rider_Stunts.ini" and
// "ATV_Rider_Stunts.ini" as "Rider\Anim\<name>" in "StuntInfo.res". Refused, with the
// reason: a missing table, a section that names no stunt, a stunt without a name, or two
// stunts of one table on the same keys. From content/common/catalogues: "Vehicles.dat",
// "Gear.dat", "Riders.dat", "Challenges.dat" and the drivers' gear set "ZUV1.sub" in
// "Assets.res", "Tracks.dat" in "TrackList.res"; refused when a challenge names what the
// catalogue lacks, a driver wears no gear set, a machine has no skin or no track is listed.
bool buildShellCommon(const std::filesystem::path& common, ContentArchive& out, std::string* error);

} // namespace content
