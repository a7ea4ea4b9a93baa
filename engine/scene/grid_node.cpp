#include "engine/scene/grid_node.h"

#include "engine/scene/terrain.h"
#include "engine/world/portal.h"
#include "engine/world/visibility_quad_tree.h"

#include <algorithm>
#include <cmath>

namespace engine {

using terrain_file::PatchSide;
using terrain_file::PatchVertices;

bool GridNodeGeometryBase::read(ByteReader& file) {
    if (!file.readS32(base)) {
        return false;
    }
    for (std::uint16_t& h : heights) {
        file.readU16(h);
    }
    file.readBytes(normals, sizeof normals);
    file.readBytes(normalIndices, sizeof normalIndices);
    file.readBytes(materials, sizeof materials);
    return file.ok();
}

bool GridNodeGeometryLOD::read(ByteReader& file) {
    if (!GridNodeGeometryBase::read(file)) {
        return false;
    }
    file.readBytes(errors, sizeof errors);
    for (std::int16_t& b : errorBuckets) {
        file.readS16(b);
    }
    for (std::int16_t& v : sortedVertices) {
        file.readS16(v);
    }
    // The level of detail indexes the patch through both tables.
    std::int16_t previous = 0;
    for (std::int16_t b : errorBuckets) {
        outOfRange = outOfRange || b < previous || b > PatchVertices;
        previous = b;
    }
    for (int i = 0; i < PatchVertices; ++i) {
        outOfRange = outOfRange || sortedVertices[i] < 0 || sortedVertices[i] >= PatchVertices;
    }
    return file.ok();
}

Vec3 GridNodeGeometryBase::vertexNormal(int column, int row, float horizontalScale,
                                        float verticalFactor) const {
    const std::int8_t* n = normals[row * PatchSide + column];
    return Vec3{static_cast<float>(n[0]) * horizontalScale, static_cast<float>(n[1]) * verticalFactor,
                static_cast<float>(n[2]) * horizontalScale, 1.0f};
}

float cellHeight(const float h[4], float u, float v, bool diagonal03) {
    if (!diagonal03) {
        // Split from corner 1 to corner 2: corner 0's side when u + v < 1.
        const float d0 = u * u + v * v, d3 = (1 - u) * (1 - u) + (1 - v) * (1 - v);
        if (d0 < d3) {
            return h[0] + u * (h[1] - h[0]) + v * (h[2] - h[0]);
        }
        return h[2] + u * (h[3] - h[2]) + (1 - v) * (h[1] - h[3]);
    }
    const float d1 = (1 - u) * (1 - u) + v * v, d2 = u * u + (1 - v) * (1 - v);
    if (d1 < d2) {
        return h[0] + u * (h[1] - h[0]) + v * (h[3] - h[1]);
    }
    return h[2] + u * (h[3] - h[2]) + (1 - v) * (h[0] - h[2]);
}

float GridNode::vertexHeight(int column, int row) const {
    const float h = geometry->heights[row * PatchSide + column];
    if (verticalScale == 1.0f) {
        return heightUnit * h;
    }
    const float b = static_cast<float>(geometry->base);
    return heightUnit * ((h - b) * verticalScale + b);
}

const GridNode* GridNode::findNode(int cellX, int cellZ) const {
    const GridNode* node = this;
    while (node->children) {
        const int s = node->shift;
        const int index = (((cellZ >> s) << 4) & 0xFF) | ((cellX >> s) & 0xF);
        node = node->child(index);
        if (node == nullptr) {
            return nullptr;
        }
    }
    return node->x == cellX && node->z == cellZ ? node : nullptr;
}

GridNode* GridNode::findNodeAtLevel(int cellX, int cellZ, int atLevel) {
    GridNode* node = this;
    if (cellX < 0 || cellZ < 0 || (cellX >> shift) > 15 || (cellZ >> shift) > 15) {
        return nullptr;
    }
    while (node->level > atLevel) {
        const int s = node->shift;
        node = node->child((((cellZ >> s) & 15) << 4) | ((cellX >> s) & 15));
        if (node == nullptr) {
            return nullptr;
        }
    }
    return node->level == atLevel ? node : nullptr;
}

int GridNode::getCellCorners(int cellX, int cellZ, float heights[4], Vec3 normals[4],
                             std::uint8_t materials[4], int step) const {
    if (cellX < 0 || cellZ < 0 || step < 1) {
        return 0;
    }
    const GridNode* node = this;
    int x = cellX, z = cellZ;
    while (node->level > 0) {
        const int sh = node->shift;
        const int column = x >> sh, row = z >> sh;
        if (column > 15 || row > 15) {
            return 0;
        }
        node = node->child(row * 16 + column);
        if (node == nullptr) {
            return 0;
        }
        x &= (1 << sh) - 1;
        z &= (1 << sh) - 1;
    }
    if (node->geometry == nullptr || x + step > 16 || z + step > 16) {
        return 0;
    }
    const int columns[4] = {x, x + step, x, x + step};
    const int rows[4] = {z, z, z + step, z + step};
    for (int i = 0; i < 4; ++i) {
        heights[i] = node->vertexHeight(columns[i], rows[i]);
    }
    if (normals != nullptr) {
        const float hs = node->verticalScale / 127.0f, vf = 1.0f / 127.0f;
        for (int i = 0; i < 4; ++i) {
            normals[i] = node->geometry->vertexNormal(columns[i], rows[i], hs, vf);
        }
    }
    if (materials != nullptr) {
        for (int i = 0; i < 4; ++i) {
            materials[i] = node->geometry->materials[rows[i] * PatchSide + columns[i]] & 0x7F;
        }
    }
    return 1;
}

namespace {

// Segments arrive in (x, z, y) order; the walks run on (x, y, z).
Vec3 fromGridOrder(const Vec3& p) {
    return Vec3{p.x, p.z, p.y, 1};
}

// The first t in [ta, tb] where the segment meets the cell's two triangles.
bool cellCrossing(const float h[4], bool diagonal03, float cellX, float cellZ, const Vec3& a, const Vec3& d,
                  float ta, float tb, float* tHit) {
    const auto u = [&](float t) { return a.x + d.x * t - cellX; };
    const auto v = [&](float t) { return a.z + d.z * t - cellZ; };
    const auto f = [&](float t) {
        const float cu = std::clamp(u(t), 0.0f, 1.0f), cv = std::clamp(v(t), 0.0f, 1.0f);
        return a.y + d.y * t - cellHeight(h, cu, cv, diagonal03);
    };
    // Where the segment crosses the cell's diagonal, each part lies over one triangle.
    float split[3] = {ta, tb, tb};
    int parts = 1;
    const float g0 = diagonal03 ? u(ta) - v(ta) : u(ta) + v(ta) - 1.0f;
    const float g1 = diagonal03 ? u(tb) - v(tb) : u(tb) + v(tb) - 1.0f;
    if ((g0 < 0.0f && g1 > 0.0f) || (g0 > 0.0f && g1 < 0.0f)) {
        split[1] = ta + (tb - ta) * g0 / (g0 - g1);
        split[2] = tb;
        parts = 2;
    }
    for (int i = 0; i < parts; ++i) {
        const float p = split[i], q = split[i + 1];
        const float fp = f(p), fq = f(q);
        if (fp == 0.0f) {
            *tHit = p;
            return true;
        }
        if ((fp < 0.0f) != (fq < 0.0f) || fq == 0.0f) {
            *tHit = p + (q - p) * fp / (fp - fq);
            return true;
        }
    }
    return false;
}

} // namespace

int GridNode::intersectSegment(const Vec3& start, const Vec3& end, Vec3* hitOut) const {
    const Vec3 a = fromGridOrder(start), b = fromGridOrder(end);
    const Vec3 d{b.x - a.x, b.y - a.y, b.z - a.z, 0};
    float tHit = 0.0f;
    bool found = false;
    const bool lod = terrain != nullptr && terrain->isLod();
    const auto walk = [&](const GridNode& node, auto&& self) -> bool {
        const float ox = static_cast<float>(node.x << node.shift),
                    oz = static_cast<float>(node.z << node.shift);
        if (node.level > 0) {
            return walkGridCells(a, b, ox, oz, static_cast<float>(1 << node.shift),
                                 [&](int column, int row, float, float) {
                                     const GridNode* c = node.child(row * 16 + column);
                                     return c != nullptr && self(*c, self);
                                 });
        }
        if (node.geometry == nullptr) {
            return false;
        }
        return walkGridCells(a, b, ox, oz, 1.0f, [&](int column, int row, float te, float tx) {
            const float h[4] = {node.vertexHeight(column, row), node.vertexHeight(column + 1, row),
                                node.vertexHeight(column, row + 1), node.vertexHeight(column + 1, row + 1)};
            const int cx = node.x + column, cz = node.z + row;
            if (cellCrossing(h, cellUsesDiagonal03(lod, cx, cz), static_cast<float>(cx),
                             static_cast<float>(cz), a, d, te, tx, &tHit)) {
                found = true;
                return true;
            }
            return false;
        });
    };
    walk(*this, walk);
    if (!found) {
        return 0;
    }
    if (hitOut != nullptr) {
        *hitOut = Vec3{a.x + d.x * tHit, a.z + d.z * tHit, a.y + d.y * tHit, 1};
    }
    return 1;
}

int GridNode::collectLeavesAlongSegment(const Vec3& start, const Vec3& end, const GridNode** leaves,
                                        int* count, int maximum) const {
    if (count == nullptr) {
        return 1;
    }
    if (level == 0) {
        if (*count < maximum && leaves != nullptr) {
            leaves[(*count)++] = this;
        }
        return 1;
    }
    const Vec3 a = fromGridOrder(start), b = fromGridOrder(end);
    walkGridCells(a, b, static_cast<float>(x << shift), static_cast<float>(z << shift),
                  static_cast<float>(1 << shift), [&](int column, int row, float, float) {
                      if (const GridNode* c = child(row * 16 + column)) {
                          c->collectLeavesAlongSegment(start, end, leaves, count, maximum);
                      }
                      return *count >= maximum;
                  });
    return 1;
}

namespace {

float boxDistance(const Vec3& p, const Vec3& centre, const Vec3& half) {
    const auto outside = [](float v, float c, float h) {
        const float d = std::fabs(v - c) - std::fabs(h);
        return d > 0.0f ? d : 0.0f;
    };
    const float dx = outside(p.x, centre.x, half.x), dy = outside(p.y, centre.y, half.y),
                dz = outside(p.z, centre.z, half.z);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

void DrawableGridNode::collectVisible(const SearchCamera& camera, float drawDistance) {
    if (terrain == nullptr) {
        return;
    }
    if (terrain->isLod()) {
        ++terrain->frameCounter;
    }
    terrain->cameraPosition = camera.position;
    terrain->cameraGrid = Vec3{camera.position.x / terrain->gridScale, camera.position.y / terrain->gridScale,
                               camera.position.z / terrain->gridScale, 1};
    terrain->visible_.clear();
    for (TerrainTexture& t : terrain->textures_) {
        t.requiredDetail = 0.0f;
    }
    visitBlock(0, 0, 16, boxCentre, boxHalf, camera, drawDistance);
    if (terrain->isLod()) {
        settleSharedVertices(*terrain);
    }
    std::stable_sort(terrain->visible_.begin(), terrain->visible_.end(),
                     [](const GridNode* p, const GridNode* q) { return p->distance < q->distance; });
}

void DrawableGridNode::visitBlock(int firstColumn, int firstRow, int count, const Vec3& centre,
                                  const Vec3& half, const SearchCamera& camera, float drawDistance) {
    if (count >= 2) {
        int bits = 0;
        if (!testBoxAgainstFrustum(&camera.viewProjection, &centre, &half, &bits)) {
            return;
        }
        if (count == 16) {
            clipFlags = bits;
            updateForView(camera, drawDistance, false);
        }
        if (bits == 0) {
            for (int row = firstRow; row < firstRow + count; ++row) {
                for (int column = firstColumn; column < firstColumn + count; ++column) {
                    if (auto* c = static_cast<DrawableGridNode*>(child(row * 16 + column))) {
                        c->clipFlags = 0;
                        c->updateForView(camera, drawDistance, true);
                    }
                }
            }
            return;
        }
    }
    if (count == 1) {
        auto* c = static_cast<DrawableGridNode*>(child(firstRow * 16 + firstColumn));
        if (c == nullptr) {
            return;
        }
        if (c->children) {
            c->visitBlock(0, 0, 16, c->boxCentre, c->boxHalf, camera, drawDistance);
            return;
        }
        int bits = 0;
        if (testBoxAgainstFrustum(&camera.viewProjection, &c->boxCentre, &c->boxHalf, &bits)) {
            c->clipFlags = bits;
            c->updateForView(camera, drawDistance, false);
        }
        return;
    }
    if (!children) {
        return;
    }
    const int h = count / 2;
    const float qx = half.x / 2, qz = half.z / 2;
    const Vec3 quarterHalf{qx, half.y, qz, 1};
    const int columns[4] = {firstColumn, firstColumn + h, firstColumn + h, firstColumn};
    const int rows[4] = {firstRow, firstRow, firstRow + h, firstRow + h};
    const float signX[4] = {-1, 1, 1, -1}, signZ[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        const Vec3 quarterCentre{centre.x + signX[i] * qx, centre.y, centre.z + signZ[i] * qz, 1};
        visitBlock(columns[i], rows[i], h, quarterCentre, quarterHalf, camera, drawDistance);
    }
}

void DrawableGridNode::chooseTexture() {
    texture = -1;
    if (parent != nullptr && parent->textureRefs) {
        const int j = childIndex;
        texture = (*parent->textureRefs)[static_cast<std::size_t>((j >> 6) * 4 + ((j >> 2) & 3))];
        textureOffsetU = static_cast<float>(j & 3) / 4.0f;
        textureOffsetV = static_cast<float>((j >> 4) & 3) / 4.0f;
        textureScale = 1.0f / 64.0f;
    }
}

void DrawableGridNode::updateForView(const SearchCamera& camera, float drawDistance, bool descend) {
    const bool lodTerrain = terrain->isLod();
    if (!lodTerrain && level > 0) {
        // Only the leaves of a plain terrain are listed.
        if (descend && children) {
            for (auto& c : *children) {
                if (c) static_cast<DrawableGridNode*>(c.get())->updateForView(camera, drawDistance, true);
            }
        }
        return;
    }
    chooseTexture();
    if (!lodTerrain || !lod) {
        distance = boxDistance(camera.position, boxCentre, boxHalf);
    } else {
        const bool belowCoarse = belowCoarseAncestor();
        computeThresholds(terrain->cameraPosition, belowCoarse);
        if (!belowCoarse) {
            // A node whose whole detail is below the near threshold is drawn from its texture.
            const bool coarse = detailLimit <= lod->nearThreshold && texture >= 0;
            lod->flags = static_cast<std::uint8_t>((lod->flags & ~GridNodeLod::Coarse) |
                                                   (coarse ? GridNodeLod::Coarse : 0));
        }
        if (descend && children && (lod->flags & GridNodeLod::Coarse) == 0) {
            for (auto& c : *children) {
                if (c) static_cast<DrawableGridNode*>(c.get())->updateForView(camera, drawDistance, true);
            }
        }
        if (!belowCoarse) {
            updateVertexStates();
        }
    }
    if (distance >= drawDistance) {
        return;
    }
    requiredDetail = distance > 0.0f ? 4.0f * static_cast<float>(side()) * terrain->textureDetailFactor *
                                           terrain->gridScale / distance
                                     : 40000.0f;
    if (texture >= 0 && texture < terrain->textureCount()) {
        TerrainTexture& t = terrain->texture(texture);
        t.requiredDetail = std::max(t.requiredDetail, requiredDetail);
    }
    if (static_cast<int>(terrain->visible_.size()) < Terrain::MaxVisiblePatches) {
        terrain->visible_.push_back(this);
    }
    listedFrame = terrain->frameCounter;
}

} // namespace engine
