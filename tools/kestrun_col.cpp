// kestrun-col: writes collision files (".col") and terrain grids (".grid.col") from text,
// and describes collision files.
//
//   kestrun-col grid <heights.txt> <out.grid.col>
//        heights.txt: "verticesX verticesZ spacing cellSize", then the heights row by row
//   kestrun-col planes <planes.txt> <out.col>
//        planes.txt: twelve numbers a plane, corners c0 c1 c2 c3 (outline c0 c1 c3 c2)
//   kestrun-col ray <x0> <y0> <z0> <x1> <y1> <z1> <out.col>
//        a ray set of one segment
//   kestrun-col mesh <in.obj> <out.col>
//        the vertices ("v") and faces ("f", fanned into triangles) of a Wavefront file
//   kestrun-col materials <materials.txt> <out.cmt>
//        the collision material file ("template.cmt") from a source of tag lines
//   kestrun-col info <file>
#include "engine/core/data/pak_writer.h"
#include "engine/physics/collision_file_writer.h"
#include "engine/physics/collision_material_writer.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/physics/terrain_collision_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace engine;

int usage() {
    std::fprintf(stderr, "usage: kestrun-col grid <heights.txt> <out.grid.col>\n"
                         "       kestrun-col planes <planes.txt> <out.col>\n"
                         "       kestrun-col ray <x0> <y0> <z0> <x1> <y1> <z1> <out.col>\n"
                         "       kestrun-col mesh <in.obj> <out.col>\n"
                         "       kestrun-col materials <materials.txt> <out.cmt>\n"
                         "       kestrun-col info <file>\n");
    return 2;
}

bool readNumbers(const char* path, std::vector<float>& out) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "kestrun-col: cannot read %s\n", path);
        return false;
    }
    float value;
    while (in >> value) {
        out.push_back(value);
    }
    return in.eof();
}

int save(const std::vector<std::uint8_t>& bytes, const char* path) {
    if (bytes.empty()) {
        std::fprintf(stderr, "kestrun-col: the data does not fit the format\n");
        return 1;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "kestrun-col: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

int grid(const char* input, const char* output) {
    std::vector<float> n;
    if (!readNumbers(input, n) || n.size() < 4) {
        return usage();
    }
    // Counts are converted only once they are known to be whole numbers a grid can hold.
    auto whole = [](float value, float most) {
        return value >= 0 && value <= most && value == std::floor(value);
    };
    if (!whole(n[0], 65535) || !whole(n[1], 65535) || !whole(n[3], 65535)) {
        std::fprintf(
            stderr,
            "kestrun-col: %s: the vertex counts and the cell size must be whole numbers up to 65535\n",
            input);
        return 1;
    }
    const int vx = static_cast<int>(n[0]), vz = static_cast<int>(n[1]);
    const float spacing = n[2];
    const auto cell = static_cast<std::int32_t>(n[3]);
    if (vx < 2 || vz < 2 || spacing <= 0 || cell <= 0 || n.size() != 4 + static_cast<std::size_t>(vx) * vz) {
        std::fprintf(stderr, "kestrun-col: %s does not hold %d by %d heights\n", input, vx, vz);
        return 1;
    }
    std::int32_t cellsX = 0, cellsZ = 0;
    if (!terrainGridCellsFor(vx, vz, spacing, cell, &cellsX, &cellsZ)) {
        std::fprintf(
            stderr,
            "kestrun-col: %s: heights %g ft apart over %d ft cells need more than the %lld cells a grid "
            "holds\n",
            input, static_cast<double>(spacing), cell, static_cast<long long>(MaxTerrainGridCells));
        return 1;
    }
    const std::vector<float> heights(n.begin() + 4, n.end());
    return save(writeTerrainGrid(buildTerrainGridFromHeights(heights, vx, vz, spacing, cell, cellsX, cellsZ)),
                output);
}

int planes(const char* input, const char* output) {
    std::vector<float> n;
    if (!readNumbers(input, n) || n.empty() || n.size() % 12 != 0) {
        std::fprintf(stderr, "kestrun-col: %s needs twelve numbers a plane\n", input);
        return 1;
    }
    CollisionPlaneSource source;
    Vec3 lo{n[0], n[1], n[2], 1}, hi = lo;
    for (std::size_t i = 0; i < n.size(); i += 12) {
        std::array<Vec3, 4> corners;
        for (int k = 0; k < 4; ++k) {
            corners[static_cast<std::size_t>(k)] = Vec3{n[i + 3 * k], n[i + 3 * k + 1], n[i + 3 * k + 2], 1};
            const Vec3& c = corners[static_cast<std::size_t>(k)];
            lo = Vec3{std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z), 1};
            hi = Vec3{std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z), 1};
        }
        source.planes.push_back(corners);
    }
    source.halfExtents = Vec3{(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2, 1};
    return save(writeCollisionPlanes(source, 2, false), output);
}

int ray(char** argv, const char* output) {
    CollisionRaySetSource source;
    float c[6];
    for (int i = 0; i < 6; ++i) {
        c[i] = std::strtof(argv[i], nullptr);
    }
    source.starts = {Vec3{c[0], c[1], c[2], 1}};
    source.ends = {Vec3{c[3], c[4], c[5], 1}};
    return save(writeCollisionRaySet(source, 2), output);
}

int mesh(const char* input, const char* output) {
    std::ifstream in(input);
    if (!in) {
        std::fprintf(stderr, "kestrun-col: cannot read %s\n", input);
        return 1;
    }
    std::vector<Vec3> vertices;
    std::vector<std::uint16_t> triangles;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "v") {
            Vec3 p{0, 0, 0, 1};
            words >> p.x >> p.y >> p.z;
            vertices.push_back(p);
        } else if (tag == "f") {
            std::vector<long> corners;
            std::string corner;
            while (words >> corner) {
                corners.push_back(std::strtol(corner.c_str(), nullptr, 10));
            }
            for (std::size_t i = 2; i < corners.size(); ++i) {
                for (long c : {corners[0], corners[i - 1], corners[i]}) {
                    const long index = c < 0 ? static_cast<long>(vertices.size()) + c : c - 1;
                    if (index < 0 || index >= static_cast<long>(vertices.size()) || index > 0xFFFF) {
                        std::fprintf(stderr, "kestrun-col: %s names a vertex that does not exist\n", input);
                        return 1;
                    }
                    triangles.push_back(static_cast<std::uint16_t>(index));
                }
            }
        }
    }
    const CollisionMeshSource source = buildCollisionMeshSource(vertices, triangles);
    if (source.faces.empty()) {
        std::fprintf(stderr, "kestrun-col: %s holds no triangles that make a tree\n", input);
        return 1;
    }
    return save(writeCollisionMesh(source, 2, false), output);
}

int materials(const char* input, const char* output) {
    std::vector<std::uint8_t> source;
    if (!readHostFile(input, source)) {
        std::fprintf(stderr, "kestrun-col: cannot read %s\n", input);
        return 1;
    }
    CollisionMaterialFileSource file;
    std::string error, text;
    const std::string_view sourceText(reinterpret_cast<const char*>(source.data()), source.size());
    if (parseCollisionMaterialSource(sourceText, file, &error))
        text = writeCollisionMaterialFile(file, &error);
    if (text.empty()) {
        std::fprintf(stderr, "kestrun-col: %s: %s\n", input, error.c_str());
        return 1;
    }
    return save(std::vector<std::uint8_t>(text.begin(), text.end()), output);
}

int info(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    if (!in.eof() && !in) {
        std::fprintf(stderr, "kestrun-col: cannot read %s\n", path);
        return 1;
    }
    const std::string name(path);
    if (name.size() > 9 && name.compare(name.size() - 9, 9, ".grid.col") == 0) {
        VelmiranTerrainCollisionGrid grid;
        if (!grid.loadFromMemory(bytes, Vec3{0, 0, 0, 1})) {
            std::fprintf(stderr, "kestrun-col: %s is not a sound terrain grid\n", path);
            return 1;
        }
        std::printf("terrain grid: %d by %d cells of %d ft, %d vertices, %d faces\n", grid.width(),
                    grid.depth(), grid.cellSize(), grid.vertexCount(), grid.faceCount());
        return 0;
    }
    std::unique_ptr<CollisionObject> object(createCollisionObjectFromMemory(bytes, nullptr, path, 7));
    if (!object) {
        std::fprintf(stderr, "kestrun-col: %s is not a sound collision file\n", path);
        return 1;
    }
    object->setTransform(nullptr);
    std::printf("kind %d, material %d class %d, radius %g\n", object->shapeKind, object->materialIndex,
                object->materialClass, static_cast<double>(object->radius));
    if (auto* mesh = dynamic_cast<VelmiranCollisionObject*>(object.get())) {
        std::printf("mesh: %d vertices, %zu nodes, %zu faces\n", mesh->data()->vertexCount,
                    mesh->data()->nodes.size(), mesh->data()->faces.size());
    } else if (auto* hierarchy = dynamic_cast<VelmiranHierarchyCollisionObject*>(object.get())) {
        std::printf("hierarchy: %d parts\n", hierarchy->partCount());
    } else if (auto* rays = dynamic_cast<RayCollisionObject*>(object.get())) {
        std::printf("ray set: %d rays\n", rays->rayCount());
    } else if (auto* walls = dynamic_cast<CollisionFinitePlane*>(object.get())) {
        std::printf("finite planes: %d\n", walls->planeCount());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return usage();
    }
    const std::string command = argv[1];
    if (command == "grid" && argc == 4) {
        return grid(argv[2], argv[3]);
    }
    if (command == "planes" && argc == 4) {
        return planes(argv[2], argv[3]);
    }
    if (command == "ray" && argc == 9) {
        return ray(argv + 2, argv[8]);
    }
    if (command == "mesh" && argc == 4) {
        return mesh(argv[2], argv[3]);
    }
    if (command == "materials" && argc == 4) {
        return materials(argv[2], argv[3]);
    }
    if (command == "info" && argc == 3) {
        return info(argv[2]);
    }
    return usage();
}
