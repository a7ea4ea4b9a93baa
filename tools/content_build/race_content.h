// The race files of the content. Each track: its activity list, its activities' parameter
// files and their track paths, written in the text form of kestrun-track and checked against
// the track's carved path. Common: the default activity file of each activity type and the
// computer drivers' characters.
#pragma once

#include "tools/content_build/content_files.h"

#include <filesystem>
#include <map>
#include <string>

namespace content {

struct ModelSource;
struct TrackSource;

// The text form of a track path along the carved track: one closed segment of a node every
// `every` feet (about), beginning half a lap from the start so that the start and finish
// gates lie inside it, across the track at the start, with the rolling start (the grid stands
// behind the line). The stretches of the models on the path (ramps, tabletops, whoops) hold
// no reset. The race's path takes the bed and half its banks as the track. The computer
// drivers' keeps to the bed, and each node has the speed its curve and the one ahead allow,
// slower over the models.
std::string carvedTrackPathText(const TrackSource& track, const std::map<std::string, ModelSource>& models,
                                float every, bool forDrivers);

// The files of the track folder's activity list "<track>.atyList": the list itself, each
// activity's "ATYFile" and the track paths its "TDF" and "TDF_AI" name, each from
// "<name>.txt" in the track path's text form. Refused, with the reason: an activity of no
// known type, a file named but missing, a file of the folder that no activity names, or a
// track path the game would refuse, that leaves the carved track or whose lap is not the
// carved lap. The source list is "<sourceName>.atyList" (the track's name when empty).
bool buildTrackActivities(const std::filesystem::path& folder, const TrackSource& track, ContentArchive& out,
                          std::string* error, const std::string& sourceName = {});

// From content/common: "activities/<word>.aty", the default activity file "Env\<word>.aty" of
// the activity type of that word, and "ai/AIChrctr.aip", the drivers' characters, in the
// vehicles' AI parameter bundle "Veh\AIParams.res".
bool buildRaceCommon(const std::filesystem::path& common, ContentArchive& out, std::string* error);

} // namespace content
