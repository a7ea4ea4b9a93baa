// Turns a movie source into an FSH movie and its glyph fonts into a ".fff" font file:
// curves flattened, fills tessellated into triangle strips, strokes widened into strips,
// character names mapped to tag positions and materials numbered.
#pragma once

#include "tools/flash_build/flash_source.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace flashbuild {

// A triangle strip of a fill or a stroke, in the space it was tessellated in.
struct Strip {
    std::vector<Point> points;
};

// Polygons of an outline: curves flattened to within tolerance.
std::vector<std::vector<Point>> flattenOutline(const std::vector<PathStep>& steps, double tolerance);
// The triangles of polygons under the odd (even-odd) or non-zero rule, as one strip joined by
// degenerate triangles; empty when the polygons enclose nothing.
Strip tessellate(const std::vector<std::vector<Point>>& polygons, bool nonZero);
// Each polyline widened to a band of the width, as one strip.
Strip widen(const std::vector<std::vector<Point>>& polylines, bool closed, double width);

struct FontGlyphs;

struct BuiltMovie {
    std::vector<std::uint8_t> movie; // the FSH file
    std::vector<std::uint8_t> fonts; // the ".fff" file of the source's fonts; empty without fonts
    // The baked gradients: a texture name and its TGA image (32-bit, top row first).
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> textures;
};

// A gradient's colours across 256 x 1 pixels (linear) or outwards from the centre of 64 x 64
// (radial), as a TGA image.
std::vector<std::uint8_t> bakeGradient(const ShapeRegion& gradient);

// False with error for a source the movie cannot hold (a font file that cannot be read,
// more vertices or tags than the format holds).
bool buildMovie(const MovieSource& source, BuiltMovie& out, std::string& error);

} // namespace flashbuild
