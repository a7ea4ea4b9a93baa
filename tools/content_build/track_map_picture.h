// The racing map's picture of a track: its ground seen from above, shaded by height, with the
// path's bed and banks drawn over it, from the same ground and path the track is built of.
#pragma once

#include "engine/render/texture_file.h"
#include "tools/content_build/track_builder.h"

namespace content {

// size x size texels, ARGB, no levels: texel (i, j) shows the ground at x = (i + 0.5) x side
// / size and z = side - (j + 0.5) x side / size, so that the top row is the far (high z) edge.
engine::TextureFileImage trackMapPicture(const TrackGround& ground, float pathWidth, float shoulder,
                                         int size);

// The picture's texel colour (A8R8G8B8) at a place, for tests and the writer alike.
std::uint32_t trackMapTexel(const engine::TextureFileImage& picture, int i, int j);

} // namespace content
