// The terrain's level of detail: the vertex dependencies against the bisection the strips
// follow, the thresholds against the exact test, border vertices shared between patches,
// and the strips themselves: each covers its patch once, with one winding, meets its
// neighbours without cracks at every level of detail and on terrains of many levels, and
// at full detail splits its cells as the height queries do.
#include "engine/scene/terrain.h"

#include "engine/scene/terrain_file_writer.h"
#include "engine/scene/terrain_lod.h"
#include "engine/scene/tests/scene_test_support.h"
#include "engine/scene/tests/terrain_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

using engine::DrawableGridNode;
using engine::GridNode;
using engine::GridNodeLod;
using engine::Terrain;
using engine::TerrainSource;
using engine::TerrainVertex;
using engine::TerrainView;
using engine::Vec3;
using scene_test::v;
namespace lod = engine::terrain_lod;

float hills(float x, float z) {
    return 60.0f + 25.0f * std::sin(x * 0.013f) * std::cos(z * 0.021f) + 0.02f * x +
           9.0f * std::sin(x * 0.11f + z * 0.07f);
}

std::unique_ptr<Terrain> lodTerrain(int samples, float gridScale, float (*height)(float, float)) {
    TerrainSource s = engine::terrainFromFunction(samples, samples, gridScale, height);
    s.lod = true;
    return scene_test::load(s);
}

TEST(TerrainLodTables, ParentsFollowTheBisectionEdgesAndCentres) {
    const struct {
        int c, r;
        int ac, ar, bitA, bc, br, bitB;
    } cases[] = {
        {8, 0, 8, -8, 8, 8, 8, 2},  {0, 8, -8, 8, 4, 8, 8, 1},   {4, 4, 8, 0, 4, 0, 8, 2},
        {12, 4, 8, 0, 8, 16, 8, 1}, {1, 0, 1, -1, 8, 1, 1, 2},   {1, 1, 2, 0, 4, 0, 2, 2},
        {3, 1, 2, 0, 8, 4, 2, 1},   {16, 2, 14, 2, 4, 18, 2, 1}, {6, 6, 8, 4, 4, 4, 8, 2},
    };
    for (const auto& c : cases) {
        const lod::VertexParents& p = lod::vertexParents(c.c, c.r);
        ASSERT_TRUE(p.any) << c.c << "," << c.r;
        EXPECT_EQ(p.columnA, c.ac) << c.c << "," << c.r;
        EXPECT_EQ(p.rowA, c.ar) << c.c << "," << c.r;
        EXPECT_EQ(p.bitA, c.bitA) << c.c << "," << c.r;
        EXPECT_EQ(p.columnB, c.bc) << c.c << "," << c.r;
        EXPECT_EQ(p.rowB, c.br) << c.c << "," << c.r;
        EXPECT_EQ(p.bitB, c.bitB) << c.c << "," << c.r;
    }
    for (const auto& [c, r] : {std::pair{0, 0}, {16, 0}, {0, 16}, {16, 16}, {8, 8}}) {
        EXPECT_FALSE(lod::vertexParents(c, r).any) << c << "," << r;
    }
}

// Every vertex the strips split a hypotenuse at depends on the apexes of the two triangles
// that share that hypotenuse: walk the bisection of this patch and of its four neighbours.
TEST(TerrainLodTables, EachMidpointDependsOnTheTwoApexesBesideIt) {
    std::map<std::pair<int, int>, std::set<std::pair<int, int>>> apexes;
    struct P {
        int c, r;
    };
    const auto refine = [&](int level, P apex, P left, P right, auto&& self) -> void {
        const P m{(left.c + right.c) / 2, (left.r + right.r) / 2};
        apexes[{m.c, m.r}].insert({apex.c, apex.r});
        if (level > 1) {
            self(level - 1, m, left, apex, self);
            self(level - 1, m, apex, right, self);
        }
    };
    for (int oc = -16; oc <= 16; oc += 16) {
        for (int orow = -16; orow <= 16; orow += 16) {
            const P corners[4] = {{oc, orow}, {oc + 16, orow}, {oc + 16, orow + 16}, {oc, orow + 16}};
            for (int t = 0; t < 4; ++t) {
                refine(7, P{oc + 8, orow + 8}, corners[t], corners[(t + 1) % 4], refine);
            }
        }
    }
    int checked = 0;
    for (int r = 0; r <= 16; ++r) {
        for (int c = 0; c <= 16; ++c) {
            const auto found = apexes.find({c, r});
            if (found == apexes.end()) {
                continue; // the corners and the centre
            }
            const lod::VertexParents& p = lod::vertexParents(c, r);
            const std::set<std::pair<int, int>> table{{p.columnA, p.rowA}, {p.columnB, p.rowB}};
            EXPECT_EQ(found->second, table) << c << "," << r;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 289 - 5);
}

TEST(TerrainLodThresholds, SaturateWhereTheCameraStandsOverThePatch) {
    auto t = lodTerrain(33, 2.0f, hills);
    DrawableGridNode& leaf = *static_cast<DrawableGridNode*>(t->rootNode()->child(0));
    const float top = leaf.maxHeight * 2, bottom = leaf.minHeight * 2;
    const struct {
        const char* what;
        Vec3 camera;
        bool farOn;
        bool nearZero, farSaturated, farZero;
    } cases[] = {
        {"over the patch, inside its heights", v(10, (top + bottom) / 2, 10), true, true, true, false},
        {"over the patch, above it", v(10, top + 50, 10), true, false, true, false},
        {"beside it", v(-40, top, 10), true, false, false, false},
        {"far thresholds off", v(-40, top, 10), false, false, false, true},
    };
    for (const auto& c : cases) {
        t->farThresholds = c.farOn;
        leaf.computeThresholds(c.camera, false);
        EXPECT_EQ(leaf.lod->nearThreshold == 0, c.nearZero) << c.what;
        EXPECT_EQ(leaf.lod->farThreshold == lod::NoThreshold, c.farSaturated) << c.what;
        EXPECT_EQ(leaf.lod->farThreshold == 0, c.farZero) << c.what;
        if (c.farOn) {
            EXPECT_LE(leaf.lod->nearThreshold, leaf.lod->farThreshold) << c.what;
        }
    }
    // 0xFFFF encodes to 0: every vertex with an error counts as above it.
    EXPECT_EQ(engine::terrain_file::errorEncode(lod::NoThreshold), 0);
}

// A patch whose box or tolerance makes no sense (heights that are not numbers, a negative
// tolerance) gets thresholds of 0, which leave every vertex to the exact test.
TEST(TerrainLodThresholds, ThresholdsThatAreNotNumbersOrNegativeAreZero) {
    auto t = lodTerrain(33, 2.0f, hills);
    DrawableGridNode& leaf = *static_cast<DrawableGridNode*>(t->rootNode()->child(0));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    leaf.minHeight = leaf.maxHeight = nan;
    leaf.computeThresholds(v(-40, 100, 10), false);
    EXPECT_EQ(leaf.lod->farThreshold, 0) << "heights that are not numbers";
    leaf.computeThresholds(v(nan, nan, nan), false);
    EXPECT_EQ(leaf.lod->nearThreshold, 0) << "a camera that is nowhere";
    leaf.minHeight = 0.0f;
    leaf.maxHeight = 10.0f;
    t->tolerance = -0.004f;
    leaf.computeThresholds(v(-40, 100, 10), false);
    EXPECT_EQ(leaf.lod->nearThreshold, 0);
    EXPECT_EQ(leaf.lod->farThreshold, 0);
}

// Below the near threshold no point of the box can see a vertex's error; above the far one
// every point does: the exact test agrees from wherever the camera is.
TEST(TerrainLodThresholds, DecideAsTheExactTestWouldAnywhere) {
    auto t = lodTerrain(257, 4.0f, hills);
    t->tolerance = 0.004f;
    t->toleranceSquared = t->tolerance * t->tolerance;
    int decided = 0, nearUsed = 0, farUsed = 0;
    for (const Vec3& camera : {v(-200, 300, -100), v(500, 90, 30), v(1200, 20, 700), v(30, 200, 900)}) {
        t->cameraPosition = camera;
        t->cameraGrid = v(camera.x / 4, camera.y / 4, camera.z / 4);
        for (int j = 0; j < 256; ++j) {
            auto* leaf = static_cast<DrawableGridNode*>(t->rootNode()->child(j));
            leaf->computeThresholds(camera, false);
            const auto& g = static_cast<const engine::GridNodeGeometryLOD&>(*leaf->geometry);
            const int nearCode = engine::terrain_file::errorEncode(leaf->lod->nearThreshold);
            const std::uint16_t far = leaf->lod->farThreshold;
            for (int i = 0; i < 289; ++i) {
                const int e = g.errors[i];
                if (e == 0) {
                    continue;
                }
                if (e < nearCode) {
                    EXPECT_TRUE(leaf->vertexErrorAcceptable(i % 17, i / 17)) << j << ":" << i;
                    ++nearUsed;
                } else if (far != lod::NoThreshold && e > engine::terrain_file::errorEncode(far)) {
                    EXPECT_FALSE(leaf->vertexErrorAcceptable(i % 17, i / 17)) << j << ":" << i;
                    ++farUsed;
                }
                ++decided;
            }
        }
    }
    EXPECT_GT(nearUsed, 1000) << "the thresholds decided many vertices";
    EXPECT_GT(farUsed, 100);
    EXPECT_GT(decided, nearUsed + farUsed) << "and left a band to the exact test";
}

// The strip's triangles in world coordinates (x, z), winding kept, degenerate ones left out.
struct Triangle {
    Vec3 p[3];
    float area() const { // signed, on x and z
        return ((p[1].x - p[0].x) * (p[2].z - p[0].z) - (p[1].z - p[0].z) * (p[2].x - p[0].x)) / 2;
    }
    bool contains(float x, float z) const {
        const float a = area();
        for (int k = 0; k < 3; ++k) {
            const Vec3& s = p[k];
            const Vec3& e = p[(k + 1) % 3];
            const float side = (e.x - s.x) * (z - s.z) - (e.z - s.z) * (x - s.x);
            if (side * a <= 0) {
                return false;
            }
        }
        return true;
    }
};

std::vector<Triangle> stripTriangles(const DrawableGridNode& n) {
    const auto& b = n.lod->buffers;
    std::vector<Triangle> out;
    for (std::size_t k = 0; k + 2 < b.indices.size(); ++k) {
        std::uint16_t i0 = b.indices[k], i1 = b.indices[k + 1], i2 = b.indices[k + 2];
        if (k % 2 == 1) {
            std::swap(i1, i2);
        }
        if (i0 == i1 || i1 == i2 || i0 == i2) {
            continue;
        }
        Triangle t;
        const std::uint16_t ids[3] = {i0, i1, i2};
        for (int q = 0; q < 3; ++q) {
            const TerrainVertex& tv = b.vertices[ids[q]];
            t.p[q] = v(tv.x, tv.y, tv.z);
        }
        out.push_back(t);
    }
    return out;
}

class TerrainStrips : public ::testing::Test {
protected:
    void SetUp() override { terrain = lodTerrain(257, 4.0f, hills); }
    // One frame from the camera: prepare, rebuild the changed strips, mark them drawn.
    void frame(const engine::SearchCamera& camera, float lodDistance = 2000.0f, bool closeUp = false) {
        TerrainView view;
        view.camera = &camera;
        view.lodDistance = lodDistance;
        view.closeUp = closeUp;
        terrain->prepareView(view);
        terrain->rebuildDirtyPatches();
        terrain->drawablePatches(drawn);
        for (const DrawableGridNode* p : drawn) {
            terrain->markPatchDrawn(*p);
        }
    }
    // Each drawn patch: one winding, every cell covered once, the whole square; neighbours
    // share the same vertices along their common border.
    void expectWatertight(const char* when) {
        ASSERT_FALSE(drawn.empty()) << when;
        std::map<std::pair<int, int>, const DrawableGridNode*> byCorner;
        for (const DrawableGridNode* p : drawn) {
            byCorner[{p->x, p->z}] = p;
            const std::vector<Triangle> tris = stripTriangles(*p);
            float total = 0;
            for (const Triangle& t : tris) {
                // Clockwise seen from above: the area on x and z is negative.
                ASSERT_LT(t.area(), 0.0f)
                    << when << ": a triangle turned the other way in patch " << p->x << "," << p->z;
                total -= t.area();
            }
            const float u = terrain->gridScale, side = 16 * u;
            EXPECT_NEAR(total, side * side, side * side * 1e-6f) << when;
            for (int r = 0; r < 16; ++r) {
                for (int c = 0; c < 16; ++c) {
                    const float px = (static_cast<float>(p->x + c) + 0.37f) * u,
                                pz = (static_cast<float>(p->z + r) + 0.61f) * u;
                    int covering = 0;
                    for (const Triangle& t : tris) {
                        covering += t.contains(px, pz) ? 1 : 0;
                    }
                    ASSERT_EQ(covering, 1)
                        << when << ": cell " << c << "," << r << " of " << p->x << "," << p->z;
                }
            }
        }
        int pairs = 0;
        for (const DrawableGridNode* p : drawn) {
            for (const auto& [dx, dz] : {std::pair{16, 0}, std::pair{0, 16}}) {
                const auto other = byCorner.find({p->x + dx, p->z + dz});
                if (other == byCorner.end()) {
                    continue;
                }
                // The border at x (or z) = the neighbour's lower corner.
                const float line =
                    static_cast<float>(dx != 0 ? other->second->x : other->second->z) * terrain->gridScale;
                const auto along = [&](const DrawableGridNode& n) {
                    std::set<std::pair<float, float>> points;
                    for (const Triangle& t : stripTriangles(n)) {
                        for (const Vec3& q : t.p) {
                            if ((dx != 0 ? q.x : q.z) == line) {
                                points.insert({dx != 0 ? q.z : q.x, q.y});
                            }
                        }
                    }
                    return points;
                };
                EXPECT_EQ(along(*p), along(*other->second)) << when << ": between " << p->x << "," << p->z;
                ++pairs;
            }
        }
        EXPECT_GT(pairs, 10) << when;
    }
    // How many different triangle counts the drawn patches have.
    std::size_t detailLevels() const {
        std::set<std::size_t> counts;
        for (const DrawableGridNode* p : drawn) {
            counts.insert(stripTriangles(*p).size());
        }
        return counts.size();
    }

    std::unique_ptr<Terrain> terrain;
    std::vector<const DrawableGridNode*> drawn;
};

TEST_F(TerrainStrips, CoverTheirPatchesWithoutCracksAsTheCameraMoves) {
    // Low over one corner looking across: detail falls away with the distance.
    const Vec3 path[] = {v(-20, 120, -20), v(200, 110, 150), v(420, 95, 380), v(600, 130, 200),
                         v(150, 300, 800)};
    std::size_t mostLevels = 0;
    for (const Vec3& eye : path) {
        const engine::SearchCamera camera = scene_test::lookingAt(eye, v(512, 0, 512), 90, 5000);
        frame(camera);
        expectWatertight("along the path");
        mostLevels = std::max(mostLevels, detailLevels());
    }
    EXPECT_GT(mostLevels, 5u) << "the patches were drawn at many levels of detail";
    // Turning back to the start reuses and rebuilds what changed, with no cracks either.
    frame(scene_test::lookingAt(path[0], v(512, 0, 512), 90, 5000));
    expectWatertight("back at the start");
}

// A terrain of two levels above its leaves, whose patches meet across their parents too:
// from high above (where the patch under the camera takes every vertex above its far
// threshold and its neighbours do not), skimming low over it, and on a flight between.
TEST_F(TerrainStrips, MeetTheirNeighboursOnATerrainOfManyLevelsFromAboveAndFromLow) {
    terrain = lodTerrain(513, 4.0f, hills);
    ASSERT_EQ(terrain->root()->level, 2);
    const struct {
        const char* what;
        Vec3 eye, target;
    } views[] = {
        {"from high above", v(1000, 1400, 1030), v(1030, 0, 1060)},
        {"low over a patch", v(1030, 75, 1010), v(1400, 40, 1300)},
        {"low across the parents' border", v(1010, 70, 1040), v(600, 40, 1400)},
    };
    for (const auto& view : views) {
        frame(scene_test::lookingAt(view.eye, view.target, 90, 5000));
        expectWatertight(view.what);
    }
    // Down from above to skim the ground and back up, each frame watertight.
    int compared = 0;
    for (int f = 0; f < 30; ++f) {
        const float a = static_cast<float>(f) * 0.12f, height = 60.0f + std::fabs(15.0f - f) * 80.0f;
        const Vec3 eye = v(1024 + 700 * std::cos(a), height, 1024 + 700 * std::sin(a));
        frame(scene_test::lookingAt(eye, v(1024, 0, 1024), 90, 5000));
        const scene_test::BorderCount borders = scene_test::crackedBorders(*terrain, drawn);
        ASSERT_EQ(borders.cracked, 0) << "frame " << f << " of the flight";
        compared += borders.compared;
    }
    EXPECT_GT(compared, 10000);
}

TEST_F(TerrainStrips, CloseUpDetailSplitsCellsAsTheHeightQueriesDo) {
    const Vec3 eye = v(40, 80, 40);
    const engine::SearchCamera camera = scene_test::lookingAt(eye, v(200, 0, 200), 90, 5000);
    frame(camera, 2000.0f, true);
    expectWatertight("close up");
    int halfCells = 0, nearby = 0;
    for (const DrawableGridNode* p : drawn) {
        for (const Triangle& t : stripTriangles(*p)) {
            // Half a cell: its hypotenuse is the cell's diagonal.
            if (std::fabs(t.area()) != 8.0f) {
                continue;
            }
            const float cx = (t.p[0].x + t.p[1].x + t.p[2].x) / 12,
                        cz = (t.p[0].z + t.p[1].z + t.p[2].z) / 12;
            const int cellX = static_cast<int>(std::floor(cx)), cellZ = static_cast<int>(std::floor(cz));
            bool diagonal03 = false;
            for (int k = 0; k < 3; ++k) {
                const Vec3& a = t.p[k];
                const Vec3& b = t.p[(k + 1) % 3];
                if (a.x != b.x && a.z != b.z) {
                    diagonal03 = (b.x - a.x) * (b.z - a.z) > 0;
                }
            }
            EXPECT_EQ(diagonal03, engine::cellUsesDiagonal03(true, cellX, cellZ)) << cellX << "," << cellZ;
            ++halfCells;
            const float dx = cx * 4 - eye.x, dz = cz * 4 - eye.z;
            nearby += dx * dx + dz * dz < 200.0f * 200.0f ? 1 : 0;
        }
    }
    EXPECT_GT(halfCells, 2000);
    EXPECT_GT(nearby, 1500) << "near the camera the cells are split to the finest";
}

TEST(TerrainFlatStrips, APatchWithNothingActiveDrawsFourTrianglesAroundItsCentre) {
    auto t = lodTerrain(33, 2.0f, [](float, float) { return 5.0f; });
    const engine::SearchCamera camera = scene_test::lookingAt(v(-10, 30, -10), v(32, 0, 32), 90, 5000);
    TerrainView view;
    view.camera = &camera;
    t->prepareView(view);
    EXPECT_EQ(t->rebuildDirtyPatches(), 4);
    EXPECT_EQ(t->rebuildDirtyPatches(), 0) << "once a frame";
    const auto& leaf = *static_cast<const DrawableGridNode*>(t->root()->child(0));
    // The centre, then each corner, the centre repeated between them.
    const std::vector<std::uint16_t> expected{0, 0, 0, 1, 2, 1, 3, 1, 4, 1, 0};
    EXPECT_EQ(leaf.lod->buffers.indices, expected);
    ASSERT_EQ(leaf.lod->buffers.vertices.size(), 5u);
    EXPECT_FLOAT_EQ(leaf.lod->buffers.vertices[1].x, 16.0f) << "the centre";
    EXPECT_FLOAT_EQ(leaf.lod->buffers.vertices[2].x, 32.0f);
    EXPECT_NEAR(leaf.lod->buffers.vertices[2].y, 5.0f, 1e-3f);
    EXPECT_EQ(stripTriangles(leaf).size(), 4u);
    EXPECT_EQ(leaf.lod->vertexCount, 5);
    EXPECT_EQ(leaf.lod->buffers.vertexBytes, 5 * 44 + 176) << "with headroom";
    EXPECT_EQ(leaf.lod->buffers.indexBytes, 11 * 2 + 32);
}

// Border vertices live in every patch that touches them: activating one there activates
// it in its neighbours (through siblings, or across two parents), and its dependencies
// with it; taking the dependent away clears them all without bouncing back.
TEST(TerrainBorders, ASharedVertexComesAndGoesInEveryPatchThatHasIt) {
    auto t = lodTerrain(513, 1.0f, [](float, float) { return 3.0f; });
    GridNode* root = t->rootNode();
    const struct {
        const char* what;
        int cellX, cellZ; // the patch's lower corner
    } cases[] = {{"inside its parent", 160, 160}, {"on its parent's ring", 240, 240}};
    for (const auto& c : cases) {
        auto* patch = static_cast<DrawableGridNode*>(root->findNodeAtLevel(c.cellX, c.cellZ, 0));
        ASSERT_NE(patch, nullptr) << c.what;
        const auto at = [&](int dx, int dz) {
            return static_cast<DrawableGridNode*>(root->findNodeAtLevel(c.cellX + dx, c.cellZ + dz, 0));
        };
        // The top-right corner: four patches share it.
        patch->notifyVertex(16, 16, true, 1, nullptr);
        for (const auto& [dx, dz, vc, vr] :
             {std::tuple{0, 0, 16, 16}, {16, 0, 0, 16}, {0, 16, 16, 0}, {16, 16, 0, 0}}) {
            const DrawableGridNode* n = at(dx, dz);
            EXPECT_EQ(n->lod->state[static_cast<std::size_t>(vr * 17 + vc)], lod::Active | 1)
                << c.what << " " << dx << "," << dz;
        }
        // An edge midpoint pulls in both patches' centres, and theirs their parents' cell corners.
        patch->notifyVertex(8, 16, true, 2, nullptr);
        EXPECT_TRUE(patch->lod->active(lod::Centre)) << c.what;
        const DrawableGridNode* above = at(0, 16);
        EXPECT_TRUE(above->lod->active(8)) << c.what;
        EXPECT_TRUE(above->lod->active(lod::Centre)) << c.what;
        const auto* parent = static_cast<const DrawableGridNode*>(patch->parent);
        const int cx = patch->childIndex & 15, cz = patch->childIndex >> 4;
        const bool oneOdd = ((cx ^ cz) & 1) != 0;
        const int pc = oneOdd ? cx : cx, pr = oneOdd ? cz : cz + 1;
        EXPECT_TRUE(parent->lod->active(pr * 17 + pc)) << c.what;
        patch->notifyVertex(8, 16, false, 2, nullptr);
        patch->notifyVertex(16, 16, false, 1, nullptr);
        for (const auto& [dx, dz] : {std::pair{0, 0}, {16, 0}, {0, 16}, {16, 16}}) {
            for (std::uint8_t s : at(dx, dz)->lod->state) {
                ASSERT_EQ(s, 0) << c.what << ": everything went again";
            }
        }
        for (std::uint8_t s : parent->lod->state) {
            ASSERT_EQ(s, 0) << c.what;
        }
    }
}

// A border vertex one patch forces by its own thresholds (the camera stands over it) is
// kept by the patch beside it, which would leave it out; once the camera has gone the
// patch lets go of what it forced, and nothing holds the vertices for the other side.
TEST(TerrainBorders, AVertexOnePatchNeedsIsDrawnByThePatchBesideIt) {
    auto t = lodTerrain(257, 4.0f, hills);
    auto* patch = static_cast<DrawableGridNode*>(t->rootNode()->findNodeAtLevel(96, 96, 0));
    auto* beside = static_cast<DrawableGridNode*>(t->rootNode()->findNodeAtLevel(112, 96, 0));
    ASSERT_NE(patch, nullptr);
    ASSERT_NE(beside, nullptr);
    const auto update = [&](const Vec3& camera) {
        ++t->frameCounter;
        t->cameraPosition = camera;
        t->cameraGrid = v(camera.x / 4, camera.y / 4, camera.z / 4);
        for (DrawableGridNode* n : {patch, beside}) {
            n->computeThresholds(camera, false);
            n->listedFrame = t->frameCounter;
            n->updateVertexStates();
        }
        DrawableGridNode::settleSharedVertices(*t);
    };
    // The shared edge's vertices active on both sides alike; how many, and how many the
    // patch beside holds for the patch.
    const auto sharedEdge = [&](const char* when, int* held) {
        int active = 0;
        *held = 0;
        for (int r = 1; r < 16; ++r) {
            const std::uint8_t here = patch->lod->state[static_cast<std::size_t>(r * 17 + 16)],
                               there = beside->lod->state[static_cast<std::size_t>(r * 17)];
            EXPECT_EQ((here & lod::Active) != 0, (there & lod::Active) != 0) << when << ": row " << r;
            active += (here & lod::Active) != 0 ? 1 : 0;
            *held += (there & lod::NeighbourNeeds) != 0 ? 1 : 0;
        }
        return active;
    };
    const auto activeIn = [](const DrawableGridNode& n) {
        int count = 0;
        for (int i = 0; i < 289; ++i) {
            count += n.lod->active(i) ? 1 : 0;
        }
        return count;
    };
    // Over the patch: its far threshold saturates; the patch beside it sees the edge from
    // afar and would take fewer of its vertices.
    update(v(400, 120, 440));
    EXPECT_EQ(patch->lod->farThreshold, lod::NoThreshold);
    int held = 0;
    EXPECT_GT(sharedEdge("over the patch", &held), 0);
    EXPECT_GT(held, 0) << "the patch beside keeps vertices for its neighbour";
    const int nearby = activeIn(*patch);
    // Far away: both sides drop to what they need from there, alike.
    update(v(-3000, 400, -3000));
    sharedEdge("far away", &held);
    EXPECT_EQ(held, 0);
    EXPECT_LT(activeIn(*patch), nearby / 2) << "what the camera over it needed goes";
}

TEST(TerrainPatchCache, StripsNotDrawnForAFrameGoOnceTheCacheHoldsTooMuch) {
    auto t = lodTerrain(257, 4.0f, hills);
    const engine::SearchCamera camera = scene_test::lookingAt(v(20, 80, 20), v(512, 0, 512), 90, 5000);
    TerrainView view;
    view.camera = &camera;
    view.closeUp = true;
    view.lodDistance = 100000.0f;
    t->prepareView(view);
    const int built = t->rebuildDirtyPatches();
    ASSERT_GT(t->patchBytes, 262144) << built;
    EXPECT_EQ(t->patchCache.totalSize(), t->patchBytes);
    // Looking away: nothing is drawn, and the next frames let the old strips go.
    const engine::SearchCamera away = scene_test::lookingAt(v(20, 80, 20), v(-500, 80, -500), 60, 5000);
    view.camera = &away;
    for (int i = 0; i < 3; ++i) {
        t->prepareView(view);
    }
    EXPECT_LE(t->patchCache.totalSize(), 131072 + 13000) << "down to 128 KiB of stale strips";
    EXPECT_EQ(t->patchCache.totalSize(), t->patchBytes);
    int evicted = 0;
    for (int j = 0; j < 256; ++j) {
        const auto* leaf = static_cast<const DrawableGridNode*>(t->root()->child(j));
        if (leaf->lod->buffers.vertexBytes == 0 && leaf->lod->indexCount == 0 &&
            (leaf->lod->flags & GridNodeLod::Dirty) != 0 && leaf->lod->nearThreshold == lod::NoThreshold) {
            ++evicted;
        }
    }
    EXPECT_GT(evicted, 10);
    // Looking back rebuilds them.
    view.camera = &camera;
    t->prepareView(view);
    EXPECT_GT(t->rebuildDirtyPatches(), 10);
}

TEST(TerrainView, TheToleranceComesFromTheSettingOverTheCamerasDistance) {
    auto t = lodTerrain(33, 2.0f, hills);
    const engine::SearchCamera camera = scene_test::lookingAt(v(-10, 150, -10), v(32, 60, 32), 90, 5000);
    TerrainView view;
    view.camera = &camera;
    view.lodDistance = 1000.9f;
    t->prepareView(view);
    EXPECT_EQ(t->cameraLodDistance, 1000);
    EXPECT_FLOAT_EQ(t->lodRatios[0], 0.002f);
    EXPECT_FLOAT_EQ(t->lodRatios[1], 0.000004f);
    EXPECT_FLOAT_EQ(t->lodRatios[2], 250000.0f);
    EXPECT_FLOAT_EQ(t->lodRatios[3], 500.0f);
    EXPECT_FLOAT_EQ(t->cameraGrid.x, -5.0f);
    EXPECT_EQ(t->visiblePatches().size(), 5u) << "the root and its four leaves";
    t->rebuildDirtyPatches();
    // A new setting starts the patches again.
    t->setLodSetting(4);
    t->prepareView(view);
    EXPECT_FLOAT_EQ(t->tolerance, 0.004f);
    EXPECT_EQ(t->rebuildDirtyPatches(), 4);
    Terrain::drawingSwitch = false;
    const std::int32_t frame = t->frameCounter;
    t->prepareView(view);
    Terrain::drawingSwitch = true;
    EXPECT_EQ(t->frameCounter, frame) << "with the drawing switch off nothing is prepared";
}

} // namespace
