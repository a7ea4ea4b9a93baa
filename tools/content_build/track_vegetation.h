// A track's vegetation: sprite bushes scattered over the grass away from the track and its
// models (the plant file ".esb"), grass cells beside it (the ground-cover file ".ess"), and
// the sprite material each draws with.
#pragma once

#include "engine/pc/material_file_writer.h"
#include "tools/content_build/track_builder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct TrackVegetation {
    std::vector<std::uint8_t> plants; // empty: the track has no plants
    std::vector<std::uint8_t> grass;  // empty: no grass
    int plantCount = 0, grassCells = 0;
};

// False, with the reason, for a source whose rule finds no place for a single plant.
bool buildTrackVegetation(const TrackSource& track, const TrackPath& path, const TrackGround& ground,
                          const std::vector<PlacedModel>& placed, TrackVegetation& out, std::string* error);

// A camera-facing sprite's one pass: the texture's alpha cuts the shape out.
pc::MaterialFileDesc spriteMaterial(const std::string& texture);

// The names the vegetation's sprites go by: the material at the top of the data folder
// (where the drawing looks for it), its texture beside it.
std::string plantSpriteName(const TrackSource& track);
std::string grassSpriteName(const TrackSource& track);

} // namespace content
