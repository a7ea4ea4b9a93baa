// The generators behind the content: the noise, procedural textures that repeat without a
// seam, model shapes wound the side the device draws, and their strips.
#include "engine/core/math/gradient_noise.h"
#include "platform/os/random.h"
#include "tools/content_build/model_source.h"
#include "tools/content_build/noise_field.h"
#include "tools/content_build/texture_recipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace content {
namespace {

using engine::Vec3;

TEST(ContentNoise, SeedsGiveTheirOwnFieldWhateverRanBefore) {
    prepareNoise();
    const NoiseField a(NoiseSettings{4, 0.5f, 7}), b(NoiseSettings{4, 0.5f, 8});
    double sum = 0, squares = 0, differ = 0;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        const float x = 0.37f * static_cast<float>(i % 71), y = 0.29f * static_cast<float>(i / 71);
        const float v = a.at(x, y);
        ASSERT_LE(std::fabs(v), 1.0f);
        sum += v;
        squares += v * v;
        differ += std::fabs(v - b.at(x, y));
    }
    EXPECT_LT(std::fabs(sum / n), 0.1);
    EXPECT_NEAR(std::sqrt(squares / n), 0.33, 0.08) << "the field's spread is not a third";
    EXPECT_GT(differ / n, 0.1) << "two seeds give the same field";
    // The engine's noise tables rebuilt from another seed, then prepared again.
    const float before = a.at(3.3f, 4.4f);
    platform::seedRandom(12345);
    engine::buildNoiseTables();
    EXPECT_NE(NoiseField(NoiseSettings{4, 0.5f, 7}).at(3.3f, 4.4f), before);
    prepareNoise();
    EXPECT_EQ(NoiseField(NoiseSettings{4, 0.5f, 7}).at(3.3f, 4.4f), before);
}

TEST(ContentNoise, SineAndCosineAgreeWithTheLibraryAllRound) {
    for (double a : {0.0, 0.3, -0.3, 1.5707963267948966, 2.5, -2.9, 3.14159, 4.0, -7.5, 100.0, 1e4}) {
        float s = 0, c = 0;
        exactSinCos(a, s, c);
        EXPECT_NEAR(s, std::sin(a), 1e-6) << a;
        EXPECT_NEAR(c, std::cos(a), 1e-6) << a;
    }
}

// The mean absolute step between neighbouring texels along x: inside the tile, and across
// its edge to the next repeat.
void steps(const std::vector<std::uint8_t>& bgra, std::uint32_t w, std::uint32_t h, double& inside,
           double& across) {
    inside = across = 0;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const int a = bgra[(y * w + x) * 4 + 1], b = bgra[(y * w + (x + 1) % w) * 4 + 1];
            (x + 1 == w ? across : inside) += std::abs(a - b);
        }
    inside /= static_cast<double>((w - 1) * h);
    across /= static_cast<double>(h);
}

TEST(ContentTextures, NoiseRepeatsWithoutASeam) {
    prepareNoise();
    TextureRecipe r;
    std::string error;
    ASSERT_TRUE(parseTextureRecipe("texture size 64 format argb mips no\nfill colour 128,128,128\n"
                                   "noise amount 90 features 3 stretch 2 octaves 3 seed 5\n",
                                   r, &error));
    const std::vector<std::uint8_t> image = drawRecipe(r);
    double inside = 0, across = 0;
    steps(image, r.width, r.height, inside, across);
    EXPECT_GT(inside, 0.5) << "no noise drawn";
    EXPECT_LT(across, 2.0 * inside + 1.0);
    // The same across rows: transpose and measure again.
    std::vector<std::uint8_t> turned(image.size());
    for (std::uint32_t y = 0; y < r.height; ++y)
        for (std::uint32_t x = 0; x < r.width; ++x)
            std::copy_n(&image[(y * r.width + x) * 4], 4, &turned[(x * r.height + y) * 4]);
    steps(turned, r.height, r.width, inside, across);
    EXPECT_LT(across, 2.0 * inside + 1.0);
}

TEST(ContentTextures, LayersPaintInOrder) {
    prepareNoise();
    TextureRecipe r;
    std::string error;
    ASSERT_TRUE(
        parseTextureRecipe("texture size 8 format argb mips no\ngradient from 0,0,0 to 200,100,50 along x\n"
                           "stripes colour 10,20,30,40 count 2 width 0.25 along y\n",
                           r, &error));
    const std::vector<std::uint8_t> t = drawRecipe(r);
    const auto texel = [&](int x, int y) {
        return std::vector<int>(&t[(y * 8 + x) * 4], &t[(y * 8 + x) * 4] + 4);
    };
    // Row 0 lies in a stripe (bytes blue, green, red, alpha); row 2 shows the gradient.
    EXPECT_EQ(texel(3, 0), (std::vector<int>{30, 20, 10, 40}));
    EXPECT_EQ(texel(0, 2), (std::vector<int>{3, 6, 13, 255}));
    EXPECT_EQ(texel(7, 2), (std::vector<int>{47, 94, 188, 255}));
    // Stored with every mip level, DXT1 blocks of the same size.
    r.code = engine::CodeDxt1;
    r.mips = true;
    const engine::TextureFileImage stored = recipeTexture(r);
    ASSERT_EQ(stored.levels.size(), 4u);
    EXPECT_EQ(stored.levels[3].width, 1u);
    EXPECT_EQ(stored.levels[0].bytes.size(), 32u);
}

TEST(ContentTextures, ASpotFadesFromItsCentreToWhatLiesBelow) {
    TextureRecipe r;
    std::string error;
    ASSERT_TRUE(parseTextureRecipe("texture size 16 format argb mips no\nfill colour 0,0,0,0\n"
                                   "spot colour 200,100,50,255 radius 0.5\n",
                                   r, &error))
        << error;
    const std::vector<std::uint8_t> t = drawRecipe(r);
    const auto alpha = [&](int x, int y) { return int(t[(y * 16 + x) * 4 + 3]); };
    // Near the centre nearly the spot, at the corners what was below, falling in between.
    EXPECT_GT(alpha(8, 8), 245);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(15, 0), 0);
    EXPECT_GT(alpha(8, 8), alpha(11, 8));
    EXPECT_GT(alpha(11, 8), alpha(14, 8));
    EXPECT_EQ(int(t[(8 * 16 + 8) * 4 + 2]) > 190, true); // red
}

ModelSource shapes(const char* parts) {
    ModelSource m;
    std::string error;
    EXPECT_TRUE(parseModelSource(std::string("model collision 3\nmaterial a\n") + parts, m, &error)) << error;
    return m;
}

// Each triangle faces away from the middle of its convex part.
TEST(ContentModels, ShapesFaceOutwardTurnedOrNot) {
    const char* parts[] = {"box size 2,3,4 at 1,1.5,0", "wedge size 4,2,6 at 0,1,0",
                           "roof size 3,2,5 at 0,1,2", "cylinder size 2,4,2 at 0,2,0 sides 7",
                           "wedge size 4,2,6 at 3,1,-2 turn 30"};
    for (const char* p : parts) {
        const ModelMesh mesh = buildModelMesh(shapes(p));
        const ModelMesh::Surface& s = mesh.surfaces[0];
        ASSERT_FALSE(s.triangles.empty()) << p;
        Vec3 middle{0, 0, 0, 1};
        for (const Vec3& v : s.positions)
            middle += v;
        middle *= 1.0f / static_cast<float>(s.positions.size());
        for (std::size_t t = 0; t < s.triangles.size(); t += 3) {
            const Vec3& a = s.positions[s.triangles[t]];
            const Vec3& b = s.positions[s.triangles[t + 1]];
            const Vec3& c = s.positions[s.triangles[t + 2]];
            Vec3 e1{b.x - a.x, b.y - a.y, b.z - a.z, 0}, e2{c.x - a.x, c.y - a.y, c.z - a.z, 0}, n;
            n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x, 0};
            const Vec3 out{(a.x + b.x + c.x) / 3 - middle.x, (a.y + b.y + c.y) / 3 - middle.y,
                           (a.z + b.z + c.z) / 3 - middle.z, 0};
            EXPECT_GT(engine::dot3(n, out), 0.0f) << p << ", triangle " << t / 3;
        }
    }
}

TEST(ContentModels, TheModelFileHoldsItsBoundsMaterialsAndCollision) {
    ModelSource m = shapes("box size 2,2,2 at 0,1,0\nmaterial b\nbox size 1,1,1 at 3,0.5,0 turn 90\n");
    m.name = "pair";
    const ModelMesh mesh = buildModelMesh(m);
    const engine::GeometryFileSource file = modelGeometry(m, mesh);
    EXPECT_EQ(file.nodes[0].name, "pair");
    EXPECT_FLOAT_EQ(file.nodes[0].centre.x, 1.25f);
    EXPECT_FLOAT_EQ(file.nodes[0].halfExtent.x, 2.25f);
    EXPECT_FLOAT_EQ(file.nodes[0].halfExtent.y, 1.0f);
    EXPECT_EQ(file.materials, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(file.levels.size(), 1u);
    ASSERT_EQ(file.levels[0].geometries.size(), 2u);
    EXPECT_EQ(file.levels[0].geometries[1].materialSlot, 1u);
    // Every vertex has its face's outward unit normal, and texture coordinates repeating
    // every 4 ft: the top of the first box (y = 2) runs over half a repeat across its 2 ft.
    for (const engine::GeometrySurfaceSource& g : file.levels[0].geometries) {
        ASSERT_EQ(g.normals.size(), g.positions.size());
        ASSERT_EQ(g.texCoords.size(), g.positions.size());
    }
    const engine::GeometrySurfaceSource& first = file.levels[0].geometries[0];
    float lowU = 10, highU = -10;
    int top = 0;
    for (std::size_t i = 0; i < first.positions.size(); ++i) {
        const engine::Vec3& n = first.normals[i];
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f);
        if (first.positions[i].y > 1.99f && n.y > 0.99f) {
            ++top;
            lowU = std::min(lowU, first.texCoords[i][0]);
            highU = std::max(highU, first.texCoords[i][0]);
        }
    }
    EXPECT_EQ(top, 6);
    EXPECT_FLOAT_EQ(highU - lowU, 0.5f);
    EXPECT_FALSE(modelCollision(m, mesh).empty());
    m.collisionMaterial = -1;
    EXPECT_TRUE(modelCollision(m, mesh).empty());
}

// The triangles a strip draws, each by its vertices in drawing order starting at the
// smallest, degenerate ones left out.
std::multiset<std::array<std::uint16_t, 3>> drawn(const std::vector<std::uint16_t>& strip) {
    std::multiset<std::array<std::uint16_t, 3>> out;
    for (std::size_t k = 0; k + 2 < strip.size(); ++k) {
        std::array<std::uint16_t, 3> t =
            k % 2 == 0 ? std::array<std::uint16_t, 3>{strip[k], strip[k + 1], strip[k + 2]}
                       : std::array<std::uint16_t, 3>{strip[k + 1], strip[k], strip[k + 2]};
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        out.insert(t);
    }
    return out;
}

TEST(ContentModels, StripsDrawEveryTriangleOnceTheSameWayRound) {
    const std::vector<std::vector<std::uint16_t>> lists = {
        {0, 1, 2},
        {0, 1, 2, 2, 1, 3},          // a quad: the second continues the strip
        {0, 1, 2, 3, 4, 5, 6, 7, 8}, // apart: joined by repeats
        {0, 1, 2, 0, 2, 3, 4, 5, 6, 1, 3, 2},
    };
    for (const auto& list : lists) {
        std::vector<std::uint16_t> triangles = list;
        std::multiset<std::array<std::uint16_t, 3>> expected;
        for (std::size_t t = 0; t < triangles.size(); t += 3) {
            std::array<std::uint16_t, 3> tri{triangles[t], triangles[t + 1], triangles[t + 2]};
            std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());
            expected.insert(tri);
        }
        EXPECT_EQ(drawn(stripFromTriangles(triangles)), expected);
    }
    EXPECT_EQ(stripFromTriangles({0, 1, 2, 2, 1, 3}).size(), 4u);
    // A whole model's surface.
    const ModelMesh mesh = buildModelMesh(shapes("cylinder size 2,2,2 at 0,1,0 sides 5"));
    std::multiset<std::array<std::uint16_t, 3>> expected;
    const auto& t = mesh.surfaces[0].triangles;
    for (std::size_t i = 0; i < t.size(); i += 3) {
        std::array<std::uint16_t, 3> tri{t[i], t[i + 1], t[i + 2]};
        std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());
        expected.insert(tri);
    }
    EXPECT_EQ(drawn(stripFromTriangles(t)), expected);
}

} // namespace
} // namespace content
