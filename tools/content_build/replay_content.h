// A track's replay cameras, from a source in its folder: the trackside television cameras of
// the race replay, each placed by its distance along the carved path, its offset to the right
// of it and its height above the ground there, looking at the track, with the chase views and
// screen effects a cut to it may bring. Written as the replay camera file the activity's
// "CAM_REPLAY" names, and read back through the game's reader.
#pragma once

#include "engine/race/game/replay_camera_file.h"

#include <string>
#include <string_view>

namespace content {

struct TrackGround;
struct TrackPath;

// The statements:
//   hold min SECONDS max SECONDS
//   camera at FEET offset FEET height FEET [stationary PERCENT] [fov MIN,MAX]
//          [range NEAR,FAR] [alt "name:threshold,..."] [fx "name:threshold,..."]
// The cameras are numbered in the order they stand along the path. Refused, with the line:
// an unknown statement or option, a value out of its range, a camera off the terrain, a list
// the game's reader would not take.
bool parseReplayCameras(std::string_view text, const TrackPath& path, const TrackGround& ground,
                        engine::ReplayCameraFile& out, std::string* error);

} // namespace content
