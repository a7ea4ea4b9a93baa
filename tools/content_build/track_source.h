// A track as its text source describes it: the terrain's size and shape (hills, a rim that
// makes a valley, a dirt track carved along a closed path), the terrain layers blended into
// its textures, the light and fog, where the start is, and the static models placed along
// the path or at points.
#pragma once

#include "tools/content_build/noise_field.h"
#include "tools/content_build/texture_recipe.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace content {

struct TrackHills {
    float height = 0; // peak to trough, feet
    float size = 500; // feature size, feet
    NoiseSettings noise;
};

// A terrain layer: a texture recipe of the track's folder laid over the ground every
// `period` feet. The first plain layer is the ground; slope layers take the steep ground,
// the track layer the path.
struct TrackLayer {
    std::string name;
    int material = 0; // the 7-bit terrain material of the vertices it covers
    std::string texture;
    float period = 32;
    bool track = false;
    bool slope = false;
    float slopeFrom = 0.6f, slopeTo = 1.0f; // rise over run
};

struct TrackPlacement {
    // At: one model at a distance along the path. Every: one each `every` feet between
    // from and to. Position: one at a point of the ground. Row: one each `every` feet on
    // the line from a point to a point.
    enum class Mode { At, Every, Position, Row };
    Mode mode = Mode::At;
    std::string model;
    float at = 0, every = 0, from = 0, to = -1; // feet along the path; to -1: its end
    float offset = 0;                           // feet to the right of the path
    int sides = 1;                              // 1 right, -1 left, 0 both
    float turn = 0;                             // degrees, clockwise seen from above
    std::array<float, 2> point{0, 0}, end{0, 0};
    // A model only some activities show: the scene's static-model type ("Waypoint",
    // "ActivitySpecific", "StartZone"; empty: a plain model), the activities it belongs to,
    // and a waypoint's number (its series' order).
    std::string type;
    std::string activity;
    int waypoint = 0;
};

// A start zone of the free ride: a trigger sphere over the path that names the activity
// starting there.
struct TrackStartZone {
    std::string activity;
    float at = 0;     // feet along the path
    float offset = 0; // feet to the right of it
    float radius = 20;
};

// Sprite bushes scattered over the ground away from the track (the ".esb" file).
struct TrackPlants {
    std::string texture; // a recipe of the track; empty: no plants
    int count = 0;
    float height = 10, width = 8; // feet, before each plant's variation
    float clear = 12;             // feet between the track's banks (or a placed model) and a plant
    float reach = 600;            // at most this far from the path's centre line
    std::uint32_t seed = 1;
};

// Ground-cover cells of grass sprites beside the track (the ".ess" file).
struct TrackGrass {
    std::string texture; // a recipe of the track; empty: no grass
    float cell = 48;     // feet a side
    float height = 2, width = 1.5f;
    float cover = 0.6f; // the share of a cell's points shown
    float clear = 4, reach = 300;
    std::uint32_t seed = 1;
};

// A haze of dust drifting up beside the track (a particle toy and its emitter).
struct TrackDust {
    std::string texture;      // a recipe of the track; empty: no dust
    float at = 0, offset = 0; // feet along the path, feet right of it
    float rate = 12;          // particles a second
    float size = 5, life = 3; // feet across at birth, seconds
    float rise = 1.5f;        // feet a second upward
};

// A jump gap: a sphere trigger in the air beside the path whose "Gap" action scores a jump
// through it that lands far enough away.
struct TrackGap {
    std::string name;
    float at = 0;        // feet along the path
    float offset = 0;    // feet to the right of it
    float radius = 25;   // feet
    float height = 8;    // feet of the centre above the ground
    float distance = 50; // feet a jump must carry
    std::int32_t points = 10000;
};

struct TrackSource {
    std::string name;
    // The folder its files go below: "Env\\" for a stock track, "UserTracks\\" for a user
    // track's archive.
    std::string envFolder = "Env\\";
    bool stadium = false;
    int samples = 129;    // a side of the height grid, 16 k + 1
    float spacing = 4.0f; // feet between samples
    bool lod = true;
    int texels = 256; // a side of each terrain texture, which covers 64 by 64 cells
    float height = 0; // the ground's base height
    std::vector<TrackHills> hills;
    float rimHeight = 0, rimWidth = 0;
    float pathWidth = 30, shoulder = 20, depth = 0, smoothing = 100;
    std::vector<std::array<float, 2>> points;
    std::vector<TrackLayer> layers;
    std::string detailTexture;
    // The ground's colours brighten and darken by up to this share over patches this big.
    float variation = 0, variationSize = 400;
    Colour ambient{90, 90, 100, 255}, sunColour{255, 245, 230, 255};
    std::array<float, 3> sunDirection{-0.4f, -0.8f, -0.45f};
    bool fog = false;
    Colour fogColour{200, 210, 230, 255};
    float fogFrom = 500, fogTo = 2000;
    // The sky cube "Skies\<name>.dx.cub": a gradient from the zenith down to the horizon.
    bool sky = false;
    Colour skyZenith{70, 110, 190, 255}, skyHorizon{190, 205, 225, 255};
    int skySide = 64;
    int skyStars = 0;
    // A sun flare drawn with a common material, its sprite this many pixels across.
    std::string flareMaterial;
    float flareSize = 128;
    float startAt = 0;
    std::vector<TrackPlacement> placements;
    std::vector<TrackStartZone> startZones;
    TrackPlants plants;
    TrackGrass grass;
    TrackDust dust;
    std::vector<TrackGap> gaps;
};

// False, with "line <n>: <what>" in error, for a source that does not describe a track.
bool parseTrackSource(std::string_view text, TrackSource& track, std::string* error);

} // namespace content
