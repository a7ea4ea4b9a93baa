// The generators behind the content: the noise, procedural textures that repeat without a
// seam, model shapes wound the side the device draws, the nodes they hang on, the bodies'
// rays and planes, and their strips.
#include "engine/core/math/gradient_noise.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_shape_kind.h"
#include "engine/physics/collision_shapes.h"
#include "platform/os/random.h"
#include "tools/content_build/model_source.h"
#include "tools/content_build/noise_field.h"
#include "tools/content_build/texture_recipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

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
// Whether every triangle of the positions faces away from the middle of those of its side of
// x = 0 (both sides together when split is false).
void expectOutward(const std::vector<Vec3>& positions, const std::vector<std::uint16_t>& triangles,
                   bool split, const char* what) {
    for (int side : {-1, 1}) {
        Vec3 middle{0, 0, 0, 1};
        int count = 0;
        const auto mine = [&](std::size_t t) {
            const float x =
                positions[triangles[t]].x + positions[triangles[t + 1]].x + positions[triangles[t + 2]].x;
            return !split || (x > 0) == (side > 0);
        };
        for (std::size_t t = 0; t < triangles.size(); t += 3)
            if (mine(t))
                for (std::size_t k = t; k < t + 3; ++k) {
                    middle += positions[triangles[k]];
                    ++count;
                }
        ASSERT_GT(count, 0) << what;
        middle *= 1.0f / static_cast<float>(count);
        for (std::size_t t = 0; t < triangles.size(); t += 3) {
            if (!mine(t)) continue;
            const Vec3& a = positions[triangles[t]];
            const Vec3& b = positions[triangles[t + 1]];
            const Vec3& c = positions[triangles[t + 2]];
            Vec3 e1{b.x - a.x, b.y - a.y, b.z - a.z, 0}, e2{c.x - a.x, c.y - a.y, c.z - a.z, 0}, n;
            n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x, 0};
            const Vec3 out{(a.x + b.x + c.x) / 3 - middle.x, (a.y + b.y + c.y) / 3 - middle.y,
                           (a.z + b.z + c.z) / 3 - middle.z, 0};
            EXPECT_GT(engine::dot3(n, out), 0.0f) << what << ", triangle " << t / 3;
        }
        if (!split) break;
    }
}

TEST(ContentModels, ShapesFaceOutwardTurnedOrNot) {
    const char* parts[] = {"box size 2,3,4 at 1,1.5,0",
                           "wedge size 4,2,6 at 0,1,0",
                           "roof size 3,2,5 at 0,1,2",
                           "cylinder size 2,4,2 at 0,2,0 sides 7",
                           "wedge size 4,2,6 at 3,1,-2 turn 30",
                           "box size 2,1,3 at 1,1,1 pitch 20 roll 35 turn 60",
                           "cylinder size 2,1,1.5 at 0,1,0 axis x taper 0.5",
                           "cylinder size 1,1,3 axis z taper 0 sides 9 pitch -30",
                           "tube from 0,0,0 to 2,3,1 diameter 0.5 sides 6",
                           "tube from 1,1,1 to 1,-2,1 diameter 0.3",
                           "sphere size 2,3,4 at 0,2,0 sides 10",
                           "prism outline 0,0,2,0,3,1,1,2 width 1.5 at 0,0,1 roll 90"};
    for (const char* p : parts) {
        const ModelMesh mesh = buildModelMesh(shapes(p));
        const ModelMesh::Surface& s = mesh.surfaces[0];
        ASSERT_FALSE(s.triangles.empty()) << p;
        expectOutward(s.positions, s.triangles, false, p);
    }
    // A mirrored part is two parts, each facing out of itself.
    const char* mirrored[] = {"box size 1,2,1 at 2,1,0 turn 20 mirror yes",
                              "tube from 0.5,0,0 to 2,1,3 diameter 0.4 mirror yes",
                              "prism outline 0,0,2,0,1,2 width 0.5 at 1.5,0,0 mirror yes"};
    for (const char* p : mirrored) {
        const ModelMesh mesh = buildModelMesh(shapes(p));
        const ModelMesh::Surface& s = mesh.surfaces[0];
        EXPECT_FLOAT_EQ(mesh.low.x, -mesh.high.x) << p;
        expectOutward(s.positions, s.triangles, true, p);
    }
}

// A tube's ends lie at its two points, its sides the diameter from its axis.
TEST(ContentModels, ATubeRunsBetweenItsPoints) {
    const ModelMesh mesh = buildModelMesh(shapes("tube from 1,0,0 to 1,4,3 diameter 1 sides 16"));
    float nearest = 10, farthest = 0;
    for (const Vec3& p : mesh.surfaces[0].positions) {
        // Distance from the axis through (1,0,0) along (0,0.8,0.6).
        const Vec3 d{p.x - 1, p.y, p.z, 0};
        const float along = d.y * 0.8f + d.z * 0.6f;
        EXPECT_GE(along, -1e-4f);
        EXPECT_LE(along, 5.0001f);
        const float off = std::sqrt(std::max(0.0f, engine::dot3(d, d) - along * along));
        if (off > 1e-3f) nearest = std::min(nearest, off);
        farthest = std::max(farthest, off);
    }
    EXPECT_NEAR(farthest, 0.5f, 1e-4f);
    EXPECT_GT(nearest, 0.45f);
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
    EXPECT_EQ(top, 4); // the face's two triangles share its four corners
    EXPECT_FLOAT_EQ(highU - lowU, 0.5f);
    EXPECT_FALSE(modelCollision(m, mesh).empty());
    m.collisionMaterial = -1;
    EXPECT_TRUE(modelCollision(m, mesh).empty());
}

// A readable part shows its texture once across each face one period square, wherever it
// stands, read left to right and top down from outside: on both sides of a mirrored plate, at
// the back and the front, on a node away from the model's origin.
TEST(ContentModels, AReadablePlateShowsItsTextureOnceReadFromOutsideOnEverySide) {
    const struct {
        const char* part;
        int axis;   // the axis the faces looked at look along
        int across; // the axis the texture runs across, left to right, seen from +axis
    } cases[] = {
        {"box size 0.04,1.25,1.25 at -2.12,1.875,-0.625 mirror yes", 0, 2},
        {"box size 1.2,1.2,0.04 at 0.3,3.6,-3.7", 2, 0},
        {"node plate at 5,2,1\nbox size 0.04,2.4,2.4 at -3.73,8.4,1.2 mirror yes", 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        const ModelSource m = shapes((std::string("material p period ") +
                                      (std::string(c.part).find("2.4") != std::string::npos    ? "2.4"
                                       : std::string(c.part).find("1.25") != std::string::npos ? "1.25"
                                                                                               : "1.2") +
                                      " readable yes\n" + c.part + "\n")
                                         .c_str());
        const engine::GeometryFileSource file = modelGeometry(m, buildModelMesh(m));
        int faces = 0;
        for (const engine::GeometrySurfaceSource& g : file.levels[0].geometries)
            for (int side : {-1, 1}) {
                float lowAcross = 1e9f, highAcross = -1e9f, top = -1e9f;
                std::vector<std::size_t> on;
                for (std::size_t i = 0; i < g.positions.size(); ++i) {
                    const float n[3] = {g.normals[i].x, g.normals[i].y, g.normals[i].z};
                    if (n[c.axis] * float(side) < 0.99f) continue;
                    const float p[3] = {g.positions[i].x, g.positions[i].y, g.positions[i].z};
                    // A mirrored plate's faces on this side of the model only.
                    on.push_back(i);
                    lowAcross = std::min(lowAcross, p[c.across]);
                    highAcross = std::max(highAcross, p[c.across]);
                    top = std::max(top, p[1]);
                }
                for (std::size_t i : on) {
                    const float p[3] = {g.positions[i].x, g.positions[i].y, g.positions[i].z};
                    const float u = g.texCoords[i][0], v = g.texCoords[i][1];
                    EXPECT_GE(u, -1e-4f);
                    EXPECT_LE(u, 1.0f + 1e-4f);
                    EXPECT_NEAR(v, p[1] >= top - 1e-4f ? 0.0f : 1.0f, 1e-4f) << "top down";
                    // Seen from +axis along x, +z runs to the left; along z, +x to the right.
                    // Seen from -axis the other way.
                    const bool leftEdge = (c.axis == 0) == (side > 0) ? p[c.across] >= highAcross - 1e-4f
                                                                      : p[c.across] <= lowAcross + 1e-4f;
                    EXPECT_NEAR(u, leftEdge ? 0.0f : 1.0f, 1e-4f) << "left to right, side " << side;
                }
                faces += on.empty() ? 0 : 1;
            }
        EXPECT_GE(faces, 2) << "both faces of the plate";
    }
}

// Parts hang on their nodes and are written where the nodes rest; each geometry's data block
// names its node, so that the game draws it where the node is.
TEST(ContentModels, NodesCarryTheirPartsInTheirOwnFrames) {
    ModelSource m;
    std::string error;
    ASSERT_TRUE(
        parseModelSource("model\nmaterial a\nbox size 2,1,2 at 0,1,0\nmaterial b\n"
                         "box size 1,1,1 at 0,3,0\n"
                         "node Arm at 1,1,0\nmaterial a\ntube from 0,0,0 to 2,0,0 diameter 0.2\n"
                         "node Wheel at 3,1,0 parent Arm\nmaterial b period 1\n"
                         "cylinder size 0.5,2,2 axis x\n"
                         "node Shaft at 1,2,0 up 1,0,0\nmaterial a\ncylinder size 0.2,2,0.2 at 0,1,0\n"
                         "on Arm\nmaterial a\nbox size 0.2,0.2,0.2 at 2,0,0\n",
                         m, &error))
        << error;
    m.name = "rig";
    ASSERT_EQ(m.nodes.size(), 4u);
    EXPECT_EQ(m.nodes[2].parent, m.findNode("Arm"));
    const ModelMesh mesh = buildModelMesh(m);
    const engine::GeometryFileSource file = modelGeometry(m, mesh);
    ASSERT_EQ(file.nodes.size(), 4u);
    EXPECT_EQ(file.nodes[0].name, "rig");
    EXPECT_EQ(file.nodes[2].name, "Wheel");
    EXPECT_EQ(file.nodes[2].parent, 1);
    // Local matrices: the wheel 2 ft along its arm, the shaft turned so that its y is +x.
    EXPECT_FLOAT_EQ(file.nodes[2].local.m[3][0], 2.0f);
    EXPECT_FLOAT_EQ(file.nodes[2].local.m[3][1], 0.0f);
    EXPECT_FLOAT_EQ(file.nodes[3].local.m[1][0], 1.0f);
    EXPECT_FLOAT_EQ(file.nodes[3].local.m[2][2], 1.0f);
    EXPECT_FLOAT_EQ(file.nodes[3].local.m[0][1], -1.0f);
    // Each node's own bounds in its own frame: the wheel about its hub.
    EXPECT_FLOAT_EQ(file.nodes[2].centre.y, 0.0f);
    EXPECT_FLOAT_EQ(file.nodes[2].halfExtent.y, 1.0f);
    EXPECT_FLOAT_EQ(file.nodes[2].halfExtent.x, 0.25f);
    // One geometry per node and material, in node order; the second part of material a is
    // in slot 0 again, and the part added "on Arm" joins the arm's geometry.
    ASSERT_EQ(file.levels[0].geometries.size(), 5u);
    EXPECT_EQ(file.flagsA, 3);
    EXPECT_EQ(file.blockIndices, (std::vector<std::uint8_t>{0, 0, 1, 2, 3}));
    ASSERT_EQ(file.blocks.size(), 4u);
    EXPECT_EQ(file.blocks[2], (std::vector<std::uint8_t>{2, 0, 0, 0}));
    const auto& g = file.levels[0].geometries;
    EXPECT_EQ(g[0].materialSlot, 0u);
    EXPECT_EQ(g[1].materialSlot, 1u);
    EXPECT_EQ(g[2].materialSlot, 0u);
    EXPECT_EQ(g[3].materialSlot, 1u);
    const auto box = [](const engine::GeometrySurfaceSource& s) {
        Vec3 lo = s.positions[0], hi = s.positions[0];
        for (const Vec3& p : s.positions) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z), 1};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z), 1};
        }
        return std::pair<Vec3, Vec3>{lo, hi};
    };
    // Written where the nodes rest: the wheel round (3, 1, 0), the shaft from (1, 2, 0) along +x.
    const auto [wheelLow, wheelHigh] = box(g[3]);
    EXPECT_NEAR(wheelLow.x, 2.75f, 1e-5f);
    EXPECT_NEAR(wheelHigh.y, 2.0f, 1e-5f);
    const auto [shaftLow, shaftHigh] = box(g[4]);
    EXPECT_NEAR(shaftLow.x, 1.0f, 1e-5f);
    EXPECT_NEAR(shaftHigh.x, 3.0f, 1e-5f);
    EXPECT_NEAR(shaftHigh.y - shaftLow.y, 0.2f, 1e-5f);
    const auto [armLow, armHigh] = box(g[2]);
    EXPECT_NEAR(armHigh.x, 3.1f, 1e-5f);
    // The wheel's texture repeats every foot: its 2 ft face spans two repeats.
    float lowU = 10, highU = -10;
    for (std::size_t i = 0; i < g[3].positions.size(); ++i)
        if (g[3].normals[i].x > 0.99f) {
            lowU = std::min(lowU, g[3].texCoords[i][0]);
            highU = std::max(highU, g[3].texCoords[i][0]);
        }
    EXPECT_NEAR(highU - lowU, 2.0f, 1e-4f);
    // A model of one node keeps the plain layout.
    const ModelSource plain = shapes("box size 1,1,1\n");
    EXPECT_EQ(modelGeometry(plain, buildModelMesh(plain)).flagsA, 0);
}

// A body's rays reach from its box's centre to its corners and faces; its planes are the box's
// faces, looking out of it.
TEST(ContentModels, ABodysRaysAndPlanesFollowItsBoxes) {
    ModelSource m;
    std::string error;
    ASSERT_TRUE(
        parseModelSource("model body 7\nbody size 2,4,6 at 0,3,1\nmaterial a\nbox size 1,1,1\n", m, &error))
        << error;
    const std::vector<std::uint8_t> rays = modelBodyRays(m), planes = modelBodyPlanes(m);
    ASSERT_FALSE(rays.empty());
    ASSERT_FALSE(planes.empty());
    engine::CollisionObject* shape = engine::createCollisionObjectFromMemory(rays, nullptr, "rays", 0);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->shapeKind, engine::ShapeRaySet);
    shape->release();
    shape = engine::createCollisionObjectFromMemory(planes, nullptr, "planes", 0);
    auto* walls = dynamic_cast<engine::CollisionFinitePlane*>(shape);
    ASSERT_NE(walls, nullptr);
    ASSERT_EQ(walls->planeCount(), 6);
    for (int i = 0; i < 6; ++i) {
        const auto& p = walls->plane(i);
        Vec3 middle{0, 0, 0, 1};
        for (const Vec3& c : p.localCorners)
            middle += c;
        middle *= 0.25f;
        const Vec3 out{middle.x, middle.y - 3, middle.z - 1, 0};
        EXPECT_GT(engine::dot3(p.normal, out), 0.0f) << "plane " << i;
    }
    shape->release();
    const ModelSource none = shapes("box size 1,1,1\n");
    EXPECT_TRUE(modelBodyRays(none).empty());
    EXPECT_TRUE(modelBodyPlanes(none).empty());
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

namespace content {
namespace {

// Every vehicle's far levels: each drawn from farther off, with fewer triangles, the same
// nodes and the same outline as the near level.
TEST(ContentModels, VehiclesDrawCoarserLevelsFartherOff) {
    int withLevels = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(KESTRUN_CONTENT) + "/common/vehicles")) {
        if (entry.path().extension() != ".model") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ModelSource m;
        std::string error;
        ASSERT_TRUE(parseModelSource(text, m, &error)) << error;
        m.name = entry.path().stem().string();
        const ModelMesh mesh = buildModelMesh(m);
        const std::vector<FarLevel> far = vehicleFarLevels(m);
        const engine::GeometryFileSource file = modelGeometry(m, mesh, far);
        ASSERT_EQ(file.levels.size(), far.size() + 1);
        if (far.size() >= 2) ++withLevels;
        const auto extent = [](const engine::GeometryLevelSource& level, std::size_t& triangles) {
            Vec3 low{1e9f, 1e9f, 1e9f, 1}, high{-1e9f, -1e9f, -1e9f, 1};
            triangles = 0;
            for (const engine::GeometrySurfaceSource& g : level.geometries) {
                for (const Vec3& p : g.positions) {
                    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z), 1};
                    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z), 1};
                }
                for (const auto& strip : g.strips)
                    triangles += drawn(strip).size();
            }
            return std::pair{low, high};
        };
        std::size_t nearTriangles = 0, previous = 0;
        const auto [nearLow, nearHigh] = extent(file.levels[0], nearTriangles);
        previous = nearTriangles;
        std::size_t geometries = file.levels[0].geometries.size();
        for (std::size_t i = 1; i < file.levels.size(); ++i) {
            SCOPED_TRACE(i);
            // The level before is drawn up to this one's distance, and each is farther.
            EXPECT_FLOAT_EQ(file.levels[i - 1].threshold * FarLevelFocal, far[i - 1].distance);
            if (i >= 2) {
                EXPECT_GT(far[i - 1].distance, far[i - 2].distance);
            }
            std::size_t triangles = 0;
            const auto [low, high] = extent(file.levels[i], triangles);
            EXPECT_LT(triangles, previous);
            previous = triangles;
            // The outline stays within three pixels at the level's distance.
            const float most = 3 * far[i - 1].distance / FarLevelFocal;
            EXPECT_LE(std::fabs(low.x - nearLow.x), most);
            EXPECT_LE(std::fabs(low.y - nearLow.y), most);
            EXPECT_LE(std::fabs(low.z - nearLow.z), most);
            EXPECT_LE(std::fabs(high.x - nearHigh.x), most);
            EXPECT_LE(std::fabs(high.y - nearHigh.y), most);
            EXPECT_LE(std::fabs(high.z - nearHigh.z), most);
            geometries += file.levels[i].geometries.size();
        }
        // The farthest level is drawn whatever the distance.
        EXPECT_EQ(file.levels.back().threshold, 0.0f);
        if (m.nodes.size() > 1) {
            ASSERT_EQ(file.blockIndices.size(), geometries);
            for (std::uint8_t b : file.blockIndices)
                EXPECT_LT(b, m.nodes.size());
        }
    }
    EXPECT_GE(withLevels, 5) << "the cars have no far levels";
}

// Round parts keep as many sides as hold them within a pixel of round at the distance, and
// parts under three pixels go, unless none would be left.
TEST(ContentModels, CoarserModelsKeepTheirLookWithinAPixel) {
    const ModelSource m =
        shapes("cylinder size 2.3,2.3,1 axis z sides 16\ntube from 0,0,0 to 0,0.1,0 diameter 0.05 sides 8\n"
               "sphere size 0.3,0.3,0.3 sides 12\n");
    struct Case {
        float distance;
        std::size_t parts;
        int wheelSides;
    };
    // A pixel is 0.046 ft at 35 ft, 0.118 at 90, 0.26 at 200; the wheel's radius 1.15 ft.
    const Case cases[] = {{0, 3, 16}, {35, 2, 12}, {90, 1, 7}, {200, 1, 5}, {2000, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        const ModelSource coarse = coarserModel(m, c.distance);
        ASSERT_EQ(coarse.parts.size(), c.parts);
        EXPECT_EQ(coarse.parts[0].sides, c.wheelSides);
    }
    EXPECT_EQ(coarserModel(m, 35).parts[1].sides, 4); // the sphere, 0.15 ft round
    // Every part too small: all of them stay, with the fewest sides.
    const ModelSource small = shapes("sphere size 0.1,0.1,0.1 sides 12\nbox size 0.1,0.1,0.1\n");
    const ModelSource far = coarserModel(small, 1.0e6f);
    ASSERT_EQ(far.parts.size(), 2u);
    EXPECT_EQ(far.parts[0].sides, 3);
}

// Two triangles of a face go on in one strip without repeats, whatever corner they start at.
TEST(ContentModels, StripsRunThroughEachFaceWithoutJoins) {
    const ModelMesh mesh = buildModelMesh(shapes("box size 1,1,1\n"));
    const engine::GeometryFileSource file = modelGeometry(shapes("box size 1,1,1\n"), mesh);
    ASSERT_EQ(file.levels[0].geometries.size(), 1u);
    const std::vector<std::uint16_t>& strip = file.levels[0].geometries[0].strips[0];
    EXPECT_EQ(drawn(strip).size(), 12u);
    // Six faces of four corners, five joins of at most three repeats.
    EXPECT_LE(strip.size(), 6u * 4u + 5u * 3u);
}

} // namespace
} // namespace content
