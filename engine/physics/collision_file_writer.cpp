#include "engine/physics/collision_file_writer.h"

#include "engine/core/data/byte_writer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

void writeHeader(ByteWriter& out, std::uint32_t version, std::uint32_t kind) {
    out.u32(CollisionFileMagic);
    out.raw("col", 4);
    out.u32(version);
    out.u32(kind);
}

std::int16_t packWhole(float v) {
    return v == v ? static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0f, 32767.0f))) : 0;
}
std::int16_t packFixed(float v) {
    const float fixed = v * 16384.0f;
    return fixed == fixed ? static_cast<std::int16_t>(std::clamp(fixed, -32768.0f, 32767.0f)) : 0;
}

void writeNode(ByteWriter& out, const CollisionFileNode& node) {
    out.f32(node.volume);
    out.vec3(node.centre);
    out.vec3(node.halfExtents);
    out.u16(node.left);
    out.u16(node.right);
}

bool referencesFit(const std::vector<CollisionFileNode>& nodes, std::size_t leafCount) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        for (std::uint16_t ref : {nodes[i].left, nodes[i].right}) {
            const bool leaf = (ref & 0x8000) != 0;
            const std::size_t index = ref & 0x7FFF;
            if (leaf ? index >= leafCount : (index <= i || index >= nodes.size())) {
                return false;
            }
        }
    }
    return true;
}

bool writeMeshBody(ByteWriter& out, const CollisionMeshSource& mesh, bool streamed) {
    const std::size_t vertexCount = mesh.positions.size();
    if (vertexCount > 0xFFFF || mesh.faces.size() > 0xFFFF || mesh.nodes.size() > 0x8000 ||
        (!mesh.normals.empty() && mesh.normals.size() != vertexCount) ||
        !referencesFit(mesh.nodes, mesh.faces.size())) {
        return false;
    }
    for (const CollisionFileFace& f : mesh.faces) {
        for (std::uint16_t v : f.vertices) {
            if (v >= vertexCount) {
                return false;
            }
        }
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            out.f32(mesh.transform.m[r][c]);
        }
    }
    out.u32(0);
    out.u32(static_cast<std::uint32_t>(vertexCount));
    out.u32(static_cast<std::uint32_t>(mesh.nodes.size()));
    out.u32(static_cast<std::uint32_t>(mesh.faces.size()));
    out.u32(mesh.packed ? 1 : 0);
    auto stream = [&](const std::vector<Vec3>& values, bool positions) {
        for (const Vec3& v : values) {
            if (mesh.packed) {
                const float c[3] = {v.x, v.y, v.z};
                for (float x : c) {
                    out.s16(positions ? packWhole(x) : packFixed(x));
                }
            } else {
                out.vec3(v);
            }
        }
    };
    if (!streamed) {
        stream(mesh.positions, true);
    }
    out.u32(mesh.normals.empty() ? 0 : 1);
    if (!streamed) {
        stream(mesh.normals, false);
    }
    if (streamed) {
        writeNode(out, mesh.nodes.empty() ? CollisionFileNode{} : mesh.nodes[0]);
        return true;
    }
    for (const CollisionFileNode& node : mesh.nodes) {
        writeNode(out, node);
    }
    for (const CollisionFileFace& f : mesh.faces) {
        out.u32(f.value);
        out.vec3(f.normal);
        for (std::uint16_t v : f.vertices) {
            out.u16(v);
        }
    }
    return true;
}

} // namespace

CollisionFileNode fitCollisionNode(const Vec3* points, int count) {
    CollisionFileNode node;
    if (count <= 0) {
        return node;
    }
    Vec3 lo = points[0], hi = points[0];
    for (int i = 1; i < count; ++i) {
        lo = Vec3{std::min(lo.x, points[i].x), std::min(lo.y, points[i].y), std::min(lo.z, points[i].z), 1};
        hi = Vec3{std::max(hi.x, points[i].x), std::max(hi.y, points[i].y), std::max(hi.z, points[i].z), 1};
    }
    node.centre = Vec3{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2, 1};
    node.halfExtents = Vec3{(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2, 1};
    node.volume = std::max(hi.x - lo.x, 0.01f) * std::max(hi.y - lo.y, 0.01f) * std::max(hi.z - lo.z, 0.01f);
    return node;
}

std::vector<std::uint8_t> writeCollisionMesh(const CollisionMeshSource& mesh, std::uint32_t version,
                                             bool streamed) {
    ByteWriter out;
    writeHeader(out, version, streamed ? ShapeStreamedMesh : ShapeMesh);
    if (version >= 2) {
        out.u32(mesh.materialWord);
    }
    if (!writeMeshBody(out, mesh, streamed)) {
        return {};
    }
    return std::move(out.bytes);
}

std::vector<std::uint8_t> writeCollisionHierarchy(const std::vector<CollisionHierarchyPart>& parts,
                                                  std::uint32_t version, bool streamed) {
    ByteWriter out;
    writeHeader(out, version, streamed ? ShapeStreamedHierarchy : ShapeHierarchy);
    out.u32(static_cast<std::uint32_t>(parts.size()));
    out.u32(0);
    for (const CollisionHierarchyPart& part : parts) {
        out.u32(part.nodeIndex);
        if (version >= 2) {
            out.u32(part.mesh.materialWord);
        }
        if (!writeMeshBody(out, part.mesh, streamed)) {
            return {};
        }
    }
    return std::move(out.bytes);
}

std::vector<std::uint8_t> writeCollisionRaySet(const CollisionRaySetSource& rays, std::uint32_t version) {
    if (rays.starts.size() != rays.ends.size() || rays.starts.size() > 0x8000 || rays.nodes.size() > 0x8000 ||
        !referencesFit(rays.nodes, rays.starts.size()) || (rays.nodes.empty() && rays.starts.size() > 1)) {
        return {};
    }
    ByteWriter out;
    writeHeader(out, version, ShapeRaySet);
    if (version >= 2) {
        out.u32(rays.materialWord);
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out.f32(rays.transform.m[r][c]);
        }
    }
    out.u32(static_cast<std::uint32_t>(rays.starts.size()));
    out.u32(static_cast<std::uint32_t>(rays.nodes.size()));
    out.u32(static_cast<std::uint32_t>(rays.starts.size()));
    for (const CollisionFileNode& node : rays.nodes) {
        writeNode(out, node);
    }
    for (std::size_t i = 0; i < rays.starts.size(); ++i) {
        out.vec3(rays.starts[i]);
        out.vec3(rays.ends[i]);
    }
    return std::move(out.bytes);
}

std::vector<std::uint8_t> writeCollisionPlanes(const CollisionPlaneSource& planes, std::uint32_t version,
                                               bool streamed) {
    ByteWriter out;
    writeHeader(out, version, streamed ? ShapeStreamedFinitePlane : ShapeFinitePlane);
    out.u32(static_cast<std::uint32_t>(planes.planes.size()));
    out.vec3(planes.halfExtents);
    if (!streamed) {
        for (const auto& c : planes.planes) {
            Vec3 e1, e2, n;
            sub3(e1, c[1], c[0]);
            sub3(e2, c[2], c[0]);
            cross3(n, e1, e2);
            normalize3(n, n);
            out.vec3(c[2]);
            out.vec3(c[3]);
            out.vec3(c[0]);
            out.vec3(c[1]);
            out.vec3(n);
        }
    }
    return std::move(out.bytes);
}

std::vector<std::uint8_t> writeTerrainGrid(const TerrainGridSource& grid) {
    const std::size_t vertexCount = grid.positions.size();
    if (grid.width <= 0 || grid.depth <= 0 ||
        grid.cells.size() != static_cast<std::size_t>(grid.width) * grid.depth || vertexCount > 0xFFFF ||
        grid.faces.size() > 0xFFFF || grid.vertexMaterials.size() != vertexCount ||
        grid.vertexDepths.size() != vertexCount) {
        return {};
    }
    ByteWriter out;
    writeHeader(out, static_cast<std::uint32_t>(grid.version), static_cast<std::uint32_t>(ShapeStreamedMesh));
    out.s32(grid.cellSize);
    out.s32(grid.width);
    out.s32(grid.depth);
    out.vec3(grid.origin);
    out.f32(grid.origin.w);
    std::int32_t first = 0;
    for (const TerrainGridSource::Cell& c : grid.cells) {
        if (c.faces.size() > 0x7FFF) {
            return {};
        }
        out.u16(c.top);
        out.s16(static_cast<std::int16_t>(c.faces.size()));
        out.s32(first);
        first += static_cast<std::int32_t>(c.faces.size());
    }
    out.s32(first);
    for (const TerrainGridSource::Cell& c : grid.cells) {
        for (std::uint16_t f : c.faces) {
            if (f >= grid.faces.size()) {
                return {};
            }
            out.u16(f);
        }
    }
    out.u16(static_cast<std::uint16_t>(vertexCount));
    out.u32(grid.packed ? 1 : 0);
    for (const Vec3& p : grid.positions) {
        if (grid.packed) {
            out.s16(packWhole(p.x));
            out.s16(packWhole(p.y));
            out.s16(packWhole(p.z));
        } else {
            out.vec3(p);
        }
    }
    out.s32(static_cast<std::int32_t>(grid.materialList.size()));
    out.bytes.insert(out.bytes.end(), grid.materialList.begin(), grid.materialList.end());
    out.bytes.insert(out.bytes.end(), grid.vertexMaterials.begin(), grid.vertexMaterials.end());
    out.f32(grid.depthMinimum);
    out.f32(grid.depthMaximum);
    out.bytes.insert(out.bytes.end(), grid.vertexDepths.begin(), grid.vertexDepths.end());
    out.u16(static_cast<std::uint16_t>(grid.faces.size()));
    for (const TerrainGridSource::Face& f : grid.faces) {
        for (std::uint16_t v : f.vertices) {
            if (v >= vertexCount) {
                return {};
            }
            out.u16(v);
        }
        out.u16(0);
        out.u32(f.value);
        out.s16(packFixed(f.normal.x));
        out.s16(packFixed(f.normal.y));
        out.s16(packFixed(f.normal.z));
        out.u16(0);
    }
    return std::move(out.bytes);
}

} // namespace engine

namespace engine {

int terrainGridCellsFor(int verticesX, int verticesZ, float spacing, std::int32_t cellSize,
                        std::int32_t* outWidth, std::int32_t* outDepth) {
    if (verticesX < 2 || verticesZ < 2 || !(spacing > 0) || cellSize <= 0) {
        return 0;
    }
    // In double, so that a spacing far beyond the cells gives a count to refuse, not an
    // integer overflow.
    const double width = std::ceil((verticesX - 1) * static_cast<double>(spacing) / cellSize);
    const double depth = std::ceil((verticesZ - 1) * static_cast<double>(spacing) / cellSize);
    if (!(width * depth <= static_cast<double>(MaxTerrainGridCells))) {
        return 0;
    }
    *outWidth = static_cast<std::int32_t>(width);
    *outDepth = static_cast<std::int32_t>(depth);
    return 1;
}

TerrainGridSource buildTerrainGridFromHeights(const std::vector<float>& heights, int verticesX, int verticesZ,
                                              float spacing, std::int32_t cellSize, std::int32_t gridWidth,
                                              std::int32_t gridDepth) {
    TerrainGridSource grid;
    grid.cellSize = cellSize;
    grid.width = gridWidth;
    grid.depth = gridDepth;
    grid.cells.resize(static_cast<std::size_t>(gridWidth) * static_cast<std::size_t>(gridDepth));
    if (verticesX < 2 || verticesZ < 2 || heights.size() != static_cast<std::size_t>(verticesX) * verticesZ ||
        cellSize <= 0) {
        return grid;
    }
    for (int z = 0; z < verticesZ; ++z) {
        for (int x = 0; x < verticesX; ++x) {
            grid.positions.push_back(
                Vec3{x * spacing, heights[static_cast<std::size_t>(z * verticesX + x)], z * spacing, 1});
        }
    }
    grid.vertexMaterials.assign(grid.positions.size(), 1);
    grid.vertexDepths.assign(grid.positions.size(), 255);
    grid.materialList = {1};
    auto vertex = [&](int x, int z) { return static_cast<std::uint16_t>(z * verticesX + x); };
    for (int z = 0; z + 1 < verticesZ; ++z) {
        for (int x = 0; x + 1 < verticesX; ++x) {
            const std::uint16_t a = vertex(x, z), b = vertex(x, z + 1), c = vertex(x + 1, z),
                                d = vertex(x + 1, z + 1);
            for (const auto& tri :
                 {std::array<std::uint16_t, 3>{a, b, c}, std::array<std::uint16_t, 3>{c, b, d}}) {
                TerrainGridSource::Face face;
                std::copy(tri.begin(), tri.end(), face.vertices);
                const Vec3& p0 = grid.positions[tri[0]];
                const Vec3& p1 = grid.positions[tri[1]];
                const Vec3& p2 = grid.positions[tri[2]];
                Vec3 e1, e2, n;
                sub3(e1, p1, p0);
                sub3(e2, p2, p0);
                cross3(n, e1, e2);
                normalize3(n, n);
                face.normal = n;
                const auto index = static_cast<std::uint16_t>(grid.faces.size());
                grid.faces.push_back(face);
                const float loX = std::min({p0.x, p1.x, p2.x}), hiX = std::max({p0.x, p1.x, p2.x});
                const float loZ = std::min({p0.z, p1.z, p2.z}), hiZ = std::max({p0.z, p1.z, p2.z});
                const float top = std::max({p0.y, p1.y, p2.y});
                const int c0 = std::max(0, static_cast<int>(std::floor(loX / cellSize)));
                const int c1 = std::min(gridWidth - 1, static_cast<int>(std::ceil(hiX / cellSize)) - 1);
                const int r0 = std::max(0, static_cast<int>(std::floor(loZ / cellSize)));
                const int r1 = std::min(gridDepth - 1, static_cast<int>(std::ceil(hiZ / cellSize)) - 1);
                for (int r = r0; r <= r1; ++r) {
                    for (int col = c0; col <= c1; ++col) {
                        TerrainGridSource::Cell& cell =
                            grid.cells[static_cast<std::size_t>(r * gridWidth + col)];
                        cell.faces.push_back(index);
                        cell.top = std::max(
                            cell.top, static_cast<std::uint16_t>(std::clamp(std::ceil(top), 0.0f, 65535.0f)));
                    }
                }
            }
        }
    }
    return grid;
}

} // namespace engine

#include "engine/physics/collision_mesh.h"

namespace engine {

std::vector<std::uint8_t> streamedMeshBlock(const CollisionMeshData& mesh) {
    ByteWriter out;
    auto raw = [&](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out.bytes.insert(out.bytes.end(), bytes, bytes + size);
    };
    if (mesh.packed) {
        raw(mesh.packedPositions.data(), mesh.packedPositions.size() * 2);
        raw(mesh.packedNormals.data(), mesh.packedNormals.size() * 2);
    } else {
        raw(mesh.positions.data(), mesh.positions.size() * 4);
        raw(mesh.normals.data(), mesh.normals.size() * 4);
    }
    for (const BoxTreeNode& node : mesh.nodes) {
        out.f32(node.volume);
        out.f32(node.radius);
        out.u16(node.left);
        out.u16(node.right);
        out.vec3(node.centre);
        out.vec3(node.half);
    }
    raw(mesh.faces.data(), mesh.faces.size() * sizeof(MeshTriangle));
    return std::move(out.bytes);
}

} // namespace engine

namespace engine {

namespace {

CollisionFileNode fileNode(const BoxTreeNode& node) {
    CollisionFileNode out;
    out.volume = node.volume;
    out.centre = node.centre;
    out.halfExtents = node.half;
    out.left = node.left;
    out.right = node.right;
    return out;
}

} // namespace

CollisionRaySetSource buildCollisionRaySetSource(const std::vector<SegmentLeaf>& segments) {
    CollisionRaySetSource source;
    std::vector<BoxTreeNode> nodes;
    std::vector<SegmentLeaf> leaves;
    std::uint16_t root = 0;
    if (segments.size() > 0x8000 || !buildSegmentTree(nodes, leaves, root, IdentityMatrix4, segments.data(),
                                                      static_cast<int>(segments.size()))) {
        return source;
    }
    for (const BoxTreeNode& node : nodes) {
        source.nodes.push_back(fileNode(node));
    }
    for (const SegmentLeaf& leaf : leaves) {
        source.starts.push_back(leaf.start);
        source.ends.push_back(leaf.end);
    }
    return source;
}

CollisionMeshSource buildCollisionMeshSource(const std::vector<Vec3>& vertices,
                                             const std::vector<std::uint16_t>& triangles) {
    CollisionMeshSource source;
    std::vector<BoxTreeNode> nodes;
    std::vector<MeshTriangle> faces;
    std::uint16_t root = 0;
    Matrix4 frame;
    if (vertices.size() > 0xFFFF ||
        !buildTriangleTree(nodes, faces, root, frame, vertices.data(), triangles.data(),
                           static_cast<int>(triangles.size() / 3), static_cast<int>(vertices.size()))) {
        return source;
    }
    source.positions = vertices;
    for (const BoxTreeNode& node : nodes) {
        source.nodes.push_back(fileNode(node));
    }
    for (const MeshTriangle& face : faces) {
        CollisionFileFace out;
        out.value = face.face;
        unpackFixedVector(out.normal, face.normal);
        std::copy(face.v, face.v + 3, out.vertices);
        source.faces.push_back(out);
    }
    return source;
}

} // namespace engine
