// Models from a small text source: boxes, ramps, roofs, cylinders, cones, tubes, spheres
// and prisms with their materials, hung on named nodes that the game can move, turned into
// the drawable geometry (".dxg"), a collision mesh (".col") and, for bodies the physics
// moves, the collision rays and planes of their boxes. Triangles are wound clockwise seen
// from outside, the side the device draws.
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
    // +z. Roof: rising from both z ends to its full height in the middle. Cylinder: along
    // its axis, its far end scaled by the taper (a cone at 0). Tube: a cylinder between two
    // points. Sphere: an ellipsoid filling its size. Prism: a convex outline in the z/y
    // plane drawn out across x.
    enum class Shape { Box, Wedge, Roof, Cylinder, Tube, Sphere, Prism };
    Shape shape = Shape::Box;
    engine::Vec3 size{1, 1, 1, 0};                 // full extents along x, y and z
    engine::Vec3 centre{0, 0, 0, 1};               // the centre of the part's box, in its node's frame
    float turn = 0;                                // degrees about y, clockwise seen from above
    float pitch = 0;                               // degrees about x, the +z end rising
    float roll = 0;                                // degrees about z, the top leaning towards +x
    int sides = 12;                                // cylinder, tube, sphere
    int axis = 1;                                  // cylinder: 0 x, 1 y, 2 z
    float taper = 1;                               // cylinder: the far end's size over the near end's
    engine::Vec3 from{0, 0, 0, 1}, to{0, 1, 0, 1}; // tube
    std::vector<float> outline;                    // prism: z, y pairs
    bool mirror = false;                           // a copy mirrored across x = 0 as well
    int material = 0;                              // index into the model's materials
    int node = 0;                                  // index into the model's nodes
    float texturePeriod = 4;                       // feet the texture repeats over
    // The texture starts at the part's own corner and reads left to right from outside on
    // every side: a plate one period square shows it once.
    bool readable = false;
};

// A node of the model's tree: the root (index 0) is the model itself. Its position and
// axes are in the model's frame; its parts are given in its own frame.
struct ModelNode {
    std::string name;
    int parent = -1;
    engine::Vec3 position{0, 0, 0, 1};
    engine::Vec3 right{1, 0, 0, 0}, up{0, 1, 0, 0}, forward{0, 0, 1, 0};
};

// A box of a body the physics moves, in the model's frame: rays reach from its centre to
// its corners and to the middles of its faces, and its faces are the planes others hit.
struct CollisionBox {
    engine::Vec3 size{1, 1, 1, 0};
    engine::Vec3 centre{0, 0, 0, 1};
};

struct ModelSource {
    std::string name;
    std::vector<std::string> materials;
    std::vector<ModelPart> parts;
    std::vector<ModelNode> nodes; // nodes[0] is the root, named after the model
    // The collision material number (the low byte of the mesh's material word); below 0
    // the model has no collision file.
    int collisionMaterial = -1;
    std::vector<CollisionBox> bodyBoxes;
    int bodyMaterial = 0;

    // The node of the name, or -1.
    int findNode(std::string_view node) const;
};

// False, with "line <n>: <what>" in error, for a source that does not describe a model.
bool parseModelSource(std::string_view text, ModelSource& model, std::string* error);

// One triangle list per node and material, vertices in the model's frame (feet, y up,
// origin on the ground under the model's centre) with every node at rest.
struct ModelMesh {
    struct Surface {
        int node = 0;
        int material = 0;
        std::vector<engine::Vec3> positions;
        std::vector<std::uint16_t> triangles;
        std::vector<float> periods;        // the texture period of each triangle
        std::vector<bool> readable;        // each triangle's texture reads left to right from outside
        std::vector<engine::Vec3> origins; // a readable triangle's part's low corner
    };
    std::vector<Surface> surfaces;
    engine::Vec3 low{0, 0, 0, 1}, high{0, 0, 0, 1};
    // Per node, the box of its own parts in its own frame (zero for a node without parts).
    std::vector<engine::Vec3> nodeLow, nodeHigh;
};

ModelMesh buildModelMesh(const ModelSource& model);

// A level drawn from the given distance on (feet, for a 1024 pixels wide view at the
// default field of view; the renderer scales it with the view and the detail setting).
struct FarLevel {
    float distance = 0;
    ModelMesh mesh;
};

// The focal length in pixels the far levels' distances are measured with.
constexpr float FarLevelFocal = 512.0f / 0.6719517f;

// A coarser copy of the model as seen from the distance: round parts with as few sides as
// keep them within a pixel of round, parts under three pixels long left out (unless
// nothing would be left).
ModelSource coarserModel(const ModelSource& model, float distance);

// A model of several nodes draws each node's geometry where the node is: the file is in
// node-table mode, each geometry's data block holding the index of its node. The far levels,
// nearest first, follow the model's own.
engine::GeometryFileSource modelGeometry(const ModelSource& model, const ModelMesh& mesh,
                                         const std::vector<FarLevel>& far = {});

// The far levels of a vehicle's model, its coarser copies from 35, 90 and 200 feet; a level
// that would be no coarser than the one before is left out.
std::vector<FarLevel> vehicleFarLevels(const ModelSource& model);
// The ".col" bytes; empty for a model without collision.
std::vector<std::uint8_t> modelCollision(const ModelSource& model, const ModelMesh& mesh);
// The body's rays ("<name>m.col") and planes ("<name>f.col"); empty without body boxes.
std::vector<std::uint8_t> modelBodyRays(const ModelSource& model);
std::vector<std::uint8_t> modelBodyPlanes(const ModelSource& model);

// The triangles as one strip: neighbours that share an edge in the strip's order follow
// each other, others are joined by repeated indices.
std::vector<std::uint16_t> stripFromTriangles(const std::vector<std::uint16_t>& triangles);

} // namespace content
