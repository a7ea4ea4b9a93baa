// The readable source of a Flash movie: shapes as outlines of straight and curved edges
// with solid or bitmap fills and strokes, fonts taken from TrueType files, static and
// edit texts, sprites and the root timeline with their placement commands, buttons and
// action blocks in a small assembler.
#pragma once

#include "engine/ui/flash/swf_defs.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace flashbuild {

struct Point {
    double x = 0, y = 0;
};

// One outline command: move, line, quadratic curve (control, end) or close.
struct PathStep {
    enum Kind { Move, Line, Curve, Close } kind = Move;
    Point control, to;
};

struct ShapeRegion {
    enum Kind { Fill, Bitmap, Stroke, Gradient } kind = Fill;
    ui::SWFRgba colour;
    double width = 0; // strokes, pixels
    std::uint16_t bitmap = 0;
    // Gradients: baked into the named texture and drawn as a bitmap across the region.
    bool radial = false;
    std::string texture;
    std::vector<std::pair<std::uint8_t, ui::SWFRgba>> stops; // ratio 0-255, colour
    std::int32_t material = 0;
    std::vector<PathStep> steps;
};

struct ShapeSource {
    std::string name;
    std::vector<ShapeRegion> regions;
};

struct FontSource {
    std::string name;
    std::string file;  // a TrueType file
    std::string codes; // the characters that get glyphs
    // Embedded: the glyph shapes stand in the movie's font tag; else the tag names a font of
    // the ".fff" file.
    bool embedded = false;
};

// A morph shape: its start and end outlines, region by region (the player draws none).
struct MorphSource {
    std::string name;
    ShapeSource start, end;
};

struct TextSource {
    std::string name, font;
    double height = 0;
    ui::SWFRgba colour;
    double x = 0, y = 0; // the baseline's start, pixels
    std::string text;
    std::int32_t material = 1;
};

struct EditSource {
    std::string name;
    bool device = false;
    std::string font; // glyph fields: a font of the source; device fields: a screen font
    std::string fontMaterial, table, instance, variable;
    double height = 0, leading = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double leftMargin = 0, rightMargin = 0;
    bool wrap = false;
    std::uint8_t alignment = 0;
    bool hasColour = false;
    ui::SWFRgba colour;
    std::int32_t material = 1;
    std::int32_t lines = 1;
};

// A placement's transform in source terms: pixels and degrees.
struct Transform {
    bool present = false;
    double x = 0, y = 0, scaleX = 1, scaleY = 1, degrees = 0;
    ui::SWFMatrix matrix() const;
};

struct Command {
    enum Kind { Place, Move, Remove, Label, Actions } kind = Place;
    std::string character; // Place
    std::uint16_t depth = 0;
    Transform transform;
    bool hasColour = false;
    ui::SWFColorTransform colour;
    bool hasName = false;
    std::string name; // Place: the instance name; Label: the label
    std::string code; // Actions: the assembled bytes
};

struct FrameSource {
    std::string label;
    std::vector<Command> commands;
};

struct SpriteSource {
    std::string name;
    std::vector<FrameSource> frames;
};

struct ButtonRecordSource {
    std::string character;
    std::uint16_t depth = 0;
    std::uint8_t states = 0;
    Transform transform;
};

struct ButtonActionSource {
    std::uint16_t conditions = 0;
    std::string code;
};

struct ButtonSource {
    std::string name;
    std::vector<ButtonRecordSource> records;
    std::vector<ButtonActionSource> actions;
};

// The definitions in source order: kind and index into its list.
struct Definition {
    enum Kind { Shape, Font, Text, Edit, Sprite, Button, Background, Morph, Empty } kind = Shape;
    std::size_t index = 0;
};

struct MovieSource {
    double width = 640, height = 480;
    std::uint16_t rate = 30;
    std::vector<ShapeSource> shapes;
    std::vector<MorphSource> morphs;
    std::vector<FontSource> fonts;
    std::vector<TextSource> texts;
    std::vector<EditSource> edits;
    std::vector<SpriteSource> sprites;
    std::vector<ButtonSource> buttons;
    std::vector<ui::SWFRgba> backgrounds;
    std::vector<Definition> definitions;
    std::vector<FrameSource> frames;
};

// False with error (naming the line) for a source that cannot be read.
bool parseMovieSource(std::string_view text, MovieSource& out, std::string& error);

// Assembles action lines (one action a line, "name:" labels for jumps) into a block
// ending with its zero code. False with error for an unknown action or operand.
bool assembleActions(const std::vector<std::string>& lines, std::string& code, std::string& error);

} // namespace flashbuild
