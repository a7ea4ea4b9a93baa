// An object's projected shadow on a receiver, drawn headless: a floor that receives shadows
// lies under two casters lit from straight above, which the shadow draws into its render
// texture through its camera; the object receiver gathers the floor from the camera's zone
// and draws it again with the receiver material, whose program maps the world onto that
// texture through the shadow's matrix and takes the shadow's alpha. Floors that are too far
// from the casters, or that do not receive shadows, are left out.
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/pc/tests/shadow_caster_content.h"
#include "engine/pc/xbox_object_shadow.h"
#include "engine/pc/xbox_shadow_caster.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/render/light_manager.h"
#include "engine/render/projected_shadow.h"
#include "engine/render/renderable_object.h"
#include "engine/world/search_list.h"
#include "engine/world/search_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

using namespace platform;
using engine::Vec3;
using platform::test::Bgra;
using platform::test::nearRgb;

// The floor: its transform and a texture's colour.
constexpr const char* kFloorProgram = R"(void main() {
    vec4 p = vec4(aPosition.xyz, 1.0);
    gl_Position = vec4(dot(p, reg(-72)), dot(p, reg(-71)), dot(p, reg(-70)), dot(p, reg(-69)));
    oTexCoord[0] = vec4(0.5, 0.5, 0.0, 1.0);
}
)";
// The receiver: the world point (the floor sits at the origin) from the casters' centre of
// register -35 through the shadow matrix of registers -84 to -81, and the shadow colour of -33.
constexpr const char* kReceiverProgram = R"(void main() {
    vec4 p = vec4(aPosition.xyz, 1.0);
    gl_Position = vec4(dot(p, reg(-72)), dot(p, reg(-71)), dot(p, reg(-70)), dot(p, reg(-69)));
    vec3 d = p.xyz - reg(-35).xyz;
    vec2 t = d.x * reg(-84).xy + d.y * reg(-83).xy + d.z * reg(-82).xy + reg(-81).xy;
    oTexCoord[0] = vec4(t, 0.0, 1.0);
    oDiffuse = reg(-33);
}
)";

MaterialPassDesc pass(const char* vertex, const char* pixel, const char* texture, bool blended) {
    MaterialPassDesc p;
    p.vertexShaderName = vertex;
    p.pixelShaderName = pixel;
    p.textureMaps = {{texture, 0, 0}};
    const auto set = [&p](const char* key, std::uint32_t v) {
        p.renderStates[std::size_t(engine::renderStateKeyIndex(key))] = v;
    };
    set("CULLMODE", std::uint32_t(Cull::None));
    set("FOGENABLE", 0);
    set("ALPHABLENDENABLE", blended ? 1 : 0);
    set("SRCBLEND", std::uint32_t(Blend::SrcAlpha));
    set("DESTBLEND", std::uint32_t(Blend::InvSrcAlpha));
    if (blended) set("ZFUNC", std::uint32_t(Cmp::LessEqual));
    return p;
}

class ObjectShadowDraw : public test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        engine::GeometryFileSource floor;
        floor.nodes[0].halfExtent = Vec3{10, 0.01f, 10, 1};
        floor.nodes[0].radius = 14.2f;
        floor.materials = {"floor"};
        floor.levels = {engine::GeometryLevelSource{0.0f, {engine::boxSurface(10, 0.01f, 10, 0)}}};
        engine::GeometryFileSource rider;
        rider.nodes[0].halfExtent = Vec3{1.5f, 1.5f, 1.5f, 1};
        rider.nodes[0].radius = 2.6f;
        rider.materials = {"floor"};
        rider.levels = {engine::GeometryLevelSource{0.0f, {engine::boxSurface(1.5f, 1.5f, 1.5f, 0)}}};
        MaterialFileDesc floorMaterial, receiverMaterial;
        floorMaterial.passes = {pass("dxvfiltertexture.xvu", "dxpfiltersimple.xpu", "white", false)};
        receiverMaterial.passes = {pass("dxvshadowreceiver.xvu", "dxpixelshaderps2_10000000000000000.xpu",
                                        test::ShadowTexture, true)};
        content->add(
            {{"floor.dxg", engine::writeGeometryFile(floor)},
             {"rider.dxg", engine::writeGeometryFile(rider)},
             {"white.dxt", test::argbTexture(2, 2, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFFFu; })},
             {"shaders\\dxvfiltertexture.xvu", engine::test::bytesOf(kFloorProgram)},
             {"shaders\\dxpfiltersimple.xpu", {0, 0, 0, 0}},
             {"shaders\\dxvshadowreceiver.xvu", engine::test::bytesOf(kReceiverProgram)},
             {"shaders\\dxpixelshaderps2_10000000000000000.xpu", {0, 0, 0, 0}}});
        content->addMaterial("floor.dxm", floorMaterial);
        content->addMaterial("shadowReceiver1.dxm", receiverMaterial);
        test::addShadowCaster(*content);

        zone = new engine::SearchNode(true);
        auto* method = new engine::SearchList(16);
        zone->setStaticSearchMethod(method);
        method->release();
        camera->searchNode = zone;

        content->tables.materials.add("floor", nullptr);
        floorModel = engine::createRenderableObject(true);
        ASSERT_NE(floorModel->load("floor", 0, 0), nullptr);
        floorModel->modeFlags |= engine::RenderableObject::ModeShadowReceiver;
        floorModel->insertIntoSearchTree(zone, engine::SearchStatic, false);
        root->addChild(floorModel, engine::EventPrepareGeometry | engine::EventRender3D);
        // Two casters on a diagonal, 2 feet up: their common box is centred over the origin,
        // and a shadow turned or mirrored on its way to the floor lands on the other diagonal.
        for (int i = 0; i < 2; ++i) {
            riders[i] = engine::createRenderableObject(true);
            ASSERT_NE(riders[i]->load("rider", 0, 0), nullptr);
            riders[i]->setLocalPosition(i ? 3.0f : -3.0f, 2.0f, i ? 3.0f : -3.0f);
        }

        shadow = new engine::ProjectedShadow(true);
        shadow->init(test::ShadowCasterMaterial);
        Vec3 position{0, 0, 0, 1}, down{0, -1, 0, 0};
        shadow->setLight(position, down, engine::ShadowProjection::KindDirectional);
        for (engine::RenderableObject* rider : riders)
            shadow->addCaster(rider, 0);
        // The casters themselves are drawn only into the shadow's texture.
        root->addChild(shadow, engine::EventTick | engine::EventPrepareGeometry | engine::EventRender3D);
        receiver = new ObjectShadow(true);
        ASSERT_EQ(receiver->setup(shadow, "shadowReceiver1"), receiver);
        root->addChild(receiver, engine::EventPrepareGeometry | engine::EventRender3D);
        loadAndRegister();
        engine::ProjectedShadow::shadowsBegun = true;
        target->clearColour = 0xFF0000FF;
        camera->setClipPlanes(1.0f, 1000.0f);
        lookFrom(Vec3{0, 8, -8, 1});
    }
    void TearDown() override {
        for (engine::RenderableObject* rider : riders)
            if (rider) rider->release();
        SceneDraw::TearDown();
        zone->release();
    }
    void step() {
        root->tick(0.03f);
        frame();
    }

    engine::SearchNode* zone = nullptr;
    engine::RenderableObject* floorModel = nullptr;
    engine::RenderableObject* riders[2] = {nullptr, nullptr};
    engine::ProjectedShadow* shadow = nullptr;
    ObjectShadow* receiver = nullptr;
};

TEST_F(ObjectShadowDraw, TheCastersDrawnIntoTheShadowDarkenTheReceiverUnderThemOnly) {
    step();
    // 169 of 255: what is left of white under the shadow.
    const int shaded = 255 - 169;
    const struct {
        const char* what;
        float x, z;
        bool under;
    } points[] = {{"under the near caster", -3, -3, true},   {"under the far caster", 3, 3, true},
                  {"between the casters", 0, 0, false},      {"the other diagonal, near", 3, -3, false},
                  {"the other diagonal, far", -3, 3, false}, {"beside the casters", 6, 0, false}};
    for (const auto& p : points) {
        SCOPED_TRACE(p.what);
        const auto [x, y] = onScreen(p.x, 0.0f, p.z);
        const int level = p.under ? shaded : 255;
        EXPECT_TRUE(nearRgb(pixel(x, y), {level, level, level, 0}, 8));
    }
    EXPECT_TRUE(nearRgb(pixel(16, 1), {255, 0, 0, 0})) << "the sky behind the floor";
    const engine::Matrix4& m = receiver->tweak()->shadowMatrix;
    EXPECT_EQ(m.m[3][0], 0.5f);
    EXPECT_NEAR(receiver->tweak()->colour[3], 169.0f / 255.0f, 1e-4f);
    EXPECT_GE(content->tables.cameraNames.find(test::ShadowCasterMaterial), 0);
}

TEST_F(ObjectShadowDraw, EachCasterDrawsItsStripsAsOneListOfWorldTriangles) {
    // The box of six strips moves with its caster; its twelve triangles go in one draw.
    riders[1]->setLocalPosition(3.0f, 2.5f, 4.0f);
    step();
    const Vec3 at[2] = {{-3, 2, -3, 1}, {3, 2.5f, 4, 1}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto* caster = dynamic_cast<XboxShadowCaster*>(shadow->caster(i));
        ASSERT_NE(caster, nullptr);
        const std::vector<float>& p = caster->gatheredPositions();
        const std::vector<std::uint32_t>& t = caster->gatheredTriangles();
        EXPECT_EQ(t.size(), 36u);
        ASSERT_EQ(p.size() % 3, 0u);
        ASSERT_FALSE(p.empty());
        for (std::uint32_t index : t)
            EXPECT_LT(index, p.size() / 3);
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (std::size_t v = 0; v < p.size(); v += 3)
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], p[v + std::size_t(a)]);
                hi[a] = std::max(hi[a], p[v + std::size_t(a)]);
            }
        const float centre[3] = {at[i].x, at[i].y, at[i].z};
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(lo[a], centre[a] - 1.5f, 1e-4f) << a;
            EXPECT_NEAR(hi[a], centre[a] + 1.5f, 1e-4f) << a;
        }
        device_->beginScene();
        const DeviceCounts before = device_->counts();
        EXPECT_EQ(caster->drawGathered(), 1);
        const DeviceCounts sent = device_->counts() - before;
        device_->endScene();
        EXPECT_EQ(sent.draws, 1u);
        EXPECT_EQ(sent.primitives, 12u);
    }
}

TEST_F(ObjectShadowDraw, TheShadowsPreambleRidesOnItsMaterialsPrologueWhileTheShadowLives) {
    engine::SurfaceMaterial* material = content->tables.materials.material(shadow->shadowMaterial);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->prologue, nullptr);
    step();
    EXPECT_EQ(material->prologue->dataItem, shadow->preamble.get()) << "installed before the casters draw";
    EXPECT_EQ(shadow->preamble->shadow, shadow);
    // A use of our own keeps the material once the shadow has given its use back.
    const int row = shadow->shadowMaterial;
    content->tables.materials.addUse(row);
    shadow->release(); // leaves the tree too
    shadow = nullptr;
    EXPECT_EQ(material->prologue->dataItem, nullptr) << "the prologue no longer reaches a freed item";
    step();
    content->tables.materials.releaseObject(row);
}

TEST_F(ObjectShadowDraw, AColouredShadowTintsTheReceiverAtItsIntensity) {
    engine::LightManager lights;
    lights.shadowColourEnabled = 1;
    lights.shadowIntensity = 128.0f;
    const float alpha = 128.0f / 255.0f;
    const struct {
        const char* what;
        float colour[3]; // 0 to 255
    } colours[] = {{"a blue shadow", {0, 0, 255}}, {"an orange shadow", {255, 128, 0}}};
    for (const auto& c : colours) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 3; ++i)
            lights.shadowColour[i] = c.colour[i];
        step();
        // White under the shadow's colour at its intensity.
        const auto blend = [&](float shadowChannel) {
            return int(std::lround(255.0f * (1.0f - alpha) + shadowChannel * alpha));
        };
        const auto [ux, uy] = onScreen(-3.0f, 0.0f, -3.0f);
        EXPECT_TRUE(
            nearRgb(pixel(ux, uy), {blend(c.colour[2]), blend(c.colour[1]), blend(c.colour[0]), 0}, 8))
            << "under the near caster";
        const auto [bx, by] = onScreen(6.0f, 0.0f, 0.0f);
        EXPECT_TRUE(nearRgb(pixel(bx, by), {255, 255, 255, 0}, 8)) << "beside the casters";
        EXPECT_NEAR(receiver->tweak()->colour[2], c.colour[2] / 255.0f, 1e-4f);
        EXPECT_NEAR(receiver->tweak()->colour[3], alpha, 1e-4f);
    }
}

TEST_F(ObjectShadowDraw, TheReceiverIsFoundByItsMaterialsNameWhileItLives) {
    engine::DynamicStringTable& table = content->tables.dynamicObjects;
    const int row = table.find("shadowReceiver1");
    ASSERT_GE(row, 0);
    EXPECT_EQ(receiver->dynamicRow, row);
    EXPECT_EQ(table.column(row, 0), receiver);
    {
        // A second receiver of that name takes the row over; the first, going, leaves it.
        ObjectShadow second(true);
        ASSERT_EQ(second.setup(shadow, "shadowReceiver1"), &second);
        EXPECT_EQ(table.find("shadowReceiver1"), row);
        EXPECT_EQ(table.column(row, 0), &second);
        receiver->release();
        receiver = nullptr;
        EXPECT_EQ(table.column(row, 0), &second);
    }
    EXPECT_EQ(table.column(row, 0), nullptr) << "unregistered when it goes";
}

TEST_F(ObjectShadowDraw, TheShadowFollowsACasterThatMovesAndGoesWithTheReceiver) {
    riders[1]->setLocalPosition(3.0f, 2.0f, -3.0f);
    step();
    const auto level = [&](float x, float z) {
        const auto [px, py] = onScreen(x, 0.0f, z);
        return pixel(px, py).g;
    };
    EXPECT_LT(level(3, -3), 120) << "under the caster where it went";
    EXPECT_GT(level(3, 3), 240) << "where it was";
    // The receiver goes before its shadow: the shadow goes on without it.
    receiver->release(); // leaves the tree too
    receiver = nullptr;
    EXPECT_TRUE(shadow->receivers.empty());
    step();
    EXPECT_GT(level(3, -3), 240) << "no receiver, no shadow on the floor";
}

TEST_F(ObjectShadowDraw, OnlyNearShadowReceivingModelsAreGathered) {
    const struct {
        const char* name;
        bool receives;
        float x;
        int gathered;
    } cases[] = {{"under the casters", true, 0.0f, 1},
                 {"not receiving", false, 0.0f, 0},
                 // Radius 14.2: a centre within sqrt(14.2^2 + 400) = 24.5 feet of the casters'
                 // centre, 2 feet up, receives.
                 {"just within reach", true, 24.3f, 1},
                 {"beyond reach", true, 24.6f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.receives)
            floorModel->modeFlags |= engine::RenderableObject::ModeShadowReceiver;
        else
            floorModel->modeFlags &= std::uint8_t(~engine::RenderableObject::ModeShadowReceiver);
        floorModel->setLocalPosition(c.x, 0.0f, 0.0f);
        shadow->tick(0.03f);
        shadow->prepareGeometry();
        EXPECT_EQ(receiver->receiverCount(), c.gathered);
    }
    ObjectShadow unused(true);
    EXPECT_EQ(unused.setup(nullptr, "shadowReceiver1"), nullptr) << "no shadow, no receiver";
}

} // namespace
} // namespace pc
