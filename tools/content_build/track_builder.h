// Builds a track's game files from its source: the height field shaped by noise with the
// path carved in, the terrain file with its blended textures and vertex materials, the
// terrain's collision grid, the scene file and its companions, the toy file, the terrain
// material and detail texture, and the track's material script.
#pragma once

#include "engine/core/data/param_file_writer.h"
#include "tools/content_build/content_files.h"
#include "tools/content_build/model_source.h"
#include "tools/content_build/texture_recipe.h"
#include "tools/content_build/track_source.h"

#include <map>
#include <string>
#include <vector>

namespace content {

// The path resampled at even steps: point i lies i x step feet along it from point 0.
struct TrackPath {
    float step = 2.0f;
    float length = 0;
    std::vector<std::array<float, 2>> points;
    std::vector<std::array<float, 2>> tangents; // unit, along the direction of travel

    // At a distance along the path, taken around the loop.
    std::array<float, 2> pointAt(float distance) const;
    std::array<float, 2> tangentAt(float distance) const;
};

// The closed Catmull-Rom curve through the track's points.
TrackPath buildTrackPath(const TrackSource& track);

struct TrackGround {
    int samples = 0;
    float spacing = 1;
    std::vector<float> natural;  // the terrain before the path is carved
    std::vector<float> heights;  // row by row, z major
    std::vector<float> distance; // to the path's centre line, at most the carving band and a little
    std::vector<float> slope;    // rise over run
    std::vector<std::uint8_t> materials;

    float side() const { return static_cast<float>(samples - 1) * spacing; }
    // Bilinear between the samples, clamped to the grid.
    float heightAt(float x, float z) const;
    float distanceAt(float x, float z) const;
    float slopeAt(float x, float z) const;
};

TrackGround buildTrackGround(const TrackSource& track, const TrackPath& path);

// The weights of the layers after the ground at a point, each in [0, 1], later layers
// painted over earlier ones.
std::vector<float> layerWeights(const TrackSource& track, float distance, float slope, float jitter);

struct PlacedModel {
    std::string model;
    engine::Vec3 position;
    engine::Vec3 look; // the model's +z on the ground plane
    // As its placement says: the activities' static-model type, their names, the waypoint.
    std::string type;
    std::string activity;
    int waypoint = 0;
};

// Every placement of the source, on the ground. False, with the reason, for a model that
// does not exist or a place off the terrain.
bool placeModels(const TrackSource& track, const TrackPath& path, const TrackGround& ground,
                 const std::map<std::string, ModelSource>& models, std::vector<PlacedModel>& out,
                 std::string* error);

// The whole track as one archive "<name>.pak": the track bundle, the material bundle and
// the material-script bundle (content/README.md lists what each holds). recipes are the
// texture recipes of the track's folder by name. The vehicles' materials ("Tex\<name>")
// join the material script, the blended ones among what is drawn last.
struct VehicleMaterials {
    std::vector<std::string> opaque, blended;
};
bool buildTrack(const TrackSource& track, const std::map<std::string, TextureRecipe>& recipes,
                const std::map<std::string, ModelSource>& models, ContentArchive& out, std::string* error,
                const VehicleMaterials& vehicles = {},
                const std::vector<std::pair<std::string, engine::ParamSectionSource>>& sceneSections = {});

} // namespace content
