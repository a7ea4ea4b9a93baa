// Vegetation drawing: the sprite strip's vertices, shades and fades; plants and ground cover
// drawn headless through the pass list from files our writers made, with their texture
// rectangles, cull distance and fades; the ring of buffers; and a weather box's streaks.
#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/pc/xbox_eco_system.h"
#include "engine/pc/xbox_weather_box.h"
#include "engine/render/distance_fade.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/render/render_scene.h"
#include "engine/scene/eco_system.h"
#include "engine/scene/toy_manager.h"
#include "engine/scene/vegetation_file_writer.h"
#include "engine/scene/weather_box_toy.h"
#include "engine/world/portal.h"
#include "engine/world/visibility_quad_tree.h"

#include <climits>
#include <cmath>
#include <memory>

namespace pc {
namespace {

using namespace platform;
using engine::Vec3;
using platform::test::Bgra;
using platform::test::nearRgb;

// The pixel a world point falls on through a view-projection.
void screenOf(const Vec3& p, const engine::Matrix4& m, int& x, int& y) {
    float c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = p.x * m.m[0][k] + p.y * m.m[1][k] + p.z * m.m[2][k] + m.m[3][k];
    x = int((c[0] / c[3] + 1.0f) * 0.5f * 32.0f);
    y = int((1.0f - c[1] / c[3]) * 0.5f * 32.0f);
}

std::uint32_t alphaOf(const EcoVertex& v) {
    return v.colour >> 24;
}

// Five vertices take fade x 255 / 96; the centre top vertex the fade plus 255 / 96.
TEST(SpriteQuad, FadeBytesGiveTheVertexAlphas) {
    const struct {
        int fade;
        std::uint32_t alpha, centreTop;
    } cases[] = {{0, 0, 2},       {-5, 0, 2},      {48, 127, 50},   {95, 252, 97},   {96, 255, 98},
                 {128, 255, 130}, {253, 255, 255}, {255, 255, 255}, {INT_MIN, 0, 2}, {INT_MAX, 255, 255}};
    const EcoShades shades{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    const float side[2] = {1, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fade);
        EXPECT_EQ(fadeAlpha(c.fade), c.alpha);
        EXPECT_EQ(centreTopAlpha(c.fade), c.centreTop);
        SpriteQuad quad;
        quad.fade = c.fade;
        EcoVertex v[6];
        writeSpriteQuad(v, quad, side, shades);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(alphaOf(v[i]), i == 3 ? c.centreTop : c.alpha) << "vertex " << i;
    }
}

// A sprite is left out once its width, seen from the camera, is under two pixels, however
// tall it is.
TEST(SpriteQuad, ASpriteWhoseWidthIsUnderTwoPixelsIsLeftOut) {
    const struct {
        float distance, width, focal;
        bool culled;
    } cases[] = {
        {100, 1, 200, true}, // 2 pixels: not under them, but the rule takes exactly 2 out too
        {99, 1, 200, false},     {101, 1, 200, true},  {100, 1, 199, true},
        {10, 0.11f, 200, false}, {1000, 50, 0, false}, // no focal length yet: nothing culled
    };
    for (const auto& c : cases)
        EXPECT_EQ(spriteUnderTwoPixels(c.distance, c.width, c.focal), c.culled)
            << c.distance << " " << c.width << " " << c.focal;
}

TEST(SpriteQuad, CornersStandAcrossTheViewWithTheirRectangle) {
    engine::VegetationTypeRecord record = engine::plantType("", "plants.tga", 4.0f, 2.0f);
    record.spriteLeft = 0.25f;
    record.spriteRight = 0.75f;
    record.spritePivot = 0.375f;
    record.spriteTop = 0.0f;
    record.spriteBottom = 0.5f;
    const engine::VegetationType type(record);
    const QuantisedSpriteRect rect = quantiseSpriteRect(type);
    EXPECT_EQ(rect, (QuantisedSpriteRect{8191, 24575, 0, 16383, 12287}));

    SpriteQuad quad;
    quad.base = Vec3{10, 1, 5, 1};
    quad.leftWidth = 1.0f;
    quad.rightWidth = 3.0f;
    quad.bottom = 0.5f;
    quad.top = 4.0f;
    quad.rect = rect;
    quad.fade = 128;
    const EcoShades shades{{0.2f, 0.2f, 0.2f, 1}, {0.6f, 0.6f, 0.6f, 1}, {1, 0.5f, 0, 1}};
    // Looking along -x: the right is toward +z.
    const float side[2] = {0, 1};
    EcoVertex v[6];
    writeSpriteQuad(v, quad, side, shades);
    const struct {
        float x, y, z, u, v;
        std::uint32_t rgb;
    } want[6] = {
        {10, 1.5f, 4, 0.25f, 0.5f, 0x333333},  {10, 5, 4, 0.25f, 0, 0x333333},
        {10, 1.5f, 5, 0.375f, 0.5f, 0x999999}, {10, 5, 5, 0.375f, 0, 0x999999},
        {10, 1.5f, 8, 0.75f, 0.5f, 0xFF7F00},  {10, 5, 8, 0.75f, 0, 0xFF7F00},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].x, want[i].x);
        EXPECT_FLOAT_EQ(v[i].y, want[i].y);
        EXPECT_FLOAT_EQ(v[i].z, want[i].z);
        EXPECT_NEAR(v[i].u, want[i].u, 1e-4f);
        EXPECT_NEAR(v[i].v, want[i].v, 1e-4f);
        EXPECT_EQ(v[i].colour & 0xFFFFFFu, want[i].rgb);
    }
}

TEST(SpriteShades, TheSideTowardTheLightIsLitAndNoLightLeavesTheBase) {
    const float base[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    const float light[4] = {1.0f, 0.5f, 0.5f, 1.0f};
    const Vec3 forward{0, 0, 1, 0};
    const EcoShades none = spriteShades(forward, nullptr, base, light);
    for (const float* s : {none.left, none.centre, none.right})
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(s[c], base[c]);
    // Straight down: no horizontal part, as no light.
    const Vec3 down{0, -1, 0, 0};
    const EcoShades overhead = spriteShades(forward, &down, base, light);
    EXPECT_FLOAT_EQ(overhead.left[0], 0.25f);
    // Travelling toward +x: it comes from the left (-x), which the left normal faces.
    const Vec3 fromLeft{1, -1, 0, 0};
    const EcoShades s = spriteShades(forward, &fromLeft, base, light);
    const float n = 1.0f / std::sqrt(1.01f);
    EXPECT_NEAR(s.left[0], std::min(0.25f + n * 1.0f, 1.0f), 1e-5f);
    EXPECT_NEAR(s.left[1], 0.25f + n * 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(s.right[0], 0.25f) << "facing away: the base colour";
    EXPECT_FLOAT_EQ(s.centre[0], 0.25f) << "the centre faces the camera, across the light";
    EXPECT_FLOAT_EQ(s.left[3], 1.0f) << "alpha clamped to 1";
}

// A 128-foot square of vegetation, seen from 10 feet before (32, 32) at plant height.
class VegetationDraw : public test::SceneDraw {
protected:
    static constexpr float Side = 128.0f;

    void SetUp() override {
        SceneDraw::SetUp();
        engine::buildMathTables();
        camera->setClipPlanes(1.0f, 100.0f);
        pose(Vec3{32, 2, 22, 1}, Vec3{0, 0, 1, 0});
        target->setFogRange(1000.0f, 2000.0f);
        content->add({{"shaders\\dxvecosystem2d.xvu", test::shaderFile("dxvecosystem2d.xvu")},
                      {"shaders\\dxpixelshaderps2_10000000000000000.xpu", {0, 0, 0, 0}},
                      // Left texel red, right texel blue.
                      {"plants.dxt", test::argbTexture(2, 1,
                                                       [](std::uint32_t x, std::uint32_t) {
                                                           return x == 0 ? 0xFFFF0000u : 0xFF0000FFu;
                                                       })},
                      {"cover.dxt",
                       test::argbTexture(1, 1, [](std::uint32_t, std::uint32_t) { return 0xFF00FF00u; })}});
        content->addMaterial("plants.dxm", spriteMaterial("plants"));
        content->addMaterial("cover.dxm", spriteMaterial("cover"));
        // The level's material list names them.
        content->tables.materials.add("plants", nullptr);
        content->tables.materials.add("cover", nullptr);
        tree = new engine::VisibilityQuadTree;
        tree->setBounds(0, -1000, 0, Side, 1000, Side, 96);
    }
    void TearDown() override {
        if (eco) eco->release();
        if (tree) tree->release();
        SceneDraw::TearDown();
    }

    static MaterialFileDesc spriteMaterial(const char* texture) {
        MaterialPassDesc pass;
        pass.vertexShaderName = "dxvecosystem2d.xvu";                    // vertex kind 24
        pass.pixelShaderName = "dxpixelshaderps2_10000000000000000.xpu"; // texture x diffuse
        pass.textureMaps = {{texture, 0, 0}};
        for (int k : {engine::SamplerMagFilter, engine::SamplerMinFilter, engine::SamplerMipFilter})
            pass.samplers[0][std::size_t(k)] = k == engine::SamplerMipFilter ? 0 : 1;
        const auto set = [&pass](const char* key, std::uint32_t v) {
            pass.renderStates[std::size_t(engine::renderStateKeyIndex(key))] = v;
        };
        set("CULLMODE", std::uint32_t(Cull::None));
        set("ALPHATESTENABLE", 1);
        set("ALPHAREF", 128);
        set("ALPHAFUNC", std::uint32_t(Cmp::Greater));
        MaterialFileDesc file;
        file.passes = {pass};
        return file;
    }
    void pose(const Vec3& from, const Vec3& forward) {
        const Vec3 up{0, 1, 0, 1};
        camera->setPose(&from, &forward, &up, nullptr, nullptr);
        camera->updateMatrices();
    }
    // Grid units of a world distance along the square.
    static std::uint16_t grid(float feet) {
        EXPECT_TRUE(feet >= 0.0f && feet < Side) << feet;
        return std::uint16_t(feet / Side * 65536.0f);
    }

    // The eco system of the files, its materials loaded and registered.
    void load(const engine::VegetationFileData& plants, const engine::ShrubberyFileData* cover = nullptr) {
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files{
            {"forest.esb", engine::writeVegetationFile(plants)}};
        if (cover) files.push_back({"forest.ess", engine::writeShrubberyFile(*cover, nullptr)});
        content->add(files);
        auto* made = new engine::EcoSystem(true);
        // Sprites from a foot away on, models nearer still; ground cover within 50 feet.
        eco = static_cast<engine::EcoSystem*>(
            made->load(nullptr, "forest.est", 0, 1.0f, 0.5f, 0, tree, 50.0f, 0.0f, cover ? 1 : 0));
        ASSERT_NE(eco, nullptr);
        renderer = dynamic_cast<XboxEcoSystemRenderer*>(&eco->renderer());
        ASSERT_NE(renderer, nullptr) << "the PC renderer is installed with the render forms";
        loadAndRegister();
    }
    // The draw lists of every plant and cell seen by the camera.
    void buildLists() {
        engine::SearchCamera view;
        view.position = camera->position;
        view.farPlane = camera->farPlane;
        view.fieldOfView = camera->fieldOfView;
        view.view = camera->view;
        view.viewProjection = camera->viewProjection;
        std::vector<engine::SearchableObject*> entries;
        for (int i = 0; i < eco->instanceCount(); ++i)
            entries.push_back(eco->instance(i));
        for (int i = 0; i < eco->placedShrubberyCount(); ++i)
            entries.push_back(eco->placedShrubbery(i));
        eco->buildDrawLists(view, entries.data(), int(entries.size()));
    }
    // One frame: the lists, the eco system's drawing and the queue.
    void drawFrame() {
        ASSERT_EQ(target->beginScene(), 1);
        buildLists();
        eco->render3D();
        ASSERT_EQ(target->renderQueue(), 1);
    }
    Bgra at(const Vec3& p) {
        int x = 0, y = 0;
        screenOf(p, camera->viewProjection, x, y);
        return pixel(x, y);
    }

    engine::VisibilityQuadTree* tree = nullptr;
    engine::EcoSystem* eco = nullptr;
    XboxEcoSystemRenderer* renderer = nullptr;
};

engine::VegetationTypeRecord halfSprite(float left, float right, float height = 4.0f, float width = 1.5f) {
    engine::VegetationTypeRecord t = engine::plantType("", "plants.tga", height, width);
    t.spriteLeft = left;
    t.spriteRight = right;
    t.spritePivot = (left + right) / 2.0f;
    t.spriteTop = 0.0f;
    t.spriteBottom = 1.0f;
    return t;
}

TEST_F(VegetationDraw, SpritesShowTheirTypesRectangleAndFarOnesAreCulled) {
    engine::VegetationFileData file;
    file.slots[0] = halfSprite(0.0f, 0.5f);              // the red texel
    file.slots[3] = halfSprite(0.5f, 1.0f);              // the blue texel
    file.slots[1] = halfSprite(0.0f, 0.5f, 4.0f, 6.0f);  // red and wide
    file.slots[2] = halfSprite(0.5f, 1.0f, 20.0f, 0.5f); // blue, tall and thin
    // Left of the view a red plant, right a blue one, both 10 feet ahead; behind them in
    // the middle a wide red one 30 feet ahead, and a tall thin blue one beside it whose width
    // is under two pixels from there.
    file.instances = {{0, grid(29), 0, grid(32), 0, 0},
                      {3, grid(35), 0, grid(32), 0, 0},
                      {1, grid(32), 0, grid(52), 0, 0},
                      {2, grid(38), 0, grid(52), 0, 0}};
    load(file);
    drawFrame();
    EXPECT_EQ(eco->spriteList().size(), 4u);
    EXPECT_TRUE(nearRgb(at(Vec3{38, 10, 52, 1}), Bgra{0, 0, 0, 0})) << "the thin one is not drawn";
    EXPECT_TRUE(nearRgb(at(Vec3{29, 2, 32, 1}), Bgra{0, 0, 255, 0}));
    EXPECT_TRUE(nearRgb(at(Vec3{35, 2, 32, 1}), Bgra{255, 0, 0, 0}));
    EXPECT_TRUE(nearRgb(at(Vec3{32, 2, 52, 1}), Bgra{0, 0, 255, 0})) << "the far one between them";
    EXPECT_TRUE(nearRgb(at(Vec3{29, 4.5f, 32, 1}), Bgra{0, 0, 0, 0})) << "nothing above the top";
    EXPECT_EQ(renderer->spritesWritten, 3u);

    // With a distance fade its far plane is the cull distance: the far plant is left out.
    struct FadeScene : engine::RenderScene {
        int materialLodUseFeet() const override { return 1; }
        engine::DistanceFade* distanceFade() const override { return fade; }
        engine::DistanceFade* fade = new engine::DistanceFade(true);
        ~FadeScene() override { fade->release(); }
    } scene;
    scene.fade->farPlaneDistance = 20.0f;
    renderer->spritesWritten = 0;
    drawFrame();
    EXPECT_EQ(renderer->spritesWritten, 2u);
    EXPECT_TRUE(nearRgb(at(Vec3{32, 2, 52, 1}), Bgra{0, 0, 0, 0}));
    EXPECT_TRUE(nearRgb(at(Vec3{29, 2, 32, 1}), Bgra{0, 0, 255, 0}));
}

TEST_F(VegetationDraw, GroundCoverDrawsPresentPointsAndFadesOutTowardItsDistance) {
    engine::VegetationFileData plants;
    plants.slots[0] = halfSprite(0.0f, 0.5f);
    engine::ShrubberyFileData cover;
    cover.slots[0] = engine::plantType("", "cover.tga", 3.0f, 1.0f);
    cover.slots[1] = engine::plantType("", "cover.tga", 8.0f, 4.0f);
    cover.cellSize = 4.0f;
    // Points on the diagonal of the cell; a point's y byte is its type: pattern 0 of the
    // small type, pattern 1 of the large.
    for (std::uint8_t type : {0, 1}) {
        engine::ShrubberyPatternRecord pattern;
        for (int i = 0; i < engine::ShrubberyPatternRecord::Points; ++i)
            pattern.points[std::size_t(i)] = {std::uint8_t(i), type, std::uint8_t(i)};
        pattern.height = 1.0f;
        cover.patterns.push_back(pattern);
    }
    // Only the middle point of a cell centred on (x, z) is present, with that value.
    const auto cell = [&](float x, float z, std::uint8_t pattern, std::uint8_t value) {
        engine::PlacedShrubberyRecord r;
        r.pattern = pattern;
        r.x = grid(x - 2.0f);
        r.z = grid(z - 2.0f);
        r.heightScale = 1.0f / 128.0f;
        r.pointValues.fill(engine::PlacedShrubberyRecord::Absent);
        r.pointValues[127] = value;
        return r;
    };
    // Near on the left a present point, near on the right a cell whose one point is
    // absent; 45 feet away in the middle, within the fade band (30 to 50 feet), a large
    // point too faded for the material's alpha test.
    cover.placed = {cell(29, 32, 0, 0), cell(35, 32, 0, engine::PlacedShrubberyRecord::Absent),
                    cell(32, 67, 1, 0)};
    load(plants, &cover);
    ASSERT_EQ(eco->placedShrubberyCount(), 3);
    drawFrame();
    ASSERT_EQ(eco->shrubberyList().size(), 3u);
    float fadeStart = 0, coverDistance = 0;
    renderer->coverDistances(*eco, fadeStart, coverDistance);
    EXPECT_FLOAT_EQ(coverDistance, 50.0f);
    EXPECT_FLOAT_EQ(fadeStart, 30.0f);
    const Bgra green{0, 255, 0, 0}, black{0, 0, 0, 0};
    EXPECT_TRUE(nearRgb(at(Vec3{29, 1.5f, 32, 1}), green));
    EXPECT_TRUE(nearRgb(at(Vec3{29, 3.5f, 32, 1}), black)) << "the small type's top is at 3 feet";
    EXPECT_TRUE(nearRgb(at(Vec3{35, 1.5f, 32, 1}), black));
    EXPECT_TRUE(nearRgb(at(Vec3{32, 4.0f, 67, 1}), black));
    EXPECT_EQ(renderer->coverDrawn, 2u) << "the present points of the cells";

    // A narrow fade band starting at 49 feet leaves the far point whole.
    const float width = coverFadeWidth();
    coverFadeWidth() = 1.0f;
    drawFrame();
    coverFadeWidth() = width;
    EXPECT_TRUE(nearRgb(at(Vec3{32, 4.0f, 67, 1}), green));
    EXPECT_TRUE(nearRgb(at(Vec3{29, 1.5f, 32, 1}), green));
}

TEST_F(VegetationDraw, AFullBufferIsDrawnAndTheNextStripStartsTheOtherBuffer) {
    engine::VegetationFileData file;
    file.slots[0] = halfSprite(0.0f, 0.5f);
    // 1501 plants on one spot: the 1501st goes into the second buffer of the ring.
    for (int i = 0; i < 1501; ++i)
        file.instances.push_back({0, grid(32), 0, grid(32), 0, 0});
    load(file);
    const int ringBefore = renderer->ringIndex;
    ASSERT_EQ(target->beginScene(), 1);
    buildLists();
    // The lists hold the nearest 1500 whole buckets only: hand every plant to the drawing.
    std::vector<const engine::Vegetation*> all;
    for (int i = 0; i < eco->instanceCount(); ++i)
        all.push_back(eco->instance(i));
    renderer->prepareSprites(*eco);
    renderer->drawSprites(*eco, all.data(), int(all.size()), 0, nullptr);
    ASSERT_EQ(target->renderQueue(), 1);
    EXPECT_EQ(renderer->batchesDrawn, 2u);
    EXPECT_EQ(renderer->spritesWritten, 1501u);
    EXPECT_EQ(renderer->ringIndex, (ringBefore + 1) % 2);
    EXPECT_EQ(renderer->appendVertex, 6) << "one strip, no join indices, in the new buffer";
    EXPECT_TRUE(nearRgb(at(Vec3{32, 2, 32, 1}), Bgra{0, 0, 255, 0}));
    // The next frame starts in a fresh buffer.
    renderer->prepareSprites(*eco);
    EXPECT_EQ(renderer->appendVertex, 0);
    EXPECT_EQ(renderer->ringIndex, ringBefore);
}

TEST_F(VegetationDraw, ANearPlantIsItsModelStandingOnItsFootAtItsTypesSize) {
    // A box model 2 across and 4 high about its centre: as a plant 3 feet across and 4 high.
    engine::GeometryFileSource model;
    model.nodes[0].halfExtent = Vec3{1, 2, 1, 1};
    model.materials = {"bark"};
    model.levels = {engine::GeometryLevelSource{0.0f, {engine::boxSurface(1.0f, 2.0f, 1.0f, 0)}}};
    // Models' materials are under the texture folder.
    content->addMaterial("Tex\\bark.dxm", test::plainMaterial("dxvbark.xvu"));
    content->tables.materials.add("Tex\\bark", nullptr);
    // Yellow, through the plant's transposed world x view-projection.
    content->add({{"Eco\\tree.dxg", engine::writeGeometryFile(model)},
                  {"shaders\\dxvbark.xvu", engine::test::bytesOf(R"(void main() {
    vec4 p = vec4(aPosition.xyz, 1.0);
    gl_Position = vec4(dot(p, reg(-72)), dot(p, reg(-71)), dot(p, reg(-70)), dot(p, reg(-69)));
    oDiffuse = vec4(1.0, 1.0, 0.0, 1.0);
}
)")},
                  {"shaders\\default.xpu", {0, 0, 0, 0}}});
    engine::VegetationFileData file;
    file.slots[0] = halfSprite(0.0f, 0.5f);
    file.slots[0]->modelName = "tree";
    file.instances = {{0, grid(29), 0, grid(32), 0, 0}};
    content->add({{"forest.esb", engine::writeVegetationFile(file)}});
    auto* made = new engine::EcoSystem(true);
    // Models within 20 feet.
    eco = static_cast<engine::EcoSystem*>(
        made->load(nullptr, "forest.est", 0, 30.0f, 20.0f, 0, tree, 0.0f, 0.0f, 0));
    ASSERT_NE(eco, nullptr);
    renderer = dynamic_cast<XboxEcoSystemRenderer*>(&eco->renderer());
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(eco->type(0)->model, nullptr);
    loadAndRegister();
    drawFrame();
    ASSERT_EQ(eco->modelList().size(), 1u);
    EXPECT_TRUE(eco->spriteList().empty());
    const Bgra yellow{0, 255, 255, 0}, black{0, 0, 0, 0};
    EXPECT_TRUE(nearRgb(at(Vec3{29, 0.3f, 32, 1}), yellow)) << "near its foot";
    EXPECT_TRUE(nearRgb(at(Vec3{29, 3.7f, 32, 1}), yellow)) << "near its top";
    EXPECT_TRUE(nearRgb(at(Vec3{30.2f, 2, 32, 1}), yellow)) << "within its width";
    EXPECT_TRUE(nearRgb(at(Vec3{29, 4.6f, 32, 1}), black)) << "above it";
    EXPECT_TRUE(nearRgb(at(Vec3{31.2f, 2, 32, 1}), black)) << "beside it";

    // Wind leans it about its foot: a quarter turn about z lays it on the ground.
    engine::Quaternion sway;
    engine::quaternionFromAxisAngle(sway, 1.5707964f, Vec3{0, 0, 1, 0});
    Eco3DDataItem item;
    renderer->queueModel(*eco, *eco->instance(0), item, &sway);
    Vec3 foot, top;
    engine::transformPoint(foot, Vec3{0, -2, 0, 1}, item.world);
    engine::transformPoint(top, Vec3{0, 2, 0, 1}, item.world);
    EXPECT_NEAR(foot.x, 29.0f, 1e-3f);
    EXPECT_NEAR(foot.y, 0.0f, 1e-3f);
    EXPECT_NEAR(foot.z, 32.0f, 1e-3f);
    EXPECT_NEAR(std::abs(top.x - 29.0f), 4.0f, 1e-3f);
    EXPECT_NEAR(top.y, 0.0f, 1e-3f);
    EXPECT_EQ(item.alphaReference, 64u) << "a whole model";
    EXPECT_FLOAT_EQ(item.lightColours.m[3][3], 1.0f);
}

TEST_F(VegetationDraw, CrossFadingSpritesWriteNoDepthAndKeepFaintTexels) {
    Eco2DTweakItem tweak;
    cache->applyRenderStateNow(rs::ZWriteEnable, 1);
    cache->applyRenderStateNow(rs::AlphaRef, 128);
    tweak.draw();
    EXPECT_EQ(cache->renderState(rs::ZWriteEnable).applied, 0u);
    EXPECT_EQ(cache->renderState(rs::AlphaRef).applied, 1u);
}

TEST(PlantModel, ItsSpriteShareGivesTheAlphaReferenceAndTheLightsOpacity) {
    const struct {
        int share;
        std::uint32_t reference;
        float opacity;
    } cases[] = {{0, 64, 1.0f},  {32, 64, 1.0f}, {56, 48, 0.75f},
                 {80, 32, 0.5f}, {128, 0, 0.0f}, {200, 0, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.share);
        const ModelFade fade = modelFade(c.share);
        EXPECT_EQ(fade.alphaReference, c.reference);
        EXPECT_NEAR(fade.opacity, c.opacity, 1e-5f);
    }
}

// A weather box 10 feet ahead of a camera at the origin.
class WeatherDraw : public test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        engine::buildMathTables();
        camera->setClipPlanes(1.0f, 100.0f);
        const Vec3 from{0, 0, 0, 1}, forward{0, 0, 1, 0}, up{0, 1, 0, 1};
        camera->setPose(&from, &forward, &up, nullptr, nullptr);
        camera->updateMatrices();
        content->addMaterial("rain.dxm", test::plainMaterial("dxvweather.xvu"));
        content->tables.materials.add("rain", nullptr);
        content->add({{"shaders\\dxvweather.xvu", test::shaderFile("dxvweather.xvu")},
                      {"shaders\\default.xpu", {0, 0, 0, 0}}});
    }
    engine::WeatherBoxToy* load(const std::string& keys) {
        engine::ParamFile file;
        EXPECT_EQ(file.loadText(
                      "[WeatherBoxToys]\nNumberOfWeatherBoxToys = 1\n[WeatherBoxToy1]\nName = Rain\n" + keys),
                  1);
        manager.loadToys(&file);
        loadAndRegister();
        return manager.toyCount() ? dynamic_cast<engine::WeatherBoxToy*>(manager.toy(0)) : nullptr;
    }
    void drawBox(engine::WeatherBoxToy& box) {
        ASSERT_EQ(target->beginScene(), 1);
        box.render3D();
        ASSERT_EQ(target->renderQueue(), 1);
    }
    Bgra at(const Vec3& p) {
        int x = 0, y = 0;
        screenOf(p, camera->viewProjection, x, y);
        return pixel(x, y);
    }

    engine::ToyManager manager;
};

// Three cells in a row make one particle; its streak, 2 feet wide (size 20) and 4 long
// (aspect 2), hangs from its point.
constexpr const char* OneStreak =
    "Box = 3, 4, 1\nParticleGridSpacing = 1\nFollowCamera = 0\nPosition = 0, 0, 10\n"
    "MinParticleSize = 20\nMaxParticleSize = 20\nAspectRatio = 2\n"
    "MinStartingRangeFromTop = 0\nMaxStartingRangeFromTop = 0\n"
    "MinParticleLife = 5\nMaxParticleLife = 5\n";

TEST_F(WeatherDraw, AParticleIsAStreakOfTheBoxsColourHangingFromItsPoint) {
    engine::WeatherBoxToy* box = load(std::string(OneStreak) + "Material = rain\n");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->particleCount(), 1);
    drawBox(*box);
    ASSERT_EQ(box->activeCount(), 1);
    const auto* drawing = dynamic_cast<const XboxWeatherBoxDrawing*>(box->drawing());
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->drawnCount(), 1);
    const engine::WeatherBoxToy::Vertex& v = box->vertices()[0];
    const Vec3 p{v.x, v.y, v.z, 1};
    EXPECT_FLOAT_EQ(p.y, 2.0f) << "spawned at the top of the box";
    const Bgra grey{192, 192, 192, 0};
    EXPECT_TRUE(nearRgb(at(Vec3{p.x + 1.0f, p.y - 2.0f, p.z, 1}), grey)) << "the streak's middle";
    EXPECT_TRUE(nearRgb(at(Vec3{p.x + 1.0f, p.y - 3.5f, p.z, 1}), grey)) << "its lower end";
    EXPECT_TRUE(nearRgb(at(Vec3{p.x - 1.0f, p.y - 2.0f, p.z, 1}), Bgra{0, 0, 0, 0})) << "left of it";
    EXPECT_TRUE(nearRgb(at(Vec3{p.x + 1.0f, p.y + 1.0f, p.z, 1}), Bgra{0, 0, 0, 0})) << "above its point";
}

TEST_F(WeatherDraw, OnlyLivingParticlesAreDrawnWhereverTheyStandInTheSet) {
    // Four particles at half density: two live after the first frame. A reset staggers the
    // deaths from particle 0 (dead now) on, so the box counts three alive while particle 0,
    // first in the set, is dead with the streak it had.
    engine::WeatherBoxToy* box = load("Box = 12, 4, 1\nParticleGridSpacing = 1\nFollowCamera = 0\n"
                                      "Position = 0, 0, 10\nMinParticleLife = 5\nMaxParticleLife = 5\n"
                                      "StartDensity = 0.5\nMaterial = rain\n");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->particleCount(), 4);
    drawBox(*box);
    const auto* drawing = dynamic_cast<const XboxWeatherBoxDrawing*>(box->drawing());
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->drawnCount(), 2);
    box->reset();
    drawBox(*box);
    EXPECT_EQ(box->activeCount(), 3);
    EXPECT_FALSE(box->deathTimes()[0] > box->clock());
    EXPECT_EQ(drawing->drawnCount(), 2) << "particles 1 and 2";
}

TEST_F(WeatherDraw, ABoxWithoutMaterialOrLivingParticlesDrawsNothing) {
    for (const char* more : {"", "Material = rain\nStartDensity = 0\n"}) {
        SCOPED_TRACE(more);
        engine::ToyManager other;
        engine::ParamFile file;
        ASSERT_EQ(
            file.loadText(std::string("[WeatherBoxToys]\nNumberOfWeatherBoxToys = 1\n[WeatherBoxToy1]\n") +
                          OneStreak + more),
            1);
        other.loadToys(&file);
        auto* box = dynamic_cast<engine::WeatherBoxToy*>(other.toy(0));
        ASSERT_NE(box, nullptr);
        loadAndRegister();
        drawBox(*box);
        for (int y = 0; y < int(kSize); y += 4)
            for (int x = 0; x < int(kSize); x += 4)
                ASSERT_TRUE(nearRgb(pixel(x, y), Bgra{0, 0, 0, 0})) << x << ", " << y;
    }
}

} // namespace
} // namespace pc
