#include "engine/scene/terrain_lod.h"

#include "engine/scene/grid_node.h"
#include "engine/scene/terrain.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace terrain_lod {

namespace {

struct ParentTable {
    VertexParents entries[Vertices];

    ParentTable() {
        const auto oddMultiple = [](int v, int h) { return v % (2 * h) == h; };
        const auto multiple = [](int v, int h) { return v % (2 * h) == 0; };
        for (int h = 1; h <= 8; h *= 2) {
            for (int r = 0; r < Side; ++r) {
                for (int c = 0; c < Side; ++c) {
                    VertexParents& p = entries[r * Side + c];
                    if (p.any || (c == 8 && r == 8)) {
                        continue;
                    }
                    if (multiple(r, h) && oddMultiple(c, h)) {
                        p = VertexParents{static_cast<std::int8_t>(c),
                                          static_cast<std::int8_t>(r - h),
                                          static_cast<std::int8_t>(c),
                                          static_cast<std::int8_t>(r + h),
                                          8,
                                          2,
                                          true};
                    } else if (oddMultiple(r, h) && multiple(c, h)) {
                        p = VertexParents{static_cast<std::int8_t>(c - h),
                                          static_cast<std::int8_t>(r),
                                          static_cast<std::int8_t>(c + h),
                                          static_cast<std::int8_t>(r),
                                          4,
                                          1,
                                          true};
                    } else if (oddMultiple(r, h) && oddMultiple(c, h)) {
                        if (((2 * h) & (r - h)) != ((2 * h) & (c - h))) {
                            p = VertexParents{static_cast<std::int8_t>(c - h),
                                              static_cast<std::int8_t>(r - h),
                                              static_cast<std::int8_t>(c + h),
                                              static_cast<std::int8_t>(r + h),
                                              8,
                                              1,
                                              true};
                        } else {
                            p = VertexParents{static_cast<std::int8_t>(c + h),
                                              static_cast<std::int8_t>(r - h),
                                              static_cast<std::int8_t>(c - h),
                                              static_cast<std::int8_t>(r + h),
                                              4,
                                              2,
                                              true};
                        }
                    }
                }
            }
        }
    }
};

} // namespace

const VertexParents& vertexParents(int column, int row) {
    static const ParentTable table;
    return table.entries[row * Side + column];
}

} // namespace terrain_lod

using namespace terrain_lod;
using terrain_file::errorDecode;
using terrain_file::errorEncode;

namespace {

inline bool inPatch(int column, int row) {
    return column >= 0 && column < Side && row >= 0 && row < Side;
}

inline bool onBorder(int column, int row) {
    return column == 0 || column == Side - 1 || row == 0 || row == Side - 1;
}

// A border vertex other than a corner: one neighbour shares it. The corners are in every
// strip whatever their state.
inline bool onEdge(int vertex) {
    const bool columnEdge = vertex % Side == 0 || vertex % Side == Side - 1;
    const bool rowEdge = vertex / Side == 0 || vertex / Side == Side - 1;
    return columnEdge != rowEdge;
}

// The close-up detail reaches 300 feet from the camera.
constexpr double CloseUpReachSquared = 90000.0;

// A threshold that is not a number (a damaged terrain's box or scales) or below 0 (a
// negative tolerance) leaves nothing to the thresholds: every vertex is tested.
std::uint16_t saturatedThreshold(double value) {
    if (!(value > 0.0)) return 0;
    return value >= 65535.0 ? NoThreshold : static_cast<std::uint16_t>(value);
}

const GridNodeGeometryLOD& lodGeometry(const GridNode& node) {
    return static_cast<const GridNodeGeometryLOD&>(*node.geometry);
}

// A saturated far threshold stands for one beyond every error (from straight above, or
// from very far, no error is seen from every point of the patch), though it encodes to 0.
bool aboveFar(int error, std::uint16_t far) {
    return far != NoThreshold && error > errorEncode(far);
}

// The first position of the sorted vertices whose error lies above the far threshold:
// bucket[encode[far] (+1 below 255)], or past them all for a saturated one.
int firstAboveFar(const GridNodeGeometryLOD& g, std::uint16_t far) {
    if (far == NoThreshold) {
        return Vertices;
    }
    const int e = errorEncode(far);
    return g.errorBuckets[e < 255 ? e + 1 : e];
}

} // namespace

bool DrawableGridNode::belowCoarseAncestor() const {
    for (const GridNode* p = parent; p != nullptr; p = p->parent) {
        const auto* d = static_cast<const DrawableGridNode*>(p);
        if (d->lod && (d->lod->flags & GridNodeLod::Coarse) != 0) {
            return true;
        }
    }
    return false;
}

void DrawableGridNode::computeThresholds(const Vec3& p, bool belowCoarse) {
    const float u = terrain->gridScale;
    const float s = static_cast<float>(side()) * u;
    const float minX = static_cast<float>(x << shift) * u, maxX = minX + s;
    const float minZ = static_cast<float>(z << shift) * u, maxZ = minZ + s;
    const float minY = minHeight * u, maxY = maxHeight * u;
    const auto axis = [](float v, float lo, float hi, float* nearOut, float* farOut) {
        if (v < lo) {
            *nearOut = lo - v;
            *farOut = hi - v;
        } else if (v > hi) {
            *nearOut = v - hi;
            *farOut = v - lo;
        } else {
            *nearOut = 0;
            *farOut = std::max(v - lo, hi - v);
        }
    };
    float nearX, farX, nearZ, farZ;
    axis(p.x, minX, maxX, &nearX, &farX);
    axis(p.z, minZ, maxZ, &nearZ, &farZ);
    const double F = double(nearX) * nearX + double(nearZ) * nearZ;
    const double H = double(farX) * farX + double(farZ) * farZ;
    const double a = double(p.y) - minY, a2 = double(p.y) - maxY;
    double E = 0, V = 0;
    if (a < 0) {
        E = a * a;
        V = a;
    } else if (a2 > 0) {
        E = a2 * a2;
        V = a2;
    }
    distance = static_cast<float>(std::sqrt(E + F));
    if (belowCoarse || !lod) {
        return;
    }
    GridNodeLod& l = *lod;
    l.previousNear = l.nearThreshold;
    l.previousFar = l.farThreshold;
    const double k = double(terrain->tolerance) / u * l.errorScale;
    if (!terrain->farThresholds) {
        l.farThreshold = 0;
    } else if (F == 0 || H == 0) {
        l.farThreshold = NoThreshold;
    } else {
        const double W = std::max(std::fabs(a), std::fabs(a2));
        l.farThreshold =
            saturatedThreshold(k * std::max((F + W * W) / std::sqrt(F), (H + W * W) / std::sqrt(H)));
    }
    const double J = E < F ? std::sqrt(F) : (E > H ? std::sqrt(H) : std::fabs(V));
    l.nearThreshold = J == 0 ? 0 : saturatedThreshold(k * (J + E / J));
    if (terrain->closeUpDetail) {
        // Close-up detail needs every vertex with an error within 300 feet of the camera
        // (vertexErrorAcceptable): the thresholds may decide only what lies farther.
        const double W = std::max(std::fabs(a), std::fabs(a2));
        if (E + F < CloseUpReachSquared) {
            l.nearThreshold = 0;
        }
        if (H + W * W < CloseUpReachSquared) {
            l.farThreshold = 0;
        }
    }
}

bool DrawableGridNode::vertexErrorAcceptable(int column, int row) const {
    const Vec3& p = terrain->cameraGrid;
    const int i = row * Side + column;
    const GridNodeGeometryLOD& g = lodGeometry(*this);
    const double dx = double(p.x) - double((x + column) << shift);
    const double dz = double(p.z) - double((z + row) << shift);
    const double v = dx * dx + dz * dz;
    const double delta = double(errorDecode(g.errors[i])) * verticalScale * heightUnit;
    const double b = g.base;
    const double height = double(heightUnit) * (b + double(verticalScale) * (double(g.heights[i]) - b));
    const double B = double(p.y) - height;
    const double w = v + B * B;
    if (terrain->closeUpDetail && delta > 0) {
        const double u = terrain->gridScale;
        if (w * u * u < CloseUpReachSquared) {
            return false;
        }
    }
    return v * delta * delta <= double(terrain->toleranceSquared) * w * w;
}

void DrawableGridNode::setVertexState(int vertex, std::uint8_t value) {
    std::uint8_t& st = lod->state[static_cast<std::size_t>(vertex)];
    if (((st ^ value) & Forced) != 0 && parent != nullptr && onEdge(vertex)) {
        terrain->sharedVertexChanges.emplace_back(this, static_cast<std::int16_t>(vertex));
    }
    st = value;
}

void DrawableGridNode::settleSharedVertices(Terrain& terrain) {
    // Telling a neighbour may change what it forces in turn; the list grows meanwhile.
    std::vector<std::pair<DrawableGridNode*, std::int16_t>>& changes = terrain.sharedVertexChanges;
    for (std::size_t k = 0; k < changes.size(); ++k) {
        DrawableGridNode* node = changes[k].first;
        const int i = changes[k].second;
        if (node->lod) {
            const bool forced = (node->lod->state[static_cast<std::size_t>(i)] & Forced) != 0;
            node->propagateAcrossPatches(i % Side, i / Side, forced, NeighbourNeeds);
        }
    }
    changes.clear();
}

void DrawableGridNode::evaluateVertex(int column, int row) {
    const int i = row * Side + column;
    const std::uint8_t st = lod->state[static_cast<std::size_t>(i)];
    if (vertexErrorAcceptable(column, row)) {
        if ((st & Active) == 0 || (st & NeighbourNeeds) != 0) {
            setVertexState(i, st & static_cast<std::uint8_t>(~Forced));
        } else {
            setVertexState(i, st & HoldingBits);
            lod->flags |= GridNodeLod::Dirty;
            notifyParents(column, row, false);
        }
        return;
    }
    if ((st & Active) != 0) {
        setVertexState(i, st | Forced);
        return;
    }
    setVertexState(i, st | Active | Forced);
    lod->flags |= GridNodeLod::Dirty;
    notifyParents(column, row, true);
}

bool DrawableGridNode::reevaluateVertex(int column, int row) {
    const int i = row * Side + column;
    std::uint8_t st = lod->state[static_cast<std::size_t>(i)];
    const bool wasActive = (st & Active) != 0;
    const std::int32_t frame = terrain->frameCounter;
    if (listedFrame == frame &&
        (lod->lastFullEvaluation == frame ||
         terrain->vertexStamps[static_cast<std::size_t>(i)] == terrain->evaluationStamp)) {
        if (vertexErrorAcceptable(column, row)) {
            setVertexState(i, st & HoldingBits);
            return wasActive;
        }
        setVertexState(i, st | Active | Forced);
        return !wasActive;
    }
    const int e = lodGeometry(*this).errors[i];
    if ((st & Forced) != 0) {
        if (e >= errorEncode(lod->nearThreshold)) {
            return false;
        }
        setVertexState(i, st & HoldingBits);
        return true;
    }
    if (aboveFar(e, lod->farThreshold)) {
        setVertexState(i, st | Active | Forced);
    } else {
        setVertexState(i, st & HoldingBits);
    }
    return true;
}

void DrawableGridNode::notifyVertex(int column, int row, bool activate, std::uint8_t bit,
                                    const GridNode* token) {
    if (!lod || !inPatch(column, row)) {
        return;
    }
    const int i = row * Side + column;
    const std::uint8_t st = lod->state[static_cast<std::size_t>(i)];
    if (activate) {
        if ((st & Active) != 0 && (st & bit) != 0) {
            return;
        }
        setVertexState(i, st | bit | Active);
        if ((st & Active) == 0) {
            lod->flags |= GridNodeLod::Dirty;
            notifyParents(column, row, true);
        }
    } else {
        const std::uint8_t cleared = st & static_cast<std::uint8_t>(~bit);
        setVertexState(i, cleared);
        if ((cleared & HoldingBits) == 0 && (st & HoldingBits) != 0 && reevaluateVertex(column, row)) {
            lod->flags |= GridNodeLod::Dirty;
            notifyParents(column, row, lod->active(i));
        }
    }
    if (token == nullptr && onBorder(column, row)) {
        propagateAcrossPatches(column, row, activate, bit);
    }
}

void DrawableGridNode::notifyParents(int column, int row, bool activate) {
    if (column == 8 && row == 8) {
        // The centre is the midpoint of a cell diagonal of the parent patch.
        if (parent == nullptr) {
            return;
        }
        auto* up = static_cast<DrawableGridNode*>(parent);
        const int cx = childIndex & 15, cz = childIndex >> 4;
        if (((cx ^ cz) & 1) != 0) {
            up->notifyVertex(cx, cz, activate, 8, nullptr);
            up->notifyVertex(cx + 1, cz + 1, activate, 1, nullptr);
        } else {
            up->notifyVertex(cx, cz + 1, activate, 2, nullptr);
            up->notifyVertex(cx + 1, cz, activate, 4, nullptr);
        }
        return;
    }
    const VertexParents& p = vertexParents(column, row);
    if (p.any) {
        notifyVertex(p.columnA, p.rowA, activate, p.bitA, nullptr);
        notifyVertex(p.columnB, p.rowB, activate, p.bitB, nullptr);
    }
}

void DrawableGridNode::propagateAcrossPatches(int column, int row, bool activate, std::uint8_t bit) {
    if (parent == nullptr) {
        return; // the root shares its border with nobody
    }
    const int last = Side - 1;
    const int dx = column == 0 ? -1 : (column == last ? 1 : 0);
    const int dz = row == 0 ? -1 : (row == last ? 1 : 0);
    // The side neighbours, and the diagonal one at a corner.
    int offsets[3][2];
    int count = 0;
    if (dx != 0) {
        offsets[count][0] = dx, offsets[count++][1] = 0;
    }
    if (dz != 0) {
        offsets[count][0] = 0, offsets[count++][1] = dz;
    }
    if (dx != 0 && dz != 0) {
        offsets[count][0] = dx, offsets[count++][1] = dz;
    }
    const int cx = childIndex & 15, cz = childIndex >> 4;
    const bool siblings = cx >= 1 && cx <= 14 && cz >= 1 && cz <= 14;
    for (int k = 0; k < count; ++k) {
        const int ox = offsets[k][0], oz = offsets[k][1];
        GridNode* neighbour = nullptr;
        if (siblings) {
            neighbour = parent->child(childIndex + ox + 16 * oz);
        } else if (GridNode* root = terrain->rootNode()) {
            const int cellX = (x << shift) + ox * side(), cellZ = (z << shift) + oz * side();
            if (cellX >= 0 && cellZ >= 0) {
                neighbour = root->findNodeAtLevel(cellX, cellZ, level);
            }
        }
        if (neighbour != nullptr && neighbour != this) {
            static_cast<DrawableGridNode*>(neighbour)->notifyVertex(column - ox * last, row - oz * last,
                                                                    activate, bit, this);
        }
    }
}

void DrawableGridNode::updateVertexStates() {
    GridNodeLod& l = *lod;
    const GridNodeGeometryLOD& g = lodGeometry(*this);
    if (++terrain->evaluationStamp == 0) {
        terrain->vertexStamps.fill(0);
        terrain->evaluationStamp = 1;
    }
    // A patch made, reset or let go by the cache has no thresholds its states follow: all
    // of it is decided again.
    const bool resync = (l.flags & GridNodeLod::Fresh) != 0;
    l.flags &= static_cast<std::uint8_t>(~GridNodeLod::Fresh);
    const int nearCode = errorEncode(l.nearThreshold);
    const int farStart = firstAboveFar(g, l.farThreshold);
    const auto bucket = [&](int e) { return static_cast<int>(g.errorBuckets[e]); };
    const auto vertexAt = [&](int position) { return static_cast<int>(g.sortedVertices[position]); };
    // Near threshold raised: these may now go.
    const int previousNearCode = resync ? 0 : errorEncode(l.previousNear);
    for (int pos = bucket(previousNearCode); pos < bucket(nearCode) && nearCode > previousNearCode; ++pos) {
        const int i = vertexAt(pos);
        const std::uint8_t st = l.state[static_cast<std::size_t>(i)];
        setVertexState(i, st & static_cast<std::uint8_t>(~Forced));
        if ((st & Active) != 0 && (st & HoldingBits) == 0) {
            setVertexState(i, 0);
            l.flags |= GridNodeLod::Dirty;
            notifyParents(i % Side, i / Side, false);
        }
    }
    // Far threshold lowered (a fresh patch takes every vertex above it).
    const int previousFarStart = firstAboveFar(g, l.previousFar);
    if (resync || farStart < previousFarStart) {
        const int end = resync ? Vertices - 1 : std::min(previousFarStart, Vertices - 1);
        for (int pos = farStart; pos <= end; ++pos) {
            const int i = vertexAt(pos);
            const std::uint8_t st = l.state[static_cast<std::size_t>(i)];
            if ((st & Active) == 0) {
                setVertexState(i, st | Active | Forced);
                l.flags |= GridNodeLod::Dirty;
                notifyParents(i % Side, i / Side, true);
            } else {
                setVertexState(i, st | Forced);
            }
        }
    }
    // The band between the thresholds is tested exactly.
    for (int pos = bucket(nearCode); pos < farStart; ++pos) {
        const int i = vertexAt(pos);
        if ((l.state[static_cast<std::size_t>(i)] & DependencyBits) != 0) {
            terrain->vertexStamps[static_cast<std::size_t>(i)] = terrain->evaluationStamp;
        } else {
            evaluateVertex(i % Side, i / Side);
        }
    }
    l.lastFullEvaluation = terrain->frameCounter;
}

std::array<float, 12> DrawableGridNode::nodeConstants() const {
    const float u = terrain->gridScale;
    const float b = static_cast<float>(geometry->base);
    const float cellSide = u * static_cast<float>(1 << shift);
    return {static_cast<float>(x),
            -b,
            static_cast<float>(z),
            cellSide,
            0,
            0,
            u * verticalScale * heightUnit,
            u * heightUnit * b,
            textureOffsetU * 0.9375f + 0.03125f,
            textureOffsetV * 0.9375f + 0.03125f,
            textureScale * 0.9375f,
            terrain->detailScale};
}

TerrainVertex DrawableGridNode::stripVertex(int column, int row) const {
    const int i = row * Side + column;
    const float u = terrain->gridScale;
    const float cellSide = u * static_cast<float>(1 << shift);
    const float b = static_cast<float>(geometry->base);
    const float h = static_cast<float>(geometry->heights[i]);
    const std::int8_t* n = geometry->normals[i];
    TerrainVertex v;
    v.x = static_cast<float>(column + x) * cellSide;
    v.y = u * heightUnit * (verticalScale * (h - b) + b);
    v.z = static_cast<float>(row + z) * cellSide;
    v.nx = static_cast<float>(n[0]) / 127.0f;
    v.ny = static_cast<float>(n[1]) / 127.0f;
    v.nz = static_cast<float>(n[2]) / 127.0f;
    v.colour = 0xFFFFFFFFu;
    v.u0 = static_cast<float>(column) * textureScale * 0.9375f + textureOffsetU * 0.9375f + 0.03125f;
    v.v0 = static_cast<float>(row) * textureScale * 0.9375f + textureOffsetV * 0.9375f + 0.03125f;
    v.u1 = static_cast<float>(column) * terrain->detailScale;
    v.v1 = static_cast<float>(row) * terrain->detailScale;
    return v;
}

int DrawableGridNode::buildStrip(TerrainStripBuilder& builder) {
    GridNodeLod& l = *lod;
    l.constants = nodeConstants();
    builder.build(*this);
    PatchBuffers& buf = l.buffers;
    const std::size_t vertexBytes = builder.vertices.size() * sizeof(TerrainVertex);
    const std::size_t indexBytes = builder.indices.size() * 2;
    l.flags &= static_cast<std::uint8_t>(~GridNodeLod::Dirty);
    ++buf.revision;
    if (builder.indices.empty()) {
        l.vertexCount = l.indexCount = 0;
        return 0;
    }
    if (buf.vertexBytes < vertexBytes || buf.indexBytes < indexBytes) {
        // Grown with headroom; the cache counts the new sizes.
        if (buf.cached) {
            terrain->patchCache.remove(&buf);
            buf.cached = false;
        }
        terrain->patchBytes -= buf.vertexBytes + buf.indexBytes;
        if (buf.vertexBytes < vertexBytes) {
            buf.vertexBytes = static_cast<std::uint16_t>(vertexBytes + 176);
        }
        if (buf.indexBytes < indexBytes) {
            buf.indexBytes = static_cast<std::uint16_t>(indexBytes + 32);
        }
        buf.vertices.reserve(buf.vertexBytes / sizeof(TerrainVertex));
        buf.indices.reserve(buf.indexBytes / 2);
        terrain->patchBytes += buf.vertexBytes + buf.indexBytes;
    }
    if (!buf.cached) {
        buf.cached = terrain->patchCache.add(&buf, this) != 0;
    }
    buf.vertices.assign(builder.vertices.begin(), builder.vertices.end());
    buf.indices.assign(builder.indices.begin(), builder.indices.end());
    l.vertexCount = static_cast<std::int32_t>(buf.vertices.size());
    l.indexCount = static_cast<std::int32_t>(buf.indices.size());
    return l.indexCount;
}

void DrawableGridNode::evictBuffers() {
    if (!lod) {
        return;
    }
    GridNodeLod& l = *lod;
    PatchBuffers& buf = l.buffers;
    if (buf.cached) {
        terrain->patchCache.remove(&buf);
        buf.cached = false;
    }
    terrain->patchBytes -= buf.vertexBytes + buf.indexBytes;
    std::vector<TerrainVertex>().swap(buf.vertices);
    std::vector<std::uint16_t>().swap(buf.indices);
    buf.vertexBytes = buf.indexBytes = 0;
    ++buf.revision;
    l.nearThreshold = l.farThreshold = NoThreshold;
    l.vertexCount = l.indexCount = 0;
    l.flags =
        static_cast<std::uint8_t>((l.flags & ~GridNodeLod::Coarse) | GridNodeLod::Dirty | GridNodeLod::Fresh);
}

void DrawableGridNode::resetLod(bool subtree) {
    if (lod) {
        evictBuffers();
        lod->state.fill(0);
        lod->previousNear = lod->previousFar = NoThreshold;
        lod->lastFullEvaluation = -1;
        lod->flags |= GridNodeLod::Fresh;
    }
    if (subtree && children) {
        for (auto& c : *children) {
            if (c) {
                static_cast<DrawableGridNode*>(c.get())->resetLod(true);
            }
        }
    }
}

namespace terrain_lod {

void plainStrip(int row, std::array<std::uint16_t, PlainStripLength>& out) {
    for (int c = 0; c < Side; ++c) {
        out[static_cast<std::size_t>(2 * c)] = static_cast<std::uint16_t>(row * Side + c);
        out[static_cast<std::size_t>(2 * c + 1)] = static_cast<std::uint16_t>((row + 1) * Side + c);
    }
}

} // namespace terrain_lod

void TerrainStripBuilder::emit(int vertex) {
    const auto i = static_cast<std::size_t>(vertex);
    if (stamps_[i] != stamp_) {
        stamps_[i] = stamp_;
        numbers_[i] = static_cast<std::uint16_t>(vertices.size());
        vertices.push_back(node_->stripVertex(vertex % Side, vertex / Side));
    }
    indices.push_back(numbers_[i]);
    history_[0] = history_[1];
    history_[1] = vertex;
}

void TerrainStripBuilder::append(int vertex, int parity) {
    if (vertex == history_[0] || vertex == history_[1]) {
        return;
    }
    if (parity == parity_) {
        // A turn: the vertex two back again keeps the winding.
        emit(history_[0]);
    }
    emit(vertex);
    parity_ = parity;
}

void TerrainStripBuilder::refine(int level, int apex, int left, int right) {
    const int m = midpoint(left, right);
    if (node_->lod->active(m)) {
        if (level == 1) {
            append(m, 0);
            append(apex, 1);
            append(m, 0);
        } else {
            refine(level - 1, m, left, apex);
            append(apex, level & 1);
            refine(level - 1, m, apex, right);
        }
        return;
    }
    append(apex, level & 1);
}

void TerrainStripBuilder::build(const DrawableGridNode& node) {
    node_ = &node;
    if (++stamp_ == 0) {
        stamps_.fill(0);
        stamp_ = 1;
    }
    vertices.clear();
    indices.clear();
    emit(0);
    emit(0);
    // Apexes of odd levels take parity 1; the corners, which close each of the four
    // triangles around the centre, parity 0, through the same turn rule, so that every
    // triangle of the strip keeps one winding whatever the active vertices.
    parity_ = 1;
    constexpr int Corners[4] = {0, Side - 1, Vertices - 1, Vertices - Side};
    for (int t = 0; t < 4; ++t) {
        refine(7, Centre, Corners[t], Corners[(t + 1) % 4]);
        append(Corners[(t + 1) % 4], 0);
    }
}

} // namespace engine
