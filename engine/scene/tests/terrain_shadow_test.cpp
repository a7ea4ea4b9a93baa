// Shadows on the terrain: which patches a shadow volume covers and the camera sees, when a
// shadow is too small to draw, and the colour and coordinates the receiver lays on them.
#include "engine/scene/terrain_shadow.h"

#include "engine/scene/grid_node.h"
#include "engine/scene/terrain.h"
#include "engine/scene/tests/scene_test_support.h"
#include "engine/scene/tests/terrain_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using engine::GridNode;
using engine::ShadowProjection;
using engine::TerrainShadow;
using engine::Vec3;
using scene_test::v;

float hills(float x, float z) {
    return 60.0f + 10.0f * std::sin(x * 0.013f) * std::cos(z * 0.021f);
}

class TerrainShadows : public ::testing::Test {
protected:
    void SetUp() override {
        engine::TerrainSource s = engine::terrainFromFunction(257, 257, 4.0f, hills);
        s.lod = true;
        terrain = scene_test::load(s);
        see(scene_test::lookingAt(v(320, 300, 100), v(320, 60, 320), 90, 5000));
        shadow.casterCentre = v(320, 80, 320);
        shadow.position = v(320, 200, 320);
        shadow.forward = Vec3{0, -1, 0, 0};
        shadow.up = Vec3{0, 0, 1, 0};
        shadow.scaledRadius = 10;
        // Looking down, the texture spans the 20 feet about the caster in x and z.
        shadow.worldToTexture.m[0][0] = 0.05f;
        shadow.worldToTexture.m[1][1] = 0.0f;
        shadow.worldToTexture.m[2][1] = -0.05f;
        shadow.worldToTexture.m[2][2] = 0.0f;
    }
    void see(const engine::SearchCamera& camera) {
        view = camera;
        engine::TerrainView tv;
        tv.camera = &view;
        terrain->prepareView(tv);
        terrain->rebuildDirtyPatches();
    }
    std::set<std::pair<int, int>> received(TerrainShadow& r) {
        std::set<std::pair<int, int>> out;
        for (const GridNode* p : r.patches()) {
            out.insert({p->x, p->z});
        }
        return out;
    }

    std::unique_ptr<engine::Terrain> terrain;
    engine::SearchCamera view;
    ShadowProjection shadow;
};

TEST_F(TerrainShadows, ADirectionalShadowFallsOnThePatchesUnderItThatTheCameraSees) {
    std::unique_ptr<TerrainShadow> r(TerrainShadow::setup(terrain.get(), &shadow, "shadow"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->materialName, "shadowLOD");
    ASSERT_EQ(r->update(view), 1);
    EXPECT_EQ(r->gridRect[0], 64);
    EXPECT_EQ(r->gridRect[1], 80);
    ASSERT_EQ(r->isReceiving(), 1);
    EXPECT_EQ(received(*r), (std::set<std::pair<int, int>>{{64, 64}, {80, 64}, {64, 80}, {80, 80}}));
    // Looking away: the patches are not drawn this frame, so the shadow draws nothing.
    see(scene_test::lookingAt(v(320, 300, 100), v(320, 300, -900), 60, 5000));
    r->update(view);
    EXPECT_EQ(r->isReceiving(), 0);
    EXPECT_TRUE(r->patches().empty());
    EXPECT_EQ(TerrainShadow::setup(terrain.get(), nullptr, "shadow"), nullptr) << "no shadow, no receiver";
}

TEST_F(TerrainShadows, OnlyThePatchesUnderTheShadowsTextureAreReceived) {
    // A low sun over a terrain with a deep pit in a far corner: the rectangle runs along the
    // light through all the terrain's depth, but the shadow falls only where the texture
    // lies on the ground beside the caster.
    engine::TerrainSource pitted = engine::terrainFromFunction(257, 257, 4.0f, [](float x, float z) {
        return hills(x, z) - (x > 1000 && z > 1000 ? 600.0f : 0.0f);
    });
    pitted.lod = true;
    terrain = scene_test::load(pitted);
    see(view);
    const float a = std::sqrt(0.5f);
    shadow.casterCentre = v(352, 80, 352);
    shadow.forward = Vec3{a, -a, 0, 0};
    shadow.up = Vec3{a, a, 0, 0};
    const engine::Matrix4 slanted = [&] {
        engine::Matrix4 m;
        // u along the light's right (0, 0, -1), v along its up, over 20 feet.
        m.m[2][0] = -0.05f;
        m.m[0][1] = a * 0.05f;
        m.m[1][1] = a * 0.05f;
        m.m[0][0] = m.m[2][2] = 0.0f;
        return m;
    }();
    const float nan = std::nanf("");
    engine::Matrix4 notANumber = slanted;
    notANumber.m[0][1] = nan;
    const struct {
        const char* what;
        engine::Matrix4 matrix;
        std::set<int> columns; // the patches' x; all at z 80
    } cases[] = {
        {"a slanted light", slanted, {80, 96}},
        {"a texture matrix that is not a number", notANumber, {}},
    };
    for (const auto& c : cases) {
        shadow.worldToTexture = c.matrix;
        std::unique_ptr<TerrainShadow> r(TerrainShadow::setup(terrain.get(), &shadow, "shadow"));
        ASSERT_EQ(r->update(view), 1) << c.what;
        EXPECT_GE(r->gridRect[1] - r->gridRect[0], 64) << c.what << ": the rectangle runs on";
        EXPECT_EQ(r->isReceiving(), c.columns.empty() ? 0 : 1) << c.what;
        std::set<int> columns;
        for (const auto& [x, z] : received(*r)) {
            EXPECT_EQ(z, 80) << c.what;
            columns.insert(x);
        }
        EXPECT_TRUE(std::includes(c.columns.begin(), c.columns.end(), columns.begin(), columns.end()))
            << c.what;
        EXPECT_EQ(columns.count(80), c.columns.count(80)) << c.what << ": the caster's own patch";
    }
}

TEST_F(TerrainShadows, AShadowOutsideTheViewIsDroppedThoughItsPatchIsSeen) {
    // The shadow lies in the corner of its patch, 20 feet across.
    shadow.casterCentre = v(330, 80, 330);
    const struct {
        const char* what;
        Vec3 target;
        int result;
    } cases[] = {
        {"looking at the shadow", v(330, 60, 330), 1},
        {"looking at the far corner of its patch", v(378, 60, 378), 0},
    };
    for (const auto& c : cases) {
        see(scene_test::lookingAt(v(c.target.x - 5, 120, c.target.z - 5), c.target, 20, 5000));
        std::unique_ptr<TerrainShadow> r(TerrainShadow::setup(terrain.get(), &shadow, "shadow"));
        ASSERT_EQ(r->update(view), 1) << c.what;
        EXPECT_EQ(r->isReceiving(nullptr), 1) << c.what << ": its patch is drawn";
        EXPECT_EQ(received(*r).count({80, 80}), 1u) << c.what;
        EXPECT_EQ(r->isReceiving(&view), c.result) << c.what;
        EXPECT_EQ(r->patches().empty(), c.result == 0) << c.what;
    }
}

TEST_F(TerrainShadows, APointLightShadowTooSmallOnTheScreenIsDropped) {
    shadow.cameraKind = ShadowProjection::KindPoint;
    shadow.farDistance = 150;
    const struct {
        const char* what;
        float width;
        int result;
    } cases[] = {{"a wide shadow", 128, 1}, {"one of a pixel or so", 0.02f, 0}};
    for (const auto& c : cases) {
        shadow.textureWidth = c.width;
        std::unique_ptr<TerrainShadow> r(TerrainShadow::setup(terrain.get(), &shadow, "shadow"));
        EXPECT_EQ(r->update(view), c.result) << c.what;
        EXPECT_EQ(r->bigEnough, c.result == 1) << c.what;
        if (c.result == 1) {
            EXPECT_GT(r->screenRect[1] - r->screenRect[0], 10.0f) << c.what;
            EXPECT_EQ(r->isReceiving(), 1) << c.what;
        }
    }
}

TEST_F(TerrainShadows, TheReceiverFadesTheShadowAndLightsOnlyWhatFacesIt) {
    shadow.fade[0] = 5;
    shadow.fade[1] = 0;
    shadow.fade[2] = 10;
    shadow.intensity = 200;
    shadow.colour[0] = 51;
    shadow.worldToTexture = engine::Matrix4{};
    shadow.worldToTexture.m[0][0] = 0.01f;
    shadow.worldToTexture.m[2][1] = 0.02f;
    std::unique_ptr<TerrainShadow> r(TerrainShadow::setup(terrain.get(), &shadow, "shadow"));
    r->update(view);
    r->isReceiving();
    EXPECT_EQ(r->render3D(), 1);
    ASSERT_TRUE(r->queued());
    const TerrainShadow::Tweak& t = r->tweak();
    EXPECT_FLOAT_EQ(t.matrix.m[3][0], 0.5f);
    EXPECT_FLOAT_EQ(t.matrix.m[3][1], 0.5f);
    EXPECT_NEAR(t.colour[3], 0.5f * 200 / 255, 1e-4f);
    EXPECT_FLOAT_EQ(t.colour[0], 0.2f);
    ASSERT_FALSE(r->patches().empty());
    const auto& patch = static_cast<const engine::DrawableGridNode&>(*r->patches()[0]);
    std::vector<engine::TerrainVertex> out;
    r->receiverVertices(patch, out);
    ASSERT_EQ(out.size(), patch.lod->buffers.vertices.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const engine::TerrainVertex& in = patch.lod->buffers.vertices[i];
        const float alpha = std::max(0.0f, in.ny) * t.colour[3];
        EXPECT_NEAR(static_cast<float>(out[i].colour >> 24), alpha * 255, 0.51f);
        EXPECT_EQ(out[i].colour >> 16 & 0xFF, 51u);
        EXPECT_NEAR(out[i].u0, (in.x - 320) * 0.01f + 0.5f, 1e-4f);
        EXPECT_NEAR(out[i].v0, (in.z - 320) * 0.02f + 0.5f, 1e-4f);
        EXPECT_EQ(out[i].u1, 0.0f);
        EXPECT_EQ(out[i].x, in.x);
    }
    TerrainShadow::terrainShadowSwitch = false;
    EXPECT_EQ(r->render3D(), 0);
    TerrainShadow::terrainShadowSwitch = true;
    shadow.hasCasters = false;
    EXPECT_EQ(r->render3D(), 1);
    EXPECT_FALSE(r->queued()) << "nothing to cast: nothing queued";
}

TEST(TerrainShadowPlain, APlainTerrainKeepsItsReceiverButQueuesNothing) {
    engine::TerrainSource s = engine::terrainFromFunction(33, 33, 2.0f, [](float, float) { return 1.0f; });
    auto terrain = scene_test::load(s);
    ShadowProjection shadow;
    std::unique_ptr<TerrainShadow> r(TerrainShadow::setup(terrain.get(), &shadow, "shadow"));
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->materialName.empty());
    EXPECT_EQ(r->render3D(), 1);
    EXPECT_FALSE(r->queued());
}

} // namespace
