#include "tools/content_build/track_source.h"

#include "tools/content_build/source_values.h"

#include <cmath>

namespace content {
namespace {

using engine::SourceLine;

bool readHills(const StatementOptions& o, TrackSource& t, std::string* error) {
    TrackHills h;
    if (!o.require("height", error) || !o.numberIn("height", 0, 10000, h.height, error) ||
        !o.numberIn("size", 1, 100000, h.size, error) || !readNoiseOptions(o, h.noise, error))
        return false;
    t.hills.push_back(h);
    return true;
}

bool readLayer(const SourceLine& line, const std::vector<std::string>& words, TrackSource& t,
               std::string* error) {
    if (words.size() < 2) return engine::sourceError(line, "\"layer\" needs a name", error);
    StatementOptions o;
    TrackLayer l;
    l.name = words[1];
    int on = 0;
    float slope[2] = {l.slopeFrom, l.slopeTo};
    if (!o.read(line, words, 2, {"material", "texture", "period", "on", "slope"}, error) ||
        !o.require("material", error) || !o.require("texture", error) ||
        !o.integer("material", 0, 127, l.material, error) ||
        !o.numberIn("period", 1, 10000, l.period, error) ||
        !o.choice("on", {"ground", "track", "slope"}, on, error) || !o.numbers("slope", 2, slope, error))
        return false;
    o.text("texture", l.texture);
    l.track = on == 1;
    l.slope = on == 2;
    if (!(slope[0] >= 0 && slope[1] > slope[0]))
        return engine::sourceError(line, "the slope range does not rise", error);
    l.slopeFrom = slope[0];
    l.slopeTo = slope[1];
    if (!l.track && !l.slope) {
        for (const TrackLayer& other : t.layers)
            if (!other.track && !other.slope)
                return engine::sourceError(line, "a track has one ground layer", error);
        if (!t.layers.empty()) return engine::sourceError(line, "the ground layer comes first", error);
    } else if (t.layers.empty()) {
        return engine::sourceError(line, "the ground layer comes first", error);
    }
    t.layers.push_back(l);
    return true;
}

bool readPlacement(const SourceLine& line, const std::vector<std::string>& words, TrackSource& t,
                   std::string* error) {
    if (words.size() < 2) return engine::sourceError(line, "\"place\" needs a model", error);
    StatementOptions o;
    TrackPlacement p;
    p.model = words[1];
    int side = 0;
    if (!o.read(line, words, 2,
                {"at", "every", "from", "to", "offset", "sides", "turn", "position", "start", "end", "type",
                 "activity", "waypoint"},
                error) ||
        !o.numberIn("at", 0, 1e6f, p.at, error) || !o.numberIn("every", 1, 1e6f, p.every, error) ||
        !o.numberIn("from", 0, 1e6f, p.from, error) || !o.numberIn("to", 0, 1e6f, p.to, error) ||
        !o.number("offset", p.offset, error) || !o.choice("sides", {"right", "left", "both"}, side, error) ||
        !o.numberIn("turn", -360, 360, p.turn, error) || !o.numbers("position", 2, p.point.data(), error) ||
        !o.numbers("start", 2, p.point.data(), error) || !o.numbers("end", 2, p.end.data(), error) ||
        !o.integer("waypoint", 0, 1 << 30, p.waypoint, error))
        return false;
    int type = -1;
    if (o.has("type") && !o.choice("type", {"waypoint", "activity", "startzone"}, type, error)) return false;
    static constexpr const char* SceneTypes[] = {"Waypoint", "ActivitySpecific", "StartZone"};
    if (type >= 0) p.type = SceneTypes[type];
    o.text("activity", p.activity);
    if (p.type.empty() != p.activity.empty())
        return engine::sourceError(line, "\"type\" and \"activity\" go together", error);
    if (o.has("waypoint") != (type == 0))
        return engine::sourceError(line, "a waypoint (\"type waypoint\") takes its \"waypoint\" number",
                                   error);
    p.sides = side == 0 ? 1 : side == 1 ? -1 : 0;
    const bool at = o.has("at"), every = o.has("every"), position = o.has("position"),
               row = o.has("start") || o.has("end");
    if (at + position + (every && !row) + row != 1)
        return engine::sourceError(
            line, "a placement is one of \"at\", \"every\", \"position\" or \"start\" to \"end\"", error);
    if (row && !(o.has("start") && o.has("end") && every))
        return engine::sourceError(line, "a row needs \"start\", \"end\" and \"every\"", error);
    p.mode = at         ? TrackPlacement::Mode::At
             : position ? TrackPlacement::Mode::Position
             : row      ? TrackPlacement::Mode::Row
                        : TrackPlacement::Mode::Every;
    if (!every && (o.has("from") || o.has("to") || o.has("sides")))
        return engine::sourceError(line, "\"from\", \"to\" and \"sides\" go with \"every\"", error);
    t.placements.push_back(p);
    return true;
}

bool readStatement(const SourceLine& line, const std::vector<std::string>& words, TrackSource& t,
                   std::string* error) {
    const std::string& what = words[0];
    StatementOptions o;
    if (what == "terrain") {
        if (!o.read(line, words, 1, {"samples", "spacing", "height", "lod", "texels"}, error) ||
            !o.integer("samples", 17, 4097, t.samples, error) ||
            !o.numberIn("spacing", 0.1f, 1000, t.spacing, error) ||
            !o.numberIn("height", -10000, 10000, t.height, error) || !o.yesNo("lod", t.lod, error) ||
            !o.integer("texels", 16, 1024, t.texels, error))
            return false;
        if ((t.samples - 1) % 16 != 0) return engine::sourceError(line, "samples are 16 k + 1", error);
        if ((t.texels & (t.texels - 1)) != 0)
            return engine::sourceError(line, "texels are a power of two", error);
        return true;
    }
    if (what == "hills")
        return o.read(line, words, 1, {"height", "size", "octaves", "persistence", "seed"}, error) &&
               readHills(o, t, error);
    if (what == "rim")
        return o.read(line, words, 1, {"height", "width"}, error) && o.require("height", error) &&
               o.require("width", error) && o.numberIn("height", 0, 10000, t.rimHeight, error) &&
               o.numberIn("width", 1, 100000, t.rimWidth, error);
    if (what == "path")
        return o.read(line, words, 1, {"width", "shoulder", "depth", "smoothing"}, error) &&
               o.numberIn("width", 1, 1000, t.pathWidth, error) &&
               o.numberIn("shoulder", 0, 1000, t.shoulder, error) &&
               o.numberIn("depth", -100, 100, t.depth, error) &&
               o.numberIn("smoothing", 0, 100000, t.smoothing, error);
    if (what == "point") {
        std::array<float, 2> p{};
        if (words.size() != 2 || !sourceNumbers(words[1], 2, p.data()))
            return engine::sourceError(line, "\"point\" takes x,z", error);
        t.points.push_back(p);
        return true;
    }
    if (what == "layer") return readLayer(line, words, t, error);
    if (what == "detail")
        return o.read(line, words, 1, {"texture"}, error) && o.require("texture", error) &&
               o.text("texture", t.detailTexture);
    if (what == "variation")
        return o.read(line, words, 1, {"amount", "size"}, error) && o.require("amount", error) &&
               o.numberIn("amount", 0, 1, t.variation, error) &&
               o.numberIn("size", 1, 100000, t.variationSize, error);
    if (what == "ambient")
        return o.read(line, words, 1, {"colour"}, error) && o.require("colour", error) &&
               o.colour("colour", t.ambient, error);
    if (what == "sun") {
        if (!o.read(line, words, 1, {"colour", "direction"}, error) ||
            !o.colour("colour", t.sunColour, error) ||
            !o.numbers("direction", 3, t.sunDirection.data(), error))
            return false;
        const float length =
            std::sqrt(t.sunDirection[0] * t.sunDirection[0] + t.sunDirection[1] * t.sunDirection[1] +
                      t.sunDirection[2] * t.sunDirection[2]);
        if (!(t.sunDirection[1] < 0) || length == 0)
            return engine::sourceError(line, "the sun shines downward", error);
        for (float& d : t.sunDirection)
            d /= length;
        return true;
    }
    if (what == "fog") {
        t.fog = true;
        if (!o.read(line, words, 1, {"colour", "from", "to"}, error) ||
            !o.colour("colour", t.fogColour, error) || !o.numberIn("from", 0, 1e6f, t.fogFrom, error) ||
            !o.numberIn("to", 0, 1e6f, t.fogTo, error))
            return false;
        if (!(t.fogTo > t.fogFrom))
            return engine::sourceError(line, "the fog ends beyond where it starts", error);
        return true;
    }
    if (what == "sky") {
        t.sky = true;
        if (!o.read(line, words, 1, {"zenith", "horizon", "side", "stars"}, error) ||
            !o.colour("zenith", t.skyZenith, error) || !o.colour("horizon", t.skyHorizon, error) ||
            !o.integer("side", 64, 512, t.skySide, error) || !o.integer("stars", 0, 4096, t.skyStars, error))
            return false;
        if (t.skySide != 64 && t.skySide != 128 && t.skySide != 256 && t.skySide != 512)
            return engine::sourceError(line, "a sky panel is 64, 128, 256 or 512 texels a side", error);
        return true;
    }
    if (what == "flare")
        return o.read(line, words, 1, {"material", "size"}, error) && o.require("material", error) &&
               o.text("material", t.flareMaterial) && o.numberIn("size", 1, 1024, t.flareSize, error);
    if (what == "start")
        return o.read(line, words, 1, {"at"}, error) && o.numberIn("at", 0, 1e6f, t.startAt, error);
    if (what == "place") return readPlacement(line, words, t, error);
    if (what == "startzone") {
        TrackStartZone z;
        if (!o.read(line, words, 1, {"activity", "at", "offset", "radius"}, error) ||
            !o.require("activity", error) || !o.require("at", error) ||
            !o.numberIn("at", 0, 1e6f, z.at, error) || !o.numberIn("offset", -1000, 1000, z.offset, error) ||
            !o.numberIn("radius", 1, 1000, z.radius, error))
            return false;
        o.text("activity", z.activity);
        t.startZones.push_back(z);
        return true;
    }
    if (what == "plants") {
        if (!t.plants.texture.empty()) return engine::sourceError(line, "\"plants\" comes once", error);
        TrackPlants& p = t.plants;
        int seed = 1;
        if (!o.read(line, words, 1, {"texture", "count", "height", "width", "clear", "reach", "seed"},
                    error) ||
            !o.require("texture", error) || !o.require("count", error) ||
            !o.integer("count", 1, 20000, p.count, error) ||
            !o.numberIn("height", 0.5f, 200, p.height, error) ||
            !o.numberIn("width", 0.5f, 200, p.width, error) ||
            !o.numberIn("clear", 0, 1000, p.clear, error) ||
            !o.numberIn("reach", 1, 100000, p.reach, error) || !o.integer("seed", 0, 1 << 30, seed, error))
            return false;
        o.text("texture", p.texture);
        p.seed = static_cast<std::uint32_t>(seed);
        return true;
    }
    if (what == "dust") {
        if (!t.dust.texture.empty()) return engine::sourceError(line, "\"dust\" comes once", error);
        TrackDust& d = t.dust;
        if (!o.read(line, words, 1, {"texture", "at", "offset", "rate", "size", "life", "rise"}, error) ||
            !o.require("texture", error) || !o.numberIn("at", 0, 1e6f, d.at, error) ||
            !o.numberIn("offset", -1000, 1000, d.offset, error) ||
            !o.numberIn("rate", 0.1f, 200, d.rate, error) || !o.numberIn("size", 0.1f, 100, d.size, error) ||
            !o.numberIn("life", 0.1f, 60, d.life, error) || !o.numberIn("rise", -100, 100, d.rise, error))
            return false;
        o.text("texture", d.texture);
        return true;
    }
    if (what == "gap") {
        TrackGap g;
        int points = g.points;
        if (!o.read(line, words, 1, {"name", "at", "offset", "radius", "height", "distance", "points"},
                    error) ||
            !o.require("name", error) || !o.require("at", error) || !o.numberIn("at", 0, 1e6f, g.at, error) ||
            !o.numberIn("offset", -1000, 1000, g.offset, error) ||
            !o.numberIn("radius", 1, 500, g.radius, error) ||
            !o.numberIn("height", 0, 500, g.height, error) ||
            !o.numberIn("distance", 1, 10000, g.distance, error) ||
            !o.integer("points", 0, 1000000, points, error))
            return false;
        o.text("name", g.name);
        // What the gap's action keeps of its name.
        if (g.name.size() > 47)
            return engine::sourceError(line, "a gap's name is at most 47 characters", error);
        g.points = points;
        t.gaps.push_back(g);
        return true;
    }
    if (what == "grass") {
        if (!t.grass.texture.empty()) return engine::sourceError(line, "\"grass\" comes once", error);
        TrackGrass& g = t.grass;
        int seed = 1;
        if (!o.read(line, words, 1, {"texture", "cell", "height", "width", "cover", "clear", "reach", "seed"},
                    error) ||
            !o.require("texture", error) || !o.numberIn("cell", 4, 1000, g.cell, error) ||
            !o.numberIn("height", 0.1f, 50, g.height, error) ||
            !o.numberIn("width", 0.1f, 50, g.width, error) || !o.numberIn("cover", 0, 1, g.cover, error) ||
            !o.numberIn("clear", 0, 1000, g.clear, error) ||
            !o.numberIn("reach", 1, 100000, g.reach, error) || !o.integer("seed", 0, 1 << 30, seed, error))
            return false;
        o.text("texture", g.texture);
        g.seed = static_cast<std::uint32_t>(seed);
        return true;
    }
    return engine::sourceError(line, "unknown statement \"" + what + "\"", error);
}

} // namespace

bool parseTrackSource(std::string_view text, TrackSource& track, std::string* error) {
    track = TrackSource{};
    bool header = false;
    std::vector<std::string> words;
    for (const SourceLine& line : engine::sourceLines(text)) {
        if (!engine::sourceWords(line, words, error)) return false;
        if (words[0] == "track") {
            if (header) return engine::sourceError(line, "\"track\" comes once, first", error);
            header = true;
            StatementOptions o;
            int kind = 0;
            if (!o.read(line, words, 1, {"name", "kind"}, error) || !o.require("name", error) ||
                !o.choice("kind", {"outdoor", "stadium"}, kind, error))
                return false;
            o.text("name", track.name);
            track.stadium = kind == 1;
            continue;
        }
        if (!header) return engine::sourceError(line, "the source starts with \"track\"", error);
        if (!readStatement(line, words, track, error)) return false;
    }
    const auto fail = [error](const char* what) {
        if (error) *error = what;
        return false;
    };
    if (!header) return fail("the source has no \"track\" line");
    if (track.points.size() < 3) return fail("the path needs at least three points");
    if (track.layers.empty()) return fail("the track has no ground layer");
    if (track.detailTexture.empty()) return fail("the track has no detail texture");
    return true;
}

} // namespace content
