// Static models from a small text source: boxes, ramps, roofs and cylinders with their
// materials, turned into the drawable geometry (".dxg") and the collision mesh (".col") of
// the model. Triangles are wound clockwise seen from outside, the side the device draws.
#pragma once

#include "engine/core/math/vec3.h"
#include "engine/render/geometry_file_writer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace content {

struct ModelPart {
    // Box: a cuboid. Wedge: a ramp rising from nothing at its -z end to its full height at
    // +z. Roof: rising from both z ends to its full height in the middle. Cylinder: upright.
    enum class Shape { Box, Wedge, Roof, Cylinder };
    Shape shape = Shape::Box;
    engine::Vec3 size{1, 1, 1, 0};   // full extents along x, y and z
    engine::Vec3 centre{0, 0, 0, 1}; // the centre of the part's box
    float turn = 0;                  // degrees about y, clockwise seen from above
    int sides = 12;                  // cylinder
    int material = 0;                // index into the model's materials
};

struct ModelSource {
    std::string name;
    std::vector<std::string> materials;
    std::vector<ModelPart> parts;
    // The collision material number (the low byte of the mesh's material word); below 0
    // the model has no collision file.
    int collisionMaterial = -1;
};

// False, with "line <n>: <what>" in error, for a source that does not describe a model.
bool parseModelSource(std::string_view text, ModelSource& model, std::string* error);

// One triangle list per material, vertices in the model's frame (feet, y up, origin on the
// ground under the model's centre).
struct ModelMesh {
    struct Surface {
        int material = 0;
        std::vector<engine::Vec3> positions;
        std::vector<std::uint16_t> triangles;
    };
    std::vector<Surface> surfaces;
    engine::Vec3 low{0, 0, 0, 1}, high{0, 0, 0, 1};
};

ModelMesh buildModelMesh(const ModelSource& model);
engine::GeometryFileSource modelGeometry(const ModelSource& model, const ModelMesh& mesh);
// The ".col" bytes; empty for a model without collision.
std::vector<std::uint8_t> modelCollision(const ModelSource& model, const ModelMesh& mesh);

// The triangles as one strip: neighbours that share an edge in the strip's order follow
// each other, others are joined by repeated indices.
std::vector<std::uint16_t> stripFromTriangles(const std::vector<std::uint16_t>& triangles);

} // namespace content
