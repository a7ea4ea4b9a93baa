#include "engine/scene/terrain.h"

#include "engine/scene/terrain_file.h"
#include "engine/scene/terrain_file_writer.h"
#include "engine/scene/tests/scene_test_support.h"
#include "engine/scene/tests/terrain_test_support.h"
#include "engine/world/visibility_quad_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <set>

namespace {

using engine::GridNode;
using engine::Terrain;
using engine::TerrainSource;
using engine::TerrainSurfaceQuery;
using engine::Vec3;
using scene_test::v;

// Heights 18 to 40 over the 64 ft of a 33 by 33 grid, 2 ft apart: curved in every direction.
float bowl(float x, float z) {
    return 20.0f + 0.05f * x + 0.03f * z + 0.004f * x * x - 0.003f * z * z + 0.002f * x * z;
}

using scene_test::load;

TerrainSource bowlSource(bool lod) {
    TerrainSource s = engine::terrainFromFunction(33, 33, 2.0f, bowl);
    s.lod = lod;
    return s;
}

float heightAt(Terrain& t, float x, float z) {
    Vec3 p{x, -999.0f, z, 1};
    t.getHeight(p, nullptr, 0, nullptr);
    return p.y;
}

// The plane through three corners (x, y, z) at (px, pz).
float planeHeight(const Vec3& a, const Vec3& b, const Vec3& c, float px, float pz) {
    Vec3 e1{b.x - a.x, b.y - a.y, b.z - a.z, 0}, e2{c.x - a.x, c.y - a.y, c.z - a.z, 0}, n;
    engine::cross3(n, e1, e2);
    return a.y - (n.x * (px - a.x) + n.z * (pz - a.z)) / n.y;
}

TEST(TerrainFile, ErrorCompandingKeepsItsTelltaleRows) {
    using namespace engine::terrain_file;
    const struct {
        int e;
        int decoded;
    } rows[] = {{0, 0}, {16, 16}, {64, 83}, {128, 437}, {192, 3812}, {224, 14695}, {255, 65534}};
    for (const auto& r : rows)
        EXPECT_EQ(errorDecode(r.e), r.decoded) << r.e;
    EXPECT_EQ(errorEncode(0), 0);
    EXPECT_EQ(errorEncode(65535), 0);
    for (int e = 1; e < 256; ++e) {
        EXPECT_EQ(errorEncode(errorDecode(e)), e) << e;
        EXPECT_GT(errorEncode(static_cast<std::uint16_t>(errorDecode(e - 1) + 1)), e - 1);
    }
}

TEST(TerrainFile, WriterRefusesSourcesItCannotWrite) {
    const TerrainSource good = bowlSource(false);
    struct Case {
        const char* what;
        TerrainSource s;
    };
    std::vector<Case> cases;
    TerrainSource odd = engine::terrainFromFunction(34, 33, 2.0f, bowl);
    cases.push_back({"34 columns", odd});
    TerrainSource tiny = engine::terrainFromFunction(1, 1, 2.0f, bowl);
    cases.push_back({"one sample", tiny});
    TerrainSource nan = good;
    nan.heights[5] = std::nanf("");
    cases.push_back({"a height that is not a number", nan});
    TerrainSource materials = good;
    materials.materials.assign(10, 1);
    cases.push_back({"a short material grid", materials});
    TerrainSource scale = good;
    scale.gridScale = 0.0f;
    cases.push_back({"grid scale 0", scale});
    TerrainSource heights = good;
    heights.heights.pop_back();
    cases.push_back({"a short height grid", heights});
    for (const Case& c : cases) {
        std::string error;
        EXPECT_TRUE(engine::writeTerrainFile(c.s, &error).empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

struct Layout {
    std::size_t geometryCount, root, rootChildTable, firstChild;
};

Layout layoutOf(const std::vector<std::uint8_t>& bytes) {
    const auto u32 = [&](std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    };
    Layout l{};
    l.geometryCount = u32(57);
    const std::size_t textures = 65 + 4 * l.geometryCount;
    l.root = textures + 8 + engine::terrain_file::PlainGeometryBytes * l.geometryCount;
    l.rootChildTable = u32(l.root + 93);
    l.firstChild = u32(l.rootChildTable);
    return l;
}

TEST(TerrainFile, ReaderRefusesDamagedFiles) {
    std::string error;
    const std::vector<std::uint8_t> good = engine::writeTerrainFile(bowlSource(false), &error);
    const Layout l = layoutOf(good);
    ASSERT_EQ(l.geometryCount, 5u); // the root and four leaves
    ASSERT_EQ(l.rootChildTable, l.root + engine::terrain_file::NodeRecordBytes);
    const auto put32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        std::memcpy(&b[at], &v, 4);
    };
    const auto putFloat = [&](std::vector<std::uint8_t>& b, std::size_t at, float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        put32(b, at, v);
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    const std::vector<Case> cases = {
        {"another magic", [](auto& b) { b[0] = 'X'; }},
        {"another version", [](auto& b) { b[4] = '6'; }},
        {"grid scale 0", [&](auto& b) { putFloat(b, 45, 0.0f); }},
        {"grid scale not a number", [&](auto& b) { putFloat(b, 45, std::nanf("")); }},
        {"four levels", [&](auto& b) { put32(b, 49, 4); }},
        {"geometry counts that differ", [&](auto& b) { put32(b, 61, 6); }},
        {"a huge geometry count", [&](auto& b) { put32(b, 57, 0x7FFFFFFF), put32(b, 61, 0x7FFFFFFF); }},
        {"a patch index past the table", [&](auto& b) { b[l.root + 18] = 9; }},
        {"a height unit not a number", [&](auto& b) { putFloat(b, l.root + 4, std::nanf("")); }},
        {"a texture the file lacks", [&](auto& b) { put32(b, l.root + 24, 2); }},
        {"a child table past the end",
         [&](auto& b) { put32(b, l.root + 93, static_cast<std::uint32_t>(b.size() - 8)); }},
        {"a child past the end",
         [&](auto& b) { put32(b, l.rootChildTable, static_cast<std::uint32_t>(b.size() - 50)); }},
        {"a child that is its own parent",
         [&](auto& b) { put32(b, l.rootChildTable, static_cast<std::uint32_t>(l.root)); }},
        {"two children sharing a record",
         [&](auto& b) { put32(b, l.rootChildTable + 4, static_cast<std::uint32_t>(l.firstChild)); }},
        {"a leaf with children",
         [&](auto& b) { put32(b, l.firstChild + 93, static_cast<std::uint32_t>(l.rootChildTable)); }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        Terrain t(true);
        error.clear();
        EXPECT_EQ(t.loadFromMemory(bytes, 1, 0, &error), 0) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(t.root(), nullptr) << c.what;
        Vec3 p{10, 7, 10, 1};
        t.getHeight(p, nullptr, 0, nullptr);
        EXPECT_EQ(p.y, 7.0f) << c.what;
    }
    for (std::size_t size : {std::size_t(0), std::size_t(5), std::size_t(44), std::size_t(64), l.root - 1,
                             l.root + 50, l.rootChildTable + 100, good.size() - 1}) {
        Terrain t(true);
        EXPECT_EQ(t.loadFromMemory(std::span(good.data(), size), 1, 0, &error), 0) << size;
    }
}

TEST(Terrain, ALoadedTerrainNeedsNoFileAfterwards) {
    auto files = std::make_unique<scene_test::Files>();
    std::string error;
    files->add("Levels\\bowl.dx.trn", engine::writeTerrainFile(bowlSource(true), &error));
    files->mount();
    auto* made = new Terrain(true);
    Terrain* t = made->load("Levels\\bowl.dx.trn", 1, 8, "bowl_d", 0, 0, 0, 8, 0, 0, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->path, "Levels\\bowl.dx.trn");
    files.reset(); // the archive and the file system are gone
    EXPECT_NEAR(heightAt(*t, 30, 30), bowl(30, 30), 0.01f);
    t->collectVisiblePatches(scene_test::lookingAt(v(-50, 100, -50), v(32, 20, 32)), 1000.0f);
    EXPECT_FALSE(t->visiblePatches().empty());
    t->release();
    EXPECT_EQ(Terrain::current, nullptr);
    auto* missing = new Terrain(true);
    EXPECT_EQ(missing->load("Levels\\none.dx.trn", 1, 8, "", 0, 0, 0, 8, 0, 0, 0), nullptr) << "released";
}

TEST(Terrain, BoundsSpanTheGridAndItsHeights) {
    auto t = load(bowlSource(false));
    EXPECT_EQ(t->boundsMin.x, 0.0f);
    EXPECT_EQ(t->boundsMin.z, 0.0f);
    EXPECT_EQ(t->boundsMax.x, 64.0f);
    EXPECT_EQ(t->boundsMax.z, 64.0f);
    const TerrainSource s = bowlSource(false);
    const auto [low, high] = std::minmax_element(s.heights.begin(), s.heights.end());
    EXPECT_NEAR(t->boundsMin.y, *low, 0.005f);
    EXPECT_NEAR(t->boundsMax.y, *high, 0.005f);
    EXPECT_EQ(t->extent(), 256);
    EXPECT_EQ(Terrain::current, t.get());
    Terrain empty(true);
    Vec3 p{3, 7, 3, 1}, n{9, 9, 9, 9};
    std::uint8_t material = 99;
    empty.getHeight(p, &n, 0, &material);
    EXPECT_EQ(p.y, 7.0f) << "no root: nothing is written";
    EXPECT_EQ(n.x, 9.0f);
    EXPECT_EQ(material, 99);
}

TEST(Terrain, HeightsMeetTheFieldAtCornersAndFollowTheTwoTriangleRule) {
    for (bool lod : {false, true}) {
        auto t = load(bowlSource(lod));
        for (int cz = 0; cz < 32; cz += 3) {
            for (int cx = 0; cx < 32; cx += 5) {
                const float x0 = 2.0f * cx, z0 = 2.0f * cz;
                const Vec3 c[4] = {v(x0, bowl(x0, z0), z0), v(x0 + 2, bowl(x0 + 2, z0), z0),
                                   v(x0, bowl(x0, z0 + 2), z0 + 2), v(x0 + 2, bowl(x0 + 2, z0 + 2), z0 + 2)};
                EXPECT_NEAR(heightAt(*t, x0, z0), c[0].y, 0.002f);
                const bool diagonal03 = lod && ((cx ^ cz) & 1) == 0;
                for (const auto& [u, w] :
                     {std::pair{0.25f, 0.1f}, {0.8f, 0.3f}, {0.3f, 0.9f}, {0.6f, 0.7f}, {0.5f, 0.5f}}) {
                    const float px = x0 + 2 * u, pz = z0 + 2 * w;
                    float expected;
                    if (!diagonal03) {
                        expected = u + w < 1 ? planeHeight(c[0], c[1], c[2], px, pz)
                                             : planeHeight(c[1], c[2], c[3], px, pz);
                    } else {
                        expected = u > w ? planeHeight(c[0], c[1], c[3], px, pz)
                                         : planeHeight(c[0], c[2], c[3], px, pz);
                    }
                    EXPECT_NEAR(heightAt(*t, px, pz), expected, 0.003f) << lod << " cell " << cx << "," << cz;
                }
            }
        }
    }
}

TEST(Terrain, LodCellsAlternateTheirDiagonalAndPlainCellsDoNot) {
    // A checkerboard of heights 10 and 14: the two diagonals of a cell disagree inside it.
    const auto board = [](float x, float z) { return static_cast<int>(x + z) % 2 == 0 ? 10.0f : 14.0f; };
    for (bool lod : {false, true}) {
        TerrainSource s = engine::terrainFromFunction(17, 17, 1.0f, board);
        s.lod = lod;
        auto t = load(s);
        // Cell (0, 0): corners 0 and 3 at 10, 1 and 2 at 14.
        EXPECT_NEAR(heightAt(*t, 0.6f, 0.2f), lod ? 11.6f : 13.2f, 1e-3f) << lod;
        // Cell (1, 0) is split from corner 1 to corner 2 on both kinds.
        EXPECT_NEAR(heightAt(*t, 1.6f, 0.2f), 10.8f, 1e-3f) << lod;
        // On the diagonal itself both triangles give one height.
        EXPECT_NEAR(heightAt(*t, 0.3f, 0.3f), lod ? 10.0f : 12.4f, 1e-3f) << lod;
        EXPECT_NEAR(heightAt(*t, 0.3f, 0.7f), lod ? 11.6f : 14.0f, 1e-3f) << lod;
    }
}

TEST(Terrain, NormalsFollowTheFieldAtCornersAndBlendInsideCells) {
    auto t = load(bowlSource(true));
    const auto analytic = [](float x, float z) {
        const float dx = 0.05f + 0.008f * x + 0.002f * z, dz = 0.03f - 0.006f * z + 0.002f * x;
        Vec3 n{-dx, 1, -dz, 1};
        engine::normalize3(n, n);
        return n;
    };
    for (float x : {2.0f, 14.0f, 30.0f, 50.0f}) {
        for (float z : {4.0f, 22.0f, 60.0f}) {
            Vec3 p{x, 0, z, 1}, n;
            t->getHeight(p, &n, 0, nullptr);
            const Vec3 e = analytic(x, z);
            EXPECT_NEAR(n.x, e.x, 0.01f) << x << "," << z;
            EXPECT_NEAR(n.y, e.y, 0.01f);
            EXPECT_NEAR(n.z, e.z, 0.01f);
            EXPECT_EQ(n.w, 1.0f);
            EXPECT_NEAR(engine::length3(n), 1.0f, 1e-5f);
        }
    }
    // Inside a cell the four corner normals are blended by their weights.
    Vec3 p{14.5f, 0, 22.5f, 1}, n;
    t->getHeight(p, &n, 0, nullptr);
    Vec3 blend{0, 0, 0, 0};
    const float w[4] = {0.75f * 0.75f, 0.25f * 0.75f, 0.75f * 0.25f, 0.25f * 0.25f};
    const Vec3 corners[4] = {analytic(14, 22), analytic(16, 22), analytic(14, 24), analytic(16, 24)};
    for (int i = 0; i < 4; ++i) {
        blend.x += w[i] * corners[i].x, blend.y += w[i] * corners[i].y, blend.z += w[i] * corners[i].z;
    }
    engine::normalize3(blend, blend);
    EXPECT_NEAR(n.x, blend.x, 0.01f);
    EXPECT_NEAR(n.z, blend.z, 0.01f);
}

TEST(Terrain, HeightsBelowZeroKeepTheirShape) {
    const auto deep = [](float x, float z) { return -120.0f + 0.5f * x - 0.25f * z; };
    auto t = load(engine::terrainFromFunction(17, 17, 4.0f, deep));
    for (const auto& [x, z] : {std::pair{0.0f, 0.0f}, {13.0f, 51.0f}, {63.9f, 63.9f}, {31.0f, 7.0f}}) {
        Vec3 p{x, 0, z, 1}, n;
        t->getHeight(p, &n, 0, nullptr);
        EXPECT_NEAR(p.y, deep(x, z), 0.01f) << x << "," << z;
        Vec3 e{-0.5f, 1, 0.25f, 1};
        engine::normalize3(e, e);
        EXPECT_NEAR(n.x, e.x, 0.01f);
        EXPECT_NEAR(n.z, e.z, 0.01f);
    }
}

TEST(Terrain, MaterialsComeFromTheNearestCornerAndTheSampleGetsAllFour) {
    TerrainSource s = bowlSource(false);
    s.materials.resize(s.heights.size());
    for (int r = 0; r < 33; ++r)
        for (int c = 0; c < 33; ++c)
            s.materials[static_cast<std::size_t>(r * 33 + c)] = static_cast<std::uint8_t>(0x80 | (c + 3 * r));
    auto t = load(s);
    // Cell (4, 6): corners (4, 6) 22, (5, 6) 23, (4, 7) 25, (5, 7) 26.
    const struct {
        float u, w;
        int material;
    } cases[] = {{0.1f, 0.1f, 22}, {0.9f, 0.2f, 23}, {0.2f, 0.9f, 25}, {0.8f, 0.7f, 26}, {0.5f, 0.5f, 22}};
    for (const auto& c : cases) {
        Vec3 p{8.0f + 2 * c.u, 0, 12.0f + 2 * c.w, 1};
        std::uint8_t m = 0;
        t->getHeight(p, nullptr, 0, &m);
        EXPECT_EQ(m, c.material) << c.u << "," << c.w << " (the top bit is not a material bit)";
    }
    TerrainSurfaceQuery q;
    q.position = Vec3{8.5f, 0, 12.5f, 1};
    t->sampleSurface(q);
    EXPECT_EQ(static_cast<std::uint32_t>(q.materialWord), 26u << 24 | 25u << 16 | 23u << 8 | 22u);
    EXPECT_NEAR(q.weights[0], 0.75f * 0.75f, 1e-6f);
    EXPECT_NEAR(q.weights[1], 0.25f * 0.75f, 1e-6f);
    EXPECT_NEAR(q.weights[2], 0.75f * 0.25f, 1e-6f);
    EXPECT_NEAR(q.weights[3], 0.25f * 0.25f, 1e-6f);
    EXPECT_EQ(engine::dominantMaterial(q), 22);
    EXPECT_NEAR(q.position.y, heightAt(*t, 8.5f, 12.5f), 1e-5f);
    EXPECT_EQ(q.position.x, 8.5f) << "the query point stays as given";
}

TEST(Terrain, PointsOutsideTheGroundAreClampedToItsEdge) {
    auto t = load(bowlSource(false));
    EXPECT_NEAR(heightAt(*t, 500.0f, 30.0f), heightAt(*t, 63.99f, 30.0f), 1e-3f);
    EXPECT_NEAR(heightAt(*t, -500.0f, -3.0f), bowl(0, 0), 1e-3f);
    Vec3 p{std::nanf(""), 0, std::nanf(""), 1}, n;
    t->getHeight(p, &n, 0, nullptr);
    EXPECT_NEAR(p.y, bowl(0, 0), 0.01f) << "a point that is not a number lands on the first cell";
    EXPECT_TRUE(std::isfinite(n.y));
}

TEST(Terrain, PlainTerrainsMaySampleEverySecondCell) {
    auto t = load(bowlSource(false), 1);
    EXPECT_EQ(t->sampleStepFlag, 1);
    // A point in cell (3, 5) answers from the 2 x 2 block whose corner 0 is cell (2, 4).
    const float px = 2.0f * 3.4f, pz = 2.0f * 5.8f;
    const Vec3 c[4] = {v(4, bowl(4, 8), 8), v(8, bowl(8, 8), 8), v(4, bowl(4, 12), 12),
                       v(8, bowl(8, 12), 12)};
    const float u = (3.4f - 2) / 2, w = (5.8f - 4) / 2;
    const float expected =
        u + w < 1 ? planeHeight(c[0], c[1], c[2], px, pz) : planeHeight(c[1], c[2], c[3], px, pz);
    EXPECT_NEAR(heightAt(*t, px, pz), expected, 0.003f);
    auto lod = load(bowlSource(true), 1);
    EXPECT_EQ(lod->sampleStepFlag, 0) << "only plain terrains take the step";
}

TEST(TerrainCellCache, ElevenCellsEvictTheFirstAndAQueryKeepsItsCell) {
    auto t = load(bowlSource(false));
    heightAt(*t, 1, 1);
    EXPECT_EQ(t->cacheCursor(), 1);
    heightAt(*t, 1.5f, 1.9f);
    EXPECT_EQ(t->cacheCursor(), 1) << "the same cell is answered from the cache";
    const std::uint32_t first = t->cacheEntry(0).key;
    for (int i = 1; i <= 10; ++i)
        heightAt(*t, 2.0f * i + 1, 1);
    EXPECT_EQ(t->cacheCursor(), 1);
    EXPECT_NE(t->cacheEntry(0).key, first) << "the eleventh cell took the first one's entry";
    heightAt(*t, 1, 1);
    EXPECT_EQ(t->cacheCursor(), 2) << "the first cell is fetched again";
    // A query with neither normal nor material writes only the height.
    Vec3 p{5, 0, 5, 3};
    t->getHeight(p, nullptr, 0, nullptr);
    EXPECT_EQ(p.x, 5.0f);
    EXPECT_EQ(p.z, 5.0f);
    EXPECT_EQ(p.w, 3.0f);
}

TEST(TerrainCellCache, EachTerrainAnswersFromItsOwnCells) {
    auto low = load(engine::terrainFromFunction(17, 17, 1.0f, [](float, float) { return 1.0f; }));
    auto high = load(engine::terrainFromFunction(17, 17, 1.0f, [](float, float) { return 5.0f; }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(heightAt(*low, 3.5f, 3.5f), 1.0f, 1e-4f);
        EXPECT_NEAR(heightAt(*high, 3.5f, 3.5f), 5.0f, 1e-4f);
    }
}

TEST(Terrain, HolesLeaveTheHeightAloneAndPointStraightUp) {
    TerrainSource s = engine::terrainFromFunction(49, 33, 1.0f, bowl);
    s.holes = {{1, 1}};
    auto t = load(s);
    Vec3 p{20, 77, 20, 1}, n;
    std::uint8_t m = 5;
    t->getHeight(p, &n, 0, &m);
    EXPECT_EQ(p.y, 77.0f);
    EXPECT_EQ(m, 5);
    EXPECT_EQ(n.y, 1.0f);
    EXPECT_EQ(n.w, 1.0f);
    EXPECT_EQ(t->cacheEntry(0).state, engine::TerrainCellEntry::Failed);
    TerrainSurfaceQuery q;
    q.position = Vec3{20, 77, 20, 1};
    q.materialWord = 0x01020304;
    q.normal = Vec3{1, 0, 0, 1};
    t->sampleSurface(q);
    EXPECT_EQ(q.position.y, 77.0f);
    EXPECT_EQ(q.materialWord, 0);
    EXPECT_EQ(q.normal.y, 1.0f);
    EXPECT_EQ(q.weights[0], 1.0f) << "the weights are not written";
    EXPECT_EQ(t->cacheCursor(), 2) << "a failed cell is fetched again";
    EXPECT_NEAR(heightAt(*t, 40, 20), bowl(40, 20), 0.01f) << "the leaf beside the hole is there";
}

// A terrain of 257 x 257 samples, 4 ft apart, with hills and a hole.
class TerrainGrid : public ::testing::Test {
protected:
    static float hills(float x, float z) {
        return 60.0f + 25.0f * std::sin(x * 0.013f) * std::cos(z * 0.021f) + 0.02f * x +
               9.0f * std::sin(x * 0.11f + z * 0.07f);
    }
    void SetUp() override {
        source = engine::terrainFromFunction(257, 257, 4.0f, hills);
        source.lod = true;
        source.holes = {{7, 9}};
        source.materials.resize(source.heights.size());
        for (std::size_t i = 0; i < source.materials.size(); ++i)
            source.materials[i] = static_cast<std::uint8_t>(i % 97);
        terrain = load(source);
    }
    float sourceHeight(int x, int z) const {
        return source.heights[static_cast<std::size_t>(z * 257 + x)] / 4.0f;
    }

    TerrainSource source;
    std::unique_ptr<Terrain> terrain;
};

TEST_F(TerrainGrid, LeavesAndCellCornersAgreeWithTheSource) {
    const GridNode* root = terrain->root();
    ASSERT_NE(root, nullptr);
    for (int lz = 0; lz < 16; ++lz) {
        for (int lx = 0; lx < 16; ++lx) {
            const GridNode* leaf = root->findNode(lx * 16, lz * 16);
            if (lx == 7 && lz == 9) {
                EXPECT_EQ(leaf, nullptr);
                continue;
            }
            ASSERT_NE(leaf, nullptr) << lx << "," << lz;
            EXPECT_TRUE(leaf->isLeaf());
            EXPECT_EQ(leaf->x, lx * 16);
            EXPECT_EQ(root->findNode(lx * 16 + 3, lz * 16), nullptr) << "only the lower corner names a leaf";
        }
    }
    EXPECT_EQ(root->findNode(256, 0), nullptr);
    for (int z = 0; z < 256; z += 7) {
        for (int x = 0; x < 256; x += 3) {
            float h[4];
            std::uint8_t m[4];
            Vec3 n[4];
            const int ok = root->getCellCorners(x, z, h, n, m, 1);
            if (x / 16 == 7 && z / 16 == 9) {
                EXPECT_EQ(ok, 0);
                continue;
            }
            ASSERT_EQ(ok, 1) << x << "," << z;
            const int xs[4] = {x, x + 1, x, x + 1}, zs[4] = {z, z, z + 1, z + 1};
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(h[i], sourceHeight(xs[i], zs[i]), 0.002f);
                EXPECT_EQ(m[i], source.materials[static_cast<std::size_t>(zs[i] * 257 + xs[i])]);
                EXPECT_NEAR(engine::length3(n[i]), 1.0f, 0.02f);
            }
        }
    }
    float h[4];
    EXPECT_EQ(root->getCellCorners(256, 0, h, nullptr, nullptr, 1), 0) << "a child index above 15";
    EXPECT_EQ(root->getCellCorners(-1, 0, h, nullptr, nullptr, 1), 0);
}

// The first place where the segment goes through the ground, by dense sampling of the
// points over the grid (not over its holes).
bool sampledCrossing(Terrain& t, const Vec3& a, const Vec3& b, float* tOut) {
    constexpr int Samples = 8000;
    constexpr float None = -12345.0f;
    const auto f = [&](float s, bool* over) {
        Vec3 p{a.x + (b.x - a.x) * s, None, a.z + (b.z - a.z) * s, 1};
        *over = p.x >= 0 && p.z >= 0 && p.x <= t.boundsMax.x && p.z <= t.boundsMax.z;
        if (*over) t.getHeight(p, nullptr, 0, nullptr);
        *over = *over && p.y != None;
        return a.y + (b.y - a.y) * s - p.y;
    };
    bool wasOver = false;
    float previous = f(0, &wasOver);
    for (int i = 1; i <= Samples; ++i) {
        const float s = static_cast<float>(i) / Samples;
        bool over = false;
        const float now = f(s, &over);
        if (over && wasOver && (previous <= 0) != (now <= 0)) {
            float lo = static_cast<float>(i - 1) / Samples, hi = s;
            for (int k = 0; k < 30; ++k) {
                const float mid = (lo + hi) / 2;
                bool midOver = false;
                ((f(mid, &midOver) <= 0) == (previous <= 0) ? lo : hi) = mid;
            }
            *tOut = (lo + hi) / 2;
            return true;
        }
        previous = now;
        wasOver = over;
    }
    return false;
}

void expectRayAgrees(Terrain& t, const Vec3& a, const Vec3& b, const char* what) {
    Vec3 hit;
    const int got = t.rayCast(a, b, &hit, 0, 0, 0);
    float s = 0;
    const bool expected = sampledCrossing(t, a, b, &s);
    if (expected) {
        ASSERT_EQ(got, 1) << what;
        const Vec3 e{a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s, 1};
        const float length = engine::length3(Vec3{b.x - a.x, b.y - a.y, b.z - a.z, 0});
        const float along = engine::length3(Vec3{hit.x - a.x, hit.y - a.y, hit.z - a.z, 0});
        EXPECT_LE(along, s * length + 0.05f) << what << ": no hit after the first crossing";
        if (along > s * length - 0.05f) {
            EXPECT_NEAR(hit.x, e.x, 0.05f) << what;
            EXPECT_NEAR(hit.y, e.y, 0.05f) << what;
            EXPECT_NEAR(hit.z, e.z, 0.05f) << what;
        }
    }
    if (got == 1) {
        EXPECT_NEAR(hit.y, heightAt(t, hit.x, hit.z), 0.02f) << what << ": the hit lies on the ground";
    }
}

TEST_F(TerrainGrid, RayCastsFindTheFirstCrossingOfTheGround) {
    std::mt19937 random(16);
    std::uniform_real_distribution<float> across(-50.0f, 1074.0f), height(0.0f, 140.0f);
    for (int i = 0; i < 150; ++i) {
        const Vec3 a = v(across(random), height(random), across(random));
        const Vec3 b = v(across(random), height(random), across(random));
        expectRayAgrees(*terrain, a, b, "random segment");
    }
    const struct {
        const char* what;
        Vec3 a, b;
    } cases[] = {
        {"along a grid line", v(256, 160, 40), v(256, -10, 900)},
        {"along a leaf border", v(64, 150, 1000), v(64, 10, 10)},
        {"through every vertex", v(0, 150, 0), v(1024, 0, 1024)},
        {"straight down", v(333.3f, 200, 517.9f), v(333.3f, -50, 517.9f)},
        {"straight down on a vertex", v(400, 200, 400), v(400, -50, 400)},
        {"level and low", v(10, 45, 600), v(1010, 45, 600)},
        {"over the hole", v(7 * 64 + 10, 200, 9 * 64 + 30), v(7 * 64 + 12, -50, 9 * 64 + 31)},
    };
    for (const auto& c : cases)
        expectRayAgrees(*terrain, c.a, c.b, c.what);
    Vec3 hit;
    EXPECT_EQ(terrain->rayCast(v(100, 500, 100), v(900, 400, 900), &hit, 0, 0, 0), 0)
        << "all above the ground";
    EXPECT_EQ(terrain->rayCast(v(-500, 50, -50), v(-10, 50, -900), &hit, 0, 0, 0), 0)
        << "all beside the grid";
}

TEST(TerrainSegments, ANearlyLevelSegmentMeetsAPlaneWhereItShould) {
    const auto ramp = [](float x, float) { return 10.0f + 0.1f * x; };
    auto t = load(engine::terrainFromFunction(65, 65, 2.0f, ramp));
    // From 0.02 ft above the ground to 0.02 ft below it over 100 ft: it crosses half way.
    const Vec3 a = v(14, ramp(14, 0) + 0.02f, 33.3f), b = v(114, ramp(114, 0) - 0.02f, 33.3f);
    Vec3 hit;
    ASSERT_EQ(t->rayCast(a, b, &hit, 0, 0, 0), 1);
    EXPECT_NEAR(hit.x, 64.0f, 0.5f);
    EXPECT_NEAR(hit.y, ramp(hit.x, 0), 0.002f);
    EXPECT_NEAR(hit.z, 33.3f, 1e-3f);
}

TEST(TerrainSegments, FlatGroundIsHitAndItsPatchesFound) {
    auto t = load(engine::terrainFromFunction(65, 65, 2.0f, [](float, float) { return 5.0f; }));
    Vec3 hit;
    ASSERT_EQ(t->rayCast(v(30, 50, 30), v(30, -50, 30), &hit, 0, 0, 0), 1) << "straight down";
    EXPECT_NEAR(hit.y, 5.0f, 1e-3f);
    ASSERT_EQ(t->rayCast(v(10, 20, 10), v(90, -20, 50), &hit, 0, 0, 0), 1) << "slanting";
    EXPECT_NEAR(hit.x, 40.0f, 0.5f); // y 5 three eighths of the way
    EXPECT_EQ(t->rayCast(v(10, 20, 10), v(90, 6, 50), &hit, 0, 0, 0), 0) << "above it all the way";
    const engine::GridNode* found[4] = {};
    int count = 4;
    ASSERT_EQ(t->collectPatchesAlongSegment(v(40, 50, 40), v(40, -50, 40), found, &count), 1);
    EXPECT_EQ(count, 1);
}

TEST_F(TerrainGrid, PatchesAlongASegmentAreTheLeavesItCrossesInOrder) {
    std::mt19937 random(61);
    std::uniform_real_distribution<float> across(-100.0f, 1124.0f);
    const GridNode* patches[64];
    for (int i = 0; i < 100; ++i) {
        // Level, between the lowest and the highest point: the clip leaves x and z alone.
        const Vec3 a = v(across(random), 70, across(random)), b = v(across(random), 70, across(random));
        int count = 64;
        const int ok = terrain->collectPatchesAlongSegment(a, b, patches, &count);
        // The leaves whose square the segment passes through, with where it enters them.
        std::vector<std::pair<float, int>> expected;
        for (int lz = 0; lz < 16; ++lz) {
            for (int lx = 0; lx < 16; ++lx) {
                if (lx == 7 && lz == 9) continue;
                const float x0 = lx * 64.0f, z0 = lz * 64.0f;
                float t0 = 0, t1 = 1;
                const auto slab = [&](float s, float d, float lo, float hi) {
                    if (d == 0) return s > lo && s < hi;
                    float p = (lo - s) / d, q = (hi - s) / d;
                    if (p > q) std::swap(p, q);
                    t0 = std::max(t0, p), t1 = std::min(t1, q);
                    return t0 < t1;
                };
                if (slab(a.x, b.x - a.x, x0, x0 + 64) && slab(a.z, b.z - a.z, z0, z0 + 64) && t1 - t0 > 1e-4f)
                    expected.emplace_back(t0, lz * 16 + lx);
            }
        }
        std::sort(expected.begin(), expected.end());
        if (expected.empty()) {
            EXPECT_EQ(count, 0);
            continue;
        }
        ASSERT_EQ(ok, 1);
        ASSERT_EQ(count, static_cast<int>(expected.size())) << i;
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(patches[k]->x / 16 + 16 * (patches[k]->z / 16),
                      expected[static_cast<std::size_t>(k)].second);
        }
    }
    int capacity = 3;
    ASSERT_EQ(terrain->collectPatchesAlongSegment(v(2, 100, 2), v(1020, 0, 30), patches, &capacity), 1);
    EXPECT_EQ(capacity, 3) << "no more than the capacity";
}

// Every leaf the frustum holds within the draw distance, nearest first, each once.
void expectVisibleLeaves(Terrain& t, const engine::SearchCamera& camera, float drawDistance) {
    t.collectVisiblePatches(camera, drawDistance);
    std::set<const GridNode*> listed;
    float previous = -1;
    for (const GridNode* n : t.visiblePatches()) {
        EXPECT_TRUE(listed.insert(n).second) << "listed once";
        EXPECT_GE(n->distance, previous) << "nearest first";
        previous = n->distance;
    }
    std::set<const GridNode*> expected;
    const auto walk = [&](const GridNode& n, auto&& self) -> void {
        if (n.isLeaf()) {
            int bits = 0;
            if (engine::testBoxAgainstFrustum(&camera.viewProjection, &n.boxCentre, &n.boxHalf, &bits) &&
                n.distance < drawDistance)
                expected.insert(&n);
            return;
        }
        for (int j = 0; j < 256; ++j)
            if (const GridNode* c = n.child(j)) self(*c, self);
    };
    walk(*t.root(), walk);
    std::set<const GridNode*> listedLeaves;
    for (const GridNode* n : listed)
        if (n->isLeaf()) listedLeaves.insert(n);
    EXPECT_EQ(listedLeaves, expected);
}

TEST_F(TerrainGrid, TheVisibilityWalkListsTheLeavesInViewNearestFirst) {
    const engine::SearchCamera camera = scene_test::lookingAt(v(-100, 200, -100), v(500, 0, 500), 60.0f);
    expectVisibleLeaves(*terrain, camera, 10000.0f);
    EXPECT_GT(terrain->visiblePatches().size(), 20u);
    const std::size_t all = terrain->visiblePatches().size();
    expectVisibleLeaves(*terrain, camera, 500.0f);
    EXPECT_LT(terrain->visiblePatches().size(), all) << "patches beyond the draw distance are left out";
    const engine::SearchCamera away = scene_test::lookingAt(v(-100, 200, -100), v(-900, 200, -900), 60.0f);
    terrain->collectVisiblePatches(away, 10000.0f);
    EXPECT_TRUE(terrain->visiblePatches().empty());
}

TEST(TerrainVisibility, AWholeTerrainInViewStopsAt4000Patches) {
    TerrainSource s = engine::terrainFromFunction(1025, 1025, 1.0f, [](float, float) { return 0.0f; });
    auto t = load(s);
    const engine::SearchCamera above =
        scene_test::lookingAt(v(512, 3000, 511), v(512, 0, 512), 90.0f, 10000.0f);
    t->collectVisiblePatches(above, 100000.0f);
    EXPECT_EQ(t->visiblePatches().size(), 4000u);
}

} // namespace
