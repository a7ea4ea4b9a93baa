#include "engine/physics/terrain_collision_grid.h"

#include "engine/core/data/data_access.h"
#include "engine/physics/collision_file.h"
#include "engine/physics/collision_material_table.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/sphere_contact_set.h"
#include "engine/physics/triangle_tests.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace engine {

namespace {

std::string gridPath(const char* name) {
    std::string path = "Col\\";
    path += name != nullptr ? name : "";
    const std::size_t slash = path.find_last_of("\\/");
    const std::size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (dot != std::string::npos) {
        path.erase(dot);
    }
    return path + ".grid.col";
}

bool fail(const char* what) {
    platform::trace(platform::TraceLevel::Warning, "Collision", "terrain grid refused: %s", what);
    return false;
}

} // namespace

VelmiranTerrainCollisionGrid::VelmiranTerrainCollisionGrid(bool active) : GameObject(active) {
    // The grid's stand-in as the other party of every grid contact.
    collisionObject_ = std::make_unique<CollisionObject>(false);
    collisionObject_->typeBits = collisionTypeRegistry().getTypeBit("VELMIRANTERRAIN");
}

VelmiranTerrainCollisionGrid::~VelmiranTerrainCollisionGrid() = default;

void VelmiranTerrainCollisionGrid::clear() {
    cells_.clear();
    width_ = depth_ = cellSize_ = 0;
    offset_ = Vec3{0, 0, 0, 1};
    faceIndices_.clear();
    faces_.clear();
    faceMarks_.clear();
    positions_.clear();
    materialList_.clear();
    vertexMaterials_.clear();
    vertexDepths_.clear();
    depthMin_ = depthMax_ = depthScale_ = 0;
}

int VelmiranTerrainCollisionGrid::load(const char* name, const Vec3& position) {
    std::vector<std::uint8_t> bytes;
    if (!readCollisionFileBytes(gridPath(name), bytes)) {
        return 0;
    }
    return loadFromMemory(bytes, position);
}

int VelmiranTerrainCollisionGrid::loadFromMemory(std::span<const std::uint8_t> bytes, const Vec3& position) {
    clear();
    CollisionFileReader file(bytes);
    std::uint32_t magic, tag;
    std::int32_t version, kind, cellSize, width, depth;
    float origin[4];
    if (!file.readU32(magic) || !file.readU32(tag) || !file.readS32(version) || !file.readS32(kind)) {
        return fail("short header");
    }
    if (version > 2 || kind != FileKind) {
        return fail("not a terrain grid");
    }
    if (!file.readS32(cellSize) || !file.readS32(width) || !file.readS32(depth) ||
        !file.readF32s(origin, 4)) {
        return fail("short header");
    }
    if (cellSize <= 0 || width <= 0 || depth <= 0 ||
        static_cast<std::int64_t>(width) * cellSize > (1 << 30) ||
        static_cast<std::int64_t>(depth) * cellSize > (1 << 30) ||
        !file.canRead(static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(depth), 8)) {
        return fail("bad cell layout");
    }
    std::vector<Cell> cells(static_cast<std::size_t>(width) * static_cast<std::size_t>(depth));
    for (Cell& c : cells) {
        file.readU16(c.top);
        file.readS16(c.faceCount);
        file.readS32(c.first);
    }
    std::int32_t listLength = 0;
    if (!file.readS32(listLength) || listLength < 0) {
        return fail("bad face index list");
    }
    // Each cell's run sits at its first index, bounded by the list. Only the runs are kept,
    // one after another, so a long list with few runs costs no more than its runs.
    std::vector<std::uint16_t> faceIndices;
    for (Cell& c : cells) {
        if (c.faceCount < 0 || c.first < 0 || static_cast<std::int64_t>(c.first) + c.faceCount > listLength) {
            return fail("cell face run outside the list");
        }
        if (c.faceCount > 0 && !file.canRead(static_cast<std::uint64_t>(c.faceCount), 2)) {
            return fail("short face index list");
        }
        c.first = static_cast<std::int32_t>(faceIndices.size());
        for (int i = 0; i < c.faceCount; ++i) {
            std::uint16_t index = 0;
            file.readU16(index);
            faceIndices.push_back(index);
        }
    }
    std::uint16_t vertexCount = 0;
    std::uint32_t packed = 0;
    if (!file.readU16(vertexCount) || !file.readU32(packed) ||
        !file.canRead(vertexCount, packed != 0 ? 6 : 12)) {
        return fail("short vertices");
    }
    std::vector<Vec3> positions(vertexCount);
    for (Vec3& p : positions) {
        if (packed != 0) {
            std::int16_t v[3] = {};
            file.readS16(v[0]);
            file.readS16(v[1]);
            file.readS16(v[2]);
            p = Vec3{unpackCollisionPosition(v[0]), unpackCollisionPosition(v[1]),
                     unpackCollisionPosition(v[2]), 1};
        } else {
            float v[3] = {};
            file.readF32s(v, 3);
            p = Vec3{v[0], v[1], v[2], 1};
        }
    }
    std::int32_t materialCount = 0;
    if (!file.readS32(materialCount) || materialCount < 0 ||
        !file.canRead(static_cast<std::uint64_t>(materialCount), 1)) {
        return fail("bad material list");
    }
    std::vector<std::uint8_t> materials(static_cast<std::size_t>(materialCount));
    std::vector<std::uint8_t> vertexMaterials(vertexCount), vertexDepths(vertexCount);
    float depthMin = 0, depthMax = 0;
    std::uint16_t faceCount = 0;
    if (!file.readBytes(materials.data(), materials.size()) ||
        !file.readBytes(vertexMaterials.data(), vertexMaterials.size()) || !file.readF32(depthMin) ||
        !file.readF32(depthMax) || !file.readBytes(vertexDepths.data(), vertexDepths.size()) ||
        !file.readU16(faceCount) || !file.canRead(faceCount, 20)) {
        return fail("short vertex data or faces");
    }
    std::vector<Face> faces(faceCount);
    for (Face& f : faces) {
        std::uint16_t unused = 0;
        file.readU16(f.v[0]);
        file.readU16(f.v[1]);
        file.readU16(f.v[2]);
        file.readU16(unused);
        file.readU32(f.face);
        file.readS16(f.normal[0]);
        file.readS16(f.normal[1]);
        file.readS16(f.normal[2]);
        file.readU16(unused);
        for (std::uint16_t v : f.v) {
            if (v >= vertexCount) {
                return fail("face vertex out of range");
            }
        }
    }
    if (!file.ok()) {
        return fail("short file");
    }
    for (const Cell& c : cells) {
        for (int i = 0; i < c.faceCount; ++i) {
            if (faceIndices[static_cast<std::size_t>(c.first + i)] >= faceCount) {
                return fail("cell names a face that does not exist");
            }
        }
    }

    cells_ = std::move(cells);
    width_ = width;
    depth_ = depth;
    cellSize_ = cellSize;
    faceIndices_ = std::move(faceIndices);
    positions_ = std::move(positions);
    packed_ = packed;
    // The level's materials decide which tags the material table loads.
    if (CollisionMaterialTable* table = currentCollisionMaterialTable()) {
        for (std::uint8_t m : materials)
            table->markMaterialUsed(m);
    }
    materialList_ = std::move(materials);
    vertexMaterials_ = std::move(vertexMaterials);
    vertexDepths_ = std::move(vertexDepths);
    depthMin_ = depthMin;
    depthMax_ = depthMax;
    depthScale_ = std::fabs(depthMax - depthMin) * (1.0f / 255.0f);
    faces_ = std::move(faces);
    faceMarks_.assign((faces_.size() + 7) / 8, 0);
    const Vec3 zero{0, 0, 0, 0};
    if (!(std::memcmp(&position, &zero, sizeof(float) * 3) == 0)) {
        offset_ = Vec3{position.x - origin[0], position.y - origin[1], position.z - origin[2], 1};
        for (Vec3& p : positions_) {
            p.x += offset_.x;
            p.y += offset_.y;
            p.z += offset_.z;
        }
    }
    return 1;
}

int VelmiranTerrainCollisionGrid::cellIndexAt(const Vec3& point, int* outIndex) const {
    if (cellSize_ <= 0) {
        return 0;
    }
    const float dx = point.x - offset_.x, dz = point.z - offset_.z;
    const float spanX = static_cast<float>(width_) * static_cast<float>(cellSize_);
    const float spanZ = static_cast<float>(depth_) * static_cast<float>(cellSize_);
    if (!(dx >= 0 && dx < spanX && dz >= 0 && dz < spanZ)) {
        return 0;
    }
    const int column = std::min(static_cast<int>(std::floor(dx / static_cast<float>(cellSize_))), width_ - 1);
    const int row = std::min(static_cast<int>(std::floor(dz / static_cast<float>(cellSize_))), depth_ - 1);
    if (outIndex != nullptr) {
        *outIndex = width_ * row + column;
    }
    return 1;
}

void VelmiranTerrainCollisionGrid::getCellBox(int index, Vec3* outCentre, Vec3* outHalfExtents) const {
    if (index < 0 || index >= cellCount()) {
        return;
    }
    const int column = index % width_, row = index / width_;
    const float size = static_cast<float>(cellSize_);
    const float halfY = (static_cast<float>(cells_[static_cast<std::size_t>(index)].top) + offset_.y) / 2;
    if (outCentre != nullptr) {
        *outCentre = Vec3{static_cast<float>(column) * size + size / 2 + offset_.x, halfY,
                          static_cast<float>(row) * size + size / 2 + offset_.z, 1};
    }
    if (outHalfExtents != nullptr) {
        *outHalfExtents = Vec3{size / 2, halfY, size / 2, 1};
    }
}

int VelmiranTerrainCollisionGrid::listNeighbours(int index) {
    int n = 0;
    if (index < 0 || index >= cellCount()) {
        return 0;
    }
    const int column = index % width_, row = index / width_;
    for (int r = row - 1; r <= row + 1; ++r) {
        for (int c = column - 1; c <= column + 1; ++c) {
            if (r < 0 || r >= depth_ || c < 0 || c >= width_ || (r == row && c == column)) {
                continue;
            }
            neighbours_[n++] = r * width_ + c;
        }
    }
    for (int i = n; i < 8; ++i) {
        neighbours_[i] = -1;
    }
    return n;
}

const VelmiranTerrainCollisionGrid::Face* VelmiranTerrainCollisionGrid::cellFace(int index, int n) const {
    if (index < 0 || index >= cellCount()) {
        return nullptr;
    }
    const Cell& c = cells_[static_cast<std::size_t>(index)];
    if (n < 0 || n >= c.faceCount) {
        return nullptr;
    }
    return &faces_[faceIndices_[static_cast<std::size_t>(c.first + n)]];
}

int VelmiranTerrainCollisionGrid::getTriangle(int index, int n, Vec3* outA, Vec3* outB, Vec3* outC) const {
    const Face* face = cellFace(index, n);
    if (face == nullptr) {
        return 0;
    }
    Vec3* out[3] = {outA, outB, outC};
    for (int i = 0; i < 3; ++i) {
        if (out[i] != nullptr) {
            *out[i] = positions_[face->v[i]];
            out[i]->w = 1;
        }
    }
    return 1;
}

int VelmiranTerrainCollisionGrid::nearestFaceHit(int index, const Vec3& start, const Vec3& direction,
                                                 float length, float* ioFraction, Vec3* outPoint,
                                                 Vec3* outNormal) const {
    int nearest = -1;
    if (index < 0 || index >= cellCount()) {
        return nearest;
    }
    // Every face is tested: a shallow ray can cross the ground twice within one cell.
    for (int n = 0; n < cells_[static_cast<std::size_t>(index)].faceCount; ++n) {
        Vec3 t[3];
        getTriangle(index, n, &t[0], &t[1], &t[2]);
        if (segmentTriangleHit(t[0], t[1], t[2], direction, start, length, outPoint, outNormal, ioFraction)) {
            nearest = n;
        }
    }
    return nearest;
}

bool VelmiranTerrainCollisionGrid::segmentMeetsBoxXZ(const Vec3& a, const Vec3& b, const Vec3& boxCentre,
                                                     const Vec3& boxHalf) {
    float enter = 0, leave = 1;
    // Clips the segment against one side p t <= q of the box.
    auto clip = [&](float p, float q) {
        if (p == 0) {
            return q >= 0;
        }
        const float t = q / p;
        if (p < 0) {
            enter = std::max(enter, t);
        } else {
            leave = std::min(leave, t);
        }
        return enter <= leave;
    };
    const float dx = b.x - a.x, dz = b.z - a.z;
    return clip(-dx, a.x - (boxCentre.x - boxHalf.x)) && clip(dx, boxCentre.x + boxHalf.x - a.x) &&
           clip(-dz, a.z - (boxCentre.z - boxHalf.z)) && clip(dz, boxCentre.z + boxHalf.z - a.z);
}

int VelmiranTerrainCollisionGrid::sampleTriangle(int index, int n, const Vec3& point, float* outDepth) const {
    const Face* face = cellFace(index, n);
    if (face == nullptr) {
        return 0;
    }
    const Vec3& a = positions_[face->v[0]];
    const Vec3& b = positions_[face->v[1]];
    const Vec3& c = positions_[face->v[2]];
    auto distance = [&](const Vec3& v) {
        Vec3 d;
        sub3(d, v, point);
        return lengthSquared3(d);
    };
    int nearest = 0;
    float best = distance(a);
    if (distance(b) < best) {
        nearest = 1;
        best = distance(b);
    }
    if (distance(c) < best) {
        nearest = 2;
    }
    const int material = vertexMaterials_[face->v[nearest]];
    if (outDepth != nullptr) {
        auto height = [&](int i) {
            return (255.0f - static_cast<float>(vertexDepths_[face->v[i]])) * depthScale_ + depthMin_;
        };
        const Vec3 a2{a.x, height(0), a.z, 1}, b2{b.x, height(1), b.z, 1}, c2{c.x, height(2), c.z, 1};
        Vec3 ab, ac, nn;
        sub3(ab, a2, b2);
        sub3(ac, a2, c2);
        cross3(nn, ab, ac);
        normalize3(nn, nn);
        const Vec3 m{point.x, depthMax_, point.z, 1};
        Vec3 am;
        sub3(am, a2, m);
        *outDepth = depthMax_ + dot3(nn, am) * nn.y;
    }
    return material;
}

void VelmiranTerrainCollisionGrid::collectCellTriangles(const Vec3& centre, int index, float radius,
                                                        SphereContactSet& list) const {
    if (index < 0 || index >= cellCount()) {
        return;
    }
    for (int n = 0; n < cells_[static_cast<std::size_t>(index)].faceCount; ++n) {
        Vec3 corners[3];
        getTriangle(index, n, &corners[0], &corners[1], &corners[2]);
        if (sphereNearTriangle(centre, radius, corners[0], corners[1], corners[2]) && !list.holds(corners)) {
            list.append(corners, nullptr);
        }
    }
}

void VelmiranTerrainCollisionGrid::gatherTrianglesNearSphere(const Vec3& centre, float radius,
                                                             SphereContactSet& list) {
    int index = 0;
    if (!cellIndexAt(centre, &index)) {
        return;
    }
    collectCellTriangles(centre, index, radius, list);
    Vec3 c, h;
    getCellBox(index, &c, &h);
    const Vec3 square{radius, 0, radius, 1};
    if (cellHoldsBoxXZ(c, h, centre, square)) {
        return;
    }
    const int none = 0;
    visitNeighboursMeeting(index, centre, square, nullptr, none, [&](int next, const Vec3&, const Vec3&) {
        collectCellTriangles(centre, next, radius, list);
        return false;
    });
}

} // namespace engine
