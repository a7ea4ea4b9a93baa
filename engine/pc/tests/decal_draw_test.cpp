// Dynamic projected textures: when the decal gathers its triangles again, how far off its
// detail value falls, what it makes without collision, and a decal projected onto the
// triangles of a mesh drawn headless, handed in or gathered from a collision mesh through the
// query, with a sphere handed in or its own in the world's zone; the dynamic shadow
// receiver's decal and projector.
#include "engine/pc/dynamic_projected_texture.h"
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/physics/collision_file_writer.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_query.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/sphere_contact_set.h"
#include "engine/render/projected_shadow.h"
#include "engine/scene/basic_scene.h"
#include "engine/world/quad_tree.h"
#include "engine/world/search_list.h"
#include "engine/world/search_node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace pc {
namespace {

using namespace platform;
using engine::Vec3;
using platform::test::Bgra;
using platform::test::nearRgb;

// The camera's transform; the texture coordinates the world point through the projection
// matrix of registers -84 to -81; the decal's colour.
constexpr const char* kDecalProgram = R"(void main() {
    vec4 p = vec4(aPosition.xyz, 1.0);
    gl_Position = vec4(dot(p, reg(-72)), dot(p, reg(-71)), dot(p, reg(-70)), dot(p, reg(-69)));
    vec2 t = p.x * reg(-84).xy + p.y * reg(-83).xy + p.z * reg(-82).xy + reg(-81).xy;
    oTexCoord[0] = vec4(t, 0.0, 1.0);
    oDiffuse = aColor0;
}
)";

class DecalDraw : public test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        MaterialPassDesc p;
        p.vertexShaderName = "dxvshadowreceiver.xvu";
        p.pixelShaderName = "dxpixelshaderps2_10000000000000000.xpu";
        p.textureMaps = {{"spot", 0, 0}};
        const auto set = [&p](const char* key, std::uint32_t v) {
            p.renderStates[std::size_t(engine::renderStateKeyIndex(key))] = v;
        };
        set("CULLMODE", std::uint32_t(Cull::None));
        set("FOGENABLE", 0);
        set("ZENABLE", 0);
        set("ALPHABLENDENABLE", 1);
        set("SRCBLEND", std::uint32_t(Blend::SrcAlpha));
        set("DESTBLEND", std::uint32_t(Blend::InvSrcAlpha));
        MaterialFileDesc m;
        m.passes = {p};
        content->addMaterial("decal.dxm", m);
        content->add({{"shaders\\dxvshadowreceiver.xvu", engine::test::bytesOf(kDecalProgram)},
                      {"shaders\\dxpixelshaderps2_10000000000000000.xpu", {0, 0, 0, 0}},
                      // White and opaque in its middle half, clear around it.
                      {"spot.dxt", test::argbTexture(16, 16, [](std::uint32_t x, std::uint32_t y) {
                           return x >= 4 && x < 12 && y >= 4 && y < 12 ? 0xFFFFFFFFu : 0x00FFFFFFu;
                       })}});
        content->tables.materials.add("decal", nullptr);
        camera->setClipPlanes(1.0f, 1000.0f);
    }
    engine::SearchNode* collisionZone = nullptr;
    void TearDown() override {
        if (collisionZone) collisionZone->release();
        SceneDraw::TearDown();
    }
    // The 12-foot square around the origin as a collision mesh of our writer's, with the type
    // bits given, a static entry of the collision zone.
    std::unique_ptr<engine::CollisionObject> collisionSquare(std::uint32_t typeBits) {
        const std::vector<Vec3> corners{{-6, 0, -6, 1}, {-6, 0, 6, 1}, {6, 0, -6, 1}, {6, 0, 6, 1}};
        std::unique_ptr<engine::CollisionObject> square(engine::createCollisionObjectFromMemory(
            engine::writeCollisionMesh(engine::buildCollisionMeshSource(corners, {0, 1, 2, 2, 1, 3}), 2,
                                       false),
            nullptr, "square.col", 7));
        if (!square) return nullptr;
        square->setTransform(nullptr);
        square->typeBits = typeBits;
        collisionZone = new engine::SearchNode(true);
        auto* tree = new engine::QuadTree(Vec3{-100, 0, -100, 1}, Vec3{100, 0, 100, 1}, 8.0f);
        collisionZone->setStaticSearchMethod(tree);
        tree->release();
        auto* moving = new engine::SearchList(16);
        collisionZone->setDynamicSearchMethod(moving);
        moving->release();
        square->addToSearchNode(collisionZone, engine::SearchStatic, false);
        return square;
    }
    // Far from the square the query finds nothing; over it, the square's two triangles.
    void expectGatheredOnlyOverTheSquare(DynamicProjectedTexture& decal) {
        const struct {
            const char* what;
            Vec3 where;
            int triangles;
        } moves[] = {{"far from the square", {60, 1, 60, 1}, 0}, {"over the square", {0, 1, 0, 1}, 2}};
        for (const auto& c : moves) {
            SCOPED_TRACE(c.what);
            decal.forceRebuild = 1;
            EXPECT_EQ(decal.move(c.where), 1);
            EXPECT_EQ(decal.triangles().count(), c.triangles);
            EXPECT_FLOAT_EQ(decal.collisionSphere()->position.x, c.where.x)
                << "the query searches where the decal is";
        }
    }
    // The decal rebuilt from its triangles, drawn over white with the spot projected from
    // above onto the 12-foot square around the origin.
    void expectTheSpotOnTheSquare(DynamicProjectedTexture& decal) {
        decal.rebuild();
        // The texture over x and z from -4 to 4: its opaque middle from -2 to 2.
        engine::Matrix4& m = decal.matrices[1];
        m = engine::IdentityMatrix4;
        m.m[0][0] = 0.125f;
        m.m[1][1] = 0.0f;
        m.m[2][1] = -0.125f;
        m.m[3][0] = m.m[3][1] = 0.5f;
        loadAndRegister();
        target->clearColour = 0xFFFFFFFF;
        lookFrom(Vec3{0, 8, -8, 1});
        ASSERT_EQ(target->beginScene(), 1);
        decal.render3D();
        decal.queue();
        ASSERT_EQ(target->renderQueue(), 1);
        // Colour 10 at alpha 60 over white where the texture is opaque; nothing elsewhere.
        const int shaded = int(std::lround(255 * (1 - 60 / 255.0) + 10 * 60 / 255.0));
        EXPECT_TRUE(nearRgb(pixel(16, 16), {shaded, shaded, shaded, 0}, 4));
        EXPECT_TRUE(nearRgb(pixel(22, 16), {255, 255, 255, 0}));
    }
};

TEST_F(DecalDraw, ADecalGathersAgainOnlyAfterAQuarterOfItsRadius) {
    DynamicProjectedTexture decal;
    ASSERT_EQ(decal.setup("decal", 0, 12.0f, 12.0f, 60, 1, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(decal.blockCount, 22) << "60 triangles make 22 blocks";
    EXPECT_FALSE(decal.collides()) << "no sphere and no query without collision";
    EXPECT_EQ(decal.move(Vec3{10, 0, 0, 1}), 1);
    const struct {
        float x;
        int gathers;
    } moves[] = {{12.9f, 0}, {13.0f, 1}, {13.5f, 0}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.x);
        EXPECT_EQ(decal.move(Vec3{m.x, 0, 0, 1}), m.gathers);
    }
    EXPECT_EQ(decal.triangles().count(), 0) << "no terrain grid, no collision: nothing gathered";
    decal.forceRebuild = 1;
    EXPECT_EQ(decal.move(Vec3{13.1f, 0, 0, 1}), 1) << "a forced rebuild gathers whatever the move";
}

TEST_F(DecalDraw, TheDetailValueFallsOffWithTheDrawingCamerasDistance) {
    DynamicProjectedTexture decal;
    ASSERT_EQ(decal.setup("decal", 0, 8.0f, 10.0f, 60, 1, nullptr, nullptr, nullptr), 1);
    const struct {
        float distance, value;
    } cases[] = {{0.0f, 600.0f}, {60.0f, 301.5f}, {120.0f, 3.0f}, {300.0f, 3.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        const Vec3 at{0, 0, -c.distance, 1};
        camera->setPose(&at, nullptr, nullptr, nullptr, nullptr);
        decal.render3D();
        EXPECT_NEAR(decal.tuning[3], c.value, 1e-3f);
        EXPECT_EQ(decal.furtherVector[0], 1.0f);
    }
}

TEST_F(DecalDraw, ARebuildWritesAtMost500Triangles) {
    engine::SphereContactSet set;
    set.allocate(600, 1, 0.0f);
    for (int i = 0; i < 510; ++i) {
        const Vec3 corners[3] = {{float(i), 0, 0, 1}, {float(i) + 1, 0, 0, 1}, {float(i), 0, 1, 1}};
        ASSERT_EQ(set.append(corners, nullptr), 1);
    }
    DynamicProjectedTexture decal;
    ASSERT_EQ(decal.setup("decal", 0, 8.0f, 10.0f, 600, 1, nullptr, nullptr, &set), 1);
    decal.rebuild();
    EXPECT_EQ(decal.stagedVertexCount(), 1500);
    EXPECT_FALSE(decal.isDirty());
}

TEST_F(DecalDraw, ADecalIsProjectedOntoTheTrianglesOfAMesh) {
    // A mesh's two triangles: a square of 12 feet on the ground.
    engine::SphereContactSet set;
    set.allocate(8, 1, 0.0f);
    const Vec3 a{-6, 0, -6, 1}, b{6, 0, -6, 1}, c{6, 0, 6, 1}, d{-6, 0, 6, 1};
    const Vec3 first[3] = {a, b, c}, second[3] = {a, c, d};
    set.append(first, nullptr);
    set.append(second, nullptr);
    auto* decal = new DynamicProjectedTexture;
    ASSERT_EQ(decal->setup("decal", 0, 8.0f, 10.0f, 60, 1, nullptr, nullptr, &set), 1);
    decal->decalColour[0] = decal->decalColour[1] = decal->decalColour[2] = 10;
    decal->decalColour[3] = 60;
    expectTheSpotOnTheSquare(*decal);
    decal->release();
}

TEST_F(DecalDraw, ADecalGathersTheTrianglesOfACollisionMeshThroughTheQuery) {
    std::unique_ptr<engine::CollisionObject> square = collisionSquare(1);
    ASSERT_NE(square, nullptr);
    // The decal's sphere starts far from the square, as a shadow's casters would.
    engine::SphereCollisionObject sphere;
    sphere.setSphere(Vec3{60, 1, 60, 1}, 8.0f, nullptr);
    sphere.setTransform(nullptr);
    sphere.addToSearchNode(collisionZone, engine::SearchStatic, false);
    engine::CollisionQuery query;
    query.allocate(8, 20.0f, 0.0f);
    query.usePairRule = 0;
    auto* decal = new DynamicProjectedTexture;
    ASSERT_EQ(decal->setup("decal", 0, 8.0f, 10.0f, 60, 0, &query, &sphere, nullptr), 1);
    ASSERT_TRUE(decal->collides());
    decal->decalColour[0] = decal->decalColour[1] = decal->decalColour[2] = 10;
    decal->decalColour[3] = 60;
    expectGatheredOnlyOverTheSquare(*decal);
    expectTheSpotOnTheSquare(*decal);
    decal->release();
    sphere.removeFromSearch();
}

TEST_F(DecalDraw, ADecalPlacesItsOwnSphereInZoneZeroAndGathersTheMeshThroughIt) {
    // The square is a dynamic object of a world of one zone; the decal makes its own
    // sphere and query.
    std::unique_ptr<engine::CollisionObject> square =
        collisionSquare(engine::collisionTypeRegistry().getTypeBit("DYNAMICOBJECT"));
    ASSERT_NE(square, nullptr);
    auto* renderZone = new engine::SearchNode(true);
    auto* drawn = new engine::SearchList(16);
    renderZone->setDynamicSearchMethod(drawn);
    drawn->release();
    engine::BasicScene world(true);
    world.addZone(renderZone, collisionZone);
    auto* decal = new DynamicProjectedTexture;
    ASSERT_EQ(decal->setup("decal", 0, 8.0f, 10.0f, 60, 0, nullptr, nullptr, nullptr), 1);
    ASSERT_TRUE(decal->collides());
    ASSERT_NE(decal->registration(), nullptr);
    EXPECT_EQ(decal->registration()->node, renderZone) << "the decal is a dynamic entry of zone 0";
    EXPECT_EQ(decal->searchFlags & (engine::SearchFlagCollectable | engine::SearchFlagDrawn), 0)
        << "no search finds or draws it";
    engine::SphereCollisionObject* sphere = decal->collisionSphere();
    EXPECT_EQ(sphere->parent(), decal);
    EXPECT_EQ(sphere->eventMask(), 0u);
    EXPECT_FALSE(sphere->hasFlag(engine::CollisionObject::FlagCollidable))
        << "nothing collides with the probe";
    decal->decalColour[0] = decal->decalColour[1] = decal->decalColour[2] = 10;
    decal->decalColour[3] = 60;
    expectGatheredOnlyOverTheSquare(*decal);
    ASSERT_NE(sphere->registration(), nullptr);
    EXPECT_EQ(sphere->registration()->node, collisionZone);
    EXPECT_FLOAT_EQ(decal->registration()->lastCentre.x, 0.0f) << "its entry follows the decal";
    expectTheSpotOnTheSquare(*decal);
    decal->release();
    renderZone->release();
}

TEST_F(DecalDraw, TheDynamicReceiverProjectsFromTheLightThroughItsDecal) {
    DynamicShadowReceiver alone(true);
    EXPECT_EQ(alone.setup(nullptr, "decal"), nullptr);
    engine::ProjectedShadow shadow(true);
    shadow.init("shadowCaster1");
    DynamicShadowReceiver receiver(true);
    ASSERT_EQ(receiver.setup(&shadow, "decal"), &receiver);
    ASSERT_EQ(shadow.receivers.size(), 1u);
    EXPECT_EQ(receiver.decal->decalColour[3], 60);
    EXPECT_EQ(receiver.decal->decalColour[2], 10);
    EXPECT_EQ(receiver.decal->radius, 12.0f);
    EXPECT_EQ(receiver.decal->blockCount, 22);
    EXPECT_TRUE(receiver.decal->collides());
}

} // namespace
} // namespace pc
